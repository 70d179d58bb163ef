// The rule queries of the research and unit rules on a full advance table:
// the goal walk and steps to a goal on a 199-advance layered graph, a settler
// asking for every activity, and the tech flag counts the activity rules ask.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game.h"
#include "map.h"
#include "mem.h"
#include "player.h"
#include "rand.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"

namespace {

constexpr int LAYERS = 18;
constexpr int WIDTH = 11; // 18 x 11 + advance 0 = 199 advances

int advance_at(int layer, int column)
{
  return 1 + layer * WIDTH + column % WIDTH;
}

// Every advance above the first layer needs two of the layer below. The
// tech flags sit on the last layers, so a flag count walks far.
void advances_make()
{
  game.num_tech_types = 1 + LAYERS * WIDTH;
  safe_strcpy_array(advances[0].name, "None");
  for (int layer = 0; layer < LAYERS; layer++) {
    for (int column = 0; column < WIDTH; column++) {
      advance &entry = advances[advance_at(layer, column)];
      safe_snprintf(entry.name, sizeof(entry.name), "Advance %d.%d", layer, column);
      entry.req1 = layer == 0 ? A_NONE : advance_at(layer - 1, column);
      entry.req2 = layer == 0 ? A_NONE : advance_at(layer - 1, column + 3);
      if (layer >= LAYERS - 2) {
        entry.flags = 1 << (column % TF_LAST);
      }
    }
  }
}

// Player 0 knows only advance 0; player 1 a part of the first layers, each
// advance with both requirements known taken with chance 6 in 10.
void players_make()
{
  game.nplayers = 2;
  rand_seed(7);
  for (int p = 0; p < 2; p++) {
    player *pplayer = &game.players[p];
    memset(pplayer->invs, TECH_UNKNOWN, sizeof(pplayer->invs));
    pplayer->invs[A_NONE] = TECH_KNOWN;
    for (int tech = 1; p == 1 && tech < game.num_tech_types; tech++) {
      const advance &entry = advances[tech];
      if (pplayer->invs[entry.req1] == TECH_KNOWN && pplayer->invs[entry.req2] == TECH_KNOWN
          && rand_next(10) < 6) {
        pplayer->invs[tech] = TECH_KNOWN;
      }
    }
    research_recompute_states(pplayer);
  }
}

unit *settler;

void world_make()
{
  static bool made;
  if (made) {
    return;
  }
  made = true;
  game_set_defaults();
  advances_make();
  players_make();
  map.xsize = 20;
  map.ysize = 20;
  map_allocate();
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      tile_set_terrain(x, y, (x + y) % 3 == 0 ? T_OCEAN : T_GRASSLAND);
    }
  }
  tile_type &grass = tile_types[T_GRASSLAND];
  grass.road_time = 2;
  grass.irrigation_result = T_GRASSLAND;
  grass.mining_result = T_FOREST;
  grass.transform_result = T_OCEAN;
  terrain_rules.may_road = terrain_rules.may_irrigate = 1;
  terrain_rules.may_mine = terrain_rules.may_transform = 1;
  terrain_rules.land_channel_requirement = 2;
  game.num_unit_types = 1;
  unit_types[0].move_type = LAND_MOVING;
  unit_types[0].flags = 1u << F_SETTLERS | 1u << F_TRANSFORM | 1u << F_AIRBASE;
  settler = static_cast<unit *>(QEL_CALLOC(1, sizeof(unit)));
  settler->owner = 1;
  settler->x = 5;
  settler->y = 4;
  tile_add_specials(5, 4, S_ROAD | S_IRRIGATION | S_POLLUTION);
  unit_list_put_back(&map_tile_at(5, 4)->units, settler);
  unit_list_put_back(&game.players[1].units, settler);
}

int top_goal()
{
  return advance_at(LAYERS - 1, 5);
}

void BM_goal_walk(benchmark::State &state)
{
  world_make();
  const player *pplayer = &game.players[state.range(0)];
  for (auto _ : state) {
    benchmark::DoNotOptimize(research_goal_next_tech(pplayer, top_goal()));
  }
}
BENCHMARK(BM_goal_walk)->ArgName("player")->Arg(0)->Arg(1);

void BM_steps_to_goal(benchmark::State &state)
{
  world_make();
  player *pplayer = &game.players[state.range(0)];
  for (auto _ : state) {
    benchmark::DoNotOptimize(research_steps_to_goal(pplayer, top_goal()));
  }
}
BENCHMARK(BM_steps_to_goal)->ArgName("player")->Arg(0)->Arg(1);

// One call per activity 0..16 (13 logs nothing: it is left out).
void BM_unit_activity_allowed_on(benchmark::State &state)
{
  world_make();
  for (auto _ : state) {
    for (int activity = 0; activity < ACTIVITY_LAST; activity++) {
      if (activity != ACTIVITY_UNKNOWN) {
        benchmark::DoNotOptimize(unit_activity_allowed_on(settler, activity, 0));
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * (ACTIVITY_LAST - 1));
}
BENCHMARK(BM_unit_activity_allowed_on);

void BM_player_flagged_tech_count(benchmark::State &state)
{
  world_make();
  const player *pplayer = &game.players[1];
  for (auto _ : state) {
    benchmark::DoNotOptimize(player_flagged_tech_count(pplayer, TF_RAILROAD));
  }
}
BENCHMARK(BM_player_flagged_tech_count);

void BM_tech_flag_known_by(benchmark::State &state)
{
  world_make();
  const player *pplayer = &game.players[state.range(0)];
  for (auto _ : state) {
    benchmark::DoNotOptimize(tech_flag_known_by(pplayer, TF_RAILROAD));
  }
}
BENCHMARK(BM_tech_flag_known_by)->ArgName("player")->Arg(0)->Arg(1);

}  // namespace
