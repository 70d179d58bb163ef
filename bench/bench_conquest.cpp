// Cities changing hands on an 80 x 50 map with fog of war and private
// maps: the conquest of a size-20 city that supports 50 units (the loot,
// the advance, the transfer with its units, the stack resolution and
// every send), the civil war split of a nation of 100 cities, and the
// stack resolution of a square of 100 units of two players who fell out.
// Players have no connections: the figures are the server's own work.
// Each iteration builds its world untimed; reported: ms per operation.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "city.h"
#include "city_world.h"
#include "citytransfer.h"
#include "conquest.h"
#include "game.h"
#include "government.h"
#include "improvement.h"
#include "log.h"
#include "mem.h"
#include "maphand.h"
#include "nation.h"
#include "player.h"
#include "rand.h"
#include "srv_ids.h"
#include "support.h"
#include "unittools.h"
#include "vision_world.h"

namespace {

constexpr int XSIZE = 80;
constexpr int YSIZE = 50;
constexpr int PLAYERS = 2;
constexpr int NATIONS = 3;

government bench_governments[2];

void rules_make()
{
  log_setup(nullptr, LOG_FATAL, nullptr);
  vision_world_make(XSIZE, YSIZE, PLAYERS, 1);
  game_id_release_hook_set(id_mark_free);
  tile_type &grass = tile_types[T_GRASSLAND];
  grass.food = 2;
  grass.shield = 1;
  grass.trade = 1;
  unit_type &soldier = unit_types[TEST_LAND_UNIT];
  safe_strcpy_array(soldier.name, "Soldier");
  soldier.attack = 1;
  soldier.defense = 1;
  soldier.build_cost = 10;
  soldier.uk_shield = 1;
  soldier.obsolete_by = -1;
  for (int id = 0; id < B_LAST; id++) {
    impr_type &type = impr_types[id];
    type = impr_type{};
    safe_snprintf(type.name, sizeof(type.name), "Building %d", id);
    type.tech_req = A_NONE;
    type.bldg_req = B_LAST;
    type.build_cost = 60;
  }
  for (int i = 0; i < 2; i++) {
    bench_governments[i] = government{};
    government_setup(&bench_governments[i], i, i == 0 ? "Anarchy" : "Monarchy");
  }
  governments = bench_governments;
  game.government_count = 2;
  game.anarchy_government = 0;
  game.nations_loaded = NATIONS;
  game.nations_playable = NATIONS;
  nations_allocate(NATIONS);
  for (int n = 0; n < NATIONS; n++) {
    safe_snprintf(nations[n].name, sizeof(nations[n].name), "Nation %d", n);
    safe_snprintf(nations[n].name_plural, sizeof(nations[n].name_plural), "Nations %d", n);
    nations[n].leader_count = 1;
    nations[n].leader[0] = QEL_STRDUP("Leader");
    nations[n].leader_sex[0] = 1;
  }
  city_game_rules_set();
  game.civilwarsize = 1000;
  game.razechance = 20;
  for (int i = 0; i < PLAYERS; i++) {
    player &slot = game.players[i];
    safe_snprintf(slot.name, sizeof(slot.name), "Player %d", i);
    slot.race = i;
    slot.government = 1;
    slot.economic = player_economic{1000, 40, 60, 0};
    slot.diplstates[1 - i].type = DS_WAR;
  }
  rand_seed(42);
}

void rules_release()
{
  game_id_release_hook_set(nullptr);
  nations_release(NATIONS);
  game.nations_loaded = 0;
  governments = nullptr;
  game.government_count = 0;
  vision_world_release();
  world_reset();
}

city *city_make(int owner, int x, int y, int size, const std::string &name)
{
  city *pcity = city_alloc();
  pcity->id = id_next_free();
  pcity->owner = owner;
  pcity->x = x;
  pcity->y = y;
  safe_strcpy_array(pcity->name, name.c_str());
  city_list_put_back(&game.players[owner].cities, pcity);
  tile_set_city(x, y, pcity);
  id_index_add_city(pcity);
  city_setup(pcity, size);
  for (int id : {B_TEMPLE, B_GRANARY, B_AQUEDUCT}) {
    pcity->improvements[id] = 1;
  }
  city_vision_add(pcity);
  return pcity;
}

// Each run builds its world untimed, times the operation alone, and
// checks what it did.
template <typename Setup, typename Operation, typename Done>
void timed_runs(benchmark::State &state, Setup setup, Operation operation, Done done,
                const char *fault)
{
  double seconds = 0;
  long operations = 0;
  for (auto _ : state) {
    rules_make();
    setup();
    auto start = std::chrono::steady_clock::now();
    operation();
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(spent.count());
    seconds += spent.count();
    operations++;
    if (!done()) {
      state.SkipWithError(fault);
    }
    rules_release();
  }
  state.counters["ms_per_op"] = operations ? seconds * 1e3 / static_cast<double>(operations) : 0;
}

void BM_ConquestOfASize20CityWith50Units(benchmark::State &state)
{
  city *fort = nullptr;
  unit *attacker = nullptr;
  auto setup = [&] {
    fort = city_make(1, 40, 25, 20, "Fort");
    // Its defenders fell: the units it supports stand around it, at
    // distances 1 to 5, and the attacker has stepped in.
    for (int i = 0; i < 50; i++) {
      unit_spawn(&game.players[1], 41 + i % 5, 20 + i % 10, TEST_LAND_UNIT, false, fort->id, -1);
    }
    attacker = unit_spawn(&game.players[0], 40, 25, TEST_LAND_UNIT, false, 0, -1);
  };
  auto taken = [] { return tile_city_at(40, 25) && tile_city_at(40, 25)->owner == 0; };
  timed_runs(state, setup, [&] { city_conquest(attacker, fort); }, taken,
             "the city was not taken");
}
BENCHMARK(BM_ConquestOfASize20CityWith50Units)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CivilWarOfA100CityNation(benchmark::State &state)
{
  auto setup = [] {
    for (int i = 0; i < 100; i++) {
      city *pcity = city_make(1, 2 + (i % 20) * 4, 2 + (i / 20) * 8, 4,
                              "Town " + std::to_string(i));
      unit_spawn(&game.players[1], pcity->x, pcity->y, TEST_LAND_UNIT, false, pcity->id, -1);
    }
    city_list_item_at(&game.players[1].cities, 0)->improvements[B_CAPITAL] = 1;
  };
  auto halves = [] {
    return game.nplayers == PLAYERS + 1 && city_list_count(&game.players[2].cities) == 50;
  };
  timed_runs(state, setup, [] { civil_war_split(&game.players[1]); }, halves,
             "the nation did not split in halves");
}
BENCHMARK(BM_CivilWarOfA100CityNation)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StackResolveOf100Units(benchmark::State &state)
{
  // West is nearer to the square than East: East's units go home.
  auto setup = [] {
    city_make(0, 30, 25, 1, "West");
    city_make(1, 70, 40, 1, "East");
    for (int i = 0; i < 50; i++) {
      unit_spawn(&game.players[0], 40, 25, TEST_LAND_UNIT, false, 0, -1);
      unit_spawn(&game.players[1], 40, 25, TEST_LAND_UNIT, false, 0, -1);
    }
  };
  auto settled = [] { return unit_list_count(&map_tile_at(40, 25)->units) == 50; };
  timed_runs(state, setup, [] { unit_stack_resolve(40, 25, false); }, settled,
             "the square did not settle");
}
BENCHMARK(BM_StackResolveOf100Units)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
