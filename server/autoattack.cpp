/*
 * Sends computer-controlled military units out of cities to strike enemies nearby and brings them
 * back. For each player the cities with an attack option go first: each eligible unit there picks
 * a target, goes to it and is ordered home. After that, units still on a goto with full moves
 * continue it. A goto can destroy units, so the passes hold ids, look each one up again before
 * use, and share one scratch vector as a stack.
 */
#include "autoattack.h"

#include <vector>

#include "city.h"
#include "combat.h"
#include "events.h"
#include "game.h"
#include "gotohand.h"
#include "log.h"
#include "map.h"
#include "player.h"
#include "plrhand.h"
#include "srv_turn.h"
#include "timing.h"
#include "unit.h"
#include "unithand.h"
#include "unittools.h"
#include "unittype.h"

namespace {

// Bits 0..3 of city_options: attack land, sea, helicopter, air units.
constexpr int AUTO_ATTACK_BITS = 0xf;

// Kept between runs and handed back to timer_renew_start each time, so one timer serves every
// pass.
timer *auto_attack_timer;

// Lists the pass walks are copied as ids first: an attack may remove any
// unit of the list, not only the one attacking.
std::vector<int> unit_ids_scratch;

// Move types count from 1 and option bits from 0: LAND_MOVING tests bit 0, AIR_MOVING bit 3.
// MOVETYPE_NONE must not get here, as the shift would be negative.
bool city_attacks_move_type(const city *pcity, int move_type)
{
  return pcity->city_options & (1 << (move_type - 1));
}

// Higher is the more wanted target. Defense 2 with 9 hit points gives 2 + 4 = 6, and a transporter
// of the same strength 7.
int target_value(const unit *enemy)
{
  const unit_type *type = unit_type_at(enemy->type);
  return type->defense + enemy->hp / 2 + (type->transport_cap > 0 ? 1 : 0);
}

// The 1.5 x of the rule, in integers.
bool enemy_too_tough(const unit *enemy, const unit *punit)
{
  // Against attack 4 the limit is 12: defense 6 gives 12 and is still accepted, defense 7 gives 14
  // and is too tough.
  return 2LL * unit_type_at(enemy->type)->defense > 3LL * unit_type_at(punit->type)->attack;
}

// The target is stored before the info goes out, so the packet and the run both see it. The unit
// may no longer exist on return, so callers must look it up again by id.
void goto_order_run(player *pplayer, unit *punit, int x, int y)
{
  unit_set_activity(punit, ACTIVITY_GOTO);
  punit->goto_x = x;
  punit->goto_y = y;
  unit_info_send(nullptr, punit);
  unit_goto_run(pplayer, punit, 0);
}

bool unit_in_city_square(int id, const city *pcity)
{
  return unit_list_by_id(&map_tile_at(pcity->x, pcity->y)->units, id) != nullptr;
}

// The ids of the units in the list, in list order, into the scratch
// vector from `from` on.
void unit_ids_collect(genlist *units, size_t from)
{
  // Cuts off whatever lies behind `from` but keeps the ids before it, which belong to a pass still
  // running further out.
  unit_ids_scratch.resize(from);
  for (const unit *punit : genlist_items<unit>(units)) {
    unit_ids_scratch.push_back(punit->id);
  }
}

bool unit_eligible_in_city(const player *pplayer, const unit *punit)
{
  // Only the city owner's own units: an ally's unit is not this player's
  // to send.
  return punit->owner == pplayer->player_no && punit->ai.control
         && punit->activity == ACTIVITY_IDLE && unit_is_military(punit);
}

// Full moves are required, so a unit that has already spent some this turn, for instance in the
// city pass, is not run again.
bool unit_continues_goto(const unit *punit)
{
  return punit->ai.control && unit_is_military(punit) && punit->activity == ACTIVITY_GOTO
         && punit->moves_left == unit_moves_per_turn(punit);
}

}  // namespace

void auto_attack_all_players()
{
  auto_attack_timer = timer_renew_start(auto_attack_timer, TIMER_KIND_CPU, TIMER_USE_ACTIVE);
  for (int i = 0; i < game.nplayers; i++) {
    // An empty entry in the shuffled order falls back to the player in slot i.
    player *pplayer = shuffled_players[i] ? shuffled_players[i] : &game.players[i];
    auto_attack_player(pplayer);
  }
  if (timer_is_active(auto_attack_timer)) {
    log_message(LOG_VERBOSE, "autoattack consumed %g milliseconds.",
                1000.0 * timer_read_seconds(auto_attack_timer));
  }
}

void auto_attack_player(player *pplayer)
{
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    if ((pcity->city_options & AUTO_ATTACK_BITS) && pcity->anarchy == 0) {
      auto_attack_city_units(pplayer, pcity);
    }
  }
  // The pass remembers where its ids begin, walks them by index, since growth may move the
  // vector's storage, and cuts back to `first` at the end.
  size_t first = unit_ids_scratch.size();
  unit_ids_collect(&pplayer->units, first);
  size_t last = unit_ids_scratch.size();
  for (size_t i = first; i < last; i++) {
    // Searches only this player's units, so an id that has been destroyed or has left the player
    // since the copy is skipped.
    unit *punit = player_unit_by_id(pplayer, unit_ids_scratch[i]);
    if (punit && unit_continues_goto(punit)) {
      unit_goto_run(pplayer, punit, 0);
    }
  }
  unit_ids_scratch.resize(first);
}

void auto_attack_city_units(player *pplayer, city *pcity)
{
  size_t first = unit_ids_scratch.size();
  unit_ids_collect(&map_tile_at(pcity->x, pcity->y)->units, first);
  size_t last = unit_ids_scratch.size();
  for (size_t i = first; i < last; i++) {
    unit *punit = unit_lookup_id(unit_ids_scratch[i]);
    // Tested again for each unit just before its turn, because an earlier attack may have removed
    // it, moved it or changed its activity.
    if (punit && unit_in_city_square(punit->id, pcity) && unit_eligible_in_city(pplayer, punit)) {
      auto_attack_with_unit(pplayer, pcity, punit);
    }
  }
  unit_ids_scratch.resize(first);
}

// Half the moves are kept for the way home, except for F_ONEATTACK units, which may spend them
// all. With 12 left the reach is 6 or 12, and it is never below SINGLE_MOVE.
int auto_attack_reach(const unit *punit)
{
  int reach = unit_has_flag(punit, F_ONEATTACK) ? punit->moves_left : punit->moves_left / 2;
  return reach < SINGLE_MOVE ? SINGLE_MOVE : reach;
}

// Scans the square of `reach` around the unit and keeps the candidate with the highest
// target_value, or returns null. The square is only the outer bound; the move cost, tested against
// the same number, decides what is reachable.
unit *auto_attack_choose_target(player *pplayer, city *pcity, unit *punit)
{
  int reach = auto_attack_reach(punit);
  unit *best = nullptr;
  int best_value = 0;
  for (int dx = -reach; dx <= reach; dx++) {
    int x = map_wrap_x(punit->x + dx);
    for (int dy = -reach; dy <= reach; dy++) {
      int y = punit->y + dy;
      if ((dx == 0 && dy == 0) || !map_row_valid(y)) {
        continue;
      }
      const tile *ptile = map_tile_at(x, y);
      // Squares with a city are passed over, so only enemies in the open are attacked. These cheap
      // tests spare the defender search and the warmap for most squares.
      if (ptile->city || unit_list_count(&ptile->units) == 0
          || !tile_has_enemy_units(ptile, pplayer->player_no)) {
        continue;
      }
      // The best defender stands for the whole stack: its move type has to be among the city's
      // options, and its value ranks the square.
      unit *candidate = tile_best_defender(pplayer, punit, x, y);
      if (!candidate || !city_attacks_move_type(pcity, unit_type_at(candidate->type)->move_type)
          || warmap_move_cost(pplayer, punit, x, y) > reach) {
        continue;
      }
      // On equal values the later square in the scan wins.
      int value = target_value(candidate);
      if (!best || value >= best_value) {
        best = candidate;
        best_value = value;
      }
    }
  }
  // Only the winner of the scan is tested, so a too tough one ends the search even if a weaker
  // target was in reach. Clearing ai.control makes unit_eligible_in_city refuse the unit until
  // control is given back.
  if (best && enemy_too_tough(best, punit)) {
    player_notify_at(pplayer, punit->x, punit->y, E_NOEVENT,
                     "Game: Auto-Attack: %s's %s found a too tough enemy (%s)", pcity->name,
                     unit_type_at(punit->type)->name, unit_type_at(best->type)->name);
    punit->ai.control = 0;
    unit_request_activity(punit, ACTIVITY_IDLE);
    return nullptr;
  }
  return best;
}

void auto_attack_with_unit(player *pplayer, city *pcity, unit *punit)
{
  int id = punit->id;
  unit *enemy = auto_attack_choose_target(pplayer, pcity, punit);
  if (!enemy) {
    return;
  }
  // Sent before the attack, while the enemy is sure to exist and its name and position can still
  // be read.
  player_notify_at(pplayer, enemy->x, enemy->y, E_NOEVENT,
                   "Game: Auto-Attack: %s's %s attacking %s's %s", pcity->name,
                   unit_type_at(punit->type)->name, unit_owner_player(enemy)->name,
                   unit_type_at(enemy->type)->name);
  goto_order_run(pplayer, punit, enemy->x, enemy->y);
  punit = unit_lookup_id(id);
  if (!punit) {
    return;
  }
  // The way home is ordered whatever the attack achieved, as long as the unit survived it.
  goto_order_run(pplayer, punit, pcity->x, pcity->y);
  punit = unit_lookup_id(id);
  // Only a unit that is back goes idle, which makes it eligible for the next pass. One still on
  // its way keeps its goto, and auto_attack_player resumes it once it has full moves.
  if (punit && unit_in_city_square(id, pcity)) {
    unit_request_activity(punit, ACTIVITY_IDLE);
  }
}
