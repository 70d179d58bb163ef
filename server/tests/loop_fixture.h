// The server's connection slots and network loop in the test's own
// process: a listening socket on a free port, clients on loopback TCP, the
// loop's standard input a pipe of the test's, and every log line captured.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "join_client.h"

extern std::vector<std::string> captured_logs;
bool has_log(const std::string &line);
// What the console printed for the line, run in this process as the
// operator's; the prompt's line ends first, as typing does.
std::vector<std::string> console_run(const std::string &line);
// The peer's end reads end of input: the server closed it.
bool peer_sees_close(int sock);

class Slots : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  int client_connect();

  std::vector<int> clients;
};

// The loop's standard input becomes a pipe that the test writes.
class Loop : public Slots {
protected:
  void SetUp() override;
  void TearDown() override;

  int console_pipe[2];
  int saved_stdin;
};

// The loop with fresh game defaults in the pregame, and clients that speak
// the protocol; each helper lets the server handle what the client did.
class Peers : public Loop {
protected:
  void SetUp() override;
  void TearDown() override;

  // A client the server has accepted.
  test_client &peer_connect();
  // The join handled by the server, and its reply.
  join_reply_packet join(test_client &peer, const char *name);
  // A joined client whose greeting has been read.
  test_client &joined(const char *name);
  void leave(test_client &peer);

  std::deque<test_client> peers;
};
