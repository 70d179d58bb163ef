// One peer of the game protocol: its socket, the bytes read and not yet
// decoded, the bytes encoded and not yet written, and what the server knows
// of the peer. The send path queues whole packets, writes them at once
// unless output is held, and waits a bounded time for a slow peer.
#pragma once

// The send side holds up to this many bytes; the read side never more than
// one packet's worth (MAX_LEN_PACKET, packets.h).
#define PKT_BUFFER_SIZE 40960

struct packet_buffer {
  int ndata;       // bytes held from the start of data
  int hold_count;  // nesting depth of held output (send side only)
  unsigned char data[PKT_BUFFER_SIZE];
};

struct connection {
  int sock;                  // -1 once closed
  int used;                  // the server's slot holds a live connection
  int first_packet_pending;  // the byte order is decided on the first header
  int old_byte_order;        // the peer writes integers low byte first
  int spare;
  packet_buffer buffer;         // read side
  packet_buffer output_buffer;  // send side
  char addr[32];
  char capability[512];
  int access_level;          // server only: console command level
  // Set when a flush to this peer timed out: later flushes do not wait for
  // it again until its socket takes data, so one peer that stops reading
  // cannot stall everyone else.
  int write_stalled;
};

using packet_close_callback_fn = void (*)(connection *pc);

// Empty buffers, no hold, no flags, on the given socket.
void connection_init(connection *pc, int sock);

// Bytes added (> 0), 0 when the read would block, -1 at end of input, on an
// error, or when the buffer already holds a whole packet's worth.
int read_socket_into_buffer(int sock, packet_buffer *buffer);

// Queues one encoded packet and, unless output is held, writes it. A packet
// that does not fit into the send buffer even after a flush closes the
// connection as lost. A null or closed connection takes nothing.
int connection_send_data(connection *pc, const unsigned char *data, int len);

// 0 when everything was written; -1 when the peer did not take it in time
// (the rest stays queued) or the connection failed (close callback called).
int flush_buffer_to_socket(connection *pc, packet_buffer *buffer);
void connection_flush(connection *pc);

// Whether the peer's capability list has the word; a missing connection has
// none. The words that change packet contents are tested on every write and
// read.
bool connection_has_capability(const connection *pc, const char *word);

void connection_hold_output(connection *pc);
void connection_release_output(connection *pc);

void set_packet_close_callback(packet_close_callback_fn callback);

// The patience of the send path for peers whose socket is full. Until the
// first renewal every wait may last the whole 2 seconds (the client, with
// its one peer). After it, all waits until the next renewal share one
// budget of 2 seconds: the server renews it at each pass of its network
// loop, so that peers that stop reading cost that pass 2 seconds at most,
// however many they are.
void connection_wait_budget_renew();
// While a wait lasts, the pending output of every connection of the table
// (unheld, on an open socket) goes out as its socket takes it: one select
// serves them all, and a reading peer is not kept waiting behind a stalled
// one. The server passes its slots.
void connection_wait_peers_set(connection *peers, int count);
void set_socket_nonblocking(int sock);
// Sends each packet at once instead of batching small writes.
void set_socket_nodelay(int sock);
