// A running game built in-process on the loaded rulesets, for the saved
// game tests and benchmarks: a generated map, players of every kind
// (humans, computer players, a barbarian, a dead player), cities with
// worklists and wonders, stacked and carried units, diplomatic states,
// spaceships, and fog with stale memories of squares and cities. Built
// through the server's own vision and city functions, so that what each
// player remembers of the squares in sight is what stands there. No gtest
// here.
#pragma once

#include <cstdint>
#include <string>

struct savegame_world_options {
  int xsize = 40;
  int ysize = 25;
  int landpercent = 40;
  int players = 6;           // the last two are a computer player and a barbarian
  int cities_per_player = 3;
  int units_per_player = 8;  // besides the carried ones
  int city_spacing = 3;      // squares between city sites in both directions
  bool fog = true;
  bool dead_player = true;   // player 2 has lost everything
  // A diplomat and a spy of player 0 beside a city of the computer player,
  // and a caravan of player 0 beside its own city that builds a wonder.
  bool agents = false;
  // Player 0 in anarchy with its revolution over: it chooses a government.
  bool anarchy = false;
  uint32_t seed = 7;
};

// Replaces whatever game there was; the rulesets must be loaded.
void savegame_world_build(const savegame_world_options &options);
// Releases cities, units, private maps and the map, and sets the game's
// defaults again while keeping what the rulesets loaded.
void savegame_world_clear();
// Everything the saved game holds, and what a load rebuilds from it (the
// seen counts, the worked squares, the list orders, the used ids, the
// random state), one item a line.
std::string savegame_model_dump();
