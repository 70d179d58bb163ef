// The real qelserver binary on a free port: its console, its connection
// slots and the packets it reads.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "server_process.h"
#include "test_socket.h"

namespace {

const std::string &server = server_path;
const std::string &greeting = server_greeting;
const std::string &intro = server_intro;

using bytes = std::vector<unsigned char>;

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

}  // namespace
