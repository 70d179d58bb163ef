// The real qelserver binary as a child process on a free port, for tests
// that talk to it over loopback TCP and through its console.
#pragma once

#include <string>
#include <vector>

#include "test_process.h"

extern const std::string server_path;
// What the server prints before its first prompt.
extern const std::string server_greeting;
extern const std::string server_intro;

struct running_server {
  process_handle child;
  int port;
};

// Started with the options and waiting at its first prompt; a started game
// loads its rulesets from the data path (by default the shipped data).
running_server server_start(const std::vector<std::string> &options,
                            const std::string &data_path = "");
// A server whose working folder is `dir`, where the files it names
// without a folder land; the arguments are shell words, and shell_first
// runs in the same shell before it (a ulimit, say).
running_server server_start_in(const std::string &dir, const std::string &arguments,
                               const std::string &shell_first = "");
// Waits for a whole line of the server's output.
bool wait_line(running_server &s, const std::string &line);
// The lines that the console printed for the command, prompts left out:
// everything up to the reply of an unknown command sent behind it.
std::vector<std::string> console_lines(running_server &s, const std::string &command);
