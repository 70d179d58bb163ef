#include "connection.h"

#include <fcntl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "capability.h"
#include "log.h"
#include "packets.h"
#include "support.h"

namespace {

// How long a flush waits for a peer that does not take data.
constexpr int WRITE_WAIT_SECONDS = 2;

packet_close_callback_fn packet_close_callback = nullptr;

void connection_lost(connection *pc)
{
  if (packet_close_callback) {
    packet_close_callback(pc);
  }
}

bool connection_is_closed(const connection *pc)
{
  return pc->sock < 0;
}

int buffer_room(const packet_buffer *buffer)
{
  return PKT_BUFFER_SIZE - buffer->ndata;
}

void buffer_append(packet_buffer *buffer, const unsigned char *data, int len)
{
  memcpy(buffer->data + buffer->ndata, data, len);
  buffer->ndata += len;
}

// Dropping a packet silently would let the peer's picture of the game drift
// from ours; losing the connection is recoverable by reconnecting.
void connection_overflowed(connection *pc)
{
  log_message(LOG_NORMAL, "Send buffer to %s is full: closing the connection.",
              pc->addr);
  connection_lost(pc);
}

bool would_block(int error)
{
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// 1 writable, 0 timed out (or select failed), -1 exception on the socket.
int socket_wait_writable(int sock, int seconds)
{
  fd_set writefs, exceptfs;
  FD_ZERO(&writefs);
  FD_ZERO(&exceptfs);
  FD_SET(sock, &writefs);
  FD_SET(sock, &exceptfs);
  timeval tv = {seconds, 0};
  if (select(sock + 1, nullptr, &writefs, &exceptfs, &tv) <= 0) {
    return 0;
  }
  return FD_ISSET(sock, &exceptfs) ? -1 : 1;
}

}  // namespace

void connection_init(connection *pc, int sock)
{
  pc->sock = sock;
  pc->used = 0;
  pc->first_packet_pending = 0;
  pc->old_byte_order = 0;
  pc->spare = 0;
  pc->buffer.ndata = 0;
  pc->buffer.hold_count = 0;
  pc->output_buffer.ndata = 0;
  pc->output_buffer.hold_count = 0;
  pc->addr[0] = '\0';
  pc->capability[0] = '\0';
  pc->access_level = 0;
  pc->write_stalled = 0;
}

int read_socket_into_buffer(int sock, packet_buffer *buffer)
{
  // Asking for 0 bytes when a whole packet's worth is held reads as end of
  // input: a peer that announces a longer packet is treated as lost.
  ssize_t got = read(sock, buffer->data + buffer->ndata,
                     MAX_LEN_PACKET - buffer->ndata);
  if (got > 0) {
    buffer->ndata += static_cast<int>(got);
    return static_cast<int>(got);
  }
  if (got < 0 && would_block(errno)) {
    return 0;
  }
  return -1;
}

int connection_send_data(connection *pc, const unsigned char *data, int len)
{
  if (!pc || connection_is_closed(pc)) {
    return 0;
  }
  packet_buffer *out = &pc->output_buffer;
  bool held = out->hold_count > 0;
  // Held output is flushed early only to make room; unheld output keeps the
  // order by writing what waits first.
  if (out->ndata > 0 && (!held || buffer_room(out) < len)) {
    flush_buffer_to_socket(pc, out);
    if (connection_is_closed(pc)) {
      return 0;
    }
  }
  if (buffer_room(out) < len) {
    connection_overflowed(pc);
    return 0;
  }
  buffer_append(out, data, len);
  if (!held) {
    flush_buffer_to_socket(pc, out);
  }
  return 0;
}

int flush_buffer_to_socket(connection *pc, packet_buffer *buffer)
{
  if (connection_is_closed(pc)) {
    return -1;
  }
  int sent = 0;
  while (sent < buffer->ndata) {
    // Write first and wait only when the socket is full: a wait before
    // every write would cost a system call per 4096 bytes. The write never
    // blocks, so the wait below stays the only one, and bounded.
    int chunk = std::min(buffer->ndata - sent, MAX_LEN_PACKET);
    ssize_t put = send(pc->sock, buffer->data + sent, chunk,
                       MSG_DONTWAIT | MSG_NOSIGNAL);
    if (put > 0) {
      sent += static_cast<int>(put);
      continue;
    }
    if (put < 0 && !would_block(errno)) {
      connection_lost(pc);
      return -1;
    }
    int ready = socket_wait_writable(
        pc->sock, pc->write_stalled ? 0 : WRITE_WAIT_SECONDS);
    if (ready == 0) {
      memmove(buffer->data, buffer->data + sent, buffer->ndata - sent);
      buffer->ndata -= sent;
      pc->write_stalled = 1;
      return -1;
    }
    if (ready < 0) {
      connection_lost(pc);
      return -1;
    }
  }
  buffer->ndata = 0;
  pc->write_stalled = 0;
  return 0;
}

void connection_flush(connection *pc)
{
  if (pc && pc->output_buffer.ndata > 0) {
    flush_buffer_to_socket(pc, &pc->output_buffer);
  }
}

bool connection_has_capability(const connection *pc, const char *word)
{
  return pc && capability_in_list(word, pc->capability);
}

void connection_hold_output(connection *pc)
{
  if (pc) {
    pc->output_buffer.hold_count++;
  }
}

void connection_release_output(connection *pc)
{
  if (pc) {
    pc->output_buffer.hold_count--;
    if (pc->output_buffer.hold_count == 0) {
      connection_flush(pc);
    }
  }
}

void set_packet_close_callback(packet_close_callback_fn callback)
{
  packet_close_callback = callback;
}

void set_socket_nonblocking(int sock)
{
  int flags = fcntl(sock, F_GETFL);
  if (flags == -1) {
    log_message(LOG_NORMAL, "fcntl F_GETFL failed: %s", error_text(errno));
    // The descriptor's other flags are unknown; non-blocking is what counts.
    flags = 0;
  }
  if (fcntl(sock, F_SETFL, flags | O_NONBLOCK) == -1) {
    log_message(LOG_NORMAL, "fcntl F_SETFL failed: %s", error_text(errno));
  }
}
