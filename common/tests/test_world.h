// A small world for the game-model tests: fresh defaults, a map of one
// terrain with plain rules, two unit types, and helpers that put cities and
// units into the model the way the server's creators do.
#pragma once

#include <string>
#include <vector>

#include "city.h"
#include "game.h"
#include "idex.h"
#include "map.h"
#include "mem.h"
#include "player.h"
#include "support.h"
#include "unit.h"
#include "unittype.h"

enum { TEST_LAND_UNIT = 0, TEST_SEA_UNIT = 1 };

// A new map of the size, all of one terrain, with its step costs.
inline void world_map_fill(int xsize, int ysize, int terrain)
{
  map.xsize = xsize;
  map.ysize = ysize;
  map_allocate();
  for (int y = 0; y < ysize; y++) {
    for (int x = 0; x < xsize; x++) {
      tile_set_terrain(x, y, terrain);
    }
  }
  map_compute_step_costs();
}

inline void world_reset(int xsize = 10, int ysize = 8, int terrain = T_GRASSLAND)
{
  game_drop_all_players();
  game_set_defaults();
  for (int t = 0; t < T_LAST; t++) {
    tile_type &type = tile_types[t];
    type = tile_type{};
    type.movement_cost = 1;
    type.irrigation_result = T_NO_RESULT;
    type.mining_result = T_NO_RESULT;
    type.transform_result = T_NO_RESULT;
  }
  terrain_rules = terrain_rules_record{};
  game.num_unit_types = 2;
  game.num_tech_types = 1;
  unit_types[TEST_LAND_UNIT] = unit_type{};
  unit_types[TEST_LAND_UNIT].move_type = LAND_MOVING;
  unit_types[TEST_SEA_UNIT] = unit_type{};
  unit_types[TEST_SEA_UNIT].move_type = SEA_MOVING;
  world_map_fill(xsize, ysize, terrain);
}

inline void world_players(int count)
{
  game.nplayers = count;
}

// Live players, one of them the client's own: a client's model in a game.
inline void world_players_alive(int count, int own)
{
  world_players(count);
  for (int i = 0; i < count; i++) {
    game.players[i].is_alive = 1;
  }
  game.own_player_index = own;
  game.own_player = player_by_number(own);
}

inline unit *world_add_unit(int owner, int id, int x, int y,
                            int type = TEST_LAND_UNIT, int homecity = 0)
{
  unit *punit = static_cast<unit *>(QEL_CALLOC(1, sizeof(unit)));
  punit->id = id;
  punit->owner = owner;
  punit->x = x;
  punit->y = y;
  punit->type = type;
  punit->homecity = homecity;
  punit->transported_by = -1;
  unit_list_put_back(&player_by_number(owner)->units, punit);
  unit_list_put_back(&map_tile_at(x, y)->units, punit);
  city *home = city_lookup_id(homecity);
  if (home) {
    unit_list_put_back(&home->supported_units, punit);
  }
  id_index_add_unit(punit);
  return punit;
}

inline city *world_add_city(int owner, int id, int x, int y, const char *name = "Town")
{
  city *pcity = city_alloc();
  pcity->id = id;
  pcity->owner = owner;
  pcity->x = x;
  pcity->y = y;
  pcity->size = 1;
  safe_strcpy_array(pcity->name, name);
  city_list_put_back(&player_by_number(owner)->cities, pcity);
  tile_set_city(x, y, pcity);
  id_index_add_city(pcity);
  return pcity;
}

inline std::vector<int> unit_ids(genlist *list)
{
  std::vector<int> ids;
  for (unit *punit : genlist_items<unit>(list)) {
    ids.push_back(punit->id);
  }
  return ids;
}
