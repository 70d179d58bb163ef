// The console's start-up script and start command with saved games on the
// real qelserver: the order of a script and a saved game at start-up, and
// what start does with the players of a scenario and of a loaded game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "savegame_fixture.h"
#include "server_process.h"
#include "test_process.h"

namespace {

using texts = std::vector<std::string>;

void quit(running_server &s)
{
  process_send(s.child, "quit\n");
  process_result result = process_finish(s.child);
  EXPECT_EQ(result.exit_status, 0) << result.out;
}

bool shows(const texts &lines, const std::string &line)
{
  for (const std::string &shown : lines) {
    if (shown == line) {
      return true;
    }
  }
  return false;
}

const char *const CUT_DOWN =
    "2: Had to cut down the number of players to the number of map start positions, there "
    "must be something wrong with the savegame or you adjusted the maxplayers value.";

// The script runs first, so the saved game's settings win.
TEST(ControlSaves, AStartupScriptRunsBeforeTheSavedGameLoads)
{
  scratch_dir scratch;
  const std::string &dir = scratch.path;
  running_server first = server_start_in(dir, "");
  console_lines(first, "set timeout 77");
  EXPECT_EQ(console_lines(first, "save game"), texts{"Game saved as game.gz"});
  quit(first);
  file_write_all(dir + "/start.serv", "set timeout 33\n");

  running_server s = server_start_in(dir, "-r start.serv -f game.gz");
  const std::string &out = s.child.out;
  size_t script = out.find("Option: timeout has been set to 33.\n");
  size_t load = out.find("1: Loading saved game: game.gz\n");
  ASSERT_NE(script, std::string::npos) << out;
  ASSERT_NE(load, std::string::npos) << out;
  EXPECT_LT(script, load);
  EXPECT_EQ(out.find("Unused entries in file"), std::string::npos) << out;
  texts shown = console_lines(s, "show timeout");
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown[6], "timeout       + 77    (0,8639999)    Maximum seconds per turn");
  quit(s);
}

// A scenario's map fixes the start positions: a new game holds no more
// players than those.
TEST(ControlSaves, StartCutsANewScenarioGameToItsStartPositions)
{
  scratch_dir scratch;
  savegame_fixture scenario = pregame_fixture();
  scenario.set("map.r1sx", 10).set("map.r1sy", 1);
  const std::string file = scenario.write(scratch.path);
  running_server s = server_start({"--debug", "2", "-f", file});
  console_lines(s, "set maxplayers 4");
  for (const char *name : {"Hal", "Ida", "Joe"}) {
    console_lines(s, std::string("create ") + name);
  }
  texts started = console_lines(s, "start");
  ASSERT_GE(started.size(), 3u);
  EXPECT_EQ(started[0], "2: Reduced maxplayers from 4 to 2 to fitto the number of start "
                        "positions.");
  EXPECT_EQ(started[1], CUT_DOWN);
  EXPECT_EQ(started[2], "Starting game.");
  quit(s);
}

// A loaded running game starts with every player it holds, even beyond its
// maximum (a civil war makes such games).
TEST(ControlSaves, StartKeepsEveryPlayerOfALoadedGame)
{
  scratch_dir scratch;
  const std::string &dir = scratch.path;
  running_server first = server_start_in(dir, "");
  for (const char *line : {"set compress 0", "set timeout 100", "create Hal", "create Ida",
                           "start"}) {
    process_send(first.child, std::string(line) + "\n");
  }
  ASSERT_TRUE(wait_line(first, "Starting game."));
  EXPECT_EQ(console_lines(first, "save running").back(), "Game saved as running");
  quit(first);
  std::string saved = file_read_all(dir + "/running");
  size_t at = saved.find("\nmax_players=2\n");
  ASSERT_NE(at, std::string::npos);
  saved.replace(at, 15, "\nmax_players=1\n");
  file_write_all(dir + "/running", saved);

  running_server s = server_start_in(dir, "--debug 2 -f running");
  texts started = console_lines(s, "start");
  EXPECT_TRUE(shows(started, "Starting game.")) << started.size();
  EXPECT_FALSE(shows(started, CUT_DOWN));
  texts listed = console_lines(s, "list");
  EXPECT_TRUE(shows(listed, "Hal (AI, difficulty level easy) is not being observed"));
  EXPECT_TRUE(shows(listed, "Ida (AI, difficulty level easy) is not being observed"));
  quit(s);
}

}  // namespace
