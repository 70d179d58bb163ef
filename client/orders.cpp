/*
 * Turns keys and dialog choices into requests to the server. A key command usually takes the focus
 * unit, tests whether the order is possible and passes it to a function that sends the packet;
 * orders that need a target set a pending mode instead and wait for the map click. The unit in the
 * client's model keeps its activity and place until the server answers with unit information,
 * because packhand.cpp decides what to redraw by comparing that answer with the model.
 */
#include "orders.h"

#include "city.h"
#include "clinet.h"
#include "control.h"
#include "game.h"
#include "gui_iface.h"
#include "map.h"
#include "options.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "player.h"
#include "qelclient.h"
#include "unit.h"
#include "unittype.h"

namespace {

// A unit the server may take an order for: its owner is the own player.
// Dialogs look their units up again by id, so a unit that went is never
// handed over; a foreign one may still be.
bool unit_is_ours(const unit *punit)
{
  // The own player is tested separately because it may not be set yet, and the index alone would
  // not show that.
  return punit && game.own_player && punit->owner == game.own_player_index;
}

// The focus unit, which is always own.
unit *focus()
{
  return unit_focus_get();
}

void unit_request_send(int type, int unit_id, int city_id, int x, int y)
{
  // Fields not assigned below stay zero. The kind of order is passed beside the record, so one
  // record layout serves the different unit requests.
  unit_request_packet request = {};
  request.unit_id = unit_id;
  request.city_id = city_id;
  request.x = x;
  request.y = y;
  write_packet_unit_request(server_connection_if_open(), &request, type);
}

void unit_request_send(int type, const unit *punit)
{
  // For requests that need only the unit: city and position go as 0.
  unit_request_send(type, punit->id, 0, 0, 0);
}

// The request names the city on the unit's tile; nothing without one.
void unit_city_request_send(int type, const unit *punit)
{
  if (city *pcity = tile_city_at(punit->x, punit->y)) {
    unit_request_send(type, punit->id, pcity->id, 0, 0);
  }
}

void activity_order_send(const unit *punit, int activity, int target)
{
  if (!unit_is_ours(punit)) {
    return;
  }
  // The order is written into a copy. Changing the unit itself would make the server's answer look
  // like no change to unit_activity_update, which would then skip the redraw and the refresh of
  // dialogs and menus.
  unit order = *punit;
  order.activity = activity;
  order.activity_target = target;
  send_unit_info_to_server(&order);
}

// The key commands of plain activities: the order when the focus unit may
// start it.
void focus_activity_order(int activity)
{
  unit *punit = focus();
  if (punit && unit_activity_allowed(punit, activity)) {
    request_unit_activity(punit, activity);
  }
}

void focus_move(int dx, int dy)
{
  unit *punit = focus();
  // The map joins at its left and right edges but not at top and bottom: from row 0 a step north
  // gives row -1 and is refused, while x is wrapped below.
  if (!punit || !map_row_valid(punit->y + dy)) {
    return;
  }
  // A copy again, so that unit_position_update still finds the old place in the model when the
  // answer comes and treats it as a move.
  unit moved = *punit;
  moved.x = map_wrap_x(punit->x + dx);
  moved.y = punit->y + dy;
  send_move_unit(&moved);
}

// The next map click gives the target.
void pending_mode_enter(int *mode_flag)
{
  // Callers must have made sure that there is a focus unit, since it is used here without a test.
  // Clearing comes first so that a mode left from an earlier key does not stay set beside the new
  // one. A null flag means a plain goto, which pending_order_unit alone marks.
  unit *punit = focus();
  pending_order_clear();
  pending_order_unit = punit->id;
  if (mode_flag) {
    *mode_flag = 1;
  }
  unit_info_label_refresh(punit);
}

void focus_status_set_and_advance(unit *punit, int status)
{
  // No request is sent, as the focus state is the client's own. It is set before the advance so
  // that the choice of the next unit already sees it. A unit that is not the focus gets the state
  // and the focus stays where it is.
  punit->focus_state = status;
  if (punit == focus()) {
    unit_focus_advance();
  }
}

// Caravan orders on the city of the tile.
void focus_caravan_order(int type)
{
  unit *punit = focus();
  // Helping a wonder and opening a trade route differ only in the request type; both need the flag
  // and a city on the tile.
  if (punit && unit_type_has_flag(punit->type, F_CARAVAN)) {
    unit_city_request_send(type, punit);
  }
}

void focus_automate(bool settlers)
{
  unit *punit = focus();
  // With settlers true the type must have F_SETTLERS, with false it must lack it. So the two
  // automation keys send the same request, each for its own kind of unit.
  if (punit && unit_type_has_flag(punit->type, F_SETTLERS) == settlers
      && unit_may_automate(punit)) {
    unit_request_send(PKT_UNIT_AUTO, punit);
  }
}

void view_option_toggle(int *option)
{
  if (client_state_get() != CLIENT_GAME_RUNNING_STATE) {
    return;
  }
  *option = !*option;
  map_view_refresh();
}

// Pillaging what another unit of the tile already pillages is left out.
// The choice is offered only when something besides the preferred target
// and what it needs would remain.
void focus_pillage(unit *punit)
{
  tile *ptile = map_tile_at(punit->x, punit->y);
  // Take bits 1, 2 and 4, where 2 needs 1. If avail is 3 and the preferred target is 2, implied is
  // 3 and nothing remains, so the order goes out at once. If avail is 7, bit 4 remains and, with
  // game.pillage_select on, the dialog opens.
  int avail = tile_infrastructure_bits(ptile) & ~tile_pillage_in_progress(punit->x, punit->y);
  int target = pillage_target_preferred(avail);
  int implied = target | infrastructure_prerequisites(target);
  if (game.pillage_select && (avail & ~implied) != 0) {
    pillage_dialog_open(punit, avail);
    return;
  }
  request_unit_activity_targeted(punit, ACTIVITY_PILLAGE, target);
}

}  // namespace

void request_unit_activity(const unit *punit, int activity)
{
  activity_order_send(punit, activity, 0);
}

void request_unit_activity_targeted(const unit *punit, int activity, int target)
{
  activity_order_send(punit, activity, target);
}

void request_unit_sentry(const unit *punit)
{
  // The unit must not be null, as its activity is read before the owner test in
  // activity_order_send. A unit already on sentry gets no second order.
  if (punit->activity != ACTIVITY_SENTRY && unit_activity_allowed(punit, ACTIVITY_SENTRY)) {
    request_unit_activity(punit, ACTIVITY_SENTRY);
  }
}

void request_unit_fortify(const unit *punit)
{
  if (punit->activity != ACTIVITY_FORTIFYING
      && unit_activity_allowed(punit, ACTIVITY_FORTIFYING)) {
    request_unit_activity(punit, ACTIVITY_FORTIFYING);
  }
}

void request_unit_change_homecity(const unit *punit)
{
  if (unit_is_ours(punit)) {
    unit_city_request_send(PKT_UNIT_CHANGE_HOMECITY, punit);
  }
}

void request_unit_upgrade(const unit *punit)
{
  if (unit_is_ours(punit)) {
    unit_city_request_send(PKT_UNIT_UPGRADE, punit);
  }
}

void request_unit_disband(const unit *punit)
{
  if (unit_is_ours(punit)) {
    unit_request_send(PKT_UNIT_DISBAND, punit);
  }
}

void request_unit_nuke(const unit *punit)
{
  if (unit_is_ours(punit)) {
    unit_request_send(PKT_UNIT_NUKE, punit);
  }
}

void request_unit_paradrop_to(const unit *punit, int x, int y)
{
  if (unit_is_ours(punit)) {
    unit_request_send(PKT_UNIT_PARADROP, punit->id, 0, x, y);
  }
}

void request_unit_goto_tile(const unit *punit, int x, int y)
{
  if (unit_is_ours(punit)) {
    unit_request_send(PKT_UNIT_GOTO_TILE, punit->id, 0, x, y);
  }
}

void request_unit_move_done(unit *punit)
{
  focus_status_set_and_advance(punit, FOCUS_WAIT);
}

void key_unit_airbase()
{
  focus_activity_order(ACTIVITY_AIRBASE);
}

void key_unit_auto_attack()
{
  focus_automate(false);
}

void key_unit_auto_explore()
{
  focus_activity_order(ACTIVITY_EXPLORE);
}

void key_unit_auto_settle()
{
  focus_automate(true);
}

void key_unit_build_city()
{
  unit *punit = focus();
  if (!punit) {
    return;
  }
  // Founding takes two steps: only the name request goes out now, and the server's suggestion
  // arrives later at handle_city_name_suggest_reply.
  if (unit_may_found_city(punit)) {
    int id = punit->id;
    write_packet_generic_integer(server_connection_if_open(), PKT_CITY_NAME_SUGGEST_REQUEST,
                                 &id);
  } else {
    // An empty name: the server takes it as joining the city here.
    unit_request_send(PKT_UNIT_BUILD_CITY, punit);
  }
}

void key_unit_build_wonder()
{
  focus_caravan_order(PKT_UNIT_HELP_BUILD_WONDER);
}

void key_unit_connect()
{
  unit *punit = focus();
  if (punit && unit_may_connect(punit, ACTIVITY_IDLE)) {
    pending_mode_enter(&pending_connect_mode);
  }
}

void key_unit_disband()
{
  if (unit *punit = focus()) {
    request_unit_disband(punit);
  }
}

void key_unit_done()
{
  if (unit *punit = focus()) {
    focus_status_set_and_advance(punit, FOCUS_DONE);
  }
}

void key_unit_fallout()
{
  focus_activity_order(ACTIVITY_FALLOUT);
}

void key_unit_fortify()
{
  focus_activity_order(ACTIVITY_FORTIFYING);
}

void key_unit_fortress()
{
  focus_activity_order(ACTIVITY_FORTRESS);
}

void key_unit_goto()
{
  if (focus()) {
    pending_mode_enter(nullptr);
  }
}

void key_unit_homecity()
{
  if (unit *punit = focus()) {
    request_unit_change_homecity(punit);
  }
}

void key_unit_irrigate()
{
  focus_activity_order(ACTIVITY_IRRIGATE);
}

void key_unit_mine()
{
  focus_activity_order(ACTIVITY_MINE);
}

void key_unit_nuke()
{
  unit *punit = focus();
  if (!punit) {
    return;
  }
  // A nuclear unit with moves left waits for a target click; one without moves cannot travel, so
  // its request is sent at once and names no target.
  if (!unit_type_has_flag(punit->type, F_NUCLEAR)) {
    output_window_append("Game: Only nuclear units can do this.");
  } else if (punit->moves_left > 0) {
    pending_mode_enter(&pending_nuke_mode);
  } else {
    request_unit_nuke(punit);
  }
}

void key_unit_paradrop()
{
  unit *punit = focus();
  if (punit && unit_may_paradrop(punit)) {
    pending_mode_enter(&pending_paradrop_mode);
  }
}

void key_unit_pillage()
{
  unit *punit = focus();
  if (punit && unit_activity_allowed(punit, ACTIVITY_PILLAGE)) {
    focus_pillage(punit);
  }
}

void key_unit_pollution()
{
  focus_activity_order(ACTIVITY_POLLUTION);
}

void key_unit_road()
{
  unit *punit = focus();
  if (!punit) {
    return;
  }
  // Road is tried first, so the same key lays the road and, where a road can no longer be started,
  // the railroad.
  if (unit_activity_allowed(punit, ACTIVITY_ROAD)) {
    request_unit_activity(punit, ACTIVITY_ROAD);
  } else if (unit_activity_allowed(punit, ACTIVITY_RAILROAD)) {
    request_unit_activity(punit, ACTIVITY_RAILROAD);
  }
}

void key_unit_sentry()
{
  focus_activity_order(ACTIVITY_SENTRY);
}

void key_unit_traderoute()
{
  focus_caravan_order(PKT_UNIT_ESTABLISH_TRADE);
}

void key_unit_transform()
{
  focus_activity_order(ACTIVITY_TRANSFORM);
}

void key_unit_unload()
{
  unit *punit = focus();
  if (!punit) {
    return;
  }
  if (unit_transport_capacity(punit) <= 0) {
    output_window_append("Game: You can only unload transporter units.");
    return;
  }
  // The focus moves on first; the transporter stays in the model.
  int id = punit->id;
  request_unit_move_done(punit);
  unit_request_send(PKT_UNIT_UNLOAD, id, 0, 0, 0);
}

void key_unit_wait()
{
  if (unit *punit = focus()) {
    focus_status_set_and_advance(punit, FOCUS_WAIT);
  }
}

void key_unit_wakeup_others()
{
  if (unit *punit = focus()) {
    tile_sentried_units_wake(punit->x, punit->y);
  }
}

// Row numbers grow southward, so north is -1 and south is 1 in y; the diagonal keys combine both
// steps.
void key_move_north()
{
  focus_move(0, -1);
}

void key_move_north_east()
{
  focus_move(1, -1);
}

void key_move_east()
{
  focus_move(1, 0);
}

void key_move_south_east()
{
  focus_move(1, 1);
}

void key_move_south()
{
  focus_move(0, 1);
}

void key_move_south_west()
{
  focus_move(-1, 1);
}

void key_move_west()
{
  focus_move(-1, 0);
}

void key_move_north_west()
{
  focus_move(-1, -1);
}

void key_cancel_action()
{
  if (!pending_order_unit) {
    return;
  }
  // The id is kept because clearing resets it. The unit is looked up anew since it may have gone
  // in the meantime, and the label then gets null.
  int id = pending_order_unit;
  pending_order_clear();
  unit_info_label_refresh(game.own_player ? player_unit_by_id(game.own_player, id) : nullptr);
}

void key_end_turn()
{
  if (!game.own_player || game.own_player->turn_done) {
    // The flag is not set here but by handle_player_info when the server's player information
    // arrives; the button is disabled right away.
    return;
  }
  send_turn_done();
  turn_done_button_enable(0);
}

void key_map_grid_toggle()
{
  view_option_toggle(&draw_map_grid);
}

void key_city_names_toggle()
{
  view_option_toggle(&draw_city_names);
}

void key_city_productions_toggle()
{
  view_option_toggle(&draw_city_productions);
}
