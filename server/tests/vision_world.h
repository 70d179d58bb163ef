// A hand-made world for vision, for the tests and the benchmark (no gtest
// here): the one-terrain map of test_world.h with fog of war, players with
// private maps, and a unit stepped by hand the way movement moves it.
#pragma once

#include "game.h"
#include "maphand.h"
#include "player.h"
#include "srv_ids.h"
#include "test_world.h"
#include "unit.h"

inline void vision_world_release()
{
  for (player &slot : game.players) {
    player_map_free(&slot);
  }
}

// Players 0 .. players - 1 with private maps; units of TEST_LAND_UNIT see
// the given radius.
inline void vision_world_make(int xsize, int ysize, int players, int radius)
{
  vision_world_release();
  world_reset(xsize, ysize, T_GRASSLAND);
  world_players(players);
  ids_reset();
  unit_types[TEST_LAND_UNIT].vision_range = radius;
  unit_types[TEST_LAND_UNIT].move_rate = 3;
  unit_types[TEST_LAND_UNIT].hitpoints = 10;
  for (int i = 0; i < players; i++) {
    player_map_create(&game.players[i]);
  }
}

// One step of a unit: off its square, onto the next, then its vision.
inline void vision_unit_step(unit *punit, int x, int y)
{
  int old_x = punit->x;
  int old_y = punit->y;
  unit_list_drop(&map_tile_at(old_x, old_y)->units, punit);
  punit->x = x;
  punit->y = y;
  unit_list_put_front(&map_tile_at(x, y)->units, punit);
  unit_vision_moved(punit, old_x, old_y);
}
