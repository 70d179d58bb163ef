// A whole game of computer players in the real qelserver on the default
// rulesets: from the start to the game's end in the year after the end
// year, an autosave every ten turns, and every autosave loads again in a
// new server. The sanitizer build runs it too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game.h"
#include "started_game.h"

namespace {

size_t count_of(const std::string &text, const std::string &needle)
{
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    count++;
  }
  return count;
}

using WholeGame = InFreshFolder;

TEST_F(WholeGame, ComputerPlayersPlayToTheEndAndEveryAutosaveLoads)
{
  // The turns and the autosaves' names, from the calendar: the game ends
  // after the turn whose new year passes 0.
  std::vector<std::string> autosaves;
  int turns = 0;
  for (int year = -4000; year <= 0;) {
    year = year_after(year);
    if (++turns % 10 == 0) {
      autosaves.push_back("qelgame" + std::to_string(year) + ".sav.gz");
    }
  }
  ASSERT_FALSE(autosaves.empty());

  // Ann starts the game and leaves; the automatic toggle hands her nation
  // to the computer, and nobody is waited for.
  running_server s = server_start({"--debug", "2"});
  for (const char *setting : {"aifill 8", "xsize 80", "ysize 50", "endyear 0", "saveturns 10",
                              "compress 6", "timeout 0", "autotoggle 1", "seed 5", "randseed 5"}) {
    process_send(s.child, std::string("set ") + setting + "\n");
  }
  ASSERT_TRUE(wait_line(s, "Option: randseed has been set to 5."));
  test_client ann = game_started(s);
  client_close(ann);
  for (const std::string &name : autosaves) {
    ASSERT_TRUE(process_wait_output(s.child, "Game saved as " + name, 120.0)) << name;
  }
  process_send(s.child, "quit\n");
  process_result game = process_finish(s.child, 30.0);
  EXPECT_EQ(game.exit_status, 0) << game.err;
  EXPECT_EQ(game.signal, 0);
  // Not one turn after the end.
  EXPECT_EQ(count_of(game.out, "End/start-turn server/ai activities"), static_cast<size_t>(turns));

  for (const std::string &name : autosaves) {
    SCOPED_TRACE(name);
    running_server loaded = server_start({"-f", name});
    process_send(loaded.child, "quit\n");
    process_result r = process_finish(loaded.child, 30.0);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("Now accepting new client connections."), std::string::npos) << r.out;
  }
}

}  // namespace
