// The whole server's turn in the large game (200 x 100, 30 computer players
// with 50 cities and 200 units each, fog of war, the shipped rulesets),
// turn by turn with `timeout` 0: the growth of the time with units +
// cities by stretches, then the summary line of turn_timing.h. Run as
// `bench_turn_time [turns]` (50 by default).
#include <cstdio>
#include <cstdlib>

#include "large_game.h"
#include "sernet.h"
#include "test_socket.h"
#include "turn_timing.h"

namespace {

constexpr int DEFAULT_TURNS = 50;
constexpr int STRETCHES = 10;

}  // namespace

int main(int argc, char **argv)
{
  int turns = argc > 1 ? atoi(argv[1]) : DEFAULT_TURNS;
  if (turns <= 0) {
    fprintf(stderr, "usage: %s [turns]\n", argv[0]);
    return EXIT_FAILURE;
  }
  // The input phase still looks at the console and the listening socket.
  connection_slots_reset();
  server_port = loopback_free_port();
  listen_socket_open();
  large_game::bench_game_make();
  game.timeout = 0;
  game.end_year = 5000;
  turn_timing_report(turns_play_timed(turns), STRETCHES);
  connection_slots_close_all();
  return EXIT_SUCCESS;
}
