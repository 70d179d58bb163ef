/*
 * Serves clients one after another from a single accept loop in the stub's thread. http_stub_start
 * fills in the page, the silent flag and the listener before that thread exists, so they need no
 * lock; the request list is guarded by one. The atomic stopping flag ends both the loop and a
 * half-read request, and http_stub_stop joins the thread before it closes the listener.
 */
#include "http_stub.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "test_socket.h"

namespace {

bool readable(int sock, int millis)
{
  pollfd entry = {sock, POLLIN, 0};
  return poll(&entry, 1, millis) > 0;
}

std::string request_read(http_stub &stub, int sock)
{
  std::string request;
  char chunk[1024];
  while (!stub.stopping && request.find("\r\n\r\n") == std::string::npos) {
    // Waits 50 ms at a time, so a client that sends nothing cannot keep http_stub_stop waiting for
    // long.
    if (!readable(sock, 50)) {
      continue;
    }
    ssize_t got = recv(sock, chunk, sizeof(chunk), 0);
    if (got <= 0) {
      break;
    }
    request.append(chunk, static_cast<size_t>(got));
  }
  return request;
}

void page_send(int sock, const std::string &page)
{
  size_t sent = 0;
  while (sent < page.size()) {
    // send may take only part of the page, hence the offset. Without MSG_NOSIGNAL, a client that
    // hung up early could end the test program with SIGPIPE.
    ssize_t n = send(sock, page.data() + sent, page.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      return;
    }
    sent += static_cast<size_t>(n);
  }
}

void serve(http_stub &stub)
{
  std::vector<int> held;
  while (!stub.stopping) {
    if (!readable(stub.listener, 50)) {
      continue;
    }
    int sock = accept(stub.listener, nullptr, nullptr);
    if (sock < 0) {
      continue;
    }
    std::string request = request_read(stub, sock);
    {
      std::lock_guard<std::mutex> guard(stub.lock);
      stub.requests.push_back(request);
    }
    if (stub.silent) {
      // Kept open until the loop ends: closing it now would show the client an end of data instead
      // of silence.
      held.push_back(sock);
      continue;
    }
    page_send(sock, stub.page);
    close(sock);
  }
  for (int sock : held) {
    close(sock);
  }
}

}  // namespace

void http_stub_start(http_stub &stub, const std::string &page, bool silent)
{
  stub.page = page;
  stub.silent = silent;
  stub.listener = loopback_listen(&stub.port);
  stub.server = std::thread(serve, std::ref(stub));
}

std::vector<std::string> http_stub_stop(http_stub &stub)
{
  stub.stopping = true;
  if (stub.server.joinable()) {
    stub.server.join();
  }
  if (stub.listener >= 0) {
    close(stub.listener);
    stub.listener = -1;
  }
  std::lock_guard<std::mutex> guard(stub.lock);
  return stub.requests;
}

std::string directory_row(const std::string &name, const std::string &port,
                          const std::string &version, const std::string &status,
                          const std::string &players, const std::string &comment)
{
  return "<TR BGCOLOR=\"#ffffff\"><TD><a href=\"http://" + name + "\">" + name + "</a></TD><TD>" +
         port + "</TD><TD>" + version + "</TD><TD>" + status + "</TD><TD>" + players +
         "</TD><TD>" + comment + "</TD></TR>\n";
}
