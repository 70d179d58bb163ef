// The city refresh of one city that works all 21 squares, the city turn of
// 500 cities of one player (time per city), the worker arrangement of a
// size-12 city with 10 units, the name suggestion and the neighbours'
// recheck among 1,500 cities on a 200 x 100 map, and a change of rates of
// a player of 500 cities, which refreshes and sends all 500 to its client
// over loopback TCP.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "city.h"
#include "city_world.h"
#include "citytools.h"
#include "cityrefresh.h"
#include "cityturn.h"
#include "cityworkers.h"
#include "drained_peer.h"
#include "game.h"
#include "government.h"
#include "idex.h"
#include "map.h"
#include "mem.h"
#include "nation.h"
#include "packets_request.h"
#include "player.h"
#include "plrhand.h"
#include "srv_ids.h"
#include "srv_main.h"
#include "support.h"
#include "unit.h"
#include "unittools.h"
#include "unittype.h"
#include "worklist.h"

namespace {

// These sizes fit together: 125 / 5 gives 25 cities a row, and 500 cities fill 20 rows, which take
// all 100 lines of the map. Changing one of them means checking the others, since city_make has no
// bounds check of its own.
constexpr int XSIZE = 125;
constexpr int YSIZE = 100;
constexpr int CITY_SPACING = 5;
constexpr int CITIES_PER_ROW = XSIZE / CITY_SPACING;
constexpr int PASS_CITIES = 500;

enum { WARRIORS, SETTLERS, NUM_TYPES };

government bench_governments[2];

// Runs again whenever a benchmark needs another map size, so it sets everything that depends on
// the size. The sizes must be in `map` before map_allocate, and the tiles can be filled only after
// it.
void terrain_make(int xsize, int ysize)
{
  tile_type &grass = tile_types[T_GRASSLAND];
  grass.food = 2;
  grass.shield = 1;
  grass.trade = 1;
  grass.food_special_1 = 4;
  grass.shield_special_1 = 2;
  grass.trade_special_1 = 1;
  grass.road_trade_incr = 1;
  grass.irrigation_result = T_GRASSLAND;
  grass.irrigation_food_incr = 1;
  // Hills start as a full copy of the grassland, so the grassland fields have to be complete by
  // here; only the shields differ.
  tile_types[T_HILLS] = grass;
  tile_types[T_HILLS].shield = 3;
  terrain_rules.may_irrigate = 1;
  terrain_rules.river_trade_incr = 1;
  terrain_rules.rail_shield_bonus = 50;
  map.xsize = xsize;
  map.ysize = ysize;
  map_allocate();
  for (int y = 0; y < ysize; y++) {
    for (int x = 0; x < xsize; x++) {
      // A fixed mix of terrain and specials, the same in every run. At (1, 1) n is 20, which 5 and
      // 4 divide: an irrigated hill without road, river, special or rails.
      int n = x * 7 + y * 13;
      tile_set_terrain(x, y, n % 5 == 0 ? T_HILLS : T_GRASSLAND);
      int bits = (n % 3 == 0 ? S_ROAD : 0) | (n % 7 == 0 ? S_RIVER : 0)
                 | (n % 11 == 0 ? S_SPECIAL_1 : 0) | (n % 4 == 0 ? S_IRRIGATION : 0)
                 | (n % 17 == 0 ? S_RAILROAD : 0);
      tile_add_specials(x, y, bits);
      tile_set_continent(x, y, 1);
      // Every player has explored the land its cities work.
      map_tile_at(x, y)->known = ~0u;
    }
  }
}

// The rules are set up once per process; later calls at most swap the map. With the size unchanged
// the players and cities of the previous benchmark are still there on return, so the callers have
// to reset them.
void rules_make(int xsize = XSIZE, int ysize = YSIZE)
{
  static bool made;
  if (made) {
    if (map.xsize != xsize || map.ysize != ysize) {
      // The players go first, while the map their cities and units stand on still exists.
      game_drop_all_players();
      terrain_make(xsize, ysize);
    }
    return;
  }
  made = true;
  game_set_defaults();
  terrain_make(xsize, ysize);
  game.num_tech_types = 1;
  for (int id = 0; id < B_LAST; id++) {
    impr_type &type = impr_types[id];
    safe_snprintf(type.name, sizeof(type.name), "Building %d", id);
    type.tech_req = A_NONE;
    // Ids from B_WONDER_SPACE up to, but not including, B_COINAGE are wonders: 200 shields and no
    // upkeep. All others cost 60 and have an upkeep of 1.
    type.build_cost = id >= B_WONDER_SPACE && id < B_COINAGE ? 200 : 60;
    type.is_wonder = id >= B_WONDER_SPACE && id < B_COINAGE;
    type.upkeep = type.is_wonder ? 0 : 1;
  }
  game.spacerace = 0;
  game.num_unit_types = NUM_TYPES;
  unit_type &warriors = unit_types[WARRIORS];
  safe_strcpy_array(warriors.name, "Warriors");
  warriors.move_type = LAND_MOVING;
  warriors.build_cost = 10;
  warriors.attack = 1;
  warriors.defense = 1;
  warriors.move_rate = 3;
  warriors.hitpoints = 10;
  warriors.obsolete_by = -1;
  warriors.uk_shield = 1;
  warriors.uk_happy = 1;
  // Settlers inherit every value not replaced below, such as the shield and unhappiness upkeep of
  // 1, so the warriors must be filled in before this copy.
  unit_types[SETTLERS] = warriors;
  safe_strcpy_array(unit_types[SETTLERS].name, "Settlers");
  unit_types[SETTLERS].build_cost = 30;
  unit_types[SETTLERS].flags = 1u << F_CITIES | 1u << F_NONMIL;
  unit_types[SETTLERS].uk_food = 1;
  city_world_governments_nations(bench_governments);
  for (government &gov : bench_governments) {
    gov.martial_law_max = 3;
    gov.martial_law_per = 1;
    gov.corruption_level = 30;
    gov.corruption_distance_factor = 1;
    gov.corruption_extra_distance = 5;
  }
  city_game_rules_set();
  game_id_release_hook_set(id_mark_free);
}

// Index 27 lands in column 2 of row 1, at (12, 7). The offset of 2 keeps the whole 5 x 5 box
// around each city on the map and apart from its neighbours' boxes. Index 500 would already give y
// = 102, below the map.
city *city_make(player *owner, int index, int size)
{
  char name[32];
  safe_snprintf(name, sizeof(name), "City %d", index);
  city *pcity = city_world_add(owner, id_next_free(), 2 + (index % CITIES_PER_ROW) * CITY_SPACING,
                               2 + (index / CITIES_PER_ROW) * CITY_SPACING, name, size);
  pcity->food_stock = index % 50;
  pcity->shield_stock = index % 70;
  return pcity;
}

// A fresh player 0 with `count` cities; the first is the capital.
void empire_make(int count, int size)
{
  // Brings back the 125 x 100 map if a benchmark of the crowded world ran before.
  rules_make();
  city_world_players_reset(2, player_economic{5000, 40, 40, 20});
  ids_reset();
  player *owner = &game.players[0];
  for (int i = 0; i < count; i++) {
    city *pcity = city_make(owner, i, size);
    for (int id : {B_TEMPLE, B_TAX_1, B_SCIENCE_1, B_FACTORY, B_COURTHOUSE}) {
      // Cities 0, 3, 6 and so on have just the temple, the others all five buildings.
      pcity->improvements[id] = i % 3 != 0 || id == B_TEMPLE;
    }
    pcity->worklist->ids[0] = WORKLIST_UNIT_BASE + WARRIORS;
    pcity->worklist->ids[1] = B_COLOSSEUM;
    pcity->worklist->ids[2] = WORKLIST_END;
    for (int u = 0; u < 3; u++) {
      // Warriors and settlers stay inside; the third unit, warriors again, stands two squares east
      // but is still supported by the city.
      unit_spawn(owner, pcity->x + (u == 2 ? 2 : 0), pcity->y, u == 1 ? SETTLERS : WARRIORS,
                 false, pcity->id, -1);
    }
  }
  // Needs a count of at least 1.
  city_list_item_at(&owner->cities, 0)->improvements[B_CAPITAL] = 1;
}

void BM_city_recompute_21_squares(benchmark::State &state)
{
  // The second city is measured: it has all five buildings and lies 5 squares from the capital. At
  // size 20 its citizens and the centre make up the 21 squares.
  empire_make(2, 20);
  city *pcity = city_list_item_at(&game.players[0].cities, 1);
  city *partner = city_list_item_at(&game.players[0].cities, 0);
  pcity->traderoute[0] = partner->id;
  for (auto _ : state) {
    benchmark::DoNotOptimize(city_recompute(pcity));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_city_recompute_21_squares);

void BM_city_turn_500_cities(benchmark::State &state)
{
  for (auto _ : state) {
    // The city turn changes the cities, so each iteration gets a new empire, built off the clock.
    state.PauseTiming();
    empire_make(PASS_CITIES, 5);
    state.ResumeTiming();
    player_cities_end_turn(&game.players[0]);
  }
  state.SetItemsProcessed(state.iterations() * PASS_CITIES);
  // The inverted rate is seconds per city: 10 iterations are 5,000 cities, and in 0.5 s that gives
  // 100 microseconds each.
  state.counters["per_city"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * PASS_CITIES,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_city_turn_500_cities)->Unit(benchmark::kMicrosecond);

void BM_player_rates_500_cities(benchmark::State &state)
{
  empire_make(PASS_CITIES, 5);
  server_state = RUN_GAME_STATE;
  drained_peer peer(0, true);
  player_request_packet rates[2] = {};
  rates[0].tax = 40;
  rates[0].luxury = 20;
  rates[0].science = 40;
  rates[1].tax = 30;
  rates[1].luxury = 20;
  rates[1].science = 50;
  int turn = 0;
  for (auto _ : state) {
    // Two requests take turns, so each differs from the one before: 10 points move between tax and
    // science while luxury stays at 20. Repeating one request would leave nothing to change.
    handle_player_rates(&game.players[0], &rates[turn++ % 2]);
  }
  state.counters["bytes_per_change"] =
      static_cast<double>(peer.finish()) / static_cast<double>(state.iterations());
  // Benchmarks share one process, so the state is put back for those that follow.
  server_state = PRE_GAME_STATE;
}
BENCHMARK(BM_player_rates_500_cities)->Unit(benchmark::kMillisecond);
// Every citizen placed anew, twice refreshed, as founding, conquest and a
// shrinking city do it.
void BM_city_assign_workers_size_12_with_10_units(benchmark::State &state)
{
  empire_make(1, 12);
  player *owner = &game.players[0];
  city *pcity = city_list_item_at(&owner->cities, 0);
  // empire_make left 3 supported units; u runs from 3 to 9 and adds 4 settlers and 3 warriors, for
  // five of each.
  for (int u = genlist_count(&pcity->supported_units); u < 10; u++) {
    unit_spawn(owner, pcity->x + 1, pcity->y, u % 2 ? SETTLERS : WARRIORS, false, pcity->id, -1);
  }
  pcity->ntaxman = 1;
  for (auto _ : state) {
    city_assign_workers(pcity);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_city_assign_workers_size_12_with_10_units);

constexpr int MANY_CITIES = 1500;
constexpr int MANY_PLAYERS = 30;

// 1,500 cities of 30 players, every fourth column and third row of a
// 200 x 100 map; each nation lists 40 names, the first 30 of them taken.
void crowded_world_make()
{
  // Static because the nation keeps bare pointers into these strings after the return. The
  // pointers are taken only once `names` is complete, as a growing vector may move its strings.
  static std::vector<std::string> names;
  static std::vector<char *> own_list;
  rules_make(200, 100);
  game_drop_all_players();
  ids_reset();
  game.nplayers = MANY_PLAYERS;
  names.clear();
  for (int i = 0; i < 40; i++) {
    names.push_back("Name " + std::to_string(i));
  }
  own_list.clear();
  for (std::string &name : names) {
    own_list.push_back(name.data());
  }
  own_list.push_back(nullptr);
  // Every player below has race 0, so all 30 share this list. Setting it on each call also undoes
  // the null list of the numbered benchmark.
  nations[0].cities = own_list.data();
  for (int i = 0; i < MANY_PLAYERS; i++) {
    player *pplayer = &game.players[i];
    player_set_defaults(pplayer);
    pplayer->government = 1;
    pplayer->race = 0;
  }
  for (int i = 0; i < MANY_CITIES; i++) {
    player *owner = &game.players[i % MANY_PLAYERS];
    city *pcity = city_alloc();
    pcity->id = id_next_free();
    pcity->owner = owner->player_no;
    // City 53 stands at (12, 4), and the last one, 1499, at (196, 88). At 4 columns by 3 rows the
    // cities' work areas overlap.
    pcity->x = (i % 50) * 4;
    pcity->y = (i / 50) * 3 + 1;
    if (i < 30) {
      safe_strcpy_array(pcity->name, names[i].c_str());
    } else {
      safe_snprintf(pcity->name, sizeof(pcity->name), "Town %d", i);
    }
    // The city is in its owner's list, on its tile and in the id index before city_setup runs, so
    // that lookups made from there can find it.
    city_list_put_back(&owner->cities, pcity);
    tile_set_city(pcity->x, pcity->y, pcity);
    id_index_add_city(pcity);
    city_setup(pcity, 3);
  }
}

void BM_city_name_suggest_1500_cities(benchmark::State &state)
{
  crowded_world_make();
  for (auto _ : state) {
    // The suggested name is not given to a city, so every iteration searches the same set of
    // names.
    benchmark::DoNotOptimize(city_name_suggest(&game.players[0]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_city_name_suggest_1500_cities)->Unit(benchmark::kMicrosecond);

// Every listed name taken: the numbered names, past those in use.
void BM_city_name_suggest_numbered_1500_cities(benchmark::State &state)
{
  crowded_world_make();
  nations[0].cities = nullptr;
  int i = 0;
  for (int p = 0; p < MANY_PLAYERS; p++) {
    for (city *pcity : genlist_items<city>(&game.players[p].cities)) {
      // Numbers run on across the players, from "city 0" to "city 1499", without a gap.
      safe_snprintf(pcity->name, sizeof(pcity->name), "city %d", i++);
    }
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(city_name_suggest(&game.players[0]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_city_name_suggest_numbered_1500_cities)->Unit(benchmark::kMicrosecond);

void BM_nearby_cities_recompute_1500_cities(benchmark::State &state)
{
  crowded_world_make();
  // Player 0 owns every 30th city, so entry 25 is city 750, at (0, 46): halfway down the map, in
  // its first column.
  const city *middle = city_list_item_at(&game.players[0].cities, 25);
  for (auto _ : state) {
    nearby_cities_recompute(middle);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_nearby_cities_recompute_1500_cities)->Unit(benchmark::kMicrosecond);

}  // namespace
