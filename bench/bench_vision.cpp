// Vision on a 200 x 100 map: one full-map send to one player who knows
// every tile (bytes and encode time), and the vision update of one unit
// move, radius 2 and larger, back and forth between two squares. The
// player's connection is a socket pair drained by a thread that counts
// the bytes.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "capability.h"
#include "connection.h"
#include "game.h"
#include "log.h"
#include "maphand.h"
#include "mem.h"
#include "support.h"
#include "unittools.h"
#include "drained_peer.h"
#include "vision_world.h"

namespace {

constexpr int XSIZE = 200;
constexpr int YSIZE = 100;

void world_make(int radius)
{
  log_setup(nullptr, LOG_FATAL, nullptr);
  capability_setup();
  vision_world_make(XSIZE, YSIZE, 1, radius);
}

// Everything known and in sight, as after a long game.
void world_known_everywhere()
{
  for (int y = 0; y < YSIZE; y++) {
    for (int x = 0; x < XSIZE; x++) {
      tile_mark_known(x, y, &game.players[0]);
      tile_seen_adjust(x, y, 0, 1);
      player_tile_refresh(&game.players[0], x, y);
    }
  }
}

void BM_FullMapSend(benchmark::State &state)
{
  world_make(1);
  world_known_everywhere();
  long sent;
  {
    drained_peer once;
    known_tiles_send(&game.players[0]);
    sent = once.finish();
  }
  drained_peer peer;
  for (auto _ : state) {
    known_tiles_send(&game.players[0]);
  }
  state.counters["bytes"] = static_cast<double>(sent);
  state.counters["bytes_per_tile"] = static_cast<double>(sent) / (XSIZE * YSIZE);
  peer.finish();
  vision_world_release();
}
BENCHMARK(BM_FullMapSend)->Unit(benchmark::kMillisecond);

// One move of a unit between two squares in the middle of the map; each
// move reveals a column ahead and fogs one behind.
void BM_UnitMoveVision(benchmark::State &state)
{
  int radius = static_cast<int>(state.range(0));
  world_make(radius);
  drained_peer peer;
  unit *walker = unit_spawn(&game.players[0], XSIZE / 2, YSIZE / 2, TEST_LAND_UNIT, false, 0, -1);
  vision_unit_step(walker, XSIZE / 2 + 1, YSIZE / 2);
  vision_unit_step(walker, XSIZE / 2, YSIZE / 2);
  long before = peer.bytes.load();
  int moves = 0;
  for (auto _ : state) {
    int x = moves % 2 == 0 ? XSIZE / 2 + 1 : XSIZE / 2;
    vision_unit_step(walker, x, YSIZE / 2);
    moves++;
  }
  long sent = peer.finish() - before;
  state.counters["bytes_per_move"] = static_cast<double>(sent) / (moves ? moves : 1);
  vision_world_release();
}
BENCHMARK(BM_UnitMoveVision)->Arg(2)->Arg(10)->Arg(30)->Unit(benchmark::kNanosecond);

}  // namespace
