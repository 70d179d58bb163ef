// The join handshake, lost connections and the dispatcher in this process,
// with the game's state set by the test: reconnections, computer players,
// full games, dead players.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "capability.h"
#include "connecthand.h"
#include "dispatch.h"
#include "game.h"
#include "join_client.h"
#include "log.h"
#include "loop_fixture.h"
#include "nation_fixture.h"
#include "nationhand.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "player.h"
#include "sernet.h"
#include "plrhand.h"
#include "srv_main.h"
#include "support.h"

namespace {

using texts = std::vector<std::string>;

class Handshake : public Peers {
protected:
  // Packets written by the client in one write, then one pass of the
  // server.
  void send_and_serve(test_client &peer, const std::vector<int> &types)
  {
    connection_hold_output(peer.pc);
    for (int type : types) {
      if (type == PKT_CHAT_MSG) {
        generic_message_packet chat = {"hello", -1, -1, -1};
        write_packet_generic_message(peer.pc, type, &chat);
      } else if (type == PKT_REPORT_REQUEST || type == PKT_CITY_REFRESH) {
        // A report that does not exist; the refresh of all the sender's cities.
        int value = type == PKT_REPORT_REQUEST ? 3 : 0;
        write_packet_generic_integer(peer.pc, type, &value);
      } else {
        city_request_packet request = {};
        write_packet_city_request(peer.pc, &request, type);
      }
    }
    connection_release_output(peer.pc);
    wait_for_input();
  }
};

TEST_F(Handshake, ADisconnectedPlayerIsRejoinedByNameInAnyCase)
{
  game.fresh_game = 0;  // a loaded game keeps its players
  test_client &ann = joined("Ann");
  test_client &bob = joined("Bob");
  client_notices(ann, 100);
  game.players[0].conn->access_level = ALLOW_HACK;

  leave(ann);
  EXPECT_TRUE(has_log("1: Lost connection to Ann."));
  ASSERT_EQ(game.nplayers, 2);
  EXPECT_EQ(game.players[0].conn, nullptr);
  EXPECT_EQ(game.players[0].is_connected, 0);
  EXPECT_STREQ(game.players[0].addr, "---.---.---.---");
  EXPECT_EQ(client_notices(bob, 100), texts{"<type 11>"});  // Ann's player information
  EXPECT_EQ(client_notices(bob, 100), texts{"Game: Lost connection to Ann."});

  test_client &again = peer_connect();
  join_reply_packet reply = join(again, "aNN");
  EXPECT_EQ(reply.accepted, 1);
  EXPECT_STREQ(reply.message, "Welcome back Ann.");
  EXPECT_TRUE(has_log("1: <Ann@127.0.0.1> has rejoined the game."));
  EXPECT_EQ(client_notices(again, 100),
            (texts{welcome_line(), "There are currently 2 players connected:",
                   "  <Ann@127.0.0.1>", "  <Bob@127.0.0.1>"}));
  EXPECT_EQ(client_notices(bob, 100), texts{"Game: Player <Ann@127.0.0.1> has reconnected."});
  ASSERT_NE(game.players[0].conn, nullptr);
  EXPECT_EQ(game.players[0].is_connected, 1);
  // The command level is the new connection's, not the lost one's.
  EXPECT_EQ(game.players[0].conn->access_level, ALLOW_INFO);
}

TEST_F(Handshake, AJoinTakesOverAComputerPlayerOfARunningGame)
{
  game.fresh_game = 0;
  game.auto_ai_toggle = 1;
  game.turnblock = 1;
  player_admit("Ann", nullptr);
  EXPECT_TRUE(has_log("1: Ann has been added as an AI-controlled player."));
  game.players[0].ai.control = 1;
  player_admit("Bob", nullptr);  // a human who has not ended the turn
  server_state = RUN_GAME_STATE;

  test_client &ann = peer_connect();
  EXPECT_STREQ(join(ann, "ann").message, "Welcome back Ann.");
  // The greeting, then everything the player may know, then the running
  // state.
  texts got = client_packets_until(ann, "<type 38: 4>", 100);
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(texts(got.begin(), got.begin() + 3),
            (texts{welcome_line(), "Turn-blocking game play: waiting on Bob to finish turn...",
                   "<type 12>"}));
  EXPECT_EQ(got.back(), "<type 38: 4>");
  EXPECT_EQ(game.players[0].ai.control, 0);
}

TEST_F(Handshake, TheGreetingListsConnectedAndOtherPlayers)
{
  for (const char *name : {"Bob", "Cid", "Barb"}) {
    player_admit(name, nullptr);
  }
  game.players[0].ai.control = 1;
  game.players[1].is_alive = 0;
  game.players[2].ai.is_barbarian = 1;

  test_client &ann = peer_connect();
  EXPECT_EQ(join(ann, "Ann").accepted, 1);
  EXPECT_EQ(client_notices(ann, 100),
            (texts{welcome_line(), "There is currently 1 player connected:", "  <Ann@127.0.0.1>",
                   "There are 2 other players:", "  Bob (an AI player)", "  Cid (R.I.P.)"}));
  game.players[3].ai.control = 1;
  game.players[1].is_alive = 1;
  test_client &dan = peer_connect();
  EXPECT_EQ(join(dan, "Dan").accepted, 1);
  EXPECT_EQ(client_notices(dan, 100),
            (texts{welcome_line(), "There are currently 2 players connected:",
                   "  <Ann@127.0.0.1> (AI mode)", "  <Dan@127.0.0.1>",
                   "There are 2 other players:", "  Bob (an AI player)", "  Cid"}));

  test_client &barb = peer_connect();
  join_reply_packet reply = join(barb, "barb");
  EXPECT_EQ(reply.accepted, 0);
  EXPECT_STREQ(reply.message, "Sorry, you can't observe a barbarian.");
  EXPECT_TRUE(has_log("1: No observation of barbarians - barb was rejected."));
  EXPECT_TRUE(client_sees_close(barb));
}

TEST_F(Handshake, FullAndRunningGamesRefuseNewcomers)
{
  game.max_players = 2;
  joined("Ann");
  joined("Bob");
  // The last seat taken ends the pregame.
  EXPECT_EQ(server_state, SELECT_RACES_STATE);
  struct refusal_case {
    const char *name;
    const char *text;
    const char *log;
  };
  const refusal_case running[] = {
    {"Cid", "Sorry, you can't join.  The game is already running.",
     "1: Game running - Cid was rejected."},
  };
  // A pregame that is full, as a game saved full would be.
  const refusal_case full[] = {
    {"Cid", "Sorry, you can't join.  The game is full.", "1: game full - Cid was rejected."},
    {"bob", "Sorry, you can't join.  The game is full.", "1: Game full - bob was rejected."},
  };
  for (const auto &cases : {std::vector<refusal_case>(std::begin(running), std::end(running)),
                            std::vector<refusal_case>(std::begin(full), std::end(full))}) {
    for (const refusal_case &c : cases) {
      test_client &peer = peer_connect();
      join_reply_packet reply = join(peer, c.name);
      EXPECT_EQ(reply.accepted, 0);
      EXPECT_STREQ(reply.message, c.text);
      EXPECT_TRUE(has_log(c.log)) << c.log;
      EXPECT_TRUE(client_sees_close(peer));
    }
    server_state = PRE_GAME_STATE;
  }
  EXPECT_EQ(game.nplayers, 2);

  // A maxplayers set below the count, as a loaded game's may be.
  game.max_players = 1;
  test_client &late = peer_connect();
  EXPECT_STREQ(join(late, "Dan").message, "Sorry, you can't join.  The game is full.");
  EXPECT_EQ(game.nplayers, 2);
}

TEST_F(Handshake, TheTableHoldsThirtyTwoPlayersAndRefusesAThirtyThird)
{
  game.max_players = MAX_NUM_PLAYERS;
  for (int i = 0; i < MAX_NUM_PLAYERS; i++) {
    std::string name = "Player " + std::to_string(i);
    ASSERT_EQ(player_admit(name.c_str(), nullptr), &game.players[i]);
  }
  captured_logs.clear();
  EXPECT_EQ(player_admit("Extra", nullptr), nullptr);
  EXPECT_EQ(captured_logs,
            texts{"0: No player slot is free for Extra: 32 players are in the game."});
  ASSERT_EQ(game.nplayers, MAX_NUM_PLAYERS);
  for (int i = 0; i < MAX_NUM_PLAYERS; i++) {
    EXPECT_EQ(game.players[i].name, "Player " + std::to_string(i));
    EXPECT_EQ(game.players[i].player_no, i);
  }
}

TEST_F(Handshake, ControlBytesOfTheCapabilityListAreLoggedAsQuestionMarks)
{
  test_client &ann = peer_connect();
  std::string caps = std::string(own_capabilities) + " \x1b[2Jwipe";
  client_join(ann, "Ann", caps.c_str());
  wait_for_input();
  EXPECT_EQ(client_join_reply(ann, 1000).accepted, 1);
  EXPECT_TRUE(has_log("2: Client caps: " + std::string(own_capabilities) + " ?[2Jwipe"));
}

// Records which types reached a handler.
std::vector<int> handled_types;

void record_chat(player *, void *)
{
  handled_types.push_back(PKT_CHAT_MSG);
}

void record_city_refresh(player *, void *)
{
  handled_types.push_back(PKT_CITY_REFRESH);
}

TEST_F(Handshake, DeadPlayersMayOnlyChatAndUnknownTypesAreLogged)
{
  packet_handler_fn saved_chat = packet_handlers[PKT_CHAT_MSG];
  packet_handler_fn saved_refresh = packet_handlers[PKT_CITY_REFRESH];
  packet_handlers[PKT_CHAT_MSG] = record_chat;
  packet_handlers[PKT_CITY_REFRESH] = record_city_refresh;
  handled_types.clear();

  test_client &ann = joined("Ann");
  player *pann = &game.players[0];
  pann->is_alive = 0;
  pann->nturns_idle = 5;
  send_and_serve(ann, {PKT_CITY_REFRESH, PKT_REPORT_REQUEST, PKT_CHAT_MSG});
  EXPECT_EQ(handled_types, std::vector<int>{PKT_CHAT_MSG});
  EXPECT_EQ(pann->nturns_idle, 0);
  EXPECT_EQ(client_notices(ann, 100), texts{});

  pann->is_alive = 1;
  send_and_serve(ann, {PKT_CITY_REFRESH, PKT_REPORT_REQUEST});
  EXPECT_EQ(handled_types, (std::vector<int>{PKT_CHAT_MSG, PKT_CITY_REFRESH}));
  EXPECT_EQ(client_notices(ann, 100), texts{"Game: request for unknown report (type 3)"});
  packet_handlers[PKT_CHAT_MSG] = saved_chat;
  packet_handlers[PKT_CITY_REFRESH] = saved_refresh;

  // Types a client has no business sending, and a second join.
  for (int type : {PKT_JOIN_REPLY, PKT_UNUSED_10, PKT_UNUSED_48, PKT_RULESET_GAME}) {
    // A line between them, or the log folds the repeats.
    log_message(LOG_NORMAL, "type %d", type);
    captured_logs.clear();
    const unsigned char packet[] = {0, 3, static_cast<unsigned char>(type)};
    connection_send_data(ann.pc, packet, sizeof(packet));
    wait_for_input();
    EXPECT_TRUE(has_log("1: uh got an unknown packet from Ann")) << type;
  }
  client_join(ann, "Bob");
  wait_for_input();
  EXPECT_TRUE(has_log("1: Ann is already in the game: join request ignored."));
  EXPECT_EQ(game.nplayers, 1);
  EXPECT_EQ(pann->conn->used, 1);
}

TEST_F(Handshake, ALostPlayerLeavesANewGameAndGoesToTheComputerInALoadedOne)
{
  test_client &ann = joined("Ann");
  joined("Bob");
  server_state = SELECT_RACES_STATE;
  leave(ann);
  ASSERT_EQ(game.nplayers, 1);
  EXPECT_STREQ(game.players[0].name, "Bob");
  EXPECT_EQ(game.players[0].player_no, 0);

  game.fresh_game = 0;
  game.auto_ai_toggle = 1;
  leave(peers.back());
  ASSERT_EQ(game.nplayers, 1);
  EXPECT_EQ(game.players[0].ai.control, 1);
  EXPECT_EQ(game.players[0].is_connected, 0);
}

// A connection lost in the middle of a loop over the players: a peer that
// is gone with a reset, so that the server's next send to it fails while
// its socket has not been read. Bob is that peer in every moment below;
// the others must get every packet of the loop, then hear of Bob's loss,
// and only Bob may leave the game or go to the computer.
class LostConnections : public Peers {
public:
  using Peers::join;

protected:
  void SetUp() override
  {
    Peers::SetUp();
    nations_fixture_set(nations_default());
    nation_pool_reset();
  }

  void TearDown() override
  {
    nations_fixture_clear();
    Peers::TearDown();
  }

public:
  test_client &peer(const std::string &name)
  {
    return *named.at(name);
  }

  // The names join in this order, one slot each; a name in parentheses
  // only connects.
  void slots_fill(const std::vector<std::string> &names)
  {
    for (const std::string &name : names) {
      if (name[0] == '(') {
        named[name.substr(1, name.size() - 2)] = &peer_connect();
      } else {
        named[name] = &joined(name.c_str());
      }
    }
    for (test_client &p : peers) {
      client_packets(p, 100);
    }
  }

  void vanish(const std::string &name)
  {
    test_client &gone = peer(name);
    const connection *server_side = player_by_name(name.c_str())->conn;
    linger hard = {1, 0};
    setsockopt(gone.pc->sock, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    client_close(gone);
    pollfd reset = {server_side->sock, POLLIN, 0};
    ASSERT_EQ(poll(&reset, 1, 2000), 1);
    ASSERT_NE(reset.revents & (POLLERR | POLLHUP), 0);
  }

  void choice_send(const std::string &name, int nation, const char *leader)
  {
    alloc_nation_packet choice = {nation, "", 1, 0};
    safe_strcpy_array(choice.name, leader);
    write_packet_alloc_nation(peer(name).pc, &choice);
  }

  std::map<std::string, test_client *> named;
};

using moment_fn = std::function<void(LostConnections *)>;

struct loss_moment {
  const char *moment;
  bool fresh_game;  // else a loaded game with autotoggle
  int state;
  std::vector<std::string> slots;
  moment_fn run;
  // What each other player receives: the loop's packets, then the loss's;
  // and whether the rules came before them (set aside as they arrive).
  std::map<std::string, texts> received;
  bool rules_sent;
};

void PrintTo(const loss_moment &c, std::ostream *os)
{
  *os << c.moment;
}

const texts bob_lost = {"<type 11: 1 Bob>", "Game: Lost connection to Bob."};
// Before a new game starts the lost player is removed and numbered out.
const texts bob_removed = {"Game: Bob has been removed from the game.", "<type 51: 1>"};

// With autotoggle the computer takes over, and everybody hears of it.
const texts bob_handed_over = {"Game: Bob is now AI-controlled.", "<type 11: 1 Bob>"};

texts then_bob_lost(texts loop, const texts &after = {}, bool removed = true)
{
  loop.insert(loop.end(), bob_lost.begin(), bob_lost.end());
  if (removed) {
    loop.insert(loop.end(), bob_removed.begin(), bob_removed.end());
  }
  loop.insert(loop.end(), after.begin(), after.end());
  return loop;
}

class LossMoments : public LostConnections,
                    public testing::WithParamInterface<loss_moment> {};

TEST_P(LossMoments, OnlyTheLostPlayerIsToldRemovedOrHandedOver)
{
  const loss_moment &c = GetParam();
  game.fresh_game = c.fresh_game;
  game.auto_ai_toggle = c.fresh_game ? 0 : 1;
  slots_fill(c.slots);
  server_state = c.state;
  vanish("Bob");
  c.run(this);

  const test_client &first = peer(c.received.begin()->first);
  for (const auto &[name, expected] : c.received) {
    EXPECT_EQ(client_packets_with_players(peer(name), 100), expected) << c.moment << ": " << name;
    EXPECT_FALSE(client_sees_close(peer(name), 0)) << c.moment << ": " << name;
    EXPECT_EQ(peer(name).rules.empty(), !c.rules_sent) << c.moment << ": " << name;
    EXPECT_EQ(rules_shown(peer(name)), rules_shown(first)) << c.moment << ": " << name;
  }
  int told = static_cast<int>(std::count(captured_logs.begin(), captured_logs.end(),
                                         "1: Lost connection to Bob."));
  EXPECT_EQ(told, 1) << c.moment;
  player *bob = player_by_name("Bob");
  if (c.fresh_game) {
    EXPECT_EQ(bob, nullptr) << c.moment;
    // Bob was the second of the three: Cid moved down into his slot.
    ASSERT_NE(player_by_login("Cid"), nullptr);
    EXPECT_EQ(player_by_login("Cid")->player_no, 1) << c.moment;
  } else {
    ASSERT_NE(bob, nullptr) << c.moment;
    EXPECT_EQ(bob->player_no, 1);
    EXPECT_EQ(bob->ai.control, 1) << c.moment;
    EXPECT_EQ(bob->conn, nullptr);
  }
  ASSERT_EQ(game.nplayers, static_cast<int>(c.received.size()) + (c.fresh_game ? 0 : 1));
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    EXPECT_EQ(pplayer->player_no, i);
    if (pplayer != bob) {
      ASSERT_TRUE(pplayer->conn) << c.moment << ": " << pplayer->name;
      EXPECT_EQ(pplayer->conn->used, 1);
      EXPECT_EQ(pplayer->conn->output_buffer.hold_count, 0) << pplayer->name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, LossMoments,
    testing::Values(
        // Ann's nation choice offers the nations anew to Bob and Cid.
        loss_moment{"a handler's send", true, SELECT_RACES_STATE, {"Ann", "Bob", "Cid"},
                    [](LostConnections *t) {
                      t->choice_send("Ann", 0, "Ada");
                      wait_for_input();
                    },
                    {{"Ann", then_bob_lost({"<type 8: 0 0 65535>"})},
                     {"Cid", then_bob_lost({"<type 8: 0 1 0>"})}},
                    false},
        // A notice to all from the turn, outside any handler.
        loss_moment{"a notice to all", false, RUN_GAME_STATE, {"Ann", "Bob", "Cid"},
                    [](LostConnections *) {
                      player_notify(nullptr, "Game: The year ends.");
                      input_poll();
                    },
                    {{"Ann", then_bob_lost({"Game: The year ends."}, bob_handed_over, false)},
                     {"Cid", then_bob_lost({"Game: The year ends."}, bob_handed_over, false)}},
                    false},
        // Dan's join tells the others; his greeting lists everyone once.
        loss_moment{"the greeting of a new player", true, PRE_GAME_STATE,
                    {"Ann", "(Dan)", "Bob", "Cid"},
                    [](LostConnections *t) {
                      EXPECT_STREQ(t->join(t->peer("Dan"), "Dan").message, "Welcome Dan.");
                    },
                    {{"Ann", then_bob_lost({"Game: Player <Dan@127.0.0.1> has connected."})},
                     {"Cid", then_bob_lost({"Game: Player <Dan@127.0.0.1> has connected."})},
                     {"Dan", then_bob_lost({welcome_line(),
                                            "There are currently 4 players connected:",
                                            "  <Ann@127.0.0.1>", "  <Bob@127.0.0.1>",
                                            "  <Cid@127.0.0.1>", "  <Dan@127.0.0.1>"})}},
                    false},
        // The operator's start: the rules go to everyone held, then the
        // offers; the choices the others sent early are read afterwards.
        loss_moment{"the rules sent at start", true, PRE_GAME_STATE, {"Ann", "Bob", "Cid"},
                    [](LostConnections *t) {
                      t->choice_send("Ann", 0, "Ada");
                      t->choice_send("Cid", 1, "Bo");
                      EXPECT_TRUE(nations_choose());
                    },
                    {{"Ann", then_bob_lost({"<type 8: 0 0 0>"}, {"<type 8: 0 0 65535>"})},
                     {"Cid", then_bob_lost({"<type 8: 0 0 0>"},
                                           {"<type 8: 0 1 0>", "<type 8: 0 0 65535>"})}},
                    true}),
    [](const testing::TestParamInfo<loss_moment> &info) {
      std::string name;
      for (const char *c = info.param.moment; *c; c++) {
        if (isalnum(static_cast<unsigned char>(*c))) {
          name += *c;
        }
      }
      return name;
    });

}  // namespace
