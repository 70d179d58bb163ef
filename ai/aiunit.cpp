#include "aiunit.h"

#include <algorithm>

#include "aiops.h"
#include "aisteps.h"
#include "city.h"
#include "game.h"
#include "log.h"
#include "map.h"
#include "mem.h"
#include "player.h"
#include "rand.h"
#include "settlers.h"
#include "unit.h"
#include "unittype.h"

namespace {

// Barbarian units left idle go at this draw of 100 or above it.
constexpr uint32_t BARBARIAN_IDLE_REMOVAL_ABOVE = 90;
// The square around an idle barbarian where an enemy keeps it busy.
constexpr int BARBARIAN_WATCH_RADIUS = 3;

bool city_qualifies(const city *pcity, const player *pplayer, int continent)
{
  if (continent != 0 && tile_continent_at(pcity->x, pcity->y) != continent) {
    return false;
  }
  return !pplayer || (tile_known_mask(pcity->x, pcity->y) & (1u << pplayer->player_no));
}

bool enemy_on_square(const player *owner, const tile *ptile)
{
  if (ptile->city && players_hostile(owner, city_owner_player(ptile->city))) {
    return true;
  }
  for (unit *other : genlist_items<unit>(const_cast<genlist *>(&ptile->units))) {
    if (players_hostile(owner, unit_owner_player(other))) {
      return true;
    }
  }
  return false;
}

// The barbarian's step ends here: an idle unit may go, and a non-military
// one other than a leader has nothing to do.
bool barbarian_step_ends(unit *punit)
{
  if (barbarian_unit_idle(punit) && rand_next(100) > BARBARIAN_IDLE_REMOVAL_ABOVE) {
    unit_wipe(punit);
    return true;
  }
  if (unit_has_flag(punit, F_NONMIL)
      && !unit_type_has_role(punit->type, L_BARBARIAN_LEADER)) {
    log_message(LOG_VERBOSE, "Barbarians picked up non-military unit.");
    return true;
  }
  return false;
}

}  // namespace

void unit_id_snapshot_take(unit_id_snapshot *snapshot, genlist *units)
{
  int n = genlist_count(units);
  snapshot->count = n;
  if (n == 0) {
    return;
  }
  if (n > snapshot->capacity) {
    snapshot->ids = static_cast<int *>(QEL_REALLOC(snapshot->ids, n * sizeof(int)));
    snapshot->capacity = n;
  }
  int i = 0;
  for (unit *punit : genlist_items<unit>(units)) {
    snapshot->ids[i++] = punit->id;
  }
}

void ai_unit_step(player *pplayer, unit *punit)
{
  if (player_is_barbarian(pplayer) && barbarian_step_ends(punit)) {
    return;
  }
  const unit_type *type = unit_type_of(punit->type);
  if (unit_has_flag(punit, F_DIPLOMAT) || unit_has_flag(punit, F_SPY)) {
    ai_steps.diplomat_step(pplayer, punit);
  } else if (unit_has_flag(punit, F_SETTLERS) || unit_has_flag(punit, F_CITIES)) {
    // The work itself is chosen in the settlers pass.
    if (punit->moves_left > 0) {
      settler_set_auto_mode(pplayer, punit);
    }
  } else if (unit_has_flag(punit, F_CARAVAN)) {
    ai_steps.caravan_step(pplayer, punit);
  } else if (unit_type_has_role(punit->type, L_BARBARIAN_LEADER)) {
    ai_steps.barbarian_leader_step(pplayer, punit);
  } else if (type->transport_cap > 0) {
    ai_steps.ferry_step(pplayer, punit);
  } else if (!unit_has_flag(punit, F_NONMIL)) {
    if (punit->moves_left > 0) {
      ai_steps.military_unit_step(pplayer, punit);
    }
  } else if (punit->moves_left > 0) {
    ai_steps.unit_explore_step(pplayer, punit);
  }
}

int barbarian_unit_idle(unit *punit)
{
  // New barbarian units are given a few turns to find something to do.
  if (punit->fuel > 0) {
    punit->fuel--;
    return 0;
  }
  const player *owner = unit_owner_player(punit);
  const city *here = map_tile_at(punit->x, punit->y)->city;
  if (here && players_in_alliance(owner, city_owner_player(here))) {
    return 0;
  }
  for (int dy = -BARBARIAN_WATCH_RADIUS; dy <= BARBARIAN_WATCH_RADIUS; dy++) {
    if (!map_row_valid(punit->y + dy)) {
      continue;
    }
    for (int dx = -BARBARIAN_WATCH_RADIUS; dx <= BARBARIAN_WATCH_RADIUS; dx++) {
      if (enemy_on_square(owner, map_tile_at(map_wrap_x(punit->x + dx), punit->y + dy))) {
        return 0;
      }
    }
  }
  return 1;
}

// Placeholder until the computer players' military units are built: the
// unit stays as it is.
void military_unit_step(player *, unit *)
{
}

// Placeholder until the computer players' ferries are built: the boat
// stays as it is.
void ferry_step(player *, unit *)
{
}

// Placeholder until the computer players' military units are built: no
// step is found possible.
int unit_move_test(unit *, int, int, int, int)
{
  return 0;
}

// Placeholder until the explorers are built: nothing is left to explore.
int unit_explore_step(player *, unit *)
{
  return 0;
}

// Placeholder until the computer players' military units are built: no
// landing square is found.
int invasion_landing_find(const unit *, int, int, int *, int *)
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
