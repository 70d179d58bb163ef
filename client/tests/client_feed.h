// Packets for the client core without a socket: what a server sends,
// handed over as the socket reader would hand it. For the tests, the
// benchmark and the fuzz target.
#pragma once

#include <cstddef>
#include <functional>

#include "connection.h"

// The bytes handed to the client core as its socket reader takes them: in
// reads of at most the free part of the 4096-byte window, each followed by
// the dispatch of every complete packet; no socket is needed.
void client_receives_bytes(const unsigned char *data, size_t size);
// The packets the writer encodes, as a server with this program's
// capabilities sends them, handed over as above.
void client_receives(const std::function<void(connection *pc)> &write);
// A text message of the type (14 or 41) with its tile and event.
void client_receives_message(int type, const char *text, int x, int y, int event);
