// The computer players' cities in the real qelserver over loopback: a
// player handed to the computer while its client stays connected sells
// what a wonder makes redundant and leaves a wonder it can no longer
// build, each notice once and the sale's gold matching its treasury; and
// over two hundred turns of computer players every autosave holds sound
// rates, treasuries and productions.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "capability.h"
#include "improvement.h"
#include "join_client.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "registry.h"
#include "savegame_fixture.h"
#include "server_process.h"
#include "started_game.h"
#include "support.h"

namespace {

using texts = std::vector<std::string>;

// What a client was sent, in order: each notice, and the treasury of the
// player's own record as each came.
struct client_record {
  struct item {
    std::string notice;  // empty for a player record
    int gold = 0;
  };
  std::vector<item> items;

  texts notices_containing(const std::string &part) const
  {
    texts found;
    for (const item &each : items) {
      if (!each.notice.empty() && each.notice.find(part) != std::string::npos) {
        found.push_back(each.notice);
      }
    }
    return found;
  }
};

// Up to the new year's notice.
client_record read_turn(test_client &client, int player_no)
{
  client_record record;
  for (;;) {
    int type = -1;
    void *packet = client_next_packet(client, &type, 10000);
    if (!packet) {
      ADD_FAILURE() << "the turn did not end after " << record.items.size() << " items";
      return record;
    }
    if (type == PKT_CHAT_MSG) {
      std::string text = static_cast<const generic_message_packet *>(packet)->message;
      packet_record_free(type, packet);
      if (text.rfind("Year: ", 0) == 0) {
        return record;
      }
      record.items.push_back({text, 0});
      continue;
    }
    if (type == PKT_PLAYER_INFO) {
      const auto *info = static_cast<const player_info_packet *>(packet);
      if (info->playerno == player_no) {
        record.items.push_back({"", info->gold});
      }
    }
    packet_record_free(type, packet);
  }
}

// The treasury of the last player record before item `at`, -1 when none.
int gold_before(const client_record &record, size_t at)
{
  for (size_t i = at; i-- > 0;) {
    if (record.items[i].notice.empty()) {
      return record.items[i].gold;
    }
  }
  return -1;
}

// The treasury of the first player record after item `at`, -1 when none.
int gold_after(const client_record &record, size_t at)
{
  for (size_t i = at + 1; i < record.items.size(); i++) {
    if (record.items[i].notice.empty()) {
      return record.items[i].gold;
    }
  }
  return -1;
}

// Wonders and buildings of the shipped rules.
constexpr int GRAIN_STORE = B_GRANARY;          // redundant under the Horn of Plenty
constexpr int GRAIN_STORE_COST = 40;
constexpr int HORN_OF_PLENTY = B_WONDER_GRANARY;

// The city "<prefix>" copied to "<to>" with the given id, position and
// name.
void city_copy(savegame_fixture &f, const std::string &from, const std::string &to, int id,
               int x, const char *name)
{
  std::vector<std::pair<std::string, std::string>> copy;
  for (const auto &[key, value] : f.entries) {
    if (key.rfind(from, 0) == 0) {
      copy.emplace_back(to + key.substr(from.size()), value);
    }
  }
  for (const auto &[key, value] : copy) {
    f.add(key, value);
  }
  f.set(to + "id", id).set(to + "x", x).text(to + "name", name);
}

// Ann's Home holds the Horn of Plenty beside its Grain Store; her Ford
// still builds the Horn, which nobody can build twice. Boris, at Far,
// is human.
savegame_fixture ann_and_boris_file()
{
  savegame_fixture f = running_fixture();
  f.set("player0.nunits", 0).set("player0.ncities", 2).set("player0.gold", 100);
  for (const char *key :
       {"id", "x", "y", "veteran", "hp", "homecity", "type", "activity", "activity_count",
        "moves", "fuel", "goto_x", "goto_y", "ai"}) {
    f.drop(std::string("player0.u0.") + key);
  }
  std::string improvements = f.value("player0.c0.improvements");
  // The text in quotes: position 1 + id.
  improvements[1 + GRAIN_STORE] = '1';
  improvements[1 + HORN_OF_PLENTY] = '1';
  f.set("player0.c0.improvements", improvements);
  city_copy(f, "player0.c0.", "player0.c1.", 103, 10, "Ford");
  f.set("player0.c1.improvements", "\"" + std::string(B_LAST, '0') + "\"");
  f.set("player0.c1.currently_building", HORN_OF_PLENTY);
  for (int x : {5, 6, 10, 11}) {
    f.row_char("map.l005", x, '2');
  }

  std::vector<std::pair<std::string, std::string>> boris;
  for (const auto &[key, value] : f.entries) {
    bool city_key = key.rfind("player0.c", 0) == 0 && isdigit(key[9]);
    if (key.rfind("player0.", 0) == 0 && !city_key) {
      boris.emplace_back("player1." + key.substr(8), value);
    }
  }
  for (const auto &[key, value] : boris) {
    f.add(key, value);
  }
  f.text("player1.name", "Boris").set("player1.race", 1).set("player1.ncities", 1);
  city_copy(f, "player0.c1.", "player1.c0.", 104, 20, "Far");
  f.set("player1.c0.currently_building", B_TEMPLE);
  f.set("game.nplayers", 2).set("game.max_players", 2).set("map.r1sx", 20).set("map.r1sy", 5);
  return f;
}

TEST(AiCitiesServer, AComputerPlayersSaleAndWonderNoticesComeOnceAndTheGoldMatches)
{
  capability_setup();
  scratch_dir scratch;
  running_server s = server_start({"-f", ann_and_boris_file().write(scratch.path)});
  std::vector<test_client> clients;
  for (const char *name : {"Ann", "Boris"}) {
    clients.push_back(client_connect(s.port));
    client_join(clients.back(), name);
    ASSERT_EQ(client_join_reply(clients.back()).accepted, 1) << name;
  }
  process_send(s.child, "start\n");
  ASSERT_TRUE(wait_line(s, "Starting game."));
  process_send(s.child, "aitoggle Ann\n");
  ASSERT_TRUE(wait_line(s, "Ann is now under AI control."));
  // Without turnblock the turn waits for every connected player.
  for (test_client &client : clients) {
    turn_done_send(client);
  }
  std::vector<client_record> turn = {read_turn(clients[0], 0), read_turn(clients[1], 1)};

  // Ann's own notices of the sale, once each, and the gold they name is
  // the gold the treasury gained.
  const client_record &ann = turn[0];
  std::string sold = "Game: You sell Grain Store in Home for " + std::to_string(GRAIN_STORE_COST)
                     + " gold.";
  std::string selling = "Game: Home is selling Grain Store (not needed) for "
                        + std::to_string(GRAIN_STORE_COST) + ".";
  EXPECT_EQ(ann.notices_containing("Grain Store"), (texts{sold, selling}));
  for (size_t i = 0; i < ann.items.size(); i++) {
    if (ann.items[i].notice == sold) {
      EXPECT_EQ(gold_after(ann, i) - gold_before(ann, i), GRAIN_STORE_COST);
    }
  }

  // Every player hears once that Ford left the wonder, and of no wonder
  // twice.
  for (const client_record &record : turn) {
    texts wonders = record.notices_containing(" building The ");
    std::map<std::string, int> counts;
    for (const std::string &text : wonders) {
      counts[text]++;
    }
    for (const auto &[text, count] : counts) {
      EXPECT_EQ(count, 1) << text;
    }
    ASSERT_FALSE(wonders.empty());
    // Built already, so marked.
    EXPECT_EQ(wonders.front(),
              "Game: The Arvessians have stopped building The Horn of Plenty(B) in Ford.");
  }

  process_send(s.child, "quit\n");
  process_result result = process_finish(s.child);
  EXPECT_EQ(result.exit_status, 0) << result.out;
  for (test_client &client : clients) {
    client_close(client);
  }
}

// The number of sections of the kind in a shipped ruleset.
int ruleset_section_count(const char *file, const char *prefix)
{
  sectionfile sf;
  EXPECT_EQ(sectionfile_read_strict(&sf, (std::string(QEL_DATA_DIR "/default/") + file).c_str()),
            1);
  int count = 0;
  const char **sections = sectionfile_sections_with_prefix(&sf, prefix, &count);
  free(sections);
  sectionfile_release(&sf);
  return count;
}

using AiCitiesGame = InFreshFolder;

TEST_F(AiCitiesGame, EveryAutosaveOfTwoHundredTurnsHoldsSoundRatesGoldAndProductions)
{
  int unit_types = ruleset_section_count("units.ruleset", "unit_");
  ASSERT_GT(unit_types, 0);
  running_server s = server_start({});
  for (const char *setting : {"aifill 5", "xsize 48", "ysize 32", "endyear 5000", "saveturns 10",
                              "timeout 0", "seed 11", "randseed 11"}) {
    process_send(s.child, std::string("set ") + setting + "\n");
  }
  process_send(s.child, "create Creator\n");
  ASSERT_TRUE(wait_line(s, "Created new AI player: Creator."));
  process_send(s.child, "start\n");
  ASSERT_TRUE(wait_line(s, "Starting game."));
  std::vector<std::string> autosaves;
  for (int save = 0; save < 20; save++) {
    ASSERT_TRUE(process_wait_output(s.child, "Game saved as ", 60.0)) << "autosave " << save;
    size_t from = s.child.out_seen;
    ASSERT_TRUE(process_wait_output(s.child, "\n"));
    autosaves.push_back(s.child.out.substr(from, s.child.out_seen - 1 - from));
  }
  process_send(s.child, "quit\n");
  process_result result = process_finish(s.child, 30.0);
  EXPECT_EQ(result.exit_status, 0) << result.err;

  int cities_seen = 0;
  for (const std::string &name : autosaves) {
    SCOPED_TRACE(name);
    sectionfile sf;
    ASSERT_EQ(sectionfile_read_strict(&sf, name.c_str()), 1);
    int players = sectionfile_get_int(&sf, "game.nplayers");
    EXPECT_GE(players, 5);  // barbarians may have come
    for (int p = 0; p < players; p++) {
      SCOPED_TRACE("player " + std::to_string(p));
      if (!sectionfile_get_int(&sf, "player%d.ai.control", p)) {
        continue;
      }
      int tax = sectionfile_get_int(&sf, "player%d.tax", p);
      int luxury = sectionfile_get_int(&sf, "player%d.luxury", p);
      int science = sectionfile_get_int(&sf, "player%d.science", p);
      EXPECT_EQ(tax + luxury + science, 100);
      for (int rate : {tax, luxury, science}) {
        EXPECT_EQ(rate % 10, 0) << tax << "/" << luxury << "/" << science;
        EXPECT_GE(rate, 0);
      }
      EXPECT_GE(sectionfile_get_int(&sf, "player%d.gold", p), 0);
      int cities = sectionfile_get_int(&sf, "player%d.ncities", p);
      for (int c = 0; c < cities; c++) {
        cities_seen++;
        int is_unit = sectionfile_get_int(&sf, "player%d.c%d.is_building_unit", p, c);
        int target = sectionfile_get_int(&sf, "player%d.c%d.currently_building", p, c);
        std::string held = sectionfile_get_str(&sf, "player%d.c%d.improvements", p, c);
        if (is_unit) {
          EXPECT_TRUE(target >= 0 && target < unit_types) << "unit " << target;
        } else {
          ASSERT_TRUE(target >= 0 && target < B_LAST) << "building " << target;
          // A building the city holds already is no production.
          EXPECT_NE(held.at(target), '1') << "building " << target;
        }
      }
    }
    sectionfile_release(&sf);
  }
  EXPECT_GT(cities_seen, 0);
}

}  // namespace
