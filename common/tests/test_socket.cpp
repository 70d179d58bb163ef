#include "test_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

sockaddr_in loopback_address(int port)
{
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

}  // namespace

int loopback_listen(int *port)
{
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = loopback_address(0);
  if (sock < 0 || bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
      || listen(sock, 64) != 0) {
    throw std::runtime_error("loopback listen failed");
  }
  socklen_t len = sizeof(address);
  // Port 0 was only a request for a free port, so the real number has to be read back after bind.
  getsockname(sock, reinterpret_cast<sockaddr *>(&address), &len);
  *port = ntohs(address.sin_port);
  return sock;
}

int loopback_connect(int port)
{
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = loopback_address(port);
  if (connect(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
    close(sock);
    return -1;
  }
  return sock;
}

void loopback_pair(int *client, int *server)
{
  int port;
  // Connecting before accept does not block, because the system completes the handshake in the
  // listen queue.
  int listener = loopback_listen(&port);
  *client = loopback_connect(port);
  *server = accept(listener, nullptr, nullptr);
  close(listener);
  if (*client < 0 || *server < 0) {
    throw std::runtime_error("loopback pair failed");
  }
}

int loopback_free_port()
{
  int port;
  close(loopback_listen(&port));
  return port;
}

bool socket_wait_readable(int sock, int millis)
{
  pollfd fd = {sock, POLLIN, 0};
  return poll(&fd, 1, millis) > 0;
}
