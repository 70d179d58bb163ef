// The benchmark game of the saved games: a generated 200 x 100 world with
// 30 players of 50 cities and 200 units each, fog on, built on the shipped
// rulesets by server/tests/savegame_world, and its save.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "registry.h"
#include "savegame.h"
#include "savegame_world.h"

inline savegame_world_options benchmark_game_options()
{
  savegame_world_options options;
  options.xsize = 200;
  options.ysize = 100;
  options.players = 30;
  options.cities_per_player = 50;
  options.units_per_player = 200;
  options.city_spacing = 2;
  options.dead_player = false;
  return options;
}

// The whole game into the file at the compression level; a failure ends
// the benchmark.
inline void benchmark_game_save(const std::string &path, int level)
{
  sectionfile file;
  sectionfile_make_empty(&file);
  savegame_write_game(&file);
  if (!sectionfile_write(&file, path.c_str(), level)) {
    fprintf(stderr, "failed to write %s\n", path.c_str());
    exit(1);
  }
  sectionfile_release(&file);
}
