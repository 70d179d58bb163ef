// The connection slots and the network loop, in this process: clients on
// loopback TCP, the loop's standard input a pipe of the test's own.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console.h"
#include "game.h"
#include "log.h"
#include "loop_fixture.h"
#include "packets.h"
#include "sernet.h"
#include "srv_main.h"
#include "test_socket.h"

namespace {

TEST_F(Slots, ConnectionsTakeTheLowestFreeSlotAndTheThirtyThirdIsRefused)
{
  first_connection_level = 3;
  new_connection_level = 1;
  for (int i = 0; i < MAX_NUM_CONNECTIONS; i++) {
    client_connect();
    ASSERT_EQ(connection_accept(listen_socket), 0);
    const connection &pc = connections[i];
    EXPECT_EQ(pc.used, 1);
    EXPECT_EQ(pc.first_packet_pending, 1);
    EXPECT_EQ(pc.old_byte_order, 0);
    EXPECT_STREQ(pc.addr, "127.0.0.1");
    EXPECT_EQ(pc.access_level, i == 0 ? 3 : 1);
    int nodelay = 0;
    socklen_t size = sizeof(nodelay);
    ASSERT_EQ(getsockopt(pc.sock, IPPROTO_TCP, TCP_NODELAY, &nodelay, &size), 0);
    EXPECT_NE(nodelay, 0);
  }
  EXPECT_TRUE(has_log("2: connection from 127.0.0.1"));

  int refused = client_connect();
  EXPECT_EQ(connection_accept(listen_socket), -1);
  EXPECT_TRUE(has_log("0: maximum number of connections reached"));
  EXPECT_TRUE(peer_sees_close(refused));
  for (size_t i = 0; i < MAX_NUM_CONNECTIONS; i++) {
    EXPECT_FALSE(socket_wait_readable(clients[i], 0)) << i;
  }

  // Slot 0 freed while slot 1 is taken: the next connection lands in slot 0
  // with the first connection's level, and with a clean send side even
  // though the old connection died holding unsent output.
  connections[0].output_buffer.hold_count = 2;
  connections[0].output_buffer.ndata = 100;
  connections[0].write_stalled = 1;
  connection_closed_callback(&connections[0]);
  EXPECT_EQ(connections[0].sock, -1);
  EXPECT_EQ(connections[0].used, 1);  // until its player steps have run
  connection_losses_finish();
  EXPECT_TRUE(has_log("0: Lost connection to <unknown>."));
  EXPECT_EQ(connections[0].used, 0);
  EXPECT_EQ(connections[0].access_level, 0);
  EXPECT_TRUE(peer_sees_close(clients[0]));
  int again = client_connect();
  ASSERT_EQ(connection_accept(listen_socket), 0);
  const connection &pc = connections[0];
  EXPECT_EQ(pc.access_level, 3);
  EXPECT_EQ(pc.output_buffer.ndata, 0);
  EXPECT_EQ(pc.output_buffer.hold_count, 0);
  EXPECT_EQ(pc.write_stalled, 0);
  const unsigned char packet[] = {0, 3, 50};
  connection_send_data(&connections[0], packet, 3);
  unsigned char got[3];
  EXPECT_TRUE(socket_wait_readable(again, 1000));
  EXPECT_EQ(read(again, got, 3), 3);

  connection_slots_close_all();
  EXPECT_EQ(listen_socket, -1);
  for (int i = 1; i < MAX_NUM_CONNECTIONS; i++) {
    EXPECT_EQ(connections[i].used, 0);
  }
  EXPECT_TRUE(peer_sees_close(again));
  EXPECT_TRUE(peer_sees_close(clients[31]));
}

TEST_F(Slots, SendToAClosedSlotDoesNotReachTheNextPeer)
{
  client_connect();
  ASSERT_EQ(connection_accept(listen_socket), 0);
  client_connect();
  ASSERT_EQ(connection_accept(listen_socket), 0);
  connection_slot_close(&connections[0]);
  int filler = dup(2);  // takes the first connection's descriptor number
  int next = client_connect();
  int closed_sock = connections[1].sock;
  connection_slot_close(&connections[1]);
  ASSERT_EQ(connection_accept(listen_socket), 0);
  ASSERT_EQ(connections[0].sock, closed_sock);

  // A late send through the record of the closed slot.
  const unsigned char packet[] = {0, 3, 50};
  connection_send_data(&connections[1], packet, 3);
  EXPECT_EQ(connections[1].output_buffer.ndata, 0);
  EXPECT_FALSE(socket_wait_readable(next, 200));
  close(filler);
}

TEST_F(Loop, ReturnsOnTurnEndRequestsAndOnTheTurnTimeout)
{
  turn_end_requested = 1;
  EXPECT_EQ(wait_for_input(), 2);
  EXPECT_EQ(turn_end_requested, 0);

  game.timeout = 1;
  game.turn_start = time(nullptr);
  time_t start = time(nullptr);
  // The first tick more than a whole second after the turn start.
  EXPECT_EQ(wait_for_input(), 0);
  EXPECT_GE(time(nullptr), start + 2);
  EXPECT_LE(time(nullptr), start + 4);

  // Without a timeout the turn start follows the clock.
  game.timeout = 0;
  game.turn_start = 0;
  client_connect();
  EXPECT_EQ(wait_for_input(), 1);
  EXPECT_GE(game.turn_start, start);
  EXPECT_EQ(connections[0].used, 1);
}

TEST_F(Loop, ConsoleLineIsHandledAloneBeforeTheClientsPackets)
{
  testing::internal::CaptureStdout();
  int sock = client_connect();
  EXPECT_EQ(wait_for_input(), 1);  // the accept
  captured_logs.clear();
  const unsigned char packet[] = {0, 3, 5};
  EXPECT_EQ(write(sock, packet, 3), 3);
  EXPECT_EQ(write(console_pipe[1], "nonsense\n", 9), 9);
  socket_wait_readable(0, 1000);
  socket_wait_readable(connections[0].sock, 1000);
  int console_pass = wait_for_input();
  std::vector<std::string> console_pass_logs = captured_logs;
  int client_pass = wait_for_input();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console_pass, 1);
  EXPECT_TRUE(console_pass_logs.empty());
  EXPECT_EQ(client_pass, 1);
  EXPECT_TRUE(has_log("2: got game packet from unaccepted connection"));
  EXPECT_NE(out.find("Unknown command.  Try 'help'.\n"), std::string::npos) << out;
}

TEST_F(Loop, StalledOutputIsFinishedWhenThePeerReadsAgain)
{
  int sock = client_connect();
  int small = 4096;
  setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
  EXPECT_EQ(wait_for_input(), 1);
  connection *pc = &connections[0];
  setsockopt(pc->sock, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));

  std::vector<unsigned char> packet(4000, 7);
  packet[0] = 4000 >> 8;
  packet[1] = 4000 & 0xff;
  int sent = 0;
  while (!pc->write_stalled) {
    connection_send_data(pc, packet.data(), 4000);
    sent += 4000;
  }
  ASSERT_GT(pc->output_buffer.ndata, 0);

  // The peer reads again, on its own thread; the loop finishes the flush.
  // Should it not see the socket writable, the turn timeout still ends the
  // wait.
  size_t received = 0;
  std::thread reader([&] {
    std::vector<unsigned char> chunk(65536);
    while (received < static_cast<size_t>(sent) && socket_wait_readable(sock, 5000)) {
      ssize_t got = read(sock, chunk.data(), chunk.size());
      if (got <= 0) {
        break;
      }
      received += static_cast<size_t>(got);
    }
  });
  game.timeout = 5;
  game.turn_start = time(nullptr);
  while (pc->output_buffer.ndata > 0 && time(nullptr) <= game.turn_start + 5) {
    wait_for_input();
  }
  reader.join();
  EXPECT_EQ(pc->output_buffer.ndata, 0);
  EXPECT_EQ(pc->write_stalled, 0);
  EXPECT_EQ(received, static_cast<size_t>(sent));
}

}  // namespace
