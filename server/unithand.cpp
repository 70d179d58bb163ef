#include "unithand.h"

#include "aiunit.h"
#include "city.h"
#include "citytools.h"
#include "diplomats.h"
#include "game.h"
#include "map.h"
#include "packets_request.h"
#include "player.h"
#include "shared.h"
#include "unit.h"
#include "unittools.h"
#include "unittype.h"

namespace {

// Pillaging what the stopped pillager's target stood on makes no sense
// once the target stays.
void prerequisite_pillagers_stop(const unit *punit, int old_target)
{
  int prerequisite = infrastructure_prerequisites(old_target);
  if (prerequisite == 0) {
    return;
  }
  for (unit *other : genlist_items<unit>(&map_tile_at(punit->x, punit->y)->units)) {
    if (other->activity == ACTIVITY_PILLAGE && other->activity_target == prerequisite) {
      unit_set_activity(other, ACTIVITY_IDLE);
      unit_info_send(nullptr, other);
    }
  }
}

}  // namespace

// Placeholder until the unit requests are built: no trade route opens.
int handle_unit_establish_trade(player *, int, int)
{
  return 0;
}

void unit_request_activity_targeted(unit *punit, int activity, int target, bool select)
{
  if (!unit_activity_allowed_on(punit, activity, target)) {
    return;
  }
  int old_activity = punit->activity;
  int old_target = punit->activity_target;
  unit_set_activity_on(punit, activity, target);
  unit_info_send_to(nullptr, punit, punit->x, punit->y, false, select);
  unit_activity_begin(punit, old_activity, old_target);
}

void unit_request_activity(unit *punit, int activity)
{
  unit_request_activity_targeted(punit, activity, 0, false);
}

void unit_activity_begin(unit *punit, int old_activity, int old_target)
{
  if (punit->activity == ACTIVITY_EXPLORE && punit->moves_left > 0) {
    int id = punit->id;
    // The explorer may die on the way.
    if (unit_explore_step(unit_owner_player(punit), punit)) {
      if (unit *again = unit_lookup_id(id)) {
        again->activity = ACTIVITY_EXPLORE;
        unit_info_send(nullptr, again);
      }
    }
  } else if (punit->activity == ACTIVITY_IDLE && old_activity == ACTIVITY_PILLAGE) {
    prerequisite_pillagers_stop(punit, old_target);
  }
}

void unit_disband_in_city(player *pplayer, const unit_request_packet *packet,
                          genlist_cursor *cursor)
{
  unit *punit = player_unit_by_id(pplayer, packet->unit_id);
  if (!punit) {
    return;
  }
  city *pcity = map_tile_at(punit->x, punit->y)->city;
  if (pcity) {
    pcity->shield_stock = clamp_to_int(static_cast<long long>(pcity->shield_stock)
                                       + unit_type_shield_price(punit->type) / 2);
    city_info_send(pplayer, pcity);
  }
  unit_wipe_in_loop(punit, cursor);
}

void handle_unit_disband(player *pplayer, const unit_request_packet *packet)
{
  unit_disband_in_city(pplayer, packet, nullptr);
}

namespace {

void diplomat_city_action(player *pplayer, unit *pdiplomat, city *pcity,
                          const diplomat_action_packet *packet)
{
  switch (packet->action_type) {
  case ACTION_EMBASSY:
    diplomat_embassy_action(pplayer, pdiplomat, pcity);
    break;
  case ACTION_SABOTAGE:
    // The value is the improvement plus one, so that 0 asks for the
    // production.
    diplomat_sabotage_action(pplayer, pdiplomat, pcity, packet->value - 1);
    break;
  case ACTION_STEAL_TECH:
    diplomat_steal_action(pplayer, pdiplomat, pcity, packet->value);
    break;
  case ACTION_INCITE:
    diplomat_incite(pplayer, pdiplomat, pcity);
    break;
  case ACTION_POISON:
    spy_poison_action(pplayer, pdiplomat, pcity);
    break;
  case ACTION_INVESTIGATE:
    diplomat_investigate_action(pplayer, pdiplomat, pcity);
    break;
  case ACTION_SABOTAGE_LIST:
    spy_sabotage_list_send(pplayer, pdiplomat, pcity);
    break;
  }
}

}  // namespace

void handle_diplomat_request(player *pplayer, const diplomat_action_packet *packet)
{
  unit *pdiplomat = player_unit_by_id(pplayer, packet->diplomat_id);
  if (!pdiplomat || !unit_has_flag(pdiplomat, F_DIPLOMAT) || pdiplomat->moves_left <= 0) {
    return;
  }
  int action = packet->action_type;
  // Cities and units share one space of ids.
  if (action == ACTION_BRIBE_UNIT || action == ACTION_SABOTAGE_UNIT) {
    unit *victim = unit_lookup_id(packet->target_id);
    if (!victim || !diplomat_action_possible(pdiplomat, action, victim->x, victim->y)) {
      return;
    }
    if (action == ACTION_BRIBE_UNIT) {
      diplomat_bribe(pplayer, pdiplomat, victim);
    } else {
      spy_sabotage_unit_action(pplayer, pdiplomat, victim);
    }
    return;
  }
  city *pcity = city_lookup_id(packet->target_id);
  if (pcity && action >= ACTION_EMBASSY && action <= ACTION_SABOTAGE_LIST
      && diplomat_action_possible(pdiplomat, action, pcity->x, pcity->y)) {
    diplomat_city_action(pplayer, pdiplomat, pcity, packet);
  }
}
