// The send path: held output, flushing with a bounded wait, peers that stop
// reading, and the close callback.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "connection.h"
#include "log.h"
#include "mem.h"
#include "packets.h"
#include "support.h"
#include "test_socket.h"
#include "wire_fixture.h"

namespace {

using bytes = std::vector<unsigned char>;
using steady = std::chrono::steady_clock;

double seconds_since(steady::time_point start)
{
  return std::chrono::duration<double>(steady::now() - start).count();
}

// A packet of `len` bytes whose body repeats one sequence byte.
bytes numbered_packet(int len, int sequence)
{
  bytes packet(len, static_cast<unsigned char>(sequence));
  packet[0] = static_cast<unsigned char>(len >> 8);
  packet[1] = static_cast<unsigned char>(len);
  packet[2] = 14;
  return packet;
}

int close_calls = 0;

void close_counting(connection *)
{
  close_calls++;
}

// What the server's slot closing does to the record.
void close_record(connection *pc)
{
  close_calls++;
  close(pc->sock);
  pc->sock = -1;
}

// Reads whatever the socket has without waiting.
bytes read_available(int sock)
{
  bytes got;
  unsigned char chunk[65536];
  while (socket_wait_readable(sock, 0)) {
    ssize_t n = read(sock, chunk, sizeof(chunk));
    if (n <= 0) {
      break;
    }
    got.insert(got.end(), chunk, chunk + n);
  }
  return got;
}

void socket_wait_writable(int sock, int millis)
{
  pollfd fd = {sock, POLLOUT, 0};
  poll(&fd, 1, millis);
}

void socket_buffers_shrink(int sending, int receiving)
{
  int size = 16384;
  setsockopt(sending, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
  setsockopt(receiving, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
}

class SendPath : public WireTest {
protected:
  void SetUp() override
  {
    WireTest::SetUp();
    close_calls = 0;
    set_packet_close_callback(close_counting);
  }
  void TearDown() override
  {
    set_packet_close_callback(nullptr);
    WireTest::TearDown();
  }

  void send(connection *pc, const bytes &packet)
  {
    EXPECT_EQ(connection_send_data(pc, packet.data(), static_cast<int>(packet.size())), 0);
  }
};

TEST_F(SendPath, HeldOutputWaitsForTheOutermostRelease)
{
  bytes first = numbered_packet(10, 1), second = numbered_packet(20, 2);
  connection_hold_output(client);
  connection_hold_output(client);
  send(client, first);
  send(client, second);
  connection_release_output(client);
  EXPECT_FALSE(socket_wait_readable(server->sock, 100));
  EXPECT_EQ(client->output_buffer.ndata, 30);

  connection_release_output(client);
  EXPECT_EQ(client->output_buffer.ndata, 0);
  EXPECT_EQ(client->output_buffer.hold_count, 0);
  server_read_until(30);
  bytes got(server->buffer.data, server->buffer.data + server->buffer.ndata);
  bytes both = first;
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(got, both);

  // Unheld, a packet goes out at once.
  send(client, first);
  EXPECT_EQ(client->output_buffer.ndata, 0);
  EXPECT_TRUE(socket_wait_readable(server->sock, 1000));
}

TEST_F(SendPath, NullAndClosedConnectionsTakeNothing)
{
  bytes packet = numbered_packet(10, 1);
  send(nullptr, packet);
  connection_hold_output(nullptr);
  connection_release_output(nullptr);
  connection_flush(nullptr);

  connection closed;
  connection_init(&closed, -1);
  send(&closed, packet);
  EXPECT_EQ(closed.output_buffer.ndata, 0);
  EXPECT_EQ(flush_buffer_to_socket(&closed, &closed.output_buffer), -1);
  EXPECT_EQ(close_calls, 0);
}

TEST_F(SendPath, WriteErrorCallsTheCloseCallbackOncePerFailedFlush)
{
  shutdown(client->sock, SHUT_WR);
  send(client, numbered_packet(10, 1));
  EXPECT_EQ(close_calls, 1);
  EXPECT_EQ(client->output_buffer.ndata, 10);  // the closing side discards it
  EXPECT_EQ(flush_buffer_to_socket(client, &client->output_buffer), -1);
  EXPECT_EQ(close_calls, 2);
}

TEST_F(SendPath, StalledPeerCostsOneWaitAndGetsItsBytesWhenItReads)
{
  socket_buffers_shrink(server->sock, client->sock);
  steady::time_point start = steady::now();
  int sequence = 0;
  while (!server->write_stalled) {
    ASSERT_LT(seconds_since(start), 10.0);
    send(server, numbered_packet(2000, sequence++ & 0xff));
  }
  EXPECT_GE(seconds_since(start), 1.9);  // the one bounded wait

  // Later sends queue without waiting, up to the buffer's limit.
  start = steady::now();
  while (PKT_BUFFER_SIZE - server->output_buffer.ndata >= 2000) {
    send(server, numbered_packet(2000, sequence++ & 0xff));
  }
  EXPECT_LT(seconds_since(start), 0.5);
  EXPECT_EQ(close_calls, 0);

  // The peer reads again: the queue goes out, in order, and the stall ends.
  size_t expected = static_cast<size_t>(sequence) * 2000;
  bytes got;
  std::thread reader([&] {
    unsigned char chunk[65536];
    while (got.size() < expected && socket_wait_readable(client->sock, 5000)) {
      ssize_t n = read(client->sock, chunk, sizeof(chunk));
      if (n <= 0) {
        break;
      }
      got.insert(got.end(), chunk, chunk + n);
    }
  });
  start = steady::now();
  while (server->output_buffer.ndata > 0 && seconds_since(start) < 10.0) {
    socket_wait_writable(server->sock, 100);
    connection_flush(server);
  }
  reader.join();
  EXPECT_EQ(server->write_stalled, 0);
  ASSERT_EQ(got.size(), expected);
  for (int i = 0; i < sequence; i++) {
    ASSERT_EQ(got[i * 2000 + 3], i & 0xff) << i;
  }
  EXPECT_TRUE(logs_take().empty());
}

TEST_F(SendPath, HeldPacketThatCannotFitLosesTheConnection)
{
  socket_buffers_shrink(server->sock, client->sock);
  connection_hold_output(server);
  steady::time_point start = steady::now();
  while (close_calls == 0) {
    ASSERT_LT(seconds_since(start), 10.0);
    send(server, numbered_packet(4000, 1));
  }
  EXPECT_LT(seconds_since(start), 4.0);
  EXPECT_EQ(logs_take(), std::vector<std::string>{
      "1: Send buffer to 127.0.0.1 is full: closing the connection."});
}

// One client that never reads among 31 that do: the others keep receiving
// without waiting on it.
TEST(SendPathMany, OnePeerThatNeverReadsDoesNotHoldUpTheOthers)
{
  constexpr int PEERS = 32, ROUNDS = 400, LEN = 1000;
  signal(SIGPIPE, SIG_IGN);
  log_setup(nullptr, LOG_FATAL, nullptr);
  close_calls = 0;
  set_packet_close_callback(close_record);
  std::vector<int> clients(PEERS);
  auto servers = std::make_unique<connection[]>(PEERS);
  for (int i = 0; i < PEERS; i++) {
    int server_sock;
    loopback_pair(&clients[i], &server_sock);
    connection_init(&servers[i], server_sock);
    set_socket_nonblocking(server_sock);
    safe_strcpy_array(servers[i].addr, "127.0.0.1");
  }
  socket_buffers_shrink(servers[0].sock, clients[0]);

  std::vector<size_t> received(PEERS, 0);
  steady::time_point start = steady::now();
  for (int round = 0; round < ROUNDS; round++) {
    bytes packet = numbered_packet(LEN, round & 0xff);
    for (int i = 0; i < PEERS; i++) {
      connection_send_data(&servers[i], packet.data(), LEN);
    }
    for (int i = 1; i < PEERS; i++) {
      bytes got = read_available(clients[i]);
      for (size_t k = 0; k < got.size(); k++) {
        size_t at = received[i] + k;
        if (at % LEN == 3) {
          ASSERT_EQ(got[k], (at / LEN) & 0xff) << i;
        }
      }
      received[i] += got.size();
    }
  }
  for (int i = 1; i < PEERS; i++) {
    connection_flush(&servers[i]);
    received[i] += read_available(clients[i]).size();
    EXPECT_EQ(received[i], static_cast<size_t>(ROUNDS) * LEN) << i;
  }
  // One bounded wait for the stalled peer, then no more.
  EXPECT_LT(seconds_since(start), 5.0);
  EXPECT_EQ(close_calls, 1);
  EXPECT_EQ(servers[0].sock, -1);

  set_packet_close_callback(nullptr);
  for (int i = 0; i < PEERS; i++) {
    close(clients[i]);
    if (servers[i].sock >= 0) {
      close(servers[i].sock);
    }
  }
  log_reset();
}

// Six peers that never read, in one pass of a loop that renews the budget:
// their waits share two seconds, where each used to cost its own. A
// reading peer's queued output goes out while they wait.
TEST(SendPathMany, StalledPeersShareOneBudgetAndTheOthersDrainMeanwhile)
{
  constexpr int STALLED = 6, LEN = 2000;
  signal(SIGPIPE, SIG_IGN);
  log_setup(nullptr, LOG_FATAL, nullptr);
  set_packet_close_callback(close_record);
  // Peer 0 reads; peers 1 to 6 never do.
  std::vector<int> clients(STALLED + 1);
  auto servers = std::make_unique<connection[]>(STALLED + 1);
  for (int i = 0; i <= STALLED; i++) {
    int server_sock;
    loopback_pair(&clients[i], &server_sock);
    connection_init(&servers[i], server_sock);
    set_socket_nonblocking(server_sock);
    socket_buffers_shrink(server_sock, clients[i]);
  }
  connection_wait_peers_set(servers.get(), STALLED + 1);
  connection_wait_budget_renew();

  // Peer 0's socket is full and more waits in its buffer, as after a flush
  // that ran out of patience; its reader starts a moment later.
  bytes block(4096, 'r');
  size_t filled = 0;
  while (send(servers[0].sock, block.data(), block.size(), MSG_DONTWAIT) > 0) {
    filled += block.size();
  }
  bytes queued = numbered_packet(LEN, 9);
  memcpy(servers[0].output_buffer.data, queued.data(), LEN);
  servers[0].output_buffer.ndata = LEN;
  size_t received = 0;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    unsigned char chunk[65536];
    while (received < filled + LEN && socket_wait_readable(clients[0], 3000)) {
      ssize_t n = read(clients[0], chunk, sizeof(chunk));
      if (n <= 0) {
        break;
      }
      received += static_cast<size_t>(n);
    }
  });

  steady::time_point start = steady::now();
  for (int i = 1; i <= STALLED; i++) {
    while (!servers[i].write_stalled) {
      ASSERT_LT(seconds_since(start), 10.0);
      bytes packet = numbered_packet(LEN, i);
      connection_send_data(&servers[i], packet.data(), LEN);
    }
  }
  double waited = seconds_since(start);
  EXPECT_GE(waited, 1.9);
  EXPECT_LT(waited, 4.0);
  reader.join();
  EXPECT_EQ(servers[0].output_buffer.ndata, 0);
  EXPECT_EQ(received, filled + LEN);

  // A new budget: the stalled peers are only looked at from now on, and
  // each is closed when its buffer can take no more.
  connection_wait_budget_renew();
  close_calls = 0;
  start = steady::now();
  for (int i = 1; i <= STALLED; i++) {
    while (servers[i].sock >= 0) {
      bytes packet = numbered_packet(LEN, i);
      connection_send_data(&servers[i], packet.data(), LEN);
    }
  }
  EXPECT_LT(seconds_since(start), 0.5);
  EXPECT_EQ(close_calls, STALLED);

  connection_wait_peers_set(nullptr, 0);
  connection_wait_budget_renew();  // the next wait has its whole patience
  set_packet_close_callback(nullptr);
  for (int i = 0; i <= STALLED; i++) {
    close(clients[i]);
    if (servers[i].sock >= 0) {
      close(servers[i].sock);
    }
  }
  log_reset();
}

TEST_F(SendPath, ReadsReportWouldBlockAndEndOfInput)
{
  EXPECT_EQ(read_socket_into_buffer(server->sock, &server->buffer), 0);
  close(client->sock);
  client->sock = -1;
  EXPECT_EQ(server_read(), -1);
}

TEST_F(SendPath, NonblockingSetUpFailuresAreLogged)
{
  set_socket_nonblocking(-1);
  EXPECT_EQ(logs_take(), (std::vector<std::string>{
      "1: fcntl F_GETFL failed: Bad file descriptor",
      "1: fcntl F_SETFL failed: Bad file descriptor"}));
}

}  // namespace
