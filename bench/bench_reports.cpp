// The refresh of two reports of the real X front end on a private Xvfb,
// each waiting for the X server: the science report with the default
// advances (the player knowing every third one), rebuilt at each new year
// and on player packets, and the military report of a player with 1,000
// units and 200 cities.
#include <benchmark/benchmark.h>

#include <vector>

#include "city.h"
#include "city_world.h"
#include "client_feed.h"
#include "clinet.h"
#include "capability.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "map.h"
#include "player.h"
#include "qelclient.h"
#include "repodlgs.h"
#include "ruleset_stream.h"
#include "support.h"
#include "tech.h"
#include "test_world.h"
#include "unittype.h"
#include "bench_x.h"

namespace {

constexpr int MAP_SIZE = 60;
constexpr int CITIES = 200;
constexpr int UNITS = 1000;

// The X start-up, then the default rules as the server sends them, and
// the own player in a running game.
void rules_ready_once()
{
  static bool ready = [] {
    const std::vector<unsigned char> &rules = ruleset_stream();
    bench_x_display_start("1280x1024x24");
    bench_x_main_window_open();
    safe_strcpy_array(server_connection.capability, own_capabilities);
    client_receives_bytes(rules.data(), rules.size());
    game.nplayers = 1;
    game.own_player_index = 0;
    game.own_player = player_by_number(0);
    game.own_player->is_alive = 1;
    game.own_player->government = 1 < game.government_count ? 1 : 0;
    game.own_player->race = 0;
    client_state_set(CLIENT_GAME_RUNNING_STATE);
    return true;
  }();
  (void)ready;
}

void BM_ScienceReportRefresh(benchmark::State &state)
{
  rules_ready_once();
  player *pplayer = game.own_player;
  for (int tech = 1; tech < game.num_tech_types; tech++) {
    tech_state_set(pplayer, tech, tech % 3 == 0 ? TECH_KNOWN : TECH_UNKNOWN);
  }
  research_recompute_states(pplayer);
  int goal = game.num_tech_types - 1;
  pplayer->ai.tech_goal = goal;
  for (int tech = 1; tech < game.num_tech_types; tech++) {
    if (tech_state_of(pplayer, tech) == TECH_REACHABLE) {
      pplayer->research.researching = tech;
      break;
    }
  }
  science_dialog_open(0);
  XSync(display, False);
  for (auto _ : state) {
    science_dialog_refresh();
    XSync(display, False);
  }
  state.counters["advances"] = game.num_tech_types;
  science_dialog_destroy(nullptr);
}
BENCHMARK(BM_ScienceReportRefresh)->Iterations(200)->Unit(benchmark::kMillisecond);

// 200 cities of the own player on a plain map, 1,000 units of every type
// spread over them, half of them supported; every fourth city builds a unit.
void military_world_make()
{
  map.xsize = MAP_SIZE;
  map.ysize = MAP_SIZE;
  map_allocate();
  player *pplayer = game.own_player;
  for (int c = 0; c < CITIES; c++) {
    int x = 2 + (c % 20) * 3;
    int y = 2 + (c / 20) * 5;
    city *pcity = city_world_add(pplayer, 101 + c, x, y, "Town", 3);
    pcity->is_building_unit = c % 4 == 0;
    pcity->currently_building = c % 4 == 0 ? c % game.num_unit_types : B_TEMPLE;
  }
  for (int u = 0; u < UNITS; u++) {
    city *home = city_lookup_id(101 + u % CITIES);
    unit *punit = world_add_unit(0, 1001 + u, home->x, home->y, u % game.num_unit_types,
                                 u % 2 ? home->id : 0);
    punit->upkeep = 1;
    punit->upkeep_food = u % 3 == 0;
  }
}

void BM_MilitaryReportRefresh(benchmark::State &state)
{
  rules_ready_once();
  military_world_make();
  activeunits_report_dialog_open(0);
  XSync(display, False);
  for (auto _ : state) {
    activeunits_report_dialog_refresh();
    XSync(display, False);
  }
  state.counters["units"] = unit_list_count(&game.own_player->units);
  state.counters["cities"] = city_list_count(&game.own_player->cities);
  activeunits_report_dialog_destroy(nullptr);
}
BENCHMARK(BM_MilitaryReportRefresh)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
