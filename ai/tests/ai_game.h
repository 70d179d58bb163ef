// An all-computer game of the default rulesets in the caller's own
// process, set up as the console would make it: one computer player
// created, the map and game settings given, `aifill` adding the rest at
// the start. For the tests and the benchmark of the computer players; no
// gtest here.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "capability.h"
#include "game.h"
#include "log.h"
#include "map.h"
#include "nationhand.h"
#include "player.h"
#include "ruleset.h"
#include "sernet.h"
#include "srv_ids.h"
#include "srv_main.h"
#include "srv_turn.h"
#include "stdinhand.h"
#include "unit.h"
#include "unittype.h"
#include "test_socket.h"

struct ai_game_settings {
  int players;  // aifill and maxplayers
  int xsize;
  int ysize;
  int seed;     // the map's and the game's
  int skill = 0;  // the computer players' skill level; 0: the default
};

[[noreturn]] inline void ai_game_fatal_throw()
{
  throw std::runtime_error("fatal exit");
}

// The turn's input phase looks at the listening socket: one on a free
// port, another when a parallel test takes the port first.
inline void ai_game_listen()
{
  connection_slots_reset();
  for (int attempt = 0;; attempt++) {
    server_port = loopback_free_port();
    try {
      listen_socket_open();
      return;
    } catch (const std::runtime_error &) {
      if (attempt == 5) {
        throw;
      }
    }
  }
}

// Up to the first turn: rulesets, players, map, start positions, units.
inline void ai_game_start(const char *data_dir, const ai_game_settings &settings)
{
  setenv("MAROVAN_PATH", data_dir, 1);
  fatal_hook_set(ai_game_fatal_throw);
  capability_setup();
  game_id_release_hook_set(id_mark_free);
  ids_reset();
  game_set_defaults();
  map_set_defaults();
  game.aifill = settings.players;
  game.max_players = settings.players;
  game.randseed = settings.seed;
  game.timeout = 0;
  game.end_year = 5000;
  game.save_nturns = 0;
  map.xsize = settings.xsize;
  map.ysize = settings.ysize;
  map.seed = settings.seed;
  if (settings.skill != 0) {
    game.skill_level = settings.skill;
  }
  ai_game_listen();

  // The first computer player; the fill finds its nation.
  command_line_execute(nullptr, "create Creator");

  rulesets_read_all();
  nation_pool_reset();
  game_start();
}

inline int ai_game_unit_count()
{
  int units = 0;
  for (int i = 0; i < game.nplayers; i++) {
    units += genlist_count(&game.players[i].units);
  }
  return units;
}

inline int ai_game_city_count()
{
  int cities = 0;
  for (int i = 0; i < game.nplayers; i++) {
    cities += genlist_count(&game.players[i].cities);
  }
  return cities;
}

// What is wrong with the units on the square, "" when nothing: every unit
// on it is allied with the others; land units at sea have room on their
// owners' boats there, and ships on land stand in a city.
inline std::string ai_game_square_fault(int x, int y)
{
  tile *ptile = map_tile_at(x, y);
  bool ocean = ptile->terrain == T_OCEAN;
  const unit *first = nullptr;
  for (unit *punit : genlist_items<unit>(&ptile->units)) {
    std::string where = std::string(unit_type_of(punit->type)->name) + " of player "
                        + std::to_string(punit->owner) + " at (" + std::to_string(x) + ", "
                        + std::to_string(y) + ")";
    if (first && !players_in_alliance_by_number(first->owner, punit->owner)) {
      return where + " shares the square with an enemy";
    }
    first = first ? first : punit;
    if (ocean && is_ground_unit(punit)
        && player_land_transport_room(unit_owner_player(punit), x, y) < 0) {
      return where + " is at sea without room on a boat";
    }
    if (!ocean && unit_is_sea(punit) && !ptile->city) {
      return where + " is a ship on land";
    }
  }
  return "";
}

// The first square whose units break the rules above, "" when none does.
inline std::string ai_game_placement_fault()
{
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      std::string fault = ai_game_square_fault(x, y);
      if (!fault.empty()) {
        return fault;
      }
    }
  }
  return "";
}

inline void ai_game_end()
{
  game_drop_all_players();
  connection_slots_close_all();
  close(listen_socket);
  fatal_hook_set(nullptr);
}
