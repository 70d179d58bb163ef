// Timed run over a synthetic section file the size of a big saved game: a
// 200 x 100 map as rows, 32 players with 50 cities and 200 units each as
// tables, and every player's own copy of the map. Reads it plain and
// gzipped, looks every entry up through the index, writes it at levels 0
// and 6, and times gzip -dc and gzip -6 on the same text in the same run.
// Peak memory of a read is taken in a fresh process (this program run as
// "bench_sectionfile --peak FILE").
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "log.h"
#include "registry.h"

namespace {

// These sizes give 2,000 map rows and 12,415 entries a player (215 single fields, 3,400 for
// cities, 7,600 for units, 1,200 map rows), 399,280 in all.
constexpr int MAP_WIDTH = 200;
constexpr int MAP_HEIGHT = 100;
constexpr int MAP_LAYERS = 20;
constexpr int PLAYER_MAP_LAYERS = 12;
constexpr int PLAYERS = 32;
constexpr int CITIES = 50;
// Counts the name and improvements columns too, which is why the numbered city columns start at 2.
constexpr int CITY_COLUMNS = 68;
constexpr int UNITS = 200;
constexpr int UNIT_COLUMNS = 38;

// The fixed seed and the fixed order of draws give the same text in every run, so figures from
// different runs compare.
unsigned bench_seed = 12345;

// Returns 0 to range - 1; range must be above zero. The unsigned arithmetic wraps by definition,
// and the shift drops the low 8 bits, which repeat with short periods in a generator of this kind.
int bench_random(int range)
{
  bench_seed = bench_seed * 1103515245u + 12345u;
  return static_cast<int>((bench_seed >> 8) % static_cast<unsigned>(range));
}

std::string map_row()
{
  std::string row(MAP_WIDTH, ' ');
  for (char &c : row) {
    // 13 is the length of the literal without its closing null, so the two must change together.
    c = "adfghjmoprst:"[bench_random(13)];
  }
  return row;
}

void fill_map(sectionfile *sf)
{
  for (int layer = 0; layer < MAP_LAYERS; layer++) {
    for (int y = 0; y < MAP_HEIGHT; y++) {
      // The layer becomes a letter and the row three digits: the 20 layers run from map.a000 to
      // map.t099.
      sectionfile_put_str(sf, map_row().c_str(), "map.%c%03d", 'a' + layer, y);
    }
  }
}

void fill_player(sectionfile *sf, int p)
{
  sectionfile_put_str(sf, "Player Name", "player%d.name", p);
  for (int i = 0; i < 150; i++) {
    sectionfile_put_int(sf, bench_random(1000), "player%d.field%d", p, i);
  }
  for (int q = 0; q < PLAYERS; q++) {
    sectionfile_put_int(sf, bench_random(5), "player%d.diplstate%d.type", p, q);
    sectionfile_put_int(sf, bench_random(16), "player%d.diplstate%d.turns_left", p, q);
  }
  for (int c = 0; c < CITIES; c++) {
    sectionfile_put_str(sf, "City Name", "player%d.c%d.name", p, c);
    // One draw decides the whole string, 68 zeros or 68 ones, so this column packs far better than
    // the map rows.
    sectionfile_put_str(sf, std::string(68, '0' + bench_random(2)).c_str(),
                        "player%d.c%d.improvements", p, c);
    for (int col = 2; col < CITY_COLUMNS; col++) {
      sectionfile_put_int(sf, bench_random(400), "player%d.c%d.f%d", p, c, col);
    }
  }
  for (int u = 0; u < UNITS; u++) {
    for (int col = 0; col < UNIT_COLUMNS; col++) {
      sectionfile_put_int(sf, bench_random(3000), "player%d.u%d.f%d", p, u, col);
    }
  }
  for (int layer = 0; layer < PLAYER_MAP_LAYERS; layer++) {
    for (int y = 0; y < MAP_HEIGHT; y++) {
      // Rows are drawn afresh for each player rather than copied from the shared map, so they give
      // gzip no long repeats.
      sectionfile_put_str(sf, map_row().c_str(), "player%d.map_%c%03d", p,
                          'a' + layer, y);
    }
  }
}

// In a fresh process: the memory one read of the file takes at its peak.
int peak_of_read(const char *filename)
{
  // VmHWM covers the whole life of the process, so the starting size is taken first to let the
  // parent tell the read's share from what was already resident.
  long before = status_kb("VmRSS:");
  sectionfile sf;
  if (!sectionfile_read_strict(&sf, filename)) {
    return 1;
  }
  long peak = status_kb("VmHWM:");
  sectionfile_release(&sf);
  printf("%ld %ld\n", before, peak);
  return 0;
}

// Joins section and entry names with a dot, the form the lookups take. Collecting the keys
// beforehand keeps the string building out of the lookup time.
void keys_of(sectionfile *sf, std::vector<std::string> *keys)
{
  for (sectionfile_section *section :
       genlist_items<sectionfile_section>(&sf->sections)) {
    for (sectionfile_entry *entry : sectionfile_entries(sf, section)) {
      keys->push_back(std::string(section->name) + "." + entry->name);
    }
  }
}

}  // namespace

int main(int argc, char **argv)
{
  log_setup(nullptr, LOG_FATAL, nullptr);
  // This branch comes before the synthetic file is built; otherwise that file's memory would
  // already have raised the peak being measured.
  if (argc == 3 && strcmp(argv[1], "--peak") == 0) {
    return peak_of_read(argv[2]);
  }
  const std::string dir = bench_dir_make();
  const std::string plain = dir + "/game.sav";
  const std::string packed = dir + "/game.sav.gz";

  sectionfile made;
  sectionfile_make_empty(&made);
  fill_map(&made);
  for (int p = 0; p < PLAYERS; p++) {
    fill_player(&made, p);
  }
  int entries = made.num_entries;
  // The writes come first because everything below reads their files: the plain one feeds gzip -6
  // and the memory child, the packed one gzip -dc.
  double write0 = best_of([&] { sectionfile_write(&made, plain.c_str(), 0); });
  double write6 = best_of([&] { sectionfile_write(&made, packed.c_str(), 6); });
  sectionfile_release(&made);

  // Each pass starts from a new sectionfile and releases it inside the step, so the time includes
  // freeing the tables.
  double read_plain = best_of([&] {
    sectionfile sf;
    sectionfile_read_strict(&sf, plain.c_str());
    sectionfile_release(&sf);
  });
  double read_gzip = best_of([&] {
    sectionfile sf;
    sectionfile_read_strict(&sf, packed.c_str());
    sectionfile_release(&sf);
  });

  sectionfile sf;
  sectionfile_read_strict(&sf, packed.c_str());
  std::vector<std::string> keys;
  keys_of(&sf, &keys);
  int found = 0;
  double lookups = best_of([&] {
    // Reset in every pass, so the printed count is that of one pass and equals the number of keys
    // when each is found.
    found = 0;
    for (const std::string &key : keys) {
      found += sectionfile_entry_at(&sf, key.c_str()) != nullptr;
    }
  });
  sectionfile_release(&sf);

  // The gzip times include starting the shell and gzip, and are also the best of BENCH_RUNS.
  double gunzip = time_shell("gzip -dc '" + packed + "' > /dev/null");
  double gzip6 = time_shell("gzip -6 -c '" + plain + "' > /dev/null");

  long peak_before = 0, peak = 0;
  std::string command = std::string("'") + argv[0] + "' --peak '" + plain + "'";
  FILE *child = popen(command.c_str(), "r");
  // A child whose read fails prints nothing, so the missing numbers end the run here.
  if (!child || fscanf(child, "%ld %ld", &peak_before, &peak) != 2) {
    fprintf(stderr, "peak measurement failed\n");
    return 1;
  }
  pclose(child);

  long plain_size = file_size(plain);
  long packed_size = file_size(packed);
  printf("section file: %d entries, plain %.1f MB, gzip -6 %.1f MB (best of %d runs)\n",
         entries, plain_size / 1e6, packed_size / 1e6, BENCH_RUNS);
  printf("  read plain        %7.3f s\n", read_plain);
  printf("  read gzip         %7.3f s   gzip -dc %.3f s   ratio %.2f (goal <= 3)\n",
         read_gzip, gunzip, read_gzip / gunzip);
  printf("  lookups (%d)  %7.3f s   %.0f ns each, %d found\n",
         static_cast<int>(keys.size()), lookups, lookups * 1e9 / keys.size(), found);
  printf("  write level 0     %7.3f s\n", write0);
  printf("  write level 6     %7.3f s   gzip -6  %.3f s   ratio %.2f (goal <= 1.5)\n",
         write6, gzip6, write6 / gzip6);
  // The ratio sets the whole peak, starting memory included, against the plain file, not just the
  // growth shown in brackets.
  printf("  peak memory of a read %.1f MB (%.1f MB above the %.1f MB at start)"
         "   ratio %.2f of the plain file (goal <= 4)\n",
         peak / 1e3, (peak - peak_before) / 1e3, peak_before / 1e3,
         peak * 1e3 / plain_size);

  // rmdir removes only an empty folder, so both files have to go first.
  unlink(plain.c_str());
  unlink(packed.c_str());
  rmdir(dir.c_str());
  return 0;
}
