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
#include "worklist.h"

namespace {

void log_discard(int, const char *)
{
}

enum field_kind {
  F_UINT8, F_SINT8, F_UINT16, F_SINT16, F_UINT32,
  F_STRING, F_LONG_STRING, F_SKIPPED_STRING,
  F_BIT_STRING, F_SHORT_BIT_STRING, F_CITY_MAP, F_SKIPPED_CITY_MAP,
  F_WORKLIST, F_UINT8_LIST, F_UINT16_LIST, F_SKIPPED_LIST,
  F_COUNT
};

void field_read(packet_iter *piter, int kind)
{
  char text[1536];
  int *list = nullptr;
  worklist wl;
  switch (kind) {
  case F_UINT8: packet_iter_uint8(piter); break;
  case F_SINT8: packet_iter_sint8(piter); break;
  case F_UINT16: packet_iter_uint16(piter); break;
  case F_SINT16: packet_iter_sint16(piter); break;
  case F_UINT32: packet_iter_uint32(piter); break;
  case F_STRING: packet_iter_string(piter, text, 32); break;
  case F_LONG_STRING: packet_iter_string(piter, text, sizeof(text)); break;
  case F_SKIPPED_STRING: packet_iter_string(piter, nullptr, 0); break;
  case F_BIT_STRING: packet_iter_bit_string(piter, text, 256); break;
  case F_SHORT_BIT_STRING: packet_iter_bit_string(piter, text, 3); break;
  case F_CITY_MAP: packet_iter_city_map(piter, text, 26); break;
  case F_SKIPPED_CITY_MAP: packet_iter_city_map(piter, nullptr, 0); break;
  case F_WORKLIST: packet_iter_worklist(piter, &wl); break;
  case F_UINT8_LIST: packet_iter_uint8_list(piter, &list, -1); break;
  case F_UINT16_LIST: packet_iter_uint16_list(piter, &list, 200); break;
  case F_SKIPPED_LIST: packet_iter_uint16_list(piter, nullptr, 0); break;
  }
  free(list);
}

// Each type reads its own mix of field kinds, so that the bytes decide the
// layout as a real packet's type does.
void *read_packet_fuzzed(connection *pc)
{
  packet_iter piter;
  packet_iter_init(&piter, pc);
  int type = piter.type;
  for (int i = 0; i < 12; i++) {
    field_read(&piter, (type * 7 + i * (type | 1)) % F_COUNT);
  }
  packet_iter_finish(&piter, pc);
  buffer_drop_packet(&pc->buffer);
  return QEL_MALLOC(sizeof(int));
}

// The peer's capability words, chosen by the input: each combination
// reads the layouts that change with them differently.
const char *const fuzz_capabilities[4] = {
  "+1.11",
  "+1.11 " CAP_NUCLEAR_FALLOUT,
  "+1.11 " CAP_DIPLOMAT_INVESTIGATE_FIX " " CAP_PRODUCTION_CHANGE_FIX,
  "+1.11 " CAP_DIPLOMAT_INVESTIGATE_FIX " " CAP_PRODUCTION_CHANGE_FIX " " CAP_NUCLEAR_FALLOUT,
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
    // Every built layout keeps its own decoder; the types whose layouts
    // are still placeholders read a mix of every field kind instead.
    for (int type = 0; type < PKT_LAST; type++) {
      if (packet_decoders[type] == read_packet_layout_pending) {
        packet_decoders[type] = read_packet_fuzzed;
      }
    }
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
