// The real qelserver playing a game of computer players, set up as an
// operator would: one computer player created, `aifill` adding the rest
// at the start, fixed seeds, and a hundred turns without anybody to wait
// for (the sanitizer build runs it too).
#include <gtest/gtest.h>

#include <string>

#include "server_process.h"

namespace {

TEST(AiGameServer, AHundredTurnsOfComputerPlayersRunWithoutAFault)
{
  // The turn's verbose line tells each turn's end on the console.
  running_server s = server_start({"--debug", "2"});
  for (const char *setting : {"aifill 5", "seed 7", "randseed 7", "timeout 0", "endyear 5000",
                              "xsize 60", "ysize 40"}) {
    process_send(s.child, std::string("set ") + setting + "\n");
  }
  process_send(s.child, "create Creator\n");
  ASSERT_TRUE(wait_line(s, "Created new AI player: Creator."));
  process_send(s.child, "start\n");
  ASSERT_TRUE(wait_line(s, "Starting game."));

  for (int turn = 1; turn <= 100; turn++) {
    ASSERT_TRUE(process_wait_output(s.child, "End/start-turn server/ai activities", 30.0))
        << "turn " << turn;
  }
  process_send(s.child, "quit\n");
  process_result result = process_finish(s.child, 30.0);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.signal, 0);
}

}  // namespace
