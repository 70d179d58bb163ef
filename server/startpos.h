// Continents and start positions: the numbering of the map's landmasses
// (after generation, after loading, and whenever a tile changes between
// land and ocean) and the choice of one start position per player, spread
// over the best isles.
#pragma once

// One record per continent number.
struct island_record {
  int x;         // the continent's first tile in row order, -1 when none
  int y;
  int goodies;   // the isle's value for start positions
  int starters;  // players to start there
};

// Made by the island generators (which fill `starters`) or by
// `start_isles_setup`; freed once the start positions are placed.
extern island_record *islands;
extern int islands_count;

void islands_allocate(int count);
void islands_free();

void continents_number();
void continent_flood(int x, int y, int number);
void start_isles_setup();
void start_positions_create();
