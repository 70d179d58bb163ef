// The score log in this process (creating, continuing, the header's faults
// and what disables it), the historian's pages and the final ranking.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "city_turn_fixture.h"
#include "pages_fixture.h"
#include "report.h"
#include "score.h"
#include "scorelog.h"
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

std::string header(int tags = SCORELOG_TAG_COUNT, const texts &players = {"0 Alpha", "1 Beta"})
{
  std::string text = "#MAROVAN SCORELOG Marovan version 1.11.4\n";
  for (int tag = 0; tag < tags; tag++) {
    text += std::to_string(tag) + " " + scorelog_tag_name(tag) + "\n";
  }
  text += "end\n";
  for (const std::string &line : players) {
    text += line + "\n";
  }
  return text + "end\n";
}

// The data lines of one year for two players whose values are all v.
std::string data_lines(int year, int tags = SCORELOG_TAG_COUNT, int value = 0)
{
  std::string text;
  for (int tag = 0; tag < tags; tag++) {
    for (int p = 0; p < 2; p++) {
      text += std::to_string(tag) + " " + std::to_string(p) + " " + std::to_string(year) + " " +
              std::to_string(value) + "\n";
    }
  }
  return text;
}

class ScoreLog : public CityTurnTest {
protected:
  void SetUp() override
  {
    CityTurnTest::SetUp();
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(temp_dir_make().c_str()), 0);
    scorelog_state_reset();
    safe_strcpy_array(game.players[0].name, "Alpha");
    safe_strcpy_array(game.players[1].name, "Beta");
    safe_strcpy_array(game.players[2].name, "Barbarian");
    game.players[2].ai.is_barbarian = 1;
    // Nothing known, not even "None": every value is 0.
    for (player &slot : game.players) {
      slot.invs[T_NONE] = TECH_UNKNOWN;
    }
    game.scorelog = 1;
  }

  void TearDown() override
  {
    scorelog_state_reset();
    EXPECT_EQ(chdir(cwd), 0);
    CityTurnTest::TearDown();
  }

  static void turn_at(int year)
  {
    game.year = year;
    scorelog_turn_write();
  }

  // A new server process: the log closed, enabled and with all its tags,
  // and the server log fresh, so that no message folds into the last one.
  static void restart()
  {
    scorelog_state_reset();
    log_reset();
    log_setup(nullptr, LOG_NORMAL, capture);
    captured.clear();
  }

  static std::string logged_file() { return file_read_all(scorelog_file_name); }

  char cwd[4096];
};

TEST_F(ScoreLog, AFreshGameCreatesTheLogAndEachTurnAppends)
{
  file_write_all(scorelog_file_name, "an older game's log\n");
  turn_at(-4000);
  EXPECT_EQ(logged_file(), header() + data_lines(-4000));
  know(0, T_NONE);  // techs of player 0 become 1
  turn_at(-3950);
  std::string both = header() + data_lines(-4000) + data_lines(-3950);
  both.replace(both.find("4 0 -3950 0"), 11, "4 0 -3950 1");
  EXPECT_EQ(logged_file(), both);
  texts lines = lines_of(logged_file());
  EXPECT_EQ(lines.size(), 19u + 2 * 28);
  for (const std::string &line : lines) {
    EXPECT_LE(line.size(), 63u) << line;
  }
  EXPECT_TRUE(captured.empty());

  // The same game from the start again: a new file.
  restart();
  turn_at(-4000);
  EXPECT_EQ(lines_of(logged_file()).size(), 19u + 28);
}

TEST_F(ScoreLog, ARestartedServerContinuesALogOfEarlierYears)
{
  file_write_all(scorelog_file_name, header() + data_lines(-4000));
  turn_at(-3950);
  EXPECT_EQ(logged_file(), header() + data_lines(-4000) + data_lines(-3950));
  EXPECT_TRUE(captured.empty());
}

TEST_F(ScoreLog, AYearTheLogHoldsAlreadyDisablesItAndLeavesTheFile)
{
  std::string before = header() + data_lines(-4000) + data_lines(-3950);
  file_write_all(scorelog_file_name, before);
  turn_at(-3950);
  turn_at(-3900);  // disabled for the rest of the run
  EXPECT_EQ(logged_file(), before);
  EXPECT_EQ(captured, texts{"1: Scorelog years overlap -- logging disabled!"});
}

// An older file with fewer tags keeps its set, for the rest of the run.
TEST_F(ScoreLog, AnOlderFileKeepsTheTagsOfItsHeader)
{
  std::string older = header(12) + data_lines(-4000, 12);
  file_write_all(scorelog_file_name, older);
  ASSERT_EQ(lines_of(older).size(), 41u);
  turn_at(-3950);
  turn_at(-3900);
  EXPECT_EQ(logged_file(), older + data_lines(-3950, 12) + data_lines(-3900, 12));
}

// Other players, or the same players under other names, start a new file;
// a name with blanks reads back whole.
TEST_F(ScoreLog, OtherPlayersStartANewFile)
{
  const std::vector<texts> others = {{"0 Alpha", "1 Gamma"}, {"0 Alpha"},
                                     {"0 Alpha", "1 Beta", "2 Delta"}};
  for (const texts &players : others) {
    SCOPED_TRACE(players.back());
    restart();
    file_write_all(scorelog_file_name, header(SCORELOG_TAG_COUNT, players) + data_lines(-4000));
    turn_at(-3950);
    EXPECT_EQ(logged_file(), header() + data_lines(-3950));
  }
  restart();
  safe_strcpy_array(game.players[1].name, "Edrith Vael");
  std::string kept = header(SCORELOG_TAG_COUNT, {"0 Alpha", "1 Edrith Vael"}) + data_lines(-4000);
  file_write_all(scorelog_file_name, kept);
  turn_at(-3950);
  EXPECT_EQ(logged_file(), kept + data_lines(-3950));
}

// Each fault is logged once and disables the log; the file stays as it
// was. The year is later than the first, so that the file is read.
TEST_F(ScoreLog, EachHeaderFaultDisablesTheLog)
{
  const std::string good = header();
  const std::string tag_lines = good.substr(good.find('\n') + 1);
  std::string fifteen = header();
  fifteen.insert(fifteen.find("end\n"), "14 extra\n");
  std::string long_line(64, 'x');
  const struct {
    const char *name;
    std::string content;
    const char *message;
  } cases[] = {
      {"empty", "", "Unterminated scorelog file header!"},
      {"no mark", "MAROVAN SCORELOG\n" + tag_lines, "Scorelog file line 1 is bad!"},
      {"long first line", "#" + long_line + "\n" + tag_lines, "Scorelog file line 1 is too long!"},
      {"tags out of order", "#\n0 pop\n2 mfg\nend\n0 Alpha\n1 Beta\nend\n",
       "Scorelog file line 3 is bad!"},
      {"another tag", "#\n0 pop\n1 gnp\nend\n", "Scorelog file line 3 is bad!"},
      {"tag without a number", "#\npop\nend\n", "Scorelog file line 2 is bad!"},
      {"too many tags", fifteen, "Too many entries in scorelog header!"},
      {"no end of tags", "#\n0 pop\n1 bnp\n", "Unterminated scorelog file header!"},
      {"no end of players", "#\n0 pop\nend\n0 Alpha\n", "Unterminated scorelog file header!"},
      {"half a line", "#\n0 pop\nen", "Unterminated scorelog file header!"},
      {"player out of place", "#\n0 pop\nend\n1 Alpha\nend\n", "Scorelog file line 4 is bad!"},
      {"player without a name", "#\n0 pop\nend\n0\nend\n", "Scorelog file line 4 is bad!"},
      {"three numbers", good + data_lines(-4000) + "0 0 -3990\n", "Scorelog file line is bad!"},
      {"no newline at the end", good + data_lines(-4000) + "0 0 -3990 1",
       "Unterminated scorelog file!"},
      {"long last line", good + data_lines(-4000) + long_line + "\n",
       "Scorelog file line is too long!"},
      {"no data", good, "Scorelog file line is bad!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    file_write_all(scorelog_file_name, c.content);
    turn_at(-3950);
    turn_at(-3900);
    EXPECT_EQ(captured, texts{std::string("1: ") + c.message});
    EXPECT_EQ(logged_file(), c.content);
  }
}

// Files that cannot be made, read or written: one message each, and the
// game goes on without the log.
TEST_F(ScoreLog, FilesThatFailDisableTheLog)
{
  ASSERT_EQ(mkdir(scorelog_file_name, 0700), 0);
  turn_at(-4000);
  turn_at(-3950);
  EXPECT_EQ(captured, texts{"1: Can't open scorelog file for creation!"});

  restart();
  turn_at(-3950);
  EXPECT_EQ(captured, texts{"1: Can't read scorelog file header!"});

  restart();
  ASSERT_EQ(rmdir(scorelog_file_name), 0);
  ASSERT_EQ(symlink("/dev/full", scorelog_file_name), 0);
  turn_at(-4000);
  turn_at(-3950);
  EXPECT_EQ(captured, texts{"1: Can't write scorelog file!"});
}

TEST_F(ScoreLog, NothingIsWrittenWithTheSettingOff)
{
  game.scorelog = 0;
  turn_at(-4000);
  EXPECT_EQ(access(scorelog_file_name, F_OK), -1);
  EXPECT_EQ(game.players[0].score.techs, 0);
}

// The first page after 20 turns, then one every 20 to 39 turns, the five
// kinds in turn; a game of one player has none.
TEST_F(Pages, TheHistorianPublishesNowAndThen)
{
  const char *kinds[] = {"RICHEST", "most ADVANCED", "most MILITARIZED", "HAPPIEST", "LARGEST"};
  std::vector<int> turns;
  for (int turn = 1; turn <= 200; turn++) {
    scorelog_turn_write();
    std::vector<page_seen> pages = pages_to(0);
    ASSERT_LE(pages.size(), 1u);
    if (pages.empty()) {
      continue;
    }
    std::string text = pages[0].text;
    EXPECT_EQ(text.rfind("Historian Publishes!\n", 0), 0u) << text;
    std::string kind = std::string(" report on the ") + kinds[turns.size() % 5] +
                       " Civilizations in the World.\n";
    EXPECT_NE(text.find(kind), std::string::npos) << text;
    EXPECT_EQ(pages[0].event, -2);
    EXPECT_EQ(pages_to(2).size(), 1u);
    turns.push_back(turn);
  }
  ASSERT_GE(turns.size(), 5u);
  EXPECT_EQ(turns[0], 20);
  for (size_t i = 1; i < turns.size(); i++) {
    EXPECT_GE(turns[i] - turns[i - 1], 20);
    EXPECT_LE(turns[i] - turns[i - 1], 39);
  }

  scorelog_state_reset();
  players_set(1);
  for (int turn = 1; turn <= 100; turn++) {
    scorelog_turn_write();
  }
  EXPECT_TRUE(pages_to(0).empty());
}

// Equal values share the rank of the first of them; the next takes the
// rank of its own place. Barbarians and the dead are not ranked.
TEST_F(Pages, EqualValuesShareARank)
{
  players_set(5);
  const int gold[] = {30, 50, 50, 70, 90};
  for (int i = 0; i < 5; i++) {
    game.players[i].economic.gold = gold[i];
    game.players[i].race = i % 3;
  }
  game.players[3].is_alive = 0;
  game.players[4].ai.is_barbarian = 1;
  historian_report(0);
  std::string text = pages_to(0).at(0).text;
  std::string body = text.substr(text.find("World.\n") + 7);
  EXPECT_EQ(body, " 1: The Magnificent Belori\n 1: The Magnificent Corveni\n 3: The Great Ardani\n");
}

TEST_F(Pages, TheFinalReportRanksEveryNationButBarbarians)
{
  players_set(4);
  for (int i = 0; i < 4; i++) {
    game.players[i].race = i % 3;
  }
  game.players[3].ai.is_barbarian = 1;
  know(1, T_BRIDGE);  // Belori: 2 advances, 4 points
  city *aaa = make_city(2, 5, 5, 4, "Aaa");
  aaa->citizens_content[CITY_MOOD_FINAL] = 4;  // Corveni: 4 + 2 points
  final_scores_report();
  for (int receiver : {0, 3}) {
    std::vector<page_seen> pages = pages_to(receiver);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].text, "Final Report:\nThe Greatest Civilizations in the world.\n"
                                   " 1: The Magnificent Corveni scored 6 points\n"
                                   " 2: The Glorious Belori scored 4 points\n"
                                   " 3: The Great Ardani scored 2 points\n");
    EXPECT_EQ(pages[0].event, -1);
  }
}

}  // namespace
