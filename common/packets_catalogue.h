// The packet catalogue: packet_decoders (packets.h) holds the decoder of
// every type. This names what stands in for the layouts not built yet, and
// how a decoded record of any type is freed.
#pragma once

#include "connection.h"

// Placeholder until the ruleset packets are built: their types decode to
// this record of the header alone, and the body is skipped whole.
struct layout_pending_packet {
  int type;
  int len;
};

void *read_packet_layout_pending(connection *pc);

// Frees a record that the decoder of the type made, with whatever it owns.
void packet_record_free(int type, void *record);
