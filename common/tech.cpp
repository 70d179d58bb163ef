#include "tech.h"

#include <cassert>

#include "game.h"

advance advances[A_LAST];

bool tech_is_valid(int tech)
{
  return tech >= 0 && tech < game.num_tech_types && tech < A_LAST
         && advances[tech].req1 != A_LAST && advances[tech].req2 != A_LAST;
}

int tech_state_of(const player *pplayer, int tech)
{
  if (!tech_is_valid(tech)) {
    return TECH_UNKNOWN;
  }
  return pplayer->invs[tech];
}

int tech_state_set(player *pplayer, int tech, int state)
{
  assert(tech >= 0 && tech < A_LAST);
  int old = pplayer->invs[tech];
  pplayer->invs[tech] = static_cast<unsigned char>(state);
  if (old != state && state == TECH_KNOWN) {
    game.tech_holder_counts[tech]++;
  }
  return old;
}

bool tech_has_flag(int tech, int flag)
{
  assert(flag>=0 && flag<TF_LAST);
  if (tech < 0 || tech >= A_LAST) {
    return false;
  }
  return (advances[tech].flags & (1 << flag)) != 0;
}
