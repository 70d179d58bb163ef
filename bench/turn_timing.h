// Turn-by-turn times of a running game for the timed benchmarks: each turn
// played, its wall and processor time, with the units and cities in play
// after it, and the report of the growth by stretches with the summary
//   turns=N median_ms=X p95_ms=X worst_ms=X units=N cities=N
//   cpu: median_ms=X p95_ms=X worst_ms=X
// The processor times tell the server's own work on a busy machine.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "game.h"
#include "genlist.h"
#include "srv_main.h"
#include "srv_turn.h"

struct turn_record {
  double ms;
  double cpu_ms;
  int units;
  int cities;
};

inline double turn_timing_cpu_ms()
{
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

inline int turn_timing_count(genlist player::*list)
{
  int count = 0;
  for (int i = 0; i < game.nplayers; i++) {
    count += genlist_count(&(game.players[i].*list));
  }
  return count;
}

inline void turn_timing_nothing_after()
{
}

// Up to `turns` turns, fewer when the game ends first; after_turn runs
// after each one, outside the timing.
template <typename After = void (*)()>
std::vector<turn_record> turns_play_timed(int turns, After after_turn = turn_timing_nothing_after)
{
  std::vector<turn_record> records;
  for (int turn = 0; turn < turns && server_state == RUN_GAME_STATE; turn++) {
    auto begin = std::chrono::steady_clock::now();
    double cpu_begin = turn_timing_cpu_ms();
    turn_play();
    double cpu_ms = turn_timing_cpu_ms() - cpu_begin;
    auto end = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(end - begin).count();
    records.push_back({ms, cpu_ms, turn_timing_count(&player::units),
                       turn_timing_count(&player::cities)});
    after_turn();
  }
  return records;
}

inline double turn_timing_percentile(std::vector<double> sorted, double fraction)
{
  std::sort(sorted.begin(), sorted.end());
  size_t index = static_cast<size_t>(fraction * (sorted.size() - 1) + 0.5);
  return sorted[index];
}

// The time against units + cities, stretch by stretch, then the summary.
inline void turn_timing_report(const std::vector<turn_record> &records, int stretches)
{
  if (records.empty()) {
    printf("turns=0\n");
    return;
  }
  size_t stretch = std::max<size_t>(1, records.size() / stretches);
  for (size_t first = 0; first < records.size(); first += stretch) {
    size_t last = std::min(records.size(), first + stretch);
    double total = 0;
    double cpu_total = 0;
    for (size_t i = first; i < last; i++) {
      total += records[i].ms;
      cpu_total += records[i].cpu_ms;
    }
    const turn_record &at_end = records[last - 1];
    printf("turns %zu-%zu: mean_ms=%.3f cpu_ms=%.3f units+cities=%d\n", first + 1, last,
           total / (last - first), cpu_total / (last - first), at_end.units + at_end.cities);
  }
  std::vector<double> times;
  std::vector<double> cpu_times;
  for (const turn_record &record : records) {
    times.push_back(record.ms);
    cpu_times.push_back(record.cpu_ms);
  }
  const turn_record &final_turn = records.back();
  printf("turns=%zu median_ms=%.3f p95_ms=%.3f worst_ms=%.3f units=%d cities=%d\n",
         records.size(), turn_timing_percentile(times, 0.5), turn_timing_percentile(times, 0.95),
         *std::max_element(times.begin(), times.end()), final_turn.units, final_turn.cities);
  printf("cpu: median_ms=%.3f p95_ms=%.3f worst_ms=%.3f\n",
         turn_timing_percentile(cpu_times, 0.5), turn_timing_percentile(cpu_times, 0.95),
         *std::max_element(cpu_times.begin(), cpu_times.end()));
}
