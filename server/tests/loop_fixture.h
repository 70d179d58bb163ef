// The server's connection slots and network loop in the test's own
// process: a listening socket on a free port, clients on loopback TCP, the
// loop's standard input a pipe of the test's, and every log line captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern std::vector<std::string> captured_logs;
bool has_log(const std::string &line);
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
