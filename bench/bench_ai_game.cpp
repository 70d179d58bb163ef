// An all-computer game of 30 players on a 200 x 100 map with the default
// rulesets, 300 turns: the wall time of every turn with the units and
// cities in play. Prints the growth of the turn's time with units + cities
// by stretches of the game, then the summary line
//   turns=N median_ms=X p95_ms=X worst_ms=X units=N cities=N
// and the share of the whole that the computer players' city pass and
// their rates took:
//   city_pass_share=X% rates_share=X%
// Run as `bench_ai_game [turns]`.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ai_game.h"
#include "aisteps.h"
#include "turn_timing.h"

namespace {

// The time spent in two steps of the computer players' turn end, through
// the step table.
double city_pass_ms;
double rates_ms;
void (*city_pass_step)(player *);
void (*rates_step)(player *);

template <void (**step)(player *), double *total>
void step_timed(player *pplayer)
{
  auto begin = std::chrono::steady_clock::now();
  (*step)(pplayer);
  *total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count();
}

void steps_time()
{
  city_pass_step = ai_steps.ai_cities_turn;
  rates_step = ai_steps.ai_rates_set;
  ai_steps.ai_cities_turn = step_timed<&city_pass_step, &city_pass_ms>;
  ai_steps.ai_rates_set = step_timed<&rates_step, &rates_ms>;
}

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
  steps_time();
  std::vector<turn_record> records = turns_play_timed(turns);
  turn_timing_report(records, STRETCHES);
  double total_ms = 0;
  for (const turn_record &record : records) {
    total_ms += record.ms;
  }
  if (total_ms > 0) {
    printf("city_pass_share=%.1f%% rates_share=%.1f%%\n", 100 * city_pass_ms / total_ms,
           100 * rates_ms / total_ms);
  }
  ai_steps_reset();
  ai_game_end();
  return EXIT_SUCCESS;
}
