// The wire format of the game protocol. A packet is a 16-bit length (the
// whole packet, header included), an 8-bit type and a body of fields packed
// without gaps: integers most significant byte first, texts with their NUL,
// bit strings, city maps, worklists and counted lists.
//
// Decoders read through a packet_iter, a cursor that never passes the
// packet's own length: a field that does not fit yields 0 or an empty text
// and marks the packet short, so a decoder always returns a whole record.
// Encoders write through a packet_writer, which keeps every packet within
// MAX_LEN_PACKET bytes.
#pragma once

#include <initializer_list>

#include "connection.h"
#include "mem.h"
#include "worklist.h"

#define MAX_LEN_PACKET 4096
#define PACKET_HEADER_SIZE 3
// A first packet whose length reads above this was written low byte first.
#define OLD_BYTE_ORDER_THRESHOLD 1024

// The packet types; the layout of each is named beside its decoder in the
// catalogue (packets_catalogue.cpp).
enum packet_type {
  PKT_JOIN_REQUEST = 0,
  PKT_JOIN_REPLY = 1,
  PKT_SERVER_SHUTDOWN = 2,
  PKT_UNIT_INFO = 3,
  PKT_MOVE_UNIT = 4,
  PKT_TURN_DONE = 5,
  PKT_NEW_YEAR = 6,
  PKT_TILE_INFO = 7,
  PKT_SELECT_NATION = 8,
  PKT_ALLOC_NATION = 9,
  PKT_UNUSED_10 = 10,
  PKT_PLAYER_INFO = 11,
  PKT_GAME_INFO = 12,
  PKT_MAP_INFO = 13,
  PKT_CHAT_MSG = 14,
  PKT_CITY_INFO = 15,
  PKT_CITY_SELL = 16,
  PKT_CITY_BUY = 17,
  PKT_CITY_CHANGE = 18,
  PKT_CITY_WORKLIST = 19,
  PKT_CITY_MAKE_SPECIALIST = 20,
  PKT_CITY_MAKE_WORKER = 21,
  PKT_CITY_CHANGE_SPECIALIST = 22,
  PKT_CITY_RENAME = 23,
  PKT_PLAYER_RATES = 24,
  PKT_PLAYER_REVOLUTION = 25,
  PKT_PLAYER_GOVERNMENT = 26,
  PKT_PLAYER_RESEARCH = 27,
  PKT_PLAYER_WORKLIST = 28,
  PKT_UNIT_BUILD_CITY = 29,
  PKT_UNIT_DISBAND = 30,
  PKT_REMOVE_UNIT = 31,
  PKT_REMOVE_CITY = 32,
  PKT_UNIT_CHANGE_HOMECITY = 33,
  PKT_UNIT_COMBAT = 34,
  PKT_UNIT_ESTABLISH_TRADE = 35,
  PKT_UNIT_HELP_BUILD_WONDER = 36,
  PKT_UNIT_GOTO_TILE = 37,
  PKT_GAME_STATE = 38,
  PKT_NUKE_TILE = 39,
  PKT_DIPLOMAT_ACTION = 40,
  PKT_PAGE_MSG = 41,
  PKT_REPORT_REQUEST = 42,
  PKT_DIPLOMACY_INIT_MEETING = 43,
  PKT_DIPLOMACY_CREATE_CLAUSE = 44,
  PKT_DIPLOMACY_REMOVE_CLAUSE = 45,
  PKT_DIPLOMACY_CANCEL_MEETING = 46,
  PKT_DIPLOMACY_ACCEPT_TREATY = 47,
  PKT_UNUSED_48 = 48,
  PKT_UNIT_AUTO = 49,
  PKT_END_OF_TURN_NOTICE = 50,
  PKT_REMOVE_PLAYER = 51,
  PKT_UNIT_UPGRADE_ALL = 52,
  PKT_UNIT_UNLOAD = 53,
  PKT_PLAYER_TECH_GOAL = 54,
  PKT_CITY_REFRESH = 55,
  PKT_INCITE_BRIBE_INQUIRY = 56,
  PKT_INCITE_BRIBE_COST = 57,
  PKT_UNIT_UPGRADE = 58,
  PKT_PLAYER_CANCEL_PACT = 59,
  PKT_RULESET_TECH = 60,
  PKT_RULESET_UNIT = 61,
  PKT_RULESET_BUILDING = 62,
  PKT_CITY_OPTIONS = 63,
  PKT_SPACESHIP_INFO = 64,
  PKT_SPACESHIP_ACTION = 65,
  PKT_UNIT_NUKE = 66,
  PKT_RULESET_TERRAIN = 67,
  PKT_RULESET_TERRAIN_CONTROL = 68,
  PKT_RULESET_GOVERNMENT = 69,
  PKT_RULESET_RULER_TITLE = 70,
  PKT_RULESET_CONTROL = 71,
  PKT_CITY_NAME_SUGGEST_REQUEST = 72,
  PKT_CITY_NAME_SUGGESTION = 73,
  PKT_RULESET_NATION = 74,
  PKT_UNIT_PARADROP = 75,
  PKT_RULESET_CITY = 76,
  PKT_UNIT_CONNECT = 77,
  PKT_SABOTAGE_LIST = 78,
  PKT_ADVANCE_FOCUS = 79,
  PKT_RULESET_GAME = 80,
  PKT_LAST = 81,
};

// A decoder takes the first packet of the connection's read buffer, drops it
// from the buffer and returns the newly allocated record; the caller frees it.
using packet_decoder_fn = void *(*)(connection *pc);

// Whether a type is one of a family's, for the family encoders' checks.
inline bool packet_type_in(int type, std::initializer_list<int> family)
{
  for (int member : family) {
    if (member == type) {
      return true;
    }
  }
  return false;
}

// The decoder of each type, as the reader picks it: the catalogue. Every
// type has one.
extern packet_decoder_fn packet_decoders[PKT_LAST];

// The decoded record of the first complete packet held by the connection,
// its type stored in *ptype; null when no packet is complete, or when the
// packet had an unknown type and was dropped.
void *connection_next_packet(connection *pc, int *ptype);

// Removes the first packet and moves what follows to the front.
void buffer_drop_packet(packet_buffer *buffer);

struct packet_iter {
  int len;
  int type;
  const unsigned char *base;
  const unsigned char *cur;
  int swap_bytes;
  int short_packet;
  int bad_string;
  int bad_bit_string;
};

void packet_iter_init(packet_iter *piter, connection *pc);
// Bytes left to read, or -1 once the packet is short.
int packet_iter_remaining(const packet_iter *piter);

int packet_iter_uint8(packet_iter *piter);
int packet_iter_sint8(packet_iter *piter);
int packet_iter_uint16(packet_iter *piter);
int packet_iter_sint16(packet_iter *piter);
int packet_iter_uint32(packet_iter *piter);
void packet_iter_string(packet_iter *piter, char *mystring, int navail);
void packet_iter_bit_string(packet_iter *piter, char *str, int navail);
void packet_iter_city_map(packet_iter *piter, char *str, int navail);
void packet_iter_worklist(packet_iter *piter, worklist *pwl);
// A new array of the count's values and the sentinel; null when the list
// did not fit. A null values pointer only skips the list.
void packet_iter_uint8_list(packet_iter *piter, int **values, int sentinel);
void packet_iter_uint16_list(packet_iter *piter, int **values, int sentinel);
// The rest of the packet as a new text (capacity: the bytes remaining);
// null when the packet is short or nothing remains.
char *packet_iter_trailing_text(packet_iter *piter);
// Logs what was wrong with the packet; every decoder calls it last.
void packet_iter_finish(packet_iter *piter, connection *pc);

// The frame of every decoder: a new record and the cursor on the first
// packet; then, after the fields, the log lines and the drop.
template <typename Record>
Record *packet_read_start(packet_iter *piter, connection *pc)
{
  Record *record = static_cast<Record *>(QEL_MALLOC(sizeof(Record)));
  packet_iter_init(piter, pc);
  return record;
}
void packet_read_end(packet_iter *piter, connection *pc);

struct packet_writer {
  unsigned char data[MAX_LEN_PACKET];
  int len;
  // Only the join reply to an old peer writes its length low byte first.
  int swap_length;
};

void packet_writer_start(packet_writer *pw, int type);
// Integers travel as their low 8, 16 or 32 bits; signed values the same way.
void packet_writer_uint8(packet_writer *pw, int value);
void packet_writer_uint16(packet_writer *pw, int value);
void packet_writer_uint32(packet_writer *pw, int value);
// A text that would not fit is cut so that the packet stays whole.
void packet_writer_string(packet_writer *pw, const char *text);
// A text held in a record's array of `size` bytes: at most size - 1
// characters travel, so a record's texts bound its packet's length.
void packet_writer_text(packet_writer *pw, const char *text, int size);
void packet_writer_bit_string(packet_writer *pw, const char *bits);
void packet_writer_city_map(packet_writer *pw, const char *map);
void packet_writer_worklist(packet_writer *pw, const worklist *pwl);
// Writes the elements before the first sentinel; a null array is empty.
void packet_writer_uint8_list(packet_writer *pw, const int *values, int sentinel);
void packet_writer_uint16_list(packet_writer *pw, const int *values, int sentinel);
// A text that is the rest of the packet: nothing for a null text. One too
// long is cut before the first character that would not fit whole, so that
// the packet keeps its NUL.
void packet_writer_trailing_text(packet_writer *pw, const char *text);
// Stores the length and passes the packet to the connection's send path.
int packet_writer_send(packet_writer *pw, connection *pc);

// Header integers at a position, network order; each returns the position
// behind what it read or wrote. A null out pointer only skips.
const unsigned char *get_u8(const unsigned char *pos, int *value);
const unsigned char *get_u16(const unsigned char *pos, int *value);
unsigned char *put_u16(unsigned char *pos, int value);
unsigned char *put_cstring(unsigned char *pos, const char *text);
