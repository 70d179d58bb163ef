// The one random sequence of the process: an additive lagged-Fibonacci
// generator whose whole state is small and explicit, so that saved games
// continue the same sequence and the map generator can draw from its own
// seed and hand the game's sequence back untouched.
#pragma once

#include <cstdint>

#define RAND_STATE_WORDS 56

struct rand_state_record {
  uint32_t v[RAND_STATE_WORDS];
  int j, k;     // the two lag indexes
  int x;        // the slot written next
  int is_init;  // 1 once seeded or restored
};

void rand_seed(uint32_t seed);
// A number in 0 .. size - 1; 0xFFFFFFFF asks for the full range.
uint32_t rand_next(uint32_t size);
int rand_is_seeded();
rand_state_record rand_get_state();
// Restores a saved state; indexes outside 0 .. 55 are fatal, since the
// state comes from saved games.
void rand_set_state(const rand_state_record &state);
