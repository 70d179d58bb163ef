/*
 * Carries out what players ask of their units, from automation, cities and activities to moves,
 * caravans, diplomats, upgrades and special attacks. A typical handler finds the unit by id for
 * the asking player, drops the request if there is none, checks the rules, changes the state and
 * then sends packets. Activity requests pass through unit_request_activity_targeted, which sets
 * the new activity and hands the old one to unit_activity_begin. Several actions use the unit up
 * with unit_wipe, so whatever they still need of it must be read before that call.
 */
#include "unithand.h"

#include <algorithm>
#include <cstdlib>

#include "aisteps.h"
#include "aiunit.h"
#include "city.h"
#include "cityrefresh.h"
#include "citytools.h"
#include "cityturn.h"
#include "combat.h"
#include "cityworkers.h"
#include "diplomats.h"
#include "events.h"
#include "game.h"
#include "gotohand.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "packets_world.h"
#include "player.h"
#include "plrhand.h"
#include "shared.h"
#include "tech.h"
#include "techtools.h"
#include "unit.h"
#include "unitmove.h"
#include "unittools.h"
#include "unittype.h"

namespace {

// What a caravan adds to a wonder's stock.
constexpr int CARAVAN_WONDER_SHIELDS = 50;

// Pillaging what the stopped pillager's target stood on makes no sense
// once the target stays.
void prerequisite_pillagers_stop(const unit *punit, int old_target)
{
  // With no prerequisite there is nobody to stop. Otherwise the pillagers on the same square whose
  // target equals the prerequisite are set idle and announced one by one.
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
  // The reasons are tried in order and the first that fits is told. If none does, the refusal came
  // from a rule not covered here, which is why the end of the function writes to the log as well
  // as to the player.
  if (pcity->size > game.add_to_size_limit) {
    player_notify(pplayer, "Game: %s is too big to add %s.", pcity->name, type_name);
    return;
  }
  const int growth_buildings[][2] = {{B_AQUEDUCT, game.aqueduct_size},
                                     {B_SEWER, game.sewer_size}};
  // The aqueduct stands before the sewer, so a city that lacks both and has reached both sizes
  // hears of the aqueduct. With an aqueduct size of 8, a city of size 8 is already refused. A
  // building that is not available is passed over.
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

// Uses the settler up to make the city one larger. The type's name is fetched first, because the
// last message needs it when the unit is gone. A refusal changes neither unit nor city.
void unit_join_city(player *pplayer, unit *punit, city *pcity)
{
  const char *type_name = unit_type_of(punit->type)->name;
  if (!unit_may_join_city(punit)) {
    unit_join_refusal_notify(pplayer, pcity, type_name);
    return;
  }
  pcity->size++;
  // The new citizen needs something to do: the workers are assigned anew only if
  // city_fill_specialists reports that it did not manage.
  if (!city_fill_specialists(pcity)) {
    city_assign_workers(pcity);
  }
  // The removal refreshes the city the unit stood in.
  unit_wipe(punit);
  // Sent after the removal, so that the packet carries the refreshed city.
  city_info_send(nullptr, pcity);
  player_notify_at(pplayer, pcity->x, pcity->y, E_NOEVENT, "Game: %s added to aid %s in growing.",
                   type_name, pcity->name);
}

// The road (and railroad, once known) that every city square has.
void city_site_roads_lay(player *pplayer, int x, int y)
{
  // Without permission for roads the railroad is left out too. Otherwise the road is laid first,
  // and the railroad joins it once the player has at least one tech flagged TF_RAILROAD.
  if (!terrain_rules.may_road) {
    return;
  }
  tile_add_specials(x, y, S_ROAD);
  if (player_flagged_tech_count(pplayer, TF_RAILROAD) > 0) {
    tile_add_specials(x, y, S_RAILROAD);
  }
}

}  // namespace

// Puts a unit under automatic control if it may have it, and tells just its owner. A later
// activity request or move through handle_unit_info takes the unit back.
void handle_unit_auto(player *pplayer, const unit_request_packet *packet)
{
  unit *punit = player_unit_by_id(pplayer, packet->unit_id);
  if (!punit || !unit_may_automate(punit)) {
    return;
  }
  punit->ai.control = 1;
  unit_info_send(pplayer, punit);
}

// One request serves two ends: on a square with a city the unit joins it, elsewhere it founds one.
// The flag and the moves left are checked before the ways part, so they hold for both; the checks
// of site and name concern founding alone.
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
    // The text is allocated for this call and has to be freed here. It can be null, and the
    // message then shows an empty name.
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
  // The refusals all lie above this point, so a rejected request leaves the square as it was. The
  // roads are laid and the tile sent before the city is founded, and the unit goes last.
  city_site_roads_lay(pplayer, x, y);
  tile_info_send(nullptr, x, y);
  city_found_new(pplayer, x, y, name);
  unit_wipe(punit);
}


// An activity that is not allowed is dropped without a packet. The old activity and target are
// saved before they are overwritten, because unit_activity_begin needs them to notice that a
// pillager has stopped.
void unit_request_activity_targeted(unit *punit, int activity, int target, bool select)
{
  if (!unit_activity_allowed_on(punit, activity, target)) {
    return;
  }
  int old_activity = punit->activity;
  int old_target = punit->activity_target;
  unit_set_activity_on(punit, activity, target);
  // The unit is sent before the activity begins: an explorer may die in unit_activity_begin, so
  // punit must not be used after that call.
  unit_info_send_to(nullptr, punit, punit->x, punit->y, false, select);
  unit_activity_begin(punit, old_activity, old_target);
}

// For activities without a target: passes target 0 and asks for no selection.
void unit_request_activity(unit *punit, int activity)
{
  unit_request_activity_targeted(punit, activity, 0, false);
}

// Expects the new activity to be set already. An explorer with moves left takes its first step at
// once, and a pillager gone idle also stops those on its square who dig at what its target stood
// on. Other changes need nothing more.
void unit_activity_begin(unit *punit, int old_activity, int old_target)
{
  if (punit->activity == ACTIVITY_EXPLORE && punit->moves_left > 0) {
    int id = punit->id;
    // The explorer may die on the way.
    if (ai_steps.unit_explore_step(unit_owner_player(punit), punit)) {
      // The unit is looked up again by the saved id, since punit may no longer point to a living
      // unit. A survivor of a successful step is put back to exploring and sent; after a step that
      // reports failure nothing is restored.
      if (unit *again = unit_lookup_id(id)) {
        again->activity = ACTIVITY_EXPLORE;
        unit_info_send(nullptr, again);
      }
    }
  } else if (punit->activity == ACTIVITY_IDLE && old_activity == ACTIVITY_PILLAGE) {
    prerequisite_pillagers_stop(punit, old_target);
  }
}

// Disbands a unit, in a city for part of its price. The cursor is for a caller that disbands while
// walking a unit list: unit_wipe_in_loop gets it along with the unit, so that the walk can go on
// after the removal.
void unit_disband_in_city(player *pplayer, const unit_request_packet *packet,
                          genlist_cursor *cursor)
{
  unit *punit = player_unit_by_id(pplayer, packet->unit_id);
  if (!punit) {
    return;
  }
  city *pcity = map_tile_at(punit->x, punit->y)->city;
  if (pcity) {
    // Half of the shield price goes into the stock, rounded down: a price of 25 gives 12. The sum
    // is formed in long long and then clamped, so a stock near the limit of int cannot overflow.
    pcity->shield_stock = clamp_to_int(static_cast<long long>(pcity->shield_stock)
                                       + unit_type_shield_price(punit->type) / 2);
    city_info_send(pplayer, pcity);
  }
  unit_wipe_in_loop(punit, cursor);
}

void handle_unit_disband(player *pplayer, const unit_request_packet *packet)
{
  // No list is being walked here, hence the null cursor.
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
  // Passengers are collected before the goto runs; afterwards the transporter may have left the
  // square where they wait.
  if (unit_transport_capacity(punit) > 0) {
    transporter_collect_passengers(punit, true);
  }
  // The goto comes last, and punit is not touched after it, because a unit can be lost on its way.
  unit_goto_run(pplayer, punit, GOTO_MOVE_ANY);
}

// Starts work along a route. The unit's activity is the work itself and not ACTIVITY_GOTO; the
// connecting mark and the stored destination are what say that there is a route to follow.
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

// Matches the path to the work laid along it. Irrigation moves in the cardinal directions, so that
// successive squares share an edge; a diagonal step would leave them touching at a corner. The
// other listed works go as straight as they can, and any other activity is unrestricted.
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

// Relies on the caller for the checks of unit, moves and reach. Sabotage is the one action that
// shifts the packet's value: 5 asks for improvement 4, and 0 becomes -1. Stealing passes the value
// on unchanged.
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

// The action decides how target_id is read: as a unit for bribery and unit sabotage, as a city for
// the rest. The target's position comes from the server's own record and must allow the action
// before anything is done.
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
  // The range test keeps unknown action numbers away from diplomat_action_possible. It depends on
  // the city actions lying between ACTION_EMBASSY and ACTION_SABOTAGE_LIST, so a new one outside
  // those bounds would be ignored.
  if (pcity && action >= ACTION_EMBASSY && action <= ACTION_SABOTAGE_LIST
      && diplomat_action_possible(pdiplomat, action, pcity->x, pcity->y)) {
    diplomat_city_action(pplayer, pdiplomat, pcity, packet);
  }
}

// One packet has two meanings. A position other than the unit's own is a move, and the activity in
// it is ignored; the same position makes it an activity request.
void handle_unit_info(player *pplayer, const unit_info_packet *packet)
{
  unit *punit = player_unit_by_id(pplayer, packet->id);
  if (!punit) {
    return;
  }
  if (!map_same_tile(punit->x, punit->y, packet->x, packet->y)) {
    punit->ai.control = 0;
    unit_move_attempt(pplayer, punit, packet->x, packet->y, false);
    return;
  }
  // A client resends what it shows; only a change, a selection or taking
  // a unit back from automatic control is a request.
  if (packet->activity != punit->activity || packet->activity_target != punit->activity_target
      || packet->select_it || punit->ai.control) {
    // Cleared before the request is judged, so the player has the unit back even if the activity
    // is then refused.
    punit->ai.control = 0;
    unit_request_activity_targeted(punit, packet->activity, packet->activity_target,
                                   packet->select_it != 0);
  }
}

// A plain move leaves ai.control as it is, unlike a move that arrives through handle_unit_info.
void handle_unit_move(player *pplayer, const move_unit_packet *packet)
{
  if (unit *punit = player_unit_by_id(pplayer, packet->unit_id)) {
    unit_move_attempt(pplayer, punit, packet->x, packet->y, false);
  }
}

void handle_unit_change_homecity(player *pplayer, const unit_request_packet *packet)
{
  unit *punit = player_unit_by_id(pplayer, packet->unit_id);
  city *new_home = player_city_by_id(pplayer, packet->city_id);
  if (!punit || !new_home) {
    return;
  }
  // Whoever holds the unit in its supported list lets go of it, so that no
  // list keeps a unit that another city supports.
  city *old_home = city_lookup_id(punit->homecity);
  // Without an old home there is no list to leave. The drop has to come before the put: if old and
  // new home are the same city, the other order could take out the fresh entry.
  if (old_home) {
    unit_list_drop(&old_home->supported_units, punit);
  }
  unit_list_put_front(&new_home->supported_units, punit);
  punit->homecity = new_home->id;
  city_recompute(new_home);
  city_info_send(pplayer, new_home);
  // The upkeep moves from one city to the other, so both are recomputed. If they are the same
  // city, that has been done just above.
  if (old_home && old_home != new_home) {
    city_recompute(old_home);
    city_info_send(city_owner_player(old_home), old_home);
  }
  unit_info_send(pplayer, punit);
}

namespace {

// Why the caravan's route cannot open, after the refusal itself.
void trade_route_refusal_notify(player *pplayer, const unit *punit, const city *home,
                                const city *target)
{
  // After the refusal one cause at most is named: an existing route comes before a full city, and
  // the home city before the target. If neither applies, the refusal stands alone.
  player_notify(pplayer, "Game: Sorry, your %s cannot establish a trade route here!",
                unit_type_of(punit->type)->name);
  for (int route : home->traderoute) {
    if (route == target->id) {
      player_notify(pplayer, "      A traderoute already exists between %s and %s!",
                    home->name, target->name);
      return;
    }
  }
  for (const city *full : {home, target}) {
    if (city_trade_route_count(full) >= NUM_TRADEROUTES) {
      player_notify(pplayer, "      The city of %s already has %d trade routes!", full->name,
                    NUM_TRADEROUTES);
      return;
    }
  }
}

// A caravan next to the city spends a move to enter it; in the city it
// spends nothing. False when the move was refused.
bool caravan_reaches(unit *punit, const city *pcity)
{
  return map_same_tile(punit->x, punit->y, pcity->x, pcity->y)
         || unit_spend_move(punit, pcity->x, pcity->y) != 0;
}

}  // namespace

// Returns 1 when the route is open and the caravan used up, otherwise 0. A route that is not
// allowed leaves the caravan alive, but its move into the city may be spent by then, because
// caravan_reaches runs before trade_route_allowed.
int handle_unit_establish_trade(player *pplayer, int unit_id, int city_id)
{
  unit *punit = player_unit_by_id(pplayer, unit_id);
  // A missing unit leaves home null, so the test below ends at !home before it reads punit.
  city *home = punit ? player_city_by_id(pplayer, punit->homecity) : nullptr;
  city *target = city_lookup_id(city_id);
  if (!home || !target || !unit_has_flag(punit, F_CARAVAN)
      || !tiles_adjacent_or_same(punit->x, punit->y, target->x, target->y)
      || !caravan_reaches(punit, target)) {
    return 0;
  }
  if (!trade_route_allowed(home, target)) {
    trade_route_refusal_notify(pplayer, punit, home, target);
    return 0;
  }
  int revenue = trade_route_open(home, target);
  // Holds the notice, the removal and the new figures back until the release at the end. A return
  // added in between would have to release the output too.
  connection_hold_output(pplayer->conn);
  player_notify_at(pplayer, target->x, target->y, E_NOEVENT,
                   "Game: Your %s from %s has arrived in %s, and revenues amount to %d in gold "
                   "and research.",
                   unit_type_of(punit->type)->name, home->name, target->name, revenue);
  // The notice above reads the unit's type, so the wipe must follow it.
  unit_wipe(punit);
  // The revenue counts twice, in full each time: 80 brings 80 gold and 80 research. Gold is summed
  // in long long and clamped against overflow.
  pplayer->economic.gold = clamp_to_int(static_cast<long long>(pplayer->economic.gold) + revenue);
  player_research_add(pplayer, revenue);
  player_info_send(pplayer, pplayer);
  // The new route concerns both cities, so both are recomputed before either is sent. The target
  // may belong to another player, who is then the one to get its packet.
  city_recompute(home);
  city_recompute(target);
  city_info_send(pplayer, home);
  city_info_send(city_owner_player(target), target);
  connection_release_output(pplayer->conn);
  return 1;
}

void handle_unit_help_build_wonder(player *pplayer, const unit_request_packet *packet)
{
  unit *punit = player_unit_by_id(pplayer, packet->unit_id);
  city *pcity = city_lookup_id(packet->city_id);
  // caravan_reaches stands last because it can spend a move; a caravan that may not help must not
  // lose one.
  if (!punit || !pcity || !unit_may_help_wonder(punit, pcity) || !caravan_reaches(punit, pcity)) {
    return;
  }
  int wonder = pcity->currently_building;
  int cost = impr_shield_cost(wonder);
  // The stock is held to the wonder's cost. At a cost of 300, a stock of 200 becomes 250 with 50
  // remaining, while 280 becomes 300 with 0 remaining and the other 30 shields are lost.
  pcity->shield_stock = std::min(pcity->shield_stock + CARAVAN_WONDER_SHIELDS, cost);
  connection_hold_output(pplayer->conn);
  player_notify_at(pplayer, pcity->x, pcity->y, E_NOEVENT,
                   "Game: Your %s helps build the %s in %s (%d remaining).",
                   unit_type_of(punit->type)->name, impr_name_of(wonder), pcity->name,
                   cost - pcity->shield_stock);
  unit_wipe(punit);
  player_info_send(pplayer, pplayer);
  city_info_send(pplayer, pcity);
  connection_release_output(pplayer->conn);
}

// Wakes the sentried units on the square, the carrier itself included if it is on sentry. The
// activity decides, not whether a unit is aboard.
void handle_unit_unload(player *pplayer, const unit_request_packet *packet)
{
  unit *punit = player_unit_by_id(pplayer, packet->unit_id);
  if (!punit) {
    return;
  }
  for (unit *other : genlist_items<unit>(&map_tile_at(punit->x, punit->y)->units)) {
    if (other->activity == ACTIVITY_SENTRY) {
      unit_set_activity(other, ACTIVITY_IDLE);
      unit_info_send(nullptr, other);
    }
  }
}

// Upgrades the player's units of one type as far as the gold goes, in the order of the unit list.
// Target and price are worked out once for the type: with 250 gold and a price of 100, two units
// are upgraded and 50 gold stays.
void handle_unit_upgrade_all(player *pplayer, int type)
{
  int target = unit_type_upgrade_target(pplayer, type);
  if (target < 0) {
    player_notify(pplayer, "Game: Illegal package, can't upgrade %s (yet).",
                  unit_type_of(type)->name);
    return;
  }
  int price = unit_upgrade_gold(pplayer, type, target);
  int upgraded = 0;
  connection_hold_output(pplayer->conn);
  for (unit *punit : genlist_items<unit>(&pplayer->units)) {
    if (pplayer->economic.gold < price) {
      break;
    }
    // Units outside a city are passed over and cost nothing. An upgraded unit has a new type and
    // so no longer matches.
    if (punit->type == type && map_tile_at(punit->x, punit->y)->city) {
      pplayer->economic.gold -= price;
      unit_upgrade_apply(punit, target);
      upgraded++;
    }
  }
  connection_release_output(pplayer->conn);
  // Too little gold and no unit in a city end in the same message. Nothing was paid, so the
  // player's figures need no resending.
  if (upgraded == 0) {
    player_notify(pplayer, "Game: No units could be upgraded.");
    return;
  }
  player_notify(pplayer, "Game: %d %s upgraded to %s for %d gold.", upgraded,
                unit_type_of(type)->name, unit_type_of(target)->name,
                clamp_to_int(static_cast<long long>(upgraded) * price));
  player_info_send(pplayer, pplayer);
}

// Upgrades one unit in the city named by the packet. Each refusal comes before the payment, so a
// rejected request costs nothing.
void handle_unit_upgrade(player *pplayer, const unit_request_packet *packet)
{
  unit *punit = player_unit_by_id(pplayer, packet->unit_id);
  if (!punit) {
    return;
  }
  const city *pcity = city_lookup_id(packet->city_id);
  if (!pcity || !map_same_tile(pcity->x, pcity->y, punit->x, punit->y)) {
    player_notify(pplayer, "Game: Illegal move, unit not in city!");
    return;
  }
  // Kept for the price and the last message, because unit_upgrade_apply changes the unit's type.
  int old_type = punit->type;
  int target = unit_type_upgrade_target(pplayer, old_type);
  if (target < 0) {
    player_notify(pplayer, "Game: Illegal package, can't upgrade %s (yet).",
                  unit_type_of(old_type)->name);
    return;
  }
  int price = unit_upgrade_gold(pplayer, old_type, target);
  // The gold must cover the full price before it is taken, so this payment cannot push the
  // treasury below zero.
  if (pplayer->economic.gold < price) {
    player_notify(pplayer, "Game: Insufficient funds, upgrade costs %d.", price);
    return;
  }
  pplayer->economic.gold -= price;
  unit_upgrade_apply(punit, target);
  player_info_send(pplayer, pplayer);
  player_notify(pplayer, "Game: %s upgraded to %s for %d gold.", unit_type_of(old_type)->name,
                unit_type_of(target)->name, price);
}

// Answers what a city or a unit would cost to win over. One id space serves both, so the city
// lookup comes first and the unit lookup only if it fails; an id that matches neither gets no
// answer.
void handle_incite_bribe_inquiry(player *pplayer, int id)
{
  generic_values_packet answer = {id, 0, 0};
  if (city *pcity = city_lookup_id(id)) {
    // The price is stored in the city as well as sent. The halving touches the answer alone: a
    // price of 501 stays 501 in incite_cost, while the founder is told 250.
    pcity->incite_cost = city_incite_price(pcity);
    answer.value1 = pcity->incite_cost;
    // The founder buys its own city back at half the price.
    if (pplayer->player_no == pcity->original) {
      answer.value1 /= 2;
    }
  } else if (unit *punit = unit_lookup_id(id)) {
    punit->bribe_cost = unit_bribe_price(punit);
    answer.value1 = punit->bribe_cost;
  } else {
    return;
  }
  write_packet_generic_values(pplayer->conn, PKT_INCITE_BRIBE_COST, &answer);
}

void handle_unit_nuke(player *pplayer, const unit_request_packet *packet)
{
  unit *punit = player_unit_by_id(pplayer, packet->unit_id);
  // A nuclear unit that attacks itself explodes where it stands.
  if (punit && unit_has_flag(punit, F_NUCLEAR)) {
    unit_attack_resolve(pplayer, punit, punit);
  }
}

void handle_unit_paradrop(player *pplayer, const unit_request_packet *packet)
{
  // Settles just whose unit it is; the destination goes on to unit_paradrop_move as it came in the
  // packet.
  if (unit *punit = player_unit_by_id(pplayer, packet->unit_id)) {
    unit_paradrop_move(punit, packet->x, packet->y);
  }
}
