/*
 * Plays server traffic into the client core within one process. A writer callback encodes packets
 * into a queue connection, whose bytes are then copied piecewise into server_connection's input
 * buffer and dispatched.
 */
#include "client_feed.h"

#include <cstring>

#include "capability.h"
#include "clinet.h"
#include "packets.h"
#include "packets_generic.h"
#include "support.h"

void client_receives_bytes(const unsigned char *data, size_t size)
{
  packet_buffer &in = server_connection.buffer;
  // Leftovers of an earlier feed would otherwise be read as the start of this one.
  in.ndata = 0;
  size_t at = 0;
  while (at < size) {
    size_t take = MAX_LEN_PACKET - in.ndata;
    if (take == 0) {
      break;  // the reader takes this for a lost connection
    }
    take = take < size - at ? take : size - at;
    memcpy(in.data + in.ndata, data + at, take);
    in.ndata += static_cast<int>(take);
    at += take;
    server_packets_handle();
  }
  in.ndata = 0;
}

void client_receives(const std::function<void(connection *pc)> &write)
{
  // One queue serves every call, so the write callback must not call client_receives itself.
  static connection queue;
  // Held output on a socket that is never written: the encoders only queue.
  connection_init(&queue, 0);
  queue.output_buffer.hold_count = 1;
  safe_strcpy_array(queue.capability, own_capabilities);
  write(&queue);
  // Both ends get the same capability string, so that encoder and decoder agree on the packet
  // layout.
  safe_strcpy_array(server_connection.capability, own_capabilities);
  client_receives_bytes(queue.output_buffer.data, queue.output_buffer.ndata);
}

void client_receives_message(int type, const char *text, int x, int y, int event)
{
  generic_message_packet message = {};
  safe_strcpy_array(message.message, text);
  message.x = x;
  message.y = y;
  message.event = event;
  client_receives(
      [&](connection *pc) { write_packet_generic_message(pc, type, &message); });
}
