/*
 * Runs the server's connection slots and input loop inside the test process, with loopback sockets
 * as its clients. The fixtures build on each other: Slots opens the listening socket, Loop swaps
 * standard input for a pipe, and Peers adds clients that speak the protocol. Each derived SetUp
 * calls its base first and each TearDown its base last, so state is undone in reverse order. A
 * client's action has no effect until wait_for_input lets the server handle it.
 */
#include "loop_fixture.h"

#include <unistd.h>

#include <sstream>
#include <stdexcept>

#include "capability.h"
#include "console.h"
#include "game.h"
#include "log.h"
#include "sernet.h"
#include "player.h"
#include "srv_main.h"
#include "stdinhand.h"
#include "test_socket.h"

std::vector<std::string> captured_logs;

namespace {

void log_capture(int level, const char *text)
{
  // Level 2 with the text "hello" is kept as "2: hello", and has_log compares the whole string.
  captured_logs.push_back(std::to_string(level) + ": " + text);
}

[[noreturn]] void fatal_throw()
{
  throw std::runtime_error("fatal exit");
}

}  // namespace

bool has_log(const std::string &line)
{
  for (const std::string &logged : captured_logs) {
    if (logged == line) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> console_run(const std::string &line)
{
  console_prompt_cleared();
  testing::internal::CaptureStdout();
  command_line_execute(nullptr, line.c_str());
  std::istringstream out(testing::internal::GetCapturedStdout());
  std::vector<std::string> printed;
  for (std::string text; std::getline(out, text);) {
    printed.push_back(text);
  }
  return printed;
}

bool peer_sees_close(int sock)
{
  char byte;
  // A read of 0 is end of input; waiting data gives 1 and a reset gives -1, and both count as not
  // closed.
  return socket_wait_readable(sock, 2000) && read(sock, &byte, 1) == 0;
}

void Slots::SetUp()
{
  captured_logs.clear();
  log_setup(nullptr, LOG_VERBOSE, log_capture);
  // Set before the socket is opened, so that a fatal exit there becomes the exception caught
  // below.
  fatal_hook_set(fatal_throw);
  connection_slots_reset();
  // Another test may take the port between the look and the bind.
  for (int attempt = 0;; attempt++) {
    server_port = loopback_free_port();
    try {
      listen_socket_open();
      break;
    } catch (const std::runtime_error &) {
      close(listen_socket);
      // Attempts count from 0, so the sixth failure is passed on to the test.
      if (attempt == 5) {
        throw;
      }
    }
  }
}

void Slots::TearDown()
{
  connection_slots_close_all();
  for (int sock : clients) {
    close(sock);
  }
  fatal_hook_set(nullptr);
  log_reset();
}

int Slots::client_connect()
{
  int sock = loopback_connect(server_port);
  EXPECT_GE(sock, 0);
  clients.push_back(sock);
  return sock;
}

void Loop::SetUp()
{
  Slots::SetUp();
  ASSERT_EQ(pipe(console_pipe), 0);
  saved_stdin = dup(0);
  // The loop reads descriptor 0; the copy in saved_stdin lets TearDown put the real input back.
  dup2(console_pipe[0], 0);
  server_state = RUN_GAME_STATE;
  game.timeout = 0;
  turn_end_requested = 0;
}

void Loop::TearDown()
{
  dup2(saved_stdin, 0);
  close(saved_stdin);
  close(console_pipe[0]);
  close(console_pipe[1]);
  server_state = PRE_GAME_STATE;
  game.timeout = 0;
  Slots::TearDown();
}

void Peers::SetUp()
{
  Loop::SetUp();
  capability_setup();
  game_set_defaults();
  server_state = PRE_GAME_STATE;
  first_connection_level = ALLOW_INFO;
  new_connection_level = ALLOW_INFO;
}

void Peers::TearDown()
{
  for (test_client &peer : peers) {
    client_close(peer);
  }
  game_drop_all_players();
  game_set_defaults();
  Loop::TearDown();
}

test_client &Peers::peer_connect()
{
  // The :: picks the protocol client over the inherited method that returns a bare socket. A deque
  // keeps earlier references valid as clients are added.
  peers.push_back(::client_connect(server_port));
  wait_for_input();
  return peers.back();
}

join_reply_packet Peers::join(test_client &peer, const char *name)
{
  client_join(peer, name);
  wait_for_input();
  return client_join_reply(peer, 1000);
}

test_client &Peers::joined(const char *name)
{
  test_client &peer = peer_connect();
  EXPECT_EQ(join(peer, name).accepted, 1);
  // Drains the greeting, so that the test's next read starts with what it caused itself.
  client_notices(peer, 100);
  return peer;
}

void Peers::leave(test_client &peer)
{
  client_close(peer);
  wait_for_input();
}
