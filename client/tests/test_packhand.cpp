// The dispatcher: the types without a handler end the client (in this
// process as a fatal stop, and the real program with status 1), the
// removal handlers, the checks before the treaty dialogs, and the server's
// shutdown notice.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <string>
#include <vector>

#include "client_fixture.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "packhand.h"
#include "test_process.h"
#include "test_socket.h"

namespace {

using ClientDispatch = ClientTest;

// Decodes the packet in the bytes with the real decoders and dispatches it.
void dispatch_bytes(const std::vector<unsigned char> &bytes)
{
  // Socket -1 leaves nothing to read from, so the decoder sees just the bytes copied into the
  // buffer, and ndata must equal their count. The static connection is reused, with
  // connection_init starting it afresh on every call.
  static connection pc;
  connection_init(&pc, -1);
  memcpy(pc.buffer.data, bytes.data(), bytes.size());
  pc.buffer.ndata = static_cast<int>(bytes.size());
  int type;
  void *packet = connection_next_packet(&pc, &type);
  // A failed ASSERT returns from this helper alone: the dispatcher is spared a null packet, but
  // the calling test runs on.
  ASSERT_NE(packet, nullptr);
  client_handle_packet(packet, type);
}

// The frame is a two-byte length that counts itself, one type byte, then the value with its high
// byte first: 102 becomes 0 7 type 0 0 0 102, and -1 becomes four bytes of 255.
std::vector<unsigned char> integer_packet(int type, int value)
{
  return {0, 7, static_cast<unsigned char>(type), static_cast<unsigned char>(value >> 24),
          static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
          static_cast<unsigned char>(value)};
}

// Five four-byte numbers after the three header bytes make the length 23. The last two, 1 and 50,
// are the same in each packet and reappear at the end of the expected dialog calls.
std::vector<unsigned char> meeting_packet(int type, int p0, int p1, int giver)
{
  std::vector<unsigned char> bytes = {0, 23, static_cast<unsigned char>(type)};
  for (int value : {p0, p1, giver, 1, 50}) {
    for (int shift : {24, 16, 8, 0}) {
      bytes.push_back(static_cast<unsigned char>(value >> shift));
    }
  }
  return bytes;
}

// Two tests split the type numbers by this list, so a type that gains a handler must leave it: the
// first test expects a fatal stop for the entries, the second expects none for the remaining types
// from 1 up to PKT_LAST.
const std::vector<int> types_without_handler = {
  0, 5, 9, 10, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 33,
  35, 36, 37, 42, 48, 49, 52, 53, 54, 55, 56, 58, 59, 65, 66, 72, 75, 77};

}  // namespace

TEST_F(ClientDispatch, ATypeWithoutHandlerEndsTheClient)
{
  for (int type : types_without_handler) {
    // Starting the capture again makes back() below a line of this round and not one left by the
    // type before.
    log_capture_restart();
    // The header alone: every decoder makes a record of it.
    EXPECT_THROW(dispatch_bytes({0, 3, static_cast<unsigned char>(type)}), fatal_stop)
        << type;
    // back() on an empty vector is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(captured.empty()) << type;
    EXPECT_EQ(captured.back(), "0: Received unknown packet from server!") << type;
  }
}

TEST_F(ClientDispatch, EveryOtherTypeHasAHandler)
{
  // Records decoded from a bare header hold no sensible values, and handlers may complain about
  // them. The threshold keeps such lines out, since just the absence of a fatal stop is tested.
  log_set_threshold(LOG_FATAL);
  for (int type = 1; type < PKT_LAST; type++) {
    bool without = false;
    for (int none : types_without_handler) {
      without = without || none == type;
    }
    if (!without) {
      EXPECT_NO_THROW(dispatch_bytes({0, 3, static_cast<unsigned char>(type)})) << type;
    }
  }
}

TEST(ClientProgram, APacketWithoutHandlerEndsItWithStatusOne)
{
  fake_server server = fake_server_start();
  std::string options = temp_dir_make() + "/options";
  // MAROVAN_OPT points the program at this empty options file, so the run does not depend on saved
  // settings.
  file_write_all(options, "");
  process_handle child =
      process_start({QELCLIENT_PATH, "--port", std::to_string(server.port), "--name", "x"},
                    {"MAROVAN_OPT=" + options});
  // accept would block for good if the program failed to connect, so the wait before it is
  // bounded.
  ASSERT_TRUE(socket_wait_readable(server.listener, 20000));
  int sock = accept(server.listener, nullptr, nullptr);
  ASSERT_GE(sock, 0);
  server.pc = static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)));
  connection_init(server.pc, sock);
  generic_message_packet done = {};
  // This packet decodes but has no handler in the client, so the program gets past the decoder and
  // stops in the dispatcher.
  write_packet_generic_message(server.pc, PKT_TURN_DONE, &done);
  process_result r = process_finish(child, 30.0);
  EXPECT_EQ(r.exit_status, 1);
  // The whole error output is compared: a single further line would fail the test.
  EXPECT_EQ(r.err, "0: Received unknown packet from server!\n");
  fake_server_stop(server);
}

TEST_F(ClientDispatch, RemovalsOfWhatTheClientKnows)
{
  world_reset();
  world_players(2);
  world_add_city(1, 101, 2, 2);
  world_add_unit(1, 102, 4, 4);

  dispatch_bytes(integer_packet(PKT_REMOVE_UNIT, 102));
  EXPECT_EQ(unit_lookup_id(102), nullptr);
  // Vector equality also fixes the number and order of the calls, here a single redraw of the tile
  // where the unit stood.
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"mapcanvas_refresh_tile 4 4 1"}));

  gui_calls_clear();
  dispatch_bytes(integer_packet(PKT_REMOVE_CITY, 101));
  EXPECT_EQ(city_lookup_id(101), nullptr);
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"city_dialog_close 101",
                                                 "city_report_dialog_refresh",
                                                 "mapcanvas_refresh_tile 2 2 1"}));

  // Ids the client does not know change nothing.
  gui_calls_clear();
  dispatch_bytes(integer_packet(PKT_REMOVE_UNIT, 102));
  dispatch_bytes(integer_packet(PKT_REMOVE_CITY, 101));
  EXPECT_TRUE(gui_calls.empty());

  dispatch_bytes(integer_packet(PKT_REMOVE_PLAYER, 0));
  EXPECT_EQ(game.nplayers, 1);
  // With player 0 gone one player is left, so 1 is the first number past the end; -1 and 32 are
  // out of range too. The count stays at 1 and the log line names the number.
  for (int bad : {1, -1, 32}) {
    captured.clear();
    dispatch_bytes(integer_packet(PKT_REMOVE_PLAYER, bad));
    EXPECT_EQ(game.nplayers, 1);
    EXPECT_EQ(captured, (std::vector<std::string>{
                            "1: Removal of player " + std::to_string(bad)
                            + ", who is not in the game: ignored."}));
  }
}

TEST_F(ClientDispatch, TreatyPacketsReachTheDialogsOnlyWithPlayersInUse)
{
  world_players(3);
  dispatch_bytes(meeting_packet(PKT_DIPLOMACY_INIT_MEETING, 0, 2, 0));
  dispatch_bytes(meeting_packet(PKT_DIPLOMACY_CREATE_CLAUSE, 0, 2, 2));
  // The third number of an accept packet is not checked as a player: 200 passes although just 0 to
  // 2 are in use.
  dispatch_bytes(meeting_packet(PKT_DIPLOMACY_ACCEPT_TREATY, 2, 0, 200));
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"diplodlg_handle_init_meeting 0 2 0 1 50",
                                                 "diplodlg_handle_create_clause 0 2 2 1 50",
                                                 "diplodlg_handle_accept_treaty 2 0 200 1 50"}));
  EXPECT_TRUE(captured.empty());

  gui_calls_clear();
  struct bad_meeting {
    int type;
    int p0, p1, giver;
    int named;
  };
  // Each row has one number outside 0 to 2, repeated in named because the log line must quote it.
  // In the two clause rows both parties are valid and the giver is wrong, which shows that the
  // giver is checked there.
  for (bad_meeting b : {bad_meeting{PKT_DIPLOMACY_INIT_MEETING, 0, 3, 0, 3},
                        bad_meeting{PKT_DIPLOMACY_CANCEL_MEETING, -1, 0, 0, -1},
                        bad_meeting{PKT_DIPLOMACY_CREATE_CLAUSE, 0, 1, 31, 31},
                        bad_meeting{PKT_DIPLOMACY_REMOVE_CLAUSE, 0, 1, 255, 255},
                        bad_meeting{PKT_DIPLOMACY_ACCEPT_TREATY, 40, 1, 0, 40}}) {
    captured.clear();
    dispatch_bytes(meeting_packet(b.type, b.p0, b.p1, b.giver));
    EXPECT_EQ(captured, (std::vector<std::string>{
                            "1: Packet from the server dropped: player "
                            + std::to_string(b.named) + " names nothing."}))
        << b.type;
  }
  // Checked once after the loop, as a dialog call from any of the rows would still be in the list.
  EXPECT_TRUE(gui_calls.empty());
}

TEST_F(ClientDispatch, ShutdownIsOnlyLogged)
{
  // The notice has level 2, so the threshold is set to verbose to have it captured.
  log_set_threshold(LOG_VERBOSE);
  dispatch_bytes({0, 10, PKT_SERVER_SHUTDOWN, 255, 255, 255, 255, 255, 255, 0});
  EXPECT_EQ(captured, (std::vector<std::string>{"2: server shutdown"}));
  EXPECT_TRUE(gui_calls.empty());
}
