// Hand-made worlds for the computer players' units: a running game on a
// grassland map of 60 x 16 (one continent until a test floods some of it),
// every square known to everybody. Ann (player 0) is a computer player of
// the hard skill: no handicaps and no random errors. Units are made as the
// server makes them and cities get their vision, so that units move,
// fight and disappear through the server's own operations.
#pragma once

#include "aicmd.h"
#include "gotohand.h"
#include "maphand.h"
#include "running_game_fixture.h"
#include "startpos.h"
#include "unittools.h"

class AiUnitsTest : public RunningGameTest {
public:
  static constexpr int XSIZE = 60;
  static constexpr int YSIZE = 16;
  static constexpr int HARD = 7;

protected:
  void world_map_make() override
  {
    world_map_fill(XSIZE, YSIZE, T_GRASSLAND);
  }

  void world_rules_set() override
  {
    map_known_to(~0u);
    continents_number();
    warmap_cache_clear();
    player *ai = &game.players[0];
    ai->ai.control = 1;
    ai_skill_set(ai, HARD);
  }

  // Ocean on every square of the box (inclusive), and the continents
  // numbered again.
  static void ocean(int x0, int y0, int x1, int y1)
  {
    for (int y = y0; y <= y1; y++) {
      for (int x = x0; x <= x1; x++) {
        tile_set_terrain(x, y, T_OCEAN);
      }
    }
    map_compute_step_costs();
    continents_number();
    warmap_cache_clear();
  }

  static unit *spawn(int owner, int type, int x, int y, int home = 0)
  {
    return unit_spawn(&game.players[owner], x, y, type, false, home, -1);
  }

  city *city_at(int owner, int x, int y, int size = 1, const char *name = "Town")
  {
    city *pcity = make_city(owner, x, y, size, name);
    city_vision_add(pcity);
    return pcity;
  }

  static player *pl(int player_no) { return &game.players[player_no]; }
  static bool exists(int unit_id) { return unit_lookup_id(unit_id) != nullptr; }
};
