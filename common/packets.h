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

#include "connection.h"
#include "worklist.h"

#define MAX_LEN_PACKET 4096
#define PACKET_HEADER_SIZE 3
// A first packet whose length reads above this was written low byte first.
#define OLD_BYTE_ORDER_THRESHOLD 1024

// The catalogue's types run from 0 to PKT_LAST - 1.
#define PKT_LAST 81

// A decoder takes the first packet of the connection's read buffer, drops it
// from the buffer and returns the newly allocated record; the caller frees it.
using packet_decoder_fn = void *(*)(connection *pc);

// The decoder of each type, as the reader picks it.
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
// Logs what was wrong with the packet; every decoder calls it last.
void packet_iter_finish(packet_iter *piter, connection *pc);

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
void packet_writer_bit_string(packet_writer *pw, const char *bits);
void packet_writer_city_map(packet_writer *pw, const char *map);
void packet_writer_worklist(packet_writer *pw, const worklist *pwl);
// Writes the elements before the first sentinel; a null array is empty.
void packet_writer_uint8_list(packet_writer *pw, const int *values, int sentinel);
void packet_writer_uint16_list(packet_writer *pw, const int *values, int sentinel);
// Stores the length and passes the packet to the connection's send path.
int packet_writer_send(packet_writer *pw, connection *pc);

// Header integers at a position, network order; each returns the position
// behind what it read or wrote. A null out pointer only skips.
const unsigned char *get_u8(const unsigned char *pos, int *value);
const unsigned char *get_u16(const unsigned char *pos, int *value);
unsigned char *put_u16(unsigned char *pos, int value);
unsigned char *put_cstring(unsigned char *pos, const char *text);
