// The fixture of the unit movement and life-cycle tests: the city turn's
// rules and kept notices, the unit types of units_world.h, private maps for
// every player, and held connections whose packets the tests read back.
#pragma once

#include <string>

#include "city_turn_fixture.h"
#include "held_output.h"
#include "map.h"
#include "maphand.h"
#include "unittools.h"
#include "units_world.h"

class UnitsTest : public CityTurnTest {
public:
  held_peers peers;

  void SetUp() override
  {
    CityTurnTest::SetUp();
    world_make();
  }

  void TearDown() override
  {
    world_release();
    CityTurnTest::TearDown();
  }

  // A fresh world for the next case of a table of cases.
  void world_renew()
  {
    world_release();
    case_reset();
    world_make();
  }

  unit *spawn(int owner, int type, int x, int y, int moves = -1)
  {
    return unit_spawn(&game.players[owner], x, y, type, false, 0, moves);
  }

  static void ocean_at(int x, int y)
  {
    tile_set_terrain(x, y, T_OCEAN);
    tile_recompute_step_costs(x, y);
  }

  static void terrain_at(int x, int y, int terrain)
  {
    tile_set_terrain(x, y, terrain);
    tile_recompute_step_costs(x, y);
  }

  held_output::sent_log take(int player_no)
  {
    return peers.take(player_no);
  }

  // Whether the player was sent the unit since the last take.
  bool sent_unit(int player_no, const unit *punit)
  {
    return take(player_no).count("unit " + std::to_string(punit->id)) > 0;
  }

private:
  void world_make()
  {
    units_world_types_set();
    const char *names[] = {"Ann", "Bo", "Cy"};
    for (int i = 0; i < game.nplayers; i++) {
      safe_strcpy_array(game.players[i].name, names[i]);
      player_map_create(&game.players[i]);
    }
    diplstate_both(0, 1, DS_WAR);
    diplstate_both(0, 2, DS_PEACE);
    diplstate_both(1, 2, DS_PEACE);
    peers.open();
  }

  void world_release()
  {
    peers.close();
    for (player &slot : game.players) {
      player_map_free(&slot);
    }
  }
};
