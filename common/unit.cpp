/*
 * Answers what a unit may do on its square, how far it moves, what room carriers on a square
 * leave, and how a unit reads as text. Most functions only read the unit, its type in unit_types,
 * its map square and the rules in game and terrain_rules, and return a verdict. Activity requests
 * meet in unit_activity_allowed_on, which hands the larger terrain jobs and pillaging to a helper
 * each. Separately, role_cache_rebuild fills two global tables of unit types by flag and role,
 * which the role functions read; until it has run, the counts are 0.
 */
#include "unit.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "city.h"
#include "game.h"
#include "log.h"
#include "map.h"
#include "mem.h"
#include "shared.h"
#include "support.h"
#include "tech.h"

// Length of the array at the same index of role_unit_table. Flags and roles share one index space,
// flags starting at 0 and roles at L_FIRST.
int n_with_role[L_LAST];
// Owned arrays of type numbers, null where the count is 0, so check the count before indexing.
int *role_unit_table[L_LAST];

namespace {

// The diplomat actions, numbered as the diplomat action packet numbers them.
enum {
  // Bribing and sabotaging a unit are accepted only on squares without a city, the actions from
  // embassy to investigate and the sabotage list only on squares with one.
  DIPLOMAT_BRIBE = 0,
  DIPLOMAT_EMBASSY = 1,
  DIPLOMAT_SABOTAGE = 2,
  DIPLOMAT_STEAL = 3,
  DIPLOMAT_INCITE = 4,
  DIPLOMAT_POISON = 5,
  DIPLOMAT_INVESTIGATE = 6,
  DIPLOMAT_SABOTAGE_UNIT = 7,
  DIPLOMAT_SABOTAGE_LIST = 8,
};

// Improvements and wonders these rules test by number.
constexpr int IMPR_AQUEDUCT = 1;
constexpr int IMPR_SEWER = 29;
constexpr int WONDER_SEA_MOVES = 54;
constexpr int WONDER_SEA_MOVES_MORE = 55;

// Indexed by activity number, so the order must follow enum unit_activity. The null stands at 13,
// ACTIVITY_UNKNOWN, and makes activity_exists refuse that number.
const char *const activity_names[ACTIVITY_LAST] = {
  "Idle", "Pollution", "Road", "Mine", "Irrigation", "Fortified", "Fortress",
  "Sentry", "Railroad", "Pillage", "Goto", "Explore", "Transform", nullptr,
  "Airbase", "Fortifying", "Fallout",
};

// True until the first rebuild is done; later rebuilds free the arrays of the one before.
bool role_cache_first_time = true;

// The range test comes first so that the table is never indexed outside its bounds.
bool activity_exists(int activity)
{
  return activity >= 0 && activity < ACTIVITY_LAST && activity_names[activity];
}

// The sort passes the address of a list slot, and the slot holds a unit pointer, hence the cast to
// a pointer to a pointer.
const unit *unit_of_slot(const void *slot)
{
  return *static_cast<const unit *const *>(slot);
}

tile *unit_tile(const unit *punit)
{
  return map_tile_at(punit->x, punit->y);
}

bool unit_on_ocean(const unit *punit)
{
  return unit_tile(punit)->terrain == T_OCEAN;
}

bool owner_has_tech_flag(const unit *punit, int flag)
{
  return tech_flag_known_by(unit_owner_player(punit), flag);
}

// The unit is told from the others by address, so pass the record that is in the square's list; a
// copy would find its own original.
bool other_unit_has_activity(const unit *punit, int activity)
{
  for (const unit *other : genlist_items<unit>(&unit_tile(punit)->units)) {
    if (other != punit && other->activity == activity) {
      return true;
    }
  }
  return false;
}

// A bridge is needed on the river terrain and on squares with a river.
bool road_bridge_ok(const unit *punit, const tile *ptile)
{
  bool river = ptile->terrain == T_RIVER || (ptile->special & S_RIVER);
  return !river || owner_has_tech_flag(punit, TF_BRIDGE);
}

// Terrain work that turns ocean into land or land into ocean needs enough
// neighbours of the kind the square becomes; squares off the map count as
// land.
bool ocean_rules_allow(const unit *punit, int terrain, int result)
{
  // A requirement of 0 or less asks for no neighbours, and one above 8 can't be met, which
  // switches the conversion off. With a requirement of 3 and 6 ocean neighbours, 8 - 6 = 2 land
  // squares are too few.
  int ocean = terrain_adjacent_count(punit->x, punit->y, T_OCEAN);
  if (terrain == T_OCEAN && result != T_OCEAN) {
    int need = terrain_rules.ocean_reclaim_requirement;
    return need <= 8 && (need <= 0 || 8 - ocean >= need);
  }
  if (terrain != T_OCEAN && result == T_OCEAN) {
    int need = terrain_rules.land_channel_requirement;
    if (need > 8 || (need > 0 && ocean < need)) {
      return false;
    }
    // A square with a city can't be turned into ocean, however many ocean neighbours it has.
    return !unit_tile(punit)->city;
  }
  return true;
}

// A road_time of 0 marks terrain that takes no road, so it is a refusal here and not an instant
// job.
bool road_allowed(const unit *punit, const tile *ptile, const tile_type *ptype)
{
  return terrain_rules.may_road && unit_has_flag(punit, F_SETTLERS)
         && !(ptile->special & S_ROAD) && ptype->road_time != 0
         && road_bridge_ok(punit, ptile);
}

// Normally the road must already be there. For a connecting unit the missing road is accepted only
// if the terrain and the bridge rule would let it be built.
bool railroad_allowed(const unit *punit, const tile *ptile, const tile_type *ptype)
{
  if (!terrain_rules.may_road || !unit_has_flag(punit, F_SETTLERS)) {
    return false;
  }
  // A connecting unit lays the road on its way to the railroad.
  if (!(ptile->special & S_ROAD)
      && (!punit->connecting || ptype->road_time == 0 || !road_bridge_ok(punit, ptile))) {
    return false;
  }
  return !(ptile->special & S_RAILROAD) && owner_has_tech_flag(punit, TF_RAILROAD);
}

bool mine_allowed(const unit *punit, const tile *ptile, const tile_type *ptype)
{
  if (!terrain_rules.may_mine || !unit_has_flag(punit, F_SETTLERS)) {
    return false;
  }
  // A mining result equal to the present terrain means a mine is added, which an existing mine
  // rules out. Another result means the terrain itself changes, and then the ocean rules apply
  // instead.
  int result = ptype->mining_result;
  if (result == ptile->terrain) {
    if (ptile->special & S_MINE) {
      return false;
    }
  } else if (result == T_NO_RESULT || !ocean_rules_allow(punit, ptile->terrain, result)) {
    return false;
  }
  // Mining and irrigating exclude each other on a square; irrigation_allowed makes the mirrored
  // test, so keep the two in step.
  return !other_unit_has_activity(punit, ACTIVITY_IRRIGATE);
}

// There are two levels: bare land can be irrigated, and irrigated land can become farmland once
// the owner has the TF_FARMLAND tech. Land that is already farmland is refused.
bool irrigation_allowed(const unit *punit, const tile *ptile, const tile_type *ptype)
{
  if (!terrain_rules.may_irrigate || !unit_has_flag(punit, F_SETTLERS)) {
    return false;
  }
  // Irrigating irrigated land makes farmland.
  if ((ptile->special & S_IRRIGATION)
      && ((ptile->special & S_FARMLAND) || !owner_has_tech_flag(punit, TF_FARMLAND))) {
    return false;
  }
  int result = ptype->irrigation_result;
  if (result == ptile->terrain) {
    // Water is needed only when irrigation keeps the terrain. Where it converts the terrain,
    // ocean_rules_allow decides instead.
    if (!water_beside_tile(punit->x, punit->y)) {
      return false;
    }
  } else if (result == T_NO_RESULT || !ocean_rules_allow(punit, ptile->terrain, result)) {
    return false;
  }
  return !other_unit_has_activity(punit, ACTIVITY_MINE);
}

// Unlike mining and irrigating, this must change the terrain, so a result equal to the present one
// is refused. It asks for F_TRANSFORM, not F_SETTLERS.
bool transform_allowed(const unit *punit, const tile *ptile, const tile_type *ptype)
{
  int result = ptype->transform_result;
  return terrain_rules.may_transform && result != T_NO_RESULT && result != ptile->terrain
         && ocean_rules_allow(punit, ptile->terrain, result)
         && unit_has_flag(punit, F_TRANSFORM);
}

bool single_bit(int bits)
{
  // Subtracting 1 and masking clears the lowest set bit: 4 & 3 is 0, so 4 passes, while 6 & 5 is
  // 4, so 6 fails. Zero and negative values fail the first test.
  return bits > 0 && (bits & (bits - 1)) == 0;
}

bool pillage_allowed(const unit *punit, const tile *ptile, int target)
{
  int infrastructure = tile_infrastructure_bits(ptile);
  if (!infrastructure || !is_ground_unit(punit)) {
    return false;
  }
  int in_progress = tile_pillage_in_progress(punit->x, punit->y);
  if (target == 0) {
    // With no target named, one piece of infrastructure that nobody is pillaging yet is enough:
    // bits 3 with 1 in progress leave 2, so the answer is yes.
    return (infrastructure & ~in_progress) != 0;
  }
  // Without game.pillage_select the player has no choice of target, and a named one must be the
  // preferred one.
  if (!game.pillage_select && target != pillage_target_preferred(infrastructure)) {
    return false;
  }
  return single_bit(target) && (infrastructure & target) && !(in_progress & target);
}

// Carrier places c and missile places m of the player's units on a square;
// many carriers of a large capacity may pass the int range.
struct carrier_room {
  // Places less the air units that are not missiles; negative when there are more of those than
  // places.
  long long carrier;
  // Places less the missiles; negative when there are more missiles than places.
  long long missile;
};

// Carriers add their capacity and air units take one place each, in separate sums that the callers
// combine. A carrier of 8 with two planes and one missile gives carrier 6 and missile -1. A type
// with both carrier flags counts only as F_CARRIER, and a land carrier on ocean adds nothing,
// being cargo itself.
carrier_room carrier_room_at(const player *pplayer, int x, int y)
{
  carrier_room room = {0, 0};
  tile *ptile = map_tile_at(x, y);
  bool ocean = ptile->terrain == T_OCEAN;
  for (const unit *punit : genlist_items<unit>(&ptile->units)) {
    if (punit->owner != pplayer->player_no) {
      continue;
    }
    int cap = unit_types[punit->type].transport_cap;
    bool carried_land = is_ground_unit(punit) && ocean;
    if (unit_has_flag(punit, F_CARRIER) && !carried_land) {
      room.carrier += cap;
    } else if (unit_has_flag(punit, F_MISSILE_CARRIER) && !carried_land) {
      room.missile += cap;
    }
    if (unit_is_air(punit)) {
      if (unit_has_flag(punit, F_MISSILE)) {
        room.missile--;
      } else {
        room.carrier--;
      }
    }
  }
  return room;
}

}  // namespace

unit *unit_list_by_id(genlist *list, int id)
{
  for (unit *punit : genlist_items<unit>(list)) {
    if (punit->id == id) {
      return punit;
    }
  }
  return nullptr;
}

// The subtraction is done in long long because two int order numbers far apart could overflow.
// Clamping keeps the sign, which is what the sort needs.
int unit_compare_map_order(const void *first, const void *second)
{
  return clamp_to_int(static_cast<long long>(unit_of_slot(first)->ord_map)
                      - unit_of_slot(second)->ord_map);
}

int unit_compare_city_order(const void *first, const void *second)
{
  return clamp_to_int(static_cast<long long>(unit_of_slot(first)->ord_city)
                      - unit_of_slot(second)->ord_city);
}

void unit_list_order_for_map(genlist *list)
{
  if (unit_list_count(list) > 1) {
    genlist_order_by(list, unit_compare_map_order);
  }
}

void unit_list_order_for_city(genlist *list)
{
  if (unit_list_count(list) > 1) {
    genlist_order_by(list, unit_compare_city_order);
  }
}

player *unit_owner_player(const unit *punit)
{
  return player_by_number(punit->owner);
}

bool is_ground_unit(const unit *punit)
{
  return unit_type_is_land(punit->type);
}

bool unit_is_sea(const unit *punit)
{
  return unit_type_is_sea(punit->type);
}

bool unit_is_heli(const unit *punit)
{
  return unit_type_is_heli(punit->type);
}

bool unit_is_air(const unit *punit)
{
  return unit_type_is_air(punit->type);
}

bool unit_has_flag(const unit *punit, int flag)
{
  return unit_type_has_flag(punit->type, flag);
}

bool unit_is_military(const unit *punit)
{
  return !unit_has_flag(punit, F_NONMIL);
}

bool unit_is_diplomat(const unit *punit)
{
  return unit_has_flag(punit, F_DIPLOMAT);
}

bool unit_is_field(const unit *punit)
{
  return unit_has_flag(punit, F_FIELDUNIT);
}

// Type flags settle most cases. Only a missile on ocean needs the search of its square, and there
// one unit must have both the invisibility and the missile carrier flag.
bool unit_is_hidden(const unit *punit)
{
  if (unit_has_flag(punit, F_PARTIAL_INVIS)) {
    return true;
  }
  if (!unit_has_flag(punit, F_MISSILE) || !unit_on_ocean(punit)) {
    return false;
  }
  // A missile at sea hides inside a hidden missile carrier on its square.
  for (const unit *other : genlist_items<unit>(&unit_tile(punit)->units)) {
    if (unit_has_flag(other, F_PARTIAL_INVIS) && unit_has_flag(other, F_MISSILE_CARRIER)) {
      return true;
    }
  }
  return false;
}

// A diplomat counts however it moves; other units count only if they are both land and military,
// so ships, aircraft and settlers with F_NONMIL do not.
bool unit_threatens_player(const unit *punit, const player *pplayer)
{
  return players_hostile_by_number(punit->owner, pplayer->player_no)
         && (unit_is_diplomat(punit) || (is_ground_unit(punit) && unit_is_military(punit)));
}

int unit_transport_capacity(const unit *punit)
{
  return unit_types[punit->type].transport_cap;
}

bool attack_reduces_city(const unit *punit)
{
  int move_type = unit_types[punit->type].move_type;
  if (move_type < LAND_MOVING || move_type > AIR_MOVING) {
    return false;
  }
  // game.killcitizen is a bit mask by move type, with bit move_type - 1 for each. The range test
  // above keeps other move types from reading an unrelated bit.
  return (game.killcitizen >> (move_type - 1)) & 1;
}

bool unit_inside_own_city(const unit *punit)
{
  const city *pcity = unit_tile(punit)->city;
  return pcity && pcity->owner == punit->owner;
}

bool unit_may_defend_here(const unit *punit)
{
  return !(is_ground_unit(punit) && unit_on_ocean(punit));
}

// Damage is applied before the bonuses, so wonders and techs add their full amount to a damaged
// ship. A ship of rate 9 with 5 of 10 hit points gets 45 / 10 = 4; one wonder worth 3 makes it 7,
// and without a bonus it is raised to the ship minimum of 6. Other units never fall below 3, one
// whole move.
int unit_moves_per_turn(const unit *punit)
{
  const unit_type *ptype = &unit_types[punit->type];
  long long moves = ptype->move_rate;
  // Damage slows what moves on land or sea. A type without hit points
  // cannot be damaged.
  if (!unit_is_air(punit) && !unit_is_heli(punit) && ptype->hitpoints > 0) {
    moves = moves * punit->hp / ptype->hitpoints;
  }
  if (unit_is_sea(punit)) {
    const player *owner = unit_owner_player(punit);
    if (player_has_active_wonder(owner, WONDER_SEA_MOVES)) {
      moves += 3;
    }
    if (player_has_active_wonder(owner, WONDER_SEA_MOVES_MORE)) {
      // Variant 1 of this wonder gives one extra move, the others two.
      moves += impr_variant_of(WONDER_SEA_MOVES_MORE) == 1 ? 3 : 6;
    }
    moves += 3LL * player_flagged_tech_count(owner, TF_BOAT_FAST);
    if (moves < 6) {
      moves = 6;
    }
  }
  return moves < 3 ? 3 : clamp_to_int(moves);
}

void unit_set_activity(unit *punit, int activity)
{
  unit_set_activity_on(punit, activity, 0);
}

// Progress restarts at 0 even when the same activity is set again. The connecting mark is cleared
// too, so code that starts a connection must set it after this call.
void unit_set_activity_on(unit *punit, int activity, int target)
{
  punit->activity = activity;
  punit->activity_count = 0;
  punit->activity_target = target;
  punit->connecting = 0;
}

// Judges the square, the unit type and the owner's techs, but not the moves left. The target
// matters only to pillaging.
bool unit_activity_allowed_on(const unit *punit, int activity, int target)
{
  const tile *ptile = unit_tile(punit);
  const tile_type *ptype = terrain_type_at(ptile->terrain);
  switch (activity) {
  case ACTIVITY_IDLE:
  case ACTIVITY_SENTRY:
  case ACTIVITY_GOTO:
    return true;
  case ACTIVITY_FORTIFIED:
    // Reached only through Fortifying.
    return false;
  case ACTIVITY_POLLUTION:
    return unit_has_flag(punit, F_SETTLERS) && (ptile->special & S_POLLUTION);
  case ACTIVITY_FALLOUT:
    return unit_has_flag(punit, F_SETTLERS) && (ptile->special & S_FALLOUT);
  case ACTIVITY_ROAD:
    return road_allowed(punit, ptile, ptype);
  case ACTIVITY_RAILROAD:
    return railroad_allowed(punit, ptile, ptype);
  case ACTIVITY_MINE:
    return mine_allowed(punit, ptile, ptype);
  case ACTIVITY_IRRIGATE:
    return irrigation_allowed(punit, ptile, ptype);
  case ACTIVITY_TRANSFORM:
    return transform_allowed(punit, ptile, ptype);
  case ACTIVITY_FORTRESS:
    return unit_has_flag(punit, F_SETTLERS) && owner_has_tech_flag(punit, TF_FORTRESS)
           && !(ptile->special & S_FORTRESS) && ptile->terrain != T_OCEAN;
  case ACTIVITY_AIRBASE:
    return unit_has_flag(punit, F_AIRBASE) && owner_has_tech_flag(punit, TF_AIRBASE)
           && !(ptile->special & S_AIRBASE) && ptile->terrain != T_OCEAN;
  case ACTIVITY_PILLAGE:
    return pillage_allowed(punit, ptile, target);
  case ACTIVITY_EXPLORE:
    return is_ground_unit(punit) || unit_is_sea(punit);
  // A fortified unit can't start again, which would throw away the finished state.
  case ACTIVITY_FORTIFYING:
    return is_ground_unit(punit) && !unit_has_flag(punit, F_SETTLERS)
           && punit->activity != ACTIVITY_FORTIFIED;
  // ACTIVITY_UNKNOWN and numbers outside the enum end here.
  default:
    log_message(LOG_NORMAL, "Unknown activity %d\n", activity);
    return false;
  }
}

bool unit_activity_allowed(const unit *punit, int activity)
{
  return unit_activity_allowed_on(punit, activity, 0);
}

bool tile_has_unit_activity(int activity, int x, int y)
{
  for (const unit *punit : genlist_items<unit>(&map_tile_at(x, y)->units)) {
    if (punit->activity == activity) {
      return true;
    }
  }
  return false;
}

// A unit pillaging with target 0 adds no bit, so it blocks no one's choice. The asking unit is
// counted too if it is already pillaging.
int tile_pillage_in_progress(int x, int y)
{
  int bits = 0;
  for (const unit *punit : genlist_items<unit>(&map_tile_at(x, y)->units)) {
    if (punit->activity == ACTIVITY_PILLAGE) {
      bits |= punit->activity_target;
    }
  }
  return bits;
}

// A city on the square takes precedence: units inside it are not considered. Only the city case
// tests the distance here; diplomat_action_possible adds the test for unit targets.
bool diplomat_action_legal(const unit *punit, int action, int x, int y)
{
  const player *own = unit_owner_player(punit);
  const tile *ptile = map_tile_at(x, y);
  const city *pcity = ptile->city;
  if (pcity) {
    if (pcity->owner == punit->owner || map_step_dist(punit->x, punit->y, x, y) > 1) {
      return false;
    }
    const player *other = city_owner_player(pcity);
    bool hostile = players_hostile(own, other);
    switch (action) {
    case DIPLOMAT_EMBASSY:
      return !player_is_barbarian(other) && !player_embassy_with(own, other);
    case DIPLOMAT_SABOTAGE:
      return hostile;
    case DIPLOMAT_STEAL:
      return !player_is_barbarian(other);
    case DIPLOMAT_INCITE:
      return !players_in_alliance(own, other);
    case DIPLOMAT_POISON:
      // Poisoning needs a size above 1, so a city of size 1 can't be a target.
      return unit_has_flag(punit, F_SPY) && pcity->size > 1 && hostile;
    case DIPLOMAT_INVESTIGATE:
    // Investigating has no condition beyond a foreign city within one step, so some action is open
    // whenever these first tests pass.
    case DIPLOMAT_ANY_ACTION:
      return true;
    case DIPLOMAT_SABOTAGE_LIST:
      return unit_has_flag(punit, F_SPY) && hostile;
    default:
      return false;
    }
  }
  // A unit can be a target only when it stands alone; an empty square or a stack is refused, which
  // also makes item 0 below exist.
  if (unit_list_count(&ptile->units) != 1) {
    return false;
  }
  const player *other = unit_owner_player(unit_list_item_at(&ptile->units, 0));
  if ((action == DIPLOMAT_SABOTAGE_UNIT || action == DIPLOMAT_ANY_ACTION)
      && unit_has_flag(punit, F_SPY)) {
    return players_hostile(own, other);
  }
  if (action == DIPLOMAT_BRIBE || action == DIPLOMAT_ANY_ACTION) {
    return !players_in_alliance(other, own);
  }
  return false;
}

// Adds what must hold at the moment of acting, nearness and moves left, to what the rules permit.
bool diplomat_action_possible(const unit *punit, int action, int x, int y)
{
  return diplomat_action_legal(punit, action, x, y)
         && tiles_adjacent_or_same(punit->x, punit->y, x, y) && punit->moves_left > 0;
}

bool unit_may_help_wonder(const unit *punit, const city *pcity)
{
  if (!unit_has_flag(punit, F_CARAVAN)
      || !tiles_adjacent_or_same(punit->x, punit->y, pcity->x, pcity->y)
      || punit->owner != pcity->owner || pcity->is_building_unit) {
    return false;
  }
  // The number is an improvement only because a city building a unit was refused above. The range
  // test must precede the lookups in impr_types.
  int target = pcity->currently_building;
  // Once the stock reaches the cost, further help is refused.
  return target >= 0 && target < B_LAST && impr_is_wonder(target)
         && pcity->shield_stock < impr_types[target].build_cost;
}

bool unit_may_help_wonder_here(const unit *punit)
{
  const city *pcity = unit_tile(punit)->city;
  return pcity && unit_may_help_wonder(punit, pcity);
}

bool unit_may_open_route_here(const unit *punit)
{
  const city *pcity = unit_tile(punit)->city;
  if (!unit_has_flag(punit, F_CARAVAN) || !pcity) {
    return false;
  }
  const city *home = city_lookup_id(punit->homecity);
  // The route runs from the supporting city to the one on this square, so a unit whose home is not
  // found can't open one.
  return home && trade_route_allowed(home, pcity);
}

// The size is the one before joining. A city exactly at add_to_size_limit still accepts, while one
// exactly at aqueduct_size needs the aqueduct: with a limit of 8, size 7 passes and size 8 does
// not. The sewer works the same way, and a building that is not available sets no limit.
bool unit_may_join_city(const unit *punit)
{
  const city *pcity = unit_tile(punit)->city;
  if (!unit_has_flag(punit, F_CITIES) || punit->moves_left <= 0 || !pcity
      || pcity->owner != punit->owner || pcity->size > game.add_to_size_limit) {
    return false;
  }
  if (impr_is_available(IMPR_AQUEDUCT) && !city_has_impr(pcity, IMPR_AQUEDUCT)
      && pcity->size >= game.aqueduct_size) {
    return false;
  }
  return !(impr_is_available(IMPR_SEWER) && !city_has_impr(pcity, IMPR_SEWER)
           && pcity->size >= game.sewer_size);
}

bool unit_may_found_city(const unit *punit)
{
  return unit_has_flag(punit, F_CITIES) && punit->moves_left > 0
         && city_site_allowed(punit->x, punit->y);
}

// The drop must start from a city or an airbase, and a unit already marked as dropped is refused.
bool unit_may_paradrop(const unit *punit)
{
  const tile *ptile = unit_tile(punit);
  return unit_has_flag(punit, F_PARATROOPERS) && punit->paradropped == 0
         && punit->moves_left >= unit_types[punit->type].paratroopers_mr_req
         && ((ptile->special & S_AIRBASE) || ptile->city);
}

bool unit_may_airlift_to(const unit *punit, const city *target)
{
  const city *from = unit_tile(punit)->city;
  // The airlift counters of both cities are added: 1 and 1 pass, 1 and 0 do not.
  return punit->moves_left > 0 && from && from != target && from->owner == target->owner
         && from->airlift + target->airlift > 1;
}

// Settlers may be automated anywhere, military units only while on a city square.
bool unit_may_automate(const unit *punit)
{
  if (unit_has_flag(punit, F_SETTLERS)) {
    return true;
  }
  return unit_is_military(punit) && unit_tile(punit)->city;
}

bool unit_may_connect(const unit *punit, int activity)
{
  if (!unit_has_flag(punit, F_SETTLERS)) {
    return false;
  }
  switch (activity) {
  case ACTIVITY_IDLE:
  case ACTIVITY_ROAD:
  case ACTIVITY_IRRIGATE:
    return true;
  case ACTIVITY_RAILROAD:
    return owner_has_tech_flag(punit, TF_RAILROAD);
  case ACTIVITY_FORTRESS:
    return owner_has_tech_flag(punit, TF_FORTRESS);
  default:
    return false;
  }
}

// Scans the 5 by 5 block centred on the square, the centre included. Rows outside the map are
// skipped before a tile is fetched; columns go to map_tile_at unchecked.
int enemy_land_units_near(const player *pplayer, int x, int y)
{
  int count = 0;
  for (int dy = -2; dy <= 2; dy++) {
    if (!map_row_valid(y + dy)) {
      continue;
    }
    for (int dx = -2; dx <= 2; dx++) {
      for (const unit *punit : genlist_items<unit>(&map_tile_at(x + dx, y + dy)->units)) {
        if (unit_threatens_player(punit, pplayer)) {
          count++;
        }
      }
    }
  }
  return count;
}

// Missiles may also use spare carrier places, but a shortage of carrier places does not reduce the
// missile places. With carrier 6 and missile -1 the room is 5.
int carrier_missile_room(const player *pplayer, int x, int y)
{
  carrier_room room = carrier_room_at(pplayer, x, y);
  return clamp_to_int(room.missile + (room.carrier > 0 ? room.carrier : 0));
}

// Other aircraft can't use missile places, so spare ones are ignored. Missiles without a place of
// their own take carrier places, hence the negative part is added.
int carrier_air_room(const player *pplayer, int x, int y)
{
  carrier_room room = carrier_room_at(pplayer, x, y);
  return clamp_to_int(room.carrier + (room.missile < 0 ? room.missile : 0));
}

// Each land unit takes one place, even a transporter on land that adds its own capacity. The
// result is negative when more land units stand here than there are places: one ship of 8 with
// nine aboard gives -1.
int player_land_transport_room(const player *pplayer, int x, int y)
{
  long long room = 0;
  tile *ptile = map_tile_at(x, y);
  bool ocean = ptile->terrain == T_OCEAN;
  for (const unit *punit : genlist_items<unit>(&ptile->units)) {
    if (punit->owner != pplayer->player_no) {
      continue;
    }
    bool land = is_ground_unit(punit);
    // A land transporter at sea is itself carried.
    if (unit_type_carries_land(punit->type) && !(land && ocean)) {
      room += unit_types[punit->type].transport_cap;
    }
    if (land) {
      room--;
    }
  }
  return clamp_to_int(room);
}

// Goes through the types twice, first to size the array and then to fill it, so the test must give
// the same answers both times. It overwrites the table pointer without freeing it;
// role_cache_rebuild releases the old array first.
void role_cache_count(int index, unit_type_test_fn test)
{
  int count = game.num_unit_types < U_LAST ? game.num_unit_types : U_LAST;
  int n = 0;
  for (int type = 0; type < count; type++) {
    if (unit_type_is_valid(type) && test(type, index)) {
      n++;
    }
  }
  n_with_role[index] = n;
  if (n == 0) {
    return;
  }
  role_unit_table[index] = static_cast<int *>(QEL_MALLOC(n * sizeof(int)));
  int j = 0;
  for (int type = 0; type < count; type++) {
    if (unit_type_is_valid(type) && test(type, index)) {
      role_unit_table[index][j++] = type;
    }
  }
  assert(j==n_with_role[index]);
}

// Clears the whole index range before filling, so entries that end up with no types hold null and
// 0 instead of a freed pointer.
void role_cache_rebuild()
{
  for (int i = 0; i < L_LAST; i++) {
    if (!role_cache_first_time) {
      free(role_unit_table[i]);
    }
    role_unit_table[i] = nullptr;
    n_with_role[i] = 0;
  }
  for (int flag = 0; flag < F_LAST; flag++) {
    role_cache_count(flag, unit_type_has_flag);
  }
  for (int role = L_FIRST; role < L_LAST; role++) {
    role_cache_count(role, unit_type_has_role);
  }
  role_cache_first_time = false;
}

int role_unit_count(int role)
{
  assert((role>=0 && role<F_LAST) || (role>=L_FIRST && role<L_LAST));
  return n_with_role[role];
}

// For a role without types, -1 stays -1 and fails the assertion below, so callers should check
// role_unit_count first.
int role_unit_at(int role, int index)
{
  assert((role>=0 && role<F_LAST) || (role>=L_FIRST && role<L_LAST));
  if (index == -1) {
    index = n_with_role[role] - 1;
  }
  assert(index>=0 && index<n_with_role[role]);
  return role_unit_table[role][index];
}

// Walks from the highest type number down and takes the first the city can build, so later types
// win.
int role_unit_best_for_city(const city *pcity, int role)
{
  for (int i = role_unit_count(role) - 1; i >= 0; i--) {
    int type = role_unit_table[role][i];
    if (city_unit_buildable_now(pcity, type)) {
      return type;
    }
  }
  return U_LAST;
}

char *role_unit_names_text(int role)
{
  int n = role_unit_count(role);
  if (n == 0) {
    return nullptr;
  }
  // Room for the final zero, then each name with a separator, then one " and ". This is slightly
  // generous: three one-letter names reserve 1 + 9 + 5 = 15 bytes for a text that needs 11.
  size_t size = 1;
  for (int i = 0; i < n; i++) {
    size += strlen(unit_types[role_unit_table[role][i]].name) + strlen(", ");
  }
  size += strlen(" and ");
  char *text = static_cast<char *>(QEL_MALLOC(size));
  text[0] = '\0';
  for (int i = n - 1; i >= 0; i--) {
    if (i != n - 1) {
      // Names run from the last type to the first, so index 0 is the end of the text and gets "
      // and ". A single name gets no separator.
      safe_strlcat(text, i == 0 ? " and " : ", ", size);
    }
    safe_strlcat(text, unit_types[role_unit_table[role][i]].name, size);
  }
  return text;
}

const char *activity_name_text(int activity)
{
  return activity_exists(activity) ? activity_names[activity] : "Unknown";
}

const char *unit_activity_text(const unit *punit)
{
  static char text[64];
  int activity = punit->activity;
  // Stops the program, where activity_name_text answers "Unknown": a unit holding such a number is
  // corrupt state.
  if (!activity_exists(activity)) {
    log_message(LOG_FATAL, "Unknown unit activity:%d in unit_activity_text()", activity);
    abort();
  }
  if (activity == ACTIVITY_IDLE) {
    const char *moves = "Moves";
    // moves_left counts thirds: 7 prints "2 1/3", 6 prints "2", 2 prints "2/3" and 0 prints "0/3".
    int whole = punit->moves_left / 3;
    int thirds = punit->moves_left % 3;
    if (unit_is_air(punit)) {
      const unit_type *ptype = &unit_types[punit->type];
      // The number in brackets is the reach over the remaining fuel: this turn's whole moves plus
      // a full turn for each further unit of fuel. With a move rate of 30, 30 thirds left and fuel
      // 2 it is 10 + 10 * 1 = 20, printed "(20)10".
      int range = clamp_to_int(whole + static_cast<long long>(ptype->move_rate / 3)
                                           * (punit->fuel - 1LL));
      if (whole && thirds) {
        safe_snprintf(text, sizeof(text), "%s: (%d)%d %d/3", moves, range, whole, thirds);
      } else if (whole == 0) {
        safe_snprintf(text, sizeof(text), "%s: (%d)%d/3", moves, range, thirds);
      } else {
        safe_snprintf(text, sizeof(text), "%s: (%d)%d", moves, range, whole);
      }
    } else if (whole && thirds) {
      safe_snprintf(text, sizeof(text), "%s: %d %d/3", moves, whole, thirds);
    } else if (whole == 0) {
      safe_snprintf(text, sizeof(text), "%s: %d/3", moves, thirds);
    } else {
      safe_snprintf(text, sizeof(text), "%s: %d", moves, whole);
    }
  } else if (activity == ACTIVITY_PILLAGE && punit->activity_target != 0) {
    safe_snprintf(text, sizeof(text), "%s: %s", activity_names[activity],
                  infrastructure_text(punit->activity_target));
  } else {
    safe_strcpy_array(text, activity_names[activity]);
  }
  return text;
}

const char *unit_info_text(const unit *punit)
{
  static char text[512];
  // The home is looked up among the own player's cities only, so for a city not found there, or
  // with no own player, the last line is empty.
  const city *home = game.own_player ? player_city_by_id(game.own_player, punit->homecity)
                                     : nullptr;
  // The activity text sits in that function's own static buffer, not in this one, so formatting it
  // into text does not overlap.
  safe_snprintf(text, sizeof(text), "%s%s\n%s\n%s", unit_types[punit->type].name,
                punit->veteran ? " (veteran)" : "", unit_activity_text(punit),
                home ? home->name : "");
  return text;
}
