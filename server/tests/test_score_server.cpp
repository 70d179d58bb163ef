// Scores and reports in the real qelserver over loopback: the reports a
// player asks for, and the game's end with the final ranking and the whole
// map shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "packets_catalogue.h"
#include "packets_world.h"
#include "started_game.h"
#include "test_process.h"

namespace {

using texts = std::vector<std::string>;

texts lines_of(const std::string &text)
{
  texts lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

void console_set(running_server &s, const std::string &name, const std::string &value,
                 const std::string &shown)
{
  process_send(s.child, "set " + name + " " + value + "\n");
  ASSERT_TRUE(wait_line(s, "Option: " + name + " has been set to " + shown + "."));
}

class ScoreServer : public InFreshFolder {
protected:
  void SetUp() override
  {
    InFreshFolder::SetUp();
    s = server_start({});
    console_set(s, "xsize", "40", "40");
    console_set(s, "ysize", "25", "25");
    console_set(s, "saveturns", "0", "0");
  }

  running_server s;
};

TEST_F(ScoreServer, ReportsThatAPlayerAsksFor)
{
  std::vector<unit_info_packet> units;
  test_client ann = game_started(s, &units);
  EXPECT_EQ(client_report_page(ann, 0), "Traveler's Report:\nWonders of the World\n");
  EXPECT_EQ(client_report_page(ann, 1),
            "Traveler's Report:\nThe Five Greatest Cities in the World!\n");

  // Her founders found Aaa.
  int founders = unit_type_named(ann, "Founders");
  auto founder = std::find_if(units.begin(), units.end(),
                              [founders](const unit_info_packet &u) { return u.type == founders; });
  ASSERT_NE(founder, units.end());
  unit_request_packet found = {founder->id, 0, founder->x, founder->y, "Aaa"};
  write_packet_unit_request(ann.pc, &found, PKT_UNIT_BUILD_CITY);
  client_packets_until(ann, "<type 15>");  // the city
  client_packets(ann, 200);
  std::string top = client_report_page(ann, 1);
  EXPECT_EQ(top.rfind("Traveler's Report:\nThe Five Greatest Cities in the World!\n 1: The ", 0), 0u)
      << top;
  EXPECT_TRUE(top.ends_with(" City of Aaa of size 1, with 0 wonders\n")) << top;
  EXPECT_EQ(lines_of(top).size(), 3u) << top;

  // Every row of the default setting, padded, first among one nation.
  texts lines = lines_of(client_report_page(ann, 2));
  const char *const rows[] = {"Population", "Land Area",  "Settled Area",
                              "Research Speed", "Literacy", "Production",
                              "Economics", "Military Service", "Pollution"};
  ASSERT_EQ(lines.size(), 2u + 9u);
  EXPECT_EQ(lines[0], "Demographics Report:");
  EXPECT_EQ(lines[1].rfind("The ", 0), 0u);
  EXPECT_NE(lines[1].find(" of the "), std::string::npos);
  for (size_t i = 0; i < 9; i++) {
    const std::string &line = lines[2 + i];
    EXPECT_EQ(line.size(), 18u + 19u + 7u) << line;
    EXPECT_EQ(line.rfind(rows[i], 0), 0u) << line;
    EXPECT_TRUE(line.ends_with("  (1st)")) << line;
  }
  EXPECT_TRUE(lines[2 + 1].find(" sq. mi.") != std::string::npos) << lines[3];

  console_set(s, "demography", "qrb", "\"qrb\"");
  client_notices(ann);
  EXPECT_EQ(client_report_page(ann, 2),
            "Demographics Report:\nSorry, the Demographics report is unavailable.\n");
  console_set(s, "demography", "NAq", "\"NAq\"");
  client_notices(ann);
  lines = lines_of(client_report_page(ann, 2));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].rfind("Population         0", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("Land Area          ", 0), 0u) << lines[3];
  EXPECT_EQ(lines[3].size(), 18u + 19u) << lines[3];
  quit(s, ann);
}

// After the second turn end the year passes the end year: the final page,
// then every square of the map shown, then the notice; the server stays
// until quit.
TEST_F(ScoreServer, TheGameEndsWithTheFinalRankingAndTheWholeMap)
{
  console_set(s, "endyear", "-3950", "-3950");
  test_client ann = game_started(s);
  turn_done_send(ann);
  ASSERT_EQ(client_packets_until(ann, "Year: 3950 BC", 10000).back(), "Year: 3950 BC");
  turn_done_send(ann);

  std::vector<std::string> order;
  std::set<std::pair<int, int>> shown;
  std::string final_page;
  for (;;) {
    int type = -1;
    void *record = client_next_packet(ann, &type, 10000);
    ASSERT_NE(record, nullptr) << "no end of the game";
    std::string text = packet_shown(type, record);
    if (type == PKT_PAGE_MSG) {
      final_page = static_cast<generic_message_packet *>(record)->message;
      order.push_back("page");
    } else if (type == PKT_TILE_INFO) {
      auto *t = static_cast<tile_info_packet *>(record);
      EXPECT_EQ(t->known, 2);
      if (!final_page.empty()) {
        shown.insert({t->x, t->y});
      }
      if (order.empty() || order.back() != "tiles") {
        order.push_back("tiles");
      }
    } else if (text == "Game: The game is over...") {
      order.push_back(text);
    }
    packet_record_free(type, record);
    if (text == "Game: The game is over...") {
      break;
    }
  }
  EXPECT_EQ(order.back(), "Game: The game is over...");
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[order.size() - 3], "page");
  EXPECT_EQ(order[order.size() - 2], "tiles");
  EXPECT_EQ(shown.size(), 40u * 25u);
  texts lines = lines_of(final_page);
  ASSERT_EQ(lines.size(), 3u) << final_page;
  EXPECT_EQ(lines[0], "Final Report:");
  EXPECT_EQ(lines[1], "The Greatest Civilizations in the world.");
  EXPECT_EQ(lines[2].rfind(" 1: The Magnificent ", 0), 0u) << lines[2];
  EXPECT_TRUE(lines[2].ends_with(" points")) << lines[2];

  // Game over: the console still answers.
  process_send(s.child, "show endyear\n");
  EXPECT_TRUE(process_wait_output(s.child, "endyear"));
  quit(s, ann);
}

// The score log of a game of two computer players made by a script: three
// turns, each year's lines for both; the file made anew by the same game
// again; and a game loaded from an autosave whose year the log holds
// already leaves the file as it was.
class ScoreLogServer : public InFreshFolder {
protected:
  void SetUp() override
  {
    InFreshFolder::SetUp();
    file_write_all("two.serv", "set scorelog 1\nset endyear -3900\nset saveturns 0\n"
                               "set barbarians 0\ncreate Alpha\ncreate Beta\n");
  }

  // Plays the game to its end.
  void game_played(running_server &s, const std::string &start_lines)
  {
    process_send(s.child, start_lines);
    ASSERT_TRUE(wait_line(s, "Starting game."));
    for (int turn = 1; turn <= 3; turn++) {
      ASSERT_TRUE(process_wait_output(s.child, "End/start-turn server/ai activities")) << turn;
    }
    game_over_wait(s);
  }

  // The score command tells when the game is over.
  static void game_over_wait(running_server &s)
  {
    for (int attempt = 0;; attempt++) {
      ASSERT_LT(attempt, 100) << "the game does not end";
      process_send(s.child, "score\n");
      if (process_wait_output(s.child, "The game must be running before you can see the score.",
                              0.2)) {
        break;
      }
    }
  }

  static void quit_server(running_server &s)
  {
    process_send(s.child, "quit\n");
    process_result r = process_finish(s.child);
    EXPECT_EQ(r.exit_status, 0) << r.err;
  }
};

void scorelog_check(const std::string &text)
{
  texts lines = lines_of(text);
  ASSERT_EQ(lines.size(), 103u);
  texts head = {"#MAROVAN SCORELOG Marovan version 1.11.4",
                "0 pop", "1 bnp", "2 mfg", "3 cities", "4 techs", "5 munits", "6 settlers",
                "7 wonders", "8 techout", "9 landarea", "10 settledarea", "11 pollution",
                "12 literacy", "13 spaceship", "end", "0 Alpha", "1 Beta", "end"};
  EXPECT_EQ(texts(lines.begin(), lines.begin() + 19), head);
  size_t at = 19;
  for (int year : {-4000, -3950, -3900}) {
    for (int tag = 0; tag < 14; tag++) {
      for (int player = 0; player < 2; player++) {
        std::string start = std::to_string(tag) + " " + std::to_string(player) + " " +
                            std::to_string(year) + " ";
        EXPECT_EQ(lines[at].rfind(start, 0), 0u) << lines[at] << " for " << start;
        EXPECT_EQ(lines[at].find_first_not_of("0123456789", start.size()), std::string::npos)
            << lines[at];
        at++;
      }
    }
  }
  for (const std::string &line : lines) {
    EXPECT_LE(line.size(), 63u) << line;
  }
}

TEST_F(ScoreLogServer, AScriptedGameLogsEveryTurnAndALoadedOneDoesNotRepeatAYear)
{
  running_server first = server_start({"--debug", "2"});
  // A start inside the script would be undone by the start-up; the console
  // starts the game.
  game_played(first, "read two.serv\nstart\n");
  quit_server(first);
  scorelog_check(file_read_all("qelscore.log"));

  // The same game again, saved after every turn this time.
  running_server second = server_start({"--debug", "2"});
  game_played(second, "read two.serv\nset saveturns 1\nset compress 0\nstart\n");
  quit_server(second);
  std::string logged = file_read_all("qelscore.log");
  scorelog_check(logged);

  running_server loaded = server_start({"--debug", "2", "-f", "qelgame-3950.sav"});
  process_send(loaded.child, "start\n");
  EXPECT_TRUE(wait_line(loaded, "1: Scorelog years overlap -- logging disabled!"));
  game_over_wait(loaded);  // and the turn of -3900 writes nothing either
  quit_server(loaded);
  EXPECT_EQ(file_read_all("qelscore.log"), logged);
}

}  // namespace
