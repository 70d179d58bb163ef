// The computer players' search for the best target of one military unit on
// a 200 x 100 map of the default rulesets, against 200 cities of an enemy
// and 1,000 units on the map (800 of the enemy's, 200 of the searcher's
// own): with the unit's warmap still fresh from an earlier search, and with
// it built anew each time, as every unit's turn builds it; and the search
// of a unit on the coast with a free boat next to it, whose sea table each
// search takes as well.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ai_game.h"
#include "aiunit.h"
#include "city.h"
#include "citytools.h"
#include "gotohand.h"
#include "unittools.h"
#include "unittype.h"

namespace {

constexpr int FOREIGN_CITIES = 200;
constexpr int FOREIGN_UNITS = 800;
constexpr int OWN_UNITS = 200;

void log_discard(int, const char *)
{
}

// Land squares of the map in a scattered order, each used once.
struct land_squares {
  std::vector<map_position> squares;
  size_t next = 0;

  land_squares()
  {
    for (int y = 1; y < map.ysize - 1; y++) {
      for (int x = 0; x < map.xsize; x++) {
        if (map_get_terrain(x, y) != T_OCEAN && !map_tile_at(x, y)->city) {
          squares.push_back({x, y});
        }
      }
    }
    // A fixed shuffle: every 7919th square in turn.
    std::vector<map_position> mixed;
    for (size_t i = 0; i < squares.size(); i++) {
      mixed.push_back(squares[(i * 7919) % squares.size()]);
    }
    squares = mixed;
  }

  map_position take() { return squares[next++ % squares.size()]; }
};

// The inland searcher, and the one on the coast beside its boat.
struct searchers {
  unit *inland = nullptr;
  unit *coastal = nullptr;
};

// A land square next to the ocean with an ocean square beside it.
bool coast_pair(map_position land, map_position *sea)
{
  for (int dir = 0; dir < 8; dir++) {
    int x = map_wrap_x(land.x + DIR_DX[dir]);
    int y = land.y + DIR_DY[dir];
    if (map_row_valid(y) && map_get_terrain(x, y) == T_OCEAN && !map_tile_at(x, y)->units.count) {
      *sea = {x, y};
      return true;
    }
  }
  return false;
}

const searchers &searchers_made()
{
  static searchers world;
  if (world.inland) {
    return world;
  }
  log_setup(nullptr, LOG_NORMAL, log_discard);
  ai_game_start(QEL_DATA_DIR, {2, 200, 100, 1234});
  player *own = &game.players[0];
  player *enemy = &game.players[1];
  // Hard skill: no random errors, every square known.
  own->ai.fuzzy = 0;
  own->ai.handicap = 0;
  own->diplstates[1].type = DS_WAR;
  enemy->diplstates[0].type = DS_WAR;
  int warriors = unit_type_by_name("Militia");
  int horsemen = unit_type_by_name("Horse Riders");
  int longship = unit_type_by_name("Longship");
  if (warriors == U_LAST || horsemen == U_LAST || longship == U_LAST) {
    fprintf(stderr, "The default rulesets lack the bench's unit types.\n");
    exit(1);
  }
  land_squares land;
  int made = 0;
  while (made < FOREIGN_CITIES) {
    map_position at = land.take();
    if (city_site_allowed(at.x, at.y) && !player_city_within_box(enemy, at.x, at.y)) {
      char name[32];
      snprintf(name, sizeof(name), "Target %d", made);
      city_found_new(enemy, at.x, at.y, name);
      made++;
    }
  }
  for (int i = 0; i < FOREIGN_UNITS; i++) {
    map_position at = land.take();
    unit_spawn(enemy, at.x, at.y, i % 2 ? warriors : horsemen, false, 0, -1);
  }
  for (int i = 0; i < OWN_UNITS; i++) {
    map_position at = land.take();
    unit *mine = unit_spawn(own, at.x, at.y, horsemen, false, 0, -1);
    if (i == 0) {
      world.inland = mine;
    }
  }
  map_position sea;
  map_position coast = land.take();
  while (!coast_pair(coast, &sea)) {
    coast = land.take();
  }
  world.coastal = unit_spawn(own, coast.x, coast.y, horsemen, false, 0, -1);
  unit_spawn(own, sea.x, sea.y, longship, false, 0, -1);
  return world;
}

void BM_UnitAttackTargetFind(benchmark::State &state)
{
  unit *punit = searchers_made().inland;
  player *pplayer = unit_owner_player(punit);
  bool fresh_warmap = state.range(0) != 0;
  int desire = 0;
  for (auto _ : state) {
    if (fresh_warmap) {
      warmap_cache_clear();
    }
    int x, y;
    desire = unit_attack_target_find(pplayer, punit, &x, &y);
    benchmark::DoNotOptimize(x);
  }
  state.SetLabel(fresh_warmap ? "warmap built each time" : "warmap kept");
  state.counters["desire"] = desire;
}
BENCHMARK(BM_UnitAttackTargetFind)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The coastal unit's search: its land warmap stays, the boat's sea table
// is taken again by every search.
void BM_UnitAttackTargetFindByBoat(benchmark::State &state)
{
  unit *punit = searchers_made().coastal;
  player *pplayer = unit_owner_player(punit);
  int desire = 0;
  for (auto _ : state) {
    int x, y;
    desire = unit_attack_target_find(pplayer, punit, &x, &y);
    benchmark::DoNotOptimize(x);
  }
  state.counters["desire"] = desire;
}
BENCHMARK(BM_UnitAttackTargetFindByBoat)->Unit(benchmark::kMicrosecond);

}  // namespace


