// The refresh of an open city dialog of the real X front end, on a private
// Xvfb, for a size-20 city with 20 supported and 20 present units: a
// refresh that changes nothing must leave the labels, the improvement list
// and the citizen icons alone and draw only the unit icons. Each refresh
// waits for the X server; the counters give what one refresh changed and
// how many X requests it made.
#include <benchmark/benchmark.h>

#include "bench_x.h"
#include "city.h"
#include "climisc.h"
#include "citydlg.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "map.h"
#include "qelclient.h"
#include "test_world.h"
#include "tech.h"
#include "worklist.h"

namespace {

constexpr int CITY_X = 10;
constexpr int CITY_Y = 10;

// Ten improvements, 10 happy, 6 content and 4 unhappy citizens; 20 units
// it supports elsewhere and 20 of its own inside.
city *large_city_make()
{
  world_reset(40, 30);
  world_players_alive(1, 0);
  tech_state_set(game.own_player, A_NONE, TECH_KNOWN);
  for (int id = 0; id < B_LAST; id++) {
    safe_snprintf(impr_types[id].name, sizeof(impr_types[id].name), "Building %d", id);
    impr_types[id].tech_req = A_NONE;
    impr_types[id].build_cost = 60;
  }
  safe_strcpy_array(unit_types[TEST_LAND_UNIT].name, "Warrior");
  unit_types[TEST_LAND_UNIT].build_cost = 10;
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      map_tile_at(x, y)->known = TILE_KNOWN_SEEN;
    }
  }
  city *pcity = world_add_city(0, 101, CITY_X, CITY_Y, "Tarnholm");
  pcity->worklist = worklist_allocate();
  pcity->size = 20;
  pcity->citizens_happy[CITY_MOOD_FINAL] = 10;
  pcity->citizens_content[CITY_MOOD_FINAL] = 6;
  pcity->citizens_unhappy[CITY_MOOD_FINAL] = 4;
  pcity->currently_building = 37;
  pcity->shield_net = 7;
  for (int id = 0; id < 10; id++) {
    pcity->improvements[id] = 1;
  }
  for (int i = 0; i < 20; i++) {
    world_add_unit(0, 201 + i, CITY_X + 2, CITY_Y, TEST_LAND_UNIT, 101);
    world_add_unit(0, 301 + i, CITY_X, CITY_Y, TEST_LAND_UNIT, 0);
  }
  return pcity;
}

void BM_CityDialogRefreshUnchanged(benchmark::State &state)
{
  bench_x_main_window_once("1280x1024x24");
  city *pcity = large_city_make();
  city_dialog_open(pcity, 0);
  XSync(display, False);
  city_dialog_changes = {};
  unsigned long requests = 0;
  for (auto _ : state) {
    unsigned long before = XNextRequest(display);
    city_dialog_refresh(pcity);
    requests += XNextRequest(display) - before;
    XSync(display, False);
  }
  double refreshes = static_cast<double>(state.iterations());
  state.counters["labels_set"] = static_cast<double>(city_dialog_changes.labels_set) / refreshes;
  state.counters["lists_replaced"] =
      static_cast<double>(city_dialog_changes.lists_replaced) / refreshes;
  state.counters["citizen_icons"] =
      static_cast<double>(city_dialog_changes.citizen_icons_set) / refreshes;
  state.counters["unit_icons"] =
      static_cast<double>(city_dialog_changes.unit_icons_drawn) / refreshes;
  state.counters["x_requests"] = static_cast<double>(requests) / refreshes;
  city_dialogs_close_all();
}
BENCHMARK(BM_CityDialogRefreshUnchanged)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
