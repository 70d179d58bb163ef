/*
 * Carries packets over a loopback socket pair, written at the client end and read or decoded at
 * the server end. SetUp captures the log, allocates both connection records and opens the pair,
 * and TearDown takes this apart again. To decode, server_decode puts read_test_packet into the
 * decoder table for one type, and that function hands the packet's iterator to the test's
 * callback. The callback and the captured lines are file-wide state.
 */
#include "wire_fixture.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "log.h"
#include "mem.h"
#include "support.h"
#include "test_socket.h"

namespace {

std::vector<std::string> captured_logs;
std::function<void(packet_iter &)> current_fields;

void log_capture(int level, const char *text)
{
  captured_logs.push_back(std::to_string(level) + ": " + text);
}

// Takes the packet out of the buffer once the callback has read its fields. The returned block has
// no meaningful content: server_decode tests it for null and frees it.
void *read_test_packet(connection *pc)
{
  packet_iter piter;
  packet_iter_init(&piter, pc);
  current_fields(piter);
  packet_iter_finish(&piter, pc);
  buffer_drop_packet(&pc->buffer);
  return QEL_MALLOC(sizeof(int));
}

}  // namespace

void WireTest::SetUp()
{
  // Writing to a socket whose peer has closed would otherwise end the whole test process; with the
  // signal ignored, the write returns an error.
  signal(SIGPIPE, SIG_IGN);
  captured_logs.clear();
  log_setup(nullptr, LOG_VERBOSE, log_capture);
  logs_take();
  client = static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)));
  server = static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)));
  pair_open();
}

void WireTest::TearDown()
{
  // Must precede the frees, since the sockets are read from the records.
  pair_close();
  free(client);
  free(server);
  log_reset();
}

void WireTest::pair_open()
{
  int client_sock, server_sock;
  loopback_pair(&client_sock, &server_sock);
  connection_init(client, client_sock);
  connection_init(server, server_sock);
  set_socket_nonblocking(server_sock);
  server->first_packet_pending = 1;
  safe_strcpy_array(server->addr, "127.0.0.1");
}

void WireTest::pair_close()
{
  for (connection *pc : {client, server}) {
    if (pc->sock >= 0) {
      close(pc->sock);
      // Lets pair_close run twice: a second call skips the socket instead of closing a descriptor
      // number that may be in use again.
      pc->sock = -1;
    }
  }
}

void WireTest::client_write(const std::vector<unsigned char> &bytes)
{
  ASSERT_EQ(write(client->sock, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
}

int WireTest::server_read()
{
  socket_wait_readable(server->sock, 2000);
  return read_socket_into_buffer(server->sock, &server->buffer);
}

void WireTest::server_read_until(int count)
{
  while (server->buffer.ndata < count) {
    // A result of 0 or less fails the test and leaves this function, so the loop can't spin on a
    // closed or silent socket.
    ASSERT_GT(server_read(), 0);
  }
}

bool WireTest::server_decode(int type, const std::function<void(packet_iter &)> &fields)
{
  // The table is global, so the real decoder is put back right after the call.
  packet_decoder_fn saved = packet_decoders[type];
  current_fields = fields;
  packet_decoders[type] = read_test_packet;
  int got_type = -1;
  void *record = connection_next_packet(server, &got_type);
  packet_decoders[type] = saved;
  if (record) {
    EXPECT_EQ(got_type, type);
  }
  free(record);
  return record != nullptr;
}

std::vector<std::string> WireTest::logs_take()
{
  std::vector<std::string> taken;
  // The swap empties the shared list, so each captured line is handed out once.
  taken.swap(captured_logs);
  return taken;
}

void WireTest::caps_set(const char *caps)
{
  safe_strcpy_array(client->capability, caps);
  safe_strcpy_array(server->capability, caps);
}

std::vector<unsigned char> WireTest::raw(size_t count)
{
  server_read_until(static_cast<int>(count));
  std::vector<unsigned char> got(server->buffer.data, server->buffer.data + server->buffer.ndata);
  server->buffer.ndata = 0;
  return got;
}

int WireTest::held_bytes(const std::function<void()> &write)
{
  connection_hold_output(client);
  write();
  int queued = client->output_buffer.ndata;
  // Emptied before the release, so the bytes are only counted and there is nothing queued to send
  // to the server end.
  client->output_buffer.ndata = 0;
  connection_release_output(client);
  return queued;
}
