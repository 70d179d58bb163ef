/*
 * Answers rule questions about a city: which buildings, wonders and units it has or may get, what
 * production costs, how its citizens fare and what its squares yield. Most functions only read the
 * city and the global rules and map; city_square_set_state and a committed city_stock_after_change
 * alter game state. Building and unit tests are layered, from the player's rules through the
 * city's site to obsolescence. Square yields go through a city_square_context, filled once per
 * city and then used for as many squares as needed.
 */
#include "city.h"

#include <climits>
#include <cstring>
#include <initializer_list>
#include <new>

#include "game.h"
#include "government.h"
#include "map.h"
#include "mem.h"
#include "player.h"
#include "shared.h"
#include "support.h"
#include "tech.h"
#include "unittype.h"

citystyle *city_styles;

namespace {

// Where the effect of a wonder reaches beyond the city that holds it.
enum wonder_reach {
  WONDER_CITY = 0,      // only the holding city
  WONDER_PLAYER,        // every city of the holder's owner
  WONDER_CONTINENT,     // variant 1: the owner's cities on the holder's continent
  WONDER_WORLD,         // every city of every player
};

struct wonder_reach_table {
  unsigned char reach[B_LAST];

  // The table starts zeroed, so an id not set here stays WONDER_CITY and helps only its holder.
  constexpr wonder_reach_table() : reach()
  {
    for (int id : {39, 40, 43, 44, 46, 47, 48, 54, 55, 58, 59, 60, 61, 63, 64, 65, 66}) {
      reach[id] = WONDER_PLAYER;
    }
    reach[B_WONDER_POWER] = WONDER_CONTINENT;
    reach[B_WONDER_CONTENT_2] = WONDER_CONTINENT;
    reach[B_WONDER_NUCLEAR] = WONDER_WORLD;
  }
};

constexpr wonder_reach_table wonder_reaches;

// v × percent ÷ 100, truncating toward zero.
int percent_of(int value, int percent)
{
  // The product is formed in long long, so a large value cannot overflow before the division. 5 at
  // 50 percent gives 2.
  return clamp_to_int(static_cast<long long>(value) * percent / 100);
}

bool city_map_inside(int cx, int cy)
{
  return cx >= 0 && cx < CITY_MAP_SIZE && cy >= 0 && cy < CITY_MAP_SIZE;
}

bool city_map_corner(int cx, int cy)
{
  return (cx == 0 || cx == CITY_MAP_SIZE - 1) && (cy == 0 || cy == CITY_MAP_SIZE - 1);
}

bool player_knows(const player *pplayer, int tech)
{
  return tech_state_of(pplayer, tech) == TECH_KNOWN;
}

const city *wonder_holder(int id)
{
  // An id of 0 means that no city holds the wonder. The lookup may also find nothing, so callers
  // must test the result for null.
  int holder = game.wonder_city_ids[id];
  return holder ? city_lookup_id(holder) : nullptr;
}

// The wonder whose effect makes a building redundant, or B_LAST.
int impr_replacing_wonder(int id)
{
  switch (id) {
  case B_VETERAN_LAND:
  case B_VETERAN_LAND_2:
  case B_VETERAN_LAND_3:
    return B_WONDER_VETERANS;
  case B_CATHEDRAL:
    // This wonder, like the granary one below, replaces its building only in variant 0; in other
    // variants the building keeps its use.
    return impr_variant_of(B_WONDER_CATHEDRAL) == 0 ? B_WONDER_CATHEDRAL : B_LAST;
  case B_CITY_WALLS:
    return B_WONDER_WALLS;
  case B_GRANARY:
    return impr_variant_of(B_WONDER_GRANARY) == 0 ? B_WONDER_GRANARY : B_LAST;
  case B_POWER_RIVER:
  case B_POWER_PLANT:
  case B_POWER_PLANT_2:
    return B_WONDER_POWER;
  case B_POLICE:
    return B_WONDER_POLICE;
  case B_SCIENCE_3:
    return B_WONDER_SCIENCE_3;
  default:
    return B_LAST;
  }
}

// The building that must stand in the city first, or B_LAST.
int impr_required_building(int id)
{
  switch (id) {
  case B_SCIENCE_3:
    return B_SCIENCE_2;
  case B_SCIENCE_2:
    return B_SCIENCE_1;
  case B_TAX_3:
    return B_TAX_2;
  case B_SEWER:
    return B_AQUEDUCT;
  case B_TAX_2:
    return B_TAX_1;
  case B_FACTORY_2:
    return B_FACTORY;
  default:
    return B_LAST;
  }
}

bool impr_is_power_plant(int id)
{
  return id == B_POWER_RIVER || id == B_POWER_PLANT || id == B_POWER_PLANT_2;
}

bool city_has_power_plant(const city *pcity)
{
  return city_has_impr(pcity, B_POWER_RIVER) || city_has_impr(pcity, B_POWER_PLANT)
         || city_has_impr(pcity, B_POWER_PLANT_2);
}

bool impr_needs_coast(int id)
{
  return id == B_COAST_DEFENSE || id == B_HARBOUR || id == B_OFFSHORE || id == B_PORT;
}

bool city_is_coastal(const city *pcity)
{
  return terrain_adjacent(pcity->x, pcity->y, T_OCEAN);
}

// The river building needs a river or mountains at the city or beside it.
bool city_has_river_site(const city *pcity)
{
  int x = pcity->x;
  int y = pcity->y;
  int terrain = map_get_terrain(x, y);
  if (terrain == T_RIVER || terrain == T_MOUNTAINS || (tile_specials_at(x, y) & S_RIVER)) {
    return true;
  }
  return terrain_adjacent(x, y, T_MOUNTAINS) || terrain_adjacent(x, y, T_RIVER)
         || special_adjacent(x, y, S_RIVER);
}

// The rules of city_impr_possible_later after the player's own, in the
// order of city_impr_buildable_ignoring_tech; the prerequisite test sits
// between the exclusive group and the ocean rule when asked for.
bool city_impr_site_rules(const city *pcity, int id, bool with_prerequisites)
{
  if (city_has_impr(pcity, id)) {
    return false;
  }
  // The three power plants exclude one another: owning one of them blocks the other two.
  if (impr_is_power_plant(id) && city_has_power_plant(pcity)) {
    return false;
  }
  if (with_prerequisites) {
    // Only the direct predecessor is checked: B_SCIENCE_3 asks for B_SCIENCE_2 and does not look
    // for B_SCIENCE_1.
    int needed = impr_required_building(id);
    if (needed != B_LAST && !city_has_impr(pcity, needed)) {
      return false;
    }
  }
  if (impr_needs_coast(id) && !city_is_coastal(pcity)) {
    return false;
  }
  return id != B_POWER_RIVER || city_has_river_site(pcity);
}

bool nuclear_rule_allows(int type)
{
  // Units flagged F_NUCLEAR wait until the wonder has a recorded city, whoever owns it.
  return !unit_type_has_flag(type, F_NUCLEAR) || game.wonder_city_ids[B_WONDER_NUCLEAR] != 0;
}

bool city_sea_rule_allows(const city *pcity, int type)
{
  return !unit_type_is_sea(type) || city_is_coastal(pcity);
}

using unit_build_test = bool (*)(const void *who, int type);

// Adapts the player test to the signature chain_last_buildable takes. who must really point to a
// player here, and to a city in city_builds_type, since the cast checks nothing.
bool player_builds_type(const void *who, int type)
{
  return player_unit_buildable_ignoring_chain(static_cast<const player *>(who), type);
}

bool city_builds_type(const void *who, int type)
{
  return city_unit_buildable_ignoring_chain(static_cast<const city *>(who), type);
}

// The last type after `type` along its obsolete_by chain that passes the
// test, or -1. A ruleset whose chain comes round again ends after one lap.
int chain_last_buildable(const void *who, int type, unit_build_test test)
{
  // A type that fails the test does not end the walk. With A replaced by B and B by C, the result
  // is C when C passes, even if B fails, and B when only B passes.
  int best = -1;
  int next = type;
  // The step limit also ends a loop that never returns to the starting type, such as A to B to C
  // to B.
  for (int steps = 0; steps < U_LAST; steps++) {
    // The starting type is used as an index before any check, so the caller must pass a valid one.
    next = unit_types[next].obsolete_by;
    if (next == type || !unit_type_is_valid(next)) {
      break;
    }
    if (test(who, next)) {
      best = next;
    }
  }
  return best;
}

// Production classes of the stock rule: units, buildings and wonders.
enum production_class { PCLASS_UNIT, PCLASS_BUILDING, PCLASS_WONDER };

production_class production_class_of(int target, bool is_unit)
{
  if (is_unit) {
    return PCLASS_UNIT;
  }
  // The range test comes before the lookup; a target outside the building range counts as an
  // ordinary building.
  bool wonder = target >= 0 && target < B_LAST && impr_is_wonder(target);
  return wonder ? PCLASS_WONDER : PCLASS_BUILDING;
}

int production_cost(int target, bool is_unit)
{
  if (is_unit) {
    return target >= 0 && target < U_LAST ? unit_types[target].build_cost : 0;
  }
  // An out-of-range target costs 0, so it is treated as already paid for: its completion price is
  // 0 and its build time one turn.
  return target >= 0 && target < B_LAST ? impr_types[target].build_cost : 0;
}

int free_units(const city *pcity, int count)
{
  // G_MAGIC is not a number of units but a request for as many as the city's size.
  return count == G_MAGIC ? pcity->size : count;
}

int loaded_style_count()
{
  // Before the styles are loaded the count is 0, which keeps the loops over styles from touching a
  // null table.
  return city_styles ? game.city_style_count : 0;
}

}  // namespace

int player_chain_last_buildable(const player *pplayer, int type)
{
  // type must be valid, as the chain walk indexes with it at once. The result is -1 when nothing
  // further along the chain can be built.
  return chain_last_buildable(pplayer, type, player_builds_type);
}

city *city_alloc()
{
  // The storage comes from the C allocator and the object is only constructed in it, so it must be
  // released with free and not with delete.
  return new (QEL_CALLOC(1, sizeof(city))) city;
}

city *city_list_by_id(genlist *list, int id)
{
  // 0 is the "no city" id, so it never matches, whatever the list holds.
  if (id == 0) {
    return nullptr;
  }
  for (city *pcity : genlist_items<city>(list)) {
    if (pcity->id == id) {
      return pcity;
    }
  }
  return nullptr;
}

city *city_list_by_name(genlist *list, const char *name)
{
  for (city *pcity : genlist_items<city>(list)) {
    if (str_casecmp(pcity->name, name) == 0) {
      return pcity;
    }
  }
  return nullptr;
}

int city_compare_by_name(const void *first, const void *second)
{
  // The array being sorted holds pointers to cities, so each argument is a pointer to such a
  // pointer.
  const city *a = *static_cast<const city *const *>(first);
  const city *b = *static_cast<const city *const *>(second);
  return str_casecmp(a->name, b->name);
}

player *city_owner_player(const city *pcity)
{
  return player_by_number(pcity->owner);
}

const char *city_production_name(const city *pcity)
{
  int target = pcity->currently_building;
  return pcity->is_building_unit ? unit_type_at(target)->name : impr_name_of(target);
}

bool city_has_impr(const city *pcity, int id)
{
  // Availability is tested first: a building the rules do not offer counts as absent even if its
  // flag is set.
  return impr_is_available(id) && pcity->improvements[id];
}

bool city_has_impr_effect(const city *pcity, int id)
{
  // A redundant building counts as present because the wonder that replaces it already supplies
  // its effect.
  return city_has_impr(pcity, id) || impr_redundant_in_city(pcity, id);
}

bool city_has_walls_effect(const city *pcity)
{
  return city_has_impr(pcity, B_CITY_WALLS)
         || city_gets_wonder_effect(pcity, B_WONDER_WALLS);
}

bool impr_redundant_in_city(const city *pcity, int id)
{
  if (id < 0 || id >= B_LAST || impr_is_wonder(id)) {
    return false;
  }
  int wonder = impr_replacing_wonder(id);
  // Being replaceable is not enough; the wonder must also reach this city. A granary stays useful
  // while its wonder is unbuilt, outdated or out of reach.
  return wonder != B_LAST && city_gets_wonder_effect(pcity, wonder);
}

bool city_gets_wonder_effect(const city *pcity, int id)
{
  // The outdated test precedes the holder test, so an outdated wonder loses its effect even in its
  // own city.
  if (!impr_is_available(id) || !impr_is_wonder(id) || wonder_outdated_for(id)) {
    return false;
  }
  if (city_has_impr(pcity, id)) {
    return true;
  }
  const city *holder = wonder_holder(id);
  if (!holder) {
    return false;
  }
  switch (wonder_reaches.reach[id]) {
  case WONDER_WORLD:
    return true;
  case WONDER_PLAYER:
    return holder->owner == pcity->owner;
  case WONDER_CONTINENT:
    // In variant 1 two cities of one owner share the effect only on the same continent; in other
    // variants the owner alone decides.
    return holder->owner == pcity->owner
           && (impr_variant_of(id) != 1
               || tiles_share_continent(holder->x, holder->y, pcity->x, pcity->y));
  default:
    return false;
  }
}

const char *impr_name_marked(const city *pcity, int id)
{
  // One buffer serves every call, so a result must be used or copied before the next call
  // overwrites it.
  static char text[256];
  const char *name = impr_name_of(id);
  if (impr_redundant_in_city(pcity, id)) {
    safe_snprintf(text, sizeof(text), "%s(*)", name);
  } else if (!impr_is_wonder(id)) {
    safe_snprintf(text, sizeof(text), "%s", name);
  } else {
    const char *mark = skip_translation_qualifier("?wonder:w");
    // Outdated is tested before built, so a wonder that is both shows the obsolete mark.
    if (wonder_outdated_for(id)) {
      mark = skip_translation_qualifier("?obsolete:O");
    } else if (game.wonder_city_ids[id] != 0) {
      mark = skip_translation_qualifier("?built:B");
    }
    safe_snprintf(text, sizeof(text), "%s(%s)", name, mark);
  }
  return text;
}

bool city_impr_possible_later(const city *pcity, int id)
{
  // Prerequisites are left out here because they can still be built: a city without B_TAX_1 may
  // yet get B_TAX_2.
  return player_impr_possible_later(city_owner_player(pcity), id)
         && city_impr_site_rules(pcity, id, false) && !impr_redundant_in_city(pcity, id);
}

bool city_impr_buildable_ignoring_tech(const city *pcity, int id)
{
  return impr_is_available(id) && city_impr_site_rules(pcity, id, true)
         && player_impr_possible_later(city_owner_player(pcity), id)
         && !impr_redundant_in_city(pcity, id);
}

bool city_impr_buildable(const city *pcity, int id)
{
  return player_has_impr_tech(city_owner_player(pcity), id)
         && city_impr_buildable_ignoring_tech(pcity, id);
}

bool player_unit_buildable_ignoring_chain(const player *pplayer, int type)
{
  // Validity is tested first since the later tests index by type. Newer replacements are ignored,
  // so the chain walk can use this as its test without recursing.
  return unit_type_is_valid(type) && nuclear_rule_allows(type)
         && player_knows(pplayer, unit_types[type].tech_req);
}

bool player_unit_possible_later(const player *pplayer, int type)
{
  // The technology for the type itself may still be missing. The answer turns false only when a
  // successor can already be built.
  return unit_type_is_valid(type) && chain_last_buildable(pplayer, type, player_builds_type) < 0;
}

bool player_unit_buildable_now(const player *pplayer, int type)
{
  return player_unit_buildable_ignoring_chain(pplayer, type)
         && chain_last_buildable(pplayer, type, player_builds_type) < 0;
}

bool city_unit_buildable_ignoring_chain(const city *pcity, int type)
{
  return player_unit_buildable_ignoring_chain(city_owner_player(pcity), type)
         && city_sea_rule_allows(pcity, type);
}

bool city_unit_possible_later(const city *pcity, int type)
{
  // The city version differs from the player one in two ways: a sea unit needs a coastal city, and
  // successors count only if this city could build them. An inland city is therefore not denied a
  // type because of a sea successor.
  return unit_type_is_valid(type) && city_sea_rule_allows(pcity, type)
         && chain_last_buildable(pcity, type, city_builds_type) < 0;
}

bool city_unit_buildable_now(const city *pcity, int type)
{
  return city_unit_buildable_ignoring_chain(pcity, type)
         && chain_last_buildable(pcity, type, city_builds_type) < 0;
}

int unit_latest_buildable_upgrade(const city *pcity, int type)
{
  if (!city_unit_buildable_ignoring_chain(pcity, type)) {
    return -1;
  }
  int later = chain_last_buildable(pcity, type, city_builds_type);
  // The type itself is returned when no successor passes, so -1 means only that the type cannot be
  // built here.
  return later >= 0 ? later : type;
}

int city_completion_price(const city *pcity)
{
  bool is_unit = pcity->is_building_unit != 0;
  long long stock = pcity->shield_stock;
  long long cost = production_cost(pcity->currently_building, is_unit);
  if (stock >= cost) {
    return 0;
  }
  long long rest = cost - stock;
  long long price;
  if (is_unit) {
    // The squared part makes large gaps in units costly. With cost 40 and stock 10, the rest is 30
    // and the price 45 + 60 = 105; an ordinary building would cost 60 and a wonder 120.
    price = rest * rest / 20 + 2 * rest;
  } else if (production_class_of(pcity->currently_building, false) == PCLASS_WONDER) {
    price = 4 * rest;
  } else {
    price = 2 * rest;
  }
  // Starting from nothing doubles the price: a unit of cost 40 goes from 160 to 320.
  if (stock == 0) {
    price *= 2;
  }
  return clamp_to_int(price);
}

int city_stock_after_change(city *pcity, int target, bool is_unit, bool commit)
{
  int stock = pcity->shield_stock;
  bool was_unit = pcity->is_building_unit != 0;
  production_class to = production_class_of(target, is_unit);
  // Moving within one class, such as from one unit to another, keeps the whole stock.
  if (is_unit == was_unit
      && (target == pcity->currently_building
          || to == production_class_of(pcity->currently_building, was_unit))) {
    return stock;
  }
  // The city completed something last turn.
  if (year_after(pcity->turn_last_built) >= game.year) {
    return stock;
  }
  // The first change of class in a year halves the stock, rounding down: 31 becomes 15. With
  // commit false the result is only reported, so callers can ask about a target without changing
  // the city.
  if (pcity->turn_changed_target != game.year) {
    stock /= 2;
    if (commit) {
      pcity->shield_stock = stock;
      pcity->turn_changed_target = game.year;
    }
    return stock;
  }
  // Going back to the class left earlier in the same year restores the stock held before the
  // change. The changed_from fields and before_change_shields are only read here; they must have
  // been recorded when the change was made.
  bool from_unit = pcity->changed_from_is_unit != 0;
  if (is_unit == from_unit && to == production_class_of(pcity->changed_from_id, from_unit)) {
    stock = pcity->before_change_shields;
    if (commit) {
      pcity->shield_stock = stock;
      // In any year but -4000 this ends the changed-this-year state, so the next change of class
      // halves the stock again.
      pcity->turn_changed_target = -4000;
    }
  }
  // A move to yet another class in the same year costs nothing more, as the halving has already
  // happened.
  return stock;
}

int city_build_turns_left(city *pcity, int target, bool is_unit)
{
  // Passing false keeps this a pure estimate, though it includes the shields a change of class
  // would lose.
  long long stock = city_stock_after_change(pcity, target, is_unit, false);
  long long cost = production_cost(target, is_unit);
  long long net = pcity->shield_net;
  if (stock >= cost) {
    return 1;
  }
  if (net > 0) {
    // Adding net - 1 rounds the division up. With cost 40, stock 10 and net 7 this is 36 / 7, so 5
    // turns.
    return clamp_to_int((cost - stock + net - 1) / net);
  }
  // Without a shield surplus the target is never finished, which 999 stands for.
  return 999;
}

int city_net_gold(const city *pcity)
{
  long long gold = pcity->tax_sum;
  for (int id = 0; id < B_LAST; id++) {
    if (city_has_impr(pcity, id)) {
      gold -= impr_upkeep_in_city(pcity, id);
    }
  }
  return clamp_to_int(gold);
}

int city_nominal_population(const city *pcity)
{
  // A loaded city may be large enough to overflow the product.
  long long size = pcity->size;
  // Size 1 gives 10000 and size 8 gives 360000. With a 32-bit int the cap takes effect from size
  // 655.
  long long population = size * (size + 1) * 5000;
  return population > INT_MAX ? INT_MAX : static_cast<int>(population);
}

bool city_is_happy_state(const city *pcity)
{
  // The half is rounded up, so a city of size 5 needs 3 happy citizens, and a single unhappy one
  // spoils the state.
  return pcity->citizens_happy[CITY_MOOD_FINAL] >= (pcity->size + 1) / 2
         && pcity->citizens_unhappy[CITY_MOOD_FINAL] == 0;
}

bool city_is_in_disorder_state(const city *pcity)
{
  return pcity->citizens_happy[CITY_MOOD_FINAL] < pcity->citizens_unhappy[CITY_MOOD_FINAL];
}

bool city_is_celebrating(const city *pcity)
{
  // was_happy must be set too, so being happy at the moment is not enough to celebrate.
  return pcity->size >= city_government(pcity)->rapture_size && pcity->was_happy
         && city_is_happy_state(pcity);
}

bool city_grows_by_rapture(const city *pcity)
{
  return pcity->rapture >= 1 && pcity->food_net >= 1
         && government_flag_set(city_government(pcity), G_RAPTURE_CITY_GROWTH);
}

int city_square_state(const city *pcity, int cx, int cy)
{
  // The bounds test guards the array access, and a corner is unavailable whatever value is stored
  // for it.
  if (!city_map_inside(cx, cy) || city_map_corner(cx, cy)) {
    return C_TILE_UNAVAILABLE;
  }
  return pcity->city_map[cx][cy];
}

bool city_square_is_worked(const city *pcity, int cx, int cy)
{
  return city_map_inside(cx, cy) && !city_map_corner(cx, cy)
         && pcity->city_map[cx][cy] == C_TILE_WORKER;
}

tile *city_square_set_state(city *pcity, int cx, int cy, int state)
{
  // Outside the grid nothing is stored, and the caller gets blank_tile rather than null.
  if (!city_map_inside(cx, cy)) {
    return &blank_tile;
  }
  int x = pcity->x + cx - CITY_MAP_CENTER;
  int y = pcity->y + cy - CITY_MAP_CENTER;
  tile *ptile = map_tile_at(x, y);
  // A square whose row lies off the map is blank_tile, which keeps no
  // worker.
  bool on_map = map_row_valid(y);
  int old = pcity->city_map[cx][cy];
  pcity->city_map[cx][cy] = state;
  // The city's map and the tile's worked pointer change together. The pointer is touched only when
  // the worker state really changes, so marking an unworked square as unavailable does not clear
  // another city's claim.
  if (on_map && old == C_TILE_WORKER && state != C_TILE_WORKER) {
    ptile->worked = nullptr;
  } else if (on_map && old != C_TILE_WORKER && state == C_TILE_WORKER) {
    ptile->worked = pcity;
  }
  return ptile;
}

int city_square_x(const city *pcity, int map_x)
{
  int dx = map_x - pcity->x;
  // Picks the shorter way round the map. With a width of 80, a city at x 1 and a square at x 79,
  // dx goes from 78 to -2, two columns left of the centre. The result can lie outside the city's
  // grid.
  if (dx > map.xsize / 2) {
    dx -= map.xsize;
  } else if (dx < -(map.xsize / 2)) {
    dx += map.xsize;
  }
  return dx + CITY_MAP_CENTER;
}

int city_square_y(const city *pcity, int map_y)
{
  // Rows do not wrap, so the plain difference is enough.
  return map_y - pcity->y + CITY_MAP_CENTER;
}

bool city_site_allowed(int x, int y)
{
  if (map_get_terrain(x, y) == T_OCEAN) {
    return false;
  }
  // Below a distance of 1 the square itself still may not hold two cities.
  int reach = game.min_dist_bw_cities - 1;
  if (reach < 0) {
    reach = 0;
  }
  // The area searched is a square block, diagonals included: a minimum distance of 2 gives a reach
  // of 1 and a 3x3 block.
  for (int dy = -reach; dy <= reach; dy++) {
    if (!map_row_valid(y + dy)) {
      continue;
    }
    for (int dx = -reach; dx <= reach; dx++) {
      if (map_tile_at(x + dx, y + dy)->city) {
        return false;
      }
    }
  }
  return true;
}

bool trade_route_allowed(const city *a, const city *b)
{
  if (!a || !b || a == b) {
    return false;
  }
  // Two cities of one owner must be more than 8 apart; for cities of different owners distance
  // does not matter.
  if (a->owner == b->owner && map_manhattan_dist(a->x, a->y, b->x, b->y) <= 8) {
    return false;
  }
  bool a_free = false;
  bool b_free = false;
  for (int i = 0; i < NUM_TRADEROUTES; i++) {
    // Only a's list is searched for an existing route, so this relies on a route being entered in
    // both cities.
    if (a->traderoute[i] == b->id) {
      return false;
    }
    a_free = a_free || a->traderoute[i] == 0;
    b_free = b_free || b->traderoute[i] == 0;
  }
  // A slot holding 0 is free, and each city needs one, since a route takes a place at both ends.
  return a_free && b_free;
}

int trade_route_value(const city *a, const city *b)
{
  // Adding 4 rounds the eighth to the nearest number. Trade of 20 and 16 gives 40 / 8 = 5, then 2
  // on a shared continent, then 1 if the owner is also the same.
  long long value = (static_cast<long long>(a->trade_from_squares) + b->trade_from_squares + 4) / 8;
  if (tiles_share_continent(a->x, a->y, b->x, b->y)) {
    value /= 2;
  }
  if (a->owner == b->owner) {
    value /= 2;
  }
  return clamp_to_int(value);
}

int city_trade_route_count(const city *pcity)
{
  int count = 0;
  for (int partner : pcity->traderoute) {
    if (partner != 0) {
      count++;
    }
  }
  return count;
}

int city_free_unhappy_units(const city *pcity, const government *pgov)
{
  // The government comes from the caller, so the allowance can also be worked out for one the city
  // does not live under.
  return free_units(pcity, pgov->unit_free_unhappy);
}

int city_free_shield_units(const city *pcity, const government *pgov)
{
  return free_units(pcity, pgov->unit_free_shield);
}

int city_free_food_units(const city *pcity, const government *pgov)
{
  return free_units(pcity, pgov->unit_free_food);
}

int city_free_gold_units(const city *pcity, const government *pgov)
{
  return free_units(pcity, pgov->unit_free_gold);
}

int city_style_for(const city *pcity)
{
  const player *owner = city_owner_player(pcity);
  int style = owner->city_style;
  int count = loaded_style_count();
  // A ruleset whose replacements come round again ends after one lap.
  for (int steps = 0; steps < count && style >= 0 && style < count; steps++) {
    int next = city_styles[style].replaced_by;
    // Unlike the unit chain, this walk stops at the first replacement whose technology is unknown,
    // even if a later one is known.
    if (next < 0 || next >= count || !player_knows(owner, city_styles[next].techreq)) {
      break;
    }
    style = next;
  }
  // A style outside the loaded range skips the loop and comes back unchanged, so callers cannot
  // assume a valid index.
  return style;
}

int city_style_by_name(const char *name)
{
  for (int style = 0; style < loaded_style_count(); style++) {
    // Style names must match exactly, case included, unlike city names.
    if (strcmp(city_styles[style].name, name) == 0) {
      return style;
    }
  }
  return -1;
}

void city_square_context_init(city_square_context *ctx, const city *pcity)
{
  // These answers are a snapshot that spares repeating the wonder and building tests for each
  // square. Fill the context again after a change to the city, its owner's technologies or the
  // wonders. It keeps the city pointer, so the city must outlive it.
  ctx->pcity = pcity;
  ctx->gov = city_government(pcity);
  ctx->celebrating = city_is_celebrating(pcity);
  ctx->supermarket = city_has_impr(pcity, B_SUPERMARKET);
  ctx->harbour = city_has_impr(pcity, B_HARBOUR);
  ctx->offshore = city_has_impr(pcity, B_OFFSHORE);
  ctx->superhighway = city_has_impr(pcity, B_SUPERHIGHWAY);
  ctx->wonder_shield = city_gets_wonder_effect(pcity, B_WONDER_SHIELD);
  ctx->wonder_trade = city_gets_wonder_effect(pcity, B_WONDER_TRADE);
  ctx->farmland_known = tech_flag_known_by(city_owner_player(pcity), TF_FARMLAND);
}

namespace {

struct square_at {
  const tile *ptile;
  const tile_type *type;
  bool center;
};

square_at square_locate(const city *pcity, int cx, int cy)
{
  // cx and cy are grid positions, turned into map positions by way of the centre. They are not
  // checked against the grid here.
  const tile *ptile = map_tile_at(pcity->x + cx - CITY_MAP_CENTER, pcity->y + cy - CITY_MAP_CENTER);
  return {ptile, &tile_types[ptile->terrain],
          cx == CITY_MAP_CENTER && cy == CITY_MAP_CENTER};
}

int special_base(const tile *ptile, int plain, int special_1, int special_2)
{
  // If both special bits are set, the first one wins.
  if (ptile->special & S_SPECIAL_1) {
    return special_1;
  }
  if (ptile->special & S_SPECIAL_2) {
    return special_2;
  }
  return plain;
}

// The government's bonus on a square that yields something, and the
// penalty of one point above its limit.
int government_adjust(int value, int bonus, int penalty)
{
  // A square yielding nothing gets no bonus. With value 3, bonus 1 and limit 2, the result is 4
  // and then 3: the penalty takes one point and does not cut down to the limit.
  if (value != 0) {
    value += bonus;
  }
  if (penalty != 0 && value > penalty) {
    value--;
  }
  return value;
}

int spoil(int value, const tile *ptile, int pollution_pct, int fallout_pct)
{
  if (ptile->special & S_POLLUTION) {
    value -= percent_of(value, pollution_pct);
  }
  if (ptile->special & S_FALLOUT) {
    // Fallout takes its share of what pollution left. With 10 and 50 percent for each, pollution
    // leaves 5 and fallout takes 2, leaving 3.
    value -= percent_of(value, fallout_pct);
  }
  return value;
}

int square_food(const city_square_context *ctx, const square_at &sq)
{
  const tile *ptile = sq.ptile;
  // The city's own square counts as irrigated without any work, provided irrigating would leave
  // its terrain as it is and the rules permit irrigation.
  bool free_irrigation = sq.center && sq.type->irrigation_result == ptile->terrain
                         && terrain_rules.may_irrigate;
  int v = special_base(ptile, sq.type->food, sq.type->food_special_1, sq.type->food_special_2);
  // The minimum is applied before the improvements, so irrigation and the bonuses below add to the
  // raised value.
  if (sq.center && v < game.min_city_center_food) {
    v = game.min_city_center_food;
  }
  if ((ptile->special & S_IRRIGATION) || free_irrigation) {
    v += sq.type->irrigation_food_incr;
  }
  if (((ptile->special & S_FARMLAND) || (free_irrigation && ctx->farmland_known))
      && ctx->supermarket) {
    v += percent_of(v, terrain_rules.farmland_supermarket_food_bonus);
  }
  if (ptile->terrain == T_OCEAN && ctx->harbour) {
    v++;
  }
  if (ptile->special & S_RAILROAD) {
    // Order matters with percentages: the railroad bonus also covers the food from irrigation,
    // supermarket and harbour added above.
    v += percent_of(v, terrain_rules.rail_food_bonus);
  }
  const government *gov = ctx->gov;
  v = ctx->celebrating
          ? government_adjust(v, gov->celeb_production_food_bonus, gov->celeb_production_food_penalty)
          : government_adjust(v, gov->production_food_bonus, gov->production_food_penalty);
  return spoil(v, ptile, terrain_rules.pollution_food_penalty, terrain_rules.fallout_food_penalty);
}

int square_shields(const city_square_context *ctx, const square_at &sq)
{
  const tile *ptile = sq.ptile;
  int v = special_base(ptile, sq.type->shield, sq.type->shield_special_1,
                       sq.type->shield_special_2);
  if (sq.center && v < game.min_city_center_shield) {
    v = game.min_city_center_shield;
  }
  if (ptile->special & S_MINE) {
    v += sq.type->mining_shield_incr;
  }
  if (ptile->special & S_RAILROAD) {
    v += percent_of(v, terrain_rules.rail_shield_bonus);
  }
  // The extra shield comes even on a square that yields none, and it comes before the government
  // step. Such a square then counts as productive and gets the government bonus too.
  if (ctx->wonder_shield) {
    v++;
  }
  if (ptile->terrain == T_OCEAN && ctx->offshore) {
    v++;
  }
  const government *gov = ctx->gov;
  v = ctx->celebrating ? government_adjust(v, gov->celeb_production_shield_bonus,
                                           gov->celeb_production_shield_penalty)
                       : government_adjust(v, gov->production_shield_bonus,
                                           gov->production_shield_penalty);
  return spoil(v, ptile, terrain_rules.pollution_shield_penalty,
               terrain_rules.fallout_shield_penalty);
}

int square_trade(const city_square_context *ctx, const square_at &sq)
{
  const tile *ptile = sq.ptile;
  int v = special_base(ptile, sq.type->trade, sq.type->trade_special_1, sq.type->trade_special_2);
  if (sq.center && v < game.min_city_center_trade) {
    v = game.min_city_center_trade;
  }
  if ((ptile->special & S_RIVER) && ptile->terrain != T_OCEAN) {
    v += terrain_rules.river_trade_incr;
  }
  if (ptile->special & S_ROAD) {
    v += sq.type->road_trade_incr;
  }
  // A square without trade of its own stops here, so neither the government bonus nor the wonder
  // can create trade on it. Shields have no such stop.
  if (v == 0) {
    return 0;
  }
  if (ptile->special & S_RAILROAD) {
    v += percent_of(v, terrain_rules.rail_trade_bonus);
  }
  const government *gov = ctx->gov;
  // The bonus and the penalty are applied separately, not through government_adjust, because the
  // wonder and the superhighway come between them and must count towards the limit.
  int bonus = ctx->celebrating ? gov->celeb_production_trade_bonus : gov->production_trade_bonus;
  int penalty = ctx->celebrating ? gov->celeb_production_trade_penalty
                                 : gov->production_trade_penalty;
  if (v != 0) {
    v += bonus;
  }
  if (ctx->wonder_trade) {
    v++;
  }
  if ((ptile->special & S_ROAD) && ctx->superhighway) {
    v += percent_of(v, terrain_rules.road_superhighway_trade_bonus);
  }
  if (penalty != 0 && v > penalty) {
    v--;
  }
  return spoil(v, ptile, terrain_rules.pollution_trade_penalty,
               terrain_rules.fallout_trade_penalty);
}

}  // namespace

int city_square_food_in(const city_square_context *ctx, int cx, int cy)
{
  return square_food(ctx, square_locate(ctx->pcity, cx, cy));
}

int city_square_shields_in(const city_square_context *ctx, int cx, int cy)
{
  return square_shields(ctx, square_locate(ctx->pcity, cx, cy));
}

int city_square_trade_in(const city_square_context *ctx, int cx, int cy)
{
  return square_trade(ctx, square_locate(ctx->pcity, cx, cy));
}

void city_square_outputs_in(const city_square_context *ctx, int cx, int cy, int *food,
                            int *shields, int *trade)
{
  // The square is located once for all three results.
  square_at sq = square_locate(ctx->pcity, cx, cy);
  *food = square_food(ctx, sq);
  *shields = square_shields(ctx, sq);
  *trade = square_trade(ctx, sq);
}

int city_square_food(int cx, int cy, const city *pcity)
{
  // Builds a whole context for a single square. For many squares of one city, fill one context and
  // call the variants ending in _in.
  city_square_context ctx;
  city_square_context_init(&ctx, pcity);
  return city_square_food_in(&ctx, cx, cy);
}

int city_square_shields(int cx, int cy, const city *pcity)
{
  city_square_context ctx;
  city_square_context_init(&ctx, pcity);
  return city_square_shields_in(&ctx, cx, cy);
}

int city_square_trade(int cx, int cy, const city *pcity)
{
  city_square_context ctx;
  city_square_context_init(&ctx, pcity);
  return city_square_trade_in(&ctx, cx, cy);
}
