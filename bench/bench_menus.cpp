// menus_refresh of the real X main window on a private Xvfb, with all six
// menus built and a focus unit: it runs on every unit, city and spaceship
// packet and every focus change, so its cost per call counts. Steady: the
// same focus unit again; alternating: two units of other kinds in turn, so
// that labels and sensitivities change on every call.
#include <benchmark/benchmark.h>

#include "bench_x.h"
#include "control.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "menu.h"
#include "player.h"
#include "qelclient.h"
#include "test_world.h"

namespace {

unit *settler = nullptr;
unit *soldier = nullptr;

// A running game of two units on grassland, one of them a settler on an
// irrigated square whose mining makes forest.
void game_once()
{
  static bool ready = [] {
    bench_x_display_start("1024x768x24");
    bench_x_main_window_open();
    world_reset(80, 50);
    world_players(2);
    game.own_player_index = 0;
    game.own_player = player_by_number(0);
    game.num_unit_types = 3;
    unit_types[2] = unit_type{};
    unit_types[2].move_type = LAND_MOVING;
    unit_types[2].flags = (1u << F_SETTLERS) | (1u << F_CITIES);
    terrain_rules.may_road = terrain_rules.may_irrigate = terrain_rules.may_mine = 1;
    tile_types[T_GRASSLAND].road_time = 2;
    tile_types[T_GRASSLAND].mining_result = T_FOREST;
    tile_add_specials(10, 10, S_IRRIGATION | S_ROAD);
    world_add_city(1, 301, 30, 30);
    settler = world_add_unit(0, 201, 10, 10, 2);
    soldier = world_add_unit(0, 202, 40, 20);
    settler->moves_left = soldier->moves_left = 3;
    client_state_set(CLIENT_GAME_RUNNING_STATE);
    unit_focus_set_quiet(settler);
    menus_refresh();
    XSync(display, False);
    return true;
  }();
  (void)ready;
}

void BM_MenusRefreshSteady(benchmark::State &state)
{
  game_once();
  unit_focus_set_quiet(settler);
  for (auto _ : state) {
    menus_refresh();
  }
  XSync(display, False);
}
BENCHMARK(BM_MenusRefreshSteady)->Unit(benchmark::kMicrosecond);

void BM_MenusRefreshAlternating(benchmark::State &state)
{
  game_once();
  bool flip = false;
  for (auto _ : state) {
    unit_focus_set_quiet(flip ? settler : soldier);
    flip = !flip;
    menus_refresh();
  }
  XSync(display, False);
}
BENCHMARK(BM_MenusRefreshAlternating)->Unit(benchmark::kMicrosecond);

}  // namespace
