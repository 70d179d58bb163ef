// Three end-of-turn events on the benchmark game: a 200 x 100 map of land
// with ocean straits, 30 players and 1,500 cities, every square known to
// every player (a long game) and seen around the players' own cities.
// - Barbarian summoning with `barbarians` 4: one turn's 30 attempts.
// - Automatic attacks: 3 idle guards under automatic control in every
//   city, an enemy next to a tenth of the cities.
// - One forced global warming: its time, and the bytes it sends.
// What the events leave behind (barbarians, dead enemies, changed land) is
// put back between runs, untimed. Output is held and dropped untimed, so
// the figures are the server's own work.
#include <benchmark/benchmark.h>

#include <fcntl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "autoattack.h"
#include "barbarian.h"
#include "capability.h"
#include "city.h"
#include "city_world.h"
#include "climate.h"
#include "connection.h"
#include "game.h"
#include "government.h"
#include "idex.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "mem.h"
#include "nation.h"
#include "player.h"
#include "rand.h"
#include "srv_ids.h"
#include "srv_main.h"
#include "srv_turn.h"
#include "support.h"
#include "unit.h"
#include "unittools.h"
#include "unittype.h"

namespace {

constexpr int XSIZE = 200;
constexpr int YSIZE = 100;
constexpr int PLAYERS = 30;
constexpr int CITIES = 1500;
constexpr int GUARDS_PER_CITY = 3;
constexpr int CITIES_PER_ENEMY = 10;

enum { GUARD, RAIDER, BOAT, LEADER, NUM_TYPES };

government bench_governments[2];

// Ocean straits 12 squares wide every 50 columns; the rest grassland and
// forest, with hills here and there.
int terrain_of(int x, int y)
{
  if (x % 50 >= 38) {
    return T_OCEAN;
  }
  int n = x * 7 + y * 13;
  return n % 9 == 0 ? T_HILLS : (n % 5 == 0 ? T_FOREST : T_GRASSLAND);
}

void terrain_make()
{
  map.xsize = XSIZE;
  map.ysize = YSIZE;
  map_allocate();
  for (int y = 0; y < YSIZE; y++) {
    for (int x = 0; x < XSIZE; x++) {
      tile_set_terrain(x, y, terrain_of(x, y));
      tile_set_continent(x, y, 1);
    }
  }
  for (tile_type &type : tile_types) {
    type.movement_cost = 1;
    type.defense_bonus = 10;
    type.irrigation_result = T_NO_RESULT;
    type.mining_result = T_NO_RESULT;
    type.transform_result = T_NO_RESULT;
  }
  map_compute_step_costs();
}

void unit_type_make(int type, const char *name, int move_type, int attack, int defense,
                    int role)
{
  unit_type &entry = unit_types[type];
  entry = unit_type{};
  safe_strcpy_array(entry.name, name);
  entry.move_type = move_type;
  entry.attack = attack;
  entry.defense = defense;
  entry.move_rate = move_type == SEA_MOVING ? 9 : 3;
  entry.hitpoints = 10;
  entry.firepower = 1;
  entry.build_cost = 10;
  entry.vision_range = 1;
  entry.obsolete_by = -1;
  entry.tech_req = A_NONE;
  entry.transport_cap = move_type == SEA_MOVING ? 4 : 0;
  entry.roles = 1u << (role - L_FIRST);
}

void rules_make()
{
  game_set_defaults();
  terrain_make();
  game.num_tech_types = 1;
  game.num_unit_types = NUM_TYPES;
  unit_type_make(GUARD, "Guard", LAND_MOVING, 2, 1, L_DEFEND_OK);
  unit_type_make(RAIDER, "Raider", LAND_MOVING, 1, 0, L_BARBARIAN);
  unit_types[RAIDER].roles |= 1u << (L_BARBARIAN_SEA - L_FIRST);
  unit_type_make(BOAT, "Longboat", SEA_MOVING, 1, 1, L_BARBARIAN_BOAT);
  unit_type_make(LEADER, "Chief", LAND_MOVING, 0, 0, L_BARBARIAN_LEADER);
  unit_types[LEADER].flags = 1u << F_NONMIL;
  role_cache_rebuild();
  for (int i = 0; i < 2; i++) {
    government_setup(&bench_governments[i], i, i == 0 ? "Anarchy" : "Monarchy");
    bench_governments[i].civil_war_chance = 90;
  }
  governments = bench_governments;
  game.government_count = 2;
  game.anarchy_government = 0;
  game.nations_loaded = PLAYERS + 1;
  nations_allocate(game.nations_loaded);
  for (int n = 0; n < game.nations_loaded; n++) {
    safe_snprintf(nations[n].name, sizeof(nations[n].name), "Nation %d", n);
    safe_snprintf(nations[n].name_plural, sizeof(nations[n].name_plural), "Nations %d", n);
  }
  city_game_rules_set();
  game.firepower_factor = 1;
  game.occupychance = 0;
  game.barbarians = 4;
  game.onsetbarbs = -4000;
  game.year = 1000;
  game.fogofwar = 1;
  game_id_release_hook_set(id_mark_free);
}

// Held output into /dev/null: a pass's packets stay in the buffer, to be
// counted and dropped (one pass sends each player far less than the
// buffer holds).
connection *held_connection_open()
{
  auto *pc = static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)));
  connection_init(pc, open("/dev/null", O_WRONLY));
  safe_strcpy_array(pc->capability, own_capabilities);
  connection_hold_output(pc);
  return pc;
}

long output_drop()
{
  long bytes = 0;
  for (int i = 0; i < game.nplayers; i++) {
    if (connection *pc = game.players[i].conn) {
      bytes += pc->output_buffer.ndata;
      pc->output_buffer.ndata = 0;
    }
  }
  return bytes;
}

city *city_make(player *owner, int index, int x, int y)
{
  city *pcity = city_alloc();
  pcity->id = id_next_free();
  pcity->owner = owner->player_no;
  pcity->x = x;
  pcity->y = y;
  safe_snprintf(pcity->name, sizeof(pcity->name), "City %d", index);
  city_list_put_back(&owner->cities, pcity);
  tile_set_city(x, y, pcity);
  id_index_add_city(pcity);
  city_setup(pcity, 3);
  city_vision_add(pcity);
  return pcity;
}

// Cities three squares apart on land, each owned by the next player in
// turn.
void cities_make()
{
  int made = 0;
  for (int y = 1; y < YSIZE - 1 && made < CITIES; y += 3) {
    for (int x = 1; x < XSIZE && made < CITIES; x += 3) {
      if (terrain_of(x, y) != T_OCEAN && terrain_of(x + 1, y) != T_OCEAN) {
        city_make(&game.players[made % PLAYERS], made, x, y);
        made++;
      }
    }
  }
}

void game_make()
{
  static bool made;
  if (made) {
    return;
  }
  made = true;
  log_setup(nullptr, LOG_FATAL, nullptr);
  capability_setup();
  rules_make();
  ids_reset();
  rand_seed(42);
  game.nplayers = PLAYERS;
  for (int i = 0; i < PLAYERS; i++) {
    player *pplayer = &game.players[i];
    player_set_defaults(pplayer);
    safe_snprintf(pplayer->name, sizeof(pplayer->name), "Player %d", i);
    pplayer->race = i;
    pplayer->government = 1;
    pplayer->conn = held_connection_open();
    player_map_create(pplayer);
    shuffled_players[i] = pplayer;
    for (int y = 0; y < YSIZE; y++) {
      for (int x = 0; x < XSIZE; x++) {
        tile_mark_known(x, y, pplayer);
      }
    }
  }
  cities_make();
  server_state = RUN_GAME_STATE;
  output_drop();
}

// Every unit of the barbarian players goes; the players stay.
void barbarians_clear()
{
  for (int i = PLAYERS; i < game.nplayers; i++) {
    while (unit *punit = unit_list_item_at(&game.players[i].units, 0)) {
      unit_wipe(punit);
    }
  }
  output_drop();
}

void BM_BarbarianSummoning(benchmark::State &state)
{
  game_make();
  rand_seed(7);
  long long units = 0;
  for (auto _ : state) {
    barbarians_summon_turn();
    state.PauseTiming();
    for (int i = PLAYERS; i < game.nplayers; i++) {
      units += unit_list_count(&game.players[i].units);
    }
    barbarians_clear();
    state.ResumeTiming();
  }
  state.counters["barbarian_units_per_turn"] =
      static_cast<double>(units) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BarbarianSummoning)->Unit(benchmark::kMicrosecond);

struct attack_setup {
  std::vector<int> guard_ids;
  std::vector<int> enemy_ids;
};

void enemies_place(attack_setup *setup)
{
  setup->enemy_ids.clear();
  int index = 0;
  for (int p = 0; p < PLAYERS; p++) {
    for (city *pcity : genlist_items<city>(&game.players[p].cities)) {
      if (index++ % CITIES_PER_ENEMY == 0) {
        player *enemy = &game.players[(p + 1) % PLAYERS];
        setup->enemy_ids.push_back(
            unit_spawn(enemy, pcity->x + 1, pcity->y, RAIDER, false, 0, -1)->id);
      }
    }
  }
}

void guards_place(attack_setup *setup)
{
  for (int p = 0; p < PLAYERS; p++) {
    for (city *pcity : genlist_items<city>(&game.players[p].cities)) {
      for (int g = 0; g < GUARDS_PER_CITY; g++) {
        unit *guard = unit_spawn(&game.players[p], pcity->x, pcity->y, GUARD, false, 0, -1);
        guard->ai.control = 1;
        setup->guard_ids.push_back(guard->id);
      }
    }
  }
}

// The guards home, idle and rested; the enemies that fell back in place.
void attack_reset(attack_setup *setup)
{
  for (int id : setup->enemy_ids) {
    if (unit *enemy = unit_lookup_id(id)) {
      unit_wipe(enemy);
    }
  }
  for (int id : setup->guard_ids) {
    unit *guard = unit_lookup_id(id);
    if (!guard) {
      continue;
    }
    guard->moves_left = unit_moves_per_turn(guard);
    guard->activity = ACTIVITY_IDLE;
    guard->ai.control = 1;
    guard->hp = unit_types[GUARD].hitpoints;
  }
  enemies_place(setup);
  output_drop();
}

void BM_AutoAttack(benchmark::State &state)
{
  game_make();
  rand_seed(9);
  attack_setup setup;
  guards_place(&setup);
  for (auto _ : state) {
    state.PauseTiming();
    attack_reset(&setup);
    state.ResumeTiming();
    auto_attack_all_players();
  }
  int fallen = 0;
  for (int id : setup.enemy_ids) {
    if (unit *enemy = unit_lookup_id(id)) {
      unit_wipe(enemy);
    } else {
      fallen++;
    }
  }
  state.counters["enemies"] = static_cast<double>(setup.enemy_ids.size());
  state.counters["enemies_fallen"] = fallen;
  for (int id : setup.guard_ids) {
    if (unit *guard = unit_lookup_id(id)) {
      unit_wipe(guard);
    }
  }
  output_drop();
}
BENCHMARK(BM_AutoAttack)->Unit(benchmark::kMillisecond);

void BM_ClimateEvent(benchmark::State &state)
{
  game_make();
  std::vector<int> terrain(XSIZE * YSIZE);
  std::vector<int> specials(XSIZE * YSIZE);
  for (int i = 0; i < XSIZE * YSIZE; i++) {
    terrain[i] = map.tiles[i].terrain;
    specials[i] = map.tiles[i].special;
  }
  // A year of heavy pollution: the magnitude of an accumulator of 20.
  const int magnitude = XSIZE / 10 + YSIZE / 10 + 5 * 20;
  long long bytes = 0;
  rand_seed(11);
  for (auto _ : state) {
    climate_warming_event(magnitude);
    state.PauseTiming();
    bytes += output_drop();
    for (int i = 0; i < XSIZE * YSIZE; i++) {
      if (map.tiles[i].terrain != terrain[i]) {
        tile_set_terrain(i % XSIZE, i / XSIZE, terrain[i]);
        tile_recompute_step_costs(i % XSIZE, i / XSIZE);
      }
      map.tiles[i].special = specials[i];
    }
    state.ResumeTiming();
  }
  state.counters["bytes_sent"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
  state.counters["squares_changed"] = magnitude;
}
BENCHMARK(BM_ClimateEvent)->Unit(benchmark::kMicrosecond);

}  // namespace
