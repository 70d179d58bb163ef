// The island generators 2, 3 and 4: islands grown as blobs in a scratch
// mask, dropped at free spots of an all-ocean map at least one ocean tile
// away from other land, numbered as continents of their own and given
// terrain by shares. Each records in `islands` how many players should
// start on it.
#pragma once

void map_generator_2();
void map_generator_3();
void map_generator_4();

// The parts, for the generators above and their tests.
void island_generator_setup();
// The number of tiles placed (0: none, the island was not made).
int island_build(int size, int starters);
int createisland(int size);
int island_place();
bool tile_near_pole(int x, int y);
