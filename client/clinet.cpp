/*
 * Keeps one global connection and carries it from the join to its end. server_connect opens the
 * socket, registers it as front-end input and sends the join request; client_read_server_input
 * then fills the read buffer, and server_packets_handle feeds its packets to the dispatcher. A
 * socket of -1 is the shared sign of being unconnected, which the closing, reading and sending
 * paths test. A loss reported by the packet layer is handled in two steps: the socket closes at
 * once, while the message and the return to the pre-game state wait until the outermost defer
 * bracket has closed.
 */
#include "clinet.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "capability.h"
#include "gui_iface.h"
#include "log.h"
#include "packets.h"
#include "packets_request.h"
#include "packhand.h"
#include "qelclient.h"
#include "shared.h"
#include "support.h"

namespace {

// A zeroed record alone would name descriptor 0, which is a valid one, so the socket is set to -1.
connection connection_closed()
{
  connection pc = {};
  pc.sock = -1;
  return pc;
}

}  // namespace

connection server_connection = connection_closed();

namespace {

constexpr int MAX_PORT = 65535;

// Brackets open now; a loss inside them waits for the last to close.
int defer_depth = 0;
bool lost_pending = false;

// Does nothing when the socket is already -1, so connection_lost_finish can call it again after
// connection_lost_callback has closed the socket.
void socket_close_and_unregister()
{
  if (server_connection.sock >= 0) {
    close(server_connection.sock);
    server_connection.sock = -1;
    net_input_unregister();
  }
}

void connection_lost_finish()
{
  output_window_append("Lost connection to server!");
  log_message(LOG_NORMAL, "lost connection to server");
  socket_close_and_unregister();
  races_dialog_close();
  client_state_set(CLIENT_PRE_GAME_STATE);
}

// The address of the host, IPv4 as a name look-up gives it; false with the
// reason in errbuf.
bool host_address(const char *host, in_addr *addr, char *errbuf, int errbufsize)
{
  // A leading digit means a complete dotted address is expected: a name such as 7server is refused
  // here and never looked up.
  if (isdigit(static_cast<unsigned char>(host[0]))) {
    if (inet_pton(AF_INET, host, addr) != 1) {
      safe_strlcpy(errbuf, "Invalid hostname", errbufsize);
      return false;
    }
    return true;
  }
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
    safe_strlcpy(errbuf, "Failed looking up host", errbufsize);
    return false;
  }
  *addr = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

void join_request_send(const char *user_name)
{
  join_request_packet request = {};
  safe_strcpy_array(request.short_name, user_name);
  request.major_version = MAJOR_VERSION;
  request.minor_version = MINOR_VERSION;
  request.patch_version = PATCH_VERSION;
  safe_strcpy_array(request.capability, own_capabilities);
  safe_strcpy_array(request.name, user_name);
  request.version_label[0] = '\0';
  write_packet_join_request(&server_connection, &request);
}

}  // namespace

// Port and host are checked before the old connection is closed, so a mistyped one leaves it
// running. Once the new socket is tried the old one is gone, whatever the outcome. The global
// record is filled only after connect has succeeded.
int server_connect(const char *user_name, const char *host, int port,
                   char *errbuf, int errbufsize)
{
  if (port == 0) {
    port = DEFAULT_SERVER_PORT;
  }
  if (!host) {
    host = DEFAULT_SERVER_HOST;
  }
  if (port < 1 || port > MAX_PORT) {
    safe_snprintf(errbuf, errbufsize,
                  "Port %d is not a whole number from 1 to 65535.", port);
    return -1;
  }
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (!host_address(host, &address.sin_addr, errbuf, errbufsize)) {
    return -1;
  }
  // Writing to a socket whose peer has closed would otherwise raise a signal that ends the
  // process; ignored, it becomes an ordinary send error.
  signal(SIGPIPE, SIG_IGN);

  // A connection still open would leak its socket and keep feeding input.
  socket_close_and_unregister();
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  if (sock < 0) {
    safe_strlcpy(errbuf, error_text(errno), errbufsize);
    return -1;
  }
  if (connect(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)) < 0) {
    safe_strlcpy(errbuf, error_text(errno), errbufsize);
    close(sock);
    return -1;
  }
  // Readiness reported by the front end's loop then never blocks a read.
  set_socket_nonblocking(sock);
  set_socket_nodelay(sock);
  connection_init(&server_connection, sock);
  server_connection.used = 1;
  net_input_register(sock);
  set_packet_close_callback(connection_lost_callback);
  join_request_send(user_name);
  return 0;
}

void client_read_server_input(int sock)
{
  // An event for a socket that has since been closed or replaced must not read into the present
  // connection's buffer.
  if (sock < 0 || sock != server_connection.sock) {
    return;
  }
  if (read_socket_into_buffer(sock, &server_connection.buffer) < 0) {
    connection_lost_finish();
    return;
  }
  server_packets_handle();
}

void server_packets_handle()
{
  // What is left after a loss (or a new connection) inside a handler
  // belongs to a connection that is gone.
  int sock = server_connection.sock;
  packet_buffer &in = server_connection.buffer;
  while (server_connection.sock == sock) {
    int before = in.ndata;
    int type;
    void *packet = connection_next_packet(&server_connection, &type);
    if (packet) {
      client_handle_packet(packet, type);
    } else if (in.ndata == before) {
      // A packet of a type outside the catalogue is dropped without a
      // record and does not end the walk.
      break;
    }
  }
}

void server_disconnect()
{
  output_window_append("Disconnecting from server.");
  // Closed before the state changes, so that server_connection_if_open already gives none to
  // whatever the change sets off.
  socket_close_and_unregister();
  client_state_set(CLIENT_PRE_GAME_STATE);
}

void connection_lost_callback(connection *pc)
{
  if (pc != &server_connection || server_connection.sock < 0) {
    return;
  }
  // Closed even inside a bracket: this ends the loop in server_packets_handle and stops the
  // senders, while the model stays up for the code still using it.
  socket_close_and_unregister();
  if (defer_depth > 0) {
    lost_pending = true;
  } else {
    connection_lost_finish();
  }
}

void handle_join_reply(const join_reply_packet *packet)
{
  safe_strcpy_array(server_connection.capability, packet->capability);
  char line[MAX_LEN_MSG];
  if (packet->accepted) {
    log_message(LOG_VERBOSE, "join game accept:%s", packet->message);
  } else {
    safe_snprintf(line, sizeof(line), "You were rejected from the game: %s",
                  packet->message);
    output_window_append(line);
  }
  if (strcmp(own_capabilities, server_connection.capability) != 0) {
    safe_snprintf(line, sizeof(line), "Client capability string: %s",
                  own_capabilities);
    output_window_append(line);
    safe_snprintf(line, sizeof(line), "Server capability string: %s",
                  server_connection.capability);
    output_window_append(line);
  }
}

connection *server_connection_if_open()
{
  return server_connection.sock >= 0 ? &server_connection : nullptr;
}

void server_loss_defer_begin()
{
  defer_depth++;
}

// Each begin needs exactly one end. With two brackets open and a loss inside, the first end lowers
// the depth to 1 and does nothing; the second reaches 0 and finishes the loss.
void server_loss_defer_end()
{
  defer_depth--;
  if (defer_depth == 0 && lost_pending) {
    lost_pending = false;
    connection_lost_finish();
  }
}
