// The map's hot paths on the largest map of the settings (200 x 100): the
// full step-cost pass, a pass of tile queries over every square, and id
// look-ups with 10,000 live units while units come and go.
#include <benchmark/benchmark.h>

#include <vector>

#include "city.h"
#include "game.h"
#include "idex.h"
#include "map.h"
#include "mem.h"
#include "rand.h"
#include "unit.h"

namespace {

constexpr int XSIZE = 200;
constexpr int YSIZE = 100;

// A world of mixed terrain with roads, railroads, rivers and cities, so
// that every rule of the step cost is taken.
void world_make()
{
  static bool made;
  static std::vector<city> cities(400);
  if (made) {
    return;
  }
  made = true;
  game_set_defaults();
  for (int t = 0; t < T_LAST; t++) {
    tile_types[t].movement_cost = 1 + t % 3;
  }
  terrain_rules.river_move_mode = 2;
  map.xsize = XSIZE;
  map.ysize = YSIZE;
  map_allocate();
  rand_seed(42);
  int next_city = 0;
  for (int y = 0; y < YSIZE; y++) {
    for (int x = 0; x < XSIZE; x++) {
      tile *ptile = map_tile_at(x, y);
      ptile->terrain = static_cast<int>(rand_next(T_LAST));
      int roll = static_cast<int>(rand_next(100));
      if (roll < 20) {
        ptile->special |= S_ROAD;
      }
      if (roll < 5) {
        ptile->special |= S_RAILROAD;
      }
      if (rand_next(10) == 0) {
        ptile->special |= S_RIVER;
      }
      if (rand_next(60) == 0 && next_city < static_cast<int>(cities.size())) {
        ptile->city = &cities[next_city++];
      }
    }
  }
}

void BM_map_compute_step_costs(benchmark::State &state)
{
  world_make();
  for (auto _ : state) {
    map_compute_step_costs();
    benchmark::DoNotOptimize(map.tiles[XSIZE + 1].move_cost[0]);
  }
  state.SetItemsProcessed(state.iterations() * XSIZE * YSIZE * 8);
}
BENCHMARK(BM_map_compute_step_costs)->Unit(benchmark::kMicrosecond);

// Per square: the square and its eight neighbours with wrapping, its
// specials and continent, and the distances to a fixed square.
void BM_tile_queries_full_pass(benchmark::State &state)
{
  world_make();
  map_compute_step_costs();
  for (auto _ : state) {
    long long sum = 0;
    for (int y = 0; y < YSIZE; y++) {
      for (int x = 0; x < XSIZE; x++) {
        sum += map_get_terrain(x, y) + tile_specials_at(x, y) + tile_continent_at(x, y);
        for (int dir = 0; dir < 8; dir++) {
          sum += map_tile_at(x + DIR_DX[dir], y + DIR_DY[dir])->move_cost[dir];
        }
        sum += map_step_dist(x, y, 17, 40) + map_sq_dist(x, y, 17, 40)
               + map_manhattan_dist(x, y, 190, 3);
        sum += terrain_adjacent(x, y, T_OCEAN);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * XSIZE * YSIZE);
}
BENCHMARK(BM_tile_queries_full_pass)->Unit(benchmark::kMicrosecond);

void BM_tile_recompute_step_costs(benchmark::State &state)
{
  world_make();
  map_compute_step_costs();
  int x = 0;
  for (auto _ : state) {
    tile_add_specials(x, 50, S_ROAD);
    tile_remove_specials(x, 50, S_ROAD);
    x = (x + 1) % XSIZE;
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_tile_recompute_step_costs);

constexpr int LIVE_UNITS = 10000;

struct id_world {
  std::vector<unit> units = std::vector<unit>(LIVE_UNITS);
  int next_id = 101;

  id_world()
  {
    id_index_reset();
    for (unit &u : units) {
      u.id = next_id++;
      id_index_add_unit(&u);
    }
  }
};

void BM_id_index_lookup(benchmark::State &state)
{
  id_world world;
  rand_seed(7);
  std::vector<int> ids(4096);
  for (int &id : ids) {
    id = world.units[rand_next(LIVE_UNITS)].id;
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(id_index_unit(ids[i++ & 4095]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_id_index_lookup);

// Each step removes one unit, enters a new one under a fresh id, and looks
// up two live ids and one dropped id.
void BM_id_index_churn(benchmark::State &state)
{
  id_world world;
  rand_seed(9);
  for (auto _ : state) {
    unit &u = world.units[rand_next(LIVE_UNITS)];
    int old_id = u.id;
    id_index_drop_unit(&u);
    u.id = world.next_id++;
    id_index_add_unit(&u);
    benchmark::DoNotOptimize(id_index_unit(world.units[rand_next(LIVE_UNITS)].id));
    benchmark::DoNotOptimize(id_index_unit(u.id));
    benchmark::DoNotOptimize(id_index_unit(old_id));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_id_index_churn);

}  // namespace
