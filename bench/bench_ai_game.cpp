// An all-computer game of 30 players on a 200 x 100 map with the default
// rulesets, 300 turns: the wall time of every turn with the units and
// cities in play. Prints the growth of the turn's time with units + cities
// by stretches of the game, then the summary line
//   turns=N median_ms=X p95_ms=X worst_ms=X units=N cities=N
// Run as `bench_ai_game [turns]`.
#include <cstdio>
#include <cstdlib>

#include "ai_game.h"
#include "turn_timing.h"

namespace {

constexpr int PLAYERS = 30;
constexpr int DEFAULT_TURNS = 300;
constexpr int STRETCHES = 10;

void log_discard(int, const char *)
{
}

}  // namespace

int main(int argc, char **argv)
{
  int turns = argc > 1 ? atoi(argv[1]) : DEFAULT_TURNS;
  if (turns <= 0) {
    fprintf(stderr, "usage: %s [turns]\n", argv[0]);
    return EXIT_FAILURE;
  }
  log_setup(nullptr, LOG_NORMAL, log_discard);
  ai_game_start(QEL_DATA_DIR, {PLAYERS, 200, 100, 1234});
  turn_timing_report(turns_play_timed(turns), STRETCHES);
  ai_game_end();
  return EXIT_SUCCESS;
}
