// Sending the loaded rules to the clients, which read no ruleset files of
// their own. Every record is built once and written for each receiver, so
// that what depends on a peer's capability words follows that peer.
#include <cstring>

#include "city.h"
#include "connection.h"
#include "game.h"
#include "government.h"
#include "improvement.h"
#include "map.h"
#include "nation.h"
#include "packets_ruleset.h"
#include "player.h"
#include "ruleset.h"
#include "support.h"
#include "tech.h"
#include "unittype.h"

namespace {

// The connections of the players that dest names (every player when
// null), in slot order.
struct ruleset_receivers {
  // A player adds at most one connection, so one place per player slot is enough. The elements
  // from count on are not set and must not be read.
  connection *conns[MAX_NUM_PLAYERS];
  int count;
};

ruleset_receivers ruleset_receivers_of(const player *dest)
{
  ruleset_receivers receivers;
  receivers.count = 0;
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    // Players without a connection are left out, so a dest who is not connected gives an empty
    // list and nothing is sent.
    if ((!dest || dest == pplayer) && pplayer->conn) {
      receivers.conns[receivers.count++] = pplayer->conn;
    }
  }
  return receivers;
}

// Record is deduced from the write function as well as from the record, so pairing a record with
// the writer of another packet does not compile. The receivers are gathered anew for each record,
// and the results of the writes are not looked at.
template <typename Record>
void ruleset_record_send(const player *dest, int (*write)(connection *, const Record *),
                         const Record *record)
{
  ruleset_receivers receivers = ruleset_receivers_of(dest);
  for (int i = 0; i < receivers.count; i++) {
    write(receivers.conns[i], record);
  }
}

// Chooses the players by the same rule as ruleset_outputs_release. The two have to be called as a
// pair with the same dest, or a connection stays held.
void ruleset_outputs_hold(const player *dest)
{
  for (int i = 0; i < game.nplayers; i++) {
    if (!dest || dest == &game.players[i]) {
      connection_hold_output(game.players[i].conn);
    }
  }
}

void ruleset_outputs_release(const player *dest)
{
  for (int i = 0; i < game.nplayers; i++) {
    if (!dest || dest == &game.players[i]) {
      connection_release_output(game.players[i].conn);
    }
  }
}

// Copies one government into a packet and sends it without its titles, which follow in packets of
// their own. A new rule value that clients need has to be added to this list by hand, as nothing
// here checks that the list is complete.
void ruleset_government_send(player *dest, int gov)
{
  const government *g = &governments[gov];
  ruleset_government_packet packet;
  // The id is the index in the server's array. Other packets refer to governments by the same
  // number, such as anarchy_government in the control packet and gov in the title packets.
  packet.id = gov;
  packet.tech_req = g->tech_req;
  packet.max_single_rate = g->max_single_rate;
  packet.civil_war_chance = g->civil_war_chance;
  packet.martial_law_max = g->martial_law_max;
  packet.martial_law_per = g->martial_law_per;
  packet.empire_size_mod = g->empire_size_mod;
  packet.empire_size_inc = g->empire_size_inc;
  packet.rapture_size = g->rapture_size;
  packet.unit_unhappy_factor = g->unit_unhappy_factor;
  packet.unit_shield_factor = g->unit_shield_factor;
  packet.unit_food_factor = g->unit_food_factor;
  packet.unit_gold_factor = g->unit_gold_factor;
  packet.unit_free_unhappy = g->unit_free_unhappy;
  packet.unit_free_shield = g->unit_free_shield;
  packet.unit_free_food = g->unit_free_food;
  packet.unit_free_gold = g->unit_free_gold;
  packet.production_trade_penalty = g->production_trade_penalty;
  packet.production_shield_penalty = g->production_shield_penalty;
  packet.production_food_penalty = g->production_food_penalty;
  packet.celeb_production_trade_penalty = g->celeb_production_trade_penalty;
  packet.celeb_production_shield_penalty = g->celeb_production_shield_penalty;
  packet.celeb_production_food_penalty = g->celeb_production_food_penalty;
  packet.production_trade_bonus = g->production_trade_bonus;
  packet.production_shield_bonus = g->production_shield_bonus;
  packet.production_food_bonus = g->production_food_bonus;
  packet.celeb_production_trade_bonus = g->celeb_production_trade_bonus;
  packet.celeb_production_shield_bonus = g->celeb_production_shield_bonus;
  packet.celeb_production_food_bonus = g->celeb_production_food_bonus;
  packet.corruption_level = g->corruption_level;
  packet.corruption_modifier = g->corruption_modifier;
  packet.corruption_fixed_distance = g->corruption_fixed_distance;
  packet.corruption_distance_factor = g->corruption_distance_factor;
  packet.corruption_extra_distance = g->corruption_extra_distance;
  // Flags and hints are sent as the bit masks that were put together when the ruleset was read,
  // with bit n standing for flag or hint number n.
  packet.flags = g->flags;
  packet.hints = g->hints;
  // Tells the client how many title packets belong to this government; their ids run from 0 to
  // this number minus 1.
  packet.num_ruler_titles = g->num_ruler_titles;
  // The name is taken from name_orig, not from name, which the server uses in its own messages.
  safe_strcpy_array(packet.name, g->name_orig);
  safe_strcpy_array(packet.graphic_str, g->graphic);
  safe_strcpy_array(packet.graphic_alt, g->graphic_alt);
  packet.helptext = g->helptext;
  ruleset_record_send(dest, write_packet_ruleset_government, &packet);
}

// The titles go out in their display form.
void ruleset_ruler_titles_send(player *dest, int gov)
{
  const government *g = &governments[gov];
  for (int t = 0; t < g->num_ruler_titles; t++) {
    const ruler_title *title = &g->ruler_titles[t];
    ruleset_ruler_title_packet packet;
    packet.gov = gov;
    // Numbers the title within its government, so a title is identified by gov and id together.
    packet.id = t;
    // Either the index of the nation that has this title or RULER_TITLE_ALL_NATIONS for the
    // government's default one.
    packet.nation = title->nation;
    safe_strcpy_array(packet.male_title, title->male_title);
    safe_strcpy_array(packet.female_title, title->female_title);
    ruleset_record_send(dest, write_packet_ruleset_ruler_title, &packet);
  }
}

// Sends one terrain with its two specials in a single packet. As with the governments, the names
// come from the fields ending in _orig.
void ruleset_terrain_type_send(player *dest, int terrain)
{
  const tile_type *t = &tile_types[terrain];
  ruleset_terrain_packet packet;
  packet.id = terrain;
  safe_strcpy_array(packet.terrain_name, t->terrain_name_orig);
  safe_strcpy_array(packet.graphic_str, t->graphic);
  safe_strcpy_array(packet.graphic_alt, t->graphic_alt);
  packet.movement_cost = t->movement_cost;
  packet.defense_bonus = t->defense_bonus;
  packet.food = t->food;
  packet.shield = t->shield;
  packet.trade = t->trade;
  safe_strcpy_array(packet.special_1_name, t->special_1_name_orig);
  packet.food_special_1 = t->food_special_1;
  packet.shield_special_1 = t->shield_special_1;
  packet.trade_special_1 = t->trade_special_1;
  safe_strcpy_array(packet.special_2_name, t->special_2_name_orig);
  packet.food_special_2 = t->food_special_2;
  packet.shield_special_2 = t->shield_special_2;
  packet.trade_special_2 = t->trade_special_2;
  // The graphics of the specials sit in an array, while their names and yields have numbered
  // fields: special[0] goes with special_1_name and special[1] with special_2_name.
  for (int s = 0; s < 2; s++) {
    safe_strcpy_array(packet.special[s].graphic_str, t->special[s].graphic);
    safe_strcpy_array(packet.special[s].graphic_alt, t->special[s].graphic_alt);
  }
  packet.road_trade_incr = t->road_trade_incr;
  packet.road_time = t->road_time;
  packet.irrigation_result = t->irrigation_result;
  packet.irrigation_food_incr = t->irrigation_food_incr;
  packet.irrigation_time = t->irrigation_time;
  packet.mining_result = t->mining_result;
  packet.mining_shield_incr = t->mining_shield_incr;
  packet.mining_time = t->mining_time;
  packet.transform_result = t->transform_result;
  packet.transform_time = t->transform_time;
  packet.helptext = t->helptext;
  ruleset_record_send(dest, write_packet_ruleset_terrain, &packet);
}

}  // namespace

// Carries the numbers of unit types, advances, governments, nations and city styles that bound the
// loops of the other senders. rulesets_send_all sends it first, so a client has these totals
// before the records they count.
void ruleset_send_control(player *dest)
{
  ruleset_control_packet packet;
  packet.aqueduct_size = game.aqueduct_size;
  packet.sewer_size = game.sewer_size;
  packet.add_to_size_limit = game.add_to_size_limit;
  packet.num_unit_types = game.num_unit_types;
  packet.num_tech_types = game.num_tech_types;
  packet.bonus_tech = game.bonus_tech;
  packet.cathedral_plus = game.cathedral_plus;
  packet.cathedral_minus = game.cathedral_minus;
  packet.colosseum_plus = game.colosseum_plus;
  packet.temple_plus = game.temple_plus;
  // The size is that of the packet's array, so game.partisan_req must be at least as long.
  memcpy(packet.partisan_req, game.partisan_req, sizeof(packet.partisan_req));
  packet.anarchy_government = game.anarchy_government;
  // The packet calls this the default government; it is the one that players without a government
  // are given when the ruleset is read.
  packet.default_government = game.initial_government;
  packet.government_count = game.government_count;
  // The two numbers differ by one, since the loaded nations include the one that cannot be chosen.
  // ruleset_send_nations sends all the loaded ones.
  packet.nations_loaded = game.nations_loaded;
  packet.nations_playable = game.nations_playable;
  packet.city_style_count = game.city_style_count;
  ruleset_record_send(dest, write_packet_ruleset_control, &packet);
}

// The packet layer leaves it out for a peer without "game_ruleset".
void ruleset_send_game(player *dest)
{
  ruleset_game_packet packet;
  packet.min_city_center_food = game.min_city_center_food;
  packet.min_city_center_shield = game.min_city_center_shield;
  packet.min_city_center_trade = game.min_city_center_trade;
  packet.min_dist_bw_cities = game.min_dist_bw_cities;
  packet.init_vis_radius_sq = game.init_vis_radius_sq;
  packet.hut_overflight = game.hut_overflight;
  packet.pillage_select = game.pillage_select;
  packet.nuke_contamination = game.nuke_contamination;
  ruleset_record_send(dest, write_packet_ruleset_game, &packet);
}

// Sends a packet for each index without asking whether the advance was removed, so the ids have no
// gaps and req1 and req2 can be read as indices into the same list.
void ruleset_send_techs(player *dest)
{
  for (int i = 0; i < game.num_tech_types; i++) {
    const advance *a = &advances[i];
    ruleset_tech_packet packet;
    packet.id = i;
    packet.req1 = a->req1;
    packet.req2 = a->req2;
    packet.flags = a->flags;
    safe_strcpy_array(packet.name, a->name_orig);
    packet.helptext = a->helptext;
    ruleset_record_send(dest, write_packet_ruleset_tech, &packet);
  }
}

void ruleset_send_governments(player *dest)
{
  // Without a loaded array nothing is sent, whatever the count says.
  int count = governments ? game.government_count : 0;
  for (int i = 0; i < count; i++) {
    // The government goes out before its titles, so the title packets never name a government that
    // the client has not been sent.
    ruleset_government_send(dest, i);
    ruleset_ruler_titles_send(dest, i);
  }
}

// Sends one packet per unit type, with the index as its id. Several values change their names on
// the way: attack becomes attack_strength, and uk_shield becomes shield_cost.
void ruleset_send_units(player *dest)
{
  for (int i = 0; i < game.num_unit_types; i++) {
    const unit_type *u = &unit_types[i];
    ruleset_unit_packet packet;
    packet.id = i;
    safe_strcpy_array(packet.name, u->name_orig);
    safe_strcpy_array(packet.graphic_str, u->graphic);
    safe_strcpy_array(packet.graphic_alt, u->graphic_alt);
    packet.move_type = u->move_type;
    packet.build_cost = u->build_cost;
    packet.attack_strength = u->attack;
    packet.defense_strength = u->defense;
    packet.move_rate = u->move_rate;
    packet.tech_requirement = u->tech_req;
    packet.vision_range = u->vision_range;
    packet.transport_capacity = u->transport_cap;
    // Hit points are divided by the firepower factor before they are sent: with a factor of 10, a
    // unit with 20 hit points goes out with 2. The factor must therefore be set and not be 0 by
    // the time this runs. Firepower itself is sent unchanged.
    packet.hp = u->hitpoints / game.firepower_factor;
    packet.firepower = u->firepower;
    packet.obsoleted_by = u->obsolete_by;
    packet.fuel = u->fuel;
    // Flags and roles travel as int, so a flag or role whose bit does not fit in an int would not
    // reach the client.
    packet.flags = static_cast<int>(u->flags);
    packet.roles = static_cast<int>(u->roles);
    packet.happy_cost = u->uk_happy;
    packet.shield_cost = u->uk_shield;
    packet.food_cost = u->uk_food;
    packet.gold_cost = u->uk_gold;
    packet.paratroopers_range = u->paratroopers_range;
    packet.paratroopers_mr_req = u->paratroopers_mr_req;
    packet.paratroopers_mr_sub = u->paratroopers_mr_sub;
    packet.helptext = u->helptext;
    ruleset_record_send(dest, write_packet_ruleset_unit, &packet);
  }
}

// The rules that hold for the terrain as a whole go first, then one packet for each terrain type.
void ruleset_send_terrain(player *dest)
{
  // No packet is built here: terrain_rules is itself of the type that the writer takes, so a field
  // added to that type is part of what is handed over.
  ruleset_record_send(dest, write_packet_ruleset_terrain_control, &terrain_rules);
  for (int i = 0; i < T_LAST; i++) {
    ruleset_terrain_type_send(dest, i);
  }
}

// Goes through all building ids up to B_LAST, a fixed number that is not part of the control
// packet. Buildings that are not available are sent too, as there is no test for them here.
void ruleset_send_buildings(player *dest)
{
  for (int i = 0; i < B_LAST; i++) {
    const impr_type *b = &impr_types[i];
    ruleset_building_packet packet;
    packet.id = i;
    safe_strcpy_array(packet.name, b->name_orig);
    packet.tech_req = b->tech_req;
    packet.bldg_req = b->bldg_req;
    packet.terr_gate = b->terr_gate;
    packet.spec_gate = b->spec_gate;
    packet.equiv_range = b->equiv_range;
    packet.equiv_dupl = b->equiv_dupl;
    packet.equiv_repl = b->equiv_repl;
    packet.obsolete_by = b->obsolete_by;
    packet.is_wonder = b->is_wonder;
    packet.build_cost = b->build_cost;
    packet.upkeep = b->upkeep;
    packet.sabotage = b->sabotage;
    packet.effect = b->effects;
    packet.variant = b->variant;
    packet.helptext = b->helptext;
    ruleset_record_send(dest, write_packet_ruleset_building, &packet);
  }
}

// Sends what a client needs to show and choose a nation. The goals, the advisors and the attack,
// expand and civilized values stay on the server, and a nation's ruler titles travel with the
// governments.
void ruleset_send_nations(player *dest)
{
  int count = nations ? game.nations_loaded : 0;
  for (int i = 0; i < count; i++) {
    const nation *n = &nations[i];
    ruleset_nation_packet packet;
    packet.id = i;
    safe_strcpy_array(packet.name, n->name_orig);
    safe_strcpy_array(packet.name_plural, n->name_plural_orig);
    safe_strcpy_array(packet.graphic_str, n->flag_graphic);
    safe_strcpy_array(packet.graphic_alt, n->flag_graphic_alt);
    // Capped so that the loop below stays within the packet's array of leaders, even if the
    // nation's own count were larger.
    packet.leader_count = n->leader_count < MAX_NUM_LEADERS ? n->leader_count : MAX_NUM_LEADERS;
    for (int k = 0; k < packet.leader_count; k++) {
      // A leader without a name is sent as an empty text, because a null pointer cannot be copied
      // as a string.
      safe_strcpy_array(packet.leaders[k].name, n->leader[k] ? n->leader[k] : "");
      packet.leaders[k].is_male = n->leader_sex[k];
    }
    packet.city_style = n->city_style;
    ruleset_record_send(dest, write_packet_ruleset_nation, &packet);
  }
}

// The style ids are indices into city_styles, the same numbers that the nation packets carry in
// city_style.
void ruleset_send_cities(player *dest)
{
  int count = city_styles ? game.city_style_count : 0;
  for (int i = 0; i < count; i++) {
    const citystyle *style = &city_styles[i];
    ruleset_city_packet packet;
    packet.style_id = i;
    safe_strcpy_array(packet.name, style->name_orig);
    safe_strcpy_array(packet.graphic_str, style->graphic);
    safe_strcpy_array(packet.graphic_alt, style->graphic_alt);
    packet.techreq = style->techreq;
    // The index of another style, or -1 for none. It may point to a style that is sent later in
    // this loop, so it can be resolved once all the styles have arrived.
    packet.replaced_by = style->replaced_by;
    ruleset_record_send(dest, write_packet_ruleset_city, &packet);
  }
}

// Sends the complete rules to one player, or to every connected player when dest is null. The
// packets are written between a hold and a release of the output, so a return added in between
// would have to release it as well.
void rulesets_send_all(player *dest)
{
  ruleset_outputs_hold(dest);
  ruleset_send_control(dest);
  ruleset_send_game(dest);
  ruleset_send_techs(dest);
  ruleset_send_governments(dest);
  ruleset_send_units(dest);
  ruleset_send_terrain(dest);
  ruleset_send_buildings(dest);
  ruleset_send_nations(dest);
  ruleset_send_cities(dest);
  ruleset_outputs_release(dest);
}
