// The nation choice of human players and the nations of computer players
// in this process, with clients over loopback and a nation table made by
// hand: refused and taken choices, the last nation, the offers' masks, the
// nation selection of the outer loop, and filling the empty seats.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "aifill.h"
#include "connecthand.h"
#include "game.h"
#include "join_client.h"
#include "loop_fixture.h"
#include "nation.h"
#include "nation_fixture.h"
#include "nationhand.h"
#include "packets_request.h"
#include "player.h"
#include "rand.h"
#include "sernet.h"
#include "srv_main.h"
#include "support.h"

namespace {

using texts = std::vector<std::string>;

// The last two numbers are the masks of taken nations, the first for nations 0 to 31 and the
// second for 32 and up. An offer carries the real masks; 0 and 65535 tell the chooser that the
// choice stands.
const std::string accepted = "<type 8: 0 0 65535>";

// A table of made-up nations and a full pool for each test. The pool holds four nations; the
// table's nation 4, the barbarians, is not among them and can't be chosen.
class Nations : public Peers {
protected:
  void SetUp() override
  {
    Peers::SetUp();
    // The table comes before the pool, which is filled from it. A test that swaps in a shorter
    // table has to reset the pool again, or the pool would go on counting the old nations.
    nations_fixture_set(nations_default());
    nation_pool_reset();
    // A fixed seed makes the random draws of nations and leaders repeat from run to run.
    rand_seed(7);
  }

  void TearDown() override
  {
    nations_fixture_clear();
    Peers::TearDown();
  }

  // The choice as a client sends it, handled by the server.
  void choose(test_client &peer, int nation, const char *leader, int style = 0, int male = 1)
  {
    choice_send(peer, nation, leader, style, male);
    // The server lives in this process, so the packet lies in the socket until this call handles
    // it. choice_send on its own leaves it there, which the selection test relies on.
    wait_for_input();
  }

  static void choice_send(test_client &peer, int nation, const char *leader, int style = 0,
                          int male = 1)
  {
    // The packet's order is nation, name, sex, style, while the parameters put the style before
    // the sex. The name starts empty and is filled below, cut to the field's size.
    alloc_nation_packet choice = {nation, "", male, style};
    safe_strcpy_array(choice.name, leader);
    write_packet_alloc_nation(peer.pc, &choice);
  }

  // Humans in the pregame, each greeting and notice read.
  void humans_join(std::initializer_list<const char *> names)
  {
    for (const char *name : names) {
      joined(name);
    }
    // Reading waits until the last one has joined, since a join can still bring notices to the
    // clients before it. Left unread, they would turn up in a test's first comparison.
    for (test_client &peer : peers) {
      client_packets(peer, 100);
    }
  }

  // Seats a player without a connection, then finds the seat by name to hand it to the computer,
  // so the name must be one that no other seat bears. The pointer leads to the seat itself: tests
  // set race, sex and style through it and read there what the fill made of them.
  player *computer_player_add(const char *name)
  {
    player_admit(name, nullptr);
    player *pplayer = player_by_name(name);
    pplayer->ai.control = 1;
    return pplayer;
  }
};

// Each row breaks one condition and is otherwise a good choice. The server answers none of them,
// not even with a new offer, and the seat keeps its join name and stays without a nation.
TEST_F(Nations, ChoicesOutOfTurnOrNamingNothingAreIgnored)
{
  humans_join({"Ann", "Bob"});
  test_client &ann = peers[0];
  struct refused_case {
    int state, nation;
    const char *leader;
    int style;
  } refused[] = {
    {PRE_GAME_STATE, 0, "Ada", 0},
    {RUN_GAME_STATE, 0, "Ada", 0},
    {GAME_OVER_STATE, 0, "Ada", 0},
    {SELECT_RACES_STATE, -1, "Ada", 0},
    {SELECT_RACES_STATE, 4, "Attila", 0},  // the barbarians
    {SELECT_RACES_STATE, NATION_NONE, "Ada", 0},
    {SELECT_RACES_STATE, 0, "Ada", -1},
    {SELECT_RACES_STATE, 0, "Ada", 3},
    {SELECT_RACES_STATE, 0, "", 0},
    {SELECT_RACES_STATE, 0, "A\x1b[2J", 0},
  };
  for (const refused_case &c : refused) {
    // The state is set by hand, so one pair of clients can go through all the rows without playing
    // a game up to each state.
    server_state = c.state;
    choose(ann, c.nation, c.leader, c.style);
    EXPECT_EQ(client_packets(ann, 100), texts{}) << c.nation << " " << c.leader;
    EXPECT_EQ(game.players[0].race, NATION_NONE);
    EXPECT_STREQ(game.players[0].name, "Ann");
  }
  // A refused choice must not use up its nation: all four are still there.
  EXPECT_EQ(nation_pool.count, 4);

  server_state = SELECT_RACES_STATE;
  // Style 2 is the highest accepted, next to the refused 3 above.
  choose(ann, 2, "Cyrus", 2, 0);
  EXPECT_EQ(client_packets(ann, 100), texts{accepted});
  // Bob has yet to choose and gets a new offer with nation 2 masked out: 1 << 2 = 4.
  EXPECT_EQ(client_packets(peers[1], 100), texts{"<type 8: 0 4 0>"});
  EXPECT_TRUE(has_log("1: Ann is the Cyran ruler Cyrus."));
  const player &chosen = game.players[0];
  EXPECT_EQ(chosen.race, 2);
  EXPECT_STREQ(chosen.name, "Cyrus");
  EXPECT_EQ(chosen.is_male, 0);
  EXPECT_EQ(chosen.city_style, 2);
  EXPECT_EQ(nation_pool.count, 3);
  // A position of -1 marks a nation that has left the pool.
  EXPECT_EQ(nation_pool.position[2], -1);
  EXPECT_EQ(nation_pool_take(2), 2);  // taken already: nothing changes
  EXPECT_EQ(nation_pool.count, 3);

  // A chosen nation stays.
  choose(ann, 1, "Bo");
  EXPECT_EQ(client_packets(ann, 100), texts{});
  EXPECT_EQ(game.players[0].race, 2);
}

// Unlike a choice that names nothing, one that merely comes too late is answered: the chooser gets
// the current mask again and can pick something else.
TEST_F(Nations, ATakenNationOrLeaderNameGetsAFreshOffer)
{
  humans_join({"Ann", "Bob", "Cid"});
  server_state = SELECT_RACES_STATE;
  test_client &ann = peers[0], &bob = peers[1];
  choose(ann, 2, "Cyrus");
  // Clears the acceptance and the offers that Ann's choice caused, so that what follows is the
  // answer to Bob alone.
  for (test_client &peer : peers) {
    client_packets(peer, 100);
  }

  choose(bob, 2, "Bob");
  EXPECT_EQ(client_packets(bob, 100), texts{"<type 8: 0 4 0>"});
  // Another player's leader or join name, in any case, chosen yet or not.
  for (const char *taken : {"Cyrus", "cYRUS", "ann", "CID"}) {
    // Nation 1 is free, so the name alone is the ground for refusal. Ann's seat has been called
    // Cyrus since her choice, yet "ann" is refused too: a join name stays reserved beside the
    // leader's name. "CID" belongs to a player who has not chosen.
    choose(bob, 1, taken);
    EXPECT_EQ(client_packets(bob, 100),
              (texts{std::string("Another player named '") + taken
                         + "' has already joined the game.  Please choose another name.",
                     "<type 8: 0 4 0>"}))
        << taken;
    EXPECT_EQ(game.players[1].race, NATION_NONE);
    EXPECT_STREQ(game.players[1].name, "Bob");
  }
  EXPECT_EQ(nation_pool.count, 3);

  // The chooser's own name is free to take.
  choose(bob, 1, "BOB");
  EXPECT_EQ(client_packets(bob, 100), texts{accepted});
  // Nations 1 and 2 are gone: 2 + 4 = 6.
  EXPECT_EQ(client_packets(peers[2], 100), texts{"<type 8: 0 6 0>"});
  EXPECT_STREQ(game.players[1].name, "BOB");
}

// Should a player come to bear another's name all the same, its loss
// still ends only its own seat.
TEST_F(Nations, ALostPlayerNamedLikeAnotherLeavesAlone)
{
  humans_join({"Alice", "Mallory"});
  server_state = SELECT_RACES_STATE;
  test_client &alice = peers[0];
  // Written straight into the seat, because a choice of this name would be refused.
  safe_strcpy_array(game.players[1].name, "alice");
  leave(peers[1]);

  ASSERT_EQ(game.nplayers, 1);
  // Names compare without regard to case, so a removal that went by name could hit Alice in seat
  // 0. Her seat and its connection must be untouched.
  EXPECT_STREQ(game.players[0].name, "Alice");
  EXPECT_EQ(game.players[0].conn, &connections[0]);
  EXPECT_TRUE(has_log("1: Lost connection to alice."));
  EXPECT_EQ(client_packets(alice, 100),
            (texts{"<type 11>", "Game: Lost connection to alice.",
                   "Game: alice has been removed from the game.", "<type 51: 1>"}));
  EXPECT_FALSE(client_sees_close(alice, 0));
  // No seat named Alice is free for the taking.
  test_client &again = peer_connect();
  EXPECT_STREQ(join(again, "Alice").message, "You can't join the game.  Alice is already connected.");
}

TEST_F(Nations, WhenTheLastNationIsTakenTheOthersAreSentAway)
{
  std::vector<nation_def> two = nations_default();
  // Two nations for three humans: the second choice empties the pool while Cid has none.
  two.resize(2);
  nations_fixture_set(two);
  nation_pool_reset();
  humans_join({"Ann", "Bob", "Cid"});
  server_state = SELECT_RACES_STATE;
  choose(peers[0], 0, "Ada");
  choose(peers[1], 1, "Bo");
  // Bob first reads the offer that followed Ann's choice (1 << 0 = 1), then his own acceptance,
  // and only then that Cid is gone.
  EXPECT_EQ(client_packets(peers[1], 100),
            (texts{"<type 8: 0 1 0>", accepted, "Game: Cid has been removed from the game.",
                   "<type 51: 2>"}));
  test_client &cid = peers[2];
  EXPECT_EQ(client_notices(cid, 100), texts{"<type 8: 0 1 0>"});
  // Cid still gets an offer with both nations masked, 1 + 2 = 3, before the refusal.
  EXPECT_EQ(client_notices(cid, 100), texts{"<type 8: 0 3 0>"});
  // The reason comes as a join reply that is not accepted, and must arrive before the connection
  // closes.
  join_reply_packet reply = client_join_reply(cid, 1000);
  EXPECT_EQ(reply.accepted, 0);
  EXPECT_STREQ(reply.message, "Sorry, you can't play.  There are no nations left.");
  EXPECT_TRUE(client_sees_close(cid));
  EXPECT_TRUE(has_log("1: Game full - Cid was rejected."));
  EXPECT_EQ(game.nplayers, 2);
}

TEST_F(Nations, OffersShowNationsFrom32OnInTheSecondMask)
{
  nations_fixture_set(nations_numbered(40));
  humans_join({"Ann"});
  // The edges of both masks: the first and last bit of the first, the first bit of the second, and
  // the table's last nation.
  for (int race : {0, 31, 32, 39}) {
    computer_player_add(("Hal" + std::to_string(race)).c_str())->race = race;
  }
  client_packets(peers[0], 100);
  send_nation_offer(&game.players[0]);
  // Nations 0 and 31 give 1 + 0x80000000, which the packet's text shows as a negative int, hence
  // the cast. Nations 32 and 39 give 1 + (1 << 7) = 129.
  EXPECT_EQ(client_packets(peers[0], 100),
            texts{"<type 8: 0 " + std::to_string(static_cast<int>(0x80000001u)) + " 129>"});
}

TEST_F(Nations, SelectionWaitsForEveryHumanOnly)
{
  humans_join({"Ann", "Bob"});
  computer_player_add("Hal");  // gets a nation at the start
  // With this on, a human without a connection is handed to the computer, so the selection need
  // not wait for a choice that Eve can't send.
  game.auto_ai_toggle = 1;
  player_admit("Eve", nullptr);  // an absent human goes to the computer
  client_packets(peers[0], 100);
  client_packets(peers[1], 100);
  // Both choices wait in the sockets for the selection's first pass.
  choice_send(peers[0], 3, "Dara", 1, 0);
  choice_send(peers[1], 0, "Abel", 1);

  // The selection reads the sockets itself and returns once Ann and Bob both have a nation, with
  // the game set to run.
  EXPECT_TRUE(nations_choose());
  EXPECT_EQ(server_state, RUN_GAME_STATE);
  // Everybody hears of the hand-over and gets Eve's record.
  const std::string toggled = "Game: Eve is now AI-controlled.";
  EXPECT_EQ(client_packets(peers[0], 100),
            (texts{toggled, "<type 11>", "<type 8: 0 0 0>", accepted}));
  // Bob is still without a nation when Ann takes 3, so he gets a second offer with 1 << 3 = 8. Ann
  // has already chosen when Bob takes 0 and gets no more offers.
  EXPECT_EQ(client_packets(peers[1], 100),
            (texts{toggled, "<type 11>", "<type 8: 0 0 0>", "<type 8: 0 8 0>", accepted}));
  EXPECT_EQ(game.players[0].race, 3);
  EXPECT_EQ(game.players[1].race, 0);
  // Hal holds no nation yet and did not keep the selection waiting.
  EXPECT_EQ(game.players[2].race, NATION_NONE);
  EXPECT_EQ(game.players[3].ai.control, 1);
}

TEST_F(Nations, TheFillGivesEveryPlayerANationAndAddsComputerPlayersUpToAifill)
{
  humans_join({"Ann"});
  // The seat and the pool are changed together, as an accepted choice would leave them; the pool
  // does not learn of a race written into a seat.
  game.players[0].race = 0;
  nation_pool_take(0);
  player *dov = computer_player_add("Dov");  // a leader of the Dorians
  // The wrong sex for this leader, so that the fill's correction shows below.
  dov->is_male = 0;
  player *hal = computer_player_add("Hal");
  hal->city_style = 7;
  client_packets(peers[0], 100);
  // More than the four nations allow, with max_players well out of the way, so that the nations
  // set the limit.
  game.aifill = 9;
  game.max_players = 30;

  testing::internal::CaptureStdout();
  ai_fill_empty_seats();
  std::string console = testing::internal::GetCapturedStdout();

  EXPECT_TRUE(has_log("1: Nation count smaller than aifill; aifill reduced to 4."));
  EXPECT_EQ(game.aifill, 4);
  ASSERT_EQ(game.nplayers, 4);
  EXPECT_EQ(dov->race, 3);
  EXPECT_EQ(dov->city_style, 1);
  EXPECT_EQ(dov->is_male, 1);
  // Nations 0 and 3 are taken, so Hal draws 1 or 2 and the added player gets the other: 3 - 1 = 2
  // or 3 - 2 = 1.
  EXPECT_TRUE(hal->race == 1 || hal->race == 2);
  EXPECT_EQ(hal->city_style, 7);  // not a leader's name: the style stays
  player *added = &game.players[3];
  EXPECT_EQ(added->race, 3 - hal->race);
  EXPECT_TRUE(check_nation_leader_name(added->race, added->name)) << added->name;
  EXPECT_EQ(added->is_male, get_nation_leader_sex(added->race, added->name));
  EXPECT_EQ(added->city_style, nations[added->race].city_style);
  EXPECT_EQ(added->ai.control, 1);
  EXPECT_EQ(added->ai.skill_level, 3);
  EXPECT_EQ(added->ai.fuzzy, 300);
  EXPECT_EQ(nation_pool.count, 0);

  std::string plural = nations[added->race].name_plural;
  EXPECT_TRUE(has_log("1: AI is controlling the Dorians ruled by Dov."));
  EXPECT_TRUE(has_log("1: AI is controlling the " + plural + " ruled by " + added->name + "."));
  EXPECT_NE(console.find("\n" + std::string(added->name) + " is now easy.\n"), std::string::npos)
      << console;
  // The computer players already seated get their nations first; only then is the new one added,
  // announced and given its own.
  EXPECT_EQ(client_packets(peers[0], 100),
            (texts{"Game: Dov rules the Dorians.",
                   "Game: Hal rules the " + std::string(nations[hal->race].name_plural) + ".",
                   "Game: " + std::string(added->name) + " has been added as an AI-controlled "
                   "player.",
                   "Game: " + std::string(added->name) + " rules the " + plural + "."}));
}

TEST_F(Nations, TheFillStopsAtMaxplayersAndNamesByNumberWhenLeadersAreTaken)
{
  std::vector<nation_def> three = nations_default();
  three.resize(3);
  nations_fixture_set(three);
  nation_pool_reset();
  player_admit("CY", nullptr);     // every leader of the Cyrans, in another case
  // Occupies the first numbered name, again in another case, so the fill has to go on to "Player
  // 2".
  player_admit("player 1", nullptr);
  game.players[0].race = 0;
  game.players[1].race = 1;
  nation_pool_take(0);
  nation_pool_take(1);
  game.aifill = 3;
  game.max_players = 4;
  ai_fill_empty_seats();
  ASSERT_EQ(game.nplayers, 3);
  EXPECT_STREQ(game.players[2].name, "Player 2");
  EXPECT_EQ(game.players[2].race, 2);

  game.aifill = 5;
  game.max_players = 4;
  // Eight nations no longer limit the fill, so this time max_players does: 5 is cut to 4 and one
  // seat is added to the three.
  nations_fixture_set(nations_numbered(8));
  nation_pool_reset();
  ai_fill_empty_seats();
  EXPECT_TRUE(has_log("1: Maxplayers smaller than aifill; aifill reduced to 4."));
  EXPECT_EQ(game.nplayers, 4);
}

TEST_F(Nations, PlayersForWhomNoNationIsLeftAreRemoved)
{
  std::vector<nation_def> one = nations_default();
  one.resize(1);
  nations_fixture_set(one);
  nation_pool_reset();
  computer_player_add("Hal");
  computer_player_add("Ike");
  ai_fill_empty_seats();
  ASSERT_EQ(game.nplayers, 1);
  // Seats are served in order: Hal gets the single nation and Ike is removed.
  EXPECT_STREQ(game.players[0].name, "Hal");
  EXPECT_TRUE(has_log("1: Ran out of nations.  AI controlled player Ike not created."));

  // With the pool empty, even a nation that was taken before throws, whereas the same call merely
  // returns the number while others are left.
  EXPECT_THROW(nation_pool_take(0), std::runtime_error);
  EXPECT_THROW(nation_pool_take_random(), std::runtime_error);
  EXPECT_TRUE(has_log("0: Argh! ran out of nations!"));
}

}  // namespace
