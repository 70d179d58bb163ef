#include "aibarbarian.h"

#include "aiops.h"
#include "aiunit.h"
#include "game.h"
#include "map.h"
#include "player.h"
#include "rand.h"
#include "settlers.h"
#include "unit.h"
#include "unittype.h"

namespace {

// An enemy farther than this is none at all.
constexpr int ENEMY_COST_LIMIT = 1000000;
// A leader alone on the coast escapes at one draw in this many.
constexpr uint32_t ESCAPE_CHANCE = 3;

int land_cost_at(int x, int y)
{
  return warmap.cost[x][y];
}

// The nearest of the leader's own land units on its continent, by the
// leader's land warmap; none when none can be reached.
unit *own_unit_nearest(player *pplayer, const unit *leader, int continent)
{
  unit *best = nullptr;
  int best_cost = WARMAP_UNREACHED;
  for (unit *punit : genlist_items<unit>(&pplayer->units)) {
    if (punit == leader || !is_ground_unit(punit)
        || unit_type_has_role(punit->type, L_BARBARIAN_LEADER)
        || tile_continent_at(punit->x, punit->y) != continent) {
      continue;
    }
    int cost = land_cost_at(punit->x, punit->y);
    if (cost < best_cost) {
      best_cost = cost;
      best = punit;
    }
  }
  return best;
}

// The other players' military land unit on the continent that reaches the
// leader soonest: its warmap cost less what it moves in a turn.
unit *enemy_nearest(const player *pplayer, int continent)
{
  unit *best = nullptr;
  int best_cost = ENEMY_COST_LIMIT;
  for (int p = 0; p < game.nplayers; p++) {
    if (p == pplayer->player_no) {
      continue;
    }
    for (unit *punit : genlist_items<unit>(&game.players[p].units)) {
      if (!is_ground_unit(punit) || !unit_is_military(punit)
          || tile_continent_at(punit->x, punit->y) != continent) {
        continue;
      }
      int cost = land_cost_at(punit->x, punit->y) - unit_moves_per_turn(punit);
      if (cost < best_cost) {
        best_cost = cost;
        best = punit;
      }
    }
  }
  return best;
}

bool leader_escapes(const unit *leader)
{
  return tile_on_coast(leader->x, leader->y) && leader->fuel == 0
         && rand_next(ESCAPE_CHANCE) == 0;
}

// Step by step to the square around the leader that the enemy reaches
// latest, never back to one it reaches sooner than a square already met.
void leader_flee(player *pplayer, unit *leader, unit *enemy)
{
  int id = leader->id;
  int highest = -1;
  for (;;) {
    // Each step's path search overwrites the tables: the enemy's are built
    // again (or still cached) before every choice.
    warmap_build(nullptr, enemy);
    int best_x = -1;
    int best_y = -1;
    for (int dy = -1; dy <= 1; dy++) {
      int y = leader->y + dy;
      if (!map_row_valid(y)) {
        continue;
      }
      for (int dx = -1; dx <= 1; dx++) {
        int x = map_wrap_x(leader->x + dx);
        bool here = dx == 0 && dy == 0;
        int cost = land_cost_at(x, y);
        if (cost > highest && (here || unit_can_move_with_notify(leader, x, y, false))) {
          highest = cost;
          best_x = x;
          best_y = y;
        }
      }
    }
    if (best_x < 0 || map_same_tile(best_x, best_y, leader->x, leader->y)) {
      unit_request_activity(leader, ACTIVITY_IDLE);
      return;
    }
    int old_x = leader->x;
    int old_y = leader->y;
    set_unit_goto(pplayer, leader, best_x, best_y);
    leader = player_unit_by_id(pplayer, id);
    if (!leader || map_same_tile(old_x, old_y, leader->x, leader->y) || leader->moves_left <= 0) {
      return;
    }
  }
}

}  // namespace

void barbarian_leader_step(player *pplayer, unit *leader)
{
  const tile *ptile = map_tile_at(leader->x, leader->y);
  bool on_land = ptile->terrain != T_OCEAN;
  if (leader->moves_left <= 0 || (on_land && unit_list_count(&ptile->units) > 1)) {
    unit_request_activity(leader, ACTIVITY_SENTRY);
    return;
  }
  int continent = tile_continent_at(leader->x, leader->y);
  warmap_build(nullptr, leader);
  if (unit *company = own_unit_nearest(pplayer, leader, continent)) {
    if (!map_same_tile(company->x, company->y, leader->x, leader->y)) {
      int id = leader->id;
      set_unit_goto(pplayer, leader, company->x, company->y);
      if (unit *walker = player_unit_by_id(pplayer, id)) {
        unit_request_activity(walker, ACTIVITY_IDLE);
      }
      return;
    }
  }
  unit *enemy = enemy_nearest(pplayer, continent);
  if (leader_escapes(leader)) {
    unit_wipe(leader);
    return;
  }
  if (!enemy) {
    unit_request_activity(leader, ACTIVITY_IDLE);
    return;
  }
  leader_flee(pplayer, leader, enemy);
}
