/*
 * Runs the real server as a child process on a free loopback port and works its console. Both
 * start functions return once the introduction has appeared, and the other two then read on from
 * there in the child's output.
 */
#include "server_process.h"

#include <sstream>
#include <stdexcept>

#include "test_socket.h"

const std::string server_path = QELSERVER_PATH;
const std::string server_greeting =
    "This is the server for Marovan version 1.11.4\n"
    "You can learn a lot about Marovan at http://qel.invalid/\n";
// Ends with the prompt, so seeing it means that the console is ready for a command.
const std::string server_intro = "\nFor introductory help, type 'help'.\n> ";

// Another test may take the port between the look and the server's bind:
// then try another one.
running_server server_start(const std::vector<std::string> &options,
                            const std::string &data_path)
{
  std::string path = "MAROVAN_PATH=" + (data_path.empty() ? QEL_DATA_DIR : data_path);
  for (int attempt = 0; attempt < 5; attempt++) {
    int port = loopback_free_port();
    std::vector<std::string> argv = {server_path, "--port", std::to_string(port)};
    argv.insert(argv.end(), options.begin(), options.end());
    running_server started = {process_start(argv, {path}), port};
    if (process_wait_output(started.child, server_intro)) {
      return started;
    }
    // A child that did not get ready is ended before the next port is tried.
    process_finish(started.child);
  }
  throw std::runtime_error("the server did not start");
}

// `shell_first` is put straight before the cd, so it needs its own separator at the end, and `dir`
// must not contain a single quote. With exec the server takes the shell's place, so the child is
// the server itself.
running_server server_start_in(const std::string &dir, const std::string &arguments,
                               const std::string &shell_first)
{
  for (int attempt = 0; attempt < 5; attempt++) {
    int port = loopback_free_port();
    std::string command = shell_first + "cd '" + dir + "' && exec '" + server_path + "' --port " +
                          std::to_string(port) + " " + arguments;
    running_server started = {
        process_start({"/bin/sh", "-c", command},
                      {std::string("MAROVAN_PATH=") + QEL_DATA_DIR}),
        port};
    if (process_wait_output(started.child, server_intro)) {
      return started;
    }
    process_finish(started.child);
  }
  throw std::runtime_error("the server did not start");
}

bool wait_line(running_server &s, const std::string &line)
{
  return process_wait_output(s.child, line + "\n");
}

std::vector<std::string> console_lines(running_server &s, const std::string &command)
{
  size_t from = s.child.out_seen;
  // The unknown command xyz marks the end: its reply shows that the real command has finished,
  // even one that prints nothing.
  process_send(s.child, command + "\nxyz\n");
  if (!process_wait_output(s.child, "Unknown command.  Try 'help'.\n")) {
    return {"<no reply to " + command + ">"};
  }
  std::istringstream out(s.child.out.substr(from, s.child.out_seen - from));
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) {
    for (const std::string prompt : {"> ", "999 > "}) {
      while (line.rfind(prompt, 0) == 0) {
        line.erase(0, prompt.size());
      }
    }
    lines.push_back(line);
  }
  lines.pop_back();  // the unknown command's reply
  return lines;
}
