#include "aidiplomat.h"

#include "aiops.h"
#include "city.h"
#include "game.h"
#include "map.h"
#include "packets_request.h"
#include "player.h"
#include "settlers.h"
#include "unit.h"

namespace {

// The handicap under which a player sees only the squares it knows.
constexpr int HANDICAP_KNOWN_MAP = 512;

int gold_to_spare(const player *pplayer)
{
  return pplayer->economic.gold - pplayer->ai.expense;
}

void diplomat_request(player *pplayer, const unit *punit, int action, int target_id, int value)
{
  diplomat_action_packet request{};
  request.action_type = action;
  request.diplomat_id = punit->id;
  request.target_id = target_id;
  request.value = value;
  handle_diplomat_request(pplayer, &request);
}

void home_city_make(player *pplayer, const unit *punit, const city *pcity)
{
  unit_request_packet request{};
  request.unit_id = punit->id;
  request.city_id = pcity->id;
  handle_unit_change_homecity(pplayer, &request);
}

// The first square around the city where a unit could be bribed: 1 when
// that unit was affordable and the bribe was asked for.
bool bribe_next_to_city(player *pplayer, unit *punit, const city *pcity)
{
  for (int dir = 0; dir < 8; dir++) {
    int x = map_wrap_x(pcity->x + DIR_DX[dir]);
    int y = pcity->y + DIR_DY[dir];
    if (!map_row_valid(y) || !diplomat_action_possible(punit, ACTION_BRIBE_UNIT, x, y)) {
      continue;
    }
    unit *victim = unit_list_item_at(&map_tile_at(x, y)->units, 0);
    victim->bribe_cost = unit_bribe_price(victim);
    if (victim->bribe_cost >= gold_to_spare(pplayer)) {
      return false;
    }
    diplomat_request(pplayer, punit, ACTION_BRIBE_UNIT, victim->id, 0);
    return true;
  }
  return false;
}

// What a revolt in the city would cost the player: half for a city the
// player founded.
int incite_cost_for(const player *pplayer, const city *pcity)
{
  int cost = city_incite_price(pcity);
  return pcity->original == pplayer->player_no ? cost / 2 : cost;
}

bool worth_a_visit(const player *pplayer, const unit *punit, const city *pcity)
{
  const player *owner = city_owner_player(pcity);
  return (!player_embassy_with(pplayer, owner) && !punit->foul) || pcity->steal == 0
         || incite_cost_for(pplayer, pcity) < gold_to_spare(pplayer);
}

bool holds_no_diplomat(const player *, const unit *, const city *pcity)
{
  return tile_diplomat_count(pcity->x, pcity->y) == 0;
}

// The nearest city of another player on the unit's continent that the
// player may look at and that passes the test; the first of a tie.
template <typename Test>
city *foreign_city_nearest(const player *pplayer, const unit *punit, Test test)
{
  int continent = tile_continent_at(punit->x, punit->y);
  bool known_only = ai_handicap_bits(pplayer, HANDICAP_KNOWN_MAP) != 0;
  city *best = nullptr;
  int best_dist = 0;
  for (int p = 0; p < game.nplayers; p++) {
    if (p == pplayer->player_no) {
      continue;
    }
    for (city *pcity : genlist_items<city>(&game.players[p].cities)) {
      if (tile_continent_at(pcity->x, pcity->y) != continent
          || (known_only && !(tile_known_mask(pcity->x, pcity->y) & (1u << pplayer->player_no)))) {
        continue;
      }
      int dist = map_step_dist(punit->x, punit->y, pcity->x, pcity->y);
      if ((!best || dist < best_dist) && test(pplayer, punit, pcity)) {
        best = pcity;
        best_dist = dist;
      }
    }
  }
  return best;
}

// Next to the city: an embassy first, then an advance, then a revolt.
void act_on_city(player *pplayer, unit *punit, const city *pcity)
{
  int action = -1;
  int value = 0;
  if (!punit->foul && diplomat_action_possible(punit, ACTION_EMBASSY, pcity->x, pcity->y)) {
    action = ACTION_EMBASSY;
  } else if (pcity->steal == 0
             && diplomat_action_possible(punit, ACTION_STEAL_TECH, pcity->x, pcity->y)) {
    action = ACTION_STEAL_TECH;
    // An advance of the thief's luck.
    value = game.num_tech_types;
  } else if (diplomat_action_possible(punit, ACTION_INCITE, pcity->x, pcity->y)) {
    action = ACTION_INCITE;
  }
  if (action >= 0) {
    diplomat_request(pplayer, punit, action, pcity->id, value);
  }
}

}  // namespace

void diplomat_step(player *pplayer, unit *punit)
{
  if (punit->activity != ACTIVITY_IDLE) {
    unit_request_activity(punit, ACTIVITY_IDLE);
  }
  if (city *here = map_tile_at(punit->x, punit->y)->city) {
    // A city keeps one diplomat as its guard against others' diplomats.
    if (tile_diplomat_count(punit->x, punit->y) == 1) {
      if (punit->homecity != here->id) {
        home_city_make(pplayer, punit, here);
      }
      return;
    }
    if (bribe_next_to_city(pplayer, punit, here)) {
      return;
    }
  }
  city *target = foreign_city_nearest(pplayer, punit, worth_a_visit);
  if (!target) {
    target = foreign_city_nearest(pplayer, punit, holds_no_diplomat);
  }
  if (!target) {
    return;
  }
  int id = punit->id;
  int target_id = target->id;
  if (map_step_dist(punit->x, punit->y, target->x, target->y) == 1) {
    act_on_city(pplayer, punit, target);
    punit = player_unit_by_id(pplayer, id);
    // An incited city changes hands under a new id.
    target = city_lookup_id(target_id);
    if (!punit || !target) {
      return;
    }
  }
  set_unit_goto(pplayer, punit, target->x, target->y);
}
