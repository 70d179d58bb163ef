// The real server loads its rulesets when the operator starts the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "capability.h"
#include "join_client.h"
#include "server_process.h"

namespace {

// Drives a real server process through its ruleset loading, once with the shipped files and once
// with an empty directory as data path. In both runs a client joins, the console gets "start", and
// the outcome is then read from the output and exit status.
void start_with_one_player(running_server &s)
{
  test_client ann = client_connect(s.port);
  client_join(ann, "Ann");
  EXPECT_EQ(client_join_reply(ann).accepted, 1);
  process_send(s.child, "start\n");
  ASSERT_TRUE(wait_line(s, "Starting game."));
  client_close(ann);
}

}  // namespace

TEST(RulesetsAtStart, TheShippedSetLoadsAndAMissingFileEndsTheServer)
{
  capability_setup();
  running_server good = server_start({});
  start_with_one_player(good);
  ASSERT_TRUE(wait_line(good, "1: Loading rulesets"));
  process_send(good.child, "quit\n");
  process_result r = process_finish(good.child);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out.find("Unused entries"), std::string::npos) << r.out;

  std::string empty = temp_dir_make();
  running_server bad = server_start({}, empty);
  start_with_one_player(bad);
  r = process_finish(bad.child);
  EXPECT_EQ(r.exit_status, 1);
  std::string lines =
      "0: Could not find readable ruleset file \"default_game.ruleset\"\n"
      "0: or \"default/game.ruleset\" in data path.\n"
      "0: The data path may be set via the environment variable MAROVAN_PATH.\n"
      "0: Current data path is: \"" + empty + "\"\n";
  // Output is split between what wait_line() left in child.out and what process_finish() returned,
  // so both are joined before searching for the four consecutive lines.
  EXPECT_NE((bad.child.out + r.out).find(lines), std::string::npos) << bad.child.out + r.out;
  std::filesystem::remove_all(empty);
}
