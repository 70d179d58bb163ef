// A new game of the real qelserver binary with the shipped rulesets, seen
// by clients over loopback TCP: the rules every human connection receives,
// the starting units and the game packets of each turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "capability.h"
#include "join_client.h"
#include "map.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "packets_request.h"
#include "packets_world.h"
#include "server_process.h"
#include "support.h"

namespace {

using texts = std::vector<std::string>;

// Plays the opening turns against a server process through real client connections and compares
// the packets that come back with what the rules and the new world call for. Each test starts a
// server, joins its clients, passes start_with_offers and chooses nations before it reads any
// units or tiles. Waiting for a known packet or log line keeps server and clients in step. The
// quit helper ends the server and then closes the clients still open.
class GameStart : public testing::Test {
protected:
  void SetUp() override { capability_setup(); }
};

test_client joined(running_server &s, const char *name, const char *caps = nullptr)
{
  return client_joined(s.port, name, caps);
}

// `start`, then each client's nation offer.
void start_with_offers(running_server &s, std::vector<test_client *> clients)
{
  // Notices already waiting for the first client are read and dropped, so the exact comparison
  // below finds the offer alone. The list must hold at least one client.
  client_notices(*clients[0]);
  process_send(s.child, "start\n");
  // A failed ASSERT returns from this helper only, and it needs a function that returns void.
  ASSERT_TRUE(wait_line(s, "Starting game."));
  for (test_client *client : clients) {
    EXPECT_EQ(client_notices(*client, 5000), texts{"<type 8: 0 0 0>"});
  }
}

void quit(running_server &s, std::vector<test_client *> clients)
{
  // The server is told to stop while the clients are still connected, so a clean exit status is
  // also checked with open connections.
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
  start_with_offers(s, {&ann, &bob});
  EXPECT_EQ(rules_shown(ann), rules_expected(ann, true));
  EXPECT_EQ(rules_shown(bob), rules_expected(bob, false));
  ASSERT_GT(ann.control.num_tech_types, 1);
  ASSERT_FALSE(ann.rules.empty());
  EXPECT_EQ(ann.rules[2].type, PKT_RULESET_TECH);
  EXPECT_EQ(ann.rules[2].name, "None");
  // The city styles close the list, so the last nation stands just before them: with 50 entries
  // and 4 styles it is index 45, and the styles are 46 to 49.
  const rules_entry &last_nation = ann.rules[ann.rules.size() - 1 - ann.control.city_style_count];
  EXPECT_EQ(last_nation.type, PKT_RULESET_NATION);
  EXPECT_EQ(last_nation.name, "Barbarian");
  EXPECT_EQ(ann.control.nations_playable + 1, ann.control.nations_loaded);

  client_nation_choose(ann, 0, "Edrith Vael");
  client_nation_choose(bob, 1, "Osric Tamber");
  for (test_client *client : {&ann, &bob}) {
    ASSERT_FALSE(client_packets_until(*client, "<type 38: 4>", 10000).empty());
  }
  // Counted once Ann has read as far as the packet above; any rules sent to her later would raise
  // the number.
  size_t ann_rules = ann.rules.size();

  // Bob comes back into the running game: the rules go to him alone.
  client_close(bob);
  // The server must have noticed the loss before the same name joins again. Its log line gives the
  // ruler's name, not the name Bob joined with.
  ASSERT_TRUE(wait_line(s, "Lost connection to Osric Tamber."));
  test_client back = client_connect(s.port);
  client_join(back, "Bob", "+1.11 " CAP_NUCLEAR_FALLOUT);
  join_reply_packet reply = client_join_reply(back);
  EXPECT_EQ(reply.accepted, 1) << reply.message;
  ASSERT_FALSE(client_packets_until(back, "<type 38: 4>", 10000).empty());
  EXPECT_EQ(rules_shown(back), rules_expected(back, false));
  // Ann's pending packets are read before the comparison, otherwise rules wrongly sent to her
  // could go unnoticed.
  client_packets(ann, 300);
  EXPECT_EQ(ann.rules.size(), ann_rules);
  quit(s, {&ann, &back});
}

TEST_F(GameStart, StartingUnitsStandShownOnTheStartAndEachTurnBringsTheYear)
{
  running_server s = server_start({});
  test_client ann = joined(s, "Ann");
  test_client bob = joined(s, "Bob");
  start_with_offers(s, {&ann, &bob});
  client_nation_choose(ann, 0, "Edrith Vael");
  client_nation_choose(bob, 1, "Osric Tamber");

  for (test_client *client : {&ann, &bob}) {
    client_view view = view_until(*client, PKT_GAME_STATE);
    ASSERT_FALSE(view.infos.empty());
    // The index comes from the server's own packet, not from the order in which the clients
    // joined.
    int me = view.infos[0].player_idx;
    std::vector<unit_info_packet> own;  // the last word on each unit
    for (const unit_info_packet &u : view.units) {
      // A unit may be reported more than once. A repeat overwrites the entry in place, so the
      // vector keeps the order of first appearance, which the type checks below depend on.
      auto same = std::find_if(own.begin(), own.end(),
                               [&](const unit_info_packet &o) { return o.id == u.id; });
      if (u.owner != me) {
        continue;
      }
      if (same != own.end()) {
        *same = u;
      } else {
        own.push_back(u);
      }
    }
    // Two settlers and an explorer, all on the start tile.
    ASSERT_EQ(own.size(), 3u);
    for (const unit_info_packet &u : own) {
      EXPECT_EQ(u.x, own[0].x);
      EXPECT_EQ(u.y, own[0].y);
    }
    EXPECT_EQ(own[0].type, own[1].type);
    EXPECT_NE(own[0].type, own[2].type);
    // The start tile, without a hut, and the squares two off it.
    int shown_near = 0;
    for (const tile_info_packet &t : view.tiles) {
      if (t.x == own[0].x && t.y == own[0].y) {
        EXPECT_EQ(t.special & S_HUT, 0);
        shown_near++;
      }
      int dx = t.x - own[0].x;
      int dy = t.y - own[0].y;
      // The condition adds 0 or 1: offsets (2,0) and (0,-2) count, while (1,1) and (2,1) do not.
      shown_near += (abs(dx) == 2 && dy == 0) || (dx == 0 && abs(dy) == 2);
    }
    EXPECT_GE(shown_near, 3);  // the start tile and at least two of the four on the map
  }

  generic_message_packet done = {"", -1, -1, -1};
  // No timeout runs, so the turn ends through the players' own messages, and both clients send one
  // before either is read.
  write_packet_generic_message(ann.pc, PKT_TURN_DONE, &done);
  write_packet_generic_message(bob.pc, PKT_TURN_DONE, &done);
  for (test_client *client : {&ann, &bob}) {
    client_view view = view_until(*client, PKT_CHAT_MSG, "Year: 3950 BC");
    ASSERT_EQ(view.infos.size(), 1u);
    // Years BC are negative numbers.
    EXPECT_EQ(view.infos[0].year, -3950);
    EXPECT_EQ(view.infos[0].seconds_to_turndone, 0);  // no timeout
    auto year = std::find(view.shown.begin(), view.shown.end(), "<type 6>");
    EXPECT_NE(year, view.shown.end());
  }
  quit(s, {&ann, &bob});
}

// The settler's request, and what came back up to the settler's removal
// (or until nothing more came).
struct founding_answer {
  std::vector<std::string> notices;
  std::vector<city_info_packet> cities;
  // Stays false when the packets run out before the removal arrives, as after a refusal.
  bool settler_removed = false;
};

founding_answer city_build_request(test_client &client, int unit_id, const char *name)
{
  unit_request_packet request = {};
  request.unit_id = unit_id;
  safe_strcpy_array(request.name, name);
  write_packet_unit_request(client.pc, &request, PKT_UNIT_BUILD_CITY);
  founding_answer answer;
  int type = -1;
  // Ends on a null record when nothing more comes within the wait, or at the break below, which
  // leaves later packets unread.
  while (void *record = client_next_packet(client, &type, 1000)) {
    if (type == PKT_CHAT_MSG) {
      answer.notices.push_back(static_cast<generic_message_packet *>(record)->message);
    } else if (type == PKT_CITY_INFO) {
      answer.cities.push_back(*static_cast<city_info_packet *>(record));
    }
    // Worked out before the record is freed, since it reads the record. The notices and cities
    // above are copies for the same reason.
    bool removed = type == PKT_REMOVE_UNIT
                   && static_cast<generic_integer_packet *>(record)->value == unit_id;
    packet_record_free(type, record);
    if (removed) {
      answer.settler_removed = true;
      break;
    }
  }
  return answer;
}

TEST_F(GameStart, ASettlerFoundsACityUnderAShowableNameThatItsOwnerSeesInFull)
{
  running_server s = server_start({});
  test_client ann = joined(s, "Ann");
  start_with_offers(s, {&ann});
  client_nation_choose(ann, 0, "Edrith Vael");
  client_view view = view_until(ann, PKT_GAME_STATE);
  ASSERT_FALSE(view.infos.empty());
  int me = view.infos[0].player_idx;
  auto settler = std::find_if(view.units.begin(), view.units.end(),
                              [me](const unit_info_packet &u) { return u.owner == me; });
  ASSERT_NE(settler, view.units.end());  // the two settlers come first
  // Clears what is left of the game start, so the answers below hold only what the requests
  // caused.
  client_packets(ann, 200);

  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // C would become part of the escape.
  founding_answer refused = city_build_request(ann, settler->id, "B\x02" "C");
  EXPECT_EQ(refused.notices, texts{"Game: Let's not build a city with such a stupid name."});
  EXPECT_FALSE(refused.settler_removed);
  EXPECT_TRUE(refused.cities.empty());

  // The same settler asks again, which also shows that the refusal left it in the game.
  founding_answer founded = city_build_request(ann, settler->id, "Aaa");
  EXPECT_TRUE(founded.settler_removed);
  ASSERT_FALSE(founded.cities.empty());
  const city_info_packet &city = founded.cities.back();
  EXPECT_STREQ(city.name, "Aaa");
  EXPECT_EQ(city.owner, me);
  // The settler here is the client's own record from the earlier view, so it can still be read
  // after the server has removed the unit.
  EXPECT_EQ(city.x, settler->x);
  EXPECT_EQ(city.y, settler->y);
  EXPECT_EQ(city.size, 1);
  EXPECT_EQ(city.food_stock, 0);
  EXPECT_EQ(city.shield_stock, 0);
  EXPECT_GE(city.id, 101);
  EXPECT_EQ(city.did_buy, 1);  // a new city cannot buy yet
  EXPECT_EQ(city.improvements[21], '1');
  std::string squares(city.city_map);
  // The map is a 5 x 5 square written as 25 characters: these four indices are its corners, and
  // 12, which is 2 * 5 + 2, is the centre.
  for (int corner : {0, 4, 20, 24}) {
    EXPECT_EQ(squares[corner], '2') << corner;
  }
  EXPECT_EQ(squares[12], '1');
  int worked = static_cast<int>(std::count(squares.begin(), squares.end(), '1'));
  // The centre is worked without a citizen, hence the extra one: a city of size 1 has the centre
  // plus either one worked square or one specialist, 2 in all.
  EXPECT_EQ(worked + city.ppl_elvis + city.ppl_scientist + city.ppl_taxman, city.size + 1);
  quit(s, {&ann});
}

}  // namespace
