// The computer players' city work on a 200 x 100 map of grassland: the
// danger assessment of one city against a growing number of another
// player's units and cities (500 units and 200 cities at the top, so the
// time per unit + city shows whether the growth stays linear), alone and
// within a pass over the cities that reads the other player's units once,
// and the rates of a player with 40 cities.
#include <benchmark/benchmark.h>

#include <optional>

#include "advmilitary.h"
#include "aicity.h"
#include "airates.h"
#include "city.h"
#include "city_world.h"
#include "cityrefresh.h"
#include "game.h"
#include "government.h"
#include "idex.h"
#include "map.h"
#include "nation.h"
#include "player.h"
#include "srv_ids.h"
#include "support.h"
#include "unit.h"
#include "unittools.h"
#include "unittype.h"

namespace {

constexpr int XSIZE = 200;
constexpr int YSIZE = 100;

enum { WARRIORS, HORSEMEN, TRIREME, DIPLOMAT, NUM_TYPES };

government bench_governments[2];

void unit_type_make(int type, const char *name, int move_type, int attack, int defense,
                    int moves, unsigned flags)
{
  unit_type &t = unit_types[type];
  t = unit_type{};
  safe_strcpy_array(t.name, name);
  t.move_type = move_type;
  t.build_cost = 10 * (attack + defense);
  t.attack = attack;
  t.defense = defense;
  t.move_rate = 3 * moves;
  t.hitpoints = 10;
  t.firepower = 1;
  t.obsolete_by = -1;
  t.uk_shield = 1;
  t.flags = flags;
  t.transport_cap = move_type == SEA_MOVING ? 2 : 0;
}

void world_make()
{
  static bool made;
  if (made) {
    return;
  }
  made = true;
  game_set_defaults();
  tile_type &grass = tile_types[T_GRASSLAND];
  grass.food = 2;
  grass.shield = 1;
  grass.trade = 2;
  grass.movement_cost = 1;
  grass.defense_bonus = 10;
  tile_types[T_OCEAN].movement_cost = 1;
  tile_types[T_OCEAN].defense_bonus = 10;
  tile_types[T_OCEAN].food = 1;
  tile_types[T_OCEAN].trade = 2;
  map.xsize = XSIZE;
  map.ysize = YSIZE;
  map_allocate();
  for (int y = 0; y < YSIZE; y++) {
    for (int x = 0; x < XSIZE; x++) {
      // A sea every 25 columns, so that boats and coasts are in play.
      tile_set_terrain(x, y, x % 25 == 24 ? T_OCEAN : T_GRASSLAND);
      tile_set_continent(x, y, 1);
      map_tile_at(x, y)->known = ~0u;
    }
  }
  map_compute_step_costs();
  game.num_tech_types = 1;
  for (int id = 0; id < B_LAST; id++) {
    impr_type &type = impr_types[id];
    safe_snprintf(type.name, sizeof(type.name), "Building %d", id);
    type.tech_req = A_NONE;
    type.build_cost = id >= B_WONDER_SPACE && id < B_COINAGE ? 200 : 60;
    type.is_wonder = id >= B_WONDER_SPACE && id < B_COINAGE;
    type.upkeep = type.is_wonder ? 0 : 1;
  }
  game.spacerace = 0;
  game.num_unit_types = NUM_TYPES;
  unit_type_make(WARRIORS, "Warriors", LAND_MOVING, 1, 1, 1, 0);
  unit_type_make(HORSEMEN, "Horsemen", LAND_MOVING, 2, 1, 2, 1u << F_HORSE);
  unit_type_make(TRIREME, "Trireme", SEA_MOVING, 1, 1, 3, 1u << F_TRIREME);
  unit_type_make(DIPLOMAT, "Diplomat", LAND_MOVING, 0, 0, 2, 1u << F_DIPLOMAT | 1u << F_NONMIL);
  role_cache_rebuild();
  city_world_governments_nations(bench_governments);
  city_game_rules_set();
  game_id_release_hook_set(id_mark_free);
}

void players_make()
{
  world_make();
  city_world_players_reset(2, player_economic{500, 40, 60, 0});
  ids_reset();
  for (int i = 0; i < 2; i++) {
    game.players[i].ai.control = 1;
  }
}

city *city_make(player *owner, int x, int y, int size)
{
  return city_world_add(owner, id_next_free(), x, y, "City", size);
}

// The assessed city in the middle; the other player's cities on a grid
// around it, building units, and its units spread over the whole map.
city *danger_world_make(int units, int cities)
{
  players_make();
  player *owner = &game.players[0];
  player *other = &game.players[1];
  city *pcity = city_make(owner, XSIZE / 2, YSIZE / 2, 5);
  for (int i = 0; i < cities; i++) {
    int x = 3 + (i * 7) % (XSIZE - 6);
    int y = 3 + (i * 7 / (XSIZE - 6)) * 6 % (YSIZE - 6);
    if (map_tile_at(x, y)->city || map_get_terrain(x, y) == T_OCEAN) {
      x++;
    }
    city *enemy = city_make(other, x, y, 3);
    enemy->is_building_unit = 1;
    enemy->currently_building = i % 2 ? HORSEMEN : WARRIORS;
    enemy->shield_stock = i % 3 ? 30 : 0;
    city_recompute(enemy);
  }
  for (int i = 0; i < units; i++) {
    int x = (i * 37) % XSIZE;
    int y = (i * 53) % YSIZE;
    int type = map_get_terrain(x, y) == T_OCEAN ? TRIREME : i % 7 == 0 ? DIPLOMAT : i % 2;
    unit_spawn(other, x, y, type, false, 0, -1);
  }
  city_recompute(pcity);
  return pcity;
}

void danger_assess_run(benchmark::State &state, bool in_pass)
{
  int units = static_cast<int>(state.range(0));
  int cities = static_cast<int>(state.range(1));
  city *pcity = danger_world_make(units, cities);
  std::optional<advice_pass> pass;
  if (in_pass) {
    pass.emplace();
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(city_danger_assess(pcity));
  }
  state.counters["per_unit_or_city_ns"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * (units + cities),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Units and cities of the other player, growing.
void danger_sizes(benchmark::internal::Benchmark *b)
{
  b->Args({125, 50})->Args({250, 100})->Args({500, 200})->Unit(benchmark::kMicrosecond);
}

void BM_city_danger_assess(benchmark::State &state)
{
  danger_assess_run(state, false);
}
BENCHMARK(BM_city_danger_assess)->Apply(danger_sizes);

// As the city pass assesses each of its cities: the other player's units
// and productions are read once for the whole pass.
void BM_city_danger_assess_in_pass(benchmark::State &state)
{
  danger_assess_run(state, true);
}
BENCHMARK(BM_city_danger_assess_in_pass)->Apply(danger_sizes);

void BM_ai_rates_set_40_cities(benchmark::State &state)
{
  players_make();
  player *owner = &game.players[0];
  for (int i = 0; i < 40; i++) {
    city *pcity = city_make(owner, 2 + (i % 10) * 6, 2 + (i / 10) * 6, 3 + i % 9);
    pcity->improvements[B_TEMPLE] = 1;
    pcity->improvements[B_TAX_1] = i % 2;
    pcity->food_stock = i % 20;
    for (int u = 0; u < 2; u++) {
      unit_spawn(owner, pcity->x, pcity->y, WARRIORS, false, pcity->id, -1);
    }
    city_recompute(pcity);
  }
  for (auto _ : state) {
    ai_rates_set(owner);
  }
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_ai_rates_set_40_cities)->Unit(benchmark::kMicrosecond);

}  // namespace
