#include "citytools.h"

#include "city.h"
#include "cityrefresh.h"
#include "game.h"
#include "government.h"
#include "map.h"
#include "player.h"
#include "unit.h"
#include "unittype.h"

// Placeholder until the city information packets are built.
void city_info_send(player *, city *)
{
}

// Placeholder until city removal is built: the supported units and the
// trade routes go, and the city leaves the model; rehoming units that
// stand in other cities, the game log, remembered copies and vision come
// with it.
void city_destroy(city *pcity)
{
  for (unit *punit : genlist_items<unit>(&pcity->supported_units)) {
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

void player_cities_recompute(player *pplayer)
{
  capital_cache_begin_pass();
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    city_recompute(pcity);
    city_info_send(pplayer, pcity);
  }
  capital_cache_end_pass();
}

// Placeholder until the players' remembered cities are built.
void known_cities_send(player *)
{
}
