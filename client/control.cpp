/*
 * Decides which own unit takes orders and turns map clicks into requests for it. The focus moves
 * through unit_focus_advance, which picks the nearest selectable unit, brings back the waiting
 * ones when none is left, and then refreshes the map, the info label and the menus. A pending
 * order is a unit id plus mode flags, completed by the next click and cleared as a whole. Combat
 * marks, pending orders and the dialog queues hold ids that are looked up on use; the focus alone
 * is a pointer, so control_unit_removed must be told of each unit that leaves the model.
 */
#include "control.h"

#include <deque>

#include "city.h"
#include "climisc.h"
#include "clinet.h"
#include "game.h"
#include "gui_iface.h"
#include "map.h"
#include "options.h"
#include "orders.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "packets_world.h"
#include "player.h"
#include "qelclient.h"
#include "spritestack.h"
#include "unit.h"
#include "unittype.h"

int pending_order_unit = 0;
int pending_nuke_mode = 0;
int pending_paradrop_mode = 0;
int pending_connect_mode = 0;

namespace {

// The focus is kept as a pointer for the drawing code, which asks for it
// on every tile; its id tells the removal hook when the record goes.
unit *focus_unit = nullptr;
int focus_unit_id = 0;

// Ids, looked up when used: a unit may leave the model while its combat
// is shown.
int combat_attacker_id = 0;
int combat_defender_id = 0;

int focus_blink_phase = 0;

// Beyond every distance on a map: a unit this far is never taken.
constexpr int FOCUS_DISTANCE_BOUND = 99999;

// What the focus canvas shows now; type U_LAST means nothing.
struct focus_icon_record {
  int type = U_LAST;
  int activity = ACTIVITY_UNKNOWN;
  int hp = -1;
};
focus_icon_record focus_icon;

// First in, first out.
std::deque<int> caravan_wait_list;
struct diplomat_arrival {
  int diplomat_id;
  int target_id;  // a unit or a city: ids share one space
};
std::deque<diplomat_arrival> diplomat_wait_list;

// Pointer and id change only together here. The id can still be compared after the record is
// freed, when the pointer may no longer be followed.
void focus_store(unit *punit)
{
  focus_unit = punit;
  focus_unit_id = punit ? punit->id : 0;
}

player *own_player()
{
  return game.own_player;
}

bool unit_is_own(const unit *punit)
{
  return punit->owner == game.own_player_index;
}

// Gives none for id 0 and before there is an own player, so callers can pass a cleared or outdated
// id and need only test the result.
unit *own_unit_by_id(int id)
{
  return own_player() && id ? player_unit_by_id(own_player(), id) : nullptr;
}

bool tile_holds_unit(tile *ptile, const unit *wanted)
{
  for (unit *punit : genlist_items<unit>(&ptile->units)) {
    if (punit == wanted) {
      return true;
    }
  }
  return false;
}

bool own_player_sees(const unit *punit)
{
  return own_player() && player_sees_unit(own_player(), punit);
}

void unit_tile_refresh(const unit *punit)
{
  mapcanvas_refresh_tile(punit->x, punit->y, 1);
}

bool focus_wants_centring(const unit *punit)
{
  return auto_center_on_unit && !tile_visible_and_not_on_border(punit->x, punit->y);
}

// The new focus shown: centred when it is near the view's edge, made
// selectable, its tile redrawn.
void focus_show(unit *punit)
{
  if (focus_wants_centring(punit)) {
    mapcanvas_center_on(punit->x, punit->y);
  }
  punit->focus_state = FOCUS_AVAIL;
  unit_tile_refresh(punit);
}

// Stricter than the test in unit_focus_update: a unit under a goto may keep the focus but is not
// picked for it. Waiting units fail on their status until waiting_units_release resets it.
bool focus_selectable(const unit *punit, const unit *excluded)
{
  return punit != excluded && punit->focus_state == FOCUS_AVAIL
         && punit->activity == ACTIVITY_IDLE && punit->moves_left > 0 && !punit->ai.control;
}

// The nearest selectable own unit to the reference unit, which is left
// out; without one, to the centre of the view.
unit *focus_candidate_from(const unit *reference)
{
  if (!own_player()) {
    return nullptr;
  }
  int rx, ry;
  if (reference) {
    rx = reference->x;
    ry = reference->y;
  } else {
    mapcanvas_center_tile(&rx, &ry);
  }
  unit *best = nullptr;
  int best_dist = FOCUS_DISTANCE_BOUND;
  for (unit *punit : genlist_items<unit>(&own_player()->units)) {
    if (!focus_selectable(punit, reference)) {
      continue;
    }
    int dist = map_sq_dist(punit->x, punit->y, rx, ry);
    // Strictly less, so the first of equals stays: distances 9, 4, 4 in list order give the second
    // unit.
    if (dist < best_dist) {
      best = punit;
      best_dist = dist;
    }
  }
  return best;
}

// Needs an own player; unit_focus_advance checks for one before it gets here.
void waiting_units_release()
{
  for (unit *punit : genlist_items<unit>(&own_player()->units)) {
    if (punit->focus_state == FOCUS_WAIT) {
      punit->focus_state = FOCUS_AVAIL;
    }
  }
}

// Once every unit has been visited the waiting ones come back; a lone
// selectable unit keeps the focus.
unit *focus_candidate_after_round(unit *old)
{
  // The search now starts from the view's centre with nobody left out, so it may return the old
  // unit. In that case a second search leaves the old unit out, and only if that finds nothing is
  // the old one taken again.
  waiting_units_release();
  unit *next = focus_candidate_from(nullptr);
  if (next && next == old) {
    next = focus_candidate_from(old);
    if (!next) {
      next = focus_candidate_from(nullptr);
    }
  }
  return next;
}

unit *combat_unit(int id)
{
  return id ? unit_lookup_id(id) : nullptr;
}

// Covers the 5 by 5 tiles around the centre. Columns wrap but rows do not, so a row off the map is
// skipped before its tiles are fetched. One such unit is enough to redraw a tile, hence the break.
void partial_invisible_units_redraw(int cx, int cy)
{
  for (int dy = -2; dy <= 2; dy++) {
    if (!map_row_valid(cy + dy)) {
      continue;
    }
    for (int dx = -2; dx <= 2; dx++) {
      int x = map_wrap_x(cx + dx);
      for (unit *punit : genlist_items<unit>(&map_tile_at(x, cy + dy)->units)) {
        if (unit_type_has_flag(punit->type, F_PARTIAL_INVIS)) {
          mapcanvas_refresh_tile(x, cy + dy, 1);
          break;
        }
      }
    }
  }
}

// A step between neighbours, read across the east-west seam.
int move_step_dx(int from_x, int to_x)
{
  // On a map 80 wide, going from column 79 to 0 gives -79 and so a step of 1; from 0 to 79 gives
  // 79 and so -1. Meant only for tiles that touch.
  int dx = to_x - from_x;
  if (dx > 1) {
    return -1;
  }
  if (dx < -1) {
    return 1;
  }
  return dx;
}

// The modes are tested in a fixed order: paradrop, connect, nuke, then plain goto. Each branch
// clears the pending order, so one click uses it up even when the target is refused.
void pending_order_complete(unit *punit, int x, int y)
{
  if (pending_paradrop_mode) {
    request_unit_paradrop_to(punit, x, y);
    pending_order_clear();
    unit_info_label_refresh(punit);
  } else if (pending_connect_mode) {
    unit_connect_dialog_open(punit, x, y);
    pending_order_clear();
  } else if (pending_nuke_mode
             && 3 * map_step_dist(punit->x, punit->y, x, y) > punit->moves_left) {
    // A tile of distance counts as 3 move points: a target 4 tiles away needs 12, so a unit with 9
    // left is refused.
    output_window_append("Game: Too far for this unit.");
    pending_order_clear();
    unit_info_label_refresh(punit);
  } else {
    bool nuke = pending_nuke_mode;
    request_unit_goto_tile(punit, x, y);
    // On a tile without a city the explosion is requested right after the goto; for a city only
    // the goto is sent.
    if (nuke && !tile_city_at(x, y)) {
      request_unit_nuke(punit);
    }
    pending_order_clear();
  }
}

// The server answers with the unit marked for selection.
void unit_select_request(const unit *punit)
{
  unit_info_packet info = {};
  info.id = punit->id;
  info.owner = punit->owner;
  info.x = punit->x;
  info.y = punit->y;
  info.veteran = punit->veteran;
  info.homecity = punit->homecity;
  info.type = punit->type;
  info.movesleft = punit->moves_left;
  // The request also asks for the idle activity, which is why plain_tile_click first checks that
  // the unit may go idle.
  info.activity = ACTIVITY_IDLE;
  info.activity_target = 0;
  info.select_it = 1;
  write_packet_unit_info(server_connection_if_open(), &info);
}

// An own city takes the click before any units in it. A foreign city does not, so its tile is
// treated by its units: a lone one must be own, and a stack needs at least one own unit for the
// dialog to open.
void plain_tile_click(int x, int y)
{
  city *pcity = tile_city_at(x, y);
  if (pcity && pcity->owner == game.own_player_index) {
    city_dialog_open(pcity, 0);
    return;
  }
  tile *ptile = map_tile_at(x, y);
  int count = unit_list_count(&ptile->units);
  if (count == 1) {
    unit *punit = unit_list_item_at(&ptile->units, 0);
    if (unit_is_own(punit) && unit_activity_allowed(punit, ACTIVITY_IDLE)) {
      unit_select_request(punit);
    }
  } else if (count > 1) {
    for (unit *punit : genlist_items<unit>(&ptile->units)) {
      if (unit_is_own(punit)) {
        unit_select_dialog_open(ptile);
        return;
      }
    }
  }
}

// The tile's city and the home city must both exist, because caravan_arrivals_process passes both
// to the dialog without testing them again.
bool caravan_qualifies(unit *punit)
{
  return punit && (unit_may_help_wonder_here(punit) || unit_may_open_route_here(punit))
         && client_popups_allowed() && tile_city_at(punit->x, punit->y)
         && city_lookup_id(punit->homecity);
}

bool diplomat_dialog_opened_at(unit *diplomat, int x, int y)
{
  if (diplomat_action_legal(diplomat, DIPLOMAT_ANY_ACTION, x, y)
      && diplomat_action_possible(diplomat, DIPLOMAT_ANY_ACTION, x, y)) {
    diplomat_dialog_open(diplomat, x, y);
    return true;
  }
  return false;
}

bool diplomat_arrival_offered(const diplomat_arrival &arrival)
{
  unit *diplomat = own_unit_by_id(arrival.diplomat_id);
  if (!diplomat || !unit_type_has_flag(diplomat->type, F_DIPLOMAT)) {
    return false;
  }
  if (unit *target = unit_lookup_id(arrival.target_id)) {
    return diplomat_dialog_opened_at(diplomat, target->x, target->y);
  }
  if (city *target = city_lookup_id(arrival.target_id)) {
    return diplomat_dialog_opened_at(diplomat, target->x, target->y);
  }
  return false;
}

}  // namespace

unit *unit_focus_get()
{
  return focus_unit;
}

void unit_focus_set(unit *punit)
{
  unit *old = focus_unit;
  focus_store(punit);
  if (punit) {
    focus_show(punit);
  }
  // When both units share a tile, focus_show has already redrawn it; a second refresh is needed
  // only if the old unit stood elsewhere or there is no new one.
  if (old && (!punit || !map_same_tile(old->x, old->y, punit->x, punit->y))) {
    unit_tile_refresh(old);
  }
  unit_info_label_refresh(punit);
  menus_refresh();
}

void unit_focus_set_marked(unit *punit)
{
  unit_focus_set(punit);
  if (punit) {
    draw_cross_overlay(punit->x, punit->y);
  }
}

void unit_focus_set_quiet(unit *punit)
{
  focus_store(punit);
  if (punit) {
    punit->focus_state = FOCUS_AVAIL;
    unit_tile_refresh(punit);
  }
}

void unit_focus_update()
{
  const unit *punit = focus_unit;
  if (punit
      && (punit->activity == ACTIVITY_IDLE || punit->activity == ACTIVITY_GOTO)
      && punit->moves_left > 0 && !punit->ai.control) {
    return;
  }
  unit_focus_advance();
}

void unit_focus_advance()
{
  unit *old = focus_unit;
  unit *next = focus_candidate_from(old);
  // Target modes belong to the unit that was in focus and must not carry over to the next one.
  pending_order_clear();
  if (!next && own_player()) {
    next = focus_candidate_after_round(old);
  }
  focus_store(next);
  if (old && old != next) {
    unit_tile_refresh(old);
  }
  if (next) {
    focus_show(next);
  }
  unit_info_label_refresh(next);
  menus_refresh();
  // The turn ends only on the step from a focus unit to none. Further calls while nothing is in
  // focus have no old unit and do not end it again.
  if (auto_turn_done && old && !next) {
    key_end_turn();
  }
}

unit *unit_focus_candidate()
{
  return focus_candidate_from(focus_unit);
}

void handle_focus_advance_request(const generic_integer_packet *packet)
{
  unit *punit = unit_lookup_id(packet->value);
  // The request may come after the focus has moved on, and is then ignored. The null test matters:
  // an unknown id with no focus would otherwise compare equal.
  if (punit && punit == focus_unit) {
    unit_focus_advance();
  }
}

void focus_unit_center()
{
  if (focus_unit) {
    mapcanvas_center_on(focus_unit->x, focus_unit->y);
  }
}

void center_on_focus_if_hidden()
{
  if (focus_unit && focus_wants_centring(focus_unit)) {
    mapcanvas_center_on(focus_unit->x, focus_unit->y);
  }
}

void focus_unit_blink()
{
  if (!focus_unit) {
    return;
  }
  if (focus_blink_phase) {
    // The hidden flag is up only for this one redraw, so that other drawing between two blinks
    // still shows the unit.
    set_focus_unit_hidden(1);
    unit_tile_refresh(focus_unit);
    set_focus_unit_hidden(0);
  } else {
    unit_tile_refresh(focus_unit);
  }
  focus_blink_phase = !focus_blink_phase;
}

void combat_units_mark(unit *attacker, unit *defender)
{
  combat_attacker_id = attacker ? attacker->id : 0;
  combat_defender_id = defender ? defender->id : 0;
}

unit *unit_to_draw_on_tile(tile *ptile)
{
  if (unit_list_count(&ptile->units) == 0) {
    return nullptr;
  }
  // Attacker, defender and focus unit are tried in that order, and before the city test, so they
  // show even on a city tile.
  for (unit *marked : {combat_unit(combat_attacker_id), combat_unit(combat_defender_id),
                       focus_unit}) {
    if (marked && tile_holds_unit(ptile, marked)) {
      return marked;
    }
  }
  if (ptile->city) {
    return nullptr;
  }
  unit *own = nullptr;
  unit *foreign_transporter = nullptr;
  unit *foreign = nullptr;
  for (unit *punit : genlist_items<unit>(&ptile->units)) {
    if (unit_is_own(punit)) {
      // An own transporter ends the search at once. A foreign one does not, since an own unit
      // later in the list still comes first.
      if (unit_transport_capacity(punit) > 0) {
        return punit;
      }
      own = own ? own : punit;
    } else if (!foreign_transporter && own_player_sees(punit)) {
      if (unit_transport_capacity(punit) > 0) {
        foreign_transporter = punit;
      } else {
        foreign = foreign ? foreign : punit;
      }
    }
  }
  return own ? own : (foreign_transporter ? foreign_transporter : foreign);
}

void set_unit_icons_for_focus(unit *punit)
{
  if (!punit) {
    // The empty record matches no real unit, so the next focus unit sets its picture again.
    focus_icon = focus_icon_record{};
    unit_icon_set(-1, nullptr);
    for (int i = 0; i < num_units_below; i++) {
      unit_icon_set(i, nullptr);
    }
    unit_icons_more_arrow(0);
    return;
  }
  if (punit->type != focus_icon.type || punit->activity != focus_icon.activity
      || punit->hp != focus_icon.hp) {
    unit_icon_set(-1, punit);
    focus_icon = {punit->type, punit->activity, punit->hp};
  }
  int shown = 0;
  bool more = false;
  for (unit *other : genlist_items<unit>(&map_tile_at(punit->x, punit->y)->units)) {
    if (other == punit) {
      continue;
    }
    // The arrow needs one unit beyond the slots. With 4 slots, 4 other units fill them without an
    // arrow and a fifth turns it on; with 2, the last two slots are emptied below.
    if (shown == num_units_below) {
      more = true;
      break;
    }
    unit_icon_set(shown++, other);
  }
  unit_icons_more_arrow(more ? 1 : 0);
  for (int i = shown; !more && i < num_units_below; i++) {
    unit_icon_set(i, nullptr);
  }
}

void client_unit_moved(unit *punit, const unit_info_packet *packet)
{
  int old_x = punit->x, old_y = punit->y;
  // Worked out while the unit still has its old position. Only a step to a touching tile is
  // animated; a longer jump just disappears and reappears.
  bool neighbour = tiles_adjacent_or_same(old_x, old_y, packet->x, packet->y);
  bool carried = packet->carried;

  // Off its old tile's list the unit is not drawn there; it keeps its
  // position meanwhile, from which the slide judges whether it is seen.
  unit_list_drop(&map_tile_at(old_x, old_y)->units, punit);
  if (!carried) {
    mapcanvas_refresh_tile(old_x, old_y, neighbour ? 0 : 1);
  }
  if (unit_is_own(punit) && punit->activity != ACTIVITY_GOTO && auto_center_on_unit
      && !tile_visible_and_not_on_border(packet->x, packet->y)) {
    mapcanvas_center_on(packet->x, packet->y);
  }
  if (!carried && neighbour) {
    if (smooth_move_units) {
      unit_move_animation(punit, old_x, old_y, move_step_dx(old_x, packet->x),
                          packet->y - old_y);
    }
    mapcanvas_refresh_tile(old_x, old_y, 1);
  }

  punit->x = packet->x;
  punit->y = packet->y;
  punit->fuel = packet->fuel;
  punit->hp = packet->hp;
  // At the front of the list, the newcomer is met first when unit_to_draw_on_tile looks for a unit
  // to stand for the stack.
  unit_list_put_front(&map_tile_at(punit->x, punit->y)->units, punit);
  partial_invisible_units_redraw(punit->x, punit->y);
  if (!carried && map_tile_at(punit->x, punit->y)->known == TILE_KNOWN_SEEN) {
    unit_tile_refresh(punit);
  }
  if (punit == focus_unit) {
    menus_refresh();
  }
}

void map_tile_click(int x, int y)
{
  if (pending_order_unit) {
    unit *punit = own_unit_by_id(pending_order_unit);
    if (!punit) {
      pending_order_clear();
      return;
    }
    pending_order_complete(punit, x, y);
    return;
  }
  plain_tile_click(x, y);
}

// The result tells that an order was pending. If its unit is no longer among the own ones nothing
// is sent, but the order is cleared all the same.
int hover_goto_send(int x, int y)
{
  if (!pending_order_unit) {
    return 0;
  }
  if (unit *punit = own_unit_by_id(pending_order_unit)) {
    request_unit_goto_tile(punit, x, y);
  }
  pending_order_clear();
  return 1;
}

void pending_order_clear()
{
  pending_order_unit = 0;
  pending_nuke_mode = 0;
  pending_paradrop_mode = 0;
  pending_connect_mode = 0;
}

// Queues first, then opens at most one dialog. While one is shown the rest wait, and a later call
// with no unit takes up the queue. Caravans that are gone or no longer qualify when their turn
// comes are dropped.
void caravan_arrivals_process(unit *punit)
{
  if (punit) {
    caravan_wait_list.push_back(punit->id);
  }
  if (caravan_dialog_shown()) {
    return;
  }
  while (!caravan_wait_list.empty()) {
    unit *caravan = own_unit_by_id(caravan_wait_list.front());
    caravan_wait_list.pop_front();
    if (caravan_qualifies(caravan)) {
      caravan_dialog_open(caravan, city_lookup_id(caravan->homecity),
                          tile_city_at(caravan->x, caravan->y));
      return;
    }
  }
}

// Works like the caravan queue, but an entry is used up only by a dialog that really opens;
// arrivals whose unit or target has gone, or that have no possible action, are passed over.
void diplomat_arrivals_process(unit *punit, int target_id)
{
  if (punit && target_id) {
    diplomat_wait_list.push_back({punit->id, target_id});
  }
  if (diplomat_dialog_shown()) {
    return;
  }
  while (!diplomat_wait_list.empty()) {
    diplomat_arrival arrival = diplomat_wait_list.front();
    diplomat_wait_list.pop_front();
    if (diplomat_arrival_offered(arrival)) {
      return;
    }
  }
}

void tile_sentried_units_wake(int x, int y)
{
  for (unit *punit : genlist_items<unit>(&map_tile_at(x, y)->units)) {
    if (unit_is_own(punit) && punit->activity == ACTIVITY_SENTRY) {
      request_unit_activity(punit, ACTIVITY_IDLE);
    }
  }
}

// Compares ids only and never follows the focus pointer, as the record may already be gone. It
// neither redraws nor picks a new focus.
void control_unit_removed(int id)
{
  if (id == focus_unit_id) {
    focus_store(nullptr);
  }
  if (id == combat_attacker_id) {
    combat_attacker_id = 0;
  }
  if (id == combat_defender_id) {
    combat_defender_id = 0;
  }
  if (id == pending_order_unit) {
    pending_order_clear();
  }
}
