#include "aiunit.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <vector>

#include "advmilitary.h"
#include "aiferry.h"
#include "aiops.h"
#include "airating.h"
#include "aisteps.h"
#include "city.h"
#include "game.h"
#include "government.h"
#include "log.h"
#include "map.h"
#include "mem.h"
#include "player.h"
#include "rand.h"
#include "packets_request.h"
#include "settlers.h"
#include "shared.h"
#include "unit.h"
#include "unittype.h"

namespace {

// Barbarian units left idle go at this draw of 100 or above it.
constexpr uint32_t BARBARIAN_IDLE_REMOVAL_ABOVE = 90;
// The square around an idle barbarian where an enemy keeps it busy.
constexpr int BARBARIAN_WATCH_RADIUS = 3;

bool city_qualifies(const city *pcity, const player *pplayer, int continent)
{
  if (continent != 0 && tile_continent_at(pcity->x, pcity->y) != continent) {
    return false;
  }
  return !pplayer || (tile_known_mask(pcity->x, pcity->y) & (1u << pplayer->player_no));
}

bool enemy_on_square(const player *owner, const tile *ptile)
{
  if (ptile->city && players_hostile(owner, city_owner_player(ptile->city))) {
    return true;
  }
  for (unit *other : genlist_items<unit>(const_cast<genlist *>(&ptile->units))) {
    if (players_hostile(owner, unit_owner_player(other))) {
      return true;
    }
  }
  return false;
}

// The barbarian's step ends here: an idle unit may go, and a non-military
// one other than a leader has nothing to do.
bool barbarian_step_ends(unit *punit)
{
  if (barbarian_unit_idle(punit) && rand_next(100) > BARBARIAN_IDLE_REMOVAL_ABOVE) {
    unit_wipe(punit);
    return true;
  }
  if (unit_has_flag(punit, F_NONMIL)
      && !unit_type_has_role(punit->type, L_BARBARIAN_LEADER)) {
    log_message(LOG_VERBOSE, "Barbarians picked up non-military unit.");
    return true;
  }
  return false;
}

// A boat may land its passengers on a square it reaches at this sea cost.
constexpr int LANDING_REACH = 72;
// Handicap bits: targets only on squares the player knows; huts only on
// squares it knows.
constexpr int HANDICAP_KNOWN_TARGETS = 512;
constexpr int HANDICAP_KNOWN_HUTS = 1024;
// Hut search radius of a computer player's and a human player's explorer.
constexpr int EXPLORE_RADIUS_AI = 24;
constexpr int EXPLORE_RADIUS_HUMAN = 3;
// The map search values a square with k unknown neighbours at
// k + 108 - 9 per turn away.
constexpr int EXPLORE_MAP_BASE = 108;
constexpr int EXPLORE_MAP_TURN_COST = 9;

bool player_knows_square(const player *pplayer, int x, int y)
{
  return tile_known_mask(x, y) & (1u << pplayer->player_no);
}

// Whether a handicap restricts the player to what it knows: a human
// player always is (the handicap query answers -1 for one).
bool handicap_restricts(const player *pplayer, int bits)
{
  return ai_handicap_bits(pplayer, bits) != 0;
}

// The unit's moves a turn for travel times: its type's rate, three times
// that over all terrain alike, and the owner's bonuses for sea units.
long long unit_move_rate_for_turns(const unit *punit)
{
  long long moves = unit_type_at(punit->type)->move_rate;
  if (unit_has_flag(punit, F_IGTER)) {
    moves *= 3;
  }
  if (unit_is_sea(punit)) {
    const player *owner = unit_owner_player(punit);
    if (player_has_active_wonder(owner, B_WONDER_SEA_MOVES)) {
      moves += 3;
    }
    if (player_has_active_wonder(owner, B_WONDER_SEA_MOVES_2)) {
      moves += impr_variant_of(B_WONDER_SEA_MOVES_2) == 1 ? 3 : 6;
    }
    moves += 3LL * player_flagged_tech_count(owner, TF_BOAT_FAST);
  }
  return std::max(moves, 1LL);
}

void unit_make_idle(unit *punit)
{
  if (punit->activity != ACTIVITY_IDLE) {
    unit_request_activity(punit, ACTIVITY_IDLE);
  }
}

// The warmap's table for the unit's kind of moves, indexed [x][y].
unsigned char **warmap_table_for(const unit *punit)
{
  return unit_is_sea(punit) ? warmap.seacost : warmap.cost;
}

// One bit a square of the map, in the map's order of rows: a set of
// squares that stays in the cache while a scan tests it.
struct square_bits {
  std::vector<uint64_t> words;

  void reset() { words.assign((static_cast<size_t>(map.xsize) * map.ysize + 63) / 64, 0); }
  static size_t index(int x, int y) { return static_cast<size_t>(y) * map.xsize + x; }
  void set(int x, int y) { words[index(x, y) >> 6] |= 1ULL << (index(x, y) & 63); }
  // Each square of the set in the map's order: rows from the top, each
  // from the west.
  template <typename Visit>
  void each(Visit visit) const
  {
    for (size_t w = 0; w < words.size(); w++) {
      for (uint64_t bits = words[w]; bits; bits &= bits - 1) {
        size_t i = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
        visit(static_cast<int>(i % map.xsize), static_cast<int>(i / map.xsize));
      }
    }
  }
  // Any bit of row y from x0 to x1, both on the map and x0 <= x1.
  bool any_between(int y, int x0, int x1) const
  {
    size_t first = index(x0, y);
    size_t last = index(x1, y);
    for (size_t w = first >> 6; w <= last >> 6; w++) {
      uint64_t bits = words[w];
      if (w == first >> 6) {
        bits &= ~0ULL << (first & 63);
      }
      if (w == last >> 6 && (last & 63) != 63) {
        bits &= (1ULL << ((last & 63) + 1)) - 1;
      }
      if (bits) {
        return true;
      }
    }
    return false;
  }
  // Any bit of row y within radius of x, across the map's seam.
  bool any_around(int y, int x, int radius) const
  {
    if (2 * radius + 1 >= map.xsize) {
      return any_between(y, 0, map.xsize - 1);
    }
    int x0 = map_wrap_x(x - radius);
    int x1 = map_wrap_x(x + radius);
    return x0 <= x1 ? any_between(y, x0, x1)
                    : any_between(y, x0, map.xsize - 1) || any_between(y, 0, x1);
  }
};

// A square the explorer may head for without being stopped by zones of
// control: it ignores them, or the square or one of its land neighbours is
// clear of units not allied with its owner.
bool explore_square_zoc_clear(const unit *punit, int x, int y)
{
  if (!is_ground_unit(punit) || unit_ignores_zoc(punit) || zoc_clear_around(punit, x, y)) {
    return true;
  }
  for (int dir = 0; dir < 8; dir++) {
    int nx = map_wrap_x(x + DIR_DX[dir]);
    int ny = y + DIR_DY[dir];
    if (map_row_valid(ny) && map_get_terrain(nx, ny) != T_OCEAN
        && zoc_clear_around(punit, nx, ny)) {
      return true;
    }
  }
  return false;
}

// Whether the square lies where the explorer moves: its continent for a
// land unit, the ocean (continent 0 in the counts) for the others.
bool explore_square_on_continent(const unit *punit, int continent, int x, int y)
{
  if (is_ground_unit(punit)) {
    return tile_continent_at(x, y) == continent;
  }
  return !unit_is_sea(punit) || map_get_terrain(x, y) == T_OCEAN;
}

// The unknown squares around (x, y) for the explorer; a sea unit counts
// twice those of the larger continents, which are worth finding.
int explore_unknown_around(const player *pplayer, const unit *punit, int x, int y)
{
  bool sea = unit_is_sea(punit);
  int count = 0;
  for (int dy = -1; dy <= 1; dy++) {
    int ny = y + dy;
    if (!map_row_valid(ny)) {
      continue;
    }
    for (int dx = -1; dx <= 1; dx++) {
      int nx = map_wrap_x(x + dx);
      if (!player_knows_square(pplayer, nx, ny)) {
        count += sea && tile_continent_at(nx, ny) > 2 ? 2 : 1;
      }
    }
  }
  return count;
}

bool explore_square_free(const player *pplayer, int x, int y)
{
  const tile *ptile = map_tile_at(x, y);
  if (tile_has_unallied_units(ptile, pplayer->player_no)) {
    return false;
  }
  return !ptile->city || players_in_alliance(pplayer, city_owner_player(ptile->city));
}

// The cheapest hut within the radius that the explorer may take: 1 when it
// set off for one.
bool explore_hut_step(player *pplayer, unit *punit, int radius)
{
  int limit = 3 * radius + 1;
  int continent = tile_continent_at(punit->x, punit->y);
  bool known_only = handicap_restricts(pplayer, HANDICAP_KNOWN_HUTS);
  int best_cost = limit;
  int bx = -1;
  int by = -1;
  for (int ring = 1; ring <= radius; ring++) {
    for (int dy = -ring; dy <= ring; dy++) {
      int y = punit->y + dy;
      if (!map_row_valid(y)) {
        continue;
      }
      bool edge_row = dy == -ring || dy == ring;
      for (int dx = -ring; dx <= ring; dx += edge_row ? 1 : 2 * ring) {
        int x = map_wrap_x(punit->x + dx);
        // The warmap first: it stays in the cache, the squares' records
        // do not, and a square no cheaper than the best is skipped anyway.
        int cost = warmap.cost[x][y];
        if (cost >= best_cost) {
          continue;
        }
        const tile *ptile = map_tile_at(x, y);
        if (!(ptile->special & S_HUT) || ptile->continent != continent) {
          continue;
        }
        if ((known_only && !player_knows_square(pplayer, x, y))
            || !explore_square_zoc_clear(punit, x, y) || !ai_fuzzy_flip(pplayer, true)) {
          continue;
        }
        best_cost = cost;
        bx = x;
        by = y;
      }
    }
  }
  if (bx < 0 || best_cost > 3 * radius) {
    return false;
  }
  set_unit_goto(pplayer, punit, bx, by);
  return true;
}

// Steps onto the neighbour that shows the most unknown squares while there
// is one and moves are left: false when the unit died.
bool explore_local_steps(player *pplayer, unit *punit, int steps)
{
  int id = punit->id;
  bool barbarian = player_is_barbarian(pplayer);
  bool trireme = unit_has_flag(punit, F_TRIREME);
  for (int i = 0; i < steps && punit->moves_left > 0; i++) {
    int continent = is_ground_unit(punit) ? tile_continent_at(punit->x, punit->y) : 0;
    int best = 0;
    int bx = -1;
    int by = -1;
    for (int dir = 0; dir < 8; dir++) {
      int x = map_wrap_x(punit->x + DIR_DX[dir]);
      int y = punit->y + DIR_DY[dir];
      if (!map_row_valid(y) || !explore_square_on_continent(punit, continent, x, y)
          || !explore_square_free(pplayer, x, y) || (trireme && !land_adjacent(x, y))) {
        continue;
      }
      int count = explore_unknown_around(pplayer, punit, x, y);
      if (count < best || count == 0 || (count == best && rand_next(2) == 0)) {
        continue;
      }
      if (unit_move_test(punit, punit->x, punit->y, x, y) == 0
          || (barbarian && (map_tile_at(x, y)->special & S_HUT))) {
        continue;
      }
      best = count;
      bx = x;
      by = y;
    }
    if (bx < 0) {
      break;
    }
    unit_move_attempt(pplayer, punit, bx, by, false);
    punit = player_unit_by_id(pplayer, id);
    if (!punit) {
      return false;
    }
    if (!map_same_tile(punit->x, punit->y, bx, by)) {
      break;
    }
  }
  return true;
}

// The squares within the explorer's reach on the map scan.
square_bits explore_reach;

// The known square of the continent with the most unknown squares around
// it for the fewest turns: true when the unit set off for one.
bool explore_map_step(player *pplayer, unit *punit)
{
  int continent = tile_continent_at(punit->x, punit->y);
  bool barbarian = player_is_barbarian(pplayer);
  long long moves = unit_move_rate_for_turns(punit);
  // A square 13 turns away or more can never be worth anything.
  long long cost_limit = (EXPLORE_MAP_BASE / EXPLORE_MAP_TURN_COST + 2) * moves;
  long long reach = std::min<long long>(cost_limit, WARMAP_UNREACHED);
  // The squares in reach first, column by column as the table lies; then
  // only those, in the order of the map's rows that the ties and the coin
  // tosses between equal squares follow.
  unsigned char **costs = warmap_table_for(punit);
  explore_reach.reset();
  for (int x = 0; x < map.xsize; x++) {
    const unsigned char *column = costs[x];
    for (int y = 0; y < map.ysize; y++) {
      if (column[y] < reach) {
        explore_reach.set(x, y);
      }
    }
  }
  int best = 0;
  int bx = -1;
  int by = -1;
  explore_reach.each([&](int x, int y) {
    if (!explore_square_on_continent(punit, continent, x, y)
        || !player_knows_square(pplayer, x, y) || !explore_square_free(pplayer, x, y)
        || (barbarian && (map_tile_at(x, y)->special & S_HUT))
        || map_same_tile(x, y, punit->x, punit->y)) {
      return;
    }
    int k = explore_unknown_around(pplayer, punit, x, y);
    if (k == 0) {
      return;
    }
    int value = k + EXPLORE_MAP_BASE - EXPLORE_MAP_TURN_COST * unit_turns_to_square(punit, x, y);
    if (value < best || value <= 0 || (value == best && rand_next(2) == 0)
        || !explore_square_zoc_clear(punit, x, y)) {
      return;
    }
    best = value;
    bx = x;
    by = y;
  });
  if (bx < 0) {
    return false;
  }
  set_unit_goto(pplayer, punit, bx, by);
  return true;
}

// Nothing left to explore: a computer player's military unit goes home,
// or to a boat when home lies over the sea.
void explorer_give_up(player *pplayer, unit *punit)
{
  unit_make_idle(punit);
  city *home = player_city_by_id(pplayer, punit->homecity);
  if (!pplayer->ai.control || unit_has_flag(punit, F_NONMIL) || !home) {
    return;
  }
  if (tiles_share_continent(punit->x, punit->y, home->x, home->y)) {
    unit_return_home(pplayer, punit);
    return;
  }
  int bx = 0;
  int by = 0;
  if (boat_nearest_free(pplayer, &bx, &by, 1) != 0) {
    set_unit_goto(pplayer, punit, bx, by);
  } else {
    punit->ai.ferryboat = -1;
  }
}

int explorer_run(player *pplayer, unit *punit)
{
  int id = punit->id;
  int steps = punit->moves_left + 3;
  unit_make_idle(punit);
  int radius = pplayer->ai.control ? EXPLORE_RADIUS_AI : EXPLORE_RADIUS_HUMAN;
  warmap_build(nullptr, punit);
  if (!player_is_barbarian(pplayer) && is_ground_unit(punit)
      && explore_hut_step(pplayer, punit, radius)) {
    return 1;
  }
  if (!explore_local_steps(pplayer, punit, steps)) {
    return 0;
  }
  punit = player_unit_by_id(pplayer, id);
  if (punit->moves_left <= 0) {
    return 1;
  }
  // The local steps moved the unit: the warmap is built from where it is.
  warmap_build(nullptr, punit);
  if (explore_map_step(pplayer, punit)) {
    return 1;
  }
  explorer_give_up(pplayer, punit);
  return 0;
}

// ---------------------------------------------------------------------
// Military units.

// A threshold under which nothing next to a unit is worth doing; a unit
// that makes its home city unhappy may take poorer fights.
constexpr int ADJACENT_THRESHOLD_UNHAPPY = -576;
// The values of the actions that need no fight.
constexpr int ADJACENT_EMPTY_CITY = 99999;
constexpr int ADJACENT_HUT = 99998;
constexpr int ADJACENT_PILLAGE = 1;
// An escort leaves its charge for a fight worth this much.
constexpr int ESCORT_ATTACK_VALUE = 680;
// Attack steps a unit takes in one turn at most.
constexpr int ATTACK_STEPS = 10;
// Boats reach what costs less than this on the sea warmap.
constexpr int BOAT_REACH = 73;
// A city's defender type costs this much more as a target (the city).
constexpr int CITY_BENEFIT = 40;

long long squared(long long v)
{
  return v * v;
}

// a << 0 .. a >> 62: a shift by the turns that never runs past the width.
long long shift_by_turns(long long value, int turns)
{
  return value >> std::clamp(turns, 0, 62);
}

bool unit_carries_non_sea_units(const unit *transport)
{
  if (unit_type_at(transport->type)->transport_cap <= 0) {
    return false;
  }
  for (const unit *other : genlist_items<unit>(&map_tile_at(transport->x, transport->y)->units)) {
    if (other->transported_by == transport->id && !unit_is_sea(other)) {
      return true;
    }
  }
  return false;
}

// Another military unit of the owner in the city that is no field unit and
// defends at least as well as d.
bool city_has_other_defender(const city *pcity, const unit *punit, long long d)
{
  for (const unit *other : genlist_items<unit>(&map_tile_at(pcity->x, pcity->y)->units)) {
    if (other != punit && other->owner == punit->owner && unit_is_military(other)
        && !unit_has_flag(other, F_FIELDUNIT) && unit_defense_against(pcity, other, 0) >= d) {
      return true;
    }
  }
  return false;
}

// How much the home city needs the unit: 0 when it does not.
long long home_need(const unit *punit, const city *home)
{
  if (!home || home->ai.city_danger <= 0) {
    return 0;
  }
  const unit_type *type = unit_type_at(punit->type);
  long long D = city_defense_total(home);
  long long d = 0;
  if (map_same_tile(punit->x, punit->y, home->x, home->y)) {
    d = unit_has_flag(punit, F_FIELDUNIT) ? -1 : unit_defense_against(home, punit, 0);
    D -= d;
    if (city_has_other_defender(home, punit, d)) {
      d = 0;
    }
  }
  long long b = unit_defense_rating_basic(punit);
  if (b > 0) {
    b = 2LL * home->ai.city_danger - D * type->attack / type->defense;
  }
  if (d < 1 && b < 1) {
    b = 0;
  }
  return b;
}

// Keeps the unit on its charge while the charge still needs it.
bool charge_still_needed(player *pplayer, unit *punit)
{
  if (punit->ai.charge == 0) {
    return false;
  }
  const unit *charge = player_unit_by_id(pplayer, punit->ai.charge);
  if (charge && charge->ai.bodyguard != 0
      && unit_defense_rating_basic(charge) < unit_defense_rating_basic(punit)) {
    return true;
  }
  const city *pcity = player_city_by_id(pplayer, punit->ai.charge);
  if (pcity && pcity->ai.urgency > 0
      && assess_defense_quadratic(pcity) < pcity->ai.city_danger) {
    return true;
  }
  punit->ai.charge = 0;
  return false;
}

// The ids that the player's units other than punit guard, sorted.
std::vector<int> charges_taken(const player *pplayer, const unit *punit)
{
  std::vector<int> ids;
  for (const unit *other : genlist_items<unit>(const_cast<genlist *>(&pplayer->units))) {
    if (other != punit && other->ai.charge != 0) {
      ids.push_back(other->ai.charge);
    }
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The move that attacks or enters (x, y); looked up again afterwards.
unit *unit_move_and_find(player *pplayer, unit *punit, int x, int y)
{
  int id = punit->id;
  unit_move_attempt(pplayer, punit, x, y, false);
  return player_unit_by_id(pplayer, id);
}

unit *unit_goto_and_find(player *pplayer, unit *punit, int x, int y)
{
  int id = punit->id;
  set_unit_goto(pplayer, punit, x, y);
  return player_unit_by_id(pplayer, id);
}

// One neighbour's value for an attack on its best defender; LLONG_MIN
// when the unit should not attack there.
long long adjacent_attack_value(player *pplayer, unit *punit, int x, int y, unit *defender)
{
  const tile *here = map_tile_at(punit->x, punit->y);
  if (here->city && genlist_count(const_cast<genlist *>(&here->units)) == 1) {
    // Alone in a city: stay and defend against what could hit back.
    unit *back = tile_best_attacker(pplayer, punit, x, y);
    if (back && unit_can_attack_unit(back, punit, punit->x, punit->y)) {
      long long stay = static_cast<long long>(unit_defence_total(defender, punit))
                       * unit_defence_total(punit, defender);
      long long go = static_cast<long long>(unit_attack_power(back, punit))
                     * unit_attack_power(punit, defender);
      if (stay >= go) {
        return LLONG_MIN;
      }
    }
  }
  long long h = stack_attack_sum(punit, x, y) + unit_attack_rating_basic(punit);
  h = squared(h);
  const unit_type *own_type = unit_type_at(punit->type);
  long long c = unit_type_at(defender->type)->build_cost;
  if (map_tile_at(x, y)->city) {
    c = (c + CITY_BENEFIT) * punit->hp / std::max(own_type->hitpoints, 1);
  }
  if (h == 0 || !no_better_attacker(punit, defender)) {
    return LLONG_MIN;
  }
  long long V = squared(static_cast<long long>(unit_type_at(defender->type)->firepower)
                        * unit_defence_total(punit, defender) * defender->hp / 30);
  if (V + h == 0) {
    return LLONG_MIN;
  }
  __int128 value = (static_cast<__int128>(h) * c - static_cast<__int128>(own_type->build_cost) * V)
                   * 17 / (V + h);
  return static_cast<long long>(std::clamp<__int128>(value, INT_MIN, INT_MAX));
}

// The boat a land unit may take, and how fast boats carry it.
struct boat_choice {
  unit *boat = nullptr;
  int x = 0;
  int y = 0;
  int factor = 6;
};

boat_choice boat_for_land_unit(player *pplayer, const unit *punit, int places)
{
  boat_choice choice;
  if (is_ground_unit(punit)) {
    int id = boat_nearest_free(pplayer, &choice.x, &choice.y, places);
    choice.boat = id ? player_unit_by_id(pplayer, id) : nullptr;
  }
  bool slow = choice.boat ? unit_has_flag(choice.boat, F_TRIREME)
                          : tech_state_of(pplayer, game.ferry_tech) != TECH_KNOWN;
  choice.factor = slow ? 6 : 12;
  return choice;
}

// The reach and speed of one unit's search for targets.
struct target_search {
  player *pplayer;
  unit *punit;
  bool land;
  bool sea;
  bool is_virtual;
  bool coastal_virtual;
  int walk_limit; // L
  attack_boat boat;
  int belligerence;
  bool known_only;
};

// Whether the attacker reaches (x, y) within its limits, and whether it
// must sail. Only the warmap's tables, which stay in the cache: the search
// asks this first of every target, before it looks at the target's square.
bool target_in_reach(const target_search &s, int x, int y, bool *needs_boat)
{
  *needs_boat = false;
  if (s.land) {
    if (warmap.cost[x][y] < s.walk_limit) {
      return true;
    }
    *needs_boat = (s.boat.available || s.coastal_virtual) && warmap.seacost[x][y] < BOAT_REACH;
    return *needs_boat;
  }
  if (s.sea) {
    return warmap.seacost[x][y] < s.walk_limit;
  }
  return 3 * map_step_dist(s.punit->x, s.punit->y, x, y) < s.walk_limit;
}

int target_turns(const target_search &s, int x, int y, bool needs_boat)
{
  return attack_travel_turns(s.punit->type, s.punit->x, s.punit->y, x, y, s.boat, needs_boat);
}

// The defender the attack at (x, y) would meet: the one standing there, or
// for an empty city the type it would build.
struct target_defence {
  int type = -1;
  long long vulnerability = 0;
  bool veteran = false;
};

target_defence target_defence_of(const unit *attacker, const unit *defender, const city *pcity,
                                 int x, int y)
{
  target_defence d;
  if (defender) {
    d.type = defender->type;
    d.vulnerability = attack_vulnerability(unit_defence_total(attacker, defender), defender->hp,
                                           unit_type_at(defender->type)->firepower, false);
    return d;
  }
  if (!pcity) {
    return d;
  }
  int type = attacker_type_vs_unit(pcity, attacker->type);
  if (type < 0 || type >= U_LAST) {
    return d;
  }
  d.type = type;
  d.veteran = city_makes_veteran(pcity, type);
  const unit_type *ptype = unit_type_at(type);
  d.vulnerability = attack_vulnerability(unit_type_defence_against(attacker->type, type, x, y),
                                         ptype->hitpoints, ptype->firepower, d.veteran);
  return d;
}

int city_target_desire(const target_search &s, city *pcity)
{
  int x = pcity->x;
  int y = pcity->y;
  bool needs_boat = false;
  if (!target_in_reach(s, x, y, &needs_boat)
      || (s.known_only && !player_knows_square(s.pplayer, x, y))) {
    return 0;
  }
  int turns = target_turns(s, x, y, needs_boat);
  if (s.land && needs_boat && !s.is_virtual) {
    int lx, ly;
    if (invasion_landing_find(s.punit, x, y, &lx, &ly) == 0) {
      return 0;
    }
  }
  unit *defender = tile_best_defender(s.pplayer, s.punit, x, y);
  target_defence d = target_defence_of(s.punit, defender, pcity, x, y);
  long long benefit = (d.type >= 0 ? unit_type_at(d.type)->build_cost : 0) + CITY_BENEFIT;
  attack_terms terms;
  terms.attacker_type = s.punit->type;
  terms.power = unit_attack_rating_basic(s.punit);
  terms.benefit = benefit;
  terms.vulnerability = d.vulnerability;
  terms.defenders = 1 + genlist_count(&map_tile_at(x, y)->units);
  terms.turns = turns;
  terms.belligerence = s.belligerence;
  terms.walls_count = s.is_virtual;
  terms.needs_boat = needs_boat && !s.boat.available;
  int desire = attack_desire(s.pplayer, pcity, terms);
  if (desire <= 0 && s.is_virtual && s.land && s.belligerence == 0 && !defender) {
    // No profitable attack, but an empty-looking city is still a prize.
    long long q = attack_type_cost(s.punit->type);
    long long denominator = 24 * q + (terms.needs_boat ? 960 : 0);
    if (denominator > 0) {
      desire = clamp_to_int(
          discount_benefit(clamp_to_int(17 * benefit), std::max(turns, 1)) / denominator);
    }
  }
  return desire;
}

int unit_target_desire(const target_search &s, unit *target)
{
  int x = target->x;
  int y = target->y;
  bool needs_boat = false;
  if (!target_in_reach(s, x, y, &needs_boat) || map_tile_at(x, y)->city
      || (s.known_only && !player_knows_square(s.pplayer, x, y))
      || (unit_has_flag(target, F_CARAVAN) && !s.is_virtual)
      || tile_best_defender(s.pplayer, s.punit, x, y) != target) {
    return 0;
  }
  int turns = target_turns(s, x, y, needs_boat);
  attack_terms terms;
  terms.attacker_type = s.punit->type;
  terms.power = unit_attack_rating_basic(s.punit);
  terms.benefit = unit_type_at(target->type)->build_cost;
  terms.vulnerability = attack_vulnerability(unit_defence_total(s.punit, target), target->hp,
                                             unit_type_at(target->type)->firepower, false);
  terms.defenders = 1;
  terms.turns = turns;
  terms.belligerence = s.belligerence;
  return attack_desire(s.pplayer, nullptr, terms);
}

// Adds the value to the mark without running past the width: the marks
// sum values that are never negative, so this is the sum clamped once.
void mark_add(int *mark, long long value)
{
  *mark = clamp_to_int(static_cast<long long>(*mark) + value);
}

// A city of the unit's owner that holds no military unit able to defend.
bool city_lacks_defenders(const city *pcity)
{
  for (const unit *other : genlist_items<unit>(&map_tile_at(pcity->x, pcity->y)->units)) {
    if (unit_is_military(other) && unit_type_at(other->type)->defense > 0 && other->hp > 0) {
      return false;
    }
  }
  return true;
}

// The squares of the cities the marks may touch. The marks' scans test
// the bits of a row's stretch before they read any square's record; most
// rows near a unit hold no foreign city.
square_bits foreign_city_squares;

// The squares within radius of (cx, cy) that may hold a city: those of
// rows whose stretch has a bit in the cities' squares, all when there are
// no such bits.
template <typename Visit>
void squares_near_cities(const square_bits *cities, int cx, int cy, int radius, Visit visit)
{
  for (int dy = -radius; dy <= radius; dy++) {
    int y = cy + dy;
    if (!map_row_valid(y) || (cities && !cities->any_around(y, cx, radius))) {
      continue;
    }
    for (int dx = -radius; dx <= radius; dx++) {
      visit(map_wrap_x(cx + dx), y);
    }
  }
}

void invasion_mark_where(const unit *punit, int use_goto, int radius, int bit,
                         const square_bits *cities)
{
  int cx = use_goto ? punit->goto_x : punit->x;
  int cy = use_goto ? punit->goto_y : punit->y;
  bool empty_only = !use_goto && punit->activity == ACTIVITY_GOTO;
  squares_near_cities(cities, cx, cy, radius, [&](int x, int y) {
    city *pcity = map_tile_at(x, y)->city;
    if (pcity && pcity->owner != punit->owner && (!empty_only || city_lacks_defenders(pcity))) {
      pcity->ai.invasion |= bit;
    }
  });
}

// The searching player's units that head for or stand near other players'
// cities, as the cities' attack_near, attack_cost_near and invasion.
// Every foreign city is cleared, then each own attacker adds itself to the
// foreign cities of its 3x3 square: the sums city_attack_stack_store
// takes over each city's square, in time with the own units instead of
// with every other player's cities and the units around them.
void target_marks_fill(player *pplayer, const unit *punit)
{
  foreign_city_squares.reset();
  for (int p = 0; p < game.nplayers; p++) {
    if (&game.players[p] == pplayer) {
      continue;
    }
    for (city *pcity : genlist_items<city>(&game.players[p].cities)) {
      pcity->ai.attack_near = 0;
      pcity->ai.attack_cost_near = 0;
      pcity->ai.invasion = 0;
      foreign_city_squares.set(pcity->x, pcity->y);
    }
  }
  for (const unit *other : genlist_items<unit>(&game.players[punit->owner].units)) {
    int rating = other == punit ? 0 : unit_attack_rating_basic(other);
    if (rating == 0) {
      continue;
    }
    int cost = unit_type_at(other->type)->build_cost;
    squares_near_cities(&foreign_city_squares, other->x, other->y, 1, [&](int x, int y) {
      city *pcity = map_tile_at(x, y)->city;
      if (pcity && pcity->owner != pplayer->player_no) {
        mark_add(&pcity->ai.attack_near, rating);
        mark_add(&pcity->ai.attack_cost_near, cost);
      }
    });
  }
  for (unit *other : genlist_items<unit>(&pplayer->units)) {
    if (other == punit) {
      continue;
    }
    const unit_type *type = unit_type_at(other->type);
    bool on_goto = other->activity == ACTIVITY_GOTO;
    if (on_goto && type->defense >= type->attack) {
      city *target = tile_city_at(other->goto_x, other->goto_y);
      if (target && target->owner != pplayer->player_no) {
        mark_add(&target->ai.attack_near, unit_attack_rating_basic(other));
        mark_add(&target->ai.attack_cost_near, type->build_cost);
      }
    }
    if (type->attack > type->defense) {
      int bit = unit_is_sea(other) || unit_is_air(other) ? 2 : 1;
      if (on_goto) {
        invasion_mark_where(other, 1, 0, bit, &foreign_city_squares);
      }
      invasion_mark_where(other, 0, type->move_rate / 3, bit, &foreign_city_squares);
    }
    if (other->ai.passenger != 0 && !map_same_tile(other->x, other->y, punit->x, punit->y)) {
      if (on_goto) {
        invasion_mark_where(other, 1, 1, 1, &foreign_city_squares);
      }
      invasion_mark_where(other, 0, 2, 1, &foreign_city_squares);
    }
  }
}

// The land unit's boat and the danger where it goes: whether it wants a
// bodyguard.
void bodyguard_decide(player *pplayer, unit *punit, int x, int y)
{
  if (player_is_barbarian(pplayer)) {
    punit->ai.bodyguard = 0;
    return;
  }
  const unit_type *type = unit_type_at(punit->type);
  long long m = 0;
  for (const unit *other : genlist_items<unit>(&map_tile_at(x, y)->units)) {
    if (other->owner != punit->owner) {
      m += unit_attack_rating_basic(other);
    }
  }
  const city *dest = tile_city_at(x, y);
  if (dest && dest->owner != punit->owner && dest->is_building_unit) {
    int built = dest->currently_building;
    if (unit_type_is_valid(built)) {
      const unit_type *btype = unit_type_at(built);
      m += static_cast<long long>(btype->attack) * btype->firepower * btype->hitpoints
           * (city_makes_veteran(dest, built) ? 15 : 10) / 30;
    }
  }
  m /= std::max(type->move_rate / 3, 1);
  if (unit_has_flag(punit, F_IGTER)) {
    m = m * 2 / 3;
  }
  long long own = static_cast<long long>(punit->hp) * type->firepower * (punit->veteran ? 15 : 10);
  if (own > m) {
    const unit *guard = punit->ai.bodyguard > 0 ? player_unit_by_id(pplayer, punit->ai.bodyguard)
                                                : nullptr;
    if (punit->ai.bodyguard > 0 && (!guard || !map_same_tile(guard->x, guard->y, punit->x, punit->y))) {
      punit->ai.bodyguard = 0;
    }
  } else if (punit->ai.bodyguard == 0) {
    punit->ai.bodyguard = -1;
  }
}

bool bodyguard_missing(player *pplayer, const unit *punit)
{
  if (punit->ai.bodyguard == 0) {
    return false;
  }
  const unit *guard = punit->ai.bodyguard > 0 ? player_unit_by_id(pplayer, punit->ai.bodyguard)
                                              : nullptr;
  return !guard || !map_same_tile(guard->x, guard->y, punit->x, punit->y);
}

// Boards the boat on the unit's square and sails when it is full: false
// when the unit died.
bool unit_board_and_sail(player *pplayer, unit *punit, unit *boat, int x, int y)
{
  int id = punit->id;
  int boat_id = boat->id;
  if (boat->ai.passenger != 0 && boat->ai.passenger != id) {
    return true;
  }
  unit_request_activity(punit, ACTIVITY_SENTRY);
  boat->ai.passenger = id;
  warmap_sea_from_boat(boat);
  int lx, ly;
  if (invasion_landing_find(punit, x, y, &lx, &ly) > 0) {
    boat->goto_x = lx;
    boat->goto_y = ly;
    punit->goto_x = x;
    punit->goto_y = y;
  }
  if (player_land_transport_room(pplayer, boat->x, boat->y) <= 0) {
    log_message(LOG_DEBUG, "All aboard!");
    for (unit *other : genlist_items<unit>(&map_tile_at(boat->x, boat->y)->units)) {
      if (other->ai.ferryboat != boat_id) {
        continue;
      }
      unit_request_activity(other, ACTIVITY_SENTRY);
      unit *guard = other->ai.bodyguard > 0 ? player_unit_by_id(pplayer, other->ai.bodyguard)
                                            : nullptr;
      if (guard && map_same_tile(guard->x, guard->y, boat->x, boat->y)) {
        unit_request_activity(guard, ACTIVITY_SENTRY);
      }
    }
    set_unit_goto(pplayer, boat, boat->goto_x, boat->goto_y);
    if (!player_unit_by_id(pplayer, boat_id)) {
      return player_unit_by_id(pplayer, id) != nullptr;
    }
  }
  punit = player_unit_by_id(pplayer, id);
  if (!punit) {
    return false;
  }
  unit_make_idle(punit);
  return true;
}

enum guard_meeting { GUARD_NONE, GUARD_WAIT, GUARD_JOINED, GUARD_DIED };

// The bodyguard on its way next to the unit: the unit waits for one that
// can still move, or steps onto the square of one that cannot.
guard_meeting bodyguard_meet(player *pplayer, unit *punit)
{
  for (int dy = -1; dy <= 1; dy++) {
    int y = punit->y + dy;
    if (!map_row_valid(y)) {
      continue;
    }
    for (int dx = -1; dx <= 1; dx++) {
      int x = map_wrap_x(punit->x + dx);
      for (unit *guard : genlist_items<unit>(&map_tile_at(x, y)->units)) {
        if (guard->owner != punit->owner || guard->ai.charge != punit->id) {
          continue;
        }
        if (guard->moves_left > 0) {
          return GUARD_WAIT;
        }
        return unit_move_and_find(pplayer, punit, x, y) ? GUARD_JOINED : GUARD_DIED;
      }
    }
  }
  return GUARD_NONE;
}

// The barbarian's march on the nearest city of another player on its
// continent, from a boat to a landing square.
void barbarian_march(player *pplayer, unit *punit)
{
  city *target = nearest_city_find(pplayer, punit->x, punit->y, 0, 1);
  if (!target) {
    return;
  }
  int x = target->x;
  int y = target->y;
  if (map_get_terrain(punit->x, punit->y) == T_OCEAN) {
    warmap_build(nullptr, punit);
    if (invasion_landing_find(punit, target->x, target->y, &x, &y) == 0) {
      barbarian_target_square(target, punit, &x, &y);
    }
  }
  unit_travel_with_escort(pplayer, punit, x, y);
}

// Nothing to attack: boats go home, other units explore.
void attack_step_idle(player *pplayer, unit *punit)
{
  int id = punit->id;
  if (unit_is_sea(punit)) {
    if (boat_home_port(punit)) {
      set_unit_goto(pplayer, punit, punit->goto_x, punit->goto_y);
    }
    return;
  }
  unit_explore_step(pplayer, punit);
  punit = player_unit_by_id(pplayer, id);
  if (punit && player_is_barbarian(pplayer) && punit->moves_left > 0) {
    barbarian_march(pplayer, punit);
  }
}

}  // namespace

void unit_id_snapshot_take(unit_id_snapshot *snapshot, genlist *units)
{
  int n = genlist_count(units);
  snapshot->count = n;
  if (n == 0) {
    return;
  }
  if (n > snapshot->capacity) {
    snapshot->ids = static_cast<int *>(QEL_REALLOC(snapshot->ids, n * sizeof(int)));
    snapshot->capacity = n;
  }
  int i = 0;
  for (unit *punit : genlist_items<unit>(units)) {
    snapshot->ids[i++] = punit->id;
  }
}

void ai_unit_step(player *pplayer, unit *punit)
{
  if (player_is_barbarian(pplayer) && barbarian_step_ends(punit)) {
    return;
  }
  const unit_type *type = unit_type_of(punit->type);
  if (unit_has_flag(punit, F_DIPLOMAT) || unit_has_flag(punit, F_SPY)) {
    ai_steps.diplomat_step(pplayer, punit);
  } else if (unit_has_flag(punit, F_SETTLERS) || unit_has_flag(punit, F_CITIES)) {
    // The work itself is chosen in the settlers pass.
    if (punit->moves_left > 0) {
      settler_set_auto_mode(pplayer, punit);
    }
  } else if (unit_has_flag(punit, F_CARAVAN)) {
    ai_steps.caravan_step(pplayer, punit);
  } else if (unit_type_has_role(punit->type, L_BARBARIAN_LEADER)) {
    ai_steps.barbarian_leader_step(pplayer, punit);
  } else if (type->transport_cap > 0) {
    ai_steps.ferry_step(pplayer, punit);
  } else if (!unit_has_flag(punit, F_NONMIL)) {
    if (punit->moves_left > 0) {
      ai_steps.military_unit_step(pplayer, punit);
    }
  } else if (punit->moves_left > 0) {
    ai_steps.unit_explore_step(pplayer, punit);
  }
}

int barbarian_unit_idle(unit *punit)
{
  // New barbarian units are given a few turns to find something to do.
  if (punit->fuel > 0) {
    punit->fuel--;
    return 0;
  }
  const player *owner = unit_owner_player(punit);
  const city *here = map_tile_at(punit->x, punit->y)->city;
  if (here && players_in_alliance(owner, city_owner_player(here))) {
    return 0;
  }
  for (int dy = -BARBARIAN_WATCH_RADIUS; dy <= BARBARIAN_WATCH_RADIUS; dy++) {
    if (!map_row_valid(punit->y + dy)) {
      continue;
    }
    for (int dx = -BARBARIAN_WATCH_RADIUS; dx <= BARBARIAN_WATCH_RADIUS; dx++) {
      if (enemy_on_square(owner, map_tile_at(map_wrap_x(punit->x + dx), punit->y + dy))) {
        return 0;
      }
    }
  }
  return 1;
}

int unit_move_test(unit *punit, int x1, int y1, int x2, int y2)
{
  if (punit->activity != ACTIVITY_IDLE && punit->activity != ACTIVITY_GOTO
      && !punit->connecting) {
    return 0;
  }
  if (!map_row_valid(y2) || !tiles_adjacent_or_same(x1, y1, x2, y2)
      || map_same_tile(x1, y1, x2, y2)) {
    return 0;
  }
  x2 = map_wrap_x(x2);
  const tile *from = map_tile_at(x1, y1);
  const tile *to = map_tile_at(x2, y2);
  if (tile_has_unallied_units(to, punit->owner)) {
    return 0;
  }
  const player *owner = unit_owner_player(punit);
  if (is_ground_unit(punit)) {
    if (to->terrain == T_OCEAN && player_land_transport_room(owner, x2, y2) < 1) {
      return 0;
    }
    if (from->terrain == T_OCEAN && !unit_has_flag(punit, F_MARINES)
        && tile_has_enemy_city(to, punit->owner)) {
      return 0;
    }
  } else if (unit_is_sea(punit)) {
    if (to->terrain != T_OCEAN && to->terrain != T_VOID
        && !tile_has_allied_city(to, punit->owner)) {
      return 0;
    }
  }
  if ((unit_is_air(punit) || unit_has_flag(punit, F_NONMIL)) && to->city
      && !players_in_alliance(owner, city_owner_player(to->city))) {
    return 0;
  }
  if (zoc_allows_step(punit, x1, y1, x2, y2)) {
    return 1;
  }
  return no_enemy_next_to_unit(punit, x2, y2) ? -1 : 0;
}

int no_enemy_next_to_unit(const unit *myunit, int x, int y)
{
  assert(is_ground_unit(myunit));
  if (map_same_tile(x, y, myunit->x, myunit->y)) {
    return 0;
  }
  if (tiles_adjacent_or_same(x, y, myunit->x, myunit->y)
      && tile_has_unallied_units(map_tile_at(map_wrap_x(x), y), myunit->owner)) {
    return 0;
  }
  for (int dir = 0; dir < 8; dir++) {
    int nx = myunit->x + DIR_DX[dir];
    int ny = myunit->y + DIR_DY[dir];
    if (!map_row_valid(ny)) {
      continue;
    }
    const tile *ptile = map_tile_at(map_wrap_x(nx), ny);
    if (ptile->terrain != T_OCEAN && tile_has_unallied_units(ptile, myunit->owner)) {
      return 0;
    }
  }
  return 1;
}

int unit_turns_to_square(const unit *punit, int x, int y)
{
  long long moves = unit_move_rate_for_turns(punit);
  x = map_wrap_x(x);
  long long cost;
  if (is_ground_unit(punit)) {
    cost = warmap.cost[x][y];
  } else if (unit_is_sea(punit)) {
    cost = warmap.seacost[x][y];
  } else {
    cost = 3LL * map_step_dist(punit->x, punit->y, x, y);
  }
  return clamp_to_int(cost / moves);
}

int invasion_landing_find(const unit *punit, int x, int y, int *lx, int *ly)
{
  int best = 0;
  int move_rate = unit_type_at(punit->type)->move_rate;
  for (int dir = 0; dir < 8; dir++) {
    int nx = map_wrap_x(x + DIR_DX[dir]);
    int ny = y + DIR_DY[dir];
    if (!map_row_valid(ny)) {
      continue;
    }
    const tile *ptile = map_tile_at(nx, ny);
    int sea_cost = warmap.seacost[nx][ny];
    if (ptile->terrain == T_OCEAN || ptile->terrain == T_VOID || sea_cost > LANDING_REACH
        || !terrain_adjacent(nx, ny, T_OCEAN)
        || (is_ground_unit(punit) && !zoc_clear_around(punit, nx, ny))) {
      continue;
    }
    const tile_type &terrain = tile_types[ptile->terrain];
    long long defence = terrain.defense_bonus;
    if (ptile->special & S_RIVER) {
      defence += defence * terrain_rules.river_defense_bonus / 100;
    }
    if (3LL * terrain.movement_cost < move_rate) {
      defence *= 8;
    }
    int score = clamp_to_int(defence - sea_cost + LANDING_REACH);
    if (score > best) {
      best = score;
      *lx = nx;
      *ly = ny;
    }
  }
  return best;
}

void barbarian_target_square(const city *pcity, const unit *punit, int *x, int *y)
{
  *x = punit->x;
  *y = punit->y;
  // Squares nearer the city than the unit is, the nearest to the unit.
  int reach = map_step_dist(punit->x, punit->y, pcity->x, pcity->y) - 1;
  int continent = tile_continent_at(pcity->x, pcity->y);
  int best = INT_MAX;
  for (int dy = -reach; dy <= reach; dy++) {
    int ty = pcity->y + dy;
    if (!map_row_valid(ty)) {
      continue;
    }
    for (int dx = -reach; dx <= reach; dx++) {
      int tx = map_wrap_x(pcity->x + dx);
      int dist = map_step_dist(punit->x, punit->y, tx, ty);
      if (dist < best && tile_continent_at(tx, ty) == continent) {
        best = dist;
        *x = tx;
        *y = ty;
      }
    }
  }
}

int unit_explore_step(player *pplayer, unit *punit)
{
  return explorer_run(pplayer, punit);
}

void military_unit_step(player *pplayer, unit *punit)
{
  int id = punit->id;
  unit_make_idle(punit);
  punit->ai.role = AI_NONE;
  military_job_choose(pplayer, punit);
  switch (punit->ai.role) {
  case AI_AUTO_SETTLER:
  case AI_SETTLER_FOUND:
    punit->ai.role = AI_NONE;
    break;
  case AI_DEFEND_HOME:
  case AI_DEFEND_HOME_ALT:
    unit_return_home(pplayer, punit);
    break;
  case AI_ATTACK:
    unit_attack_step(pplayer, punit);
    break;
  case AI_ESCORT:
    unit_escort_move(pplayer, punit);
    break;
  case AI_EXPLORE:
    unit_explore_step(pplayer, punit);
    break;
  case AI_PILLAGE:
    unit_request_activity(punit, ACTIVITY_PILLAGE);
    return;
  default:
    break;
  }
  punit = player_unit_by_id(pplayer, id);
  if (!punit) {
    return;
  }
  if (punit->activity != ACTIVITY_IDLE && punit->activity != ACTIVITY_GOTO) {
    unit_make_idle(punit);
  }
  if (punit->moves_left > 0) {
    const unit *boat = punit->ai.ferryboat > 0 ? player_unit_by_id(pplayer, punit->ai.ferryboat)
                                               : nullptr;
    bool aboard = boat && map_same_tile(boat->x, boat->y, punit->x, punit->y);
    unit_request_activity(punit, aboard ? ACTIVITY_SENTRY : ACTIVITY_FORTIFYING);
  }
}

void military_job_choose(player *pplayer, unit *punit)
{
  city *home = player_city_by_id(pplayer, punit->homecity);
  long long b = home_need(punit, home);

  if (player_is_barbarian(pplayer)) {
    bool infrastructure = tile_infrastructure_bits(map_tile_at(punit->x, punit->y)) != 0;
    punit->ai.role = infrastructure && player_is_land_barbarian(pplayer) ? AI_PILLAGE : AI_ATTACK;
    return;
  }
  if (charge_still_needed(pplayer, punit)) {
    punit->ai.role = AI_ESCORT;
    return;
  }
  if (unit_rehome_to_empty_city(pplayer, punit)) {
    return;
  }
  if (b < 1 || !home || home->ai.urgency == 0) {
    warmap_build(nullptr, punit);
    if (b > 0) {
      b = b * 100 / std::max(unit_defense_rating_basic(punit), 1);
      b = shift_by_turns(b, unit_turns_to_square(punit, home->x, home->y));
    }
    unit *charge_unit = nullptr;
    city *charge_city = nullptr;
    long long v = 0;
    if (is_ground_unit(punit) && unit_type_has_role(punit->type, L_DEFEND_GOOD)) {
      v = unit_charge_find(pplayer, punit, &charge_unit, &charge_city);
    }
    if (v >= b || !ai_fuzzy_flip(pplayer, true)) {
      if (charge_city) {
        punit->ai.role = AI_ESCORT;
        punit->ai.charge = charge_city->id;
      } else if (charge_unit) {
        punit->ai.role = AI_ESCORT;
        punit->ai.charge = charge_unit->id;
      } else if (unit_type_attack_rating(punit->type) > 0
                 || (home && !map_same_tile(punit->x, punit->y, home->x, home->y))) {
        punit->ai.role = AI_ATTACK;
      }
      return;
    }
  }
  punit->ai.role = AI_DEFEND_HOME;
}

int unit_rehome_to_empty_city(player *pplayer, unit *punit)
{
  const tile *ptile = map_tile_at(punit->x, punit->y);
  city *pcity = ptile->city;
  if (!pcity || pcity->owner != punit->owner || pcity->id == punit->homecity) {
    return 0;
  }
  for (const unit *other : genlist_items<unit>(const_cast<genlist *>(&ptile->units))) {
    if (other != punit && unit_is_military(other)) {
      return 0;
    }
  }
  punit->ai.role = AI_DEFEND_HOME;
  punit->ai.charge = 0;
  unit_request_packet request{};
  request.unit_id = punit->id;
  request.city_id = pcity->id;
  handle_unit_change_homecity(pplayer, &request);
  return 1;
}

int unit_charge_find(player *pplayer, unit *punit, unit **charge_unit, city **charge_city)
{
  *charge_unit = nullptr;
  *charge_city = nullptr;
  long long a = unit_defense_rating_basic(punit);
  if (a == 0) {
    return 0;
  }
  const unit_type *own_type = unit_type_at(punit->type);
  std::vector<int> taken = charges_taken(pplayer, punit);
  long long best = 0;
  for (unit *q : genlist_items<unit>(&pplayer->units)) {
    const unit_type *qtype = unit_type_at(q->type);
    if (q == punit || q->ai.bodyguard == 0 || qtype->move_type != own_type->move_type
        || qtype->move_rate > own_type->move_rate
        || !goto_is_sensible(pplayer, punit, q->x, q->y, true)) {
      continue;
    }
    long long e = shift_by_turns(a - unit_defense_rating_basic(q),
                                 unit_turns_to_square(punit, q->x, q->y));
    if (std::binary_search(taken.begin(), taken.end(), q->id)) {
      e = 0;
    }
    if (e > best && ai_fuzzy_flip(pplayer, true)) {
      best = e;
      *charge_unit = q;
    }
  }
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    if (pcity->ai.urgency <= 0 || !goto_is_sensible(pplayer, punit, pcity->x, pcity->y, true)) {
      continue;
    }
    long long e = shift_by_turns(
        static_cast<long long>(pcity->ai.city_danger) - assess_defense_quadratic(pcity),
        unit_turns_to_square(punit, pcity->x, pcity->y));
    if (e > best && ai_fuzzy_flip(pplayer, true)) {
      best = e;
      *charge_city = pcity;
      *charge_unit = nullptr;
    }
  }
  return clamp_to_int(best * 100 / a);
}

void unit_escort_move(player *pplayer, unit *punit)
{
  int charge_id = punit->ai.charge;
  unit *charge_unit = player_unit_by_id(pplayer, charge_id);
  city *charge_city = charge_unit ? nullptr : player_city_by_id(pplayer, charge_id);
  if (!charge_unit && !charge_city) {
    punit->ai.charge = 0;
    return;
  }
  int ax = charge_unit ? charge_unit->x : charge_city->x;
  int ay = charge_unit ? charge_unit->y : charge_city->y;
  if (!map_same_tile(punit->x, punit->y, ax, ay)) {
    if (!goto_is_sensible(pplayer, punit, ax, ay, true)) {
      punit->ai.charge = 0;
      return;
    }
    punit = unit_goto_and_find(pplayer, punit, ax, ay);
  } else {
    int x, y;
    if (unit_adjacent_target(pplayer, punit, &x, &y) >= ESCORT_ATTACK_VALUE) {
      ax = x;
      ay = y;
      punit = unit_move_and_find(pplayer, punit, x, y);
    }
  }
  if (!punit || !map_same_tile(punit->x, punit->y, ax, ay)) {
    return;
  }
  charge_unit = player_unit_by_id(pplayer, charge_id);
  if (charge_unit && charge_unit->ai.bodyguard != 0) {
    charge_unit->ai.bodyguard = punit->id;
  }
}

void unit_return_home(player *pplayer, unit *punit)
{
  const city *home = player_city_by_id(pplayer, punit->homecity);
  if (!home) {
    unit_request_activity(punit, ACTIVITY_FORTIFYING);
    return;
  }
  if (!map_same_tile(punit->x, punit->y, home->x, home->y)) {
    set_unit_goto(pplayer, punit, home->x, home->y);
    return;
  }
  int x, y;
  unit_adjacent_target(pplayer, punit, &x, &y);
  if (!map_same_tile(x, y, punit->x, punit->y)) {
    punit = unit_move_and_find(pplayer, punit, x, y);
  }
  if (punit) {
    punit->ai.role = AI_NONE;
  }
}

int unit_adjacent_target(player *pplayer, unit *punit, int *x, int *y)
{
  *x = punit->x;
  *y = punit->y;
  long long best = punit->unhappiness > 0 ? ADJACENT_THRESHOLD_UNHAPPY : 0;
  if (unit_carries_non_sea_units(punit)) {
    return 0;
  }
  bool land_barbarian = player_is_land_barbarian(pplayer);
  bool on_land = map_get_terrain(punit->x, punit->y) != T_OCEAN;
  for (int dir = 0; dir < 8; dir++) {
    int tx = map_wrap_x(punit->x + DIR_DX[dir]);
    int ty = punit->y + DIR_DY[dir];
    if (!map_row_valid(ty)) {
      continue;
    }
    const tile *ptile = map_tile_at(tx, ty);
    unit *defender = tile_best_defender(pplayer, punit, tx, ty);
    if (defender) {
      if (!unit_can_attack_tile(punit, tx, ty)) {
        continue;
      }
      long long value = adjacent_attack_value(pplayer, punit, tx, ty, defender);
      if (value != LLONG_MIN && value > best && ai_fuzzy_flip(pplayer, true)) {
        best = value;
        *x = tx;
        *y = ty;
      }
      continue;
    }
    if (ptile->city && ptile->city->owner != punit->owner && ptile->terrain != T_OCEAN
        && is_ground_unit(punit) && on_land
        && players_hostile(pplayer, city_owner_player(ptile->city))) {
      best = ADJACENT_EMPTY_CITY;
      *x = tx;
      *y = ty;
    } else if ((ptile->special & S_HUT) && best <= ADJACENT_HUT && !player_is_barbarian(pplayer)
               && punit->ai.role != AI_ESCORT && punit->ai.role != AI_DEFEND_HOME
               && punit->ai.charge == 0
               && unit_move_test(punit, punit->x, punit->y, tx, ty) != 0) {
      best = ADJACENT_HUT;
      *x = tx;
      *y = ty;
    } else if (land_barbarian && best == 0 && tile_infrastructure_bits(ptile) != 0
               && unit_move_test(punit, punit->x, punit->y, tx, ty) != 0) {
      best = ADJACENT_PILLAGE;
      *x = tx;
      *y = ty;
    }
  }
  return clamp_to_int(best);
}

int stack_attack_sum(const unit *punit, int x, int y)
{
  long long sum = 0;
  for (int dy = -1; dy <= 1; dy++) {
    int ny = y + dy;
    if (!map_row_valid(ny)) {
      continue;
    }
    for (int dx = -1; dx <= 1; dx++) {
      for (const unit *other : genlist_items<unit>(&map_tile_at(map_wrap_x(x + dx), ny)->units)) {
        if (other != punit && other->owner == punit->owner) {
          sum += unit_attack_rating_basic(other);
        }
      }
    }
  }
  return clamp_to_int(sum);
}

int no_better_attacker(const unit *punit, const unit *target)
{
  const player *owner = unit_owner_player(punit);
  long long own = unit_attack_rating_basic(punit);
  long long d_own = unit_type_defence_against(punit->type, target->type, target->x, target->y);
  for (int dy = -1; dy <= 1; dy++) {
    int ny = target->y + dy;
    if (!map_row_valid(ny)) {
      continue;
    }
    for (int dx = -1; dx <= 1; dx++) {
      for (const unit *other :
           genlist_items<unit>(&map_tile_at(map_wrap_x(target->x + dx), ny)->units)) {
        if (other == punit || other->owner != punit->owner
            || !unit_can_attack_unit(other, target, target->x, target->y)) {
          continue;
        }
        long long d_other =
            unit_type_defence_against(other->type, target->type, target->x, target->y);
        if (d_other == 0) {
          return 1;
        }
        // own < other's x d_own / d_other, without the division.
        if (own * d_other < unit_attack_rating_basic(other) * d_own && ai_fuzzy_flip(owner, true)) {
          return 0;
        }
      }
    }
  }
  return 1;
}

void unit_attack_step(player *pplayer, unit *punit)
{
  if (punit->activity == ACTIVITY_GOTO) {
    return;
  }
  int id = punit->id;
  for (int i = 0; i < ATTACK_STEPS && punit->moves_left > 0; i++) {
    int x, y;
    unit_adjacent_target(pplayer, punit, &x, &y);
    if (!map_same_tile(x, y, punit->x, punit->y)) {
      punit = unit_move_and_find(pplayer, punit, x, y);
    } else {
      unit_attack_target_find(pplayer, punit, &x, &y);
      if (map_same_tile(x, y, punit->x, punit->y)) {
        attack_step_idle(pplayer, punit);
        return;
      }
      if (tiles_adjacent_or_same(x, y, punit->x, punit->y)) {
        // The fight next door was weighed above and not taken.
        return;
      }
      int ox = punit->x;
      int oy = punit->y;
      if (unit_travel_with_escort(pplayer, punit, x, y) < 0) {
        return;
      }
      punit = player_unit_by_id(pplayer, id);
      if (!punit || map_same_tile(ox, oy, punit->x, punit->y)) {
        return;
      }
    }
    if (!punit || unit_rehome_to_empty_city(pplayer, punit)) {
      return;
    }
  }
}

int unit_attack_target_find(player *pplayer, unit *punit, int *x, int *y)
{
  *x = punit->x;
  *y = punit->y;
  target_marks_fill(pplayer, punit);

  target_search s{};
  s.pplayer = pplayer;
  s.punit = punit;
  s.is_virtual = punit->id == 0;
  const city *here = tile_city_at(punit->x, punit->y);
  if (here && (s.is_virtual || here->id == punit->homecity)) {
    s.belligerence = city_military_unhappiness(here, city_government(here));
  }
  if (unit_attack_rating_basic(punit) == 0) {
    return 0;
  }
  const unit_type *type = unit_type_at(punit->type);
  s.land = is_ground_unit(punit);
  s.sea = unit_is_sea(punit);
  int moves = std::max(type->move_rate * (unit_has_flag(punit, F_IGTER) ? 3 : 1), 1);
  s.walk_limit = moves >= 7 ? BOAT_REACH : 12 * moves + 1;
  s.known_only = handicap_restricts(pplayer, HANDICAP_KNOWN_TARGETS);
  // A virtual unit searches on its city's warmap, a real one on its own.
  city *origin = s.is_virtual ? tile_city_at(punit->x, punit->y) : nullptr;
  if (origin) {
    city_warmap_ensure(origin);
  } else {
    warmap_build(nullptr, punit);
  }
  if (s.land) {
    boat_choice boat = boat_for_land_unit(pplayer, punit, 2);
    s.boat.available = boat.boat != nullptr;
    s.boat.x = boat.x;
    s.boat.y = boat.y;
    s.boat.factor = boat.factor;
    if (boat.boat) {
      s.boat.land_cost = warmap.cost[boat.x][boat.y];
      warmap_sea_from_boat(boat.boat);
    } else if (origin && terrain_adjacent(punit->x, punit->y, T_OCEAN)) {
      // The city's sea table: the boat would start from the city.
      s.coastal_virtual = true;
    }
  }

  int best = 0;
  for (int p = 0; p < game.nplayers; p++) {
    player *other = &game.players[p];
    if (other == pplayer || !players_hostile(pplayer, other)) {
      continue;
    }
    for (city *pcity : genlist_items<city>(&other->cities)) {
      int desire = city_target_desire(s, pcity);
      if (desire > best && ai_fuzzy_flip(pplayer, true)) {
        best = desire;
        *x = pcity->x;
        *y = pcity->y;
      }
    }
    for (unit *target : genlist_items<unit>(&other->units)) {
      int desire = unit_target_desire(s, target);
      if (desire > best && ai_fuzzy_flip(pplayer, true)) {
        best = desire;
        *x = target->x;
        *y = target->y;
      }
    }
  }
  return best;
}

void city_attack_stack_store(city *pcity, const unit *punit)
{
  long long rating = 0;
  long long cost = 0;
  for (int dy = -1; dy <= 1; dy++) {
    int y = pcity->y + dy;
    if (!map_row_valid(y)) {
      continue;
    }
    for (int dx = -1; dx <= 1; dx++) {
      for (const unit *other : genlist_items<unit>(&map_tile_at(map_wrap_x(pcity->x + dx), y)->units)) {
        if (other == punit || other->owner != punit->owner) {
          continue;
        }
        int a = unit_attack_rating_basic(other);
        if (a != 0) {
          rating += a;
          cost += unit_type_at(other->type)->build_cost;
        }
      }
    }
  }
  pcity->ai.attack_near = clamp_to_int(rating);
  pcity->ai.attack_cost_near = clamp_to_int(cost);
}

void invasion_mark(const unit *punit, int use_goto, int radius, int bit)
{
  invasion_mark_where(punit, use_goto, radius, bit, nullptr);
}

int unit_travel_with_escort(player *pplayer, unit *punit, int x, int y)
{
  int id = punit->id;
  int ox = punit->x;
  int oy = punit->y;
  boat_choice boat;
  if (is_ground_unit(punit)) {
    warmap_build(nullptr, punit);
    boat = boat_for_land_unit(pplayer, punit, 2);
  }
  bool boat_here = boat.boat && map_same_tile(boat.x, boat.y, punit->x, punit->y);
  bodyguard_decide(pplayer, punit, x, y);

  bool can_walk = goto_is_sensible(pplayer, punit, x, y, true);
  bool boat_can_sail = boat_here && goto_is_sensible(pplayer, boat.boat, x, y, true);
  if (is_ground_unit(punit) && (!can_walk || boat_can_sail)) {
    if (!boat.boat) {
      punit->ai.ferryboat = -1;
    } else {
      int boat_id = boat.boat->id;
      punit->ai.ferryboat = boat_id;
      if (!boat_here) {
        punit = unit_goto_and_find(pplayer, punit, boat.x, boat.y);
        if (!punit) {
          return -1;
        }
      }
      unit *ship = player_unit_by_id(pplayer, boat_id);
      if (ship && map_same_tile(ship->x, ship->y, punit->x, punit->y)
          && !unit_board_and_sail(pplayer, punit, ship, x, y)) {
        return -1;
      }
    }
  } else if (punit->moves_left > 0) {
    bool near_by_boat = boat_here && map_step_dist(punit->x, punit->y, x, y) <= 2;
    bool guard_first = bodyguard_missing(pplayer, punit)
                       && tile_has_unallied_units(map_tile_at(map_wrap_x(x), y), punit->owner);
    if (!near_by_boat && !guard_first) {
      punit->goto_x = map_wrap_x(x);
      punit->goto_y = y;
      int met = bodyguard_missing(pplayer, punit) ? bodyguard_meet(pplayer, punit) : GUARD_NONE;
      if (met == GUARD_DIED) {
        return -1;
      }
      if (met == GUARD_WAIT) {
        return 0;
      }
      if (met == GUARD_NONE) {
        set_unit_goto(pplayer, punit, x, y);
      }
    }
  }
  punit = player_unit_by_id(pplayer, id);
  if (!punit) {
    return -1;
  }
  punit->ai.role = AI_NONE;
  return map_same_tile(ox, oy, punit->x, punit->y) ? 0 : 1;
}

city *nearest_city_find(player *pplayer, int x, int y, int everywhere, int exclude)
{
  int continent = everywhere ? 0 : tile_continent_at(x, y);
  int best_dist = std::max(map.ysize, map.xsize / 2);
  city *best = nullptr;
  for (int p = 0; p < game.nplayers; p++) {
    if (exclude && pplayer && &game.players[p] == pplayer) {
      continue;
    }
    for (city *pcity : genlist_items<city>(&game.players[p].cities)) {
      int dist = map_step_dist(x, y, pcity->x, pcity->y);
      if (dist < best_dist && city_qualifies(pcity, pplayer, continent)) {
        best_dist = dist;
        best = pcity;
      }
    }
  }
  return best;
}
