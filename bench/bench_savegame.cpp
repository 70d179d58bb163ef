// Timed run of saving and loading a big running game: a generated 200 x 100
// world with 30 players of 50 cities and 200 units each, fog on, on the
// shipped rulesets. Saves at levels 0 and 6, loads both files, and times
// gzip -6 and gzip -dc on the same bytes in the same run. Each load runs in
// a fresh process (this program as "bench_savegame --load FILE"), as the
// server loads, rulesets included; its peak memory is taken there.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_timing.h"
#include "benchmark_game.h"
#include "game.h"
#include "log.h"
#include "map.h"
#include "registry.h"
#include "ruleset.h"
#include "savegame.h"

namespace {

// The peak resident memory from here on (the kernel's high-water mark is
// set back to the present).
void peak_memory_reset()
{
  FILE *fp = fopen("/proc/self/clear_refs", "w");
  if (fp) {
    fputs("5", fp);
    fclose(fp);
  }
}

// In a fresh process: "seconds resident-before peak" of one load.
int load_once(const char *filename)
{
  game_set_defaults();
  long before = status_kb("VmRSS:");
  peak_memory_reset();
  auto start = std::chrono::steady_clock::now();
  if (!savegame_load(filename)) {
    return 1;
  }
  double seconds = seconds_since(start);
  printf("%f %ld %ld\n", seconds, before, status_kb("VmHWM:"));
  return 0;
}

struct load_figures {
  double seconds = 1e9;
  long before_kb = 0;
  long peak_kb = 0;
};

load_figures load_measured(const char *program, const std::string &path)
{
  load_figures best;
  std::string command = std::string("'") + program + "' --load '" + path + "'";
  for (int run = 0; run < BENCH_RUNS; run++) {
    load_figures figures;
    FILE *child = popen(command.c_str(), "r");
    if (!child || fscanf(child, "%lf %ld %ld", &figures.seconds, &figures.before_kb,
                         &figures.peak_kb) != 3) {
      fprintf(stderr, "load measurement failed\n");
      exit(1);
    }
    pclose(child);
    if (figures.seconds < best.seconds) {
      best = figures;
    }
  }
  return best;
}

}  // namespace

int main(int argc, char **argv)
{
  setenv("MAROVAN_PATH", QEL_DATA_DIR, 1);
  log_setup(nullptr, LOG_FATAL, nullptr);
  if (argc == 3 && strcmp(argv[1], "--load") == 0) {
    return load_once(argv[2]);
  }
  const std::string dir = bench_dir_make();
  const std::string plain = dir + "/game.sav";
  const std::string packed = dir + "/game.sav.gz";

  game_set_defaults();
  rulesets_read_all();
  savegame_world_options options = benchmark_game_options();
  auto built = std::chrono::steady_clock::now();
  savegame_world_build(options);
  double build_seconds = seconds_since(built);
  int cities = 0;
  int units = 0;
  for (int i = 0; i < game.nplayers; i++) {
    cities += genlist_count(&game.players[i].cities);
    units += genlist_count(&game.players[i].units);
  }

  long world_kb = status_kb("VmRSS:");
  peak_memory_reset();
  double save0 = best_of([&] { benchmark_game_save(plain, 0); });
  long save_peak_kb = status_kb("VmHWM:");
  double save6 = best_of([&] { benchmark_game_save(packed, 6); });
  load_figures load0 = load_measured(argv[0], plain);
  load_figures load6 = load_measured(argv[0], packed);
  double gzip6 = time_shell("gzip -6 -c '" + plain + "' > /dev/null");
  double gunzip = time_shell("gzip -dc '" + packed + "' > /dev/null");

  long plain_size = file_size(plain);
  long packed_size = file_size(packed);
  printf("saved game: %dx%d, %d players, %d cities, %d units, fog on (built in %.2f s)\n",
         map.xsize, map.ysize, game.nplayers, cities, units, build_seconds);
  printf("  file: plain %.2f MB, level 6 %.2f MB (best of %d runs)\n", plain_size / 1e6,
         packed_size / 1e6, BENCH_RUNS);
  printf("  save level 0  %6.3f s   peak %.1f MB above the world's %.1f MB\n", save0,
         (save_peak_kb - world_kb) / 1e3, world_kb / 1e3);
  printf("  save level 6  %6.3f s   gzip -6  %.3f s   ratio %.2f (goal <= 2, < 1 s)\n", save6,
         gzip6, save6 / gzip6);
  for (const auto &[name, figures] :
       {std::pair<const char *, load_figures>{"plain ", load0}, {"gzip  ", load6}}) {
    printf("  load %s  %6.3f s   peak %.1f MB, %.1f MB above the %.1f MB at start, "
           "%.2f x the plain file (goal <= 6)\n",
           name, figures.seconds, figures.peak_kb / 1e3,
           (figures.peak_kb - figures.before_kb) / 1e3, figures.before_kb / 1e3,
           (figures.peak_kb - figures.before_kb) * 1e3 / plain_size);
  }
  printf("  load gzip / gzip -dc %.3f s: ratio %.2f (goal <= 5, < 1 s)\n", gunzip,
         load6.seconds / gunzip);

  savegame_world_clear();
  unlink(plain.c_str());
  unlink(packed.c_str());
  rmdir(dir.c_str());
  return 0;
}
