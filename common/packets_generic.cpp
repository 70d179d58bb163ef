/*
 * Turns four small body layouts into bytes and back, three of them shared by several packet types.
 * An encoder starts a writer, appends the fields in wire order and returns the result of the send;
 * its decoder takes them in the same order into a record that the caller must free. The bytes
 * carry no field names, so the order and width of the calls are the whole format, and both halves
 * of a pair must change together.
 */
#include "packets_generic.h"

#include <cassert>

#include "packets.h"

int write_packet_generic_message(connection *pc, int type,
                                 const generic_message_packet *packet)
{
  // These are the types whose catalogue entry is read_packet_generic_message; a new type of this
  // family needs both places. With NDEBUG the check is gone.
  assert(packet_type_in(type, {PKT_SERVER_SHUTDOWN, PKT_TURN_DONE, PKT_UNUSED_10,
                               PKT_CHAT_MSG, PKT_PAGE_MSG}));
  packet_writer pw;
  packet_writer_start(&pw, type);
  packet_writer_uint8(&pw, packet->x);
  packet_writer_uint8(&pw, packet->y);
  packet_writer_uint32(&pw, packet->event);
  // Last on the wire though first in the struct: these calls set the order, not the declaration.
  packet_writer_string(&pw, packet->message);
  return packet_writer_send(&pw, pc);
}

void *read_packet_generic_message(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<generic_message_packet>(&piter, pc);
  packet->x = packet_iter_uint8(&piter);
  packet->y = packet_iter_uint8(&piter);
  packet->event = packet_iter_uint32(&piter);
  packet_iter_string(&piter, packet->message, sizeof(packet->message));
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_generic_integer(connection *pc, int type, const int *value)
{
  assert(packet_type_in(type, {PKT_REMOVE_UNIT, PKT_REMOVE_CITY, PKT_GAME_STATE,
                               PKT_REPORT_REQUEST, PKT_REMOVE_PLAYER,
                               PKT_CITY_REFRESH, PKT_INCITE_BRIBE_INQUIRY,
                               PKT_PLAYER_CANCEL_PACT,
                               PKT_CITY_NAME_SUGGEST_REQUEST, PKT_ADVANCE_FOCUS}));
  packet_writer pw;
  packet_writer_start(&pw, type);
  // value is dereferenced unchecked, so it must not be null.
  packet_writer_uint32(&pw, *value);
  return packet_writer_send(&pw, pc);
}

void *read_packet_generic_integer(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<generic_integer_packet>(&piter, pc);
  packet->value = packet_iter_uint32(&piter);
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_generic_values(connection *pc, int type,
                                const generic_values_packet *packet)
{
  assert(packet_type_in(type, {PKT_SELECT_NATION, PKT_INCITE_BRIBE_COST,
                               PKT_CITY_OPTIONS}));
  packet_writer pw;
  packet_writer_start(&pw, type);
  packet_writer_uint16(&pw, packet->id);
  packet_writer_uint32(&pw, packet->value1);
  packet_writer_uint32(&pw, packet->value2);
  return packet_writer_send(&pw, pc);
}

void *read_packet_generic_values(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<generic_values_packet>(&piter, pc);
  packet->id = packet_iter_uint16(&piter);
  // Trailing: a missing value is 0 and does not make the packet short.
  packet->value1 = packet_iter_remaining(&piter) >= 4 ? packet_iter_uint32(&piter) : 0;
  // With 6 bytes after the id, value1 takes 4 and the 2 left are too few, so value2 is 0.
  packet->value2 = packet_iter_remaining(&piter) >= 4 ? packet_iter_uint32(&piter) : 0;
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_end_of_turn_notice(connection *pc)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_END_OF_TURN_NOTICE);
  return packet_writer_send(&pw, pc);
}

void *read_packet_generic_empty(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<generic_empty_packet>(&piter, pc);
  packet->unused = 0;
  packet_read_end(&piter, pc);
  return packet;
}
