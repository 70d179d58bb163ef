// An all-computer game of 30 players on a 200 x 100 map with the default
// rulesets, 300 turns: the wall time of every turn with the units and
// cities in play, and of the automatic settlers' pass within it. Prints
// the growth of the turn's time with units + cities and of the settlers
// pass with settlers x cities by stretches of the game, then the summary
// lines
//   turns=N median_ms=X p95_ms=X worst_ms=X units=N cities=N
//   settlers_share=X site_values=N cached=X
// Run as `bench_ai_game [turns]`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ai_game.h"
#include "citysite.h"
#include "rulehooks.h"
#include "settlers.h"

namespace {

constexpr int PLAYERS = 30;
constexpr int DEFAULT_TURNS = 300;
constexpr int STRETCHES = 10;

void log_discard(int, const char *)
{
}

struct turn_record {
  double ms;
  double settlers_ms;
  int units;
  int cities;
  int settlers;
};

double settlers_pass_ms;

void settlers_turn_timed()
{
  auto begin = std::chrono::steady_clock::now();
  settlers_turn();
  auto end = std::chrono::steady_clock::now();
  settlers_pass_ms += std::chrono::duration<double, std::milli>(end - begin).count();
}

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

double percentile(std::vector<double> sorted, double fraction)
{
  std::sort(sorted.begin(), sorted.end());
  size_t index = static_cast<size_t>(fraction * (sorted.size() - 1) + 0.5);
  return sorted[index];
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
  rule_hooks.settlers_turn = settlers_turn_timed;

  std::vector<turn_record> records;
  for (int turn = 0; turn < turns && server_state == RUN_GAME_STATE; turn++) {
    int settlers = settler_count();
    int cities = ai_game_city_count();
    settlers_pass_ms = 0;
    auto begin = std::chrono::steady_clock::now();
    turn_play();
    auto end = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(end - begin).count();
    records.push_back({ms, settlers_pass_ms, ai_game_unit_count(), cities, settlers});
  }

  // The time against units + cities, stretch by stretch.
  size_t stretch = std::max<size_t>(1, records.size() / STRETCHES);
  for (size_t first = 0; first < records.size(); first += stretch) {
    size_t last = std::min(records.size(), first + stretch);
    double total = 0;
    double settlers_total = 0;
    for (size_t i = first; i < last; i++) {
      total += records[i].ms;
      settlers_total += records[i].settlers_ms;
    }
    const turn_record &at_end = records[last - 1];
    printf("turns %zu-%zu: mean_ms=%.3f units+cities=%d settlers_ms=%.3f settlers*cities=%d\n",
           first + 1, last, total / (last - first), at_end.units + at_end.cities,
           settlers_total / (last - first), at_end.settlers * at_end.cities);
  }
  std::vector<double> times;
  double all_ms = 0;
  double all_settlers_ms = 0;
  for (const turn_record &record : records) {
    times.push_back(record.ms);
    all_ms += record.ms;
    all_settlers_ms += record.settlers_ms;
  }
  const turn_record &final_turn = records.back();
  printf("turns=%zu median_ms=%.3f p95_ms=%.3f worst_ms=%.3f units=%d cities=%d\n",
         records.size(), percentile(times, 0.5), percentile(times, 0.95),
         *std::max_element(times.begin(), times.end()), final_turn.units, final_turn.cities);
  printf("settlers_share=%.3f site_values=%lld cached=%.3f\n",
         all_ms > 0 ? all_settlers_ms / all_ms : 0.0, site_value_stats.asked,
         site_value_stats.asked > 0
             ? static_cast<double>(site_value_stats.cached) / site_value_stats.asked
             : 0.0);
  ai_game_end();
  return EXIT_SUCCESS;
}
