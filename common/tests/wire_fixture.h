// Two connection records on the ends of a real loopback TCP pair: the
// "client" writes, the "server" reads as the server's network loop does,
// and every log line is captured.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "connection.h"
#include "packets.h"

class WireTest : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh pair: the server end is non-blocking and waits for its first
  // header, as after an accept.
  void pair_open();
  void pair_close();

  void client_write(const std::vector<unsigned char> &bytes);
  // One read of the server end after waiting for data; its result.
  int server_read();
  // Reads until the server end holds at least `count` bytes.
  void server_read_until(int count);
  // Decodes the first packet through `fields` installed as the decoder of
  // `type`; false when no packet was complete.
  bool server_decode(int type, const std::function<void(packet_iter &)> &fields);

  std::vector<std::string> logs_take();

  // Both ends know the peer by the same list of words.
  void caps_set(const char *caps);
  // Whatever the client end wrote, as the server end receives it: at least
  // `count` bytes, taken out of its buffer.
  std::vector<unsigned char> raw(size_t count);
  // The bytes one write queued, held back from the socket.
  int held_bytes(const std::function<void()> &write);

  connection *client;
  connection *server;
};
