#include "connection.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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

using steady = std::chrono::steady_clock;

// The waits' patience: each wait its own 2 seconds until a loop renews the
// budget; from then on the waits between two renewals share one deadline,
// set by the first of them.
struct write_wait_budget {
  bool shared = false;
  bool running = false;
  steady::time_point deadline;
};

write_wait_budget wait_budget;
connection *wait_peers = nullptr;
int wait_peer_count = 0;

steady::time_point wait_deadline(const connection *pc)
{
  steady::time_point now = steady::now();
  // A peer that let a whole wait pass is only looked at, not waited for.
  if (pc->write_stalled) {
    return now;
  }
  constexpr steady::duration patience = std::chrono::seconds(WRITE_WAIT_SECONDS);
  if (!wait_budget.shared) {
    return now + patience;
  }
  if (!wait_budget.running) {
    wait_budget.running = true;
    wait_budget.deadline = now + patience;
  }
  return wait_budget.deadline;
}

timeval time_left(steady::time_point deadline)
{
  steady::duration left = std::max(deadline - steady::now(), steady::duration::zero());
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
  return timeval{static_cast<time_t>(micros / 1000000),
                 static_cast<suseconds_t>(micros % 1000000)};
}

enum write_result { WRITE_DONE, WRITE_FULL, WRITE_FAILED };

// Writes the buffer from *sent on while the socket takes it; the written
// bytes stay in the buffer for the caller to drop. The write never blocks,
// so that the bounded waits stay the only ones: a wait before every write
// would also cost a system call per 4096 bytes.
write_result buffer_write_from(const connection *pc, const packet_buffer *buffer,
                               int *sent)
{
  while (*sent < buffer->ndata) {
    int chunk = std::min(buffer->ndata - *sent, MAX_LEN_PACKET);
    ssize_t put = send(pc->sock, buffer->data + *sent, chunk,
                       MSG_DONTWAIT | MSG_NOSIGNAL);
    if (put > 0) {
      *sent += static_cast<int>(put);
    } else {
      return put < 0 && !would_block(errno) ? WRITE_FAILED : WRITE_FULL;
    }
  }
  return WRITE_DONE;
}

void buffer_drop_front(packet_buffer *buffer, int count)
{
  memmove(buffer->data, buffer->data + count, buffer->ndata - count);
  buffer->ndata -= count;
}

// Output that the loop's next flush, or a wait, may write out now.
bool peer_output_waiting(const connection *peer)
{
  return peer->sock >= 0 && peer->output_buffer.ndata > 0
         && peer->output_buffer.hold_count <= 0;
}

// What a peer's socket takes now, without waiting for it.
void peer_output_write(connection *peer)
{
  int sent = 0;
  if (buffer_write_from(peer, &peer->output_buffer, &sent) == WRITE_FAILED) {
    connection_lost(peer);
    return;
  }
  buffer_drop_front(&peer->output_buffer, sent);
  if (sent > 0) {
    peer->write_stalled = 0;
  }
}

// Waits for pc's socket to take data: 1 writable, 0 the wait's time ran out
// (or select failed), -1 exception on the socket. Meanwhile the other
// peers' pending output goes out as their sockets take it.
int socket_wait_writable(connection *pc)
{
  steady::time_point deadline = wait_deadline(pc);
  for (;;) {
    fd_set writefs, exceptfs;
    FD_ZERO(&writefs);
    FD_ZERO(&exceptfs);
    FD_SET(pc->sock, &writefs);
    FD_SET(pc->sock, &exceptfs);
    int width = pc->sock + 1;
    for (int i = 0; i < wait_peer_count; i++) {
      const connection *peer = &wait_peers[i];
      if (peer != pc && peer_output_waiting(peer)) {
        FD_SET(peer->sock, &writefs);
        width = std::max(width, peer->sock + 1);
      }
    }
    timeval tv = time_left(deadline);
    int ready = select(width, nullptr, &writefs, &exceptfs, &tv);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0) {
      return 0;
    }
    if (FD_ISSET(pc->sock, &exceptfs)) {
      return -1;
    }
    for (int i = 0; i < wait_peer_count; i++) {
      connection *peer = &wait_peers[i];
      if (peer != pc && peer_output_waiting(peer) && FD_ISSET(peer->sock, &writefs)) {
        peer_output_write(peer);
      }
    }
    if (FD_ISSET(pc->sock, &writefs)) {
      return 1;
    }
  }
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
  for (;;) {
    write_result written = buffer_write_from(pc, buffer, &sent);
    if (written == WRITE_DONE) {
      buffer->ndata = 0;
      pc->write_stalled = 0;
      return 0;
    }
    int ready = written == WRITE_FAILED ? -1 : socket_wait_writable(pc);
    if (ready == 0) {
      buffer_drop_front(buffer, sent);
      pc->write_stalled = 1;
      return -1;
    }
    if (ready < 0) {
      connection_lost(pc);
      return -1;
    }
  }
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

void connection_wait_budget_renew()
{
  wait_budget.shared = true;
  wait_budget.running = false;
}

void connection_wait_peers_set(connection *peers, int count)
{
  wait_peers = peers;
  wait_peer_count = count;
}

void set_socket_nodelay(int sock)
{
  // Packets are small and a request's answer is often several of them: left
  // to wait for the peer's delayed acknowledgement, every second packet of an
  // answer would arrive some 40 ms late.
  int on = 1;
  if (setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on)) == -1) {
    log_message(LOG_VERBOSE, "TCP_NODELAY failed: %s", error_text(errno));
  }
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
