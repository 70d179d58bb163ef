// A timed command: the wall time and memory of loading the whole default
// ruleset set. The loaders run once per process, so each run is a fresh
// child: `bench_rulesets [runs]`.
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "log.h"
#include "ruleset.h"
#include "test_process.h"

namespace {

// The kernel keeps ru_maxrss as a high-water mark, in kB on Linux, and it never falls while the
// process lives. The difference of two calls is therefore the growth of the peak, and zero when
// the work between them stayed below an earlier peak.
long peak_rss_kb()
{
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The monotonic clock has an arbitrary start, so only differences mean anything, but setting the
// system time cannot upset them. 2 s and 500000 ns give 2000.5.
double now_ms()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// One load in this process: "ms peak_rss_growth_kb peak_rss_kb heap_kb".
int load_once()
{
  log_setup(nullptr, LOG_NORMAL, nullptr);
  game_set_defaults();
  long rss_before = peak_rss_kb();
  // Bytes in use from malloc, not memory held from the system: what the load allocates and frees
  // again drops out of the difference, leaving what it keeps.
  size_t heap_before = mallinfo2().uordblks;
  double start = now_ms();
  rulesets_read_all();
  double elapsed = now_ms() - start;
  size_t heap_after = mallinfo2().uordblks;
  long rss_after = peak_rss_kb();
  // The order of the four fields must match the extraction in main, which reads them by position.
  printf("%.3f %ld %ld %zu\n", elapsed, rss_after - rss_before, rss_after,
         (heap_after - heap_before) / 1024);
  return 0;
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc > 1 && strcmp(argv[1], "--once") == 0) {
    return load_once();
  }
  int runs = argc > 1 ? atoi(argv[1]) : 20;
  std::vector<double> times;
  long growth = 0, peak = 0, heap = 0;
  for (int i = 0; i < runs; i++) {
    process_result r = process_run({argv[0], "--once"}, "", 20.0,
                                   {"MAROVAN_PATH=" QEL_DATA_DIR});
    std::istringstream fields(r.out);
    double ms = 0;
    long g = 0, p = 0, h = 0;
    if (r.exit_status != 0 || !(fields >> ms >> g >> p >> h)) {
      fprintf(stderr, "bench_rulesets: a load failed:\n%s", r.err.c_str());
      return 1;
    }
    times.push_back(ms);
    // Each memory figure keeps its own largest value, so the three may come from different runs.
    growth = std::max(growth, g);
    peak = std::max(peak, p);
    heap = std::max(heap, h);
  }
  std::sort(times.begin(), times.end());
  // With 20 runs the median is times[10], the upper of the two middle values.
  printf("bench_rulesets: default set, %d runs: median %.2f ms, min %.2f ms, max %.2f ms; "
         "peak RSS %ld KB (%ld KB added by the load), %ld KB of tables kept\n",
         runs, times[times.size() / 2], times.front(), times.back(), peak, growth, heap);
  return 0;
}
