// An all-computer game of 30 players on a 200 x 100 map with the default
// rulesets, 300 turns, at the default skill or another: the wall time of
// every turn with the units and cities in play, and of the automatic
// settlers' pass within it. After each turn every unit must stand where
// its type may stand: the first that does not is printed and the run
// fails. Prints the growth of the turn's time with units + cities by
// stretches of 50 turns, then the summary lines
//   turns=N median_ms=X p95_ms=X worst_ms=X units=N cities=N
//   cpu: median_ms=X p95_ms=X worst_ms=X
// then the settlers pass against settlers x cities by stretches and
//   settlers_share=X site_values=N cached=X
// and the share of the whole that the computer players' city pass and
// their rates took:
//   city_pass_share=X% rates_share=X%
// Run as `bench_ai_game [turns [skill]]` (skill 7 is hard).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai_game.h"
#include "aisteps.h"
#include "citysite.h"
#include "rulehooks.h"
#include "settlers.h"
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
constexpr int STRETCH_TURNS = 50;

void log_discard(int, const char *)
{
}

struct settlers_record {
  double ms;
  int settlers;
  int cities;
};

std::vector<settlers_record> settlers_records;

int settler_count()
{
  int settlers = 0;
  for (int i = 0; i < game.nplayers; i++) {
    for (unit *punit : genlist_items<unit>(&game.players[i].units)) {
      settlers += unit_has_flag(punit, F_SETTLERS);
    }
  }
  return settlers;
}

// The settlers pass runs once a turn: one record a turn.
void settlers_turn_timed()
{
  int settlers = settler_count();
  int cities = turn_timing_count(&player::cities);
  auto begin = std::chrono::steady_clock::now();
  settlers_turn();
  auto end = std::chrono::steady_clock::now();
  settlers_records.push_back(
      {std::chrono::duration<double, std::milli>(end - begin).count(), settlers, cities});
}

void settlers_report(const std::vector<turn_record> &turns)
{
  if (settlers_records.empty()) {
    return;
  }
  size_t stretch = STRETCH_TURNS;
  for (size_t first = 0; first < settlers_records.size(); first += stretch) {
    size_t last = std::min(settlers_records.size(), first + stretch);
    double total = 0;
    for (size_t i = first; i < last; i++) {
      total += settlers_records[i].ms;
    }
    const settlers_record &at_end = settlers_records[last - 1];
    printf("settlers %zu-%zu: mean_ms=%.3f settlers*cities=%d\n", first + 1, last,
           total / (last - first), at_end.settlers * at_end.cities);
  }
  double all_ms = 0;
  for (const turn_record &record : turns) {
    all_ms += record.ms;
  }
  double settlers_ms = 0;
  for (const settlers_record &record : settlers_records) {
    settlers_ms += record.ms;
  }
  printf("settlers_share=%.3f site_values=%lld cached=%.3f\n",
         all_ms > 0 ? settlers_ms / all_ms : 0.0, site_value_stats.asked,
         site_value_stats.asked > 0
             ? static_cast<double>(site_value_stats.cached) / site_value_stats.asked
             : 0.0);
}

}  // namespace

int main(int argc, char **argv)
{
  int turns = argc > 1 ? atoi(argv[1]) : DEFAULT_TURNS;
  int skill = argc > 2 ? atoi(argv[2]) : 0;
  if (turns <= 0 || skill < 0 || skill > 10) {
    fprintf(stderr, "usage: %s [turns [skill]]\n", argv[0]);
    return EXIT_FAILURE;
  }
  log_setup(nullptr, LOG_NORMAL, log_discard);
  ai_game_start(QEL_DATA_DIR, {PLAYERS, 200, 100, 1234, skill});
  printf("skill_level=%d\n", game.skill_level);
  steps_time();
  rule_hooks.settlers_turn = settlers_turn_timed;
  std::string misplaced;
  std::vector<turn_record> records = turns_play_timed(turns, [&misplaced] {
    if (misplaced.empty()) {
      misplaced = ai_game_placement_fault();
    }
  });
  turn_timing_report(records, std::max(1, static_cast<int>(records.size()) / STRETCH_TURNS));
  settlers_report(records);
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
  if (!misplaced.empty()) {
    printf("misplaced: %s\n", misplaced.c_str());
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
