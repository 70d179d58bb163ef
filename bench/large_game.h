// A large running game for the benchmarks of the turn's steps: a 200 x 100
// generated map, 30 computer players with 50 cities and 200 units each, fog
// of war on, the shipped rulesets. The same game every time: the seeds are
// fixed. No benchmark library here.
#pragma once

#include <cstdlib>

#include "capability.h"
#include "city.h"
#include "city_world.h"
#include "cityrefresh.h"
#include "citytools.h"
#include "game.h"
#include "idex.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "nationhand.h"
#include "player.h"
#include "rand.h"
#include "ruleset.h"
#include "srv_ids.h"
#include "srv_main.h"
#include "support.h"
#include "unit.h"
#include "unittools.h"
#include "unittype.h"

namespace large_game {


constexpr int PLAYERS = 30;
constexpr int CITIES_PER_PLAYER = 50;
constexpr int UNITS_PER_PLAYER = 200;

inline void log_discard(int, const char *)
{
}

inline bool city_site_free(int x, int y)
{
  if (map_get_terrain(x, y) == T_OCEAN || map_tile_at(x, y)->city) {
    return false;
  }
  for (int dy = -1; dy <= 1; dy++) {
    for (int dx = -1; dx <= 1; dx++) {
      if (map_row_valid(y + dy) && map_tile_at(x + dx, y + dy)->city) {
        return false;
      }
    }
  }
  return true;
}

// Small cities that feed themselves and turn out a unit every few turns,
// staggered so that every turn has its share of finished units.
inline city *bench_city_found(player *owner, int x, int y, int index, int unit_type)
{
  city *pcity = city_alloc();
  pcity->id = id_next_free();
  pcity->owner = owner->player_no;
  pcity->x = x;
  pcity->y = y;
  safe_snprintf(pcity->name, sizeof(pcity->name), "%s %d", owner->name, index);
  city_list_put_back(&owner->cities, pcity);
  tile_set_city(x, y, pcity);
  id_index_add_city(pcity);
  city_setup(pcity, 1 + index % 2);
  pcity->currently_building = unit_type;
  pcity->is_building_unit = 1;
  pcity->shield_stock = index * 3 % 10;
  pcity->food_stock = index * 3 % 10;
  city_vision_add(pcity);
  return pcity;
}

// Cities in turn for every player over the land, one square apart at least;
// then the units, on their owners' cities.
inline void empires_make()
{
  int warriors = unit_type_by_name("Axe Warriors");
  int founded = 0;
  for (int y = 1; y < map.ysize - 1 && founded < PLAYERS * CITIES_PER_PLAYER; y++) {
    for (int x = 0; x < map.xsize && founded < PLAYERS * CITIES_PER_PLAYER; x++) {
      if (city_site_free(x, y)) {
        player *owner = &game.players[founded % PLAYERS];
        bench_city_found(owner, x, y, founded / PLAYERS, warriors);
        founded++;
      }
    }
  }
  for (int p = 0; p < PLAYERS; p++) {
    player *owner = &game.players[p];
    int have = unit_list_count(&owner->units);
    for (int u = have; u < UNITS_PER_PLAYER; u++) {
      city *home = city_list_item_at(&owner->cities, u % city_list_count(&owner->cities));
      unit_spawn(owner, home->x, home->y, warriors, false, 0, -1);
    }
    player_cities_recompute(owner);
  }
}

// The same game every time: the seeds are fixed.
inline void bench_game_make()
{
  static bool rules_loaded = [] {
    setenv("MAROVAN_PATH", QEL_DATA_DIR, 1);
    log_setup(nullptr, LOG_NORMAL, log_discard);
    capability_setup();
    game_id_release_hook_set(id_mark_free);
    game_set_defaults();
    rulesets_read_all();
    return true;
  }();
  (void) rules_loaded;
  game_drop_all_players();
  ids_reset();
  map_set_defaults();
  map.xsize = 200;
  map.ysize = 100;
  map.seed = 11;
  map.landpercent = 40;
  game.randseed = 12;
  game.aifill = PLAYERS;
  game.max_players = PLAYERS;
  game.fogofwar = 1;
  game.fresh_game = 1;
  game.save_nturns = 0;
  rand_seed(static_cast<uint32_t>(game.randseed));
  nation_pool_reset();
  game_start();
  empires_make();
}

}  // namespace large_game
