// A web server for the directory list's tests: it listens on loopback,
// reads each request up to its empty line and answers with a fixed page,
// then closes; a silent one reads and never answers. It runs in a thread
// of its own, since the fetch blocks the test's thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct http_stub {
  int listener = -1;
  int port = 0;
  std::string page;
  bool silent = false;
  std::atomic<bool> stopping{false};
  std::mutex lock;
  std::vector<std::string> requests;  // as they arrived, whole
  std::thread server;
};

void http_stub_start(http_stub &stub, const std::string &page, bool silent = false);
// Stops the thread and closes every socket; returns the requests.
std::vector<std::string> http_stub_stop(http_stub &stub);

// One table row of the directory's page, as the directory writes it.
std::string directory_row(const std::string &name, const std::string &port,
                          const std::string &version, const std::string &status,
                          const std::string &players, const std::string &comment);
