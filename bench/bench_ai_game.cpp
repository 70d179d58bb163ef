// An all-computer game of 30 players on a 200 x 100 map with the default
// rulesets, 300 turns: the wall time of every turn with the units and
// cities in play. Prints the growth of the turn's time with units + cities
// by stretches of the game, then the summary line
//   turns=N median_ms=X p95_ms=X worst_ms=X units=N cities=N
// Run as `bench_ai_game [turns]`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ai_game.h"

namespace {

constexpr int PLAYERS = 30;
constexpr int DEFAULT_TURNS = 300;
constexpr int STRETCHES = 10;

void log_discard(int, const char *)
{
}

struct turn_record {
  double ms;
  int units;
  int cities;
};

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

  std::vector<turn_record> records;
  for (int turn = 0; turn < turns && server_state == RUN_GAME_STATE; turn++) {
    auto begin = std::chrono::steady_clock::now();
    turn_play();
    auto end = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(end - begin).count();
    records.push_back({ms, ai_game_unit_count(), ai_game_city_count()});
  }

  // The time against units + cities, stretch by stretch.
  size_t stretch = std::max<size_t>(1, records.size() / STRETCHES);
  for (size_t first = 0; first < records.size(); first += stretch) {
    size_t last = std::min(records.size(), first + stretch);
    double total = 0;
    for (size_t i = first; i < last; i++) {
      total += records[i].ms;
    }
    const turn_record &at_end = records[last - 1];
    printf("turns %zu-%zu: mean_ms=%.3f units+cities=%d\n", first + 1, last,
           total / (last - first), at_end.units + at_end.cities);
  }
  std::vector<double> times;
  for (const turn_record &record : records) {
    times.push_back(record.ms);
  }
  const turn_record &final_turn = records.back();
  printf("turns=%zu median_ms=%.3f p95_ms=%.3f worst_ms=%.3f units=%d cities=%d\n",
         records.size(), percentile(times, 0.5), percentile(times, 0.95),
         *std::max_element(times.begin(), times.end()), final_turn.units, final_turn.cities);
  ai_game_end();
  return EXIT_SUCCESS;
}
