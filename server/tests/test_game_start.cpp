// A new game of the real qelserver binary with the shipped rulesets, seen
// by clients over loopback TCP: the rules every human connection receives,
// the starting units and the game packets of each turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capability.h"
#include "join_client.h"
#include "map.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "server_process.h"
#include "support.h"

namespace {

using texts = std::vector<std::string>;

class GameStart : public testing::Test {
protected:
  void SetUp() override { capability_setup(); }
};

test_client joined(running_server &s, const char *name, const char *caps = nullptr)
{
  test_client client = client_connect(s.port);
  client_join(client, name, caps);
  join_reply_packet reply = client_join_reply(client);
  EXPECT_EQ(reply.accepted, 1) << reply.message;
  client_notices(client);
  return client;
}

void nation_choose(test_client &client, int nation, const char *leader)
{
  alloc_nation_packet choice = {nation, "", 1, 0};
  safe_strcpy_array(choice.name, leader);
  write_packet_alloc_nation(client.pc, &choice);
}

void quit(running_server &s, std::vector<test_client *> clients)
{
  process_send(s.child, "quit\n");
  process_result result = process_finish(s.child);
  EXPECT_EQ(result.exit_status, 0);
  for (test_client *client : clients) {
    client_close(*client);
  }
}

TEST_F(GameStart, EveryHumanReceivesTheWholeRulesInOrderAndAReturningOneAlone)
{
  running_server s = server_start({});
  test_client ann = joined(s, "Ann");
  // A peer without "game_ruleset" gets every step but the game values.
  test_client bob = joined(s, "Bob", "+1.11 " CAP_NUCLEAR_FALLOUT);
  client_notices(ann);
  process_send(s.child, "start\n");
  ASSERT_TRUE(wait_line(s, "Starting game."));
  for (test_client *client : {&ann, &bob}) {
    EXPECT_EQ(client_notices(*client, 5000), texts{"<type 8: 0 0 0>"});  // the nation offer
  }
  EXPECT_EQ(rules_shown(ann), rules_expected(ann, true));
  EXPECT_EQ(rules_shown(bob), rules_expected(bob, false));
  ASSERT_GT(ann.control.num_tech_types, 1);
  ASSERT_FALSE(ann.rules.empty());
  EXPECT_EQ(ann.rules[2].type, PKT_RULESET_TECH);
  EXPECT_EQ(ann.rules[2].name, "None");
  const rules_entry &last_nation = ann.rules[ann.rules.size() - 1 - ann.control.city_style_count];
  EXPECT_EQ(last_nation.type, PKT_RULESET_NATION);
  EXPECT_EQ(last_nation.name, "Barbarian");
  EXPECT_EQ(ann.control.nations_playable + 1, ann.control.nations_loaded);

  nation_choose(ann, 0, "Edrith Vael");
  nation_choose(bob, 1, "Osric Tamber");
  for (test_client *client : {&ann, &bob}) {
    ASSERT_FALSE(client_packets_until(*client, "<type 38: 4>", 10000).empty());
  }
  size_t ann_rules = ann.rules.size();

  // Bob comes back into the running game: the rules go to him alone.
  client_close(bob);
  ASSERT_TRUE(wait_line(s, "Lost connection to Osric Tamber."));
  test_client back = client_connect(s.port);
  client_join(back, "Bob", "+1.11 " CAP_NUCLEAR_FALLOUT);
  join_reply_packet reply = client_join_reply(back);
  EXPECT_EQ(reply.accepted, 1) << reply.message;
  ASSERT_FALSE(client_packets_until(back, "<type 38: 4>", 10000).empty());
  EXPECT_EQ(rules_shown(back), rules_expected(back, false));
  client_packets(ann, 300);
  EXPECT_EQ(ann.rules.size(), ann_rules);
  quit(s, {&ann, &back});
}

}  // namespace
