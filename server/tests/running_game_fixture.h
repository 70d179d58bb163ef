// A running game on the city rules fixture's small map, for the tests of
// the rules that tell players about what happens: players Ann, Bo and Cy,
// alive, with private maps and held connections whose packets the tests
// read back, and the game running (no longer a new game). Nobody knows any
// square until a test or a vision source says so.
#pragma once

#include "city_turn_fixture.h"
#include "held_output.h"
#include "map.h"
#include "maphand.h"
#include "srv_main.h"

class RunningGameTest : public CityTurnTest {
protected:
  held_peers peers;

  void SetUp() override
  {
    CityTurnTest::SetUp();
    world_make();
  }

  void TearDown() override
  {
    world_release();
    world_reset();
    CityTurnTest::TearDown();
  }

  // A fresh world for the next case of a table of cases.
  void world_renew()
  {
    world_release();
    case_reset();
    world_make();
  }

  held_output::sent_log take(int player_no) { return peers.take(player_no); }

  // The players that know every square, as a bit mask.
  static void map_known_to(uint32_t players)
  {
    for (int i = 0; i < map.xsize * map.ysize; i++) {
      map.tiles[i].known = players;
    }
  }

  // What a test adds to the world after the players.
  virtual void world_rules_set() {}
  // A test that needs more room makes the map anew before the players'
  // maps are made for it.
  virtual void world_map_make() {}

private:
  void world_make()
  {
    world_map_make();
    map_known_to(0);
    const char *names[] = {"Ann", "Bo", "Cy"};
    for (int i = 0; i < game.nplayers; i++) {
      safe_strcpy_array(game.players[i].name, names[i]);
      game.players[i].is_alive = 1;
      player_map_create(&game.players[i]);
    }
    game.fresh_game = 0;
    server_state = RUN_GAME_STATE;
    world_rules_set();
    peers.open();
  }

  void world_release()
  {
    peers.close();
    server_state = PRE_GAME_STATE;
    game.fresh_game = 1;
    for (player &slot : game.players) {
      player_map_free(&slot);
    }
  }
};
