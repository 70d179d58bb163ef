// Unit moves on a 200 x 100 map through the whole move path: the checks,
// zones of control, the partial-move draw, the step with its vision
// updates and the unit packets to the owner and to a neighbour who watches
// some of the walkers. One iteration is 10,000 moves of 100 walkers, each
// stepping east and back.
#include <benchmark/benchmark.h>

#include "capability.h"
#include "drained_peer.h"
#include "game.h"
#include "log.h"
#include "maphand.h"
#include "player.h"
#include "rand.h"
#include "unitmove.h"
#include "units_world.h"
#include "unittools.h"
#include "vision_world.h"

namespace {

constexpr int XSIZE = 200;
constexpr int YSIZE = 100;
constexpr int WALKERS = 100;
constexpr int MOVES_PER_ITERATION = 10000;

void BM_UnitMoves(benchmark::State &state)
{
  log_setup(nullptr, LOG_FATAL, nullptr);
  capability_setup();
  vision_world_make(XSIZE, YSIZE, 2, 1);
  units_world_types_set();
  unit_types[UW_FOOT].vision_range = 2;
  rand_seed(7);
  game.players[0].diplstates[1].type = DS_PEACE;
  game.players[1].diplstates[0].type = DS_PEACE;
  drained_peer mover_peer(0);
  drained_peer watcher_peer(1);
  unit *walkers[WALKERS];
  for (int i = 0; i < WALKERS; i++) {
    int x = 10 + (i % 10) * 18;
    int y = 5 + (i / 10) * 9;
    walkers[i] = unit_spawn(&game.players[0], x, y, UW_FOOT, false, 0, -1);
    if (i % 4 == 0) {
      unit_spawn(&game.players[1], x + 4, y, UW_FOOT, false, 0, -1);
    }
  }
  player *owner = &game.players[0];
  long moves = 0;
  for (auto _ : state) {
    for (int n = 0; n < MOVES_PER_ITERATION; n++) {
      unit *walker = walkers[n % WALKERS];
      int dx = (n / WALKERS) % 2 == 0 ? 1 : -1;
      walker->moves_left = SINGLE_MOVE;
      if (unit_move_attempt(owner, walker, walker->x + dx, walker->y, false) != 1) {
        state.SkipWithError("a move was refused");
        break;
      }
    }
    moves += MOVES_PER_ITERATION;
  }
  long sent = mover_peer.finish() + watcher_peer.finish();
  state.counters["ns_per_move"] = benchmark::Counter(
      static_cast<double>(moves) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_move"] = static_cast<double>(sent) / (moves ? moves : 1);
  vision_world_release();
}
BENCHMARK(BM_UnitMoves)->Unit(benchmark::kMillisecond);

}  // namespace
