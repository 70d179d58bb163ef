// A treaty with a world-map clause on a 200 x 100 map: the giver knows
// every tile of a map of mixed terrain, the receiver none; each run opens
// the meeting, puts the clause on the table, both accept, and the receiver
// is sent the whole map. Reported: the time of the treaty and the bytes
// that reach the receiver.
#include <benchmark/benchmark.h>

#include "capability.h"
#include "diplhand.h"
#include "diptreaty.h"
#include "drained_peer.h"
#include "log.h"
#include "maphand.h"
#include "nation.h"
#include "packets.h"
#include "packets_request.h"
#include "vision_world.h"

namespace {

constexpr int XSIZE = 200;
constexpr int YSIZE = 100;

void world_make()
{
  log_setup(nullptr, LOG_FATAL, nullptr);
  capability_setup();
  vision_world_make(XSIZE, YSIZE, 2, 1);
  nations_allocate(2);
  safe_strcpy_array(nations[0].name_plural, "Aurians");
  safe_strcpy_array(nations[1].name_plural, "Boreans");
  game.nations_loaded = 2;
  for (int i = 0; i < 2; i++) {
    game.players[i].player_no = i;
    game.players[i].race = i;
  }
  game.players[0].embassy = 1u << 1;
  const int terrains[] = {T_GRASSLAND, T_OCEAN, T_HILLS, T_FOREST, T_PLAINS};
  for (int y = 0; y < YSIZE; y++) {
    for (int x = 0; x < XSIZE; x++) {
      tile_set_terrain(x, y, terrains[(x * 7 + y * 3) % 5]);
      tile_mark_known(x, y, &game.players[0]);
      player_tile_refresh(&game.players[0], x, y);
    }
  }
}

void receiver_forget_map()
{
  for (int y = 0; y < YSIZE; y++) {
    for (int x = 0; x < XSIZE; x++) {
      tile_unmark_known(x, y, &game.players[1]);
      player_tile_reset(player_tile_at(x, y, 1));
    }
  }
}

void meeting_request(int sender, int type, int clause_type)
{
  diplomacy_info_packet packet = {sender, 1 - sender, 0, clause_type, 0};
  player *pplayer = &game.players[sender];
  switch (type) {
  case PKT_DIPLOMACY_INIT_MEETING:
    handle_diplomacy_init_meeting(pplayer, &packet);
    break;
  case PKT_DIPLOMACY_CREATE_CLAUSE:
    handle_diplomacy_create_clause(pplayer, &packet);
    break;
  default:
    packet.plrno_from = sender;
    handle_diplomacy_accept_treaty(pplayer, &packet);
    break;
  }
}

void BM_WorldMapTreaty(benchmark::State &state)
{
  world_make();
  drained_peer giver(0);
  drained_peer receiver(1);
  long treaties = 0;
  long before = 0;
  long sent = 0;
  for (auto _ : state) {
    state.PauseTiming();
    receiver_forget_map();
    before = receiver.bytes.load();
    state.ResumeTiming();
    meeting_request(0, PKT_DIPLOMACY_INIT_MEETING, 0);
    meeting_request(0, PKT_DIPLOMACY_CREATE_CLAUSE, CLAUSE_MAP);
    meeting_request(0, PKT_DIPLOMACY_ACCEPT_TREATY, 0);
    meeting_request(1, PKT_DIPLOMACY_ACCEPT_TREATY, 0);
    connection_flush(receiver.pc);
    treaties++;
  }
  giver.finish();
  sent = receiver.finish() - before;
  state.counters["bytes_to_receiver"] = static_cast<double>(sent);
  state.counters["bytes_per_tile"] = static_cast<double>(sent) / (XSIZE * YSIZE);
  treaties_free_all();
  vision_world_release();
  nations_release(2);
}
BENCHMARK(BM_WorldMapTreaty)->Unit(benchmark::kMillisecond);

}  // namespace
