// Combat on a 200 x 100 map: 10,000 attacks, each a whole attack of one
// unit on a neighbour of the other player at war (the rounds, the
// messages, the combat packet to both players, the loser's removal with
// its vision). The pairs stand in batches of 100, a player's army of a
// long game; setting them up and clearing the survivors is not timed.
// Both players' output is held and dropped after each attack, so the
// figure is the server's own work without the network's. Reported: ns per
// combat.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "capability.h"
#include "combat.h"
#include "connection.h"
#include "game.h"
#include "log.h"
#include "mem.h"
#include "nation.h"
#include "rand.h"
#include "support.h"
#include "unittools.h"
#include "vision_world.h"

namespace {

constexpr int XSIZE = 200;
constexpr int YSIZE = 100;
constexpr int COMBATS = 10000;
constexpr int BATCH = 100;

connection *held_connection_open()
{
  auto *pc = static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)));
  connection_init(pc, -1);
  safe_strcpy_array(pc->capability, own_capabilities);
  connection_hold_output(pc);
  return pc;
}

void output_drop()
{
  for (int i = 0; i < game.nplayers; i++) {
    game.players[i].conn->output_buffer.ndata = 0;
  }
}

void world_make()
{
  log_setup(nullptr, LOG_FATAL, nullptr);
  capability_setup();
  vision_world_make(XSIZE, YSIZE, 2, 1);
  // The ids of the fallen are issued again, as in the server.
  game_id_release_hook_set(id_mark_free);
  for (tile_type &type : tile_types) {
    type.defense_bonus = 10;
  }
  unit_type &soldier = unit_types[TEST_LAND_UNIT];
  safe_strcpy_array(soldier.name, "Soldier");
  soldier.attack = 3;
  soldier.defense = 2;
  soldier.firepower = 1;
  soldier.build_cost = 20;
  nations_allocate(2);
  for (int i = 0; i < 2; i++) {
    player &slot = game.players[i];
    safe_snprintf(slot.name, sizeof(slot.name), "Player %d", i);
    safe_snprintf(nations[i].name_plural, sizeof(nations[i].name_plural), "Nation %d", i);
    slot.race = i;
    slot.diplstates[1 - i].type = DS_WAR;
    slot.conn = held_connection_open();
  }
  rand_seed(42);
}

void world_release()
{
  for (int i = 0; i < 2; i++) {
    free(game.players[i].conn);
    game.players[i].conn = nullptr;
  }
  game_id_release_hook_set(nullptr);
  nations_release(2);
  vision_world_release();
  world_reset();
}

// Attacker and defender side by side on every pair of columns.
void pairs_place(unit *attackers[], unit *defenders[])
{
  for (int i = 0; i < BATCH; i++) {
    int x = 2 * (i % (XSIZE / 2));
    int y = i / (XSIZE / 2);
    attackers[i] = unit_spawn(&game.players[0], x, y, TEST_LAND_UNIT, false, 0, -1);
    defenders[i] = unit_spawn(&game.players[1], x + 1, y, TEST_LAND_UNIT, false, 0, -1);
  }
  output_drop();
}

void survivors_remove()
{
  for (int i = 0; i < 2; i++) {
    while (unit *punit = unit_list_item_at(&game.players[i].units, 0)) {
      unit_wipe(punit);
    }
  }
  output_drop();
}

void BM_Combat(benchmark::State &state)
{
  world_make();
  unit *attackers[BATCH];
  unit *defenders[BATCH];
  double seconds = 0;
  long long combats = 0;
  for (auto _ : state) {
    std::chrono::duration<double> spent{0};
    for (int batch = 0; batch < COMBATS / BATCH; batch++) {
      pairs_place(attackers, defenders);
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < BATCH; i++) {
        unit_attack_resolve(&game.players[0], attackers[i], defenders[i]);
        output_drop();
      }
      spent += std::chrono::steady_clock::now() - start;
      survivors_remove();
    }
    state.SetIterationTime(spent.count());
    seconds += spent.count();
    combats += COMBATS;
  }
  state.counters["ns_per_combat"] = combats ? seconds * 1e9 / static_cast<double>(combats) : 0;
  world_release();
}
BENCHMARK(BM_Combat)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
