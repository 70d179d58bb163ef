// Worlds for the generator tests: fresh defaults with the few terrain rules
// the generators read filled by hand, hand-made maps from rows of terrain
// letters, and readings of a whole map (hashes, counts, snapshots).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game.h"
#include "map.h"
#include "mapgen.h"
#include "rand.h"
#include "startpos.h"
#include "support.h"
#include "test_fatal_capture.h"

// Saved-game letters, with '.' for the ocean.
inline const char MAP_LETTERS[] = "adfghjm.prst";

inline int terrain_of_letter(char letter)
{
  for (int t = 0; t < T_LAST; t++) {
    if (MAP_LETTERS[t] == letter) {
      return t;
    }
  }
  return T_VOID;
}

// Every terrain has two resources, as in the shipped terrain set.
inline void mapgen_rules_fill(int river_style)
{
  for (int t = 0; t < T_LAST; t++) {
    tile_types[t] = tile_type{};
    safe_strcpy_array(tile_types[t].special_1_name, "One");
    safe_strcpy_array(tile_types[t].special_2_name, "Two");
  }
  terrain_rules = terrain_rules_record{};
  terrain_rules.river_style = river_style;
}

// The settings of a new game on a map of the given size.
inline void mapgen_settings(int generator, int xsize, int ysize, int seed, int players,
                            int river_style = 2)
{
  game_drop_all_players();
  game_set_defaults();
  islands_free();
  mapgen_rules_fill(river_style);
  map.generator = generator;
  map.xsize = xsize;
  map.ysize = ysize;
  map.seed = seed;
  game.nplayers = players;
  rand_seed(4242);
}

// A hand-made map from rows of letters; generator 0 unless given.
inline void map_from_rows(const std::vector<std::string> &rows, int generator = 0)
{
  map.xsize = static_cast<int>(rows[0].size());
  map.ysize = static_cast<int>(rows.size());
  map.generator = generator;
  map_allocate();
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      tile_set_terrain(x, y, terrain_of_letter(rows[y][x]));
    }
  }
}

inline std::string map_row_letters(int y)
{
  std::string row;
  for (int x = 0; x < map.xsize; x++) {
    int t = map_get_terrain(x, y);
    row += t >= 0 && t < T_LAST ? MAP_LETTERS[t] : '?';
  }
  return row;
}

// FNV-1a over the terrain rows.
inline uint64_t terrain_rows_hash()
{
  uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < map.ysize; y++) {
    for (char c : map_row_letters(y) + "\n") {
      hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
  }
  return hash;
}

struct tile_snapshot {
  int terrain;
  int special;
  int continent;
  bool operator==(const tile_snapshot &) const = default;
};

inline std::vector<tile_snapshot> map_snapshot()
{
  std::vector<tile_snapshot> tiles;
  for (int i = 0; i < map.xsize * map.ysize; i++) {
    tiles.push_back({map.tiles[i].terrain, map.tiles[i].special, map.tiles[i].continent});
  }
  return tiles;
}

template <typename Test>
int tiles_counted(Test test)
{
  int count = 0;
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      count += test(x, y, map_tile_at(x, y)) ? 1 : 0;
    }
  }
  return count;
}

inline int terrain_count(int terrain)
{
  return tiles_counted([terrain](int, int, const tile *t) { return t->terrain == terrain; });
}

inline int special_count(int bits)
{
  return tiles_counted([bits](int, int, const tile *t) { return (t->special & bits) != 0; });
}

inline int land_count()
{
  return tiles_counted([](int, int, const tile *t) { return t->terrain != T_OCEAN; });
}

class MapgenTest : public FatalCaptureTest {
protected:
  void SetUp() override
  {
    FatalCaptureTest::SetUp();
    mapgen_settings(1, 80, 50, 1, 4);
  }
  void TearDown() override
  {
    islands_free();
    FatalCaptureTest::TearDown();
  }
};
