// The whole server's turn on the benchmark game of the saved games (200 x
// 100, 30 players of 50 cities and 200 units each, fog on, the shipped
// rulesets): the game is built, saved and loaded back as the server loads
// it, every player is handed to the computer (a ship under way called
// back, so that no arrival ends the game), and the turns run with
// `timeout` 0, timed one by one. Prints the growth of the time with units +
// cities by stretches, then the summary line of turn_timing.h. Run as
// `bench_turn_time [turns [cities]]` (50 turns; 50 cities a player, and
// four units a city): smaller games show how the time grows with units +
// cities.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchmark_game.h"
#include "game.h"
#include "log.h"
#include "ruleset.h"
#include "sernet.h"
#include "spaceship.h"
#include "srv_main.h"
#include "test_process.h"
#include "test_socket.h"
#include "turn_timing.h"

namespace {

constexpr int DEFAULT_TURNS = 50;
constexpr int STRETCHES = 10;

void log_discard(int, const char *)
{
}

// The process holds the rulesets already.
void rulesets_kept()
{
}

}  // namespace

int main(int argc, char **argv)
{
  int turns = argc > 1 ? atoi(argv[1]) : DEFAULT_TURNS;
  savegame_world_options options = benchmark_game_options();
  if (argc > 2) {
    options.cities_per_player = atoi(argv[2]);
    options.units_per_player = 4 * options.cities_per_player;
  }
  if (turns <= 0 || options.cities_per_player <= 0) {
    fprintf(stderr, "usage: %s [turns [cities]]\n", argv[0]);
    return EXIT_FAILURE;
  }
  setenv("MAROVAN_PATH", QEL_DATA_DIR, 1);
  log_setup(nullptr, LOG_NORMAL, log_discard);
  game_set_defaults();
  rulesets_read_all();
  savegame_world_build(options);
  std::string path = temp_dir_make() + "/benchmark.sav";
  benchmark_game_save(path, 0);
  savegame_world_clear();
  savegame_rulesets_load = rulesets_kept;
  if (!savegame_load(path.c_str())) {
    fprintf(stderr, "cannot load %s\n", path.c_str());
    return EXIT_FAILURE;
  }
  unlink(path.c_str());
  // A ship under way would end the game at its arrival: it is called back.
  for (int i = 0; i < game.nplayers; i++) {
    game.players[i].ai.control = 1;
    if (game.players[i].spaceship.state == SSHIP_LAUNCHED) {
      spaceship_clear(&game.players[i].spaceship);
    }
  }
  game.timeout = 0;
  game.save_nturns = 0;
  game.end_year = 5000;
  // The input phase still looks at the console and the listening socket.
  connection_slots_reset();
  server_port = loopback_free_port();
  listen_socket_open();
  game_start();
  turn_timing_report(turns_play_timed(turns), STRETCHES);
  connection_slots_close_all();
  return EXIT_SUCCESS;
}
