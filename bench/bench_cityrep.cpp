// The city report of the real X front end with 200 own cities, on a
// private Xvfb: one full refresh, and one turn's city information for
// every city with the report open, as the server sends it (between the
// end of the turn and the new year, when the report waits for the new
// year's one full refresh) and in the middle of a turn (one row each).
// The counters give the full refreshes and the rows replaced per turn.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>

#include "city.h"
#include "city_world.h"
#include "cityrep.h"
#include "client_feed.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "log.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "qelclient.h"
#include "support.h"
#include "packets_world.h"
#include "worklist.h"
#include "test_world.h"
#include "bench_x.h"
#include "tilespec.h"

namespace {

constexpr int CITIES = 200;
government bench_government;

city_info_packet city_of(int i, int food_stock)
{
  char name[32];
  safe_snprintf(name, sizeof(name), "City %03d of the plains", i);
  city_info_packet c = {};
  c.id = 1000 + i;
  c.x = i % 100;
  c.y = 2 * (i / 100) + 1;
  safe_strcpy_array(c.name, name);
  strcpy(c.city_map, "2000200000001000000020002");
  memset(c.improvements, '0', B_LAST);
  worklist_set_empty(&c.worklist);
  c.size = 3;
  c.ppl_content = 3;
  c.food_stock = food_stock;
  c.shield_surplus = 2;
  c.currently_building = B_TEMPLE;
  c.turn_changed_target = -4000;
  c.turn_last_built = -4000;
  return c;
}

void city_send(const city_info_packet &c)
{
  client_receives([&](connection *pc) { write_packet_city_info(pc, &c); });
}

// 200 own cities, the report open.
void report_of_200_cities()
{
  bench_x_main_window_once("1280x1024x24");
  city_report_dialog_destroy(nullptr);
  world_reset(100, 10);
  world_players(1);
  game.players[0].is_alive = 1;
  game.players[0].government = 0;
  game.own_player_index = 0;
  game.own_player = player_by_number(0);
  city_game_rules_set();
  government_setup(&bench_government, 0, "Monarchy");
  governments = &bench_government;
  game.government_count = 1;
  for (int id = 0; id < B_LAST; id++) {
    safe_snprintf(impr_types[id].name, sizeof(impr_types[id].name), "Building %d", id);
    impr_types[id].build_cost = 60;
  }
  client_state_set(CLIENT_GAME_RUNNING_STATE);
  for (int i = 0; i < CITIES; i++) {
    city_send(city_of(i, 1));
  }
  city_report_dialog_open(0);
  XSync(display, False);
}

void counters_report(benchmark::State &state)
{
  double turns = static_cast<double>(state.iterations());
  state.counters["full_refreshes"] = static_cast<double>(city_report_changes.full_refreshes) / turns;
  state.counters["rows_replaced"] = static_cast<double>(city_report_changes.rows_replaced) / turns;
}

void BM_CityReportFullRefresh(benchmark::State &state)
{
  report_of_200_cities();
  city_report_changes = {};
  for (auto _ : state) {
    city_report_dialog_refresh();
    XSync(display, False);
  }
  counters_report(state);
}
BENCHMARK(BM_CityReportFullRefresh)->Unit(benchmark::kMillisecond);

// The turn's end: the notice, every city's information, the new year.
void BM_CityReportTurnOfCityPackets(benchmark::State &state)
{
  report_of_200_cities();
  city_report_changes = {};
  int stock = 2;
  for (auto _ : state) {
    client_receives([](connection *pc) { write_packet_end_of_turn_notice(pc); });
    for (int i = 0; i < CITIES; i++) {
      city_send(city_of(i, stock));
    }
    new_year_packet year = {};
    year.year = game.year + 20;
    client_receives([&](connection *pc) { write_packet_new_year(pc, &year); });
    XSync(display, False);
    stock = stock % 20 + 1;
  }
  counters_report(state);
}
BENCHMARK(BM_CityReportTurnOfCityPackets)->Unit(benchmark::kMillisecond);

// Every city's information during the turn: each replaces its row.
void BM_CityReportCityPacketsMidTurn(benchmark::State &state)
{
  report_of_200_cities();
  city_report_changes = {};
  int stock = 2;
  for (auto _ : state) {
    for (int i = 0; i < CITIES; i++) {
      city_send(city_of(i, stock));
    }
    XSync(display, False);
    stock = stock % 20 + 1;
  }
  counters_report(state);
}
BENCHMARK(BM_CityReportCityPacketsMidTurn)->Unit(benchmark::kMillisecond);

}  // namespace
