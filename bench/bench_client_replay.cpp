// The client core without a display, fed a recorded packet stream of a
// large game: a 200 x 100 map, 30 players with 20 cities and 100 units
// each, then ten turns of player, city and unit updates. The stream is
// recorded once with the real encoders and replayed through the decoders
// and the dispatcher in windows of 4096 bytes, as the socket reader takes
// it. Also the cost of one city packet (an update of a known city) and of
// one tile packet that turns land into ocean, which renumbers every
// continent of the map.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <vector>

#include "capability.h"
#include "climisc.h"
#include "clinet.h"
#include "client_feed.h"
#include "game.h"
#include "log.h"
#include "map.h"
#include "options.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "packets_world.h"
#include "packet_recorder.h"
#include "packhand.h"
#include "qelclient.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"

namespace {

using bytes = std::vector<unsigned char>;

constexpr int MAP_W = 200;
constexpr int MAP_H = 100;
constexpr int PLAYERS = 30;
constexpr int CITIES_PER_PLAYER = 20;
constexpr int UNITS_PER_PLAYER = 100;
constexpr int TURNS = 10;
constexpr int UNIT_TYPES = 10;
constexpr int CITY_ID_BASE = 101;
constexpr int UNIT_ID_BASE = 2001;

// Ocean channels cut the land into 8 x 5 continents.
int terrain_at(int x, int y)
{
  return x % 25 < 2 || y % 20 < 2 ? T_OCEAN : T_GRASSLAND + (x * 7 + y) % 3;
}

int city_x(int i) { return (i % 30) * 6 + 3; }
int city_y(int i) { return (i / 30) * 5 + 2; }

using recorder = packet_recorder;

city_info_packet city_packet(int i, int turn)
{
  city_info_packet c = {};
  c.id = CITY_ID_BASE + i;
  c.owner = i % PLAYERS;
  c.x = city_x(i);
  c.y = city_y(i);
  safe_snprintf(c.name, sizeof(c.name), "City %d", i);
  c.size = 4 + turn % 3;
  c.ppl_content = c.size;
  c.food_prod = 6;
  c.food_surplus = 2;
  c.shield_prod = 5;
  c.shield_surplus = 3;
  c.trade_prod = 7;
  c.food_stock = 10 + turn;
  c.shield_stock = 3 * turn;
  c.currently_building = 1 + i % 30;
  strcpy(c.city_map, "2000201110011101110020002");
  // The worked squares move round the city turn by turn.
  c.city_map[5 + turn % 3] = '1';
  memset(c.improvements, '0', B_LAST);
  c.improvements[B_LAST] = '\0';
  c.improvements[1] = '1';
  worklist_set_empty(&c.worklist);
  return c;
}

unit_info_packet unit_packet(int j, int turn)
{
  unit_info_packet u = {};
  int owner = j % PLAYERS;
  int home = owner + PLAYERS * ((j / PLAYERS) % CITIES_PER_PLAYER);
  u.id = UNIT_ID_BASE + j;
  u.owner = owner;
  // A third of the units walk one step east and back.
  int step = j % 3 == 0 ? turn % 2 : 0;
  u.x = city_x(home) + step;
  u.y = city_y(home) + 1;
  u.homecity = CITY_ID_BASE + home;
  u.type = j % UNIT_TYPES;
  u.movesleft = 3;
  u.hp = 10;
  u.activity = j % 5 == 0 ? ACTIVITY_FORTIFIED : ACTIVITY_IDLE;
  return u;
}

player_info_packet player_packet(int p, int turn)
{
  player_info_packet info = {};
  info.playerno = p;
  safe_snprintf(info.name, sizeof(info.name), "Player %d", p);
  info.is_alive = 1;
  info.nation = p;
  info.gold = 100 + turn * 5;
  info.tax = 40;
  info.science = 60;
  info.researching = 1 + (p + turn) % 50;
  for (int t = 0; t < 88; t++) {
    info.inventions[t] = t < 20 + turn ? '1' : '0';
  }
  info.inventions[88] = '\0';
  for (worklist &list : info.worklists) {
    worklist_set_empty(&list);
  }
  safe_strcpy_array(info.capability, own_capabilities);
  return info;
}

// The start of the game, then the turns.
void record_game(recorder &start, recorder &turns)
{
  map_info_packet m = {MAP_W, MAP_H, 0};
  start.add([&](connection *pc) { write_packet_map_info(pc, &m); });
  game_info_packet g = {};
  g.nplayers = PLAYERS;
  g.year = -3000;
  g.qelstyle = 2;
  start.add([&](connection *pc) { write_packet_game_info(pc, &g); });
  for (int p = 0; p < PLAYERS; p++) {
    player_info_packet info = player_packet(p, 0);
    start.add([&](connection *pc) { write_packet_player_info(pc, &info); });
  }
  for (int y = 0; y < MAP_H; y++) {
    for (int x = 0; x < MAP_W; x++) {
      tile_info_packet t = {x, y, terrain_at(x, y), (x + y) % 7 == 0 ? S_ROAD : 0,
                            TILE_KNOWN_SEEN};
      start.add([&](connection *pc) { write_packet_tile_info(pc, &t); });
    }
  }
  for (int i = 0; i < PLAYERS * CITIES_PER_PLAYER; i++) {
    city_info_packet c = city_packet(i, 0);
    start.add([&](connection *pc) { write_packet_city_info(pc, &c); });
  }
  for (int j = 0; j < PLAYERS * UNITS_PER_PLAYER; j++) {
    unit_info_packet u = unit_packet(j, 0);
    start.add([&](connection *pc) { write_packet_unit_info(pc, &u); });
  }
  for (int turn = 1; turn <= TURNS; turn++) {
    turns.add([&](connection *pc) { write_packet_end_of_turn_notice(pc); });
    for (int p = 0; p < PLAYERS; p++) {
      player_info_packet info = player_packet(p, turn);
      turns.add([&](connection *pc) { write_packet_player_info(pc, &info); });
    }
    for (int i = 0; i < PLAYERS * CITIES_PER_PLAYER; i++) {
      city_info_packet c = city_packet(i, turn);
      turns.add([&](connection *pc) { write_packet_city_info(pc, &c); });
    }
    for (int j = 0; j < PLAYERS * UNITS_PER_PLAYER; j++) {
      unit_info_packet u = unit_packet(j, turn);
      turns.add([&](connection *pc) { write_packet_unit_info(pc, &u); });
    }
    new_year_packet year = {-3000 + 50 * turn};
    turns.add([&](connection *pc) { write_packet_new_year(pc, &year); });
    generic_message_packet notice = {"Year: 2950 BC", 255, 255, -1};
    turns.add([&](connection *pc) { write_packet_generic_message(pc, PKT_CHAT_MSG, &notice); });
  }
}

void replay(const bytes &stream)
{
  client_receives_bytes(stream.data(), stream.size());
}

struct world {
  recorder start;
  recorder turns;
  world()
  {
    log_setup(nullptr, LOG_FATAL, nullptr);
    capability_setup();
    game_set_defaults();
    message_where_init();
    game.num_unit_types = UNIT_TYPES;
    game.num_tech_types = 88;
    for (int t = 1; t < 88; t++) {
      advances[t].req1 = t - 1;
      advances[t].req2 = A_NONE;
    }
    record_game(start, turns);
    safe_strcpy_array(server_connection.capability, own_capabilities);
  }
};

world &the_world()
{
  static world w;
  return w;
}

// From an empty model to the game at its start, ready to run.
void game_begin(const world &w)
{
  client_state_set(CLIENT_BOOT_STATE);
  client_game_drop_all();
  client_state_set(CLIENT_WAITING_STATE);
  replay(w.start.stream);
  client_state_set(CLIENT_GAME_RUNNING_STATE);
}

void BM_ReplayLargeGame(benchmark::State &state)
{
  world &w = the_world();
  for (auto _ : state) {
    state.PauseTiming();
    client_state_set(CLIENT_BOOT_STATE);
    client_game_drop_all();
    client_state_set(CLIENT_WAITING_STATE);
    state.ResumeTiming();
    replay(w.start.stream);
    client_state_set(CLIENT_GAME_RUNNING_STATE);
    replay(w.turns.stream);
  }
  state.SetItemsProcessed(state.iterations() * (w.start.packets + w.turns.packets));
  state.counters["packets"] = w.start.packets + w.turns.packets;
  state.counters["bytes"] = static_cast<double>(w.start.stream.size() + w.turns.stream.size());
}
BENCHMARK(BM_ReplayLargeGame)->Unit(benchmark::kMillisecond);

// A known city of 600 on a map of 3000 units: the common case.
void BM_CityPacket(benchmark::State &state)
{
  world &w = the_world();
  game_begin(w);
  recorder one[2];
  for (int turn = 0; turn < 2; turn++) {
    city_info_packet c = city_packet(317, turn + 1);
    one[turn].add([&](connection *pc) { write_packet_city_info(pc, &c); });
  }
  int turn = 0;
  for (auto _ : state) {
    replay(one[turn].stream);
    turn ^= 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CityPacket);

// Land in the middle of a continent sinks: every continent of the
// 20,000-tile map is numbered anew. The tile comes back up untimed.
void BM_TileLandToOcean(benchmark::State &state)
{
  world &w = the_world();
  game_begin(w);
  recorder sink, rise;
  tile_info_packet down = {12, 10, T_OCEAN, 0, TILE_KNOWN_SEEN};
  tile_info_packet up = {12, 10, terrain_at(12, 10), 0, TILE_KNOWN_SEEN};
  sink.add([&](connection *pc) { write_packet_tile_info(pc, &down); });
  rise.add([&](connection *pc) { write_packet_tile_info(pc, &up); });
  for (auto _ : state) {
    replay(sink.stream);
    state.PauseTiming();
    replay(rise.stream);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["continents"] = max_cont_used;
}
BENCHMARK(BM_TileLandToOcean)->Unit(benchmark::kMicrosecond);

}  // namespace
