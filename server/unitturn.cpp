#include "unitturn.h"

#include <vector>

#include "aisteps.h"
#include "city.h"
#include "citytools.h"
#include "cityhand.h"
#include "events.h"
#include "game.h"
#include "gamelog.h"
#include "gotohand.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "nation.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "shared.h"
#include "rulehooks.h"
#include "unit.h"
#include "unithand.h"
#include "unitmove.h"
#include "unittools.h"
#include "unittype.h"

namespace {

// Places a carrier offers in a turn are counted in its fuel field.
constexpr int CARRIER_CLEAR = 0;
// Pollution, fallout, fortresses, airbases and railroads take three moves
// of work whatever the terrain.
constexpr int FIXED_WORK_DONE = 3;
// Coastal buildings sold when a city loses its last ocean neighbour, in
// the order of the sale.
constexpr int COASTAL_BUILDINGS[] = {B_HARBOUR, B_PORT, B_COAST_DEFENSE, B_OFFSHORE};

const char *type_name(int type)
{
  return unit_type_at(type)->name;
}

const char *nation_plural(const player *pplayer)
{
  return get_nation_name_plural(pplayer->race);
}

tile *unit_square(const unit *punit)
{
  return map_tile_at(punit->x, punit->y);
}

// The ids of the player's units in list order. A goto, an explorer or a
// loss may remove any unit of the player (a boat lost in combat takes its
// passengers along), so the turn's walks look each one up again instead
// of holding on to the list's links.
std::vector<int> player_unit_ids(player *pplayer)
{
  std::vector<int> ids;
  ids.reserve(unit_list_count(&pplayer->units));
  for (const unit *punit : genlist_items<unit>(&pplayer->units)) {
    ids.push_back(punit->id);
  }
  return ids;
}

bool unit_carries_aircraft(const unit *punit)
{
  return unit_has_flag(punit, F_CARRIER) || unit_has_flag(punit, F_MISSILE_CARRIER);
}

void carrier_places_open(unit *carrier)
{
  carrier->fuel = unit_type_at(carrier->type)->transport_cap;
}

// Carriers count the places they offer this turn in their fuel field: the
// player's own, and those of others that the player's aircraft stand on,
// since an ally's carrier refuels them too. The ids of the others'
// carriers, to close them again.
std::vector<int> carrier_places_open_all(player *pplayer)
{
  std::vector<int> others;
  for (unit *punit : genlist_items<unit>(&pplayer->units)) {
    if (unit_carries_aircraft(punit)) {
      carrier_places_open(punit);
    }
  }
  for (unit *aircraft : genlist_items<unit>(&pplayer->units)) {
    if (!unit_is_air(aircraft)) {
      continue;
    }
    for (unit *carrier : genlist_items<unit>(&unit_square(aircraft)->units)) {
      if (carrier->owner != pplayer->player_no && unit_carries_aircraft(carrier)
          && carrier->fuel == CARRIER_CLEAR) {
        carrier_places_open(carrier);
        others.push_back(carrier->id);
      }
    }
  }
  return others;
}

void carrier_places_close_all(player *pplayer, const std::vector<int> &others)
{
  for (unit *punit : genlist_items<unit>(&pplayer->units)) {
    if (unit_carries_aircraft(punit)) {
      punit->fuel = CARRIER_CLEAR;
    }
  }
  for (int id : others) {
    if (unit *carrier = unit_lookup_id(id)) {
      carrier->fuel = CARRIER_CLEAR;
    }
  }
}

// Wonder 53 upgrades one unit a turn, or every unit with variant 1.
void units_upgrade_for_free(player *pplayer)
{
  if (!player_has_active_wonder(pplayer, B_WONDER_UPGRADES)) {
    return;
  }
  bool every_unit = impr_variant_of(B_WONDER_UPGRADES) != 0;
  for (unit *punit : genlist_items<unit>(&pplayer->units)) {
    int old_type = punit->type;
    int new_type = unit_type_upgrade_target(pplayer, old_type);
    if (new_type < 0 || new_type == old_type || upgrade_would_strand(punit, new_type)) {
      continue;
    }
    player_notify(pplayer, "Game: %s has upgraded %s to %s%s.", impr_name_of(B_WONDER_UPGRADES),
                  type_name(old_type), type_name(new_type),
                  unit_location_in_text(pplayer, punit->x, punit->y, ", "));
    punit->veteran = 0;
    unit_upgrade_apply(punit, new_type);
    if (!every_unit) {
      return;
    }
  }
}

// A unit lost at the turn's end, with its passengers when it was a boat.
void unit_lose(player *pplayer, unit *punit, const char *notice, int log_level,
               const char *log_text)
{
  player_notify_at(pplayer, punit->x, punit->y, E_UNIT_LOST, notice, type_name(punit->type));
  gamelog_write(log_level, log_text, nation_plural(pplayer), type_name(punit->type));
  unit_wipe(punit);
}

bool land_beside(int x, int y)
{
  for (int dir = 0; dir < 8; dir++) {
    int ny = y + DIR_DY[dir];
    if (map_row_valid(ny) && map_get_terrain(x + DIR_DX[dir], ny) != T_OCEAN) {
      return true;
    }
  }
  return false;
}

// A trireme out of sight of land sinks half the time.
bool trireme_sinks(const unit *punit, bool triremes_safe)
{
  return unit_has_flag(punit, F_TRIREME) && unit_square(punit)->terrain == T_OCEAN
         && !land_beside(punit->x, punit->y) && !triremes_safe && rand_next(100) >= 50;
}

// The first refuelling point on the rings around the aircraft, nearest
// ring first, that it can reach with the moves it has left.
bool refuel_point_within_reach(player *pplayer, const unit *punit, int *rx, int *ry)
{
  int moves = punit->moves_left / SINGLE_MOVE;
  // One map width of columns, centred on the aircraft.
  int low = map.xsize % 2 == 0 ? 1 - map.xsize / 2 : -(map.xsize / 2);
  int high = map.xsize / 2;
  auto found_at = [&](int dx, int dy) {
    int y = punit->y + dy;
    if (!map_row_valid(y) || dx < low || dx > high) {
      return false;
    }
    int x = map_wrap_x(punit->x + dx);
    if (!air_refuel_point_ok(x, y, pplayer, punit->type, false)
        || !naive_air_can_move_between(moves, punit->x, punit->y, x, y, pplayer)) {
      return false;
    }
    *rx = x;
    *ry = y;
    return true;
  };
  for (int i = 0; i <= moves; i++) {
    for (int side : {i, -i}) {
      for (int dx = -i; dx <= i; dx++) {
        if (found_at(dx, side)) {
          return true;
        }
      }
    }
    for (int side : {i, -i}) {
      for (int dy = 1 - i; dy <= i - 1; dy++) {
        if (found_at(side, dy)) {
          return true;
        }
      }
    }
  }
  return false;
}

// An aircraft on its last turn of fuel away from any refuelling point
// flies back to the nearest one it can reach.
void air_unit_return_to_refuel(player *pplayer, unit *punit)
{
  int x;
  int y;
  if (!refuel_point_within_reach(pplayer, punit, &x, &y)) {
    return;
  }
  int id = punit->id;
  punit->goto_x = x;
  punit->goto_y = y;
  unit_set_activity(punit, ACTIVITY_GOTO);
  unit_goto_run(pplayer, punit, GOTO_MOVE_ANY);
  if (unit *back = player_unit_by_id(pplayer, id)) {
    player_notify_at(pplayer, back->x, back->y, E_NOEVENT, "Game: Your %s has returned to refuel.",
                     type_name(back->type));
  }
}

// A place on the first carrier on the aircraft's square that has one left
// this turn: missile carriers of the owner for missiles, carriers of
// anybody for every aircraft.
bool carrier_place_taken(unit *punit)
{
  genlist *here = &unit_square(punit)->units;
  if (unit_has_flag(punit, F_MISSILE)) {
    for (unit *carrier : genlist_items<unit>(here)) {
      if (carrier->owner == punit->owner && unit_has_flag(carrier, F_MISSILE_CARRIER)
          && carrier->fuel > 0) {
        carrier->fuel--;
        return true;
      }
    }
  }
  for (unit *carrier : genlist_items<unit>(here)) {
    if (unit_has_flag(carrier, F_CARRIER) && carrier->fuel > 0) {
      carrier->fuel--;
      return true;
    }
  }
  return false;
}

// A turn of flight used up: refuelled in a city, on an airbase or on a
// carrier, else lost when the fuel is gone.
void air_unit_fuel_use(player *pplayer, unit *punit)
{
  punit->fuel--;
  const tile *here = unit_square(punit);
  if (here->city || (here->special & S_AIRBASE) || carrier_place_taken(punit)) {
    punit->fuel = unit_type_at(punit->type)->fuel;
  }
  if (punit->fuel <= 0) {
    unit_lose(pplayer, punit, "Game: Your %s has run out of fuel.", 23, "%s lose a %s (fuel)");
  }
}

void air_unit_turn_end(player *pplayer, unit *punit)
{
  int id = punit->id;
  if (punit->fuel == 1 && !air_refuel_point_ok(punit->x, punit->y, pplayer, punit->type, true)) {
    air_unit_return_to_refuel(pplayer, punit);
    punit = player_unit_by_id(pplayer, id);
    if (!punit) {
      return;
    }
  }
  air_unit_fuel_use(pplayer, punit);
}

void unit_turn_end(player *pplayer, unit *punit, bool triremes_safe)
{
  unit_heal_step(pplayer, punit);
  if (punit->hp <= 0) {
    unit_lose(pplayer, punit, "Game: Your %s has run out of hit points.", 23,
              "%s lose a %s (out of hp)");
    return;
  }
  if (unit_is_air(punit)) {
    air_unit_turn_end(pplayer, punit);
  } else if (trireme_sinks(punit, triremes_safe)) {
    player_notify_at(pplayer, punit->x, punit->y, E_UNIT_LOST,
                     "Game: Your %s has been lost on the high seas.", type_name(punit->type));
    gamelog_write(24, "%s Trireme lost at sea", nation_plural(pplayer));
    unit_wipe(punit);
  }
}

bool unit_in_city_or_airbase(const unit *punit)
{
  const tile *here = unit_square(punit);
  return here->city || (here->special & S_AIRBASE);
}

// What a city's buildings heal at once.
bool city_heals_fully(const city *pcity, const unit *punit)
{
  if (city_makes_veteran_land_units(pcity)
      && (is_ground_unit(punit) || impr_variant_of(B_VETERAN_LAND) == 1)) {
    return true;
  }
  if (city_has_impr(pcity, B_AIRLIFT) && (unit_is_air(punit) || unit_is_heli(punit))) {
    return true;
  }
  return city_has_impr(pcity, B_PORT) && unit_is_sea(punit);
}

// The activities.

// The activity's work on the square is done: the square's new state, or
// false when it still needs work. old_terrain is set for terrain changes.
bool terrain_work_finish(const unit *punit, int activity, int *old_terrain)
{
  int x = punit->x;
  int y = punit->y;
  tile *ptile = unit_square(punit);
  int total = tile_activity_total(x, y, activity);
  *old_terrain = ptile->terrain;
  switch (activity) {
  case ACTIVITY_POLLUTION:
  case ACTIVITY_FALLOUT:
    if (total < FIXED_WORK_DONE) {
      return false;
    }
    tile_remove_specials(x, y, activity == ACTIVITY_POLLUTION ? S_POLLUTION : S_FALLOUT);
    return true;
  case ACTIVITY_FORTRESS:
  case ACTIVITY_AIRBASE:
    if (total < FIXED_WORK_DONE) {
      return false;
    }
    tile_add_specials(x, y, activity == ACTIVITY_FORTRESS ? S_FORTRESS : S_AIRBASE);
    return true;
  case ACTIVITY_IRRIGATE:
    if (total < terrain_irrigation_time_at(x, y)) {
      return false;
    }
    tile_apply_irrigation(x, y);
    return true;
  case ACTIVITY_ROAD:
    // Railroad workers lay the road first.
    if (total + tile_activity_total(x, y, ACTIVITY_RAILROAD) < terrain_road_time_at(x, y)) {
      return false;
    }
    tile_add_specials(x, y, S_ROAD);
    return true;
  case ACTIVITY_RAILROAD:
    if (total < FIXED_WORK_DONE) {
      return false;
    }
    tile_add_specials(x, y, S_RAILROAD);
    return true;
  case ACTIVITY_MINE:
    if (total < terrain_mine_time_at(x, y)) {
      return false;
    }
    tile_apply_mine(x, y);
    return true;
  case ACTIVITY_TRANSFORM:
    if (total < terrain_transform_time_at(x, y)) {
      return false;
    }
    tile_apply_transform(x, y);
    return true;
  default:
    return false;
  }
}

// The activity's result is on the square: whoever did that work stops, or
// a connecting worker walks on to the next square of its way.
void workers_release(int x, int y, int activity)
{
  std::vector<int> ids;
  for (const unit *punit : genlist_items<unit>(&map_tile_at(x, y)->units)) {
    if (punit->activity == activity) {
      ids.push_back(punit->id);
    }
  }
  for (int id : ids) {
    unit *punit = unit_lookup_id(id);
    if (!punit) {
      continue;
    }
    if (!punit->connecting) {
      unit_set_activity(punit, ACTIVITY_IDLE);
      unit_info_send(nullptr, punit);
      continue;
    }
    punit->activity_count = 0;
    unit_goto_run(unit_owner_player(punit), punit, connect_goto_restriction(activity));
    if ((punit = unit_lookup_id(id))) {
      unit_info_send(nullptr, punit);
    }
  }
}

// Pillage: the target is gone once anybody worked on it for a turn.
// Without a target the preferred piece of the square goes.
void pillage_step(unit *punit)
{
  int x = punit->x;
  int y = punit->y;
  int target = punit->activity_target;
  if (target != 0) {
    if (tile_activity_total_targeted(x, y, ACTIVITY_PILLAGE, target) <= 0) {
      return;
    }
    tile_remove_specials(x, y, target);
    for (unit *other : genlist_items<unit>(&map_tile_at(x, y)->units)) {
      if (other->activity == ACTIVITY_PILLAGE && other->activity_target == target) {
        unit_set_activity(other, ACTIVITY_IDLE);
        unit_info_send(nullptr, other);
      }
    }
    tile_info_send(nullptr, x, y);
    return;
  }
  if (punit->activity_count <= 0) {
    return;
  }
  int bits = tile_infrastructure_bits(map_tile_at(x, y));
  if (bits != 0) {
    tile_remove_specials(x, y, pillage_target_preferred(bits));
  }
  tile_info_send(nullptr, x, y);
  unit_set_activity(punit, ACTIVITY_IDLE);
}

bool square_free_of_others(const tile *ptile, int player_no)
{
  return !tile_has_unallied_units(ptile, player_no);
}

// Where a unit pushed off (x, y) may go: the first square of the 3 x 3
// block around it, x outer, y inner, that passes the test.
template <typename Test>
bool displaced_destination(int x, int y, Test test, int *dx_out, int *dy_out)
{
  for (int dx = -1; dx <= 1; dx++) {
    for (int dy = -1; dy <= 1; dy++) {
      int ny = y + dy;
      if (!map_row_valid(ny)) {
        continue;
      }
      int nx = map_wrap_x(x + dx);
      if (test(nx, ny)) {
        *dx_out = nx;
        *dy_out = ny;
        return true;
      }
    }
  }
  return false;
}

// The texts of one kind of displacement: "Moved", "Docked", "Embarked"
// or "Disbanded", and the change.
void displacement_tell(const unit *punit, const char *what, const char *change, int x, int y)
{
  player *owner = unit_owner_player(punit);
  log_message(LOG_VERBOSE, "%s %s's %s due to changing %s at (%d, %d).", what, owner->name,
              type_name(punit->type), change, x, y);
  player_notify(owner, "Game: %s your %s due to changing %s at (%d, %d).", what,
                type_name(punit->type), change, x, y);
}

void displaced_unit_move(unit *punit, int x, int y, bool carry)
{
  int id = punit->id;
  unit_move_apply(punit, x, y, carry, carry, 0);
  if ((punit = unit_lookup_id(id)) && punit->activity == ACTIVITY_SENTRY) {
    unit_request_activity(punit, ACTIVITY_IDLE);
  }
}

// One boat off a square that became land: to open water, else into an
// allied city, else disbanded.
void sea_unit_displace(unit *boat, int x, int y)
{
  const char *change = "sea to land";
  int owner = boat->owner;
  auto open_water = [owner](int nx, int ny) {
    const tile *ptile = map_tile_at(nx, ny);
    return ptile->terrain == T_OCEAN && square_free_of_others(ptile, owner);
  };
  auto allied_port = [owner](int nx, int ny) {
    const tile *ptile = map_tile_at(nx, ny);
    return tile_has_allied_city(ptile, owner) && square_free_of_others(ptile, owner);
  };
  int nx;
  int ny;
  const char *what = nullptr;
  if (displaced_destination(x, y, open_water, &nx, &ny)) {
    what = "Moved";
  } else if (displaced_destination(x, y, allied_port, &nx, &ny)) {
    what = "Docked";
  }
  if (!what) {
    displacement_tell(boat, "Disbanded", change, x, y);
    wipe_unit_safe(boat, nullptr, false);
    return;
  }
  displacement_tell(boat, what, change, x, y);
  if (unit_transport_capacity(boat) > 0) {
    transporter_sentry_passengers(boat);
  }
  displaced_unit_move(boat, nx, ny, true);
}

// One land unit off a square that became ocean: to dry land, else aboard
// a boat of its owner, else disbanded.
void land_unit_displace(unit *punit, int x, int y)
{
  const char *change = "land to sea";
  const player *owner = unit_owner_player(punit);
  auto dry_land = [owner](int nx, int ny) {
    const tile *ptile = map_tile_at(nx, ny);
    return ptile->terrain != T_OCEAN && square_free_of_others(ptile, owner->player_no);
  };
  auto boat_room = [owner](int nx, int ny) {
    return map_get_terrain(nx, ny) == T_OCEAN && player_land_transport_room(owner, nx, ny) > 0;
  };
  int nx;
  int ny;
  const char *what = nullptr;
  if (displaced_destination(x, y, dry_land, &nx, &ny)) {
    what = "Moved";
  } else if (displaced_destination(x, y, boat_room, &nx, &ny)) {
    what = "Embarked";
  }
  if (!what) {
    displacement_tell(punit, "Disbanded", change, x, y);
    wipe_unit_safe(punit, nullptr, false);
    return;
  }
  displacement_tell(punit, what, change, x, y);
  displaced_unit_move(punit, nx, ny, false);
}

// Every unit that cannot stay on (x, y) after its change, one at a time
// from the start of the square's list: each one leaves the square.
void units_displace(int x, int y, int change)
{
  auto misplaced = [change](const unit *punit) {
    return change == LAND_FROM_OCEAN ? unit_is_sea(punit) : is_ground_unit(punit);
  };
  while (true) {
    unit *candidate = nullptr;
    for (unit *punit : genlist_items<unit>(&map_tile_at(x, y)->units)) {
      if (misplaced(punit)) {
        candidate = punit;
        break;
      }
    }
    if (!candidate) {
      return;
    }
    if (change == LAND_FROM_OCEAN) {
      sea_unit_displace(candidate, x, y);
    } else {
      land_unit_displace(candidate, x, y);
    }
  }
}

// The work of the turn on the unit's square; true when it changed the
// square. *change tells a change between land and ocean.
bool activity_work_step(unit *punit, int activity, int *change)
{
  int old_terrain;
  *change = LAND_SEA_UNCHANGED;
  if (!terrain_work_finish(punit, activity, &old_terrain)) {
    return false;
  }
  int x = punit->x;
  int y = punit->y;
  if (activity == ACTIVITY_IRRIGATE || activity == ACTIVITY_MINE
      || activity == ACTIVITY_TRANSFORM) {
    *change = terrain_land_sea_fixup(x, y, old_terrain);
  }
  tile_info_send(nullptr, x, y);
  workers_release(x, y, activity);
  return true;
}

// A computer player moves its own units on their gotos: automated units
// and soldiers that carry nobody.
bool goto_left_to_computer(const player *pplayer, const unit *punit)
{
  return punit->ai.control
         || (pplayer->ai.control && unit_is_military(punit) && punit->ai.passenger == 0);
}

void unit_activity_step(player *pplayer, unit *punit)
{
  int activity = punit->activity;
  int id = punit->id;
  if (punit->moves_left != 0) {
    punit->activity_count += unit_type_at(punit->type)->move_rate / SINGLE_MOVE;
  }
  unit_moves_refill(pplayer, punit);

  if (punit->connecting) {
    if (activity == ACTIVITY_RAILROAD && !(unit_square(punit)->special & S_ROAD)) {
      activity = ACTIVITY_ROAD;
    }
    if (!unit_activity_allowed(punit, activity)) {
      punit->activity_count = 0;
      unit_goto_run(pplayer, punit, connect_goto_restriction(activity));
      if (!(punit = player_unit_by_id(pplayer, id))) {
        return;
      }
    }
  }

  if (activity == ACTIVITY_EXPLORE) {
    if (!ai_steps.unit_explore_step(pplayer, punit)) {
      return;
    }
    if (!(punit = player_unit_by_id(pplayer, id))) {
      return;
    }
    unit_request_activity(punit, ACTIVITY_EXPLORE);
    if (!(punit = player_unit_by_id(pplayer, id))) {
      return;
    }
  }

  if (activity == ACTIVITY_PILLAGE) {
    pillage_step(punit);
  }
  int x = punit->x;
  int y = punit->y;
  int change = LAND_SEA_UNCHANGED;
  activity_work_step(punit, activity, &change);
  // The unit may have walked on with its connect order.
  if (!(punit = player_unit_by_id(pplayer, id))) {
    if (change != LAND_SEA_UNCHANGED) {
      units_displace(x, y, change);
    }
    return;
  }

  if (punit->activity == ACTIVITY_FORTIFYING && punit->activity_count > 0) {
    punit->activity = ACTIVITY_FORTIFIED;
  }

  if (activity == ACTIVITY_GOTO) {
    if (!goto_left_to_computer(pplayer, punit)) {
      unit_goto_run(pplayer, punit, GOTO_MOVE_ANY);
    }
    return;
  }
  unit_info_send(nullptr, punit);
  if (change != LAND_SEA_UNCHANGED) {
    units_displace(x, y, change);
  }
}

}  // namespace

void player_units_turn_end(player *pplayer)
{
  units_upgrade_for_free(pplayer);
  std::vector<int> others_carriers = carrier_places_open_all(pplayer);
  bool triremes_safe = player_has_active_wonder(pplayer, B_WONDER_SEA_MOVES);
  for (int id : player_unit_ids(pplayer)) {
    if (unit *punit = player_unit_by_id(pplayer, id)) {
      unit_turn_end(pplayer, punit, triremes_safe);
    }
  }
  carrier_places_close_all(pplayer, others_carriers);
}

void player_units_activity_step(player *pplayer)
{
  for (int id : player_unit_ids(pplayer)) {
    if (unit *punit = player_unit_by_id(pplayer, id)) {
      unit_activity_step(pplayer, punit);
    }
  }
}

void unit_heal_step(player *pplayer, unit *punit)
{
  const int full = unit_type_at(punit->type)->hitpoints;
  int old_hp = punit->hp;
  long long hp = punit->hp;
  if (punit->moved == 0) {
    hp += unit_hp_regain(punit);
  }
  if (player_has_active_wonder(pplayer, B_WONDER_HEALING)) {
    hp += 2;
  }
  if (unit_is_heli(punit) && !unit_in_city_or_airbase(punit)) {
    hp -= full / 10;
  }
  if (hp >= full) {
    hp = full;
    if (old_hp < full && punit->activity == ACTIVITY_SENTRY) {
      unit_set_activity(punit, ACTIVITY_IDLE);
    }
  }
  punit->hp = hp < 0 ? 0 : static_cast<int>(hp);
  punit->moved = 0;
  punit->paradropped = 0;
}

int unit_hp_regain(const unit *punit)
{
  const int full = unit_type_at(punit->type)->hitpoints;
  const tile *here = unit_square(punit);
  int hp;
  if (here->city) {
    hp = city_heals_fully(here->city, punit) ? full : full / 3;
  } else {
    hp = (here->special & S_FORTRESS) ? full / 4 : 0;
    if (!unit_is_heli(punit)) {
      hp++;
    }
  }
  if (punit->activity == ACTIVITY_FORTIFIED) {
    hp++;
  }
  return hp;
}

void unit_moves_refill(player *, unit *punit)
{
  punit->moves_left = unit_moves_per_turn(punit);
}

int tile_activity_total(int x, int y, int activity)
{
  long long total = 0;
  for (const unit *punit : genlist_items<unit>(&map_tile_at(x, y)->units)) {
    if (punit->activity == activity) {
      total += punit->activity_count;
    }
  }
  return clamp_to_int(total);
}

int tile_activity_total_targeted(int x, int y, int activity, int target)
{
  long long total = 0;
  for (const unit *punit : genlist_items<unit>(&map_tile_at(x, y)->units)) {
    if (punit->activity == activity && punit->activity_target == target) {
      total += punit->activity_count;
    }
  }
  return clamp_to_int(total);
}

int terrain_land_sea_fixup(int x, int y, int old_terrain)
{
  int terrain = map_get_terrain(x, y);
  bool was_ocean = old_terrain == T_OCEAN;
  bool is_ocean = terrain == T_OCEAN;
  if (was_ocean == is_ocean) {
    return LAND_SEA_UNCHANGED;
  }
  if (was_ocean) {
    terrain_change_cleanup(x, y);
    city_sell_coastal_buildings(x, y);
  }
  rule_hooks.continents_number();
  gamelog_write(3, was_ocean ? "(%d,%d) land created from ocean" : "(%d,%d) ocean created from land",
                x, y);
  return was_ocean ? LAND_FROM_OCEAN : OCEAN_FROM_LAND;
}

void terrain_change_cleanup(int x, int y)
{
  // A cardinal neighbour and the two diagonals beside it.
  static const int sides[][3] = {
    {DIR8_NORTH, DIR8_NORTHWEST, DIR8_NORTHEAST},
    {DIR8_WEST, DIR8_NORTHWEST, DIR8_SOUTHWEST},
    {DIR8_EAST, DIR8_NORTHEAST, DIR8_SOUTHEAST},
    {DIR8_SOUTH, DIR8_SOUTHWEST, DIR8_SOUTHEAST},
  };
  tile_remove_specials(x, y, S_RIVER);
  for (const auto &side : sides) {
    int ny = y + DIR_DY[side[0]];
    if (!map_row_valid(ny) || !(tile_specials_at(x + DIR_DX[side[0]], ny) & S_RIVER)) {
      continue;
    }
    bool ocean_beside = false;
    for (int i = 1; i <= 2; i++) {
      int dy = y + DIR_DY[side[i]];
      ocean_beside = ocean_beside
                     || (map_row_valid(dy) && map_get_terrain(x + DIR_DX[side[i]], dy) == T_OCEAN);
    }
    if (!ocean_beside) {
      tile_add_specials(x, y, S_RIVER);
      return;
    }
  }
}

void city_sell_coastal_buildings(int x, int y)
{
  for (int dir = 0; dir < 8; dir++) {
    int ny = y + DIR_DY[dir];
    if (!map_row_valid(ny)) {
      continue;
    }
    int nx = map_wrap_x(x + DIR_DX[dir]);
    city *pcity = map_tile_at(nx, ny)->city;
    if (!pcity || terrain_adjacent(nx, ny, T_OCEAN)) {
      continue;
    }
    player *owner = city_owner_player(pcity);
    for (int building : COASTAL_BUILDINGS) {
      if (!city_has_impr(pcity, building)) {
        continue;
      }
      city_sell_impr_now(owner, pcity, building);
      player_notify_at(owner, pcity->x, pcity->y, E_IMP_SOLD,
                       "Game: You sell %s in %s (now landlocked) for %d gold.",
                       impr_name_of(building), pcity->name, impr_shield_cost(building));
    }
  }
}

void transporter_sentry_passengers(unit *ptrans)
{
  for (unit *punit : genlist_items<unit>(&unit_square(ptrans)->units)) {
    if (punit != ptrans && punit->owner == ptrans->owner && is_ground_unit(punit)
        && punit->activity == ACTIVITY_IDLE) {
      unit_set_activity(punit, ACTIVITY_SENTRY);
      unit_info_send(nullptr, punit);
    }
  }
}

bool air_refuel_point_ok(int x, int y, player *pplayer, int type, bool counted)
{
  const tile *ptile = map_tile_at(x, y);
  bool clear = !tile_has_unallied_units(ptile, pplayer->player_no);
  if (clear && tile_has_allied_city(ptile, pplayer->player_no)) {
    return true;
  }
  if (clear && (player_tile_at(x, y, pplayer->player_no)->special & S_AIRBASE)) {
    return true;
  }
  int room = unit_type_has_flag(type, F_MISSILE) ? carrier_missile_room(pplayer, x, y)
                                                 : carrier_air_room(pplayer, x, y);
  return (counted ? 1 : 0) + room > 0;
}
