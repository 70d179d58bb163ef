/*
 * Carries out a single step of a unit, from the decision whether it may happen to its effects on
 * cargo, sight and cities. unit_move_attempt sorts a step into airlift, trade route, diplomat
 * offer, attack or plain move. A plain move passes the legality check, then the draw for movement
 * points, then unit_move_apply, which does the moving without checking again. Cargo is tied to its
 * transporter by the transported_by mark alone: transporter_collect_passengers must settle the
 * marks on the old square before passengers_move carries the marked units over. Units can die on
 * the way, so code that needs one afterwards looks it up again by id.
 */
#include "unitmove.h"

#include <cstdarg>
#include <cstdlib>

#include "city.h"
#include "citytools.h"
#include "conquest.h"
#include "hut.h"
#include "cityrefresh.h"
#include "combat.h"
#include "connection.h"
#include "events.h"
#include "game.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "mem.h"
#include "packets_request.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "support.h"
#include "unit.h"
#include "unithand.h"
#include "unittools.h"
#include "unittype.h"

namespace {

// A unit in a fortress this near its home city counts as at home.
constexpr int FORTRESS_HOME_DISTANCE = 3;

tile *unit_square(const unit *punit)
{
  return map_tile_at(punit->x, punit->y);
}

const char *type_name_of(const unit *punit)
{
  return unit_type_at(punit->type)->name;
}

// The column is not wrapped here: with an xsize of 80, 79 passes while 80 and -1 are refused, so
// callers must hand in a wrapped x.
bool map_position_valid(int x, int y)
{
  return x >= 0 && x < map.xsize && map_row_valid(y);
}

void move_notify(unit *punit, const char *format, ...) QEL_PRINTF(2, 3);
void move_notify(unit *punit, const char *format, ...)
{
  char text[256];
  va_list args;
  va_start(args, format);
  safe_vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // The finished text goes through "%s" so that a percent sign in a player or city name is not
  // read as a format again. Text beyond the 256 byte buffer is cut off.
  player_notify_at(unit_owner_player(punit), punit->x, punit->y, E_NOEVENT, "%s", text);
}

// The unit of the link (a computer player's ferry, passenger or
// bodyguard) when it stands on (x, y).
unit *linked_unit_at(int id, int x, int y)
{
  // Id 0 stands for no link.
  if (id == 0) {
    return nullptr;
  }
  unit *other = unit_lookup_id(id);
  // A link can outlive the meeting of the two units, so it counts only while the other unit exists
  // and shares the square.
  return other && map_same_tile(other->x, other->y, x, y) ? other : nullptr;
}

// Idle, goto, sentry and explore survive a step; other activities belong to the square left behind
// and end.
void activity_reset_after_move(unit *punit)
{
  switch (punit->activity) {
  case ACTIVITY_IDLE:
  case ACTIVITY_GOTO:
  case ACTIVITY_SENTRY:
  case ACTIVITY_EXPLORE:
    return;
  default:
    // A connecting unit keeps its activity, since it works its way from square to square.
    if (!punit->connecting) {
      unit_set_activity(punit, ACTIVITY_IDLE);
    }
  }
}

bool unit_is_sentried(const unit *punit)
{
  return punit->activity == ACTIVITY_SENTRY;
}

// Riding another unit that stands on the same square.
bool unit_aboard_other(const unit *punit, const unit *transporter)
{
  // A mark of -1 means no ride, and a mark for this very transporter is no obstacle to collecting
  // the unit.
  if (punit->transported_by == -1 || punit->transported_by == transporter->id) {
    return false;
  }
  // A mark for a transporter that has gone or stands elsewhere does not hold the unit back.
  return linked_unit_at(punit->transported_by, punit->x, punit->y) != nullptr;
}

// The state of one collection: the transporter, its square and the places
// still free.
struct cargo_pass {
  unit *transporter;
  tile *square;
  // The player number of the transporter's owner; units of other players are not given a place.
  int owner;
  // At sea ground units come along whatever they do; on land, a city square included, they have to
  // be sentried.
  bool ocean;
  // Counts down from the capacity. Callers test it for more than 0 before each cargo_assign, which
  // does not check it.
  int places;
};

void cargo_assign(cargo_pass *pass, unit *punit)
{
  punit->transported_by = pass->transporter->id;
  pass->places--;
}

// Marks persist between moves, so one found at the start of a collection may be out of date and
// has to be confirmed or cleared.
bool marked_for(const cargo_pass *pass, const unit *punit)
{
  return punit->transported_by == pass->transporter->id;
}

// A computer player's boat takes the ground units afresh each time.
void cargo_collect_ai_boat(cargo_pass *pass)
{
  // Clears the marks of all the owner's units here, including those for other boats on the square,
  // so the boat that collects first gets its pick.
  for (unit *punit : genlist_items<unit>(&pass->square->units)) {
    if (punit->owner == pass->owner) {
      punit->transported_by = -1;
    }
  }
  for (unit *punit : genlist_items<unit>(&pass->square->units)) {
    // Places go in list order; with 2 places and 3 fitting units the last one in the list stays
    // behind.
    if (pass->places > 0 && punit->owner == pass->owner && is_ground_unit(punit)
        && (pass->ocean || unit_is_sentried(punit))) {
      cargo_assign(pass, punit);
    }
  }
}

// Confirms the old marks first and hands out what is left afterwards, so units already aboard have
// priority over new ones. With a capacity of 3 and two confirmed passengers, one place remains for
// a newcomer.
void cargo_collect_land(cargo_pass *pass, bool take_from_land)
{
  unit *ptrans = pass->transporter;
  const bool trans_ground = is_ground_unit(ptrans);
  const player *owner = player_by_number(pass->owner);
  int room = player_land_transport_room(owner, ptrans->x, ptrans->y);
  for (unit *punit : genlist_items<unit>(&pass->square->units)) {
    if (!marked_for(pass, punit)) {
      continue;
    }
    // A ground transporter keeps nothing at sea, and on land it refuses units that can carry land
    // units themselves, so ground transporters do not nest.
    bool stays = is_ground_unit(punit) && punit->owner == pass->owner && pass->places > 0
                 && (pass->ocean || unit_is_sentried(punit)) && punit != ptrans
                 && (!trans_ground || (!pass->ocean && !unit_type_carries_land(punit->type)));
    if (stays) {
      pass->places--;
    } else {
      punit->transported_by = -1;
    }
  }
  if (pass->ocean) {
    // The room is that of the owner on the whole square. With room 2 and 5 free places, unmarked
    // ground units are taken aboard without being sentried; with room 5 and 5 free places they
    // stay.
    if (room < pass->places && !trans_ground) {
      for (unit *punit : genlist_items<unit>(&pass->square->units)) {
        if (pass->places > 0 && punit->owner == pass->owner && is_ground_unit(punit)
            && !marked_for(pass, punit)) {
          cargo_assign(pass, punit);
        }
      }
    }
    return;
  }
  // Without this permission just the confirmed passengers travel. move_plain grants it when the
  // mover is idle, so a unit on a goto picks up nobody new on land.
  if (!take_from_land) {
    return;
  }
  // Newcomers on land must be sentried and must not be riding another unit here, otherwise one
  // transporter would strip another of its cargo.
  for (unit *punit : genlist_items<unit>(&pass->square->units)) {
    if (pass->places > 0 && punit->owner == pass->owner && is_ground_unit(punit)
        && unit_is_sentried(punit) && punit != ptrans && !marked_for(pass, punit)
        && !unit_aboard_other(punit, ptrans)
        && (!trans_ground || !unit_type_carries_land(punit->type))) {
      cargo_assign(pass, punit);
    }
  }
}

// A type with both flags counts as a full carrier and is not limited to missiles.
bool carrier_takes_only_missiles(const unit *ptrans)
{
  return unit_has_flag(ptrans, F_MISSILE_CARRIER) && !unit_has_flag(ptrans, F_CARRIER);
}

bool carrier_accepts(const unit *ptrans, const unit *punit)
{
  return unit_is_air(punit) && (!carrier_takes_only_missiles(ptrans) || unit_has_flag(punit, F_MISSILE));
}

// Where air units may stay without a carrier: an allied city, or an
// airbase the owner knows of with nobody hostile on it.
bool air_landing_safe(const cargo_pass *pass)
{
  unit *ptrans = pass->transporter;
  if (tile_has_allied_city(pass->square, pass->owner)) {
    return true;
  }
  // The airbase is looked up in the owner's own knowledge of the map, not on the real tile, so one
  // the player has not seen does not count. A single unallied unit on the square also rules it
  // out.
  const player_tile *known = player_tile_at(ptrans->x, ptrans->y, pass->owner);
  return (known->special & S_AIRBASE) && !tile_has_unallied_units(pass->square, pass->owner);
}

// The air transport of the ground unit, when it is one of the air units
// that travel with the carrier.
bool aboard_collected_air_transport(const cargo_pass *pass, const unit *punit)
{
  const unit *ride = linked_unit_at(punit->transported_by, punit->x, punit->y);
  return ride && marked_for(pass, ride) && unit_is_air(ride)
         && unit_type_carries_land(ride->type);
}

// Ground units aboard the air units that go with the carrier travel too.
void cargo_collect_air_passengers(cargo_pass *pass)
{
  unit *ptrans = pass->transporter;
  const player *owner = player_by_number(pass->owner);
  int land_room = player_land_transport_room(owner, ptrans->x, ptrans->y);
  long long seats = 0;
  // Adds up the capacity of the air transports that were marked for the carrier: two of them with
  // 2 seats each give 4 seats.
  for (const unit *punit : genlist_items<unit>(&pass->square->units)) {
    if (marked_for(pass, punit) && unit_is_air(punit) && unit_type_carries_land(punit->type)) {
      seats += unit_transport_capacity(punit);
    }
  }
  // Covers ground units marked for the carrier itself and those marked for an air transport that
  // goes with it. Those without a seat, or not sentried on land, lose their mark and stay.
  for (unit *punit : genlist_items<unit>(&pass->square->units)) {
    if (!is_ground_unit(punit)
        || (!marked_for(pass, punit) && !aboard_collected_air_transport(pass, punit))) {
      continue;
    }
    if (seats > 0 && punit->owner == pass->owner && punit != ptrans
        && (pass->ocean || unit_is_sentried(punit))) {
      // The mark changes from the air transport to the carrier, because passengers_move takes just
      // the units marked for the unit that moves.
      punit->transported_by = ptrans->id;
      seats--;
    } else {
      punit->transported_by = -1;
    }
  }
  if (land_room < seats && pass->ocean) {
    for (unit *punit : genlist_items<unit>(&pass->square->units)) {
      if (seats > 0 && punit->owner == pass->owner && is_ground_unit(punit)
          && !marked_for(pass, punit)) {
        cargo_assign(pass, punit);
        seats--;
      }
    }
  }
}

void cargo_collect_air(cargo_pass *pass)
{
  unit *ptrans = pass->transporter;
  const bool only_missiles = carrier_takes_only_missiles(ptrans);
  // A ground unit that carries air units can take nothing along while it is at sea.
  const bool ground_at_sea = is_ground_unit(ptrans) && pass->ocean;
  // Old marks are checked before new ones are given, as in the collection of land units. Once the
  // places are used up, the remaining marked units are dropped.
  for (unit *punit : genlist_items<unit>(&pass->square->units)) {
    if (!marked_for(pass, punit)) {
      continue;
    }
    bool drops = punit->owner != pass->owner || punit == ptrans || unit_is_sea(punit)
                 || (only_missiles && !unit_has_flag(punit, F_MISSILE)) || ground_at_sea
                 || pass->places == 0;
    if (drops) {
      punit->transported_by = -1;
    } else if (unit_is_air(punit)) {
      // A marked ground unit keeps its mark here without using a place; the pass over the air
      // passengers decides about it by the seats.
      pass->places--;
    }
  }
  const player *owner = player_by_number(pass->owner);
  // Where air units can stay behind, just the sentried ones join. Elsewhere the other branch takes
  // them without asking for sentry, provided the square's carrier or missile room is below the
  // places still free.
  if (air_landing_safe(pass)) {
    for (unit *punit : genlist_items<unit>(&pass->square->units)) {
      if (pass->places > 0 && punit->owner == pass->owner && unit_is_sentried(punit)
          && punit != ptrans && !marked_for(pass, punit) && carrier_accepts(ptrans, punit)
          && !unit_aboard_other(punit, ptrans)) {
        cargo_assign(pass, punit);
      }
    }
  } else if ((carrier_air_room(owner, ptrans->x, ptrans->y) < pass->places
              || carrier_missile_room(owner, ptrans->x, ptrans->y) < pass->places)
             && !ground_at_sea) {
    // Neither pass skips units marked already: one met twice takes two
    // places of the count.
    if (!only_missiles) {
      for (unit *punit : genlist_items<unit>(&pass->square->units)) {
        if (pass->places > 0 && punit->owner == pass->owner && punit != ptrans
            && unit_is_air(punit) && !unit_has_flag(punit, F_MISSILE)) {
          cargo_assign(pass, punit);
        }
      }
    }
    for (unit *punit : genlist_items<unit>(&pass->square->units)) {
      if (pass->places > 0 && punit->owner == pass->owner && punit != ptrans
          && carrier_accepts(ptrans, punit)) {
        cargo_assign(pass, punit);
      }
    }
  }
  // Has to come last, since the seats are counted from the air units marked above.
  cargo_collect_air_passengers(pass);
}

// The passengers travel first: each one is revealed, moved, sent, covered
// behind and meets the consequences of its move.
void passengers_move(unit *ptrans, int old_x, int old_y, int x, int y)
{
  // Needs the marks set by transporter_collect_passengers. The transporter itself still stands on
  // the old square while its passengers arrive.
  tile *from = map_tile_at(old_x, old_y);
  tile *to = map_tile_at(x, y);
  genlist cargo;
  // The passengers are gathered in a list of their own because the moves change the unit list of
  // the old square.
  for (unit *punit : genlist_items<unit>(&from->units)) {
    if (punit->transported_by == ptrans->id) {
      unit_list_put_back(&cargo, punit);
    }
  }
  // All passengers leave the old square before the first one arrives on the new one.
  for (unit *punit : genlist_items<unit>(&cargo)) {
    unit_list_drop(&from->units, punit);
  }
  for (unit *punit : genlist_items<unit>(&cargo)) {
    unit_vision_enter(punit, x, y);
    punit->x = map_wrap_x(x);
    punit->y = y;
    // Putting each one in front turns the order round: A, B, C on the old square stand as C, B, A
    // on the new one.
    unit_list_put_front(&to->units, punit);
    activity_reset_after_move(punit);
    unit_info_send_to(nullptr, punit, old_x, old_y, true, false);
    unit_vision_leave(punit, old_x, old_y);
    // Comes last for each passenger, as a conquest can end the unit's life; nothing may use the
    // unit after it.
    unit_move_consequences(punit, old_x, old_y, x, y);
  }
}

// What the move into (x, y) costs the unit, the way a step is counted.
int step_cost_to(const unit *punit, int x, int y)
{
  int cost = unit_step_cost_to(punit, x, y);
  // A negative cost from unit_step_cost_to counts as free, which keeps the draw in unit_spend_move
  // and the subtraction in unit_move_apply within range.
  return cost < 0 ? 0 : cost;
}

// The attack path of a move onto a square whose defender is at war with
// the mover.
int move_attack(player *pplayer, unit *punit, unit *defender, city *target_city, int x, int y)
{
  if (!unit_can_attack_tile(punit, x, y)) {
    move_notify(punit, "Game: You can't attack there.");
    return 0;
  }
  if (punit->moves_left == 0) {
    move_notify(punit, "Game: This unit has no moves left.");
    return 0;
  }
  // The defender may be a guest in a third player's city; being at war with the guest does not
  // allow an attack on that city.
  if (target_city && !players_hostile_by_number(target_city->owner, pplayer->player_no)) {
    move_notify(punit,
                "Game: Can't attack %s's unit in the city of %s because you are not at war "
                "with %s.",
                unit_owner_player(defender)->name, target_city->name,
                city_owner_player(target_city)->name);
    return 0;
  }
  // A goto attacks at its destination but not on the way: with the goal (10, 5), a defender on (8,
  // 5) ends the step. For a computer player any goto stops here.
  if (punit->activity == ACTIVITY_GOTO) {
    if (pplayer->ai.control) {
      move_notify(punit, "Game: Aborting GOTO for AI attack procedures.");
      return 0;
    }
    if (!map_same_tile(punit->goto_x, punit->goto_y, x, y)) {
      move_notify(punit, "Game: %s aborted GOTO as there are units in the way.",
                  type_name_of(punit));
      return 0;
    }
  }
  // This is logged only and does not change the attack.
  if (pplayer->ai.control && unit_transport_capacity(punit) == 0) {
    const unit *passenger = linked_unit_at(punit->ai.passenger, punit->x, punit->y);
    if (passenger) {
      log_message(LOG_VERBOSE, "%s's %s (%d) attacks with passenger %s (%d) beside it",
                  pplayer->name, type_name_of(punit), punit->id, type_name_of(passenger),
                  passenger->id);
    }
  }
  if (unit_type_at(punit->type)->attack == 0) {
    move_notify(punit, "Game: A %s cannot attack other units.", type_name_of(punit));
    return 0;
  }
  unit_attack_resolve(pplayer, punit, defender);
  return 1;
}

// The computer player's own reasons not to step.
bool ai_move_declined(unit *punit, int x, int y)
{
  const unit *guard = linked_unit_at(punit->ai.bodyguard, punit->x, punit->y);
  // A guard without moves could not follow, and the unit would stand alone on the new square.
  if (guard && guard->moves_left == 0) {
    move_notify(punit, "Game: %s doesn't want to leave its bodyguard.", type_name_of(punit));
    return true;
  }
  int cost = step_cost_to(punit, x, y);
  // Applies when the step would use up the remaining moves in a dangerous place although a full
  // turn would leave some over. With a move rate of 6, 3 moves left and a cost of 3 the unit would
  // arrive with 0; after waiting it would arrive with 3.
  if (cost >= punit->moves_left && cost < unit_type_at(punit->type)->move_rate
      && unit_in_danger(punit, x, y) && !unit_in_danger(punit, punit->x, punit->y)) {
    move_notify(punit, "Game: %s ending move early to stay out of trouble.",
                type_name_of(punit));
    return true;
  }
  return false;
}

// The plain step of a move onto a square without a hostile defender.
int move_plain(player *pplayer, unit *punit, city *target_city, int x, int y, bool ignore_zoc)
{
  const tile *target = map_tile_at(x, y);
  // A hostile best defender has already led to move_attack, so the units met here are ones the
  // mover may neither fight nor join.
  if (const unit *other = tile_has_unallied_units(target, pplayer->player_no)) {
    move_notify(punit, "Game: No war declared against %s, cannot attack.",
                unit_owner_player(other)->name);
    return 0;
  }
  if (pplayer->ai.control && ai_move_declined(punit, x, y)) {
    return 0;
  }
  // Entering a city that is not allied means taking it, which needs a military ground unit and a
  // state of war.
  if (target_city && !players_in_alliance_by_number(target_city->owner, pplayer->player_no)) {
    if (unit_is_air(punit) || unit_has_flag(punit, F_NONMIL) || unit_is_sea(punit)) {
      move_notify(punit, "Game: Only ground troops can take over a city.");
      return 0;
    }
    if (!players_hostile_by_number(target_city->owner, pplayer->player_no)) {
      move_notify(punit, "Game: No war declared against %s, cannot take over city.",
                  city_owner_player(target_city)->name);
      return 0;
    }
  }
  if (!unit_can_move_with_notify(punit, x, y, ignore_zoc)) {
    return 0;
  }
  // The draw comes after every check, so a refused step costs no movement points. A result of 0
  // ends the step with the unit where it was.
  if (unit_spend_move(punit, x, y) == 0) {
    return 0;
  }
  // The cost, the old position and the guard's id are read before the move, because afterwards the
  // unit stands elsewhere or may be gone.
  int cost = step_cost_to(punit, x, y);
  int old_x = punit->x;
  int old_y = punit->y;
  int guard_id = pplayer->ai.control ? punit->ai.bodyguard : 0;
  unit_move_apply(punit, x, y, true, punit->activity == ACTIVITY_IDLE, cost);
  // The bodyguard follows its charge; the mover may have died in a hut.
  if (unit *guard = linked_unit_at(guard_id, old_x, old_y)) {
    int guard_unit_id = guard->id;
    // unit_can_move_with_notify refuses a fortifying unit, so the guard has to be idle before it
    // can follow.
    unit_set_activity(guard, ACTIVITY_IDLE);
    // The guard takes the full path of a move, with its own checks and its own draw, and may stay
    // behind; the mover's step counts as done either way.
    unit_move_attempt(pplayer, guard, x, y, ignore_zoc);
    // The guard may have died on its way, so it is looked up again before it fortifies.
    if ((guard = unit_lookup_id(guard_unit_id))) {
      unit_set_activity(guard, ACTIVITY_FORTIFYING);
    }
  }
  return 1;
}

void city_refresh_to_owner(city *pcity)
{
  city_recompute(pcity);
  city_info_send(city_owner_player(pcity), pcity);
}

// The fortress square counts for the home city's unhappiness when it lies
// this close to it.
bool fortress_near_home(const city *home, int x, int y)
{
  // A distance of 3 still counts, 4 does not.
  return (tile_specials_at(x, y) & S_FORTRESS)
         && map_step_dist(home->x, home->y, x, y) <= FORTRESS_HOME_DISTANCE;
}

// The cities whose numbers the move changes, each refreshed once.
void move_cities_refresh(unit *punit, int old_x, int old_y, int new_x, int new_y)
{
  // If the unit arrives in its home city, the first step skips that city and the home step
  // refreshes it, so it is not sent twice. The later tests against home and arrival serve the same
  // end.
  player *owner = unit_owner_player(punit);
  city *home = player_city_by_id(owner, punit->homecity);
  city *arrived = tile_city_at(new_x, new_y);
  city *left = tile_city_at(old_x, old_y);
  bool own_arrived = arrived && arrived->owner == punit->owner;
  bool own_left = left && left->owner == punit->owner;
  // The client sees the cities in this order: arrival, home, departure.
  if (own_arrived && arrived != home) {
    city_refresh_to_owner(arrived);
  }
  bool home_done = false;
  if (home && (own_arrived || own_left)) {
    city_refresh_to_owner(home);
    home_done = true;
  }
  if (own_left && left != home && left != arrived) {
    city_refresh_to_owner(left);
  }
  // Both ends of the step count: leaving a fortress 3 squares from home for open ground changes
  // the home city as much as entering it.
  if (home && !home_done
      && (fortress_near_home(home, new_x, new_y) || fortress_near_home(home, old_x, old_y))) {
    city_refresh_to_owner(home);
  }
}

}  // namespace

// Returns 1 when the unit moved, was airlifted, fought or opened a trade route, and 0 when nothing
// came of it. The order of the cases matters: those that may reach beyond the neighbouring squares
// come before the distance check.
int unit_move_attempt(player *pplayer, unit *punit, int x, int y, bool ignore_zoc)
{
  // Everything below looks at the target square.
  if (!map_position_valid(x, y)) {
    return 0;
  }
  unit *defender = tile_best_defender(pplayer, punit, x, y);
  city *target_city = tile_city_at(x, y);
  // Barbarians do not step on huts.
  if (player_is_barbarian(pplayer) && (tile_specials_at(x, y) & S_HUT)) {
    return 0;
  }
  if (map_same_tile(punit->x, punit->y, x, y)) {
    return 0;
  }
  if (unit_airlift_move(punit, x, y)) {
    return 1;
  }
  // The trade route and the diplomat actions check the distance
  // themselves.
  if (unit_has_flag(punit, F_CARAVAN) && punit->homecity != 0 && target_city
      && target_city->owner != punit->owner) {
    // A caravan with a home city does not enter a foreign city by a plain step; a refused route
    // leaves it where it is. One without a home goes on to the ordinary cases.
    return handle_unit_establish_trade(pplayer, punit->id, target_city->id);
  }
  if (unit_has_flag(punit, F_DIPLOMAT)
      && diplomat_action_legal(punit, DIPLOMAT_ANY_ACTION, x, y)) {
    if (punit->activity == ACTIVITY_GOTO && pplayer->ai.control) {
      return 0;
    }
    // The unit is sent ahead of the offer, so the client has its present state when it is asked
    // for an action.
    unit_info_send(pplayer, punit);
    diplomat_action_packet offer{};
    offer.action_type = 0;
    offer.diplomat_id = punit->id;
    // A city takes precedence over a unit standing in it; 0 means that neither was found.
    offer.target_id = target_city ? target_city->id : (defender ? defender->id : 0);
    offer.value = 0;
    write_packet_diplomat_action(pplayer->conn, &offer);
    // Nothing has moved yet: the player's choice comes back as a request of its own, handled by
    // handle_diplomat_request.
    return 0;
  }
  if (!tiles_adjacent_or_same(punit->x, punit->y, x, y)) {
    return 0;
  }
  if (defender && players_hostile_by_number(defender->owner, pplayer->player_no)) {
    return move_attack(pplayer, punit, defender, target_city, x, y);
  }
  return move_plain(pplayer, punit, target_city, x, y, ignore_zoc);
}

// Tests the step without changing the unit. Some refusals are silent and others are told to the
// player, so calling this as a mere query can produce messages.
bool unit_can_move_with_notify(unit *punit, int x, int y, bool ignore_zoc)
{
  // A sentried or fortified unit has to be set idle first; a connecting unit may step whatever its
  // activity is.
  if (punit->activity != ACTIVITY_IDLE && punit->activity != ACTIVITY_GOTO
      && !punit->connecting) {
    return false;
  }
  if (!map_position_valid(x, y) || !tiles_adjacent_or_same(punit->x, punit->y, x, y)) {
    return false;
  }
  const tile *from = unit_square(punit);
  const tile *target = map_tile_at(x, y);
  if (tile_has_unallied_units(target, punit->owner)) {
    return false;
  }
  const player *owner = unit_owner_player(punit);
  if (is_ground_unit(punit)) {
    // A ground unit can enter the sea only where the owner has a free place for it on a transport.
    if (target->terrain == T_OCEAN && player_land_transport_room(owner, x, y) <= 0) {
      return false;
    }
    if (from->terrain == T_OCEAN && tile_has_enemy_city(target, punit->owner)
        && !unit_has_flag(punit, F_MARINES)) {
      // The names come in allocated memory that is freed here; without a list the general message
      // is used.
      char *marines = role_unit_names_text(F_MARINES);
      if (marines) {
        move_notify(punit, "Game: Only %s can attack from sea.", marines);
        free(marines);
      } else {
        move_notify(punit, "Game: Cannot attack from sea.");
      }
      return false;
    }
  } else if (unit_is_sea(punit)) {
    // Ships leave the water only for an allied city. Air units meet no terrain test at all.
    if (target->terrain != T_OCEAN && target->terrain != T_VOID
        && !tile_has_allied_city(target, punit->owner)) {
      return false;
    }
  }
  if (tile_has_peaceful_units(target, punit->owner)
      || tile_has_peaceful_city(target, punit->owner)) {
    move_notify(punit, "Game: Cannot attack unless you declare war first.");
    return false;
  }
  if (!ignore_zoc && !zoc_allows_move(punit, x, y)) {
    move_notify(punit, "Game: %s can only move into your own zone of control.",
                type_name_of(punit));
    return false;
  }
  return true;
}

// Decides by a draw whether the unit can afford the step, without charging the cost;
// unit_move_apply subtracts it. Each call draws a new number and may take the remaining moves, so
// call it once per step.
int unit_spend_move(unit *punit, int x, int y)
{
  int cost = step_cost_to(punit, x, y);
  int draw = static_cast<int>(rand_next(static_cast<uint32_t>(cost) + 1));
  // A unit with its full moves always gets its step. With 3 of 9 moves left and a cost of 6 the
  // draw is 0 to 6, and 4, 5 or 6 makes the unit lose its turn: 3 chances in 7.
  if (punit->moves_left < draw && punit->moves_left < unit_moves_per_turn(punit)) {
    punit->moves_left = 0;
    unit_info_send(unit_owner_player(punit), punit);
  }
  return punit->moves_left;
}

// Moves the unit without asking whether it may, so the caller has to check the step and the row
// first; the column is wrapped here. Returns 1, or the result of the hut if there is one.
int unit_move_apply(unit *punit, int x, int y, bool carry, bool take_from_land, int cost)
{
  player *owner = unit_owner_player(punit);
  int old_x = punit->x;
  int old_y = punit->y;
  x = map_wrap_x(x);
  tile *from = map_tile_at(old_x, old_y);
  tile *to = map_tile_at(x, y);
  // Held until the release further down; a return added in between would leave the owner's output
  // held back.
  connection_hold_output(owner->conn);

  // Leaving the boat's square ends the link on both sides, so the boat no longer counts this unit
  // as its passenger.
  if (unit *ferry = linked_unit_at(punit->ai.ferryboat, old_x, old_y)) {
    ferry->ai.passenger = 0;
    punit->ai.ferryboat = 0;
  }
  // On a goto from land towards a square with a defender the cargo stays behind.
  if (punit->activity == ACTIVITY_GOTO && from->terrain != T_OCEAN
      && tile_best_defender(owner, punit, punit->goto_x, punit->goto_y)) {
    carry = false;
  }
  // A ground transporter that goes to sea needs a place itself and leaves its own cargo ashore.
  if (is_ground_unit(punit) && to->terrain == T_OCEAN) {
    carry = false;
  }
  // Marks left on the target square from an earlier ride are cleared before the passengers arrive,
  // so the marks of those travelling now are kept.
  for (unit *other : genlist_items<unit>(&to->units)) {
    if (other->transported_by == punit->id) {
      other->transported_by = -1;
    }
  }
  if (carry && unit_transport_capacity(punit) > 0) {
    // The collection looks at the square the transporter stands on, so it has to run before the
    // transporter moves.
    transporter_collect_passengers(punit, take_from_land);
    passengers_move(punit, old_x, old_y, x, y);
  }

  unit_vision_enter(punit, x, y);
  unit_list_drop(&from->units, punit);
  punit->x = x;
  punit->y = y;
  punit->moved = 1;
  // A unit that steps onto a boat belongs to none yet; the mark is set when a transporter next
  // collects its cargo.
  punit->transported_by = -1;
  // Moves stop at 0: 2 left and a cost of 3 give 0, not -1.
  punit->moves_left = punit->moves_left > cost ? punit->moves_left - cost : 0;
  unit_list_put_front(&to->units, punit);
  activity_reset_after_move(punit);
  if (is_ground_unit(punit) && to->terrain == T_OCEAN && !owner->ai.control) {
    // Sentry keeps the unit aboard when its ship later leaves a city, where sentried units alone
    // keep their marks. It is set after the reset, which would leave it alone anyway.
    unit_set_activity(punit, ACTIVITY_SENTRY);
  }
  unit_info_send_to(nullptr, punit, old_x, old_y, false, false);
  unit_vision_leave(punit, old_x, old_y);
  unit_move_consequences(punit, old_x, old_y, x, y);

  connection_release_output(owner->conn);
  if (to->special & S_HUT) {
    return unit_hut_enter(punit);
  }
  return 1;
}

void transporter_collect_passengers(unit *ptrans, bool take_from_land)
{
  cargo_pass pass{};
  pass.transporter = ptrans;
  pass.square = unit_square(ptrans);
  pass.owner = ptrans->owner;
  pass.ocean = pass.square->terrain == T_OCEAN;
  pass.places = unit_transport_capacity(ptrans);
  const bool carries_land = unit_type_carries_land(ptrans->type);
  // Just the boats of computer players collect afresh; their other land transporters follow the
  // common rules.
  if (carries_land && unit_is_sea(ptrans) && unit_owner_player(ptrans)->ai.control) {
    cargo_collect_ai_boat(&pass);
  } else if (carries_land) {
    cargo_collect_land(&pass, take_from_land);
  } else if (unit_type_carries_air(ptrans->type)) {
    cargo_collect_air(&pass);
  } else {
    // A unit that can carry nothing drops any marks for it, so no unit is taken along by mistake.
    for (unit *punit : genlist_items<unit>(&pass.square->units)) {
      if (marked_for(&pass, punit)) {
        punit->transported_by = -1;
      }
    }
    log_message(LOG_VERBOSE, "trying to assign cargo to a non-transporter of type %s at %i,%i",
                type_name_of(ptrans), ptrans->x, ptrans->y);
  }
}

void unit_move_consequences(unit *punit, int old_x, int old_y, int new_x, int new_y)
{
  player *owner = unit_owner_player(punit);
  // The id is kept because the pointer must not be followed after the conquest until a lookup has
  // confirmed it.
  int id = punit->id;
  wake_sentries_near(owner, new_x, new_y);
  contact_check_around(new_x, new_y, punit->owner);
  if (city *pcity = tile_city_at(new_x, new_y)) {
    city_conquest(punit, pcity);
  }
  // The conquest may cost the unit its life (civil war, a destroyed city
  // takes its units along).
  if (!owner->ai.control && unit_lookup_id(id) == punit) {
    // The refresh serves human players only and needs the living unit for its owner and home city.
    move_cities_refresh(punit, old_x, old_y, new_x, new_y);
  }
}

// Wakes the sentries on the eight neighbouring squares, not on (x, y) itself, when their owner is
// not allied with the player.
void wake_sentries_near(player *pplayer, int x, int y)
{
  for (int dir = 0; dir < 8; dir++) {
    int ny = y + DIR_DY[dir];
    // Rows beyond the top or bottom edge do not exist and are skipped.
    if (!map_row_valid(ny)) {
      continue;
    }
    for (unit *punit : genlist_items<unit>(&map_tile_at(x + DIR_DX[dir], ny)->units)) {
      if (punit->activity == ACTIVITY_SENTRY
          && !players_in_alliance_by_number(punit->owner, pplayer->player_no)) {
        unit_set_activity(punit, ACTIVITY_IDLE);
        unit_info_send(nullptr, punit);
      }
    }
  }
}
