// The player information of every player to every player, with 32
// players connected: the bytes of one round and its wall time. Each
// connection is a socket pair drained by a thread that counts the bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "capability.h"
#include "game.h"
#include "log.h"
#include "player.h"
#include "plrhand.h"
#include "support.h"
#include "tech.h"
#include "drained_peer.h"

namespace {

constexpr int PLAYERS = 32;
constexpr int ADVANCES = 88;

void players_make()
{
  log_setup(nullptr, LOG_FATAL, nullptr);
  capability_setup();
  game_drop_all_players();
  game_set_defaults();
  game.nplayers = PLAYERS;
  game.num_tech_types = ADVANCES;
  for (int i = 0; i < PLAYERS; i++) {
    player *pplayer = &game.players[i];
    player_set_defaults(pplayer);
    pplayer->player_no = i;
    safe_snprintf(pplayer->name, sizeof(pplayer->name), "Player %d", i);
    safe_strcpy_array(pplayer->addr, "192.168.100.200");
    for (int tech = 0; tech < ADVANCES; tech++) {
      pplayer->invs[tech] = (tech + i) % 3 == 0 ? TECH_KNOWN : TECH_UNKNOWN;
    }
  }
}

void BM_player_info_send_all_to_all_32_players(benchmark::State &state)
{
  players_make();
  std::vector<std::unique_ptr<drained_peer>> peers;
  for (int i = 0; i < PLAYERS; i++) {
    peers.push_back(std::make_unique<drained_peer>(i));
  }
  for (auto _ : state) {
    player_info_send(nullptr, nullptr);
  }
  long bytes = 0;
  for (auto &peer : peers) {
    bytes += peer->finish();
  }
  double rounds = static_cast<double>(state.iterations());
  state.counters["bytes_per_round"] = static_cast<double>(bytes) / rounds;
  state.counters["packets_per_round"] = PLAYERS * PLAYERS;
}
BENCHMARK(BM_player_info_send_all_to_all_32_players)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
