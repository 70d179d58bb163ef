// Random draws for the tests that need particular ones. Right after
// rand_seed the low bits follow the seed's simple pattern (small ranges
// repeat), so a test either mixes the generator first or scripts the
// results of its next draws.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "rand.h"

inline void rand_seed_mixed(uint32_t seed)
{
  rand_seed(seed);
  for (int i = 0; i < 1000; i++) {
    rand_next(2);
  }
}

// The generator's next draws return these numbers (each below the range
// it is drawn from; at most 24 of them); later ones are whatever the state
// holds.
inline void rand_script(const std::vector<uint32_t> &draws)
{
  rand_seed_mixed(11);
  rand_state_record state = rand_get_state();
  state.j = 0;
  state.k = 31;
  state.x = RAND_STATE_WORDS - 1;
  for (size_t i = 0; i < draws.size(); i++) {
    state.v[i] = draws[i];
    state.v[31 + i] = 0;
  }
  rand_set_state(state);
}

// How many draws took the generator from that state to the present one;
// -1 beyond 10000.
inline int rand_draws_since(const rand_state_record &before)
{
  rand_state_record now = rand_get_state();
  rand_set_state(before);
  for (int n = 0; n < 10000; n++) {
    rand_state_record step = rand_get_state();
    if (memcmp(&step, &now, sizeof(step)) == 0) {
      return n;
    }
    rand_next(2);
  }
  return -1;
}
