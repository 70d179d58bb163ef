/*
 * Turns ruleset records into packets and back, with a write and a read function for each record
 * type. Nothing on the wire names a field, so both sides must list the same fields in the same
 * order. A reader gets a record from packet_read_start, fills it through a packet_iter and hands
 * it to the caller, who then owns it. Records that index a table first pass
 * ruleset_record_checked, which may free them and give null. Some limits come from the shared game
 * counts, so the control packet's counts must be in game before the other records are read for
 * those limits to apply.
 */
#include "packets_ruleset.h"

#include <cstdlib>
#include <cstring>

#include "capability.h"
#include "government.h"
#include "log.h"
#include "packets.h"
#include "tech.h"
#include "unittype.h"

namespace {

// type, range, amount (2), five conditions and kinds, aff_spec (2).
constexpr int EFFECT_WIRE_SIZE = 12;
// The count travels in one byte, so 255 is the largest that can be announced.
constexpr int EFFECT_COUNT_MAX = 255;
// One above the highest value a byte can hold: until a style count is known, each style_id from 0
// to 255 passes the check.
constexpr int CITY_STYLE_ID_LIMIT = 256;

// The size of a table that the receiver makes from a count of the control
// packet; before a count arrived, the model's own limit.
int table_limit(int loaded, int limit)
{
  // Zero means that no count has been loaded yet. With loaded 7 and limit 20 the result is 7, with
  // loaded 0 it is 20.
  return loaded > 0 ? loaded : limit;
}

// Evaluated at each call and not stored, because game.government_count changes when a ruleset is
// loaded. Used for the government records and for the government a ruler title belongs to.
int government_limit()
{
  return table_limit(game.government_count, G_MAGIC);
}

// The same rule for nations, with NATION_NONE as the bound while nations_loaded is still 0. It
// guards the nation records and the nation of a ruler title.
int nation_limit()
{
  return table_limit(game.nations_loaded, NATION_NONE);
}

// The handlers index their tables with a record's id: one that names no
// entry is dropped whole.
void *ruleset_record_checked(int type, void *record, bool in_range, int id, connection *pc)
{
  // The record passes through untouched, so a reader can end with this call and return its result
  // directly.
  if (in_range) {
    return record;
  }
  // The word "from" is added only when the connection has an address; otherwise both trailing
  // parts of the message are empty.
  const char *from = pc->addr[0] != '\0' ? " from " : "";
  log_message(LOG_NORMAL, "dropped ruleset packet (type %d): id %d out of range%s%s", type,
              id, from, pc->addr);
  // The type is needed here because the record arrives as a plain pointer: it selects which inner
  // arrays and texts are freed with it. After this the caller has no record left, so the reader
  // must not touch packet again once the check has run.
  ruleset_packet_free(type, record);
  return nullptr;
}

// The limit itself is already out: with limit 3 the ids 0, 1 and 2 pass, 3 and -1 do not. This
// lets a count of entries or a "last" constant serve directly as the limit.
bool id_below(int id, int limit)
{
  return id >= 0 && id < limit;
}

// The EFT_LAST entry is not counted, and a null pointer counts as an empty list. A non-null array
// must hold an EFT_LAST entry, for nothing else stops the loop.
int effects_count(const impr_effect_entry *effects)
{
  int count = 0;
  while (effects && effects[count].type != EFT_LAST) {
    count++;
  }
  return count;
}

// Writes exactly EFFECT_WIRE_SIZE bytes: eight single bytes and two 16-bit values. A field added
// here must also be added to effect_read and to that constant, because both the writer's room and
// the reader's length test are computed from it.
void effect_write(packet_writer *pw, const impr_effect_entry *effect)
{
  packet_writer_uint8(pw, effect->type);
  packet_writer_uint8(pw, effect->range);
  packet_writer_uint16(pw, effect->amount);
  packet_writer_uint8(pw, effect->cond_bldg);
  packet_writer_uint8(pw, effect->cond_gov);
  packet_writer_uint8(pw, effect->cond_adv);
  packet_writer_uint8(pw, effect->cond_eff);
  packet_writer_uint8(pw, effect->aff_unit);
  packet_writer_uint8(pw, effect->aff_terr);
  packet_writer_uint16(pw, effect->aff_spec);
}

// Takes the fields in the order of effect_write and does no length test of its own; effects_read
// has made sure that all the effects are there before it calls this.
void effect_read(packet_iter *piter, impr_effect_entry *effect)
{
  effect->type = packet_iter_uint8(piter);
  effect->range = packet_iter_uint8(piter);
  // Amounts may be negative. The writer puts the low 16 bits on the wire and the signed read
  // restores the sign: -50 travels as 65486 and arrives as -50.
  effect->amount = packet_iter_sint16(piter);
  effect->cond_bldg = packet_iter_uint8(piter);
  effect->cond_gov = packet_iter_uint8(piter);
  effect->cond_adv = packet_iter_uint8(piter);
  effect->cond_eff = packet_iter_uint8(piter);
  effect->aff_unit = packet_iter_uint8(piter);
  effect->aff_terr = packet_iter_uint8(piter);
  effect->aff_spec = packet_iter_uint16(piter);
}

// The count and the effects that fit before the variant and the name; a
// ruleset may list more effects than one packet holds.
void effects_write(packet_writer *pw, const impr_effect_entry *effects)
{
  // pw->len counts what is already written, so this must be worked out after the fields before the
  // effects. The bytes taken off are the count byte, the variant byte and the longest name. A new
  // field written behind the effects needs its own share here, or a long effect list could leave
  // no space for it. The help text has no share.
  int room = MAX_LEN_PACKET - pw->len - 1 - 1 - MAX_LEN_RULESET_NAME;
  int count = effects_count(effects);
  // Whole effects only: a room of 100 bytes gives 8 effects, which use 96 bytes, and the last 4
  // stay free.
  int fit = room / EFFECT_WIRE_SIZE;
  if (count > fit) {
    count = fit;
  }
  // Applied after the cut to the room, so the smaller of the two bounds wins. The byte written
  // next must equal the number of effects that follow, or the reader would take effect bytes for
  // the variant and the name.
  if (count > EFFECT_COUNT_MAX) {
    count = EFFECT_COUNT_MAX;
  }
  packet_writer_uint8(pw, count);
  for (int i = 0; i < count; i++) {
    effect_write(pw, &effects[i]);
  }
}

// Always an array of count + 1 entries ended by EFT_LAST. A count that
// does not fit in the packet gives zeroed effects and a short packet.
impr_effect_entry *effects_read(packet_iter *piter)
{
  // The EFT_LAST entry is not sent; the count replaces it on the wire, and the array is ended
  // again by hand below.
  int count = packet_iter_uint8(piter);
  auto *effects = static_cast<impr_effect_entry *>(
      QEL_CALLOC(count + 1, sizeof(impr_effect_entry)));
  // Tested for the whole block before any effect is read: a count of 3 needs 36 bytes left, and
  // with 35 none of the three is read. The array has been allocated by then, so the record gets
  // one in either case and ruleset_packet_free can treat both alike.
  if (packet_iter_remaining(piter) < count * EFFECT_WIRE_SIZE) {
    piter->short_packet = 1;
  } else {
    for (int i = 0; i < count; i++) {
      effect_read(piter, &effects[i]);
    }
  }
  // The calloc above asked for one entry more than count, so this index is valid even for a count
  // of 0, where the array is just this end mark.
  effects[count].type = EFT_LAST;
  return effects;
}

// Consumes one leader as the nation writer lays it out, the name and then the byte for is_male,
// without keeping either. If a leader gains a field on the wire, it must be skipped here too.
void leader_skip(packet_iter *piter)
{
  packet_iter_string(piter, nullptr, 0);
  packet_iter_uint8(piter);
}

// The one-byte fields in wire order; empire_size_mod is the signed one.
constexpr int ruleset_government_packet::*GOVERNMENT_BYTE_FIELDS[] = {
    &ruleset_government_packet::id,
    &ruleset_government_packet::tech_req,
    &ruleset_government_packet::max_single_rate,
    &ruleset_government_packet::civil_war_chance,
    &ruleset_government_packet::martial_law_max,
    &ruleset_government_packet::martial_law_per,
    &ruleset_government_packet::empire_size_mod,
    &ruleset_government_packet::empire_size_inc,
    &ruleset_government_packet::rapture_size,
    &ruleset_government_packet::unit_unhappy_factor,
    &ruleset_government_packet::unit_shield_factor,
    &ruleset_government_packet::unit_food_factor,
    &ruleset_government_packet::unit_gold_factor,
    &ruleset_government_packet::unit_free_unhappy,
    &ruleset_government_packet::unit_free_shield,
    &ruleset_government_packet::unit_free_food,
    &ruleset_government_packet::unit_free_gold,
    &ruleset_government_packet::production_trade_penalty,
    &ruleset_government_packet::production_shield_penalty,
    &ruleset_government_packet::production_food_penalty,
    &ruleset_government_packet::celeb_production_trade_penalty,
    &ruleset_government_packet::celeb_production_shield_penalty,
    &ruleset_government_packet::celeb_production_food_penalty,
    &ruleset_government_packet::production_trade_bonus,
    &ruleset_government_packet::production_shield_bonus,
    &ruleset_government_packet::production_food_bonus,
    &ruleset_government_packet::celeb_production_trade_bonus,
    &ruleset_government_packet::celeb_production_shield_bonus,
    &ruleset_government_packet::celeb_production_food_bonus,
    &ruleset_government_packet::corruption_level,
    &ruleset_government_packet::corruption_modifier,
    &ruleset_government_packet::corruption_fixed_distance,
    &ruleset_government_packet::corruption_distance_factor,
    &ruleset_government_packet::corruption_extra_distance,
    &ruleset_government_packet::flags,
    &ruleset_government_packet::hints,
    &ruleset_government_packet::num_ruler_titles,
};

}  // namespace

// Each value here goes out as one byte, the table counts included, so none above 255 can arrive as
// it was.
int write_packet_ruleset_control(connection *pc, const ruleset_control_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_RULESET_CONTROL);
  packet_writer_uint8(&pw, packet->aqueduct_size);
  packet_writer_uint8(&pw, packet->sewer_size);
  packet_writer_uint8(&pw, packet->add_to_size_limit);
  packet_writer_uint8(&pw, packet->bonus_tech);
  packet_writer_uint8(&pw, packet->cathedral_plus);
  packet_writer_uint8(&pw, packet->cathedral_minus);
  packet_writer_uint8(&pw, packet->colosseum_plus);
  packet_writer_uint8(&pw, packet->temple_plus);
  packet_writer_uint8(&pw, packet->anarchy_government);
  packet_writer_uint8(&pw, packet->default_government);
  packet_writer_uint8(&pw, packet->government_count);
  packet_writer_uint8(&pw, packet->num_unit_types);
  packet_writer_uint8(&pw, packet->num_tech_types);
  packet_writer_uint8(&pw, packet->nations_loaded);
  packet_writer_uint8(&pw, packet->nations_playable);
  packet_writer_uint8(&pw, packet->city_style_count);
  // Up to and with the first A_LAST.
  for (int req : packet->partisan_req) {
    packet_writer_uint8(&pw, req);
    // Tested after the write, so that the A_LAST itself is sent. An array with no A_LAST goes out
    // whole, and the reader then stops at the size of its own array; both sides therefore need the
    // same array length.
    if (req == A_LAST) {
      break;
    }
  }
  return packet_writer_send(&pw, pc);
}

// There is no id to check, so the record is always returned. The counts only land in the record
// here: the limits used by the other readers change when the counts are put into game, not by this
// call.
void *read_packet_ruleset_control(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<ruleset_control_packet>(&piter, pc);
  packet->aqueduct_size = packet_iter_uint8(&piter);
  packet->sewer_size = packet_iter_uint8(&piter);
  packet->add_to_size_limit = packet_iter_uint8(&piter);
  packet->bonus_tech = packet_iter_uint8(&piter);
  packet->cathedral_plus = packet_iter_uint8(&piter);
  packet->cathedral_minus = packet_iter_uint8(&piter);
  packet->colosseum_plus = packet_iter_uint8(&piter);
  packet->temple_plus = packet_iter_uint8(&piter);
  packet->anarchy_government = packet_iter_uint8(&piter);
  packet->default_government = packet_iter_uint8(&piter);
  packet->government_count = packet_iter_uint8(&piter);
  packet->num_unit_types = packet_iter_uint8(&piter);
  packet->num_tech_types = packet_iter_uint8(&piter);
  packet->nations_loaded = packet_iter_uint8(&piter);
  packet->nations_playable = packet_iter_uint8(&piter);
  packet->city_style_count = packet_iter_uint8(&piter);
  // Once set, no more bytes are taken and the remaining slots are filled with A_LAST. For a list
  // of one advance the sender writes two bytes, the advance and A_LAST; the reader takes those two
  // and fills the rest itself.
  bool ended = false;
  for (int &req : packet->partisan_req) {
    // A short packet ends the list as its A_LAST would.
    req = ended ? A_LAST : packet_iter_uint8(&piter);
    // The value read from a packet that has run out means nothing, so it is replaced. That also
    // sets ended just below and stops further reads.
    if (piter.short_packet) {
      req = A_LAST;
    }
    ended = req == A_LAST;
  }
  packet_read_end(&piter, pc);
  return packet;
}

// The help text goes last because it is the trailing text, and its counterpart in the reader is
// the last read as well. A new fixed field has to go before it on both sides.
int write_packet_ruleset_tech(connection *pc, const ruleset_tech_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_RULESET_TECH);
  packet_writer_uint8(&pw, packet->id);
  packet_writer_uint8(&pw, packet->req1);
  packet_writer_uint8(&pw, packet->req2);
  packet_writer_uint32(&pw, packet->flags);
  packet_writer_text(&pw, packet->name, sizeof(packet->name));
  packet_writer_trailing_text(&pw, packet->helptext);
  return packet_writer_send(&pw, pc);
}

// The help text is held by its own pointer, apart from the record. Whoever takes the result must
// release both, which ruleset_packet_free does for this type.
void *read_packet_ruleset_tech(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<ruleset_tech_packet>(&piter, pc);
  packet->id = packet_iter_uint8(&piter);
  packet->req1 = packet_iter_uint8(&piter);
  packet->req2 = packet_iter_uint8(&piter);
  packet->flags = packet_iter_uint32(&piter);
  packet_iter_string(&piter, packet->name, sizeof(packet->name));
  packet->helptext = packet_iter_trailing_text(&piter);
  packet_read_end(&piter, pc);
  // The bound is the fixed A_LAST and not a loaded count, so A_LAST itself, used elsewhere as an
  // end mark, is refused as an id.
  return ruleset_record_checked(PKT_RULESET_TECH, packet, id_below(packet->id, A_LAST),
                                packet->id, pc);
}

// Fixed fields and names come first, then a block that is present only for some units, then the
// help text. flags must stay ahead of that block, since the reader has to know them before it
// reaches it.
int write_packet_ruleset_unit(connection *pc, const ruleset_unit_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_RULESET_UNIT);
  packet_writer_uint8(&pw, packet->id);
  packet_writer_uint8(&pw, packet->move_type);
  packet_writer_uint16(&pw, packet->build_cost);
  packet_writer_uint8(&pw, packet->attack_strength);
  packet_writer_uint8(&pw, packet->defense_strength);
  packet_writer_uint8(&pw, packet->move_rate);
  packet_writer_uint8(&pw, packet->tech_requirement);
  packet_writer_uint8(&pw, packet->vision_range);
  packet_writer_uint8(&pw, packet->transport_capacity);
  packet_writer_uint8(&pw, packet->hp);
  packet_writer_uint8(&pw, packet->firepower);
  packet_writer_uint8(&pw, packet->obsoleted_by);
  packet_writer_uint8(&pw, packet->fuel);
  packet_writer_uint32(&pw, packet->flags);
  packet_writer_uint32(&pw, packet->roles);
  packet_writer_uint8(&pw, packet->happy_cost);
  packet_writer_uint8(&pw, packet->shield_cost);
  packet_writer_uint8(&pw, packet->food_cost);
  packet_writer_uint8(&pw, packet->gold_cost);
  packet_writer_text(&pw, packet->name, sizeof(packet->name));
  packet_writer_text(&pw, packet->graphic_str, sizeof(packet->graphic_str));
  packet_writer_text(&pw, packet->graphic_alt, sizeof(packet->graphic_alt));
  // The reader decides by the flags it reads, so the writer tests the same
  // flags.
  if (packet->flags & (1 << F_PARATROOPERS)) {
    // These four bytes are sent only for units with the flag. For the others the values in the
    // sender's record are not transmitted, whatever they hold.
    packet_writer_uint16(&pw, packet->paratroopers_range);
    packet_writer_uint8(&pw, packet->paratroopers_mr_req);
    packet_writer_uint8(&pw, packet->paratroopers_mr_sub);
  }
  packet_writer_trailing_text(&pw, packet->helptext);
  return packet_writer_send(&pw, pc);
}

void *read_packet_ruleset_unit(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<ruleset_unit_packet>(&piter, pc);
  packet->id = packet_iter_uint8(&piter);
  packet->move_type = packet_iter_uint8(&piter);
  packet->build_cost = packet_iter_uint16(&piter);
  packet->attack_strength = packet_iter_uint8(&piter);
  packet->defense_strength = packet_iter_uint8(&piter);
  packet->move_rate = packet_iter_uint8(&piter);
  packet->tech_requirement = packet_iter_uint8(&piter);
  packet->vision_range = packet_iter_uint8(&piter);
  packet->transport_capacity = packet_iter_uint8(&piter);
  packet->hp = packet_iter_uint8(&piter);
  packet->firepower = packet_iter_uint8(&piter);
  // Read as signed, unlike its neighbours, so that a negative value survives: -1 is written as the
  // byte 255 and comes back as -1, where an unsigned read would give 255.
  packet->obsoleted_by = packet_iter_sint8(&piter);
  packet->fuel = packet_iter_uint8(&piter);
  packet->flags = packet_iter_uint32(&piter);
  packet->roles = packet_iter_uint32(&piter);
  packet->happy_cost = packet_iter_uint8(&piter);
  packet->shield_cost = packet_iter_uint8(&piter);
  packet->food_cost = packet_iter_uint8(&piter);
  packet->gold_cost = packet_iter_uint8(&piter);
  packet_iter_string(&piter, packet->name, sizeof(packet->name));
  packet_iter_string(&piter, packet->graphic_str, sizeof(packet->graphic_str));
  packet_iter_string(&piter, packet->graphic_alt, sizeof(packet->graphic_alt));
  // Set before the test, because a unit without the flag has no such bytes in its packet and its
  // record must still hold defined values.
  packet->paratroopers_range = 0;
  packet->paratroopers_mr_req = 0;
  packet->paratroopers_mr_sub = 0;
  // Tests the flags just read from this packet. Were the writer and the reader to test different
  // conditions, the help text would start four bytes too early or too late.
  if (packet->flags & (1 << F_PARATROOPERS)) {
    packet->paratroopers_range = packet_iter_uint16(&piter);
    packet->paratroopers_mr_req = packet_iter_uint8(&piter);
    packet->paratroopers_mr_sub = packet_iter_uint8(&piter);
  }
  packet->helptext = packet_iter_trailing_text(&piter);
  packet_read_end(&piter, pc);
  return ruleset_record_checked(PKT_RULESET_UNIT, packet, id_below(packet->id, U_LAST),
                                packet->id, pc);
}

// Carries four lists and an effect array of varying length, so the offsets of the later fields
// differ from packet to packet. Only strict order keeps the two sides together.
int write_packet_ruleset_building(connection *pc, const ruleset_building_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_RULESET_BUILDING);
  packet_writer_uint8(&pw, packet->id);
  packet_writer_uint8(&pw, packet->tech_req);
  packet_writer_uint8(&pw, packet->bldg_req);
  // The last argument is the value that ends the list. It must be the same one in the reader, and
  // it differs by list: T_NO_RESULT for terrains, 0 for specials, B_LAST for buildings.
  packet_writer_uint8_list(&pw, packet->terr_gate, T_NO_RESULT);
  packet_writer_uint16_list(&pw, packet->spec_gate, 0);
  packet_writer_uint8(&pw, packet->equiv_range);
  packet_writer_uint8_list(&pw, packet->equiv_dupl, B_LAST);
  packet_writer_uint8_list(&pw, packet->equiv_repl, B_LAST);
  packet_writer_uint8(&pw, packet->obsolete_by);
  packet_writer_uint8(&pw, packet->is_wonder);
  packet_writer_uint16(&pw, packet->build_cost);
  packet_writer_uint8(&pw, packet->upkeep);
  packet_writer_uint8(&pw, packet->sabotage);
  // The room for the effects is measured from what has been written so far and reserves space for
  // just the variant and the name behind them. Moving a field from before this call to after it
  // would break that reckoning.
  effects_write(&pw, packet->effect);
  packet_writer_uint8(&pw, packet->variant);
  packet_writer_text(&pw, packet->name, sizeof(packet->name));
  packet_writer_trailing_text(&pw, packet->helptext);
  return packet_writer_send(&pw, pc);
}

void *read_packet_ruleset_building(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<ruleset_building_packet>(&piter, pc);
  packet->id = packet_iter_uint8(&piter);
  packet->tech_req = packet_iter_uint8(&piter);
  packet->bldg_req = packet_iter_uint8(&piter);
  // The lists are passed by the address of their pointers, so the record ends up holding arrays of
  // its own. They are freed one by one in ruleset_packet_free.
  packet_iter_uint8_list(&piter, &packet->terr_gate, T_NO_RESULT);
  packet_iter_uint16_list(&piter, &packet->spec_gate, 0);
  packet->equiv_range = packet_iter_uint8(&piter);
  packet_iter_uint8_list(&piter, &packet->equiv_dupl, B_LAST);
  packet_iter_uint8_list(&piter, &packet->equiv_repl, B_LAST);
  packet->obsolete_by = packet_iter_uint8(&piter);
  packet->is_wonder = packet_iter_uint8(&piter);
  packet->build_cost = packet_iter_uint16(&piter);
  packet->upkeep = packet_iter_uint8(&piter);
  packet->sabotage = packet_iter_uint8(&piter);
  packet->effect = effects_read(&piter);
  packet->variant = packet_iter_uint8(&piter);
  packet_iter_string(&piter, packet->name, sizeof(packet->name));
  packet->helptext = packet_iter_trailing_text(&piter);
  packet_read_end(&piter, pc);
  // A building with a bad id is the costliest to drop: its four lists, its effects and its help
  // text are all released with it.
  return ruleset_record_checked(PKT_RULESET_BUILDING, packet, id_below(packet->id, B_LAST),
                                packet->id, pc);
}

// The two specials are written as separate groups of a name and three yields, each name ahead of
// its numbers. The reader repeats that interleaving.
int write_packet_ruleset_terrain(connection *pc, const ruleset_terrain_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_RULESET_TERRAIN);
  packet_writer_uint8(&pw, packet->id);
  packet_writer_text(&pw, packet->terrain_name, sizeof(packet->terrain_name));
  packet_writer_uint8(&pw, packet->movement_cost);
  packet_writer_uint8(&pw, packet->defense_bonus);
  packet_writer_uint8(&pw, packet->food);
  packet_writer_uint8(&pw, packet->shield);
  packet_writer_uint8(&pw, packet->trade);
  packet_writer_text(&pw, packet->special_1_name, sizeof(packet->special_1_name));
  packet_writer_uint8(&pw, packet->food_special_1);
  packet_writer_uint8(&pw, packet->shield_special_1);
  packet_writer_uint8(&pw, packet->trade_special_1);
  packet_writer_text(&pw, packet->special_2_name, sizeof(packet->special_2_name));
  packet_writer_uint8(&pw, packet->food_special_2);
  packet_writer_uint8(&pw, packet->shield_special_2);
  packet_writer_uint8(&pw, packet->trade_special_2);
  packet_writer_uint8(&pw, packet->road_trade_incr);
  packet_writer_uint8(&pw, packet->road_time);
  packet_writer_uint8(&pw, packet->irrigation_result);
  packet_writer_uint8(&pw, packet->irrigation_food_incr);
  packet_writer_uint8(&pw, packet->irrigation_time);
  packet_writer_uint8(&pw, packet->mining_result);
  packet_writer_uint8(&pw, packet->mining_shield_incr);
  packet_writer_uint8(&pw, packet->mining_time);
  packet_writer_uint8(&pw, packet->transform_result);
  packet_writer_uint8(&pw, packet->transform_time);
  packet_writer_text(&pw, packet->graphic_str, sizeof(packet->graphic_str));
  packet_writer_text(&pw, packet->graphic_alt, sizeof(packet->graphic_alt));
  // No count is sent for these pairs: the array length in the record type is part of the wire
  // format, and both sides must be built with the same one.
  for (const ruleset_special_graphic &special : packet->special) {
    packet_writer_text(&pw, special.graphic_str, sizeof(special.graphic_str));
    packet_writer_text(&pw, special.graphic_alt, sizeof(special.graphic_alt));
  }
  packet_writer_trailing_text(&pw, packet->helptext);
  return packet_writer_send(&pw, pc);
}

void *read_packet_ruleset_terrain(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<ruleset_terrain_packet>(&piter, pc);
  packet->id = packet_iter_uint8(&piter);
  packet_iter_string(&piter, packet->terrain_name, sizeof(packet->terrain_name));
  packet->movement_cost = packet_iter_uint8(&piter);
  packet->defense_bonus = packet_iter_uint8(&piter);
  packet->food = packet_iter_uint8(&piter);
  packet->shield = packet_iter_uint8(&piter);
  packet->trade = packet_iter_uint8(&piter);
  packet_iter_string(&piter, packet->special_1_name, sizeof(packet->special_1_name));
  packet->food_special_1 = packet_iter_uint8(&piter);
  packet->shield_special_1 = packet_iter_uint8(&piter);
  packet->trade_special_1 = packet_iter_uint8(&piter);
  packet_iter_string(&piter, packet->special_2_name, sizeof(packet->special_2_name));
  packet->food_special_2 = packet_iter_uint8(&piter);
  packet->shield_special_2 = packet_iter_uint8(&piter);
  packet->trade_special_2 = packet_iter_uint8(&piter);
  packet->road_trade_incr = packet_iter_uint8(&piter);
  packet->road_time = packet_iter_uint8(&piter);
  packet->irrigation_result = packet_iter_uint8(&piter);
  packet->irrigation_food_incr = packet_iter_uint8(&piter);
  packet->irrigation_time = packet_iter_uint8(&piter);
  packet->mining_result = packet_iter_uint8(&piter);
  packet->mining_shield_incr = packet_iter_uint8(&piter);
  packet->mining_time = packet_iter_uint8(&piter);
  packet->transform_result = packet_iter_uint8(&piter);
  packet->transform_time = packet_iter_uint8(&piter);
  packet_iter_string(&piter, packet->graphic_str, sizeof(packet->graphic_str));
  packet_iter_string(&piter, packet->graphic_alt, sizeof(packet->graphic_alt));
  for (ruleset_special_graphic &special : packet->special) {
    packet_iter_string(&piter, special.graphic_str, sizeof(special.graphic_str));
    packet_iter_string(&piter, special.graphic_alt, sizeof(special.graphic_alt));
  }
  packet->helptext = packet_iter_trailing_text(&piter);
  packet_read_end(&piter, pc);
  // The check comes after the whole packet has been read, so a refused terrain has still been
  // taken off its packet in full.
  return ruleset_record_checked(PKT_RULESET_TERRAIN, packet, id_below(packet->id, T_LAST),
                                packet->id, pc);
}

int write_packet_ruleset_terrain_control(connection *pc,
                                         const ruleset_terrain_control_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_RULESET_TERRAIN_CONTROL);
  packet_writer_uint8(&pw, packet->river_style);
  packet_writer_uint8(&pw, packet->may_road);
  packet_writer_uint8(&pw, packet->may_irrigate);
  packet_writer_uint8(&pw, packet->may_mine);
  packet_writer_uint8(&pw, packet->may_transform);
  packet_writer_uint8(&pw, packet->ocean_reclaim_requirement);
  // This byte sits in the middle of the packet and not at its end. A peer without the capability
  // does not expect it and would read each later field one byte off.
  if (connection_has_capability(pc, CAP_LAND_CHANNEL_REQUIREMENT)) {
    packet_writer_uint8(&pw, packet->land_channel_requirement);
  }
  packet_writer_uint8(&pw, packet->river_move_mode);
  packet_writer_uint16(&pw, packet->river_defense_bonus);
  packet_writer_uint16(&pw, packet->river_trade_incr);
  packet_writer_uint16(&pw, packet->fortress_defense_bonus);
  packet_writer_uint16(&pw, packet->road_superhighway_trade_bonus);
  packet_writer_uint16(&pw, packet->rail_food_bonus);
  packet_writer_uint16(&pw, packet->rail_shield_bonus);
  packet_writer_uint16(&pw, packet->rail_trade_bonus);
  packet_writer_uint16(&pw, packet->farmland_supermarket_food_bonus);
  packet_writer_uint16(&pw, packet->pollution_food_penalty);
  packet_writer_uint16(&pw, packet->pollution_shield_penalty);
  packet_writer_uint16(&pw, packet->pollution_trade_penalty);
  // Three 16-bit values, six bytes, placed before the help text. They depend on their own
  // capability, so a peer may get the land channel byte without these, or these without it.
  if (connection_has_capability(pc, CAP_NUCLEAR_FALLOUT)) {
    packet_writer_uint16(&pw, packet->fallout_food_penalty);
    packet_writer_uint16(&pw, packet->fallout_shield_penalty);
    packet_writer_uint16(&pw, packet->fallout_trade_penalty);
  }
  packet_writer_trailing_text(&pw, packet->river_help_text);
  return packet_writer_send(&pw, pc);
}

// Decides by the capabilities of the connection which fields to expect, testing the same two as
// the writer. The record describes the rules as a whole and has no id, so no range check follows
// and null is not returned on that account.
void *read_packet_ruleset_terrain_control(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<ruleset_terrain_control_packet>(&piter, pc);
  packet->river_style = packet_iter_uint8(&piter);
  packet->may_road = packet_iter_uint8(&piter);
  packet->may_irrigate = packet_iter_uint8(&piter);
  packet->may_mine = packet_iter_uint8(&piter);
  packet->may_transform = packet_iter_uint8(&piter);
  packet->ocean_reclaim_requirement = packet_iter_uint8(&piter);
  // Without the capability no byte is consumed and the field becomes 0. Reading it anyway would
  // swallow river_move_mode.
  packet->land_channel_requirement =
      connection_has_capability(pc, CAP_LAND_CHANNEL_REQUIREMENT) ? packet_iter_uint8(&piter)
                                                                   : 0;
  packet->river_move_mode = packet_iter_uint8(&piter);
  packet->river_defense_bonus = packet_iter_uint16(&piter);
  packet->river_trade_incr = packet_iter_uint16(&piter);
  packet->fortress_defense_bonus = packet_iter_uint16(&piter);
  packet->road_superhighway_trade_bonus = packet_iter_uint16(&piter);
  packet->rail_food_bonus = packet_iter_uint16(&piter);
  packet->rail_shield_bonus = packet_iter_uint16(&piter);
  packet->rail_trade_bonus = packet_iter_uint16(&piter);
  packet->farmland_supermarket_food_bonus = packet_iter_uint16(&piter);
  packet->pollution_food_penalty = packet_iter_uint16(&piter);
  packet->pollution_shield_penalty = packet_iter_uint16(&piter);
  packet->pollution_trade_penalty = packet_iter_uint16(&piter);
  // Zero penalties stand in for a sender that does not know fallout; they are overwritten below if
  // the values are in the packet.
  packet->fallout_food_penalty = 0;
  packet->fallout_shield_penalty = 0;
  packet->fallout_trade_penalty = 0;
  if (connection_has_capability(pc, CAP_NUCLEAR_FALLOUT)) {
    packet->fallout_food_penalty = packet_iter_uint16(&piter);
    packet->fallout_shield_penalty = packet_iter_uint16(&piter);
    packet->fallout_trade_penalty = packet_iter_uint16(&piter);
  }
  packet->river_help_text = packet_iter_trailing_text(&piter);
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_ruleset_government(connection *pc, const ruleset_government_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_RULESET_GOVERNMENT);
  // Writer and reader walk the same table of member pointers, so their order cannot drift apart. A
  // new one-byte field needs just an entry there, while a wider one has to be handled outside the
  // loop in both functions.
  for (int ruleset_government_packet::*field : GOVERNMENT_BYTE_FIELDS) {
    packet_writer_uint8(&pw, packet->*field);
  }
  packet_writer_text(&pw, packet->name, sizeof(packet->name));
  packet_writer_text(&pw, packet->graphic_str, sizeof(packet->graphic_str));
  packet_writer_text(&pw, packet->graphic_alt, sizeof(packet->graphic_alt));
  packet_writer_trailing_text(&pw, packet->helptext);
  return packet_writer_send(&pw, pc);
}

void *read_packet_ruleset_government(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<ruleset_government_packet>(&piter, pc);
  for (int ruleset_government_packet::*field : GOVERNMENT_BYTE_FIELDS) {
    // All these fields are written the same way, and only the read differs: an empire_size_mod of
    // -5 travels as 251 and must be read as signed to become -5 again.
    packet->*field = field == &ruleset_government_packet::empire_size_mod
                         ? packet_iter_sint8(&piter)
                         : packet_iter_uint8(&piter);
  }
  packet_iter_string(&piter, packet->name, sizeof(packet->name));
  packet_iter_string(&piter, packet->graphic_str, sizeof(packet->graphic_str));
  packet_iter_string(&piter, packet->graphic_alt, sizeof(packet->graphic_alt));
  packet->helptext = packet_iter_trailing_text(&piter);
  packet_read_end(&piter, pc);
  // government_limit is asked now, at the end of the read, so the bound follows the count in game
  // at this moment.
  return ruleset_record_checked(PKT_RULESET_GOVERNMENT, packet,
                                id_below(packet->id, government_limit()), packet->id, pc);
}

int write_packet_ruleset_ruler_title(connection *pc, const ruleset_ruler_title_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_RULESET_RULER_TITLE);
  packet_writer_uint8(&pw, packet->gov);
  packet_writer_uint8(&pw, packet->id);
  packet_writer_uint8(&pw, packet->nation);
  packet_writer_text(&pw, packet->male_title, sizeof(packet->male_title));
  packet_writer_text(&pw, packet->female_title, sizeof(packet->female_title));
  return packet_writer_send(&pw, pc);
}

// Two fields are checked here, the government and the nation, one after the other, so that the log
// names the id that failed.
void *read_packet_ruleset_ruler_title(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<ruleset_ruler_title_packet>(&piter, pc);
  packet->gov = packet_iter_uint8(&piter);
  packet->id = packet_iter_uint8(&piter);
  packet->nation = packet_iter_uint8(&piter);
  packet_iter_string(&piter, packet->male_title, sizeof(packet->male_title));
  packet_iter_string(&piter, packet->female_title, sizeof(packet->female_title));
  packet_read_end(&piter, pc);
  // The title belongs to a government and names a nation, or every one.
  if (!id_below(packet->gov, government_limit())) {
    // Passing false makes the call log and free the record. Returning at once is essential: the
    // nation test below would otherwise read a freed record.
    return ruleset_record_checked(PKT_RULESET_RULER_TITLE, packet, false, packet->gov, pc);
  }
  // The value for all nations is tested first and on its own, since it is a marker and need not
  // lie below the number of nations.
  bool nation_known = packet->nation == RULER_TITLE_ALL_NATIONS
                      || id_below(packet->nation, nation_limit());
  return ruleset_record_checked(PKT_RULESET_RULER_TITLE, packet, nation_known,
                                packet->nation, pc);
}

int write_packet_ruleset_nation(connection *pc, const ruleset_nation_packet *packet)
{
  int count = packet->leader_count;
  // The count byte and the loop below both use the capped value, so the number announced matches
  // the leaders sent and the loop stays inside the array.
  if (count > MAX_NUM_LEADERS) {
    count = MAX_NUM_LEADERS;
  }
  packet_writer pw;
  packet_writer_start(&pw, PKT_RULESET_NATION);
  packet_writer_uint8(&pw, packet->id);
  packet_writer_text(&pw, packet->name, sizeof(packet->name));
  packet_writer_text(&pw, packet->name_plural, sizeof(packet->name_plural));
  packet_writer_text(&pw, packet->graphic_str, sizeof(packet->graphic_str));
  packet_writer_text(&pw, packet->graphic_alt, sizeof(packet->graphic_alt));
  packet_writer_uint8(&pw, count);
  for (int i = 0; i < count; i++) {
    packet_writer_text(&pw, packet->leaders[i].name, sizeof(packet->leaders[i].name));
    packet_writer_uint8(&pw, packet->leaders[i].is_male);
  }
  packet_writer_uint8(&pw, packet->city_style);
  return packet_writer_send(&pw, pc);
}

void *read_packet_ruleset_nation(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<ruleset_nation_packet>(&piter, pc);
  packet->id = packet_iter_uint8(&piter);
  packet_iter_string(&piter, packet->name, sizeof(packet->name));
  packet_iter_string(&piter, packet->name_plural, sizeof(packet->name_plural));
  packet_iter_string(&piter, packet->graphic_str, sizeof(packet->graphic_str));
  packet_iter_string(&piter, packet->graphic_alt, sizeof(packet->graphic_alt));
  int count = packet_iter_uint8(&piter);
  // Clears every slot, so that those beyond the leaders received hold an empty name and not
  // leftover bytes.
  memset(packet->leaders, 0, sizeof(packet->leaders));
  // The record keeps the capped number, while the loop below runs to the number announced by the
  // sender. With two leaders more than MAX_NUM_LEADERS, the loop makes two extra rounds that only
  // skip.
  packet->leader_count = count < MAX_NUM_LEADERS ? count : MAX_NUM_LEADERS;
  for (int i = 0; i < count; i++) {
    if (i < MAX_NUM_LEADERS) {
      ruleset_leader *leader = &packet->leaders[i];
      packet_iter_string(&piter, leader->name, sizeof(leader->name));
      leader->is_male = packet_iter_uint8(&piter);
    } else {
      // Read past the leaders the record has no room for: the city style
      // behind them stays in place.
      leader_skip(&piter);
    }
  }
  // Lies behind the leaders on the wire, so its position is right only if each announced leader
  // has been consumed.
  packet->city_style = packet_iter_uint8(&piter);
  if (count > MAX_NUM_LEADERS) {
    log_message(LOG_NORMAL, "nation %d arrived with %d leaders: the first %d kept",
                packet->id, count, MAX_NUM_LEADERS);
  }
  packet_read_end(&piter, pc);
  // The id is judged after the leaders have been logged, so a nation with too many leaders and a
  // bad id gives two messages and is dropped.
  return ruleset_record_checked(PKT_RULESET_NATION, packet,
                                id_below(packet->id, nation_limit()), packet->id, pc);
}

int write_packet_ruleset_city(connection *pc, const ruleset_city_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_RULESET_CITY);
  packet_writer_uint8(&pw, packet->style_id);
  packet_writer_uint8(&pw, packet->techreq);
  // Sent in 16 bits and read back as signed, so a negative value keeps its meaning: -1 goes out as
  // 65535 and returns as -1.
  packet_writer_uint16(&pw, packet->replaced_by);
  packet_writer_text(&pw, packet->name, sizeof(packet->name));
  packet_writer_text(&pw, packet->graphic_str, sizeof(packet->graphic_str));
  packet_writer_text(&pw, packet->graphic_alt, sizeof(packet->graphic_alt));
  return packet_writer_send(&pw, pc);
}

void *read_packet_ruleset_city(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<ruleset_city_packet>(&piter, pc);
  packet->style_id = packet_iter_uint8(&piter);
  packet->techreq = packet_iter_uint8(&piter);
  packet->replaced_by = packet_iter_sint16(&piter);
  packet_iter_string(&piter, packet->name, sizeof(packet->name));
  packet_iter_string(&piter, packet->graphic_str, sizeof(packet->graphic_str));
  packet_iter_string(&piter, packet->graphic_alt, sizeof(packet->graphic_alt));
  packet_read_end(&piter, pc);
  // With 4 styles loaded the ids 0 to 3 pass. With no count loaded the limit is 256, which no byte
  // can reach, so nothing is dropped.
  int limit = table_limit(game.city_style_count, CITY_STYLE_ID_LIMIT);
  return ruleset_record_checked(PKT_RULESET_CITY, packet, id_below(packet->style_id, limit),
                                packet->style_id, pc);
}

int write_packet_ruleset_game(connection *pc, const ruleset_game_packet *packet)
{
  // A peer without this capability gets no packet at all, and 0 is returned before a writer is
  // started. Callers need no test of their own.
  if (!connection_has_capability(pc, CAP_GAME_RULESET)) {
    return 0;
  }
  packet_writer pw;
  packet_writer_start(&pw, PKT_RULESET_GAME);
  packet_writer_uint8(&pw, packet->min_city_center_food);
  packet_writer_uint8(&pw, packet->min_city_center_shield);
  packet_writer_uint8(&pw, packet->min_city_center_trade);
  packet_writer_uint8(&pw, packet->min_dist_bw_cities);
  packet_writer_uint8(&pw, packet->init_vis_radius_sq);
  packet_writer_uint8(&pw, packet->hut_overflight);
  packet_writer_uint8(&pw, packet->pillage_select);
  // The byte is last in the packet and depends on a second capability, so a peer may take this
  // packet and still not expect the byte.
  if (connection_has_capability(pc, CAP_NUCLEAR_FALLOUT)) {
    packet_writer_uint8(&pw, packet->nuke_contamination);
  }
  return packet_writer_send(&pw, pc);
}

void *read_packet_ruleset_game(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<ruleset_game_packet>(&piter, pc);
  packet->min_city_center_food = packet_iter_uint8(&piter);
  packet->min_city_center_shield = packet_iter_uint8(&piter);
  packet->min_city_center_trade = packet_iter_uint8(&piter);
  packet->min_dist_bw_cities = packet_iter_uint8(&piter);
  packet->init_vis_radius_sq = packet_iter_uint8(&piter);
  packet->hut_overflight = packet_iter_uint8(&piter);
  packet->pillage_select = packet_iter_uint8(&piter);
  packet->nuke_contamination =
      connection_has_capability(pc, CAP_NUCLEAR_FALLOUT) ? packet_iter_uint8(&piter) : 1;
  packet_read_end(&piter, pc);
  return packet;
}

// The counterpart of the readers, used by ruleset_record_checked and open to anyone who holds a
// record. type must be the one the record was read as, because the casts rely on it. A record type
// that gains a pointer of its own needs a case here, or that memory is lost.
void ruleset_packet_free(int type, void *record)
{
  switch (type) {
  case PKT_RULESET_TECH:
    free(static_cast<ruleset_tech_packet *>(record)->helptext);
    break;
  case PKT_RULESET_UNIT:
    free(static_cast<ruleset_unit_packet *>(record)->helptext);
    break;
  // An empty list or text needs no test, because free accepts a null pointer.
  case PKT_RULESET_BUILDING: {
    auto *b = static_cast<ruleset_building_packet *>(record);
    free(b->terr_gate);
    free(b->spec_gate);
    free(b->equiv_dupl);
    free(b->equiv_repl);
    free(b->effect);
    free(b->helptext);
    break;
  }
  case PKT_RULESET_TERRAIN:
    free(static_cast<ruleset_terrain_packet *>(record)->helptext);
    break;
  case PKT_RULESET_TERRAIN_CONTROL:
    free(static_cast<ruleset_terrain_control_packet *>(record)->river_help_text);
    break;
  case PKT_RULESET_GOVERNMENT:
    free(static_cast<ruleset_government_packet *>(record)->helptext);
    break;
  // The remaining types keep their texts and leaders inside the record, so freeing the record
  // itself is enough.
  default:
    break;
  }
  // Last, because the cases above reach the inner pointers through the record.
  free(record);
}
