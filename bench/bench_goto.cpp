// Path finding on a 200 x 100 map with roads on every square of land and
// a long ragged coast: the warmap of a land unit and of a coastal city,
// the shortest path of a land unit from one corner of the land to the
// other, and an air route over 100 refuelling cities. The warmaps run
// with their searches and with the tables from the last search's copies.
// Each search also reports the most squares that waited in its queue at
// once.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "capability.h"
#include "city.h"
#include "game.h"
#include "goto_world.h"
#include "gotohand.h"
#include "log.h"
#include "map.h"
#include "player.h"

namespace {

constexpr int XSIZE = 200;
constexpr int YSIZE = 100;

void world_make()
{
  log_setup(nullptr, LOG_FATAL, nullptr);
  capability_setup();
  goto_world_make(XSIZE, YSIZE, 2, true);
  warmap_cache_clear();
  warqueue_high_water_reset();
}

// The high-water mark of the searches just run.
void queue_report(benchmark::State &state)
{
  state.counters["queue_high_water"] = warqueue_high_water();
  goto_world_release();
}

// Argument 0: a square's step costs are stored again before each warmap,
// so the search runs each time; 1: the tables come from the copies of the
// last search.
void searches_force(const benchmark::State &state)
{
  if (state.range(0) == 0) {
    tile_recompute_step_costs(0, 0);
  }
}

void BM_WarmapLandUnit(benchmark::State &state)
{
  world_make();
  unit *walker = goto_world_unit(0, GW_WALKER, 40, 50);
  for (auto _ : state) {
    searches_force(state);
    warmap_cache_clear();
    warmap_build(nullptr, walker);
    benchmark::DoNotOptimize(warmap.cost[60][50]);
  }
  queue_report(state);
}
BENCHMARK(BM_WarmapLandUnit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WarmapCity(benchmark::State &state)
{
  world_make();
  int y = 50;
  city *port = goto_world_city(0, goto_world_coast(y, XSIZE) - 1, y);
  for (auto _ : state) {
    searches_force(state);
    warmap_cache_clear();
    warmap_build(port, nullptr);
    benchmark::DoNotOptimize(warmap.seacost[port->x + 5][y]);
  }
  queue_report(state);
}
BENCHMARK(BM_WarmapCity)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ShortestPathCornerToCorner(benchmark::State &state)
{
  world_make();
  unit *walker = goto_world_unit(0, GW_WALKER, 0, 0);
  int dest_x = goto_world_coast(YSIZE - 1, XSIZE) - 1;
  int dest_y = YSIZE - 1;
  player *owner = &game.players[0];
  for (auto _ : state) {
    if (!find_the_shortest_path(owner, walker, dest_x, dest_y, GOTO_MOVE_ANY)) {
      state.SkipWithError("no path");
      break;
    }
  }
  state.counters["path_cost"] = warmap.cost[dest_x][dest_y];
  queue_report(state);
}
BENCHMARK(BM_ShortestPathCornerToCorner)->Unit(benchmark::kMicrosecond);

void BM_AirRoute100Points(benchmark::State &state)
{
  world_make();
  // Ten rows of ten cities on the land, about nine squares apart; one that
  // would stand in the sea moves west onto the coast.
  int placed = 0;
  for (int row = 0; row < 10; row++) {
    int y = 4 + row * 10;
    for (int col = 0; col < 10; col++) {
      int x = std::min(2 + col * 9, goto_world_coast(y, XSIZE) - 1 - (9 - col));
      goto_world_city(0, x, y);
      placed++;
    }
  }
  unit *fighter = goto_world_unit(0, GW_FIGHTER, 2, 4);
  int routed = 0;
  for (auto _ : state) {
    int x = 84;
    int y = 94;
    routed += air_route_first_stop(fighter, &x, &y);
  }
  state.counters["points"] = placed;
  state.counters["routes_found"] =
      benchmark::Counter(routed, benchmark::Counter::kAvgIterations);
  queue_report(state);
}
BENCHMARK(BM_AirRoute100Points)->Unit(benchmark::kMicrosecond);

}  // namespace
