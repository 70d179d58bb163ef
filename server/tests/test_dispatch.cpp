// The join handshake, lost connections and the dispatcher in this process,
// with the game's state set by the test: reconnections, computer players,
// full games, dead players.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connecthand.h"
#include "dispatch.h"
#include "game.h"
#include "join_client.h"
#include "log.h"
#include "loop_fixture.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "player.h"
#include "sernet.h"
#include "srv_main.h"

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
      } else if (type == PKT_REPORT_REQUEST) {
        int report = 3;
        write_packet_generic_integer(peer.pc, type, &report);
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
}

// Records which types reached a handler.
std::vector<int> handled_types;

void record_chat(player *, void *)
{
  handled_types.push_back(PKT_CHAT_MSG);
}

void record_city_sell(player *, void *)
{
  handled_types.push_back(PKT_CITY_SELL);
}

TEST_F(Handshake, DeadPlayersMayOnlyChatAndUnknownTypesAreLogged)
{
  packet_handler_fn saved_chat = packet_handlers[PKT_CHAT_MSG];
  packet_handler_fn saved_sell = packet_handlers[PKT_CITY_SELL];
  packet_handlers[PKT_CHAT_MSG] = record_chat;
  packet_handlers[PKT_CITY_SELL] = record_city_sell;
  handled_types.clear();

  test_client &ann = joined("Ann");
  player *pann = &game.players[0];
  pann->is_alive = 0;
  pann->nturns_idle = 5;
  send_and_serve(ann, {PKT_CITY_SELL, PKT_REPORT_REQUEST, PKT_CHAT_MSG});
  EXPECT_EQ(handled_types, std::vector<int>{PKT_CHAT_MSG});
  EXPECT_EQ(pann->nturns_idle, 0);
  EXPECT_EQ(client_notices(ann, 100), texts{});

  pann->is_alive = 1;
  send_and_serve(ann, {PKT_CITY_SELL, PKT_REPORT_REQUEST});
  EXPECT_EQ(handled_types, (std::vector<int>{PKT_CHAT_MSG, PKT_CITY_SELL}));
  EXPECT_EQ(client_notices(ann, 100), texts{"Game: request for unknown report (type 3)"});
  packet_handlers[PKT_CHAT_MSG] = saved_chat;
  packet_handlers[PKT_CITY_SELL] = saved_sell;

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

}  // namespace
