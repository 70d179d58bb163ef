// City and unit packets as a server sends them, for the client's tests.
#pragma once

#include "packets_world.h"

// A size-1 city with the plain city map (centre and four corners), no
// improvements and an empty worklist.
city_info_packet city_packet_make(int id, int owner, int x, int y, const char *name = "Tarn");
// A land unit of the tests' world with full moves and health.
unit_info_packet unit_packet_make(int id, int owner, int x, int y, int homecity = 0);
// The packet handed to the client core as its socket reader would hand it.
void client_receives_packet(const city_info_packet &c);
void client_receives_packet(const unit_info_packet &u);
