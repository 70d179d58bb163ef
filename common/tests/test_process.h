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

// A fresh empty folder under the system's temporary folder.
std::string temp_dir_make();
std::string file_read_all(const std::string &path);
void file_write_all(const std::string &path, const std::string &content);
