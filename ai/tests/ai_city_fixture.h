// Hand-made cities of a computer player on a grassland map of 30 x 12
// (defence bonus 1.0, one move a square), with the city rules fixture's
// buildings and governments; player 0 is the computer player, with no
// random errors, players 1 and 2 are the others.
#pragma once

#include "city_turn_fixture.h"
#include "cityrefresh.h"

class AiCityTest : public CityTurnTest {
public:
  static constexpr int MAP_XSIZE = 30;
  static constexpr int MAP_YSIZE = 12;

  void SetUp() override
  {
    CityTurnTest::SetUp();
    ai_world_reset();
  }

  void case_reset()
  {
    CityTurnTest::case_reset();
    ai_world_reset();
  }

  void ai_world_reset()
  {
    map.xsize = MAP_XSIZE;
    map.ysize = MAP_YSIZE;
    map_allocate();
    for (int y = 0; y < MAP_YSIZE; y++) {
      for (int x = 0; x < MAP_XSIZE; x++) {
        tile_set_terrain(x, y, T_GRASSLAND);
      }
    }
    tile_types[T_GRASSLAND].defense_bonus = 10;
    tile_types[T_OCEAN].defense_bonus = 10;
    tile_types[T_OCEAN].movement_cost = 1;
    map_compute_step_costs();
    map_known_to_everybody();
    player &ai = game.players[0];
    ai.ai.control = 1;
    ai.ai.fuzzy = 0;
    ai.ai.handicap = 0;
  }

  // Ocean on every square of the box (inclusive).
  static void ocean(int x0, int y0, int x1, int y1)
  {
    for (int y = y0; y <= y1; y++) {
      for (int x = x0; x <= x1; x++) {
        tile_set_terrain(x, y, T_OCEAN);
      }
    }
    map_compute_step_costs();
  }

  static player *ai_player() { return &game.players[0]; }
};
