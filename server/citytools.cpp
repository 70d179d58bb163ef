#include "citytools.h"

#include <cstdlib>
#include <cstring>

#include "city.h"
#include "cityrefresh.h"
#include "game.h"
#include "government.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "mem.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_world.h"
#include "player.h"
#include "srv_turn.h"
#include "support.h"
#include "unit.h"
#include "unittype.h"
#include "worklist.h"

namespace {

// The remembered city on the square, or none (also without a private map).
player_city_copy *player_city_copy_at(const player *pplayer, int x, int y)
{
  if (!pplayer->private_map.tiles) {
    return nullptr;
  }
  return player_tile_at(x, y, pplayer->player_no)->city;
}

void city_copy_send(player *pplayer, int x, int y)
{
  if (!pplayer->conn) {
    return;
  }
  city_info_packet packet;
  city_copy_pack(pplayer, x, y, &packet);
  write_packet_city_info(pplayer->conn, &packet);
}

// A player other than the owner: the city as seen now when the square is
// in sight, else as remembered.
void city_info_send_other(player *pplayer, city *pcity, int x, int y)
{
  if (tile_known_and_seen_by(x, y, pplayer->player_no)) {
    if (pcity) {
      update_player_city_copy(pplayer, pcity);
      city_copy_send(pplayer, x, y);
    }
  } else if (player_city_copy_at(pplayer, x, y)) {
    city_copy_send(pplayer, x, y);
  }
}

}  // namespace

void city_info_send(player *dest, city *pcity)
{
  city_info_send_at(dest, pcity->x, pcity->y);
}

void city_info_send_at(player *dest, int x, int y)
{
  city *pcity = map_row_valid(y) ? tile_city_at(x, y) : nullptr;
  if (!pcity && !dest) {
    log_message(LOG_NORMAL, "You can't broadcast a nonexistent city (at %i,%i)", x, y);
    return;
  }
  player *owner = pcity ? city_owner_player(pcity) : nullptr;
  if (pcity && (!dest || dest == owner) && !city_updates_deferred) {
    update_player_city_copy(owner, pcity);
    if (owner->conn) {
      city_info_packet packet;
      city_info_pack(pcity, &packet, false);
      write_packet_city_info(owner->conn, &packet);
    }
  }
  if (dest) {
    if (dest != owner) {
      city_info_send_other(dest, pcity, x, y);
    }
    return;
  }
  for (int i = 0; i < game.nplayers; i++) {
    player *other = &game.players[i];
    if (other != owner && tile_known_and_seen_by(x, y, i)) {
      city_info_send_other(other, pcity, x, y);
    }
  }
}

void city_info_pack(const city *pcity, city_info_packet *packet, bool investigated)
{
  packet->id = pcity->id;
  packet->owner = pcity->owner;
  packet->x = pcity->x;
  packet->y = pcity->y;
  safe_strcpy_array(packet->name, pcity->name);
  packet->size = pcity->size;
  packet->ppl_happy = pcity->citizens_happy[CITY_MOOD_FINAL];
  packet->ppl_content = pcity->citizens_content[CITY_MOOD_FINAL];
  packet->ppl_unhappy = pcity->citizens_unhappy[CITY_MOOD_FINAL];
  packet->ppl_elvis = pcity->nelvis;
  packet->ppl_scientist = pcity->nscientist;
  packet->ppl_taxman = pcity->ntaxman;
  for (int i = 0; i < NUM_TRADEROUTES; i++) {
    packet->trade[i] = pcity->traderoute[i];
    packet->trade_value[i] = pcity->route_values[i];
  }
  packet->food_prod = pcity->food_output;
  packet->food_surplus = pcity->food_net;
  packet->shield_prod = pcity->shield_output;
  packet->shield_surplus = pcity->shield_net;
  packet->trade_prod = pcity->trade_output;
  packet->corruption = pcity->corruption;
  packet->luxury_total = pcity->luxury_sum;
  packet->tax_total = pcity->tax_sum;
  packet->science_total = pcity->science_sum;
  packet->food_stock = pcity->food_stock;
  packet->shield_stock = pcity->shield_stock;
  packet->pollution = pcity->pollution;
  packet->city_options = pcity->city_options;
  packet->is_building_unit = pcity->is_building_unit;
  packet->currently_building = pcity->currently_building;
  packet->turn_last_built = pcity->turn_last_built;
  packet->turn_changed_target = pcity->turn_changed_target;
  packet->changed_from_id = pcity->changed_from_id;
  packet->changed_from_is_unit = pcity->changed_from_is_unit;
  packet->before_change_shields = pcity->before_change_shields;
  if (pcity->worklist) {
    worklist_copy(&packet->worklist, pcity->worklist);
  } else {
    worklist_set_empty(&packet->worklist);
  }
  packet->diplomat_investigate = investigated ? 1 : 0;
  packet->airlift = pcity->airlift;
  packet->did_buy = pcity->did_buy;
  packet->did_sell = pcity->did_sell;
  packet->was_happy = pcity->was_happy;
  for (int y = 0; y < CITY_MAP_SIZE; y++) {
    for (int x = 0; x < CITY_MAP_SIZE; x++) {
      packet->city_map[y * CITY_MAP_SIZE + x] = static_cast<char>('0' + pcity->city_map[x][y]);
    }
  }
  packet->city_map[CITY_MAP_SIZE * CITY_MAP_SIZE] = '\0';
  for (int id = 0; id < B_LAST; id++) {
    packet->improvements[id] = pcity->improvements[id] ? '1' : '0';
  }
  packet->improvements[B_LAST] = '\0';
}

void city_copy_pack(player *pplayer, int x, int y, city_info_packet *packet)
{
  const player_city_copy *copy = player_city_copy_at(pplayer, x, y);
  const city *real = tile_city_at(x, y);
  *packet = {};
  packet->id = copy->id;
  packet->owner = copy->owner;
  packet->x = map_wrap_x(x);
  packet->y = y;
  safe_strcpy_array(packet->name, copy->name);
  packet->size = copy->size;
  packet->ppl_content = copy->size;
  packet->ppl_elvis = copy->size;
  // Disorder shows from outside, but only while the square is in sight.
  if (real && tile_known_and_seen_by(x, y, pplayer->player_no)
      && real->citizens_unhappy[CITY_MOOD_FINAL] > real->citizens_happy[CITY_MOOD_FINAL]) {
    packet->ppl_content = 0;
    packet->ppl_unhappy = copy->size;
  }
  worklist_set_empty(&packet->worklist);
  memset(packet->city_map, '0', CITY_MAP_SIZE * CITY_MAP_SIZE);
  memset(packet->improvements, '0', B_LAST);
  if (real && real->id == copy->id && city_has_impr(real, B_CAPITAL)) {
    packet->improvements[B_CAPITAL] = '1';
  }
  if (copy->has_walls) {
    packet->improvements[B_CITY_WALLS] = '1';
  }
}

void update_player_city_copy(player *pplayer, const city *pcity)
{
  if (!pplayer->private_map.tiles) {
    return;
  }
  player_tile *plrtile = player_tile_at(pcity->x, pcity->y, pplayer->player_no);
  player_city_copy *copy = plrtile->city;
  if (!copy) {
    copy = static_cast<player_city_copy *>(QEL_MALLOC(sizeof(player_city_copy)));
    plrtile->city = copy;
  } else if (copy->id != pcity->id) {
    log_message(LOG_FATAL, "Trying to update old city (wrong ID) at %i,%i for player %s",
                pcity->x, pcity->y, pplayer->name);
  }
  // The copy now stands for the city on the square, id and all.
  copy->id = pcity->id;
  safe_strcpy_array(copy->name, pcity->name);
  copy->size = pcity->size;
  copy->has_walls = city_has_walls_effect(pcity) ? 1 : 0;
  copy->owner = pcity->owner;
}

void remove_player_city_copy(player *pplayer, int x, int y)
{
  player_city_copy *copy = player_city_copy_at(pplayer, x, y);
  if (!copy) {
    return;
  }
  const city *real = tile_city_at(x, y);
  if (real && real->id == copy->id) {
    return;
  }
  int id = copy->id;
  write_packet_generic_integer(pplayer->conn, PKT_REMOVE_CITY, &id);
  free(copy);
  player_tile_at(x, y, pplayer->player_no)->city = nullptr;
}

void known_cities_send(player *dest)
{
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if ((dest && dest != pplayer) || !pplayer->private_map.tiles) {
      continue;
    }
    connection_hold_output(pplayer->conn);
    for (int y = 0; y < map.ysize; y++) {
      for (int x = 0; x < map.xsize; x++) {
        if (player_tile_at(x, y, i)->city) {
          city_info_send_at(pplayer, x, y);
        }
      }
    }
    connection_release_output(pplayer->conn);
  }
}

// Placeholder until city removal is built: the supported units and the
// trade routes go, the city leaves the model, the players who see its
// square forget it and its owner's vision of its area ends; rehoming units
// that stand in other cities, the game log and the step costs come with
// it.
void city_destroy(city *pcity)
{
  player *owner = city_owner_player(pcity);
  int x = pcity->x;
  int y = pcity->y;
  for (unit *punit : genlist_items<unit>(&pcity->supported_units)) {
    unit_vision_remove(punit);
    game_drop_unit(punit->id);
  }
  for (int partner_id : pcity->traderoute) {
    city *partner = partner_id ? city_lookup_id(partner_id) : nullptr;
    for (int i = 0; partner && i < NUM_TRADEROUTES; i++) {
      if (partner->traderoute[i] == pcity->id) {
        partner->traderoute[i] = 0;
      }
    }
  }
  game_drop_city(pcity);
  for (int i = 0; i < game.nplayers; i++) {
    if (tile_known_and_seen_by(x, y, i)) {
      remove_player_city_copy(&game.players[i], x, y);
    }
  }
  vision_cover_city(owner, x, y);
}

// Placeholder until huts and city conquest are built: the city stays as it
// is.
void city_conquest(unit *, city *)
{
}

// Placeholder until city transfer is built: the city passes in place (it
// keeps its record and id), its supported units lose their home, and the
// taker learns what the giver knew of the city's area; the new record, the
// units, the stack resolution, the trade routes, the razing and the
// notices come with it.
city *city_give_to_player(player *taker, player *giver, city *pcity, int, bool, bool, bool)
{
  if (!pcity || !giver || taker == giver || pcity->owner != giver->player_no) {
    return nullptr;
  }
  map_give_cities(pcity, giver, taker);
  vision_reveal_city(taker, pcity->x, pcity->y);
  vision_cover_city(giver, pcity->x, pcity->y);
  city_list_drop(&giver->cities, pcity);
  pcity->owner = taker->player_no;
  city_list_put_front(&taker->cities, pcity);
  for (unit *punit : genlist_items<unit>(&pcity->supported_units)) {
    punit->homecity = 0;
  }
  unit_list_clear(&pcity->supported_units);
  city_recompute(pcity);
  city_info_send(nullptr, pcity);
  city_info_send(giver, pcity);
  return pcity;
}

// Placeholder until city transfer is built: the old city's supported units
// are rehomed to the new city within one owner; the replacement units of
// other owners, the distance rule and the notices come with it.
void city_units_transfer(player *, player *, city *new_city, city *old_city, int, bool)
{
  for (unit *punit : genlist_items<unit>(&old_city->supported_units)) {
    unit_list_drop(&old_city->supported_units, punit);
    if (new_city) {
      punit->homecity = new_city->id;
      unit_list_put_back(&new_city->supported_units, punit);
    } else {
      punit->homecity = 0;
    }
  }
}

city *player_nearest_city(player *pplayer, int x, int y, bool coastal_only,
                          const city *excluded)
{
  city *nearest = nullptr;
  int best = 0;
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    if (pcity == excluded || (coastal_only && !terrain_adjacent(pcity->x, pcity->y, T_OCEAN))) {
      continue;
    }
    int d = map_step_dist(x, y, pcity->x, pcity->y);
    if (!nearest || d < best) {
      nearest = pcity;
      best = d;
    }
  }
  return nearest;
}

bool city_makes_veteran_land_units(const city *pcity)
{
  return city_gets_wonder_effect(pcity, B_WONDER_VETERANS)
         || city_has_impr(pcity, B_VETERAN_LAND) || city_has_impr(pcity, B_VETERAN_LAND_2)
         || city_has_impr(pcity, B_VETERAN_LAND_3);
}

bool city_makes_veteran(const city *pcity, int type)
{
  if (unit_type_has_flag(type, F_DIPLOMAT)) {
    return government_flag_set(city_government(pcity), G_BUILD_VETERAN_DIPLOMATS);
  }
  if (unit_type_is_land(type) || impr_variant_of(B_VETERAN_LAND) == 1) {
    return city_makes_veteran_land_units(pcity);
  }
  if (unit_type_is_sea(type)) {
    return city_gets_wonder_effect(pcity, B_WONDER_SEA_MOVES) || city_has_impr(pcity, B_PORT);
  }
  return city_has_impr(pcity, B_AIRLIFT);
}

bool city_may_grow(const city *pcity)
{
  if (pcity->size < game.aqueduct_size || city_has_impr(pcity, B_SEWER)
      || (city_has_impr(pcity, B_AQUEDUCT) && pcity->size < game.sewer_size)) {
    return true;
  }
  bool buying_growth = !pcity->is_building_unit && pcity->did_buy
                       && (pcity->currently_building == B_SEWER
                           || pcity->currently_building == B_AQUEDUCT);
  return buying_growth;
}

bool city_may_sell_impr(const city *pcity, int id)
{
  return city_has_impr(pcity, id) && !impr_is_wonder(id);
}

int city_other_wonder_in_progress(const city *pcity)
{
  int continent = tile_continent_at(pcity->x, pcity->y);
  for (city *other : genlist_items<city>(&city_owner_player(pcity)->cities)) {
    if (other != pcity && !other->is_building_unit && impr_is_wonder(other->currently_building)
        && tile_continent_at(other->x, other->y) == continent) {
      return other->currently_building;
    }
  }
  return 0;
}

bool player_builds_wonder_elsewhere(const city *pcity, int id)
{
  for (city *other : genlist_items<city>(&city_owner_player(pcity)->cities)) {
    if (other != pcity && !other->is_building_unit && other->currently_building == id) {
      return true;
    }
  }
  return false;
}

int city_production_remaining(const city *pcity)
{
  int cost = pcity->is_building_unit ? unit_type_shield_price(pcity->currently_building)
                                     : impr_shield_cost(pcity->currently_building);
  return cost - pcity->shield_stock;
}

void player_cities_recompute(player *pplayer)
{
  capital_cache_begin_pass();
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    city_recompute(pcity);
    city_info_send(pplayer, pcity);
  }
  capital_cache_end_pass();
}
