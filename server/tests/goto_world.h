// A large world for the goto tests and the path benchmarks (no gtest
// here): land in the west meets the ocean in the east along a long ragged
// coast with islands off it, roads on the land, cities of the players as
// refuelling points, and unit types that walk, sail and fly.
#pragma once

#include <cstdint>
#include <vector>

#include "city.h"
#include "city_world.h"
#include "game.h"
#include "map.h"
#include "maphand.h"
#include "nation.h"
#include "player.h"
#include "rand.h"
#include "srv_ids.h"
#include "startpos.h"
#include "support.h"
#include "test_world.h"
#include "unit.h"
#include "unittype.h"

enum goto_world_type {
  GW_WALKER, GW_RIDER, GW_SETTLER, GW_BOAT, GW_TRIREME, GW_FIGHTER, GW_BOMBER, GW_HELI,
  GW_COUNT,
};

struct goto_world_row {
  const char *name;
  int move_type;
  unsigned flags;
  int move_rate;  // thirds of a move
  int attack;
  int defense;
  int transport_cap;
  int fuel;
};

inline const goto_world_row goto_world_rows[GW_COUNT] = {
  {"Walker", LAND_MOVING, 0, 3, 1, 1, 0, 0},
  {"Rider", LAND_MOVING, 1u << F_IGTER, 6, 2, 1, 0, 0},
  {"Settler", LAND_MOVING, 1u << F_SETTLERS | 1u << F_NONMIL, 3, 0, 1, 0, 0},
  {"Boat", SEA_MOVING, 0, 12, 1, 1, 3, 0},
  {"Trireme", SEA_MOVING, 1u << F_TRIREME, 9, 1, 1, 2, 0},
  {"Fighter", AIR_MOVING, 1u << F_FIGHTER, 30, 4, 2, 0, 1},
  {"Bomber", AIR_MOVING, 0, 24, 6, 1, 0, 2},
  {"Heli", HELI_MOVING, 0, 18, 3, 2, 0, 0},
};

inline void goto_world_types_set()
{
  for (int type = 0; type < GW_COUNT; type++) {
    const goto_world_row &row = goto_world_rows[type];
    unit_type &entry = unit_types[type];
    entry = unit_type{};
    safe_strcpy_array(entry.name, row.name);
    entry.move_type = row.move_type;
    entry.flags = row.flags;
    entry.move_rate = row.move_rate;
    entry.attack = row.attack;
    entry.defense = row.defense;
    entry.transport_cap = row.transport_cap;
    entry.fuel = row.fuel;
    entry.hitpoints = 10;
    entry.firepower = 1;
    entry.build_cost = 30;
    entry.vision_range = 1;
    entry.tech_req = A_NONE;
    entry.obsolete_by = -1;
  }
  game.num_unit_types = GW_COUNT;
  game.firepower_factor = 1;
  role_cache_rebuild();
}

// The column where the ocean begins in row y: about the middle of the map,
// swinging in and out by up to a fifth of the width.
inline int goto_world_coast(int y, int xsize)
{
  int swing = xsize / 5;
  int wave = (y * 37) % (2 * swing + 1) - swing;
  int bay = (y / 9) % 2 == 0 ? 0 : swing / 2;
  return xsize / 2 + wave / 2 - bay;
}

// Land west of the coast, ocean east of it with an island every so often;
// roads everywhere on land when asked. Step costs and continents follow.
inline void goto_world_terrain(int xsize, int ysize, bool roads)
{
  for (int y = 0; y < ysize; y++) {
    int coast = goto_world_coast(y, xsize);
    for (int x = 0; x < xsize; x++) {
      bool island = x > coast + 6 && (x / 7 + y / 5) % 5 == 0 && x % 7 < 3;
      bool land = x < coast || island;
      tile_set_terrain(x, y, land ? (x + y) % 3 == 0 ? T_HILLS : T_GRASSLAND : T_OCEAN);
      if (land && roads) {
        tile_add_specials(x, y, S_ROAD);
      }
    }
  }
  map_compute_step_costs();
  continents_number();
}

// The one government and the nations of the players.
inline government goto_world_government;
inline int goto_world_nations = 0;

inline void goto_world_release()
{
  for (player &slot : game.players) {
    player_map_free(&slot);
  }
  nations_release(goto_world_nations);
  goto_world_nations = 0;
  free(goto_world_government.ruler_titles);
  goto_world_government = government{};
  governments = nullptr;
}

// A fresh world of the size with `players` players, each with a private
// map that knows every square, players 0 and 1 at war.
inline void goto_world_make(int xsize, int ysize, int players, bool roads)
{
  goto_world_release();
  world_reset(xsize, ysize, T_GRASSLAND);
  world_players(players);
  ids_reset();
  tile_types[T_GRASSLAND].movement_cost = 1;
  tile_types[T_HILLS].movement_cost = 2;
  tile_types[T_OCEAN].movement_cost = 1;
  for (int t = 0; t < T_LAST; t++) {
    tile_types[t].defense_bonus = 10;
  }
  goto_world_types_set();
  goto_world_terrain(xsize, ysize, roads);
  government_setup(&goto_world_government, 0, "Rule");
  governments = &goto_world_government;
  game.government_count = 1;
  game.anarchy_government = 0;
  nations_allocate(players);
  goto_world_nations = players;
  for (int i = 0; i < players; i++) {
    player &slot = game.players[i];
    slot.player_no = i;
    slot.is_alive = 1;
    slot.government = 0;
    slot.race = i;
    safe_snprintf(slot.name, sizeof(slot.name), "Player%d", i);
    safe_snprintf(nations[i].name_plural, sizeof(nations[i].name_plural), "Nation%d", i);
    player_map_create(&slot);
    for (int x = 0; x < xsize; x++) {
      for (int y = 0; y < ysize; y++) {
        tile_mark_known(x, y, &slot);
      }
    }
    for (int j = 0; j < players; j++) {
      slot.diplstates[j].type = i == j ? DS_NO_CONTACT : DS_PEACE;
    }
  }
  if (players >= 2) {
    game.players[0].diplstates[1].type = DS_WAR;
    game.players[1].diplstates[0].type = DS_WAR;
  }
}

// The squares of the map of one kind, in row order.
inline std::vector<map_position> goto_world_squares(bool ocean)
{
  std::vector<map_position> squares;
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      if ((map_get_terrain(x, y) == T_OCEAN) == ocean) {
        squares.push_back({x, y});
      }
    }
  }
  return squares;
}

// A city without buildings, as a refuelling point and an obstacle.
inline city *goto_world_city(int owner, int x, int y)
{
  city *pcity = world_add_city(owner, id_next_free(), x, y, "Port");
  tile_recompute_step_costs(x, y);
  city_vision_add(pcity);
  return pcity;
}

inline unit *goto_world_unit(int owner, int type, int x, int y)
{
  unit *punit = world_add_unit(owner, id_next_free(), x, y, type);
  punit->hp = unit_types[type].hitpoints;
  punit->moves_left = unit_types[type].move_rate;
  punit->fuel = unit_types[type].fuel;
  unit_vision_add(punit);
  return punit;
}
