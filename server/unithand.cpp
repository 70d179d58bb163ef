#include "unithand.h"

#include <cstdlib>

#include "aiunit.h"
#include "city.h"
#include "citytools.h"
#include "cityworkers.h"
#include "diplomats.h"
#include "events.h"
#include "game.h"
#include "gotohand.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "packets_request.h"
#include "player.h"
#include "plrhand.h"
#include "shared.h"
#include "tech.h"
#include "unit.h"
#include "unitmove.h"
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

// Why the settler cannot join the city, as the player is told.
void unit_join_refusal_notify(player *pplayer, const city *pcity, const char *type_name)
{
  if (pcity->size > game.add_to_size_limit) {
    player_notify(pplayer, "Game: %s is too big to add %s.", pcity->name, type_name);
    return;
  }
  const int growth_buildings[][2] = {{B_AQUEDUCT, game.aqueduct_size},
                                     {B_SEWER, game.sewer_size}};
  for (const auto &[building, size_limit] : growth_buildings) {
    if (impr_is_available(building) && !city_has_impr(pcity, building)
        && pcity->size >= size_limit) {
      player_notify(pplayer, "Game: %s needs %s to grow, so you cannot add %s.", pcity->name,
                    impr_name_of(building), type_name);
      return;
    }
  }
  log_message(LOG_NORMAL, "Cannot add %s to %s for unknown reason", type_name, pcity->name);
  player_notify(pplayer, "Game: cannot add %s to %s.", type_name, pcity->name);
}

void unit_join_city(player *pplayer, unit *punit, city *pcity)
{
  const char *type_name = unit_type_of(punit->type)->name;
  if (!unit_may_join_city(punit)) {
    unit_join_refusal_notify(pplayer, pcity, type_name);
    return;
  }
  pcity->size++;
  if (!city_fill_specialists(pcity)) {
    city_assign_workers(pcity);
  }
  // The removal refreshes the city the unit stood in.
  unit_wipe(punit);
  city_info_send(nullptr, pcity);
  player_notify_at(pplayer, pcity->x, pcity->y, E_NOEVENT, "Game: %s added to aid %s in growing.",
                   type_name, pcity->name);
}

// The road (and railroad, once known) that every city square has.
void city_site_roads_lay(player *pplayer, int x, int y)
{
  if (!terrain_rules.may_road) {
    return;
  }
  tile_add_specials(x, y, S_ROAD);
  if (player_flagged_tech_count(pplayer, TF_RAILROAD) > 0) {
    tile_add_specials(x, y, S_RAILROAD);
  }
}

}  // namespace

void handle_unit_auto(player *pplayer, const unit_request_packet *packet)
{
  unit *punit = player_unit_by_id(pplayer, packet->unit_id);
  if (!punit || !unit_may_automate(punit)) {
    return;
  }
  punit->ai.control = 1;
  unit_info_send(pplayer, punit);
}

void handle_unit_build_city(player *pplayer, const unit_request_packet *packet)
{
  unit *punit = player_unit_by_id(pplayer, packet->unit_id);
  if (!punit) {
    return;
  }
  int x = punit->x;
  int y = punit->y;
  city *pcity = map_tile_at(x, y)->city;
  if (!unit_has_flag(punit, F_CITIES)) {
    char *founders = role_unit_names_text(F_CITIES);
    player_notify_at(pplayer, x, y, E_NOEVENT, "Game: Only %s can build or add to a city.",
                     founders ? founders : "");
    free(founders);
    return;
  }
  if (punit->moves_left <= 0) {
    player_notify(pplayer, "Game: %s unit has no moves left to %s city.",
                  unit_type_of(punit->type)->name, pcity ? "add to" : "build");
    return;
  }
  if (pcity) {
    unit_join_city(pplayer, punit, pcity);
    return;
  }
  if (!unit_may_found_city(punit)) {
    player_notify(pplayer, "Game: Can't place city here.");
    return;
  }
  // A name must show: no control characters and not empty.
  const char *name = packet->name[0] != '\0' ? printable_name(packet->name) : nullptr;
  if (!name) {
    player_notify(pplayer, "Game: Let's not build a city with such a stupid name.");
    return;
  }
  city_site_roads_lay(pplayer, x, y);
  tile_info_send(nullptr, x, y);
  city_found_new(pplayer, x, y, name);
  unit_wipe(punit);
}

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

void handle_unit_goto_tile(player *pplayer, const unit_request_packet *packet)
{
  unit *punit = player_unit_by_id(pplayer, packet->unit_id);
  if (!punit) {
    return;
  }
  punit->goto_x = packet->x;
  punit->goto_y = packet->y;
  unit_set_activity(punit, ACTIVITY_GOTO);
  unit_info_send(nullptr, punit);
  if (unit_transport_capacity(punit) > 0) {
    transporter_collect_passengers(punit, true);
  }
  unit_goto_run(pplayer, punit, GOTO_MOVE_ANY);
}

void handle_unit_connect(player *pplayer, const unit_connect_packet *packet)
{
  unit *punit = player_unit_by_id(pplayer, packet->unit_id);
  if (!punit || !unit_may_connect(punit, packet->activity)) {
    return;
  }
  punit->goto_x = packet->dest_x;
  punit->goto_y = packet->dest_y;
  unit_set_activity(punit, packet->activity);
  punit->connecting = 1;
  unit_info_send(nullptr, punit);
  // Where the work may start it starts; the goto waits for its end.
  if (!unit_activity_allowed(punit, packet->activity)) {
    unit_goto_run(pplayer, punit, connect_goto_restriction(packet->activity));
  }
}

int connect_goto_restriction(int activity)
{
  switch (activity) {
  case ACTIVITY_POLLUTION:
  case ACTIVITY_ROAD:
  case ACTIVITY_MINE:
  case ACTIVITY_FORTRESS:
  case ACTIVITY_RAILROAD:
  case ACTIVITY_PILLAGE:
  case ACTIVITY_TRANSFORM:
  case ACTIVITY_AIRBASE:
  case ACTIVITY_FALLOUT:
    return GOTO_MOVE_STRAIGHTEST;
  case ACTIVITY_IRRIGATE:
    return GOTO_MOVE_CARDINAL_ONLY;
  default:
    return GOTO_MOVE_ANY;
  }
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
