/*
 * Keeps one global generator state that must be seeded or restored before the first draw; copying
 * it out and back in resumes the sequence at the same point.
 */
#include "rand.h"

#include <cassert>

#include "log.h"

namespace {

rand_state_record rand_state = {};

bool rand_index_valid(int index)
{
  return index >= 0 && index < RAND_STATE_WORDS;
}

}  // namespace

void rand_seed(uint32_t seed)
{
  rand_state.v[0] = seed;
  for (int i = 1; i < RAND_STATE_WORDS; i++) {
    rand_state.v[i] = 3 * rand_state.v[i - 1] + 257;
  }
  rand_state.j = 0;
  rand_state.k = 31;
  rand_state.x = 55;
  rand_state.is_init = 1;
}

// The sum is taken before the indexes move, since x then lands on the oldest word and overwrites
// it. After seeding, the first draw adds v[0] and v[31] and stores into v[0]. All three indexes
// step together, which keeps the lags constant.
uint32_t rand_next(uint32_t size)
{
  assert(size);
  assert(rand_state.is_init);
  uint32_t sum = rand_state.v[rand_state.j] + rand_state.v[rand_state.k];
  rand_state.x = (rand_state.x + 1) % RAND_STATE_WORDS;
  rand_state.j = (rand_state.j + 1) % RAND_STATE_WORDS;
  rand_state.k = (rand_state.k + 1) % RAND_STATE_WORDS;
  rand_state.v[rand_state.x] = sum;
  return sum % size;
}

int rand_is_seeded()
{
  return rand_state.is_init;
}

rand_state_record rand_get_state()
{
  return rand_state;
}

void rand_set_state(const rand_state_record &state)
{
  if (!rand_index_valid(state.j) || !rand_index_valid(state.k)
      || !rand_index_valid(state.x)) {
    log_message(LOG_FATAL,
                "Random state indexes out of range (j %d, k %d, x %d; each must be 0 to %d).",
                state.j, state.k, state.x, RAND_STATE_WORDS - 1);
    fatal_exit();
  }
  rand_state = state;
}
