#include "aiunit.h"

#include <algorithm>

#include "city.h"
#include "game.h"
#include "map.h"
#include "shared.h"
#include "unit.h"
#include "unittype.h"

namespace {

long long veteran_factor(const unit *punit)
{
  return punit->veteran ? 15 : 10;
}

bool city_qualifies(const city *pcity, const player *pplayer, int continent)
{
  if (continent != 0 && tile_continent_at(pcity->x, pcity->y) != continent) {
    return false;
  }
  return !pplayer || (tile_known_mask(pcity->x, pcity->y) & (1u << pplayer->player_no));
}

}  // namespace

// Placeholder until the computer players' explorers are built: nothing is
// left to explore.
int unit_explore_step(player *, unit *)
{
  return 0;
}

city *nearest_city_find(player *pplayer, int x, int y, int everywhere, int exclude)
{
  int continent = everywhere ? 0 : tile_continent_at(x, y);
  int best_dist = std::max(map.ysize, map.xsize / 2);
  city *best = nullptr;
  for (int p = 0; p < game.nplayers; p++) {
    if (exclude && pplayer && &game.players[p] == pplayer) {
      continue;
    }
    for (city *pcity : genlist_items<city>(&game.players[p].cities)) {
      int dist = map_step_dist(x, y, pcity->x, pcity->y);
      if (dist < best_dist && city_qualifies(pcity, pplayer, continent)) {
        best_dist = dist;
        best = pcity;
      }
    }
  }
  return best;
}

// In 64 bits: ruleset strengths and hit points have no upper bound that
// keeps the products within an int.
int unit_attack_rating_basic(const unit *punit)
{
  const unit_type *type = unit_type_of(punit->type);
  long long rating = static_cast<long long>(type->attack) * type->firepower * punit->hp
                     * veteran_factor(punit) / 30;
  return clamp_to_int(rating);
}

int unit_defense_rating_basic(const unit *punit)
{
  const unit_type *type = unit_type_of(punit->type);
  long long rating = static_cast<long long>(type->defense) * punit->hp * veteran_factor(punit)
                     / 30;
  return clamp_to_int(rating * rating);
}
