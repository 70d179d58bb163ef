// A timed command: the processor time qelserver uses over 30 seconds with
// 32 idle connected clients and a console that stays open.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_process.h"
#include "test_socket.h"

namespace {

// User plus system time of a process, in seconds.
double process_cpu_seconds(int pid)
{
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses.
  std::istringstream fields(content.substr(content.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; i++) {
    if (i == 14) {
      utime = std::stoull(field);
    } else if (i == 15) {
      stime = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char **argv)
{
  int seconds = argc > 1 ? std::stoi(argv[1]) : 30;
  int port = loopback_free_port();
  process_handle child = process_start({QELSERVER_PATH, "--port", std::to_string(port)});
  if (!process_wait_output(child, "For introductory help, type 'help'.\n")) {
    fprintf(stderr, "qelserver did not start\n");
    return 1;
  }
  std::vector<int> clients;
  for (int i = 0; i < 32; i++) {
    clients.push_back(loopback_connect(port));
  }
  sleep(1);
  double before = process_cpu_seconds(child.pid);
  sleep(seconds);
  double used = process_cpu_seconds(child.pid) - before;
  process_send(child, "quit\n");
  process_finish(child);
  for (int sock : clients) {
    close(sock);
  }
  printf("bench_server_idle: 32 idle connections, %d s: %.3f s of processor time, "
         "%.3f%% of one core\n",
         seconds, used, 100.0 * used / seconds);
  return 0;
}
