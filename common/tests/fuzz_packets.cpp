// Arbitrary bytes arriving on a connection: framing, byte-order detection,
// every decoder of the catalogue under each combination of the capability
// words that change layouts, and every field reader, through the same
// connection record the network loop uses. Nothing may crash, read out of
// bounds or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "capability.h"
#include "connection.h"
#include "log.h"
#include "map.h"
#include "mem.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "support.h"

namespace {

void log_discard(int, const char *)
{
}

// The peer's capability words, chosen by the input: each combination
// reads the layouts that change with them differently.
const char *const fuzz_capabilities[4] = {
  "+1.11",
  "+1.11 " CAP_NUCLEAR_FALLOUT,
  "+1.11 " CAP_DIPLOMAT_INVESTIGATE_FIX " " CAP_PRODUCTION_CHANGE_FIX " "
      CAP_LAND_CHANNEL_REQUIREMENT,
  "+1.11 " CAP_DIPLOMAT_INVESTIGATE_FIX " " CAP_PRODUCTION_CHANGE_FIX " " CAP_NUCLEAR_FALLOUT
      " " CAP_LAND_CHANNEL_REQUIREMENT,
};

// A small map with fallout, so that unit orders from an old peer reach the
// decoder's look-up of the tile they name.
void fuzz_map_setup()
{
  map_set_defaults();
  map.xsize = 8;
  map.ysize = 4;
  map_allocate();
  for (int x = 0; x < map.xsize; x += 2) {
    tile_add_specials(x, 1, S_FALLOUT);
  }
}

connection *fuzz_connection()
{
  static connection *pc = [] {
    log_setup(nullptr, LOG_VERBOSE, log_discard);
    fuzz_map_setup();
    return static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)));
  }();
  return pc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 1) {
    return 0;
  }
  connection *pc = fuzz_connection();
  connection_init(pc, -1);
  pc->first_packet_pending = 1;
  safe_strcpy_array(pc->addr, "127.0.0.1");

  // The first byte sets the size of the reads the bytes arrive in and the
  // peer's capability words.
  size_t chunk = 1 + (data[0] & 0x3f);
  safe_strcpy_array(pc->capability, fuzz_capabilities[data[0] >> 6]);
  size_t at = 1;
  while (at < size) {
    int room = MAX_LEN_PACKET - pc->buffer.ndata;
    if (room == 0) {
      break;  // the network loop closes such a connection
    }
    size_t n = size - at < chunk ? size - at : chunk;
    if (n > static_cast<size_t>(room)) {
      n = room;
    }
    memcpy(pc->buffer.data + pc->buffer.ndata, data + at, n);
    pc->buffer.ndata += static_cast<int>(n);
    at += n;
    for (;;) {
      int before = pc->buffer.ndata;
      int type = -1;
      void *record = connection_next_packet(pc, &type);
      if (record) {
        packet_record_free(type, record);
      } else if (pc->buffer.ndata == before) {
        break;
      }
    }
  }
  return 0;
}
