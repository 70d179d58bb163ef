// Scores and reports in the real qelserver over loopback: the reports a
// player asks for, and the game's end with the final ranking and the whole
// map shown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capability.h"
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

// Autosaves, if any, go into a fresh folder.
class ScoreServer : public testing::Test {
protected:
  void SetUp() override
  {
    capability_setup();
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(temp_dir_make().c_str()), 0);
    s = server_start({});
    console_set(s, "xsize", "40", "40");
    console_set(s, "ysize", "25", "25");
    console_set(s, "saveturns", "0", "0");
  }

  void TearDown() override { EXPECT_EQ(chdir(cwd), 0); }

  char cwd[4096];
  running_server s;
};

TEST_F(ScoreServer, ReportsThatAPlayerAsksFor)
{
  test_client ann = game_started(s);
  EXPECT_EQ(client_report_page(ann, 0), "Traveler's Report:\nWonders of the World\n");
  EXPECT_EQ(client_report_page(ann, 1),
            "Traveler's Report:\nThe Five Greatest Cities in the World!\n");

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

}  // namespace
