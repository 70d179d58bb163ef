// The bare turn loop with 32 computer players and no game rules built yet:
// every phase of the turn on an 80 x 50 map, with the input phase that
// waits for nobody. A baseline for the rules that later fill the phases.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>

#include "connecthand.h"
#include "game.h"
#include "log.h"
#include "map.h"
#include "player.h"
#include "rand.h"
#include "sernet.h"
#include "srv_main.h"
#include "srv_turn.h"
#include "support.h"
#include "test_socket.h"

namespace {

void game_of_computer_players(int count)
{
  game_set_defaults();
  map_set_defaults();
  map_allocate();
  rand_seed(1);
  for (int i = 0; i < count; i++) {
    char name[MAX_LEN_NAME];
    safe_snprintf(name, sizeof(name), "Computer %d", i);
    player_admit(name, nullptr);
    game.players[i].ai.control = 1;
    game.players[i].race = i;
  }
  game.fresh_game = 0;
  game.save_nturns = 0;
  game.end_year = INT_MAX;
  server_state = RUN_GAME_STATE;
}

void BM_TurnLoop32ComputerPlayers(benchmark::State &state)
{
  // The input phase still looks at the console and the listening socket.
  connection_slots_reset();
  server_port = loopback_free_port();
  listen_socket_open();
  game_of_computer_players(MAX_NUM_PLAYERS);
  for (auto _ : state) {
    turn_play();
  }
  state.counters["turns_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  connection_slots_close_all();
  game_drop_all_players();
}
BENCHMARK(BM_TurnLoop32ComputerPlayers);

}  // namespace
