/*
 * Packs and unpacks the join exchange and the requests about nations, cities, player settings,
 * units and treaties. The city, player, unit and diplomacy families each use one record for
 * several types: the encoder sends every field whatever the type, and the decoder fills them all
 * without looking at it. The record does not hold its type, so the receiver must know that
 * separately to tell which fields matter. The diplomacy encoder takes the type before the packet,
 * while the other three take it last.
 */
#include "packets_request.h"

#include <cassert>

#include "packets.h"
#include "support.h"

namespace {

// A trailing text: read when bytes remain, or when the packet is already
// short (it then reads empty); with nothing left the default stands.
void packet_iter_trailing_string(packet_iter *piter, char *text, int navail,
                                 const char *fallback)
{
  // Tests for exactly nothing left, the state of a packet that ended cleanly after the field
  // before. Any other result goes to the normal read, so a damaged packet is not mistaken for one
  // that left the field out.
  if (packet_iter_remaining(piter) == 0) {
    // navail is the room of text, and the fallback may come from an array of another size, so the
    // copy has to be bounded by it.
    safe_strlcpy(text, fallback, navail);
  } else {
    packet_iter_string(piter, text, navail);
  }
}

}  // namespace

int write_packet_join_request(connection *pc, const join_request_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_JOIN_REQUEST);
  packet_writer_string(&pw, packet->short_name);
  packet_writer_uint32(&pw, packet->major_version);
  packet_writer_uint32(&pw, packet->minor_version);
  packet_writer_uint32(&pw, packet->patch_version);
  packet_writer_string(&pw, packet->capability);
  // name and version_label close the body because the decoder treats them as optional. A field put
  // before them would break peers that stop after capability; a new one belongs at the end.
  packet_writer_string(&pw, packet->name);
  packet_writer_string(&pw, packet->version_label);
  return packet_writer_send(&pw, pc);
}

void *read_packet_join_request(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<join_request_packet>(&piter, pc);
  packet_iter_string(&piter, packet->short_name, sizeof(packet->short_name));
  packet->major_version = packet_iter_uint32(&piter);
  packet->minor_version = packet_iter_uint32(&piter);
  packet->patch_version = packet_iter_uint32(&piter);
  packet_iter_string(&piter, packet->capability, sizeof(packet->capability));
  // short_name is the fallback here and so must be read first. A request that ends after
  // capability, with short_name "abc", yields the name "abc" and the default version_label as
  // well, since nothing is left for either.
  packet_iter_trailing_string(&piter, packet->name, sizeof(packet->name),
                              packet->short_name);
  packet_iter_trailing_string(&piter, packet->version_label,
                              sizeof(packet->version_label), "");
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_join_reply(connection *pc, const join_reply_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_JOIN_REPLY);
  packet_writer_uint32(&pw, packet->accepted);
  packet_writer_string(&pw, packet->message);
  packet_writer_string(&pw, packet->capability);
  // Set before packet_writer_send, which is handed the writer with this flag. A null pc gives
  // false instead of being dereferenced on this line. No other encoder here touches the flag, so
  // the join reply alone follows old_byte_order.
  pw.swap_length = pc && pc->old_byte_order;
  return packet_writer_send(&pw, pc);
}

void *read_packet_join_reply(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<join_reply_packet>(&piter, pc);
  packet->accepted = packet_iter_uint32(&piter);
  packet_iter_string(&piter, packet->message, sizeof(packet->message));
  packet_iter_string(&piter, packet->capability, sizeof(packet->capability));
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_alloc_nation(connection *pc, const alloc_nation_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_ALLOC_NATION);
  // The nation number has 32 bits here, although player info sends its nation in one byte.
  packet_writer_uint32(&pw, packet->nation_no);
  packet_writer_string(&pw, packet->name);
  packet_writer_uint8(&pw, packet->is_male);
  packet_writer_uint8(&pw, packet->city_style);
  return packet_writer_send(&pw, pc);
}

void *read_packet_alloc_nation(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<alloc_nation_packet>(&piter, pc);
  packet->nation_no = packet_iter_uint32(&piter);
  packet_iter_string(&piter, packet->name, sizeof(packet->name));
  packet->is_male = packet_iter_uint8(&piter);
  packet->city_style = packet_iter_uint8(&piter);
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_city_request(connection *pc, const city_request_packet *packet,
                              int type)
{
  // A range test works because the eight city types are consecutive, 16 to 23. A type of another
  // layout numbered between them would pass unnoticed.
  assert(type >= PKT_CITY_SELL && type <= PKT_CITY_RENAME);
  packet_writer pw;
  packet_writer_start(&pw, type);
  packet_writer_uint16(&pw, packet->city_id);
  packet_writer_uint8(&pw, packet->build_id);
  packet_writer_uint8(&pw, packet->is_build_id_unit_id != 0);
  packet_writer_uint8(&pw, packet->worker_x);
  packet_writer_uint8(&pw, packet->worker_y);
  packet_writer_uint8(&pw, packet->specialist_from);
  packet_writer_uint8(&pw, packet->specialist_to);
  // The worklist and the name are sent even for a plain buy or sell. The caller must therefore
  // give every member valid contents, not just those the type uses.
  packet_writer_worklist(&pw, &packet->worklist);
  packet_writer_string(&pw, packet->name);
  return packet_writer_send(&pw, pc);
}

void *read_packet_city_request(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<city_request_packet>(&piter, pc);
  packet->city_id = packet_iter_uint16(&piter);
  packet->build_id = packet_iter_uint8(&piter);
  packet->is_build_id_unit_id = packet_iter_uint8(&piter);
  packet->worker_x = packet_iter_uint8(&piter);
  packet->worker_y = packet_iter_uint8(&piter);
  packet->specialist_from = packet_iter_uint8(&piter);
  packet->specialist_to = packet_iter_uint8(&piter);
  // The worklist must be read to its exact end, or the name behind it starts at the wrong byte.
  packet_iter_worklist(&piter, &packet->worklist);
  packet_iter_string(&piter, packet->name, sizeof(packet->name));
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_player_request(connection *pc, const player_request_packet *packet,
                                int type)
{
  // Listed one by one because the family is not consecutive: five types run from 24 to 28 and the
  // sixth is 54.
  assert(packet_type_in(type, {PKT_PLAYER_RATES, PKT_PLAYER_REVOLUTION,
                               PKT_PLAYER_GOVERNMENT, PKT_PLAYER_RESEARCH,
                               PKT_PLAYER_WORKLIST, PKT_PLAYER_TECH_GOAL}));
  packet_writer pw;
  packet_writer_start(&pw, type);
  packet_writer_uint8(&pw, packet->tax);
  packet_writer_uint8(&pw, packet->luxury);
  packet_writer_uint8(&pw, packet->science);
  packet_writer_uint8(&pw, packet->government);
  packet_writer_uint8(&pw, packet->tech);
  if (type == PKT_PLAYER_WORKLIST) {
    packet_writer_worklist(&pw, &packet->worklist);
  } else {
    // Only PKT_PLAYER_WORKLIST sends the list's name. For the other types it is blanked in a copy,
    // as the caller's packet is const and must keep its name; the entries still go out. The
    // decoder needs no branch, because a worklist with an empty name has the same form.
    struct worklist unnamed = packet->worklist;
    unnamed.name[0] = '\0';
    packet_writer_worklist(&pw, &unnamed);
  }
  // Comes after the worklist, not with the other small fields, and the decoder has to keep that
  // order.
  packet_writer_uint8(&pw, packet->wl_idx);
  return packet_writer_send(&pw, pc);
}

void *read_packet_player_request(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<player_request_packet>(&piter, pc);
  packet->tax = packet_iter_uint8(&piter);
  packet->luxury = packet_iter_uint8(&piter);
  packet->science = packet_iter_uint8(&piter);
  packet->government = packet_iter_uint8(&piter);
  packet->tech = packet_iter_uint8(&piter);
  packet_iter_worklist(&piter, &packet->worklist);
  packet->wl_idx = packet_iter_uint8(&piter);
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_unit_request(connection *pc, const unit_request_packet *packet,
                              int type)
{
  // The types whose catalogue entry is read_packet_unit_request. PKT_UNIT_CONNECT, PKT_UNIT_COMBAT
  // and PKT_UNIT_UPGRADE_ALL are absent because they have decoders of their own, despite the
  // similar names.
  assert(packet_type_in(type, {PKT_UNIT_BUILD_CITY, PKT_UNIT_DISBAND,
                               PKT_UNIT_CHANGE_HOMECITY, PKT_UNIT_ESTABLISH_TRADE,
                               PKT_UNIT_HELP_BUILD_WONDER, PKT_UNIT_GOTO_TILE,
                               PKT_UNIT_AUTO, PKT_UNIT_UNLOAD, PKT_UNIT_UPGRADE,
                               PKT_UNIT_NUKE, PKT_UNIT_PARADROP}));
  packet_writer pw;
  packet_writer_start(&pw, type);
  packet_writer_uint16(&pw, packet->unit_id);
  packet_writer_uint16(&pw, packet->city_id);
  // One byte per coordinate, so a tile beyond 255 cannot be named in this family.
  packet_writer_uint8(&pw, packet->x);
  packet_writer_uint8(&pw, packet->y);
  packet_writer_string(&pw, packet->name);
  return packet_writer_send(&pw, pc);
}

void *read_packet_unit_request(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<unit_request_packet>(&piter, pc);
  packet->unit_id = packet_iter_uint16(&piter);
  packet->city_id = packet_iter_uint16(&piter);
  packet->x = packet_iter_uint8(&piter);
  packet->y = packet_iter_uint8(&piter);
  packet_iter_string(&piter, packet->name, sizeof(packet->name));
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_unit_connect(connection *pc, const unit_connect_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_UNIT_CONNECT);
  packet_writer_uint8(&pw, packet->activity);
  packet_writer_uint16(&pw, packet->unit_id);
  // Coordinates take 16 bits here, against 8 in the unit request; the two layouts cannot share a
  // reader.
  packet_writer_uint16(&pw, packet->dest_x);
  packet_writer_uint16(&pw, packet->dest_y);
  return packet_writer_send(&pw, pc);
}

void *read_packet_unit_connect(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<unit_connect_packet>(&piter, pc);
  packet->activity = packet_iter_uint8(&piter);
  packet->unit_id = packet_iter_uint16(&piter);
  packet->dest_x = packet_iter_uint16(&piter);
  packet->dest_y = packet_iter_uint16(&piter);
  packet_read_end(&piter, pc);
  return packet;
}

// Takes the two numbers directly instead of a record, though the decoder does return one. Each
// must fit in a byte, so from 0 to 255.
int write_packet_unittype_info(connection *pc, int unit_type, int action)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_UNIT_UPGRADE_ALL);
  packet_writer_uint8(&pw, unit_type);
  packet_writer_uint8(&pw, action);
  return packet_writer_send(&pw, pc);
}

void *read_packet_unittype_info(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<unittype_info_packet>(&piter, pc);
  packet->unit_type = packet_iter_uint8(&piter);
  packet->action = packet_iter_uint8(&piter);
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_diplomat_action(connection *pc, const diplomat_action_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_DIPLOMAT_ACTION);
  packet_writer_uint8(&pw, packet->action_type);
  packet_writer_uint16(&pw, packet->diplomat_id);
  packet_writer_uint16(&pw, packet->target_id);
  // Read back unsigned from 16 bits: a value of -1 would arrive as 65535, and anything above that
  // is cut.
  packet_writer_uint16(&pw, packet->value);
  return packet_writer_send(&pw, pc);
}

void *read_packet_diplomat_action(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<diplomat_action_packet>(&piter, pc);
  packet->action_type = packet_iter_uint8(&piter);
  packet->diplomat_id = packet_iter_uint16(&piter);
  packet->target_id = packet_iter_uint16(&piter);
  packet->value = packet_iter_uint16(&piter);
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_diplomacy_info(connection *pc, int type,
                                const diplomacy_info_packet *packet)
{
  // Types 43 to 48 are consecutive. The upper end takes in PKT_UNUSED_48, which the catalogue
  // gives the same decoder.
  assert(type >= PKT_DIPLOMACY_INIT_MEETING && type <= PKT_UNUSED_48);
  packet_writer pw;
  packet_writer_start(&pw, type);
  packet_writer_uint32(&pw, packet->plrno0);
  packet_writer_uint32(&pw, packet->plrno1);
  packet_writer_uint32(&pw, packet->plrno_from);
  packet_writer_uint32(&pw, packet->clause_type);
  // Five fields of 32 bits make a 20-byte body for each type of the family, including those that
  // need only the two player numbers.
  packet_writer_uint32(&pw, packet->value);
  return packet_writer_send(&pw, pc);
}

void *read_packet_diplomacy_info(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<diplomacy_info_packet>(&piter, pc);
  packet->plrno0 = packet_iter_uint32(&piter);
  packet->plrno1 = packet_iter_uint32(&piter);
  packet->plrno_from = packet_iter_uint32(&piter);
  packet->clause_type = packet_iter_uint32(&piter);
  packet->value = packet_iter_uint32(&piter);
  packet_read_end(&piter, pc);
  return packet;
}
