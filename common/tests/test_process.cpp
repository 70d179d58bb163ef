/*
 * Runs child programs for the tests and collects what they print. process_run does it all in one
 * call, while process_start, process_send, process_wait_output and process_finish hold a
 * conversation with a child through a process_handle, which keeps its pid, the pipe ends and the
 * text read so far. Both ways start the child with child_spawn, poll its pipes against a deadline
 * and reap it with wait_exit, so a started child has to be finished. A few helpers for temporary
 * directories and files follow.
 */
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
  // O_CLOEXEC closes the original pipe ends when the child execs; the copies dup2 makes as
  // descriptors 0 to 2 stay open. Without it the child would hold the write end of its own input
  // and never see it end.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
}

// Starts argv[0] with pipes as its standard streams; the parent's ends of
// the pipes go to *in_fd, *out_fd and *err_fd.
pid_t child_spawn(const std::vector<std::string> &argv,
                  const std::vector<std::string> &extra_env, int *in_fd,
                  int *out_fd, int *err_fd)
{
  // Writing to a child that has gone then fails with an error instead of killing the test program.
  // The setting covers the whole process, and exec passes it on to the child.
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
      // putenv keeps the pointer it is given, so it needs a copy that stays. This runs in the
      // child, leaving the parent's environment alone.
      putenv(strdup(assignment.c_str()));
    }
    std::vector<char *> args;
    for (const std::string &a : argv) {
      args.push_back(const_cast<char *>(a.c_str()));
    }
    args.push_back(nullptr);
    // execv does not search PATH, so argv[0] must be a path, and argv must not be empty.
    execv(args[0], args.data());
    // Reached only if execv failed. _exit skips the exit handlers and buffered output inherited
    // from the parent; the test sees status 127.
    _exit(127);
  }
  // As long as the parent held the write ends, reading the child's output would never reach its
  // end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  *in_fd = in[1];
  *out_fd = out[0];
  *err_fd = err[0];
  return pid;
}

// Sets one of the two fields only, so the caller must preset exit_status to -1 and signal to 0.
void wait_exit(pid_t pid, process_result &result)
{
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
}

// Reads what one of the child's streams has; false at its end.
bool stream_drain(int fd, std::string &into)
{
  char buffer[65536];
  ssize_t got = read(fd, buffer, sizeof(buffer));
  if (got <= 0) {
    return false;
  }
  into.append(buffer, static_cast<size_t>(got));
  return true;
}

// Waits up to `millis` for output of the child and reads it; false once
// both streams have ended.
bool handle_read_some(process_handle &child, int millis)
{
  pollfd fds[2];
  int n = 0;
  if (child.out_fd >= 0) { fds[n++] = {child.out_fd, POLLIN, 0}; }
  if (child.err_fd >= 0) { fds[n++] = {child.err_fd, POLLIN, 0}; }
  if (n == 0) {
    return false;
  }
  // A timeout is not the end of the streams, so the answer is still true; callers check their
  // deadline themselves.
  if (poll(fds, n, millis) <= 0) {
    return true;
  }
  for (int i = 0; i < n; i++) {
    // A closed pipe may report only POLLHUP, and it takes a read to notice its end.
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
      continue;
    }
    bool is_out = fds[i].fd == child.out_fd;
    if (!stream_drain(fds[i].fd, is_out ? child.out : child.err)) {
      close(fds[i].fd);
      (is_out ? child.out_fd : child.err_fd) = -1;
    }
  }
  return true;
}

using deadline_point = std::chrono::time_point<std::chrono::steady_clock,
                                               std::chrono::duration<double>>;

deadline_point deadline_after(double seconds)
{
  return std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
}

// Part of a millisecond is cut off, so 0.7 ms left gives 0, which callers treat as expired.
long millis_left(deadline_point deadline)
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             deadline - std::chrono::steady_clock::now()).count();
}

}  // namespace

process_result process_run(const std::vector<std::string> &argv,
                           const std::string &input, double timeout_seconds,
                           const std::vector<std::string> &extra_env)
{
  // Only the parent's ends, in[1], out[0] and err[0], are filled in and used here.
  int in[2], out[2], err[2];
  pid_t pid = child_spawn(argv, extra_env, &in[1], &out[0], &err[0]);

  process_result result{-1, 0, "", ""};
  size_t written = 0;
  // With nothing to send, the child gets the end of its input at once.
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
    // An index of -1 means the stream is not polled in this round.
    int out_index = -1, err_index = -1, in_index = -1;
    if (out_open) { out_index = n; fds[n++] = {out[0], POLLIN, 0}; }
    if (err_open) { err_index = n; fds[n++] = {err[0], POLLIN, 0}; }
    if (in[1] >= 0) { in_index = n; fds[n++] = {in[1], POLLOUT, 0}; }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      // The output read so far is kept, and wait_exit then reports the signal, with exit_status
      // still -1.
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, n, static_cast<int>(left)) < 0) {
      continue;
    }
    auto drain = [&](int index, int fd, std::string &into, bool &open) {
      if (index >= 0 && (fds[index].revents & (POLLIN | POLLHUP | POLLERR))) {
        open = stream_drain(fd, into);
      }
    };
    drain(out_index, out[0], result.out, out_open);
    drain(err_index, err[0], result.err, err_open);
    if (in_index >= 0 && (fds[in_index].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(in[1], input.data() + written, input.size() - written);
      if (put > 0) {
        written += static_cast<size_t>(put);
      }
      // Closing tells the child that its input is complete. A failed write also ends the sending,
      // but the output is still collected.
      if (put <= 0 || written == input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
  }
  // Still open if time ran out or the child ended its output before taking all the input.
  if (in[1] >= 0) {
    close(in[1]);
  }
  close(out[0]);
  close(err[0]);

  wait_exit(pid, result);
  return result;
}

process_handle process_start(const std::vector<std::string> &argv,
                             const std::vector<std::string> &extra_env)
{
  process_handle child{-1, -1, -1, -1, "", "", 0};
  child.pid = child_spawn(argv, extra_env, &child.in_fd, &child.out_fd, &child.err_fd);
  return child;
}

void process_send(process_handle &child, const std::string &text)
{
  size_t written = 0;
  // Does nothing once process_finish has closed the input, and gives up quietly when a write
  // fails.
  while (child.in_fd >= 0 && written < text.size()) {
    ssize_t put = write(child.in_fd, text.data() + written, text.size() - written);
    if (put <= 0) {
      break;
    }
    written += static_cast<size_t>(put);
  }
}

bool process_wait_output(process_handle &child, const std::string &needle,
                         double timeout_seconds)
{
  deadline_point deadline = deadline_after(timeout_seconds);
  for (;;) {
    // Searching starts after the previous match: with "ok ok" received, two waits for "ok" move
    // out_seen to 2 and then to 5. Text from several reads is searched together, so a needle split
    // between them is found.
    size_t found = child.out.find(needle, child.out_seen);
    if (found != std::string::npos) {
      child.out_seen = found + needle.size();
      return true;
    }
    long left = millis_left(deadline);
    if (left <= 0 || !handle_read_some(child, static_cast<int>(left))) {
      return false;
    }
  }
}

process_result process_finish(process_handle &child, double timeout_seconds)
{
  // Ending the input lets a child that reads until the end finish by itself.
  if (child.in_fd >= 0) {
    close(child.in_fd);
    child.in_fd = -1;
  }
  deadline_point deadline = deadline_after(timeout_seconds);
  for (;;) {
    long left = millis_left(deadline);
    if (left <= 0) {
      kill(child.pid, SIGKILL);
      break;
    }
    if (!handle_read_some(child, static_cast<int>(left))) {
      break;
    }
  }
  for (int *fd : {&child.out_fd, &child.err_fd}) {
    if (*fd >= 0) {
      close(*fd);
      *fd = -1;
    }
  }
  // child.out holds everything since the start, including text already matched by
  // process_wait_output.
  process_result result{-1, 0, child.out, child.err};
  wait_exit(child.pid, result);
  return result;
}

std::string temp_dir_make()
{
  std::string pattern = "/tmp/qeltest.XXXXXX";
  // mkdtemp replaces the X's in place, so pattern becomes the real path. Removing the directory is
  // left to the caller.
  if (!mkdtemp(pattern.data())) {
    throw std::runtime_error("mkdtemp failed");
  }
  return pattern;
}

std::string file_read_all(const std::string &path)
{
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void file_write_all(const std::string &path, const std::string &content)
{
  // Opening truncates an existing file, and the data is flushed when the stream is destroyed on
  // return.
  std::ofstream out(path, std::ios::binary);
  out << content;
}
