#include "sernet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "connecthand.h"
#include "console.h"
#include "dispatch.h"
#include "game.h"
#include "log.h"
#include "meta.h"
#include "packets.h"
#include "srv_main.h"
#include "stdinhand.h"
#include "support.h"

connection connections[MAX_NUM_CONNECTIONS];
int listen_socket = -1;
int new_connection_level = 1;    // info
int first_connection_level = 1;  // info
int turn_end_requested = 0;

namespace {

constexpr int LISTEN_BACKLOG = 32;
constexpr int CONSOLE_READ_SIZE = 512;
// A console line keeps at most this many characters; the rest of a longer
// line is dropped.
constexpr int MAX_LEN_CONSOLE_LINE = 511;

struct console_input {
  // Cleared at end of input: standard input would stay readable for ever
  // and the clients would never be read again.
  bool watched = true;
  char line[MAX_LEN_CONSOLE_LINE + 1];
  int len = 0;
};

console_input console;

// Connections lost and not finished yet, by slot.
struct lost_connections {
  bool pending[MAX_NUM_CONNECTIONS];
  int count;
  bool finishing;
};

lost_connections losses;

// The slot of a record of the table, or -1 for any other record (a test's
// own peer, say).
int connection_slot_of(const connection *pc)
{
  for (int i = 0; i < MAX_NUM_CONNECTIONS; i++) {
    if (pc == &connections[i]) {
      return i;
    }
  }
  return -1;
}

void loss_forget(int slot)
{
  if (slot >= 0 && losses.pending[slot]) {
    losses.pending[slot] = false;
    losses.count--;
  }
}

struct select_sets {
  fd_set readfs;
  fd_set writefs;
  fd_set exceptfs;
  int width;
};

void turn_start_follow_clock()
{
  if (game.timeout == 0) {
    game.turn_start = time(nullptr);
  }
}

bool turn_timeout_passed()
{
  return game.timeout != 0 && time(nullptr) > game.turn_start + game.timeout;
}

// Output that could not be written stays queued until the peer takes it;
// the loop then finishes the flush without making anyone wait.
bool connection_output_pending(const connection *pc)
{
  return pc->output_buffer.ndata > 0 && pc->output_buffer.hold_count <= 0;
}

void select_sets_build(select_sets *sets)
{
  FD_ZERO(&sets->readfs);
  FD_ZERO(&sets->writefs);
  FD_ZERO(&sets->exceptfs);
  if (console.watched) {
    FD_SET(0, &sets->readfs);
  }
  FD_SET(listen_socket, &sets->readfs);
  FD_SET(listen_socket, &sets->exceptfs);
  int highest = listen_socket;
  for (const connection &pc : connections) {
    if (!pc.used || pc.sock < 0) {
      continue;
    }
    FD_SET(pc.sock, &sets->readfs);
    FD_SET(pc.sock, &sets->exceptfs);
    if (connection_output_pending(&pc)) {
      FD_SET(pc.sock, &sets->writefs);
    }
    highest = std::max(highest, pc.sock);
  }
  sets->width = highest + 1;
}

void console_line_execute()
{
  console.line[console.len] = '\0';
  console.len = 0;
  command_line_execute(nullptr, console.line);
  // Between turns that wait for nobody the loop never prompts, and the
  // prompt is what flushes: the reply must reach the operator now.
  console_flush();
  connection_losses_finish();
}

// Every complete line is a command of its own; a partial line waits for the
// rest, or for the end of input.
void console_input_read()
{
  char chunk[CONSOLE_READ_SIZE];
  ssize_t got = read(0, chunk, sizeof(chunk));
  if (got < 0) {
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
      return;
    }
    log_message(LOG_FATAL, "read from stdin failed");
    fatal_exit();
  }
  if (got == 0) {
    console.watched = false;
    if (console.len > 0) {
      console_prompt_cleared();
      console_line_execute();
    }
    return;
  }
  for (ssize_t i = 0; i < got; i++) {
    if (chunk[i] == '\n') {
      // The typed newline ended the prompt's line.
      console_prompt_cleared();
      console_line_execute();
    } else if (console.len < MAX_LEN_CONSOLE_LINE) {
      console.line[console.len++] = chunk[i];
    }
  }
}

// A packet of an unknown type is dropped without a record; the packets
// behind it are complete too and must not wait for the peer's next write.
void connection_packets_dispatch(connection *pc)
{
  // A connection lost in a handler has a closed socket and, once its steps
  // ran, a free slot; what it sent after that packet goes unheard.
  while (pc->used && pc->sock >= 0) {
    int before = pc->buffer.ndata;
    int type;
    void *packet = connection_next_packet(pc, &type);
    if (packet) {
      dispatch_client_packet(pc, packet, type);
      if (losses.count > 0) {
        connection_losses_finish();
      }
    } else if (pc->buffer.ndata == before) {
      return;
    }
  }
}

// A socket of the sets that is still open: a loss earlier in the pass
// closes it.
bool connection_ready(const connection *pc, const fd_set *set)
{
  return pc->used && pc->sock >= 0 && FD_ISSET(pc->sock, set);
}

void connections_read(const select_sets *sets)
{
  for (connection &pc : connections) {
    if (!connection_ready(&pc, &sets->readfs)) {
      continue;
    }
    if (read_socket_into_buffer(pc.sock, &pc.buffer) < 0) {
      connection_closed_callback(&pc);
      connection_losses_finish();
      continue;
    }
    connection_packets_dispatch(&pc);
  }
}

// Handles what select reported; false when nothing could be handled.
bool select_result_handle(int ready, const select_sets *sets)
{
  turn_start_follow_clock();
  if (ready < 0 || FD_ISSET(listen_socket, &sets->exceptfs)) {
    return false;
  }
  if (FD_ISSET(listen_socket, &sets->readfs)) {
    log_message(LOG_VERBOSE, "got new connection");
    if (connection_accept(listen_socket) == -1) {
      log_message(LOG_NORMAL, "failed accepting connection");
    }
  }
  for (connection &pc : connections) {
    if (connection_ready(&pc, &sets->exceptfs)) {
      log_message(LOG_VERBOSE, "cut freaky player");
      connection_closed_callback(&pc);
    }
  }
  for (connection &pc : connections) {
    if (connection_ready(&pc, &sets->writefs)) {
      connection_flush(&pc);
    }
  }
  connection_losses_finish();
  // A console line is handled alone in its pass.
  if (console.watched && FD_ISSET(0, &sets->readfs)) {
    console_input_read();
  } else {
    connections_read(sets);
  }
  return true;
}

void peer_address_text(const sockaddr_in *peer, char *text, size_t size)
{
  // A numeric address: a reverse look-up could stall the whole server.
  if (!inet_ntop(AF_INET, &peer->sin_addr, text, size)) {
    safe_strlcpy(text, "", size);
  }
}

}  // namespace

void connection_slots_reset()
{
  for (connection &pc : connections) {
    pc.used = 0;
    pc.sock = -1;
    pc.buffer.ndata = 0;
  }
  losses = {};
}

void listen_socket_open()
{
  signal(SIGPIPE, SIG_IGN);

  listen_socket = socket(AF_INET, SOCK_STREAM, 0);
  if (listen_socket == -1) {
    log_message(LOG_FATAL, "socket failed: %s", error_text(errno));
    fatal_exit();
  }
  int on = 1;
  if (setsockopt(listen_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) == -1) {
    log_message(LOG_FATAL, "SO_REUSEADDR failed: %s", error_text(errno));
  }
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<uint16_t>(server_port));
  if (bind(listen_socket, reinterpret_cast<sockaddr *>(&address),
           sizeof(address)) == -1) {
    log_message(LOG_FATAL, "bind failed: %s", error_text(errno));
    fatal_exit();
  }
  if (listen(listen_socket, LISTEN_BACKLOG) == -1) {
    log_message(LOG_FATAL, "listen failed: %s", error_text(errno));
    fatal_exit();
  }
  set_packet_close_callback(connection_closed_callback);
  connection_wait_peers_set(connections, MAX_NUM_CONNECTIONS);
}

int connection_accept(int sock)
{
  sockaddr_in peer = {};
  socklen_t peer_len = sizeof(peer);
  int fd = accept(sock, reinterpret_cast<sockaddr *>(&peer), &peer_len);
  if (fd == -1) {
    log_message(LOG_VERBOSE, "accept failed: %s", error_text(errno));
    return -1;
  }
  set_socket_nonblocking(fd);
  set_socket_nodelay(fd);
  char address[sizeof(connections[0].addr)];
  peer_address_text(&peer, address, sizeof(address));

  for (int i = 0; i < MAX_NUM_CONNECTIONS; i++) {
    connection *pc = &connections[i];
    if (pc->used) {
      continue;
    }
    connection_init(pc, fd);
    pc->used = 1;
    pc->first_packet_pending = 1;
    pc->access_level = i == 0 ? first_connection_level : new_connection_level;
    safe_strcpy_array(pc->addr, address);
    log_message(LOG_VERBOSE, "connection from %s", pc->addr);
    return 0;
  }
  log_message(LOG_FATAL, "maximum number of connections reached");
  close(fd);
  return -1;
}

void connection_slot_close(connection *pc)
{
  // The descriptor number is reused by the next accept: a late send to this
  // record must find it closed, not reach the next peer.
  if (pc->sock >= 0) {
    close(pc->sock);
  }
  connection_init(pc, -1);
  loss_forget(connection_slot_of(pc));
}

void connection_slots_close_all()
{
  for (connection &pc : connections) {
    if (pc.used) {
      connection_slot_close(&pc);
    }
  }
  if (listen_socket >= 0) {
    close(listen_socket);
    listen_socket = -1;
  }
}

void connection_closed_callback(connection *pc)
{
  int slot = connection_slot_of(pc);
  if (slot < 0) {
    // No player can own a record outside the table.
    connection_slot_close(pc);
    return;
  }
  if (!pc->used || losses.pending[slot]) {
    return;
  }
  close(pc->sock);
  pc->sock = -1;
  losses.pending[slot] = true;
  losses.count++;
}

void connection_losses_finish()
{
  // The steps send, and may lose further connections: the outer call
  // takes those too.
  if (losses.finishing) {
    return;
  }
  losses.finishing = true;
  while (losses.count > 0) {
    for (int slot = 0; slot < MAX_NUM_CONNECTIONS; slot++) {
      if (losses.pending[slot]) {
        player_connection_lost(&connections[slot]);
        connection_slot_close(&connections[slot]);
      }
    }
  }
  losses.finishing = false;
}

void input_poll()
{
  connection_losses_finish();
  select_sets sets;
  select_sets_build(&sets);
  timeval tv = {0, 0};
  int ready = select(sets.width, &sets.readfs, &sets.writefs, &sets.exceptfs, &tv);
  connection_wait_budget_renew();
  if (ready > 0) {
    select_result_handle(ready, &sets);
  }
}

int wait_for_input()
{
  console_intro_once();
  turn_start_follow_clock();

  for (;;) {
    // Losses from sends outside the loop (the turn's end, the game's start).
    connection_losses_finish();
    console_prompting_on();
    if (turn_end_requested) {
      turn_end_requested = 0;
      console_prompting_off();
      return 2;
    }
    select_sets sets;
    select_sets_build(&sets);
    console_prompting_off();
    timeval tv = {1, 0};
    int ready = select(sets.width, &sets.readfs, &sets.writefs, &sets.exceptfs, &tv);
    // The waits of the send path from here to the next select share one
    // budget: stalled peers cost a pass (and what follows it, the turn's
    // end) 2 seconds at most, however many they are.
    connection_wait_budget_renew();
    if (ready == 0) {
      metaserver_report_send(0, 0);
      if (turn_timeout_passed() && server_state == RUN_GAME_STATE) {
        console_prompting_off();
        return 0;
      }
      continue;
    }
    if (select_result_handle(ready, &sets)) {
      break;
    }
  }
  console_prompting_off();
  return turn_timeout_passed() ? 0 : 1;
}
