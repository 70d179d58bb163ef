// The real qelserver playing a game of computer players: a human starts
// it with the settings of a fixed game and leaves, the automatic toggle
// hands the human's nation to the computer, and a hundred turns run
// without anybody to wait for (the sanitizer build runs it too).
#include <gtest/gtest.h>

#include <string>

#include "capability.h"
#include "join_client.h"
#include "packets_request.h"
#include "server_process.h"
#include "support.h"

namespace {

TEST(AiGameServer, AHundredTurnsOfComputerPlayersRunWithoutAFault)
{
  capability_setup();
  // The turn's verbose line tells each turn's end on the console.
  running_server s = server_start({"--debug", "2"});
  for (const char *setting : {"aifill 5", "seed 7", "randseed 7", "timeout 0", "autotoggle 1",
                              "endyear 5000", "xsize 60", "ysize 40"}) {
    process_send(s.child, std::string("set ") + setting + "\n");
  }
  test_client ann = client_joined(s.port, "Ann");
  process_send(s.child, "start\n");
  ASSERT_TRUE(wait_line(s, "Starting game."));
  alloc_nation_packet choice = {0, "", 1, 0};
  safe_strcpy_array(choice.name, "Edrith Vael");
  write_packet_alloc_nation(ann.pc, &choice);
  ASSERT_FALSE(client_packets_until(ann, "<type 38: 4>", 10000).empty());
  client_close(ann);
  ASSERT_TRUE(process_wait_output(s.child, "Lost connection to Edrith Vael."));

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
