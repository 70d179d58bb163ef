// The map view of the real X main window with the shipped tile set, on a
// private Xvfb: a 200 x 100 map, every tile known, with the 20 cities and
// 100 units of each of 30 players, sent by a scripted server over loopback
// after the default ruleset. Times a full redraw of the view for the
// default 510 x 300 canvas and for a 1280 x 1024 one, the refresh of one
// tile and a full repaint of the overview; each waits for the X server to
// have drawn. The counters give the cost and the X requests per view cell.
#include <benchmark/benchmark.h>

#include <X11/StringDefs.h>
#include <X11/Xaw/Form.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "bench_x.h"
#include "capability.h"
#include "city.h"
#include "clinet.h"
#include "fake_server.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "map.h"
#include "mapview.h"
#include "options.h"
#include "overview.h"
#include "packet_recorder.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "packets_world.h"
#include "qelclient.h"
#include "ruleset_stream.h"
#include "support.h"
#include "unit.h"

namespace {

constexpr int MAP_W = 200;
constexpr int MAP_H = 100;
constexpr int PLAYERS = 30;
constexpr int CITIES_PER_PLAYER = 20;
constexpr int UNITS_PER_PLAYER = 100;
constexpr int UNIT_TYPES_USED = 20;
constexpr int CITY_ID_BASE = 101;
constexpr int UNIT_ID_BASE = 2001;

fake_server scripted;

// Seas between continents, the land in bands of the ruleset's terrains,
// roads and rivers here and there.
int terrain_at(int x, int y)
{
  static const int land[] = {T_GRASSLAND, T_PLAINS, T_FOREST, T_HILLS, T_DESERT, T_SWAMP};
  return x % 25 < 2 || y % 20 < 2 ? T_OCEAN : land[(x / 3 + y / 4) % 6];
}

int specials_at(int x, int y)
{
  if (terrain_at(x, y) == T_OCEAN) {
    return 0;
  }
  return ((x + y) % 5 == 0 ? S_ROAD : 0) | (x % 9 == 4 ? S_RIVER : 0)
         | ((x * 3 + y) % 11 == 0 ? S_IRRIGATION : 0);
}

int city_x(int i) { return (i % 30) * 6 + 3 + (i / 30) % 2; }
int city_y(int i) { return (i / 30) * 5 + 2; }

city_info_packet city_packet(int i)
{
  city_info_packet c = {};
  c.id = CITY_ID_BASE + i;
  c.owner = i % PLAYERS;
  c.x = city_x(i);
  c.y = city_y(i);
  safe_snprintf(c.name, sizeof(c.name), "City %d", i);
  c.size = 1 + i % 12;
  c.ppl_content = c.size;
  c.shield_surplus = 3;
  c.currently_building = 1 + i % 30;
  strcpy(c.city_map, "2000201110011101110020002");
  memset(c.improvements, '0', B_LAST);
  c.improvements[B_LAST] = '\0';
  worklist_set_empty(&c.worklist);
  return c;
}

unit_info_packet unit_packet(int j)
{
  unit_info_packet u = {};
  int owner = j % PLAYERS;
  int home = owner + PLAYERS * ((j / PLAYERS) % CITIES_PER_PLAYER);
  u.id = UNIT_ID_BASE + j;
  u.owner = owner;
  u.x = city_x(home) + 1 + j % 3;
  u.y = city_y(home) + 1 + (j / 3) % 2;
  if (terrain_at(u.x, u.y) == T_OCEAN) {
    u.x = city_x(home);
    u.y = city_y(home);
  }
  u.homecity = CITY_ID_BASE + home;
  u.type = j % UNIT_TYPES_USED;
  u.movesleft = 3;
  u.hp = 10;
  u.activity = j % 4 == 0 ? ACTIVITY_FORTIFIED : ACTIVITY_SENTRY;
  return u;
}

player_info_packet player_packet(int p)
{
  player_info_packet info = {};
  info.playerno = p;
  safe_snprintf(info.name, sizeof(info.name), "Player %d", p);
  info.is_alive = 1;
  info.is_connected = p == 0;
  info.nation = p;
  info.city_style = p % 4;
  info.tax = 40;
  info.science = 60;
  info.inventions[0] = '\0';
  for (worklist &list : info.worklists) {
    worklist_set_empty(&list);
  }
  safe_strcpy_array(info.capability, own_capabilities);
  return info;
}

std::vector<unsigned char> world_stream()
{
  packet_recorder r;
  const std::vector<unsigned char> &rules = ruleset_stream();
  r.stream = rules;
  game_info_packet g = {};
  g.nplayers = PLAYERS;
  g.year = -3000;
  g.qelstyle = 2;
  g.foodbox = 10;
  r.add([&](connection *pc) { write_packet_game_info(pc, &g); });
  map_info_packet m = {MAP_W, MAP_H, 0};
  r.add([&](connection *pc) { write_packet_map_info(pc, &m); });
  for (int p = 0; p < PLAYERS; p++) {
    player_info_packet info = player_packet(p);
    r.add([&](connection *pc) { write_packet_player_info(pc, &info); });
  }
  for (int y = 0; y < MAP_H; y++) {
    for (int x = 0; x < MAP_W; x++) {
      tile_info_packet t = {x, y, terrain_at(x, y), specials_at(x, y), TILE_KNOWN_SEEN};
      r.add([&](connection *pc) { write_packet_tile_info(pc, &t); });
    }
  }
  for (int i = 0; i < PLAYERS * CITIES_PER_PLAYER; i++) {
    city_info_packet c = city_packet(i);
    r.add([&](connection *pc) { write_packet_city_info(pc, &c); });
  }
  for (int j = 0; j < PLAYERS * UNITS_PER_PLAYER; j++) {
    unit_info_packet u = unit_packet(j);
    r.add([&](connection *pc) { write_packet_unit_info(pc, &u); });
  }
  int running = CLIENT_GAME_RUNNING_STATE;
  r.add([&](connection *pc) { write_packet_generic_integer(pc, PKT_GAME_STATE, &running); });
  return r.stream;
}

// The scripted server writes the whole stream from a thread of its own
// while the client reads it in its event loop.
void world_send(const std::vector<unsigned char> &stream)
{
  size_t at = 0;
  while (at < stream.size()) {
    ssize_t sent = send(scripted.pc->sock, stream.data() + at, stream.size() - at, MSG_NOSIGNAL);
    if (sent <= 0) {
      return;
    }
    at += static_cast<size_t>(sent);
  }
}

bool world_arrived()
{
  return client_state_get() == CLIENT_GAME_RUNNING_STATE
         && unit_list_count(&game.players[PLAYERS - 1].units) == UNITS_PER_PLAYER;
}

void events_until(bool (*done)())
{
  while (!done()) {
    XtAppProcessEvent(app_context, XtIMAll);
  }
}

void game_once()
{
  static bool ready = [] {
    bench_x_display_start("2000x1600x24");
    capability_setup();
    std::vector<unsigned char> stream = world_stream();
    message_where_init();
    game_set_defaults();
    bench_x_main_window_open();
    events_until([] { return client_state_get() == CLIENT_PRE_GAME_STATE; });
    XtDestroyWidget(XtNameToWidget(toplevel, "connectdialog"));
    XtSetSensitive(toplevel, True);

    scripted = fake_server_start();
    fake_server_connect_client(scripted);
    int type = 0;
    packet_record_free(PKT_JOIN_REQUEST, fake_server_next_packet(scripted, &type));
    std::thread sender(world_send, std::cref(stream));
    events_until(world_arrived);
    sender.join();
    // The own units stay where they are: no blinking focus.
    return true;
  }();
  (void)ready;
}

void canvas_size_set(int width, int height)
{
  XtVaSetValues(map_canvas, XtNresizable, True, nullptr);
  XtVaSetValues(map_canvas, XtNwidth, width, XtNheight, height, nullptr);
  map_canvas_resize();
  mapcanvas_center_on(city_x(317), city_y(317));
  XSync(display, False);
}

void per_cell_counters(benchmark::State &state, unsigned long requests)
{
  double cells = static_cast<double>(map_view_width * map_view_height);
  state.counters["cells"] = cells;
  state.counters["requests_per_cell"] =
      static_cast<double>(requests) / static_cast<double>(state.iterations()) / cells;
  state.counters["per_cell"] = benchmark::Counter(
      cells * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VisibleMapRedraw(benchmark::State &state)
{
  game_once();
  canvas_size_set(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  unsigned long first = XNextRequest(display);
  for (auto _ : state) {
    visible_map_redraw();
    XSync(display, False);
  }
  // The sync is a request of its own.
  per_cell_counters(state, XNextRequest(display) - first - state.iterations());
}
// Real time: the X server's drawing is most of the cost.
BENCHMARK(BM_VisibleMapRedraw)
    ->Args({510, 300})
    ->Args({1280, 1024})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_TileRefresh(benchmark::State &state)
{
  game_once();
  canvas_size_set(510, 300);
  int x = city_x(317), y = city_y(317);
  for (auto _ : state) {
    mapcanvas_refresh_tile(x, y, 1);
    XSync(display, False);
  }
}
BENCHMARK(BM_TileRefresh)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_OverviewRepaint(benchmark::State &state)
{
  game_once();
  for (auto _ : state) {
    overview_refresh();
    overview_refresh_viewrect();
    XSync(display, False);
  }
  state.counters["tiles"] = MAP_W * MAP_H;
}
BENCHMARK(BM_OverviewRepaint)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
