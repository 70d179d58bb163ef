// Runs a program as a child process for tests: its standard input is fed
// from a text, its standard output and error are captured.
#pragma once

#include <string>
#include <vector>

struct process_result {
  int exit_status;   // exit status, or -1 when killed by a signal
  int signal;        // the signal that ended it, else 0
  std::string out;
  std::string err;
};

process_result process_run(const std::vector<std::string> &argv,
                           const std::string &input = "",
                           double timeout_seconds = 20.0,
                           const std::vector<std::string> &extra_env = {});

// A child that runs while the test talks to it: feed its standard input
// piece by piece and wait for texts on its standard output.
struct process_handle {
  int pid;
  int in_fd;
  int out_fd;
  int err_fd;
  std::string out;
  std::string err;
  size_t out_seen;  // process_wait_output searches from here
};

process_handle process_start(const std::vector<std::string> &argv,
                             const std::vector<std::string> &extra_env = {});
void process_send(process_handle &child, const std::string &text);
// Reads the child's output until `needle` appears behind what earlier waits
// found; false when the time runs out or the child's output ends first.
bool process_wait_output(process_handle &child, const std::string &needle,
                         double timeout_seconds = 10.0);
// Closes the child's standard input, collects the rest of its output and
// its exit; kills it when it does not end in time.
process_result process_finish(process_handle &child, double timeout_seconds = 10.0);

// A fresh empty folder under the system's temporary folder.
std::string temp_dir_make();
std::string file_read_all(const std::string &path);
void file_write_all(const std::string &path, const std::string &content);
