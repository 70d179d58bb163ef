// Packets written by the real encoders into one byte stream, as a server
// with this program's capabilities would send them, for the client
// benchmarks that replay a game.
#pragma once

#include <functional>
#include <vector>

#include "capability.h"
#include "connection.h"
#include "support.h"

struct packet_recorder {
  connection pc;
  std::vector<unsigned char> stream;
  int packets = 0;

  packet_recorder()
  {
    connection_init(&pc, 0);
    pc.output_buffer.hold_count = 1;
    safe_strcpy_array(pc.capability, own_capabilities);
  }
  // Each encoder's packet goes from the held output into the stream.
  void add(const std::function<void(connection *)> &write)
  {
    write(&pc);
    stream.insert(stream.end(), pc.output_buffer.data,
                  pc.output_buffer.data + pc.output_buffer.ndata);
    pc.output_buffer.ndata = 0;
    packets++;
  }
};
