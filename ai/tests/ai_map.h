// The hand-made maps of the computer players' tests on a running game:
// grassland (continent 1) with, from a column on, ocean (continent 0).
#pragma once

#include <climits>

#include "map.h"

inline void grassland_map_make(int xsize, int ysize, int sea_from_x = INT_MAX)
{
  map.xsize = xsize;
  map.ysize = ysize;
  map_allocate();
  for (int y = 0; y < ysize; y++) {
    for (int x = 0; x < xsize; x++) {
      bool sea = x >= sea_from_x;
      tile_set_terrain(x, y, sea ? T_OCEAN : T_GRASSLAND);
      tile_set_continent(x, y, sea ? 0 : 1);
    }
  }
  map_compute_step_costs();
}
