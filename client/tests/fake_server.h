// A scripted server for the client's tests: a loopback listener that takes
// the connection server_connect makes, reads what the client sends with
// the real decoders and sends canned packets with the real encoders. The
// client side runs in the test's own thread: client_pump feeds its socket
// to client_read_server_input, as a front end's loop would.
#pragma once

#include <string>
#include <vector>

#include "connection.h"

struct fake_server {
  int listener = -1;
  int port = 0;
  connection *pc = nullptr;  // the accepted side
};

fake_server fake_server_start();
// Connects the client core (server_connect) and accepts its connection;
// the join request stays unread.
void fake_server_connect_client(fake_server &server, const char *name = "tester");
// Takes the connection that a client (in this process or another) made,
// waiting up to millis for it; false when none came.
bool fake_server_accept(fake_server &server, int millis = 20000);
// The first count bytes the client sent, or fewer when the time runs out.
std::vector<unsigned char> fake_server_raw(fake_server &server, size_t count,
                                           int millis = 3000);
// The join request as the client writes it under the name, byte for byte,
// with this process's capabilities.
std::vector<unsigned char> join_request_bytes(const std::string &name);
void fake_server_stop(fake_server &server);
// The next packet the client sent, or null when none came in the time.
void *fake_server_next_packet(fake_server &server, int *type, int millis = 3000);
void fake_server_send_bytes(fake_server &server, const std::vector<unsigned char> &bytes);
// Closes the server's end: the client reads end of input.
void fake_server_hang_up(fake_server &server);

// Feeds the client everything that has arrived, waiting up to millis for
// the first bytes; stops when the client's socket closes.
void client_pump(int millis = 3000);
// Closes the client's connection without the lost-connection steps.
void client_connection_reset();
