// The units' turn end on a 200 x 100 map for one player with 5,000 units:
// workers building roads that take long, fortified and sentried soldiers,
// and aircraft with fuel in the player's 100 cities; no gotos. One
// iteration is player_units_turn_end and player_units_activity_step, the
// way the turn calls them, with the output held. The player's connection
// is optional, since a connected player is sent every unit of the activity
// step.
#include <benchmark/benchmark.h>

#include <memory>

#include "capability.h"
#include "connection.h"
#include "drained_peer.h"
#include "game.h"
#include "log.h"
#include "map.h"
#include "player.h"
#include "rand.h"
#include "unit.h"
#include "unittools.h"
#include "unitturn.h"
#include "vision_world.h"

namespace {

constexpr int XSIZE = 200;
constexpr int YSIZE = 100;
constexpr int UNITS = 5000;
constexpr int CITIES = 100;

enum { BT_WORKER, BT_SOLDIER, BT_FIGHTER, BT_COUNT };

void unit_types_set()
{
  const struct {
    const char *name;
    int move_type;
    unsigned flags;
    int move_rate;
    int fuel;
  } rows[BT_COUNT] = {
    {"Workers", LAND_MOVING, 1u << F_SETTLERS | 1u << F_NONMIL, 3, 0},
    {"Soldiers", LAND_MOVING, 0, 3, 0},
    {"Fighter", AIR_MOVING, 1u << F_FIGHTER, 30, 3},
  };
  for (int type = 0; type < BT_COUNT; type++) {
    unit_type &entry = unit_types[type];
    entry = unit_type{};
    safe_strcpy_array(entry.name, rows[type].name);
    entry.move_type = rows[type].move_type;
    entry.flags = rows[type].flags;
    entry.move_rate = rows[type].move_rate;
    entry.fuel = rows[type].fuel;
    entry.hitpoints = 10;
    entry.firepower = 1;
    entry.vision_range = 1;
    entry.obsolete_by = -1;
  }
  game.num_unit_types = BT_COUNT;
  role_cache_rebuild();
}

// Every fourth square holds a unit: a fifth of them aircraft in a city,
// the others workers, fortified soldiers and sentries in turn.
void units_place(player *owner)
{
  for (int i = 0; i < CITIES; i++) {
    world_add_city(0, 20000 + i, (i % 20) * 10, (i / 20) * 20 + 5, "Base");
  }
  for (int i = 0; i < UNITS; i++) {
    int index = i * 4;
    int x = index % XSIZE;
    int y = index / XSIZE;
    unit *punit;
    if (i % 5 == 4) {
      const city *base = city_list_item_at(&owner->cities, i % CITIES);
      punit = unit_spawn(owner, base->x, base->y, BT_FIGHTER, false, 0, -1);
    } else {
      int kind = i % 3;
      punit = unit_spawn(owner, x, y, kind == 0 ? BT_WORKER : BT_SOLDIER, false, 0, -1);
      punit->activity = kind == 0 ? ACTIVITY_ROAD : kind == 1 ? ACTIVITY_FORTIFIED : ACTIVITY_SENTRY;
    }
  }
}

void BM_UnitsTurnEnd(benchmark::State &state)
{
  log_setup(nullptr, LOG_FATAL, nullptr);
  capability_setup();
  vision_world_make(XSIZE, YSIZE, 1, 1);
  unit_types_set();
  // Roads that are never done, so that every iteration does the same work.
  tile_types[T_GRASSLAND].road_time = 1 << 30;
  terrain_rules.may_road = 1;
  rand_seed(3);
  player *owner = &game.players[0];
  std::unique_ptr<drained_peer> peer;
  if (state.range(0)) {
    peer = std::make_unique<drained_peer>(0);
  }
  units_place(owner);
  // The turn holds every connection's output around its end.
  for (auto _ : state) {
    connection_hold_output(owner->conn);
    player_units_turn_end(owner);
    player_units_activity_step(owner);
    connection_release_output(owner->conn);
  }
  if (unit_list_count(&owner->units) != UNITS) {
    state.SkipWithError("units were lost");
  }
  if (peer) {
    state.counters["bytes_per_turn"] =
        static_cast<double>(peer->finish()) / static_cast<double>(state.iterations());
  }
  vision_world_release();
}
BENCHMARK(BM_UnitsTurnEnd)->ArgName("connected")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
