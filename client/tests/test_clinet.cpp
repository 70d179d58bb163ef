// The server connection against a scripted server: the refusals of the
// connect step, the join request, the join reply, the reading of packets
// (several at once, split ones, unknown types), and the ends of the
// connection, including one lost in the middle of a handler.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "client_fixture.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "test_socket.h"

namespace {

// Drives the client's connection functions over a loopback socket whose far end the test holds.
// What the client did is checked through three records: the front-end calls in gui_calls, the log
// lines in captured, and the shared server_connection. A typical test connects, sends bytes or
// hangs up from the server's side, then lets the client read; what was sent has no effect on the
// client until client_pump or client_read_server_input runs. The records add up from step to step,
// so they must be cleared before a step whose exact list of calls is compared.
class ClientConnection : public ClientTest {
protected:
  fake_server server;

  void SetUp() override
  {
    ClientTest::SetUp();
    client_state_set(CLIENT_PRE_GAME_STATE);
    // Cleared after the state change, so that whatever setting the state records stays out of the
    // lists the tests compare.
    gui_calls_clear();
    server = fake_server_start();
  }
  void TearDown() override
  {
    fake_server_stop(server);
    ClientTest::TearDown();
  }

  // Connected, the join request taken off the wire, the calls so far
  // forgotten.
  void connect_client(const char *name = "tester")
  {
    fake_server_connect_client(server, name);
    int type;
    // The request has to be read here, or it would be the first thing a later read on the server's
    // end finds. ASecondConnectClosesTheFirst depends on this when it expects end of input.
    packet_record_free(PKT_JOIN_REQUEST, fake_server_next_packet(server, &type));
    gui_calls_clear();
    captured.clear();
  }

  void send_reply(int accepted, const char *message, const char *caps)
  {
    join_reply_packet reply = {};
    reply.accepted = accepted;
    safe_strcpy_array(reply.message, message);
    safe_strcpy_array(reply.capability, caps);
    write_packet_join_reply(server.pc, &reply);
  }
};

// The bytes of packets written by the real encoders.
std::vector<unsigned char> encoded(void (*write)(connection *pc))
{
  connection pc;
  connection_init(&pc, -1);
  // The hold keeps the encoded bytes in the output buffer, so none are written to the descriptor
  // number set below.
  pc.output_buffer.hold_count = 1;
  // A closed connection takes nothing: give the encoders an open one that
  // only queues.
  pc.sock = 0;
  write(&pc);
  // The bytes are copied out because pc, and with it the buffer, ends with this function.
  return {pc.output_buffer.data, pc.output_buffer.data + pc.output_buffer.ndata};
}

// The ids are those of world_with_cities, so a handled packet shows as a city that can no longer
// be looked up.
void three_cities_removed(connection *pc)
{
  for (int id : {101, 102, 103}) {
    write_packet_generic_integer(pc, PKT_REMOVE_CITY, &id);
  }
}

void world_with_cities()
{
  world_reset();
  world_players(1);
  world_add_city(0, 101, 1, 1);
  world_add_city(0, 102, 3, 3);
  world_add_city(0, 103, 5, 5);
}

}  // namespace

TEST_F(ClientConnection, ConnectRefusalsGiveTheirReasonAndLeaveNoSocket)
{
  struct refusal {
    const char *host;
    int port;
    // A std::string makes EXPECT_EQ compare the text with the char array; two char pointers would
    // be compared by address.
    std::string reason;
  };
  // The first three hosts are refused as malformed, while the fourth is well formed and fails only
  // in the lookup, as names under .invalid do not resolve. The last case has a good host and port,
  // but nothing listens there.
  const std::vector<refusal> cases = {
    {"1.2.x", server.port, "Invalid hostname"},
    {"9999", server.port, "Invalid hostname"},
    {"300.1.1.1", server.port, "Invalid hostname"},
    {"no-such-host.invalid", server.port, "Failed looking up host"},
    {"127.0.0.1", 70000, "Port 70000 is not a whole number from 1 to 65535."},
    {"127.0.0.1", -1, "Port -1 is not a whole number from 1 to 65535."},
    {"127.0.0.1", loopback_free_port(), "Connection refused"},
  };
  for (const refusal &c : cases) {
    // The starting text makes a refusal that writes no reason fail the comparison.
    char reason[64] = "untouched";
    EXPECT_EQ(server_connect("tester", c.host, c.port, reason, sizeof(reason)), -1) << c.host;
    EXPECT_EQ(reason, c.reason) << c.host;
    EXPECT_EQ(server_connection.sock, -1) << c.host;
  }
  EXPECT_TRUE(gui_calls.empty());
  EXPECT_EQ(client_state_get(), CLIENT_PRE_GAME_STATE);

  // The reason is cut to the buffer, never past it.
  char small[8];
  // Eight bytes hold seven characters and the terminator, so "Invalid hostname" becomes "Invalid".
  EXPECT_EQ(server_connect("tester", "1.2.x", server.port, small, sizeof(small)), -1);
  EXPECT_STREQ(small, "Invalid");
}

TEST_F(ClientConnection, NoHostMeansLocalhostAndTheJoinRequestCarriesTheName)
{
  char reason[64];
  const char *name = "abcdefghijklmnopqrst";
  ASSERT_EQ(server_connect(name, nullptr, server.port, reason, sizeof(reason)), 0) << reason;
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"net_input_register"}));
  EXPECT_EQ(gui_net_socket, server_connection.sock);
  server.pc = static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)));
  // The connect has already succeeded by now, because a listening socket queues the connection
  // until it is accepted. The server's end is set up by hand, as this test calls server_connect
  // itself to pass a null host.
  connection_init(server.pc, accept(server.listener, nullptr, nullptr));

  int type;
  auto *req = static_cast<join_request_packet *>(fake_server_next_packet(server, &type));
  ASSERT_NE(req, nullptr);
  EXPECT_EQ(type, PKT_JOIN_REQUEST);
  // The name has 20 letters: the short field carries the first nine, the full field all of them.
  EXPECT_STREQ(req->short_name, "abcdefghi");
  EXPECT_STREQ(req->name, name);
  EXPECT_EQ(req->major_version, 1);
  EXPECT_EQ(req->minor_version, 11);
  EXPECT_EQ(req->patch_version, 4);
  EXPECT_STREQ(req->capability, own_capabilities);
  EXPECT_STREQ(req->version_label, "");
  packet_record_free(type, req);
  // Connecting and asking to join leave the state as it was.
  EXPECT_EQ(client_state_get(), CLIENT_PRE_GAME_STATE);
}

TEST_F(ClientConnection, JoinReplyAcceptedWithTheSameCapabilitiesSaysNothing)
{
  // The acceptance is logged at level 2, the "2:" of the expected line, so the threshold must let
  // that level through.
  log_set_threshold(LOG_VERBOSE);
  connect_client();
  send_reply(1, "Welcome tester.", own_capabilities);
  client_pump();
  EXPECT_TRUE(gui_calls.empty());
  EXPECT_EQ(captured, (std::vector<std::string>{"2: join game accept:Welcome tester."}));
  EXPECT_STREQ(server_connection.capability, own_capabilities);
}

TEST_F(ClientConnection, RefusalAndCapabilityLinesGoToTheOutputWindow)
{
  connect_client();
  // Two things differ from the accepted case: the zero flag brings the rejection line, and the
  // foreign capability string brings the two capability lines.
  send_reply(0, "Sorry, you can't join.  The game is full.", "+other_cap");
  client_pump();
  EXPECT_EQ(gui_output_lines(),
            (std::vector<std::string>{
                "You were rejected from the game: Sorry, you can't join.  The game is full.",
                std::string("Client capability string: ") + own_capabilities,
                "Server capability string: +other_cap"}));
  // The server's string is stored even when the join is refused.
  EXPECT_STREQ(server_connection.capability, "+other_cap");
  // The server closes the connection after a refusal.
  gui_calls_clear();
  fake_server_hang_up(server);
  client_pump();
  EXPECT_EQ(gui_output_lines(), (std::vector<std::string>{"Lost connection to server!"}));
}

TEST_F(ClientConnection, EveryPacketOfOneReadIsHandledAndASplitOneWaits)
{
  connect_client();
  world_with_cities();
  std::vector<unsigned char> bytes = encoded(three_cities_removed);
  // All three and the first half of a fourth.
  std::vector<unsigned char> fourth = {0, 7, PKT_REMOVE_CITY, 0, 0, 0, 104};
  world_add_city(0, 104, 7, 7);
  // Four bytes are the length, the type and the first byte of the id, so the client can know that
  // 7 are due and has to keep these until the other three come.
  bytes.insert(bytes.end(), fourth.begin(), fourth.begin() + 4);
  fake_server_send_bytes(server, bytes);
  ASSERT_TRUE(socket_wait_readable(server_connection.sock, 3000));
  // One direct call, not client_pump, so that the three removals must all come out of a single
  // read.
  client_read_server_input(server_connection.sock);
  EXPECT_EQ(city_lookup_id(101), nullptr);
  EXPECT_EQ(city_lookup_id(102), nullptr);
  EXPECT_EQ(city_lookup_id(103), nullptr);
  EXPECT_NE(city_lookup_id(104), nullptr);

  // The last three bytes, 0 0 104, complete the id; city 104 goes only if the first four were
  // kept.
  fake_server_send_bytes(server, {fourth.begin() + 4, fourth.end()});
  client_pump();
  EXPECT_EQ(city_lookup_id(104), nullptr);
}

TEST_F(ClientConnection, APacketOfAnUnknownTypeDoesNotHoldBackTheNext)
{
  connect_client();
  world_with_cities();
  // A packet of length 5 with type 200 and two bytes of content. The client has to step over all
  // five to find the start of the next packet.
  std::vector<unsigned char> bytes = {0, 5, 200, 1, 2};
  std::vector<unsigned char> removal = encoded(three_cities_removed);
  bytes.insert(bytes.end(), removal.begin(), removal.end());
  fake_server_send_bytes(server, bytes);
  ASSERT_TRUE(socket_wait_readable(server_connection.sock, 3000));
  client_read_server_input(server_connection.sock);
  // City 103 is removed by the last packet, so its absence shows that reading went on to the end.
  EXPECT_EQ(city_lookup_id(103), nullptr);
  EXPECT_EQ(captured, (std::vector<std::string>{"1: unknown packet type received"}));
}

TEST_F(ClientConnection, LostConnectionClosesTheNationDialogAndReturnsToPreGame)
{
  connect_client();
  world_with_cities();
  // In this state the nation dialog counts as open, which is why races_dialog_close appears in the
  // list below.
  client_state_set(CLIENT_SELECT_RACE_STATE);
  gui_calls_clear();
  fake_server_hang_up(server);
  client_pump();
  EXPECT_EQ(gui_calls,
            (std::vector<std::string>{"output_window_append Lost connection to server!",
                                      "net_input_unregister", "races_dialog_close",
                                      "city_dialogs_close_all", "meswin_clear",
                                      "menus_refresh", "connect_dialog_open"}));
  EXPECT_EQ(captured, (std::vector<std::string>{"1: lost connection to server"}));
  EXPECT_EQ(server_connection.sock, -1);
  EXPECT_EQ(client_state_get(), CLIENT_PRE_GAME_STATE);
  // world_with_cities made one player, so zero shows that the loss also emptied the game.
  EXPECT_EQ(game.nplayers, 0);
}

TEST_F(ClientConnection, DisconnectLeavesTheNationDialogAlone)
{
  connect_client();
  client_state_set(CLIENT_SELECT_RACE_STATE);
  gui_calls_clear();
  server_disconnect();
  // Compared with a lost connection, the message differs and races_dialog_close is missing; the
  // rest of the order is the same.
  EXPECT_EQ(gui_calls,
            (std::vector<std::string>{"output_window_append Disconnecting from server.",
                                      "net_input_unregister", "city_dialogs_close_all",
                                      "meswin_clear", "menus_refresh", "connect_dialog_open"}));
  EXPECT_EQ(server_connection.sock, -1);
  EXPECT_TRUE(captured.empty());
}

TEST_F(ClientConnection, ALossInsideAHandlerIsFinishedAfterIt)
{
  connect_client();
  client_state_set(CLIENT_WAITING_STATE);
  gui_calls_clear();
  // Begin and end stand for the bounds of a packet handler. Between them a loss only closes the
  // socket and unregisters the input; the message, the dialogs and the change of state wait for
  // the end call, so a handler does not have the game cleared under it.
  server_loss_defer_begin();
  connection_lost_callback(&server_connection);
  EXPECT_EQ(server_connection.sock, -1);
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"net_input_unregister"}));
  EXPECT_EQ(client_state_get(), CLIENT_WAITING_STATE);
  // Senders do nothing now.
  send_turn_done();
  server_loss_defer_end();
  EXPECT_EQ(gui_output_lines(), (std::vector<std::string>{"Lost connection to server!"}));
  EXPECT_EQ(gui_calls_starting("races_dialog_close").size(), 1u);
  EXPECT_EQ(client_state_get(), CLIENT_PRE_GAME_STATE);

  // Another connection's loss is not ours.
  gui_calls_clear();
  connection other;
  connection_init(&other, -1);
  // Both sockets are -1 at this point, so the socket number could not tell the two connections
  // apart.
  connection_lost_callback(&other);
  EXPECT_TRUE(gui_calls.empty());
}

TEST_F(ClientConnection, ASecondConnectClosesTheFirst)
{
  connect_client();
  fake_server second = fake_server_start();
  fake_server_connect_client(second);
  EXPECT_NE(server_connection.sock, -1);
  // The old input is unregistered before the new one is registered, and no "Lost connection" line
  // appears, since the client closed the first connection itself.
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"net_input_unregister", "net_input_register"}));
  // The first server reads end of input.
  char byte;
  ASSERT_TRUE(socket_wait_readable(server.pc->sock, 3000));
  // A result of 0 from recv means that the peer has closed; unread bytes would have been returned
  // first.
  EXPECT_EQ(recv(server.pc->sock, &byte, 1, 0), 0);
  // The fixture stops only its own server, so this one is stopped here.
  fake_server_stop(second);
}
