#include "test_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char **environ;

namespace {

void pipe_or_throw(int fds[2])
{
  if (pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
}

}  // namespace

process_result process_run(const std::vector<std::string> &argv,
                           const std::string &input, double timeout_seconds,
                           const std::vector<std::string> &extra_env)
{
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  pipe_or_throw(in);
  pipe_or_throw(out);
  pipe_or_throw(err);

  pid_t pid = fork();
  if (pid < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (const std::string &assignment : extra_env) {
      putenv(strdup(assignment.c_str()));
    }
    std::vector<char *> args;
    for (const std::string &a : argv) {
      args.push_back(const_cast<char *>(a.c_str()));
    }
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);

  process_result result{-1, 0, "", ""};
  size_t written = 0;
  if (input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  auto deadline = std::chrono::steady_clock::now()
                  + std::chrono::duration<double>(timeout_seconds);
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    int out_index = -1, err_index = -1, in_index = -1;
    if (out_open) { out_index = n; fds[n++] = {out[0], POLLIN, 0}; }
    if (err_open) { err_index = n; fds[n++] = {err[0], POLLIN, 0}; }
    if (in[1] >= 0) { in_index = n; fds[n++] = {in[1], POLLOUT, 0}; }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, n, static_cast<int>(left)) < 0) {
      continue;
    }
    char buffer[65536];
    auto drain = [&](int index, int fd, std::string &into, bool &open) {
      if (index >= 0 && (fds[index].revents & (POLLIN | POLLHUP | POLLERR))) {
        ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got <= 0) {
          open = false;
        } else {
          into.append(buffer, static_cast<size_t>(got));
        }
      }
    };
    drain(out_index, out[0], result.out, out_open);
    drain(err_index, err[0], result.err, err_open);
    if (in_index >= 0 && (fds[in_index].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(in[1], input.data() + written, input.size() - written);
      if (put > 0) {
        written += static_cast<size_t>(put);
      }
      if (put <= 0 || written == input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
  }
  if (in[1] >= 0) {
    close(in[1]);
  }
  close(out[0]);
  close(err[0]);

  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

std::string temp_dir_make()
{
  std::string pattern = "/tmp/qeltest.XXXXXX";
  if (!mkdtemp(pattern.data())) {
    throw std::runtime_error("mkdtemp failed");
  }
  return pattern;
}

std::string file_read_all(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void file_write_all(const std::string &path, const std::string &content)
{
  std::ofstream out(path, std::ios::binary);
  out << content;
}
