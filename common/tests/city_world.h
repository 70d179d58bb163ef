// Cities set up as the server founds them, for the tests and benchmarks
// that make cities by hand: no gtest here.
#pragma once

#include "city.h"
#include "game.h"
#include "government.h"
#include "idex.h"
#include "improvement.h"
#include "map.h"
#include "nation.h"
#include "player.h"
#include <cstring>

#include "support.h"
#include "tech.h"
#include "worklist.h"

// The first `workers` squares around the centre are worked: west, north,
// east, south, the diagonals, then the outer ring; the rest are free.
inline void city_workers_set(city *pcity, int workers)
{
  static const int order[][2] = {
    {1, 2}, {2, 1}, {3, 2}, {2, 3}, {1, 1}, {3, 1}, {1, 3}, {3, 3}, {0, 2}, {2, 0},
    {4, 2}, {2, 4}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {0, 3}, {1, 4}, {3, 4}, {4, 3},
  };
  for (int i = 0; i < 20; i++) {
    city_square_set_state(pcity, order[i][0], order[i][1],
                          i < workers ? C_TILE_WORKER : C_TILE_EMPTY);
  }
}

// A city of the size with an empty worklist, building improvement 37,
// that works its centre and one square per citizen.
inline void city_setup(city *pcity, int size)
{
  pcity->size = size;
  pcity->worklist = worklist_allocate();
  pcity->shield_bonus = pcity->tax_bonus = pcity->science_bonus = 100;
  pcity->ai.trade_retention = 12;
  pcity->original = pcity->owner;
  pcity->city_options = 15;
  pcity->currently_building = B_TEMPLE;
  pcity->turn_last_built = -4000;
  pcity->turn_changed_target = -4000;
  for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
    for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
      bool corner = (cx == 0 || cx == 4) && (cy == 0 || cy == 4);
      pcity->city_map[cx][cy] = corner ? C_TILE_UNAVAILABLE : C_TILE_EMPTY;
    }
  }
  city_square_set_state(pcity, 2, 2, C_TILE_WORKER);
  city_workers_set(pcity, size);
}

// The city rule values of the game ruleset and settings: growth limits at
// 8 and 12, a food box of 10 per size, no advance for the content bonuses.
inline void city_game_rules_set()
{
  game.aqueduct_size = 8;
  game.sewer_size = 12;
  game.foodbox = 10;
  game.temple_plus = A_LAST;
  game.cathedral_plus = A_LAST;
  game.cathedral_minus = A_LAST;
  game.colosseum_plus = A_LAST;
}

// Every improvement exists, needs no advance and costs 60 shields and 1
// gold; the ids from the space wonder up to coinage are wonders, of 200
// shields without upkeep unless told otherwise.
inline void city_world_improvements_reset(int wonder_cost = 200, int wonder_upkeep = 0)
{
  for (int id = 0; id < B_LAST; id++) {
    impr_type &type = impr_types[id];
    type = impr_type{};
    safe_snprintf(type.name, sizeof(type.name), "Building %d", id);
    type.tech_req = A_NONE;
    type.bldg_req = B_LAST;
    type.build_cost = 60;
    type.upkeep = 1;
  }
  for (int id = B_WONDER_SPACE; id < B_COINAGE; id++) {
    impr_types[id].is_wonder = 1;
    impr_types[id].build_cost = wonder_cost;
    impr_types[id].upkeep = wonder_upkeep;
  }
}

// A government with no limits, bonuses or corruption, upkeep factors of 1
// and a King or Queen for every nation.
inline void government_setup(government *gov, int index, const char *name)
{
  gov->index = index;
  safe_strcpy_array(gov->name, name);
  gov->max_single_rate = 100;
  gov->rapture_size = 3;
  gov->unit_unhappy_factor = 1;
  gov->unit_shield_factor = 1;
  gov->unit_food_factor = 1;
  gov->unit_gold_factor = 1;
  gov->corruption_modifier = 100;
  government_add_ruler_title(gov, RULER_TITLE_ALL_NATIONS, "King", "Queen");
}

// A city of the size at (x, y) with the given id, made as founding makes
// it, in its owner's list, on its square and in the index.
inline city *city_world_add(player *owner, int id, int x, int y, const char *name, int size)
{
  city *pcity = city_alloc();
  pcity->id = id;
  pcity->owner = owner->player_no;
  pcity->x = x;
  pcity->y = y;
  safe_strcpy_array(pcity->name, name);
  city_list_put_back(&owner->cities, pcity);
  tile_set_city(x, y, pcity);
  id_index_add_city(pcity);
  city_setup(pcity, size);
  return pcity;
}

// Anarchy and a monarchy with rapture growth, each with two units free of
// shield upkeep, and the two nations Ardani and Belori, for the benchmarks'
// worlds.
inline void city_world_governments_nations(government (&table)[2])
{
  for (int i = 0; i < 2; i++) {
    government &gov = table[i];
    government_setup(&gov, i, i == 0 ? "Anarchy" : "Monarchy");
    gov.unit_free_shield = 2;
    gov.flags = 1 << G_RAPTURE_CITY_GROWTH;
  }
  governments = table;
  game.government_count = 2;
  game.anarchy_government = 0;
  game.nations_loaded = 2;
  nations_allocate(2);
  safe_strcpy_array(nations[0].name_plural, "Ardani");
  safe_strcpy_array(nations[1].name_plural, "Belori");
}

// The benchmarks' players: `count` fresh slots under government 1, each of
// its own nation, with the rates and gold given and only advance 0 known.
inline void city_world_players_reset(int count, player_economic economic)
{
  game_drop_all_players();
  game.nplayers = count;
  for (int i = 0; i < count; i++) {
    player *pplayer = &game.players[i];
    player_set_defaults(pplayer);
    pplayer->government = 1;
    pplayer->race = i;
    pplayer->economic = economic;
    memset(pplayer->invs, TECH_UNKNOWN, sizeof(pplayer->invs));
    pplayer->invs[A_NONE] = TECH_KNOWN;
  }
}
