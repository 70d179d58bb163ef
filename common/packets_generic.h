// The small packet families that many types share: a text message, one
// integer, an id with two values, and the empty body. The family encoders
// take the type to send under.
#pragma once

#include "connection.h"

#define MAX_LEN_MSG 1536

// Types 2, 5, 10, 14, 41. The tile travels as two bytes: a sender without a
// tile puts -1, which arrives as 255.
struct generic_message_packet {
  char message[MAX_LEN_MSG];
  int x;
  int y;
  int event;
};

// Types 31, 32, 38, 42, 51, 55, 56, 59, 72, 79.
struct generic_integer_packet {
  int value;
};

// Types 8, 57, 63. value1 and value2 are trailing fields: absent, they
// read as 0.
struct generic_values_packet {
  int id;
  int value1;
  int value2;
};

// Type 50 has no body; its decoder returns this record for the receiver to
// free.
struct generic_empty_packet {
  int unused;
};

int write_packet_generic_message(connection *pc, int type,
                                 const generic_message_packet *packet);
void *read_packet_generic_message(connection *pc);

int write_packet_generic_integer(connection *pc, int type, const int *value);
void *read_packet_generic_integer(connection *pc);

int write_packet_generic_values(connection *pc, int type,
                                const generic_values_packet *packet);
void *read_packet_generic_values(connection *pc);

int write_packet_end_of_turn_notice(connection *pc);
void *read_packet_generic_empty(connection *pc);
