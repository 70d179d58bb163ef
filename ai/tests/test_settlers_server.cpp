// The automatic settlers in games of the real qelserver with fixed seeds,
// read back from its saved games: a human's automatic settler works the
// land around its city and never founds one, and one with nothing to do
// is the human's to command again; computer players found their first
// cities early and more later, never too close, and the same seeds make
// the same game.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "capability.h"
#include "ioz.h"
#include "ai_server_game.h"
#include "join_client.h"
#include "map.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_request.h"
#include "packets_world.h"
#include "registry.h"
#include "savegame_fixture.h"
#include "server_process.h"
#include "support.h"
#include "unit.h"

namespace {

using texts = std::vector<std::string>;

bool turns_wait(running_server &s, int turns)
{
  for (int turn = 1; turn <= turns; turn++) {
    if (!process_wait_output(s.child, "End/start-turn server/ai activities", 60.0)) {
      ADD_FAILURE() << "turn " << turn << " did not end";
      return false;
    }
  }
  return true;
}

// A saved game read back, with the players, cities and units it holds.
struct saved_city {
  int owner, x, y;
};
struct saved_unit {
  int owner, id, type, x, y, activity, ai;
};
struct saved_game {
  std::vector<std::string> names;
  std::vector<saved_city> cities;
  std::vector<saved_unit> units;
  int xsize = 0;
  int ysize = 0;
  std::vector<int> specials;  // [y * xsize + x]

  int player_named(const std::string &name) const
  {
    for (size_t i = 0; i < names.size(); i++) {
      if (names[i] == name) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  int cities_of(int owner) const
  {
    return static_cast<int>(std::count_if(cities.begin(), cities.end(),
                                          [owner](const saved_city &c) { return c.owner == owner; }));
  }
  const saved_unit *unit_by_id(int id) const
  {
    for (const saved_unit &u : units) {
      if (u.id == id) {
        return &u;
      }
    }
    return nullptr;
  }
  int special_at(int x, int y) const { return specials[static_cast<size_t>(y) * xsize + x]; }
};

int hex_digit(char c)
{
  return c >= 'a' ? c - 'a' + 10 : (c >= 'A' ? c - 'A' + 10 : c - '0');
}

saved_game saved_game_read(const std::string &path)
{
  saved_game game_read;
  sectionfile sf;
  if (!sectionfile_read_lenient(&sf, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path;
    return game_read;
  }
  game_read.xsize = sectionfile_get_int(&sf, "map.width");
  game_read.ysize = sectionfile_get_int(&sf, "map.height");
  game_read.specials.assign(static_cast<size_t>(game_read.xsize) * game_read.ysize, 0);
  // Four hex digits of special bits per square, in rows of four keys.
  const struct {
    const char *key;
    int shift;
  } rows[] = {{"map.l", 0}, {"map.u", 4}, {"map.n", 8}, {"map.f", 12}};
  for (const auto &row : rows) {
    for (int y = 0; y < game_read.ysize; y++) {
      const char *text = sectionfile_get_str(&sf, "%s%03d", row.key, y);
      for (int x = 0; x < game_read.xsize && text[x]; x++) {
        game_read.specials[static_cast<size_t>(y) * game_read.xsize + x] |=
            hex_digit(text[x]) << row.shift;
      }
    }
  }
  int nplayers = sectionfile_get_int(&sf, "game.nplayers");
  for (int p = 0; p < nplayers; p++) {
    game_read.names.push_back(sectionfile_get_str(&sf, "player%d.name", p));
    int ncities = sectionfile_get_int(&sf, "player%d.ncities", p);
    for (int i = 0; i < ncities; i++) {
      game_read.cities.push_back({p, sectionfile_get_int(&sf, "player%d.c%d.x", p, i),
                                  sectionfile_get_int(&sf, "player%d.c%d.y", p, i)});
    }
    int nunits = sectionfile_get_int(&sf, "player%d.nunits", p);
    for (int i = 0; i < nunits; i++) {
      game_read.units.push_back({p, sectionfile_get_int(&sf, "player%d.u%d.id", p, i),
                                 sectionfile_get_int(&sf, "player%d.u%d.type", p, i),
                                 sectionfile_get_int(&sf, "player%d.u%d.x", p, i),
                                 sectionfile_get_int(&sf, "player%d.u%d.y", p, i),
                                 sectionfile_get_int(&sf, "player%d.u%d.activity", p, i),
                                 sectionfile_get_int(&sf, "player%d.u%d.ai", p, i)});
    }
  }
  sectionfile_release(&sf);
  return game_read;
}

// The whole text of a saved game, compressed or not.
std::string saved_text(const std::string &path)
{
  std::string text;
  fz_file *fp = fz_fopen(path.c_str(), "r", FZ_METHOD_ZLIB, 0);
  if (!fp) {
    ADD_FAILURE() << "cannot open " << path;
    return text;
  }
  char line[4096];
  while (fz_fgets(line, sizeof(line), fp)) {
    text += line;
  }
  fz_fclose(fp);
  return text;
}

// The autosaves in the folder, oldest first (their names end in the year).
texts autosaves(const std::string &dir)
{
  std::vector<std::pair<int, std::string>> found;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *entry = readdir(d)) {
      std::string name = entry->d_name;
      if (name.rfind("qelgame", 0) == 0) {
        found.push_back({atoi(name.c_str() + 7), dir + "/" + name});
      }
    }
    closedir(d);
  }
  std::sort(found.begin(), found.end());
  texts paths;
  for (const auto &[year, path] : found) {
    paths.push_back(path);
  }
  return paths;
}

int ruleset_min_dist()
{
  sectionfile sf;
  std::string path = std::string(QEL_DATA_DIR) + "/default/game.ruleset";
  EXPECT_TRUE(sectionfile_read_lenient(&sf, path.c_str()));
  int value = sectionfile_get_int(&sf, "qelstyle.min_dist_bw_cities");
  sectionfile_release(&sf);
  return value;
}

int founders_type(const test_client &client)
{
  for (const rules_entry &entry : client.rules) {
    if (entry.type == PKT_RULESET_UNIT && entry.name == "Founders") {
      return entry.id;
    }
  }
  return -1;
}

// The player's founders as the game's start showed them.
std::vector<unit_info_packet> own_founders(const client_view &view, const test_client &client)
{
  int me = view.infos.empty() ? -1 : view.infos.back().player_idx;
  std::vector<unit_info_packet> own;
  for (const unit_info_packet &u : view.units) {
    bool seen = std::any_of(own.begin(), own.end(), [&](const auto &o) { return o.id == u.id; });
    if (u.owner == me && u.type == founders_type(client) && !seen) {
      own.push_back(u);
    }
  }
  return own;
}

class SettlersServer : public testing::Test {
protected:
  void SetUp() override { capability_setup(); }
};

TEST_F(SettlersServer, AHumansAutomaticSettlerWorksTheLandAndOneWithNothingToDoStops)
{
  scratch_dir scratch;
  running_server s = server_start_in(scratch.path, "--debug 2");
  settings_send(s, {"aifill 0", "seed 11", "randseed 11", "timeout 0", "xsize 40",
                    "ysize 25", "saveturns 0"});
  test_client ann = client_joined(s.port, "Ann");
  test_client bob = client_joined(s.port, "Bob");
  process_send(s.child, "start\n");
  ASSERT_TRUE(wait_line(s, "Starting game."));
  client_nation_choose(ann, 0, "Ann");
  client_nation_choose(bob, 1, "Bob");
  client_view ann_view = view_until(ann, PKT_GAME_STATE);
  client_view bob_view = view_until(bob, PKT_GAME_STATE);
  std::vector<unit_info_packet> ann_founders = own_founders(ann_view, ann);
  std::vector<unit_info_packet> bob_founders = own_founders(bob_view, bob);
  ASSERT_GE(ann_founders.size(), 2u);
  ASSERT_GE(bob_founders.size(), 1u);

  // Ann founds a city with one and automates the other; Bob automates his
  // first and founds nothing.
  unit_request_packet found = {};
  found.unit_id = ann_founders[0].id;
  safe_strcpy_array(found.name, "Annhold");
  write_packet_unit_request(ann.pc, &found, PKT_UNIT_BUILD_CITY);
  ASSERT_TRUE(packet_wait(ann, PKT_CITY_INFO, [](void *record) {
    return std::string(static_cast<city_info_packet *>(record)->name) == "Annhold";
  }));
  const int worker_id = ann_founders[1].id;
  unit_request_packet automate = {};
  automate.unit_id = worker_id;
  write_packet_unit_request(ann.pc, &automate, PKT_UNIT_AUTO);
  ASSERT_TRUE(packet_wait(ann, PKT_UNIT_INFO, [worker_id](void *record) {
    auto *u = static_cast<unit_info_packet *>(record);
    return u->id == worker_id && u->ai == 1;
  }));
  const int idle_id = bob_founders[0].id;
  automate.unit_id = idle_id;
  write_packet_unit_request(bob.pc, &automate, PKT_UNIT_AUTO);
  ASSERT_TRUE(packet_wait(bob, PKT_UNIT_INFO, [idle_id](void *record) {
    auto *u = static_cast<unit_info_packet *>(record);
    return u->id == idle_id && u->ai == 1;
  }));
  process_send(s.child, "save before\n");
  ASSERT_TRUE(wait_line(s, "Game saved as before.gz"));
  client_close(ann);
  client_close(bob);
  ASSERT_TRUE(turns_wait(s, 12));
  process_send(s.child, "save after\n");
  ASSERT_TRUE(wait_line(s, "Game saved as after.gz"));
  quit(s);

  saved_game before = saved_game_read(scratch.path + "/before.gz");
  saved_game after = saved_game_read(scratch.path + "/after.gz");
  int ann_no = after.player_named("Ann");
  int bob_no = after.player_named("Bob");
  ASSERT_GE(ann_no, 0);
  ASSERT_GE(bob_no, 0);
  ASSERT_EQ(before.cities_of(ann_no), 1);
  const saved_city home = before.cities[0];

  // Ann's worker is still hers, under automatic control, and it founded
  // nothing; the squares around her city carry more work than before.
  const saved_unit *worker = after.unit_by_id(worker_id);
  ASSERT_NE(worker, nullptr);
  EXPECT_EQ(worker->ai, 1);
  EXPECT_EQ(after.cities_of(ann_no), 1);
  const int work = S_ROAD | S_IRRIGATION | S_MINE | S_RAILROAD | S_FARMLAND;
  int improved = 0;
  for (int dy = -2; dy <= 2; dy++) {
    for (int dx = -2; dx <= 2; dx++) {
      int x = (home.x + dx + after.xsize) % after.xsize;
      int y = home.y + dy;
      if ((dx == 0 && dy == 0) || y < 0 || y >= after.ysize) {
        continue;
      }
      improved += (after.special_at(x, y) & work & ~before.special_at(x, y)) != 0;
    }
  }
  EXPECT_GT(improved, 0);

  // Bob's settler found nothing to do: out of automatic mode, no city.
  const saved_unit *idle = after.unit_by_id(idle_id);
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(idle->ai, 0);
  EXPECT_EQ(after.cities_of(bob_no), 0);
}

// One all-computer game of the default rulesets, autosaved every ten turns
// in the folder; the hundredth turn reaches the year 1, past the end.
constexpr int GAME_TURNS = 100;
running_server computer_game_start(const std::string &dir)
{
  running_server s = server_start_in(dir, "--debug 2");
  settings_send(s, {"aifill 5", "seed 7", "randseed 7", "timeout 0", "endyear 0",
                    "xsize 60", "ysize 40", "saveturns 10"});
  process_send(s.child, "create Creator\n");
  EXPECT_TRUE(wait_line(s, "Created new AI player: Creator."));
  process_send(s.child, "start\n");
  EXPECT_TRUE(wait_line(s, "Starting game."));
  return s;
}

TEST_F(SettlersServer, ComputerPlayersFoundEarlyAndMoreLaterNeverTooCloseAndAlike)
{
  scratch_dir first_dir;
  scratch_dir second_dir;
  // The two games run side by side.
  running_server first = computer_game_start(first_dir.path);
  running_server second = computer_game_start(second_dir.path);
  ASSERT_TRUE(turns_wait(first, GAME_TURNS));
  ASSERT_TRUE(turns_wait(second, GAME_TURNS));
  quit(first);
  quit(second);

  texts saves = autosaves(first_dir.path);
  ASSERT_EQ(saves.size(), 10u);
  saved_game turn10 = saved_game_read(saves.front());
  saved_game turn100 = saved_game_read(saves.back());
  ASSERT_EQ(turn10.names.size(), 5u);
  for (size_t p = 0; p < turn10.names.size(); p++) {
    EXPECT_GE(turn10.cities_of(static_cast<int>(p)), 1) << turn10.names[p];
  }
  EXPECT_GT(turn100.cities.size(), turn10.cities.size());

  // No two cities of any save closer than the rules allow.
  int min_dist = ruleset_min_dist();
  for (const std::string &path : saves) {
    saved_game g = saved_game_read(path);
    for (size_t i = 0; i < g.cities.size(); i++) {
      for (size_t j = i + 1; j < g.cities.size(); j++) {
        int dx = abs(g.cities[i].x - g.cities[j].x);
        dx = std::min(dx, g.xsize - dx);
        int dy = abs(g.cities[i].y - g.cities[j].y);
        EXPECT_GE(std::max(dx, dy), min_dist) << path << ": cities " << i << " and " << j;
      }
    }
  }

  // The same seeds, the same game.
  texts again = autosaves(second_dir.path);
  ASSERT_EQ(again.size(), saves.size());
  for (size_t i = 0; i < saves.size(); i++) {
    EXPECT_EQ(saved_text(saves[i]) == saved_text(again[i]), true) << saves[i];
  }
}

}  // namespace
