/*
 * Runs a private Xvfb server as a child process for the tests. The child gets the write end of a
 * pipe and reports its display number there, and the parent waits for that line before it returns,
 * so the server accepts clients by then. Failures in the parent end the whole test program with
 * status 2.
 */
#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void xvfb_failed(const char *what)
{
  fprintf(stderr, "Xvfb: %s\n", what);
  exit(2);
}

// Xvfb writes the display number and a newline when it accepts clients.
std::string display_number_read(int fd)
{
  std::string number;
  for (;;) {
    pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, 30000) <= 0) {
      xvfb_failed("no display number within 30 seconds");
    }
    char c;
    if (read(fd, &c, 1) != 1) {
      xvfb_failed("ended before it named its display");
    }
    if (c == '\n') {
      return number;
    }
    number += c;
  }
}

}  // namespace

xvfb_server xvfb_start(const std::vector<std::string> &screens)
{
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    xvfb_failed("no pipe");
  }
  std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(pipe_fds[1]),
                                   "-nolisten", "tcp", "-noreset"};
  for (size_t i = 0; i < screens.size(); i++) {
    args.insert(args.end(), {"-screen", std::to_string(i), screens[i]});
  }
  pid_t pid = fork();
  if (pid < 0) {
    xvfb_failed("no fork");
  }
  if (pid == 0) {
    close(pipe_fds[0]);
    // Quiet, and gone with the test program even when that crashes.
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::vector<char *> argv;
    for (std::string &arg : args) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    execvp("Xvfb", argv.data());
    // Leaves at once, without running the exit handlers or flushing the buffers copied from the
    // test program.
    _exit(127);
  }
  // With the parent's copy closed, the read sees end of file when the child dies early, instead of
  // waiting out the timeout.
  close(pipe_fds[1]);
  xvfb_server server;
  server.pid = pid;
  server.display = ":" + display_number_read(pipe_fds[0]);
  close(pipe_fds[0]);
  return server;
}

void xvfb_stop(xvfb_server &server)
{
  if (server.pid > 0) {
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
    server.pid = -1;
  }
}
