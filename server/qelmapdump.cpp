// qelmapdump: generates a world the way a new game does (map, continents,
// start positions) and prints it as terrain letters, for a person to look
// at. Built with the server, not installed.
//
//   qelmapdump [generator [xsize [ysize [seed [players [landmass [terrain_set]]]]]]]
//
// The terrain set ("default", or "classic" for rivers as terrain) is read
// along the data path. Letters as in the saved game's terrain rows, with
// the ocean as '.' so that the coasts show; start positions are listed
// below the map.

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "game.h"
#include "log.h"
#include "map.h"
#include "mapgen.h"
#include "rand.h"
#include "ruleset.h"
#include "startpos.h"

namespace {

const char TERRAIN_LETTERS[T_LAST + 1] = {'a', 'd', 'f', 'g', 'h', 'j', 'm',
                                          '.', 'p', 'r', 's', 't', '?'};

int argument_or(int argc, char **argv, int index, int fallback)
{
  if (index >= argc) {
    return fallback;
  }
  char *end = nullptr;
  errno = 0;
  long value = strtol(argv[index], &end, 10);
  if (errno != 0 || end == argv[index] || *end != '\0' || value < 0 || value > 0x7fffffff) {
    fprintf(stderr, "qelmapdump: '%s' is not a whole number from 0 up.\n", argv[index]);
    exit(1);
  }
  return static_cast<int>(value);
}

char tile_letter(const tile *ptile)
{
  int terrain = ptile->terrain >= 0 && ptile->terrain <= T_LAST ? ptile->terrain : T_LAST;
  return TERRAIN_LETTERS[terrain];
}

void dump_summary(int asked_generator)
{
  int land = 0;
  int huts = 0;
  int resources = 0;
  int river_specials = 0;
  for (int i = 0; i < map.xsize * map.ysize; i++) {
    const tile *ptile = &map.tiles[i];
    land += ptile->terrain != T_OCEAN ? 1 : 0;
    huts += (ptile->special & S_HUT) ? 1 : 0;
    resources += (ptile->special & (S_SPECIAL_1 | S_SPECIAL_2)) ? 1 : 0;
    river_specials += (ptile->special & S_RIVER) ? 1 : 0;
  }
  printf("generator %d (asked %d), %d x %d, seed %d, %d continents\n", map.generator,
         asked_generator, map.xsize, map.ysize, map.seed, map.num_continents);
  printf("land %d%%, %d huts, %d resources, %d river specials\n",
         land * 100 / (map.xsize * map.ysize), huts, resources, river_specials);
}

void dump_rows()
{
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      putchar(tile_letter(map_tile_at(x, y)));
    }
    putchar('\n');
  }
}

void dump_start_positions()
{
  printf("start positions:");
  for (int i = 0; i < map.num_start_positions; i++) {
    const map_position &start = map.start_positions[i];
    printf(" (%d,%d)%c", start.x, start.y, tile_letter(map_tile_at(start.x, start.y)));
  }
  printf("\n");
}

}  // namespace

int main(int argc, char **argv)
{
  log_setup(nullptr, LOG_NORMAL, nullptr);
  game_set_defaults();
  map.generator = argument_or(argc, argv, 1, 1);
  map.xsize = argument_or(argc, argv, 2, map.xsize);
  map.ysize = argument_or(argc, argv, 3, map.ysize);
  map.seed = argument_or(argc, argv, 4, 1);
  game.nplayers = argument_or(argc, argv, 5, 8);
  map.landpercent = argument_or(argc, argv, 6, map.landpercent);
  ruleset_read_terrain(argc > 7 ? argv[7] : "default");
  const int asked_generator = map.generator;
  // The game's own sequence, which places the start positions.
  rand_seed(1);

  map_generate_world();
  if (map.num_continents == 0) {
    continents_number();
  }
  start_positions_create();
  dump_summary(asked_generator);
  dump_rows();
  dump_start_positions();
  return 0;
}
