// A new game's world, as the game start makes it: generation, the numbering
// of the continents when the generator left them unnumbered, and the start
// positions, for each generator on the default and the largest map. Each
// iteration uses the next seed, so the times average over many worlds.
#include <benchmark/benchmark.h>

#include "game.h"
#include "log.h"
#include "map.h"
#include "mapgen.h"
#include "rand.h"
#include "startpos.h"
#include "support.h"

namespace {

constexpr int PLAYERS = 8;

void rules_fill()
{
  for (int t = 0; t < T_LAST; t++) {
    safe_strcpy_array(tile_types[t].special_1_name, "One");
    safe_strcpy_array(tile_types[t].special_2_name, "Two");
  }
  terrain_rules.river_style = 2;
}

void world_make(int generator, int xsize, int ysize, int seed)
{
  game_set_defaults();
  map.generator = generator;
  map.xsize = xsize;
  map.ysize = ysize;
  map.seed = seed;
  game.nplayers = PLAYERS;
  map_generate_world();
  if (map.num_continents == 0) {
    continents_number();
  }
  start_positions_create();
}

void BM_new_world(benchmark::State &state)
{
  const int generator = static_cast<int>(state.range(0));
  const int xsize = static_cast<int>(state.range(1));
  const int ysize = static_cast<int>(state.range(2));
  log_setup(nullptr, LOG_FATAL, nullptr);
  rules_fill();
  rand_seed(1);
  int seed = 1;
  for (auto _ : state) {
    world_make(generator, xsize, ysize, seed++);
    benchmark::DoNotOptimize(map.start_positions[0].x);
  }
  state.SetItemsProcessed(state.iterations() * xsize * ysize);
  state.SetLabel("tiles");
}
BENCHMARK(BM_new_world)
    ->ArgNames({"generator", "x", "y"})
    ->ArgsProduct({{1, 2, 3, 4}, {80}, {50}})
    ->ArgsProduct({{1, 2, 3, 4}, {200}, {100}})
    ->Unit(benchmark::kMillisecond);

// The numbering alone, on generator 1's worlds.
void BM_continents_number(benchmark::State &state)
{
  const int xsize = static_cast<int>(state.range(0));
  const int ysize = static_cast<int>(state.range(1));
  log_setup(nullptr, LOG_FATAL, nullptr);
  rules_fill();
  rand_seed(1);
  game_set_defaults();
  map.xsize = xsize;
  map.ysize = ysize;
  map.seed = 5;
  map_generate_world();
  for (auto _ : state) {
    continents_number();
    benchmark::DoNotOptimize(map.num_continents);
  }
  state.SetItemsProcessed(state.iterations() * xsize * ysize);
}
BENCHMARK(BM_continents_number)->Args({80, 50})->Args({200, 100})->Unit(benchmark::kMicrosecond);

}  // namespace
