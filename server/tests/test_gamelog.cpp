// The game log in this process (levels and threshold, the line shapes, the
// map picture, the ranking, a file that fails) and in the real qelserver
// with -g.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "capability.h"
#include "game.h"
#include "gamelog.h"
#include "join_client.h"
#include "log.h"
#include "map.h"
#include "nation_fixture.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "player.h"
#include "server_process.h"
#include "started_game.h"
#include "support.h"

namespace {

std::vector<std::string> logged;

void log_capture(int level, const char *text)
{
  logged.push_back(std::to_string(level) + ": " + text);
}

[[noreturn]] void fatal_throw()
{
  throw std::runtime_error("fatal exit");
}

std::vector<std::string> lines_of(const std::string &text)
{
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

std::string failure_line(const std::string &path)
{
  return "Couldn't open gamelogfile \"" + path + "\" for appending.";
}

class GameLog : public testing::Test {
protected:
  void SetUp() override
  {
    logged.clear();
    log_setup(nullptr, LOG_NORMAL, log_capture);
    fatal_hook_set(fatal_throw);
    dir = temp_dir_make();
    path = dir + "/game.log";
    gamelog_setup(path.c_str());
    game.year = 0;
  }

  void TearDown() override
  {
    gamelog_setup(nullptr);
    fatal_hook_set(nullptr);
    log_reset();
  }

  std::string written() { return file_read_all(path); }

  std::string dir;
  std::string path;
};

TEST_F(GameLog, EventsTakeTheShapeOfTheirLevel)
{
  gamelog_write(1, "Starting new log");
  game.year = -3950;
  gamelog_write(3, "  ..  ");
  gamelog_write(3, "(%i,%i) land created", 4, 5);
  gamelog_write(19, "%s", " 1: Aurians(3)  ");
  gamelog_write(5, "Aurians found %s", "Vael");
  gamelog_write(7, "%s", std::string(600, 'y').c_str());
  EXPECT_EQ(written(), "0 Starting new log\n"
                       "  ..  \n"
                       "-3950 (4,5) land created\n"
                       "***  1: Aurians(3)  \n"
                       "-3950 Aurians found Vael\n"
                       "-3950 " + std::string(511, 'y') + "\n");
  EXPECT_TRUE(logged.empty());
}

// An event is written when its level is at most the threshold; 0 stops all.
TEST_F(GameLog, TheThresholdDecidesWhichLevelsAreWritten)
{
  EXPECT_EQ(gamelog_level, 20);
  for (int threshold : {0, 20, 30, 40}) {
    SCOPED_TRACE(threshold);
    unlink(path.c_str());
    gamelog_set_threshold(threshold);
    for (int level = 1; level <= 40; level++) {
      if (level != 3 && level != 19) {
        gamelog_write(level, "event %d", level);
      }
    }
    std::vector<std::string> lines = lines_of(threshold ? written() : "");
    if (threshold == 0) {
      EXPECT_EQ(access(path.c_str(), F_OK), -1);
      continue;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "0 event 1");
    EXPECT_EQ(lines.back(), "0 event " + std::to_string(threshold));
    EXPECT_EQ(lines.size(), static_cast<size_t>(threshold - (threshold >= 19 ? 2 : 1)));
  }
}

// The turn's end holds its events: they reach the file at the release, each
// with the year of its moment; a file that fails then is reported once.
TEST_F(GameLog, HeldEventsReachTheFileTogetherAtTheRelease)
{
  gamelog_write(1, "Starting new log");
  gamelog_hold();
  game.year = -3950;
  gamelog_write(5, "city founded");
  gamelog_write(21, "not at 20");
  game.year = -3900;
  gamelog_write(3, "(%d) ocean made", 2);
  EXPECT_EQ(written(), "0 Starting new log\n");
  gamelog_release();
  EXPECT_EQ(written(), "0 Starting new log\n-3950 city founded\n-3900 (2) ocean made\n");

  unlink(path.c_str());
  mkdir(path.c_str(), 0700);
  gamelog_hold();
  gamelog_write(5, "lost");
  gamelog_write(6, "lost too");
  EXPECT_TRUE(logged.empty());
  gamelog_release();
  gamelog_write(5, "after");
  EXPECT_EQ(logged, std::vector<std::string>{"1: " + failure_line(path)});
}

TEST_F(GameLog, NoFileNameWritesNothing)
{
  gamelog_setup(nullptr);
  gamelog_write(1, "Starting new log");
  gamelog_map();
  gamelog_ranking();
  EXPECT_EQ(access(path.c_str(), F_OK), -1);
}

// The map rows: ' ' for ocean, '.' for every other terrain, no year.
TEST_F(GameLog, TheMapIsOneRowOfLandAndOceanPerLine)
{
  game.year = -4000;
  map_set_defaults();
  map.xsize = 40;
  map.ysize = 25;
  map_allocate();
  std::vector<std::string> expected;
  for (int y = 0; y < map.ysize; y++) {
    std::string row;
    for (int x = 0; x < map.xsize; x++) {
      bool land = (x + 2 * y) % 7 < 3;
      map_tile_at(x, y)->terrain = land ? (x % 2 ? T_GRASSLAND : T_MOUNTAINS) : T_OCEAN;
      row += land ? '.' : ' ';
    }
    expected.push_back(row);
  }
  gamelog_map();
  EXPECT_EQ(lines_of(written()), expected);
  map_set_defaults();
}

class GameLogRanking : public GameLog {
protected:
  void TearDown() override
  {
    for (int i = 0; i < game.nplayers; i++) {
      game.players[i].score = {};
      game.players[i].ai.is_barbarian = 0;
    }
    game.nplayers = 0;
    nations_fixture_clear();
    GameLog::TearDown();
  }

  // Citizens spread over the moods and the specialists, which all count.
  void player_set(int i, int race, int citizens, bool barbarian = false)
  {
    player &p = game.players[i];
    p.race = race;
    p.score = {};
    p.score.happy = citizens / 3;
    p.score.content = citizens / 3;
    p.score.elvis = citizens - 2 * (citizens / 3);
    p.ai.is_barbarian = barbarian ? 1 : 0;
    game.nplayers = std::max(game.nplayers, i + 1);
  }
};

TEST_F(GameLogRanking, BestNationFirstWithoutBarbarians)
{
  nations_fixture_set(nations_default());
  player_set(0, 0, 5);
  player_set(1, 1, 12);
  player_set(2, 4, 40, true);
  player_set(3, 2, 5);
  player_set(4, 3, 0);
  gamelog_ranking();
  EXPECT_EQ(written(), "***  1: Boreans(12)   2: Aurians(5)   3: Cyrans(5)   4: Dorians(0)  \n");
}

// Thirty-two nations do not fit the length of an ordinary event: the
// ranking line still names every one.
TEST_F(GameLogRanking, ALargeGameRanksEveryNation)
{
  nations_fixture_set(nations_numbered(32));
  for (int i = 0; i < 32; i++) {
    player_set(i, i, 100 + i);
  }
  gamelog_ranking();
  std::string line = written();
  EXPECT_EQ(line.rfind("***  1: Nations31(131)   2: Nations30(130)  ", 0), 0u) << line;
  EXPECT_NE(line.find("32: Nations0(100)  \n"), std::string::npos) << line;
}

TEST_F(GameLog, AFileThatFailsAtStartUpEndsTheServer)
{
  for (const std::string &bad : {dir + "/missing/game.log", std::string("/dev/full")}) {
    SCOPED_TRACE(bad);
    logged.clear();
    gamelog_setup(bad.c_str());
    EXPECT_THROW(gamelog_write(1, "Starting new log"), std::runtime_error);
    EXPECT_EQ(logged, std::vector<std::string>{"0: " + failure_line(bad)});
  }
}

// Later in a game a failing file is reported once and the log goes off;
// the game goes on. The file turns into a folder, or (through a link) a
// full disk.
TEST_F(GameLog, AFileThatFailsLaterIsReportedOnceAndTurnsTheLogOff)
{
  std::string link = dir + "/link.log";
  std::string target = dir + "/target.log";
  struct breakage {
    const std::string &name;
    void (*breaks)(const std::string &name, const std::string &target);
  };
  const breakage cases[] = {
    {path, [](const std::string &name, const std::string &) {
       unlink(name.c_str());
       mkdir(name.c_str(), 0700);
     }},
    {link, [](const std::string &name, const std::string &) {
       unlink(name.c_str());
       ASSERT_EQ(symlink("/dev/full", name.c_str()), 0);
     }},
  };
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  map_set_defaults();
  map.xsize = 4;
  map.ysize = 3;
  map_allocate();
  for (const breakage &c : cases) {
    SCOPED_TRACE(c.name);
    logged.clear();
    gamelog_setup(c.name.c_str());
    gamelog_write(1, "Starting new log");
    c.breaks(c.name, target);
    gamelog_map();
    gamelog_write(5, "lost");
    gamelog_ranking();
    EXPECT_EQ(logged, std::vector<std::string>{"1: " + failure_line(c.name)});
  }
  EXPECT_EQ(file_read_all(target), "0 Starting new log\n");
  map_set_defaults();
}

// The real server: the start-up event, the fatal end of a bad file, and the
// map at game start.
TEST(GameLogServer, StartUpWritesTheFirstEventAlone)
{
  std::string file = temp_dir_make() + "/game.log";
  running_server s = server_start({"-g", file});
  process_send(s.child, "quit\n");
  EXPECT_EQ(process_finish(s.child).exit_status, 0);
  EXPECT_EQ(file_read_all(file), "0 Starting new log\n");
}

TEST(GameLogServer, AnUnwritableFileEndsTheServerAtStartUp)
{
  for (const std::string &bad : {temp_dir_make() + "/missing/game.log", std::string("/dev/full")}) {
    SCOPED_TRACE(bad);
    process_result r = process_run({server_path, "-p", "1", "--gamelog", bad}, "quit\n");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.out.find("0: " + failure_line(bad) + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Now accepting"), std::string::npos) << r.out;
  }
}

// Ann ends the turn; the server autosaves at its end.
void turn_played(running_server &s, test_client &ann, const std::string &saved)
{
  turn_done_send(ann);
  EXPECT_TRUE(wait_line(s, "Game saved as " + saved));
  client_packets(ann, 100);
}

// The autosaves go into the server's folder: a fresh one for the test.
class GameLogGame : public testing::Test {
protected:
  void SetUp() override
  {
    capability_setup();
    dir = temp_dir_make();
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    file = dir + "/game.log";
  }

  void TearDown() override { EXPECT_EQ(chdir(cwd), 0); }

  char cwd[4096];
  std::string dir;
  std::string file;
};

TEST_F(GameLogGame, TheMapAtGameStartAndARankingAfterEachAutosave)
{
  running_server s = server_start({"-g", file});
  for (const char *line : {"set xsize 40", "set ysize 25", "set saveturns 1", "set compress 0"}) {
    process_send(s.child, std::string(line) + "\n");
    ASSERT_TRUE(process_wait_output(s.child, "has been set to"));
  }
  test_client ann = game_started(s);
  std::vector<std::string> lines = lines_of(file_read_all(file));
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[0], "0 Starting new log");
  size_t land = 0;
  for (size_t y = 1; y < lines.size(); y++) {
    ASSERT_EQ(lines[y].size(), 40u) << y;
    ASSERT_EQ(lines[y].find_first_not_of(" ."), std::string::npos) << lines[y];
    land += std::count(lines[y].begin(), lines[y].end(), '.');
  }
  EXPECT_GT(land, 0u);
  EXPECT_LT(land, 40u * 25u);

  turn_played(s, ann, "qelgame-3950.sav");
  lines = lines_of(file_read_all(file));
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines.back(), "***  1: Arvessians(0)  ");

  // At 0 nothing more is written, the ranking of the next save included.
  process_send(s.child, "set gamelog 0\n");
  ASSERT_TRUE(process_wait_output(s.child, "has been set to 0."));
  turn_played(s, ann, "qelgame-3900.sav");
  EXPECT_EQ(lines_of(file_read_all(file)).size(), 27u);
  quit(s, ann);
}

// The file turns into a folder after start-up: one message, and the game
// starts all the same.
TEST_F(GameLogGame, AFileLostBeforeTheGameIsReportedOnce)
{
  running_server s = server_start({"-g", file});
  unlink(file.c_str());
  mkdir(file.c_str(), 0700);
  test_client ann = game_started(s);
  quit(s, ann);
  const std::string &out = s.child.out;
  std::string message = "1: " + failure_line(file) + "\n";
  size_t first = out.find(message);
  EXPECT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find(message, first + 1), std::string::npos) << out;
  // The log folds repeats away: a second message would show as this.
  EXPECT_EQ(out.find("last message repeated"), std::string::npos) << out;
}

}  // namespace
