// The real qelserver binary on a free port: its console, its connection
// slots and the packets it reads.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "capability.h"
#include "join_client.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "server_process.h"
#include "support.h"
#include "test_socket.h"

namespace {

const std::string &server = server_path;
const std::string &greeting = server_greeting;
const std::string &intro = server_intro;

using bytes = std::vector<unsigned char>;
using texts = std::vector<std::string>;

void write_all(int sock, const bytes &data)
{
  ASSERT_EQ(write(sock, data.data(), data.size()), static_cast<ssize_t>(data.size()));
}

// End of input, or a reset when the server closed with input unread.
bool peer_sees_close(int sock)
{
  char byte;
  return socket_wait_readable(sock, 3000) && read(sock, &byte, 1) <= 0;
}

TEST(ServerNet, ConsolePrintsNumberedLinesAndRunsEveryLineAlone)
{
  running_server s = server_start({});
  process_send(s.child, "rfcstyle\n");
  ASSERT_TRUE(process_wait_output(s.child, "999 > "));
  process_send(s.child, "bogus words\n");
  ASSERT_TRUE(process_wait_output(s.child, "999 > "));
  process_send(s.child, "rfcstyle\nfreestyle\n");  // one read, two commands
  ASSERT_TRUE(process_wait_output(s.child, "\n> "));
  process_send(s.child, std::string(600, 'x') + "\n");  // cut, still one line
  ASSERT_TRUE(process_wait_output(s.child, "\n> "));
  process_send(s.child, "quit\n");
  process_result r = process_finish(s.child);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, greeting + "1: Now accepting new client connections.\n" + intro
                       + "100 Ok. RFC-style set.\n"
                         "999 > 300 Unknown command.  Try 'help'.\n"
                         "999 > 100 Ok. RFC-style set.\n"
                         "Ok. Standard style set.\n"
                         "> Unknown command.  Try 'help'.\n"
                         "> Goodbye.\n");
  EXPECT_EQ(r.err, "");
}

TEST(ServerNet, ThirtyTwoConnectionsAreServedAndTheNextIsRefused)
{
  running_server s = server_start({"--debug", "2"});
  std::vector<int> clients;
  for (int i = 0; i < 32; i++) {
    clients.push_back(loopback_connect(s.port));
    ASSERT_TRUE(wait_line(s, "2: connection from 127.0.0.1")) << i;
  }
  int refused = loopback_connect(s.port);
  ASSERT_TRUE(wait_line(s, "0: maximum number of connections reached"));
  ASSERT_TRUE(wait_line(s, "1: failed accepting connection"));
  EXPECT_TRUE(peer_sees_close(refused));
  close(refused);
  for (int sock : clients) {
    EXPECT_FALSE(socket_wait_readable(sock, 0));
  }

  // The end of a connection and an exception on one both free the slot.
  close(clients[5]);
  ASSERT_TRUE(wait_line(s, "0: Lost connection to <unknown>."));
  ASSERT_EQ(send(clients[7], "!", 1, MSG_OOB), 1);
  ASSERT_TRUE(wait_line(s, "2: cut freaky player"));
  ASSERT_TRUE(wait_line(s, "0: Lost connection to <unknown>."));
  EXPECT_TRUE(peer_sees_close(clients[7]));
  int late = loopback_connect(s.port);
  ASSERT_TRUE(wait_line(s, "2: connection from 127.0.0.1"));

  // A write to a peer that is gone must not end the server.
  std::ifstream status("/proc/" + std::to_string(s.child.pid) + "/status");
  std::string line;
  unsigned long long ignored = 0;
  while (std::getline(status, line)) {
    if (line.rfind("SigIgn:", 0) == 0) {
      ignored = std::stoull(line.substr(7), nullptr, 16);
    }
  }
  EXPECT_TRUE(ignored & (1ull << (SIGPIPE - 1)));

  process_send(s.child, "quit\n");
  process_result r = process_finish(s.child);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.out.find("> Goodbye.\n"), std::string::npos);
  EXPECT_TRUE(peer_sees_close(late));
  for (int i = 0; i < 32; i++) {
    if (i != 5 && i != 7) {
      EXPECT_TRUE(peer_sees_close(clients[i])) << i;
    }
    close(clients[i]);
  }
  close(late);
}

TEST(ServerNet, PacketsAreFramedDecodedAndHandedOn)
{
  running_server s = server_start({"--debug", "2"});
  int old_peer = loopback_connect(s.port);
  bytes old_first = {0x04, 0x01, 5};  // 260, low byte first
  old_first.resize(260, 0);
  write_all(old_peer, old_first);
  ASSERT_TRUE(wait_line(s, "1: connection from 127.0.0.1 detected as old byte order"));
  ASSERT_TRUE(wait_line(s, "2: got game packet from unaccepted connection"));

  // The packet behind an unknown type is handled without waiting for more.
  int peer = loopback_connect(s.port);
  write_all(peer, {0, 4, 200, 1, 0, 3, 14, 0, 0, 9});
  ASSERT_TRUE(wait_line(s, "1: unknown packet type received"));
  ASSERT_TRUE(wait_line(s, "2: got game packet from unaccepted connection"));
  ASSERT_TRUE(wait_line(s, "1: received short packet (type 9, len 0) from 127.0.0.1"));

  // A length the read side can never hold loses the connection.
  int greedy = loopback_connect(s.port);
  bytes huge = {0x13, 0x88, 14};  // 5000
  huge.resize(5000, 'x');
  write_all(greedy, huge);
  ASSERT_TRUE(wait_line(s, "0: Lost connection to <unknown>."));
  EXPECT_TRUE(peer_sees_close(greedy));
  EXPECT_FALSE(socket_wait_readable(peer, 0));

  process_send(s.child, "quit\n");
  EXPECT_EQ(process_finish(s.child).exit_status, 0);
  for (int sock : {old_peer, peer, greedy}) {
    close(sock);
  }
}

TEST(ServerNet, EndOfConsoleInputRunsThePendingLineAndKeepsServing)
{
  running_server s = server_start({"--debug", "2"});
  process_send(s.child, "rfcstyle");
  close(s.child.in_fd);
  s.child.in_fd = -1;
  ASSERT_TRUE(process_wait_output(s.child, "100 Ok. RFC-style set.\n"));
  int sock = loopback_connect(s.port);
  ASSERT_TRUE(wait_line(s, "012 connection from 127.0.0.1"));
  write_all(sock, {0, 3, 5});
  ASSERT_TRUE(wait_line(s, "012 got game packet from unaccepted connection"));
  kill(s.child.pid, SIGTERM);
  process_finish(s.child);
  close(sock);
}

TEST(ServerNet, BindFailureOnAPortInUseIsFatal)
{
  int port;
  int holder = loopback_listen(&port);
  process_result r = process_run({server, "--port", std::to_string(port)}, "quit\n");
  close(holder);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, greeting + "0: bind failed: Address already in use\n");
}

using steady = std::chrono::steady_clock;

double seconds_since(steady::time_point start)
{
  return std::chrono::duration<double>(steady::now() - start).count();
}

size_t occurrences(const std::string &text, const std::string &word)
{
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    count++;
  }
  return count;
}

void nation_choose(test_client &client, int nation, const std::string &leader)
{
  alloc_nation_packet choice = {nation, "", 1, 0};
  safe_strcpy_array(choice.name, leader.c_str());
  write_packet_alloc_nation(client.pc, &choice);
}

// Six players whose clients stop reading, in a running game that they keep
// busy (each end of turn sends everyone the player's information): the
// server's waits for them share one budget of two seconds per pass of its
// loop, so the reading player's answers and the console's never wait much
// longer than that, and each stalled client is cut when its output no
// longer fits.
TEST(ServerNet, ClientsThatStopReadingCostAPassTwoSecondsAtMost)
{
  capability_setup();
  running_server s = server_start({});
  test_client good = client_connect(s.port);
  client_join(good, "Reader");
  ASSERT_EQ(client_join_reply(good).accepted, 1);
  std::vector<test_client> stalled;
  for (int i = 1; i <= 6; i++) {
    test_client client = client_connect(s.port);
    int small = 2048;
    setsockopt(client.pc->sock, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    client_join(client, ("Stalled" + std::to_string(i)).c_str());
    stalled.push_back(client);
  }
  ASSERT_TRUE(process_wait_output(s.child, "<Stalled6@127.0.0.1> has joined the game.\n"));
  client_packets(good, 100);

  // The start sends everyone the rules, which the stalled clients never
  // take in.
  double longest_answer = 0, longest_console = 0;
  steady::time_point asked = steady::now();
  process_send(s.child, "start\n");
  texts offer = client_packets_until(good, "<type 8: 0 0 0>", 6000);
  ASSERT_EQ(offer.back(), "<type 8: 0 0 0>");
  longest_answer = seconds_since(asked);
  nation_choose(good, 0, "Reader Leader");
  for (int i = 0; i < 6; i++) {
    nation_choose(stalled[i], i + 1, "Stalled Leader " + std::to_string(i + 1));
  }
  ASSERT_EQ(client_packets_until(good, "<type 38: 4>", 10000).back(), "<type 38: 4>");

  generic_message_packet done = {"", -1, -1, -1};
  steady::time_point begun = steady::now();
  while (occurrences(s.child.out, "Lost connection to Stalled") < 6) {
    ASSERT_LT(seconds_since(begun), 30.0) << s.child.out;
    // The kernel takes megabytes for a peer before the server's own
    // buffer fills: many ends of turn per round.
    for (test_client &client : stalled) {
      connection_hold_output(client.pc);
      for (int k = 0; k < 25; k++) {
        write_packet_generic_message(client.pc, PKT_TURN_DONE, &done);
      }
      connection_release_output(client.pc);
    }
    // An answer for the reading player...
    asked = steady::now();
    int report = 3;
    write_packet_generic_integer(good.pc, PKT_REPORT_REQUEST, &report);
    const std::string answer = "Game: request for unknown report (type 3)";
    ASSERT_EQ(client_packets_until(good, answer, 20000).back(), answer);
    longest_answer = std::max(longest_answer, seconds_since(asked));
    // ... and one for the operator.
    asked = steady::now();
    process_send(s.child, "x\n");
    ASSERT_TRUE(process_wait_output(s.child, "Unknown command.  Try 'help'.\n", 20.0));
    longest_console = std::max(longest_console, seconds_since(asked));
  }
  EXPECT_LT(longest_answer, 4.0);
  EXPECT_LT(longest_console, 4.0);
  // Repeated lines of the log fold: the cuts are counted by their player.
  EXPECT_NE(s.child.out.find("is full: closing the connection."), std::string::npos);
  EXPECT_EQ(s.child.out.find("Lost connection to Reader"), std::string::npos);

  process_send(s.child, "quit\n");
  EXPECT_EQ(process_finish(s.child).exit_status, 0);
  client_close(good);
  for (test_client &client : stalled) {
    client_close(client);
  }
}

}  // namespace
