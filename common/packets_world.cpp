/*
 * Encodes and decodes the packets that describe the world during play: tiles, the map, units and
 * their moves and fights, nuked squares, cities, sabotage choices and city name suggestions. Each
 * writer appends its fields to a packet_writer and returns what packet_writer_send gives; the
 * matching reader takes them off in the same order into a record from packet_read_start and closes
 * with packet_read_end. Nothing on the wire names a field, so a change of order or width has to be
 * made in both halves of a pair. The capabilities of the connection decide which fields travel and
 * whether fallout is shown as pollution, so both ends must agree on them. Unit fuel and city trade
 * routes come last in their packets, because their readers tell from the bytes left whether they
 * are there.
 */
#include "packets_world.h"

#include "capability.h"
#include "map.h"
#include "packets.h"
#include "unit.h"

namespace {

// Flag bits of the unit-info packet; bits 0 and 1 stay 0.
enum {
  // The positions are part of the wire format: writer and reader share these names, but a peer
  // built with other positions would take one state for another.
  UNIT_FLAG_SELECT_IT = 1 << 2,
  UNIT_FLAG_CARRIED = 1 << 3,
  UNIT_FLAG_VETERAN = 1 << 4,
  UNIT_FLAG_AI = 1 << 5,
  UNIT_FLAG_PARADROPPED = 1 << 6,
  UNIT_FLAG_CONNECTING = 1 << 7,
};

// Flag bits of the city-info packet; bit 7 stays 0.
enum {
  CITY_FLAG_BUILDING_UNIT = 1 << 0,
  CITY_FLAG_DID_BUY = 1 << 1,
  CITY_FLAG_DID_SELL = 1 << 2,
  CITY_FLAG_WAS_HAPPY = 1 << 3,
  CITY_FLAG_AIRLIFT = 1 << 4,
  CITY_FLAG_INVESTIGATE = 1 << 5,
  // Set only for peers with CAP_PRODUCTION_CHANGE_FIX; for others the bit stays 0 and the reader
  // ignores it.
  CITY_FLAG_CHANGED_FROM_UNIT = 1 << 6,
};

// Turns a field into its flag bit. Any non-zero value counts as set, so a field holding 5 with
// UNIT_FLAG_VETERAN gives 16 and cannot spill into neighbouring bits.
int flag_bit(int value, int bit)
{
  return value != 0 ? bit : 0;
}

// The reverse of flag_bit, giving 1 rather than the bit's own value: flags 16 tested for
// UNIT_FLAG_VETERAN gives 1. A field that went out as 5 therefore comes back as 1.
int bit_flag(int flags, int bit)
{
  return (flags & bit) != 0 ? 1 : 0;
}

// A position a peer sent names a square of the map only when both
// coordinates lie on it as sent; nothing is wrapped on trust.
bool position_on_map(int x, int y)
{
  // The test for an empty map comes first and ends the check there. On a map 80 wide, x 79 passes
  // and x 80 is refused, not turned into 0.
  return !map_has_no_tiles() && x >= 0 && x < map.xsize && map_row_valid(y);
}

}  // namespace

// Sends one tile. The fallout translation works on a local copy, so the caller's record stays as
// it was and can go on to other connections with different capabilities.
int write_packet_tile_info(connection *pc, const tile_info_packet *packet)
{
  int special = packet->special;
  // An old peer knows no fallout: it sees pollution there.
  if ((special & S_FALLOUT) && !connection_has_capability(pc, CAP_NUCLEAR_FALLOUT)) {
    // The pollution bit is added to the others; the remaining bits of special go out unchanged.
    special |= S_POLLUTION;
  }
  packet_writer pw;
  packet_writer_start(&pw, PKT_TILE_INFO);
  packet_writer_uint8(&pw, packet->x);
  packet_writer_uint8(&pw, packet->y);
  packet_writer_uint8(&pw, packet->type);
  packet_writer_uint16(&pw, special);
  packet_writer_uint8(&pw, packet->known);
  return packet_writer_send(&pw, pc);
}

void *read_packet_tile_info(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<tile_info_packet>(&piter, pc);
  packet->x = packet_iter_uint8(&piter);
  packet->y = packet_iter_uint8(&piter);
  packet->type = packet_iter_uint8(&piter);
  // Taken as sent: unlike the unit reader, this one does not translate pollution back into
  // fallout.
  packet->special = packet_iter_uint16(&piter);
  packet->known = packet_iter_uint8(&piter);
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_map_info(connection *pc, const map_info_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_MAP_INFO);
  packet_writer_uint8(&pw, packet->xsize);
  packet_writer_uint8(&pw, packet->ysize);
  // Any non-zero value travels as 1.
  packet_writer_uint8(&pw, packet->is_earth != 0);
  return packet_writer_send(&pw, pc);
}

void *read_packet_map_info(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<map_info_packet>(&piter, pc);
  packet->xsize = packet_iter_uint8(&piter);
  packet->ysize = packet_iter_uint8(&piter);
  packet->is_earth = packet_iter_uint8(&piter);
  packet_read_end(&piter, pc);
  return packet;
}

// Sends one unit. The layout varies in two places: three fields that depend on
// CAP_DIPLOMAT_INVESTIGATE_FIX, and a closing fuel byte that is there only when fuel is not 0.
int write_packet_unit_info(connection *pc, const unit_info_packet *packet)
{
  bool investigate = connection_has_capability(pc, CAP_DIPLOMAT_INVESTIGATE_FIX);
  if (packet->packet_use != UNIT_INFO_IDENTITY && !investigate) {
    // A peer without the capability is never sent packet_use, so it could not tell this record
    // from an ordinary one. Returning before the writer is started means that nothing is sent.
    return 0;
  }
  int activity = packet->activity;
  if (activity == ACTIVITY_FALLOUT && !connection_has_capability(pc, CAP_NUCLEAR_FALLOUT)) {
    // Only the local copy changes. read_packet_unit_info makes the reverse step with the help of
    // the tile's specials.
    activity = ACTIVITY_POLLUTION;
  }
  // Six yes-or-no fields share one byte: a veteran unit that is connecting, with nothing else set,
  // gives 16 + 128 = 144.
  int flags = flag_bit(packet->select_it, UNIT_FLAG_SELECT_IT)
              | flag_bit(packet->carried, UNIT_FLAG_CARRIED)
              | flag_bit(packet->veteran, UNIT_FLAG_VETERAN)
              | flag_bit(packet->ai, UNIT_FLAG_AI)
              | flag_bit(packet->paradropped, UNIT_FLAG_PARADROPPED)
              | flag_bit(packet->connecting, UNIT_FLAG_CONNECTING);
  packet_writer pw;
  packet_writer_start(&pw, PKT_UNIT_INFO);
  packet_writer_uint16(&pw, packet->id);
  packet_writer_uint8(&pw, packet->owner);
  packet_writer_uint8(&pw, flags);
  packet_writer_uint8(&pw, packet->x);
  packet_writer_uint8(&pw, packet->y);
  packet_writer_uint16(&pw, packet->homecity);
  packet_writer_uint8(&pw, packet->type);
  packet_writer_uint8(&pw, packet->movesleft);
  packet_writer_uint8(&pw, packet->hp);
  packet_writer_uint8(&pw, packet->upkeep);
  packet_writer_uint8(&pw, packet->upkeep_food);
  packet_writer_uint8(&pw, packet->upkeep_gold);
  packet_writer_uint8(&pw, packet->unhappiness);
  packet_writer_uint8(&pw, activity);
  packet_writer_uint8(&pw, packet->activity_count);
  packet_writer_uint8(&pw, packet->goto_dest_x);
  packet_writer_uint8(&pw, packet->goto_dest_y);
  packet_writer_uint16(&pw, packet->activity_target);
  // These fields stand before the fuel byte, so a reader that judged the capability differently
  // would take packet_use for fuel.
  if (investigate) {
    packet_writer_uint8(&pw, packet->packet_use);
    packet_writer_uint16(&pw, packet->info_city_id);
    packet_writer_uint16(&pw, packet->serial_num);
  }
  // Must stay the last field. Its absence is the only sign of fuel 0, and a field added behind it
  // would be read as fuel whenever fuel is 0.
  if (packet->fuel != 0) {
    packet_writer_uint8(&pw, packet->fuel);
  }
  return packet_writer_send(&pw, pc);
}

// Decodes one unit. Fields the peer did not send are set to 0, so the record is filled in the same
// way for either layout.
void *read_packet_unit_info(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<unit_info_packet>(&piter, pc);
  packet->id = packet_iter_uint16(&piter);
  packet->owner = packet_iter_uint8(&piter);
  int flags = packet_iter_uint8(&piter);
  packet->select_it = bit_flag(flags, UNIT_FLAG_SELECT_IT);
  packet->carried = bit_flag(flags, UNIT_FLAG_CARRIED);
  packet->veteran = bit_flag(flags, UNIT_FLAG_VETERAN);
  packet->ai = bit_flag(flags, UNIT_FLAG_AI);
  packet->paradropped = bit_flag(flags, UNIT_FLAG_PARADROPPED);
  packet->connecting = bit_flag(flags, UNIT_FLAG_CONNECTING);
  packet->x = packet_iter_uint8(&piter);
  packet->y = packet_iter_uint8(&piter);
  packet->homecity = packet_iter_uint16(&piter);
  packet->type = packet_iter_uint8(&piter);
  packet->movesleft = packet_iter_uint8(&piter);
  packet->hp = packet_iter_uint8(&piter);
  packet->upkeep = packet_iter_uint8(&piter);
  packet->upkeep_food = packet_iter_uint8(&piter);
  packet->upkeep_gold = packet_iter_uint8(&piter);
  packet->unhappiness = packet_iter_uint8(&piter);
  packet->activity = packet_iter_uint8(&piter);
  packet->activity_count = packet_iter_uint8(&piter);
  packet->goto_dest_x = packet_iter_uint8(&piter);
  packet->goto_dest_y = packet_iter_uint8(&piter);
  packet->activity_target = packet_iter_uint16(&piter);
  // The same test as in the writer; it decides whether the next bytes are these three fields or
  // already the optional fuel.
  if (connection_has_capability(pc, CAP_DIPLOMAT_INVESTIGATE_FIX)) {
    packet->packet_use = packet_iter_uint8(&piter);
    packet->info_city_id = packet_iter_uint16(&piter);
    packet->serial_num = packet_iter_uint16(&piter);
  } else {
    packet->packet_use = 0;
    packet->info_city_id = 0;
    packet->serial_num = 0;
  }
  // No byte left means the writer had fuel 0 and left it out.
  packet->fuel = packet_iter_remaining(&piter) >= 1 ? packet_iter_uint8(&piter) : 0;
  // An old peer was shown fallout as pollution; its order to clean
  // pollution there means the fallout.
  if (packet->activity == ACTIVITY_POLLUTION
      && !connection_has_capability(pc, CAP_NUCLEAR_FALLOUT)
      && position_on_map(packet->x, packet->y)
      && (tile_specials_at(packet->x, packet->y) & S_FALLOUT)) {
    // The coordinates come from the peer, so position_on_map has to pass before the tile is looked
    // up. A tile with both pollution and fallout counts as fallout here.
    packet->activity = ACTIVITY_FALLOUT;
  }
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_move_unit(connection *pc, const move_unit_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_MOVE_UNIT);
  packet_writer_uint8(&pw, packet->x);
  packet_writer_uint8(&pw, packet->y);
  packet_writer_uint16(&pw, packet->unit_id);
  return packet_writer_send(&pw, pc);
}

void *read_packet_move_unit(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<move_unit_packet>(&piter, pc);
  packet->x = packet_iter_uint8(&piter);
  packet->y = packet_iter_uint8(&piter);
  packet->unit_id = packet_iter_uint16(&piter);
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_unit_combat(connection *pc, const unit_combat_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_UNIT_COMBAT);
  packet_writer_uint16(&pw, packet->attacker_unit_id);
  packet_writer_uint16(&pw, packet->defender_unit_id);
  packet_writer_uint8(&pw, packet->attacker_hp);
  packet_writer_uint8(&pw, packet->defender_hp);
  // Passed through as a number, not packed into a flag bit as the veteran state of a unit is in
  // the unit-info packet.
  packet_writer_uint8(&pw, packet->winner_veteran);
  return packet_writer_send(&pw, pc);
}

void *read_packet_unit_combat(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<unit_combat_packet>(&piter, pc);
  packet->attacker_unit_id = packet_iter_uint16(&piter);
  packet->defender_unit_id = packet_iter_uint16(&piter);
  packet->attacker_hp = packet_iter_uint8(&piter);
  packet->defender_hp = packet_iter_uint8(&piter);
  packet->winner_veteran = packet_iter_uint8(&piter);
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_nuke_tile(connection *pc, const nuke_tile_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_NUKE_TILE);
  packet_writer_uint8(&pw, packet->x);
  packet_writer_uint8(&pw, packet->y);
  return packet_writer_send(&pw, pc);
}

void *read_packet_nuke_tile(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<nuke_tile_packet>(&piter, pc);
  packet->x = packet_iter_uint8(&piter);
  packet->y = packet_iter_uint8(&piter);
  packet_read_end(&piter, pc);
  return packet;
}

// Sends one city. The capability is asked once and used twice, for the block of change fields and
// for the flag bit that belongs to them, so the two cannot disagree within a packet.
int write_packet_city_info(connection *pc, const city_info_packet *packet)
{
  bool change_fix = connection_has_capability(pc, CAP_PRODUCTION_CHANGE_FIX);
  packet_writer pw;
  packet_writer_start(&pw, PKT_CITY_INFO);
  packet_writer_uint16(&pw, packet->id);
  packet_writer_uint8(&pw, packet->owner);
  packet_writer_uint8(&pw, packet->x);
  packet_writer_uint8(&pw, packet->y);
  // sizeof gives the room for the text only while name is an array inside the record; for a
  // pointer it would give the size of the pointer.
  packet_writer_text(&pw, packet->name, sizeof(packet->name));
  packet_writer_uint8(&pw, packet->size);
  packet_writer_uint8(&pw, packet->ppl_happy);
  packet_writer_uint8(&pw, packet->ppl_content);
  packet_writer_uint8(&pw, packet->ppl_unhappy);
  packet_writer_uint8(&pw, packet->ppl_elvis);
  packet_writer_uint8(&pw, packet->ppl_scientist);
  packet_writer_uint8(&pw, packet->ppl_taxman);
  packet_writer_uint8(&pw, packet->food_prod);
  packet_writer_uint8(&pw, packet->food_surplus);
  packet_writer_uint16(&pw, packet->shield_prod);
  packet_writer_uint16(&pw, packet->shield_surplus);
  packet_writer_uint16(&pw, packet->trade_prod);
  packet_writer_uint16(&pw, packet->corruption);
  packet_writer_uint16(&pw, packet->luxury_total);
  packet_writer_uint16(&pw, packet->tax_total);
  packet_writer_uint16(&pw, packet->science_total);
  packet_writer_uint16(&pw, packet->food_stock);
  packet_writer_uint16(&pw, packet->shield_stock);
  packet_writer_uint16(&pw, packet->pollution);
  packet_writer_uint8(&pw, packet->currently_building);
  // Seven bytes in the middle of the packet. A peer that judged the capability differently would
  // read the worklist and everything behind it from the wrong place.
  if (change_fix) {
    packet_writer_uint16(&pw, packet->turn_last_built);
    packet_writer_uint16(&pw, packet->turn_changed_target);
    packet_writer_uint8(&pw, packet->changed_from_id);
    packet_writer_uint16(&pw, packet->before_change_shields);
  }
  packet_writer_worklist(&pw, &packet->worklist);
  int flags = flag_bit(packet->is_building_unit, CITY_FLAG_BUILDING_UNIT)
              | flag_bit(packet->did_buy, CITY_FLAG_DID_BUY)
              | flag_bit(packet->did_sell, CITY_FLAG_DID_SELL)
              | flag_bit(packet->was_happy, CITY_FLAG_WAS_HAPPY)
              | flag_bit(packet->airlift, CITY_FLAG_AIRLIFT)
              | flag_bit(packet->diplomat_investigate, CITY_FLAG_INVESTIGATE);
  if (change_fix) {
    flags |= flag_bit(packet->changed_from_is_unit, CITY_FLAG_CHANGED_FROM_UNIT);
  }
  packet_writer_uint8(&pw, flags);
  packet_writer_city_map(&pw, packet->city_map);
  packet_writer_bit_string(&pw, packet->improvements);
  packet_writer_uint8(&pw, packet->city_options);
  // Empty slots are left out: the routes arrive packed.
  for (int i = 0; i < NUM_TRADEROUTES; i++) {
    // A route's slot number is not kept: with slot 0 empty and 12 in slot 1, only 12 is sent and
    // the reader puts it in slot 0. The value of an empty slot is dropped with it.
    if (packet->trade[i] != 0) {
      packet_writer_uint16(&pw, packet->trade[i]);
      packet_writer_uint8(&pw, packet->trade_value[i]);
    }
  }
  return packet_writer_send(&pw, pc);
}

void *read_packet_city_info(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<city_info_packet>(&piter, pc);
  packet->id = packet_iter_uint16(&piter);
  packet->owner = packet_iter_uint8(&piter);
  packet->x = packet_iter_uint8(&piter);
  packet->y = packet_iter_uint8(&piter);
  packet_iter_string(&piter, packet->name, sizeof(packet->name));
  packet->size = packet_iter_uint8(&piter);
  packet->ppl_happy = packet_iter_uint8(&piter);
  packet->ppl_content = packet_iter_uint8(&piter);
  packet->ppl_unhappy = packet_iter_uint8(&piter);
  packet->ppl_elvis = packet_iter_uint8(&piter);
  packet->ppl_scientist = packet_iter_uint8(&piter);
  packet->ppl_taxman = packet_iter_uint8(&piter);
  packet->food_prod = packet_iter_uint8(&piter);
  // A surplus can be negative, so the byte the writer put out is read as signed: 253 means -3. The
  // shield surplus below is treated alike in 16 bits.
  packet->food_surplus = packet_iter_sint8(&piter);
  packet->shield_prod = packet_iter_uint16(&piter);
  packet->shield_surplus = packet_iter_sint16(&piter);
  packet->trade_prod = packet_iter_uint16(&piter);
  packet->corruption = packet_iter_uint16(&piter);
  packet->luxury_total = packet_iter_uint16(&piter);
  packet->tax_total = packet_iter_uint16(&piter);
  packet->science_total = packet_iter_uint16(&piter);
  packet->food_stock = packet_iter_uint16(&piter);
  packet->shield_stock = packet_iter_uint16(&piter);
  packet->pollution = packet_iter_uint16(&piter);
  packet->currently_building = packet_iter_uint8(&piter);
  bool change_fix = connection_has_capability(pc, CAP_PRODUCTION_CHANGE_FIX);
  if (change_fix) {
    // Both turns are read as signed, so a negative turn number keeps its sign.
    packet->turn_last_built = packet_iter_sint16(&piter);
    packet->turn_changed_target = packet_iter_sint16(&piter);
    packet->changed_from_id = packet_iter_uint8(&piter);
    packet->before_change_shields = packet_iter_uint16(&piter);
  }
  packet_iter_worklist(&piter, &packet->worklist);
  // The flags follow the worklist, so the bit for changed_from_is_unit arrives well after the
  // other change fields and needs a second test of change_fix.
  int flags = packet_iter_uint8(&piter);
  packet->is_building_unit = bit_flag(flags, CITY_FLAG_BUILDING_UNIT);
  packet->did_buy = bit_flag(flags, CITY_FLAG_DID_BUY);
  packet->did_sell = bit_flag(flags, CITY_FLAG_DID_SELL);
  packet->was_happy = bit_flag(flags, CITY_FLAG_WAS_HAPPY);
  packet->airlift = bit_flag(flags, CITY_FLAG_AIRLIFT);
  packet->diplomat_investigate = bit_flag(flags, CITY_FLAG_INVESTIGATE);
  if (change_fix) {
    packet->changed_from_is_unit = bit_flag(flags, CITY_FLAG_CHANGED_FROM_UNIT);
  } else {
    // An old peer keeps no change memory: as if nothing ever changed.
    packet->turn_last_built = CITY_INFO_TURN_UNKNOWN;
    packet->turn_changed_target = CITY_INFO_TURN_UNKNOWN;
    // Id and unit flag together name what was built before, so both are copied from the present
    // target. This works only here, after currently_building, shield_stock and the flags byte have
    // been decoded.
    packet->changed_from_id = packet->currently_building;
    packet->before_change_shields = packet->shield_stock;
    packet->changed_from_is_unit = packet->is_building_unit;
  }
  packet_iter_city_map(&piter, packet->city_map, sizeof(packet->city_map));
  packet_iter_bit_string(&piter, packet->improvements, sizeof(packet->improvements));
  packet->city_options = packet_iter_uint8(&piter);
  int routes = 0;
  // No count is sent. A route takes three bytes, two for the city and one for the value, so six
  // bytes left give two routes, and a remainder of one or two bytes is not taken as a route.
  // Nothing else can follow the routes in this packet.
  while (routes < NUM_TRADEROUTES && packet_iter_remaining(&piter) >= 3) {
    packet->trade[routes] = packet_iter_uint16(&piter);
    packet->trade_value[routes] = packet_iter_uint8(&piter);
    routes++;
  }
  // Goes on from the same counter, so exactly the slots the loop above did not fill are cleared.
  // An id of 0 marks an empty slot, as in the writer.
  for (; routes < NUM_TRADEROUTES; routes++) {
    packet->trade[routes] = 0;
    packet->trade_value[routes] = 0;
  }
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_sabotage_list(connection *pc, const sabotage_list_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_SABOTAGE_LIST);
  packet_writer_uint16(&pw, packet->diplomat_id);
  packet_writer_uint16(&pw, packet->city_id);
  packet_writer_bit_string(&pw, packet->improvements);
  return packet_writer_send(&pw, pc);
}

void *read_packet_sabotage_list(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<sabotage_list_packet>(&piter, pc);
  packet->diplomat_id = packet_iter_uint16(&piter);
  packet->city_id = packet_iter_uint16(&piter);
  // The room in the record is passed along because the length of the string is set by the sender.
  packet_iter_bit_string(&piter, packet->improvements, sizeof(packet->improvements));
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_city_name_suggestion(connection *pc,
                                      const city_name_suggestion_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_CITY_NAME_SUGGESTION);
  packet_writer_uint16(&pw, packet->id);
  packet_writer_text(&pw, packet->name, sizeof(packet->name));
  return packet_writer_send(&pw, pc);
}

void *read_packet_city_name_suggestion(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<city_name_suggestion_packet>(&piter, pc);
  packet->id = packet_iter_uint16(&piter);
  packet_iter_string(&piter, packet->name, sizeof(packet->name));
  packet_read_end(&piter, pc);
  return packet;
}
