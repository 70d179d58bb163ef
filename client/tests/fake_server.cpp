/*
 * Plays the server's side of a connection in the same thread as the client under test. The
 * listener comes first, then a client connects and is accepted into server.pc, which the read and
 * send helpers use. client_pump then lets the client take in what was sent. Hanging up closes only
 * the socket, while stopping also frees the connection and closes the listener.
 */
#include "fake_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "capability.h"
#include "clinet.h"
#include "join_client.h"
#include "mem.h"
#include "packets.h"
#include "test_socket.h"

fake_server fake_server_start()
{
  fake_server server;
  server.listener = loopback_listen(&server.port);
  return server;
}

void fake_server_connect_client(fake_server &server, const char *name)
{
  char reason[256] = "";
  // The listener's backlog takes the connection before the accept below.
  if (server_connect(name, "127.0.0.1", server.port, reason, sizeof(reason)) != 0) {
    throw std::runtime_error(std::string("server_connect failed: ") + reason);
  }
  // The connection is already queued, so no wait is needed.
  if (!fake_server_accept(server, 0)) {
    throw std::runtime_error("accept failed");
  }
}

bool fake_server_accept(fake_server &server, int millis)
{
  if (millis > 0 && !socket_wait_readable(server.listener, millis)) {
    return false;
  }
  int sock = accept(server.listener, nullptr, nullptr);
  if (sock < 0) {
    return false;
  }
  int on = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  // A connection taken before goes.
  fake_server_hang_up(server);
  // Hanging up leaves the old structure allocated, so it is freed here; on the first accept the
  // pointer is null and free does nothing.
  free(server.pc);
  server.pc = static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)));
  connection_init(server.pc, sock);
  server.pc->used = 1;
  return true;
}

std::vector<unsigned char> fake_server_raw(fake_server &server, size_t count, int millis)
{
  test_client reader = {server.pc, {}, {}};
  return client_raw(reader, count, millis);
}

std::vector<unsigned char> join_request_bytes(const std::string &name)
{
  std::vector<unsigned char> body = {PKT_JOIN_REQUEST};
  auto text = [&body](const std::string &t) {
    body.insert(body.end(), t.begin(), t.end());
    body.push_back(0);
  };
  auto u32 = [&body](unsigned value) {
    // Highest byte first: 11 becomes 0, 0, 0, 11.
    for (int shift : {24, 16, 8, 0}) {
      body.push_back(static_cast<unsigned char>(value >> shift));
    }
  };
  // The name goes in twice, cut to 9 characters here and to 31 further down, so a longer name
  // differs between the two fields.
  text(name.substr(0, 9));
  u32(1);
  u32(11);
  u32(4);
  text(own_capabilities);
  text(name.substr(0, 31));
  text("");
  // The length counts its own two bytes and goes in front, high byte first: a size of 300 gives 1
  // and 44.
  size_t size = body.size() + 2;
  body.insert(body.begin(), {static_cast<unsigned char>(size >> 8),
                             static_cast<unsigned char>(size & 0xff)});
  return body;
}

void fake_server_hang_up(fake_server &server)
{
  if (server.pc && server.pc->sock >= 0) {
    close(server.pc->sock);
    // The -1 marks the socket as closed, so a second hang-up or a later stop doesn't close a
    // reused descriptor.
    server.pc->sock = -1;
  }
}

void fake_server_stop(fake_server &server)
{
  fake_server_hang_up(server);
  free(server.pc);
  server.pc = nullptr;
  if (server.listener >= 0) {
    close(server.listener);
    server.listener = -1;
  }
}

void *fake_server_next_packet(fake_server &server, int *type, int millis)
{
  test_client reader = {server.pc, {}, {}};
  return client_next_packet(reader, type, millis);
}

void fake_server_send_bytes(fake_server &server, const std::vector<unsigned char> &bytes)
{
  connection_send_data(server.pc, bytes.data(), static_cast<int>(bytes.size()));
}

void client_pump(int millis)
{
  // The server side writes before the pump runs, so once the first bytes
  // are there the rest follow at once.
  int wait = millis;
  // The socket is tested anew each round, because handling input can close it.
  while (server_connection.sock >= 0 && socket_wait_readable(server_connection.sock, wait)) {
    client_read_server_input(server_connection.sock);
    // After the first read, 50 ms of silence ends the pump, so a long millis is spent in full only
    // when nothing arrives.
    wait = 50;
  }
}

void client_connection_reset()
{
  if (server_connection.sock >= 0) {
    close(server_connection.sock);
    server_connection.sock = -1;
  }
}
