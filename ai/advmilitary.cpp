/*
 * Measures the danger other players' units pose to a city and derives wants for defensive
 * buildings, defenders, attacks and advances. city_danger_assess builds the warmap from the city,
 * reads the threats through a shared roster, sums their discounted squared strengths and stores
 * city_danger, urgency and wall_value in the city. advisor_military_build_choice starts with that
 * assessment, compares it with the garrison and lets defence and attack plans compete for one
 * build_choice. Distances come from the global warmap as last filled, so the order of the calls
 * that rebuild it matters.
 */
#include "advmilitary.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "aicity.h"
#include "airating.h"
#include "aiops.h"
#include "aiunit.h"
#include "game.h"
#include "government.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "player.h"
#include "settlers.h"
#include "shared.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"

namespace {

// Walls count fully (90) against threats that meet them.
constexpr int WALL_VALUE_FULL = 90;
// A sum of squared strengths beyond this may soon overflow.
constexpr long long DANGER_OVERFLOW_WARNING = 16777216;

long long clamp_to_int_range(long long value)
{
  return std::clamp<long long>(value, INT_MIN, INT_MAX);
}

// a x b / c in 128 bits (64 when the product fits), clamped to the range
// of an int.
long long mul_div_clamped(long long a, long long b, long long c)
{
  // Two factors below 2^31 in size have a product below 2^62, which fits; larger ones take the
  // 128-bit path. c must not be 0: callers pass a distance of at least 3, a constant, or a divisor
  // they tested.
  constexpr long long FITS = 1LL << 31;
  if (a > -FITS && a < FITS && b > -FITS && b < FITS) {
    return std::clamp<long long>(a * b / c, INT_MIN, INT_MAX);
  }
  __int128 product = static_cast<__int128>(a) * b / c;
  if (product > INT_MAX) {
    return INT_MAX;
  }
  if (product < INT_MIN) {
    return INT_MIN;
  }
  return static_cast<long long>(product);
}

int warmap_land_cost(int x, int y)
{
  return warmap.cost[map_wrap_x(x)][y];
}

int warmap_sea_cost(int x, int y)
{
  return warmap.seacost[map_wrap_x(x)][y];
}

// The threat's strength discounted over the moves it needs: halved for
// every turn of moves, then a fifth off for every third of a turn left,
// and a little more for each move third beyond.
long long danger_discounted(long long h, int move_rate, int distance)
{
  // move_rate has to be positive, which threat_assess checks. For h 900, move_rate 3 and distance
  // 7, two whole turns leave d = 1800 >> 2 = 450, the odd third multiplies by 4/5, and the result
  // is 360.
  long long n = distance;
  // Halving once per turn of moves is a shift; past 62 nothing is left,
  // and nothing stays nothing below.
  long long turns = n / move_rate;
  if (turns > 62) {
    return 0;
  }
  // Starting from 2h makes a threat exactly one turn away count with its full strength h.
  long long d = (2 * h) >> turns;
  if (d == 0) {
    return 0;
  }
  n -= turns * move_rate;
  long long p = 4LL * move_rate;
  long long q = 4LL * move_rate;
  long long w = std::max(1, move_rate / 3);
  while (n >= w && n > 0) {
    p *= 4;
    q *= 5;
    n -= w;
  }
  // What is left is shorter than w. Each step raises q by about 1 / (4w) of itself, so that w such
  // steps would come near to the quarter that one pass of the loop above adds.
  for (; n > 0; n--) {
    q += (q + 2 * w) / (4 * w);
  }
  __int128 term = (static_cast<__int128>(d) * p + q / 2) / q;
  return term > INT_MAX ? INT_MAX : static_cast<long long>(term);
}

// The sums of one assessment: all threats discounted, and the squared
// strengths per move that each defensive building answers.
struct danger_sums {
  long long total = 0;
  long long ignoring = 0; // of the total, threats that ignore walls
  long long walls = 0;
  long long sea = 0;
  long long air = 0;
  long long missile = 0;
};

struct city_garrison {
  int pikemen = 0;
  int diplomats = 0;
};

city_garrison city_garrison_count(const city *pcity)
{
  city_garrison garrison;
  tile *ptile = map_tile_at(pcity->x, pcity->y);
  for (unit *punit : genlist_items<unit>(&ptile->units)) {
    if (punit->owner != pcity->owner) {
      continue;
    }
    garrison.pikemen += unit_has_flag(punit, F_PIKEMEN);
    garrison.diplomats += unit_has_flag(punit, F_DIPLOMAT);
  }
  return garrison;
}

// Another player's boat that could bring its land units.
struct enemy_boat {
  int id = 0;
  int distance = -1;
  int factor = 6;
};

// Another player's unit, or the unit one of its cities finishes, as the
// danger assessment weighs it: what depends on the unit alone, read once
// for every city that assesses it.
struct threat_record {
  int x = 0;
  int y = 0;
  int type = 0;
  int move_rate = 0;
  // Hit points x 10 x attack x firepower, a veteran's half as much again.
  long long strength = 0;
  bool no_land_attack = false;
  bool land = false;
  bool sea = false;
  bool air = false;
  bool igter = false;
  bool ignoring = false; // ignores city walls
  bool carries_land = false;
  bool horse = false;
  bool diplomat = false;
  bool missile = false;
  bool nuclear = false;
};

// What a threat owes to its type alone.
threat_record threat_type_record(const unit *punit)
{
  // The result is shared by the units of a type, so nothing may be read here that varies from one
  // to the next, such as hit points, veteran status or position; threat_record_from adds those.
  int type = punit->type;
  threat_record r;
  r.type = type;
  r.move_rate = unit_type_at(type)->move_rate;
  r.no_land_attack = unit_type_has_flag(type, F_NO_LAND_ATTACK);
  r.land = unit_type_is_land(type);
  r.sea = unit_type_is_sea(type);
  r.air = unit_type_is_air(type);
  r.igter = unit_type_has_flag(type, F_IGTER);
  r.ignoring = unit_ignores_city_walls(punit);
  r.carries_land = unit_type_carries_land(type);
  r.horse = unit_type_has_flag(type, F_HORSE);
  r.diplomat = unit_type_has_flag(type, F_DIPLOMAT);
  r.missile = unit_type_has_flag(type, F_MISSILE);
  r.nuclear = unit_type_has_flag(type, F_NUCLEAR);
  return r;
}

// The threat of the unit, from the record of its type.
threat_record threat_record_from(const threat_record &of_type, const unit *punit)
{
  const unit_type *ptype = unit_type_at(punit->type);
  threat_record r = of_type;
  r.x = punit->x;
  r.y = punit->y;
  // 10 hit points, attack 4 and firepower 1 give 400, and 600 for a veteran.
  r.strength = static_cast<long long>(punit->hp) * 10 * ptype->attack * ptype->firepower;
  if (punit->veteran) {
    r.strength += r.strength >> 1;
  }
  return r;
}

threat_record threat_record_of(const unit *punit)
{
  return threat_record_from(threat_type_record(punit), punit);
}

// The assessed city as its threats meet it.
struct danger_target {
  int x = 0;
  int y = 0;
  bool coastal = false;
  bool coast_defence = false;
  bool air_defence = false;
};

danger_target danger_target_of(const city *pcity)
{
  return {pcity->x, pcity->y, terrain_adjacent(pcity->x, pcity->y, T_OCEAN),
          city_has_impr(pcity, B_COAST_DEFENSE), city_has_impr(pcity, B_AIR_DEFENSE)};
}

int threat_strength(const danger_target &target, const threat_record &threat)
{
  if (threat.no_land_attack || (threat.sea && !target.coastal)) {
    return 0;
  }
  // Both buildings halve the strength, the coast defence before the common division and the air
  // defence through it: 400 gives 13 plainly, and 6 for a ship against the first or an aircraft
  // against the second.
  long long s = threat.strength;
  if (threat.sea && target.coast_defence) {
    s /= 2;
  }
  if (threat.air && target.air_defence) {
    return clamp_to_int(s / 60);
  }
  return clamp_to_int(s / 30);
}

// The threat's distance from the city in thirds of a move; landing()
// tells whether a land unit of its kind finds a landing beside the city,
// asked only when a boat of its owner could bring it.
template <typename Landing>
int threat_turns(const danger_target &target, const threat_record &threat, int move_rate,
                 const enemy_boat &boat, Landing landing)
{
  // Next to the city counts as one move. Ships and ordinary land units read the warmap, which must
  // have been built from the target city; aircraft take 3 per step, and an F_IGTER land unit 1.
  int steps = map_step_dist(threat.x, threat.y, target.x, target.y);
  long long n;
  if (steps <= 1) {
    n = 3;
  } else if (threat.sea) {
    n = warmap_sea_cost(threat.x, threat.y);
  } else if (!threat.land) {
    n = 3LL * steps;
  } else if (threat.igter) {
    n = steps;
  } else {
    n = warmap_land_cost(threat.x, threat.y);
  }
  n = std::max(n, 3LL);
  // landing() stands last because it may start a search, which is then spared for units that are
  // not land units or have no boat.
  if (threat.land && boat.id != 0 && boat.factor > 0 && landing()) {
    long long f = warmap_sea_cost(threat.x, threat.y);
    // Past 71 the sea cost gives way to 3 per step of straight distance. The longer of the boat's
    // and the unit's way counts: move_rate 3, boat at 24, unit at 18 and factor 6 give 3 x 24 / 6
    // = 12, used if shorter than the land route.
    if (f > 71) {
      f = 3LL * steps;
    }
    long long by_boat = static_cast<long long>(move_rate)
                        * std::max<long long>(boat.distance, f) / boat.factor;
    n = std::max(std::min(n, by_boat), 3LL);
  }
  return clamp_to_int(n);
}

// What one assessment gathers besides the sums: the want of pikemen
// against horse, added to the advances once at the end (the adds are
// clamped only at the top, so one add of the whole is the same).
struct danger_effects {
  long long pikemen_want = 0;
};

template <typename Landing>
void threat_assess(city *pcity, const danger_target &target, const threat_record &threat,
                   const enemy_boat &boat, const city_garrison &garrison, danger_sums *sums,
                   danger_effects *effects, const Landing &landing)
{
  long long h = threat_strength(target, threat);
  if (h == 0 && !threat.carries_land && !threat.diplomat) {
    // Nothing to add: no strength, no urgency, no want of pikemen.
    return;
  }
  int m = threat.move_rate;
  int n = threat_turns(target, threat, m, boat, landing);

  // Three turns away or nearer raises the urgency, one turn or nearer also the grave danger. With
  // a move rate of 3 that is n up to 9 and up to 3. A transport for land units counts even when
  // its own strength is 0.
  if ((threat.land && h > 0) || threat.carries_land) {
    if (n <= 3LL * m) {
      pcity->ai.urgency++;
    }
    if (n <= m) {
      pcity->ai.grave_danger++;
    }
  }
  // Pikemen halve the strength of horse; without them the threat becomes a want for pikemen, m x h
  // / 2n, so h 40 with m 6 and n 12 asks for 10.
  if (threat.horse) {
    if (garrison.pikemen > 0) {
      h /= 2;
    } else {
      int want = clamp_to_int(m * h / (2LL * n));
      if (want >= 0) {
        effects->pikemen_want += want;
      } else {
        role_unit_want_raise(city_owner_player(pcity), pcity, F_PIKEMEN, want);
      }
    }
  }
  if (threat.diplomat && n <= 2LL * m) {
    pcity->ai.diplomat_threat = garrison.diplomats > 0 ? 0 : 1;
  }

  // The square makes the strength comparable with city_defense_sum and assess_defense_quadratic,
  // which are squared too. What follows works on squares, so the pikemen's halving has to come
  // before this line.
  h = clamp_to_int_range(h * h);
  long long per_move = mul_div_clamped(h, m, n);
  // A threat that does not ignore walls counts for them whatever it is. One that ignores them
  // counts for the coast or the air defence, and a land unit of that kind for neither.
  if (!threat.ignoring) {
    sums->walls += per_move;
  } else if (threat.sea) {
    sums->sea += per_move;
  } else if (threat.air && !threat.nuclear) {
    sums->air += per_move;
  }
  if (threat.missile) {
    // Dividing by at least m keeps a missile's share at no more than h, however near it is.
    sums->missile += mul_div_clamped(h, m, std::max(n, m));
  }
  if (!threat.nuclear && m > 0) {
    long long term = danger_discounted(h, m, n);
    sums->total += term;
    if (threat.ignoring) {
      sums->ignoring += term;
    }
  }
}

// The unit another player's city completes this turn, if its production
// is a unit it completes now.
bool city_production_threat(const city *builder, threat_record *threat)
{
  // The income has to cover what is still missing this turn. The unit is then judged as it would
  // appear: in that city, with full hit points, and a veteran if the city makes it one.
  if (!builder->is_building_unit
      || builder->shield_net < city_production_remaining(builder)) {
    return false;
  }
  int type = builder->currently_building;
  unit virtual_unit{};
  virtual_unit.type = type;
  virtual_unit.owner = builder->owner;
  virtual_unit.x = builder->x;
  virtual_unit.y = builder->y;
  virtual_unit.veteran = city_makes_veteran(builder, type) ? 1 : 0;
  virtual_unit.hp = unit_type_at(type)->hitpoints;
  virtual_unit.transported_by = -1;
  *threat = threat_record_of(&virtual_unit);
  return true;
}

// One other player's threats: its boats for land units, its units and
// the units its cities finish this turn (each a threat only as far as the
// assessor's guess goes), all in the order of its lists.
struct player_threats {
  std::vector<const unit *> boats;
  std::vector<threat_record> units;
  std::vector<threat_record> builds;
};

// The records of the unit types read so far in one reading of the
// roster, by type: a unit type's rules do not change within a reading.
struct threat_types {
  // A record is valid when its entry in read equals reading. danger_roster_ensure raises reading
  // before the table is used, so the zeros at the start match nothing.
  unsigned reading = 0;
  unsigned read[U_LAST] = {};
  threat_record records[U_LAST];
};
threat_types threat_types_read;

void player_threats_read(player *other, player_threats *threats)
{
  threats->boats.clear();
  threats->units.clear();
  threats->builds.clear();
  threat_types &types = threat_types_read;
  for (const unit *punit : genlist_items<unit>(&other->units)) {
    int type = punit->type;
    if (unit_type_carries_land(type)) {
      threats->boats.push_back(punit);
    }
    if (type < 0 || type >= U_LAST) {
      threats->units.push_back(threat_record_of(punit));
      continue;
    }
    if (types.read[type] != types.reading) {
      types.read[type] = types.reading;
      types.records[type] = threat_type_record(punit);
    }
    threats->units.push_back(threat_record_from(types.records[type], punit));
  }
  threat_record build;
  for (const city *builder : genlist_items<city>(&other->cities)) {
    if (city_production_threat(builder, &build)) {
      threats->builds.push_back(build);
    }
  }
}

// Every player's threats. Within an advice pass no unit moves, appears,
// changes or leaves and no city's production or stock changes, so one
// reading serves all the pass's cities; outside a pass each assessment
// reads afresh.
std::vector<player_threats> danger_roster;
unsigned danger_roster_pass;

void danger_roster_ensure()
{
  unsigned pass = advice_pass_current();
  // Pass 0 stands for no open pass and never matches, so the roster is then read anew each time.
  if (pass != 0 && pass == danger_roster_pass) {
    return;
  }
  danger_roster_pass = pass;
  // When the counter wraps to 0, old stamps could match again, so the table is emptied and the
  // count restarts at 1.
  if (++threat_types_read.reading == 0) {
    threat_types_read = threat_types{};
    threat_types_read.reading = 1;
  }
  danger_roster.resize(std::max(game.nplayers, 0));
  for (int i = 0; i < game.nplayers; i++) {
    player_threats_read(&game.players[i], &danger_roster[i]);
  }
}

enemy_boat enemy_boat_find(player *other, const player_threats &threats)
{
  enemy_boat boat;
  boat.factor = tech_state_of(other, game.ferry_tech) == TECH_KNOWN ? 12 : 6;
  int bx = 0, by = 0;
  boat.id = boat_nearest_free_among(other, threats.boats.data(), threats.boats.size(), &bx,
                                    &by, 0);
  if (boat.id != 0) {
    // The cost is read from the warmap of the city under assessment, so this has to run after
    // warmap_build in city_danger_assess.
    boat.distance = warmap_sea_cost(bx, by);
  }
  return boat;
}

// Whether the other player's land units find a landing beside the city,
// by type: the landing search reads of the unit only its owner and its
// type. Marked by a stamp per city and player, so that nothing is reset.
struct landing_memo {
  // found counts for a type only where known holds the current stamp; raising the stamp makes the
  // older answers stale at once.
  unsigned stamp = 0;
  unsigned known[U_LAST] = {};
  bool found[U_LAST] = {};
};
landing_memo landings;

void danger_overflow_log(const char *format, long long sum, const city *pcity)
{
  if (sum > DANGER_OVERFLOW_WARNING) {
    log_message(LOG_NORMAL, format, clamp_to_int(sum), pcity->name);
  }
}

// The want of one defensive building against its sum of threats.
int defence_building_want(const city *pcity, bool against_walls, long long sum, long long D)
{
  // Below the thresholds the want is the threat in percent of the defence: 300 against 400 gives
  // 75. For walls and coast defence 900 against 400 gives 202 at urgency 2 but 100 at urgency 0,
  // while the other two get urgency + 200 past twice the defence whatever the urgency. No defence
  // at all gives urgency + 100 and avoids the division.
  long long urgency = pcity->ai.urgency;
  if (D == 0) {
    return clamp_to_int(urgency + 100);
  }
  if (against_walls) {
    if (urgency > 0 && sum > 2 * D) {
      return clamp_to_int(urgency + 200);
    }
    if (urgency == 0 && sum > D) {
      return 100;
    }
  } else if (sum > 2 * D) {
    return clamp_to_int(urgency + 200);
  }
  return clamp_to_int(mul_div_clamped(sum, 100, D));
}

void defence_building_wants(city *pcity, const danger_sums &sums)
{
  const struct {
    int id;
    long long sum;
    int ignore_walls;
  } buildings[] = {{B_CITY_WALLS, sums.walls, 0},
                   {B_COAST_DEFENSE, sums.sea, 1},
                   {B_AIR_DEFENSE, sums.air, 1},
                   {B_MISSILE_DEFENSE, sums.missile, 1}};
  for (const auto &building : buildings) {
    int *want = &pcity->ai.improvement_want[building.id];
    // Refines a want that is already positive, so improvement_want must have been filled before.
    // It is kept as it was when no threat of the kind was found.
    if (*want <= 0 || building.sum == 0) {
      continue;
    }
    // Walls are weighed against the garrison with the benefit of walls it already has, the other
    // three against the garrison alone.
    long long D = city_defense_sum(pcity, building.ignore_walls);
    bool against_walls = building.id == B_CITY_WALLS || building.id == B_COAST_DEFENSE;
    *want = defence_building_want(pcity, against_walls, building.sum, D);
  }
}

// One defender's strength: defence by terrain times hit points (and
// firepower but at sea), land units half as much again, per 30.
long long garrison_strength(const unit *punit)
{
  // A defence strength of 20, 10 hit points and firepower 1 make 200; the land unit's extra half
  // makes 300, and the result is 10.
  if (unit_has_flag(punit, F_NONMIL)) {
    return 0;
  }
  long long v = static_cast<long long>(unit_defence_strength(punit)) * punit->hp;
  if (!unit_is_sea(punit)) {
    v *= unit_type_at(punit->type)->firepower;
  }
  if (is_ground_unit(punit)) {
    v = v * 3 / 2;
  }
  return v / 30;
}

// A city's defender type costs this much more as a target (the city).
constexpr int CITY_BENEFIT = 40;
// The want of a diplomat in a city that another player's diplomat nears.
constexpr int DIPLOMAT_WANT = 16000;
// A target this many turns away or more is out of the question.
constexpr int ATTACK_TURNS_LIMIT = 13;
// Shields a city may add to its stock for the defender it builds now.
constexpr int DEFENDER_STOCK_MARGIN = 40;
// The sea cost within which a port city lets warships sail.
constexpr int PORT_REACH = 18;

// The research the player still needs for an advance s steps away, per
// city, as the unit-type choices weigh it.
long long research_cost_per_city(const player *pplayer, int steps)
{
  // With techlevel 20, 2 steps and 10 research points this is 20 x 2 x 12 / 4 = 120 before year 1,
  // or 30 for each of 4 cities; from year 1 on it is double. The floor of 1 below covers a player
  // without cities.
  long long r = static_cast<long long>(game.techlevel) * steps
                * (steps + pplayer->research.researchpoints) / (game.year < 1 ? 4 : 2);
  return r / std::max(genlist_count(const_cast<genlist *>(&pplayer->cities)), 1);
}

bool unit_type_exists(int type)
{
  return type >= 0 && type < game.num_unit_types && type < U_LAST
         && unit_types[type].tech_req != A_LAST;
}

bool type_is_land_or_sea(int type)
{
  return unit_type_is_land(type) || unit_type_is_sea(type);
}

// The buildable land or sea combat type with the highest value; ties to
// the type that costs no more. U_LAST when none.
template <typename Value>
int buildable_type_best(const city *pcity, bool (*kind)(int), Value value)
{
  int best = U_LAST;
  long long best_value = 0;
  for (int type = 0; type < game.num_unit_types; type++) {
    // The first candidate is taken whatever its value, so U_LAST means that nothing qualified. An
    // equal value at equal cost goes to the later type.
    if (!kind(type) || !unit_type_is_combat_candidate(type)
        || !city_unit_buildable_now(pcity, type)) {
      continue;
    }
    long long v = value(type);
    if (best == U_LAST || v > best_value
        || (v == best_value && unit_types[type].build_cost <= unit_types[best].build_cost)) {
      best = type;
      best_value = v;
    }
  }
  return best;
}

int units_in_city(const city *pcity)
{
  return genlist_count(&map_tile_at(pcity->x, pcity->y)->units);
}

// A unit of the player's type made at the city, as the city would make it.
unit virtual_unit_at(const city *pcity, int type, bool veteran)
{
  unit virt{};
  // attack_plan_with_unit takes the id 0 as the mark of a unit that does not exist yet.
  virt.id = 0;
  virt.owner = pcity->owner;
  virt.x = pcity->x;
  virt.y = pcity->y;
  virt.type = type;
  virt.veteran = veteran ? 1 : 0;
  virt.hp = unit_types[type].hitpoints;
  virt.moves_left = unit_types[type].move_rate;
  virt.homecity = pcity->id;
  virt.transported_by = -1;
  return virt;
}

// The defensive building the city should build first, when one fits.
bool defence_building_choose(player *pplayer, city *pcity, long long w, long long D, int u,
                             build_choice *choice)
{
  // With no defence in the city the building gives way, and the caller turns to
  // defender_build_want.
  if (D <= 0) {
    return false;
  }
  bool crowded = units_in_city(pcity) > 1;
  // Asks for 2 gold for each shield the stock lacks to 80: with 30 in stock more than 100 gold is
  // needed.
  bool rich = !pcity->ai.grave_danger
              && pplayer->economic.gold > 2LL * (80 - pcity->shield_stock);
  const struct {
    int id;
    bool fits;
  } buildings[] = {
    {B_CITY_WALLS, w <= 100 || crowded || rich},
    {B_COAST_DEFENSE, w <= 100 || crowded},
    {B_AIR_DEFENSE, w <= 100 || crowded},
  };
  // Takes the first building that passes, in the order of the table, not the one most wanted, and
  // ai_fuzzy_flip can pass one over. Without urgency the want is held to 100.
  for (const auto &b : buildings) {
    int want = pcity->ai.improvement_want[b.id];
    if (want == 0 || !b.fits || !city_impr_buildable(pcity, b.id)
        || !ai_fuzzy_flip(pplayer, true)) {
      continue;
    }
    *choice = {b.id, u == 0 ? std::min(want, 100) : want, CHOICE_BUILDING};
    return true;
  }
  return false;
}

// Where the player's target for the unit lies and who defends it there.
struct planned_target {
  city *pcity = nullptr;
  unit *defender = nullptr;
  int x = 0;
  int y = 0;
};

bool planned_target_find(player *pplayer, unit *punit, planned_target *target)
{
  // An answer on the unit's own square counts as no target. The player's own city is not recorded
  // as one either, and a square with neither a foreign city nor a defender is given up.
  unit_attack_target_find(pplayer, punit, &target->x, &target->y);
  if (map_same_tile(target->x, target->y, punit->x, punit->y)) {
    return false;
  }
  city *pcity = tile_city_at(target->x, target->y);
  if (pcity && pcity->owner != pplayer->player_no) {
    target->pcity = pcity;
  }
  target->defender = tile_best_defender(pplayer, punit, target->x, target->y);
  return target->pcity || target->defender;
}

}  // namespace

int enemy_unit_strength_vs_city(const city *pcity, const unit *punit)
{
  return threat_strength(danger_target_of(pcity), threat_record_of(punit));
}

int unit_turns_to_city(const city *pcity, const unit *punit, int move_rate, int boat_id,
                       int boat_distance, int boat_factor)
{
  enemy_boat boat{boat_id, boat_distance, boat_factor};
  return threat_turns(danger_target_of(pcity), threat_record_of(punit), move_rate, boat, [&]() {
    int lx, ly;
    return invasion_landing_find(punit, pcity->x, pcity->y, &lx, &ly) > 0;
  });
}

int city_danger_assess(city *pcity)
{
  // Comes first because enemy_boat_find and threat_turns read distances from this warmap. The
  // three fields reset below are then raised or set threat by threat.
  warmap_build(pcity, nullptr);
  player *owner = city_owner_player(pcity);
  pcity->ai.diplomat_threat = 0;
  pcity->ai.grave_danger = 0;
  pcity->ai.urgency = 0;
  city_garrison garrison = city_garrison_count(pcity);
  danger_target target = danger_target_of(pcity);
  danger_roster_ensure();

  danger_sums sums;
  danger_effects effects;
  for (int i = 0; i < game.nplayers; i++) {
    player *other = &game.players[i];
    if (other == owner) {
      continue;
    }
    const player_threats &threats = danger_roster[i];
    enemy_boat boat = enemy_boat_find(other, threats);
    landings.stamp++;
    // The landing test below looks at the threat through this pointer, so it has to be set before
    // each call of threat_assess.
    const threat_record *current = nullptr;
    auto landing = [&]() {
      int type = current->type;
      // The search runs once per unit type for this player and city, with a probe that carries the
      // threat's owner, type and place; later threats of the type reuse the answer.
      if (landings.known[type] != landings.stamp) {
        unit probe{};
        probe.type = type;
        probe.owner = other->player_no;
        probe.x = current->x;
        probe.y = current->y;
        probe.transported_by = -1;
        int lx, ly;
        landings.known[type] = landings.stamp;
        landings.found[type] = invasion_landing_find(&probe, target.x, target.y, &lx, &ly) > 0;
      }
      return landings.found[type];
    };
    for (const threat_record &build : threats.builds) {
      // A unit still in production can be overlooked, as ai_fuzzy_flip decides; units on the map
      // are assessed without that chance.
      if (ai_fuzzy_flip(owner, true)) {
        current = &build;
        threat_assess(pcity, target, build, boat, garrison, &sums, &effects, landing);
      }
    }
    for (const threat_record &threat : threats.units) {
      current = &threat;
      threat_assess(pcity, target, threat, boat, garrison, &sums, &effects, landing);
    }
  }
  if (effects.pikemen_want > 0) {
    role_unit_want_raise(owner, pcity, F_PIKEMEN, effects.pikemen_want);
  }

  for (long long *sum : {&sums.total, &sums.ignoring, &sums.walls, &sums.sea, &sums.air,
                         &sums.missile}) {
    *sum = clamp_to_int_range(*sum);
  }
  // Runs from 90 down to 10 as more of the danger ignores walls: with total 1000 and ignoring 250
  // it is (90000 - 20000) / 1000 = 70. total cannot be 0 in that branch, as it contains ignoring.
  pcity->ai.wall_value =
      sums.ignoring == 0
          ? WALL_VALUE_FULL
          : clamp_to_int((90 * sums.total - 80 * sums.ignoring) / sums.total);
  danger_overflow_log("Dangerous danger (%d) in %s.  Beware of overflow.", sums.total, pcity);
  danger_overflow_log("Dangerous danger2 (%d) in %s.  Beware of overflow.", sums.walls, pcity);
  danger_overflow_log("Dangerous danger3 (%d) in %s.  Beware of overflow.", sums.sea, pcity);
  danger_overflow_log("Dangerous danger4 (%d) in %s.  Beware of overflow.", sums.air, pcity);
  danger_overflow_log("Dangerous danger5 (%d) in %s.  Beware of overflow.", sums.missile, pcity);
  // Added before the building wants are set, which use the urgency.
  if (pcity->ai.grave_danger > 0) {
    pcity->ai.urgency += 10;
  }
  pcity->ai.city_danger = clamp_to_int(sums.total);
  defence_building_wants(pcity, sums);
  return pcity->ai.urgency;
}

void player_danger_assess(player *pplayer)
{
  advice_pass pass;
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    city_danger_assess(pcity);
  }
}

int assess_defense_quadratic(const city *pcity)
{
  int k = 0;
  // k is the square root of 10 x wall_value, rounded up: 90 gives 30, so walls triple a land
  // unit's strength and make its square nine times as large, as wall_value / 10 does in
  // unit_defense_against.
  while (k * k < 10 * pcity->ai.wall_value) {
    k++;
  }
  bool walls = city_has_walls_effect(pcity);
  long long sum = 0;
  tile *ptile = map_tile_at(pcity->x, pcity->y);
  for (unit *punit : genlist_items<unit>(&ptile->units)) {
    long long v = garrison_strength(punit);
    if (walls && is_ground_unit(punit)) {
      v = v * k / 10;
    }
    sum += v;
  }
  if (sum > 4096) {
    log_message(LOG_VERBOSE, "Very large def in assess_defense_quadratic: %d in %s",
                clamp_to_int(sum), pcity->name);
  }
  // 32768 squared is 2^30, which fits an int. The sum is squared as a whole here, so two units of
  // 10 count 400, where city_defense_sum adds their squares to 200.
  sum = std::min(sum, 32768LL);
  return clamp_to_int(sum * sum);
}

int unit_defense_against(const city *pcity, const unit *punit, int ignore_walls)
{
  long long v = garrison_strength(punit);
  long long term = clamp_to_int_range(v * v);
  if (!ignore_walls && is_ground_unit(punit) && city_has_walls_effect(pcity)) {
    term = mul_div_clamped(term, pcity->ai.wall_value, 10);
  }
  return clamp_to_int(term);
}

int city_defense_sum(const city *pcity, int ignore_walls)
{
  long long sum = 0;
  tile *ptile = map_tile_at(pcity->x, pcity->y);
  for (unit *punit : genlist_items<unit>(&ptile->units)) {
    sum += unit_defense_against(pcity, punit, ignore_walls);
  }
  return clamp_to_int(sum);
}

int city_defense_total(const city *pcity)
{
  return city_defense_sum(pcity, 0);
}

long long attack_vulnerability(long long defence, int hp, int firepower, bool veteran)
{
  long long v = defence * hp * firepower;
  if (veteran) {
    v = v * 3 / 2;
  }
  // The cap lets the square fit in 64 bits. Defence 20 with 10 hit points and firepower 1 gives 6
  // x 6 = 36, and 10 x 10 = 100 for a veteran.
  v = std::min<long long>(v / 30, INT_MAX);
  return v * v;
}

long long attack_type_cost(int type)
{
  const unit_type *ptype = unit_type_at(type);
  long long sum = static_cast<long long>(ptype->attack) + ptype->defense;
  // Charges the build cost by the share of attack: cost 40 with attack 4 and defence 1 gives 64,
  // and equal attack and defence give the cost itself.
  return sum == 0 ? 0 : 2LL * ptype->build_cost * ptype->attack / sum;
}

int attack_travel_turns(int type, int ox, int oy, int x, int y, const attack_boat &boat,
                        bool by_boat)
{
  const unit_type *ptype = unit_type_at(type);
  long long moves = std::max(ptype->move_rate * (unit_type_has_flag(type, F_IGTER) ? 3 : 1), 1);
  x = map_wrap_x(x);
  if (unit_type_is_land(type)) {
    if (!by_boat) {
      return clamp_to_int((warmap.cost[x][y] + moves - 1) / moves);
    }
    // The crossing takes at least one turn, plus the walk to a boat that exists; marines save a
    // turn. A sea cost of 20 at factor 6 gives 4, and a walk of 4 at 3 moves adds 2.
    long long t = warmap.seacost[x][y] / std::max(boat.factor, 1) + 1;
    if (boat.available) {
      t += (boat.land_cost + moves - 1) / moves;
    }
    if (unit_type_has_flag(type, F_MARINES)) {
      t--;
    }
    return clamp_to_int(std::max(t, 0LL));
  }
  if (unit_type_is_sea(type)) {
    return clamp_to_int((warmap.seacost[x][y] + moves - 1) / moves);
  }
  return clamp_to_int(3LL * map_step_dist(ox, oy, x, y) / moves);
}

int attack_desire(const player *pplayer, const city *target, const attack_terms &terms)
{
  const unit_type *ptype = unit_type_at(terms.attacker_type);
  __int128 c = ptype->build_cost;
  __int128 A = terms.power + (target ? target->ai.attack_near : 0);
  __int128 A2 = A * A;
  __int128 V = terms.vulnerability;
  __int128 B = terms.benefit;
  __int128 n = terms.defenders;
  int t = terms.turns;
  if (target && terms.walls_count && !unit_type_has_flag(terms.attacker_type, F_IGWALL)) {
    // A slow attack may find walls built before it arrives, so a city without them counts as
    // walled, 9 times on the squared scale: from 3 turns on if its owner knows the advance for
    // walls, from 5 otherwise.
    int slow = player_has_impr_tech(city_owner_player(target), B_CITY_WALLS) ? 3 : 5;
    if (t >= slow && !city_has_impr(target, B_CITY_WALLS)) {
      V *= 9;
    }
  }
  bool land_like = unit_type_is_land(terms.attacker_type) || unit_type_is_heli(terms.attacker_type);
  __int128 k;
  if (t >= ATTACK_TURNS_LIMIT) {
    k = 0;
  } else if (target && land_like && target->ai.invasion == 2) {
    k = 17 * c;
  } else {
    __int128 near_cost = target ? target->ai.attack_cost_near : 0;
    if (V * n + A2 == 0) {
      return 0;
    }
    // Weighs the gain of winning against the losses. One defender, benefit 80, power 20,
    // vulnerability 100, cost 40 and nothing else near give (80 x 400 - 100 x 40) x 17 / 500 =
    // 952.
    k = n * (B * A2 - V * (c + near_cost)) * 17 / (V * n + A2);
    if (target) {
      __int128 M2 = static_cast<__int128>(target->ai.attack_near) * target->ai.attack_near;
      __int128 O = V * near_cost;
      // Forces already near the target would win something without this unit, and that part is
      // taken off.
      if (O < B * M2) {
        k -= n * (B * M2 - O) * 17 / (V * n + M2);
      }
    }
  }
  // Turns cost 17 each, or 41 when the attack brings unhappiness: 2 turns take 952 down to 918 or
  // 870.
  k -= static_cast<__int128>(t) * (terms.belligerence > 0 ? 41 : 17);
  k -= terms.research_cost;
  if (k < 1) {
    return 0;
  }
  int kk = static_cast<int>(std::min<__int128>(k, INT_MAX));
  long long d = discount_benefit(kk, std::max(t, 1));
  // A value the discount leaves unchanged would divide by zero, so it takes the plain product.
  __int128 gain = kk - d >= 1 ? static_cast<__int128>(kk) * d / (kk - d)
                              : static_cast<__int128>(kk) * d;
  __int128 denominator = 24 * (static_cast<__int128>(attack_type_cost(terms.attacker_type))
                               + (terms.needs_boat ? 40 : 0));
  if (denominator == 0) {
    return 0;
  }
  (void)pplayer;
  return static_cast<int>(std::clamp<__int128>(gain * 100 / denominator, 0, INT_MAX));
}

int city_military_unhappiness(const city *pcity, const government *gov)
{
  if (!gov || gov->unit_unhappy_factor == 0) {
    return 0;
  }
  // The city's last refresh left each unit's share beyond the free units
  // and what the police station takes off.
  long long sum = 0;
  for (const unit *punit : genlist_items<unit>(const_cast<genlist *>(&pcity->supported_units))) {
    sum += punit->unhappiness;
  }
  return clamp_to_int(sum);
}

int best_defender_type(const city *pcity, int shield_limit, int move_type)
{
  bool modern = city_modern_defender(pcity);
  int best = U_LAST;
  long long best_value = 0;
  for (int type = 0; type < game.num_unit_types; type++) {
    if (!type_is_land_or_sea(type) || (move_type != 0 && unit_types[type].move_type != move_type)
        || !unit_type_is_combat_candidate(type) || !city_unit_buildable_now(pcity, type)
        || unit_types[type].build_cost > shield_limit) {
      continue;
    }
    long long v = unit_type_has_flag(type, F_FIELDUNIT) && !modern
                      ? 0
                      : static_cast<long long>(unit_type_rating(type, 1)) * unit_type_rating(type, 1);
    // Land types are weighted as if behind walls whether or not the city has them, which favours
    // them over ships when wall_value is above 10.
    if (unit_type_is_land(type)) {
      v = v * pcity->ai.wall_value / 10;
    }
    if (best == U_LAST || v > best_value
        || (v == best_value && unit_types[type].build_cost <= unit_types[best].build_cost)) {
      best = type;
      best_value = v;
    }
  }
  // With no candidate the answer is 0, not U_LAST as in buildable_type_best.
  return best == U_LAST ? 0 : best;
}

void city_warmap_ensure(city *pcity)
{
  if (warmap.cached_city_id != pcity->id) {
    warmap_build(pcity, nullptr);
  }
}

void warmap_sea_from_boat(unit *boat)
{
  // Refills the sea costs from the boat; the land costs stay as the last land search left them,
  // which attack_plan_with_unit relies on.
  really_generate_warmap(nullptr, boat, SEA_MOVING);
  // The tables now hold two origins: nobody may take them for one.
  warmap_cache_clear();
}

int defender_type_versus(const city *pcity, int move_type)
{
  return best_defender_type(pcity, pcity->shield_stock + DEFENDER_STOCK_MARGIN, move_type);
}

int defender_type_best(const city *pcity)
{
  return defender_type_versus(pcity, 0);
}

int attacker_type_land(const city *pcity)
{
  return buildable_type_best(pcity, unit_type_is_land,
                             [](int type) { return unit_type_rating(type, 0); });
}

int attacker_type_sea(const city *pcity)
{
  return buildable_type_best(pcity, unit_type_is_sea,
                             [](int type) { return unit_type_rating(type, 0); });
}

int attacker_type_vs_unit(const city *pcity, int type)
{
  // Values a candidate by its defence against an attack by `type` on this city's square; the
  // result is the defender the city would put up, not an attacking type.
  return buildable_type_best(pcity, type_is_land_or_sea, [pcity, type](int defender) {
    return unit_type_defence_against(type, defender, pcity->x, pcity->y);
  });
}

int city_modern_defender(const city *pcity)
{
  for (const unit *punit : genlist_items<unit>(&map_tile_at(pcity->x, pcity->y)->units)) {
    const unit_type *ptype = unit_type_at(punit->type);
    // Defence counts double: 4 with attack 1 makes 9 and qualifies, 3 with attack 2 makes 8 and
    // does not. The city must also still be able to build the type.
    if (punit->owner == pcity->owner && is_ground_unit(punit) && unit_is_military(punit)
        && 2 * ptype->defense + ptype->attack > 8 && city_unit_buildable_now(pcity, punit->type)) {
      return 1;
    }
  }
  return 0;
}

int port_city_near(player *pplayer, int sea_distance)
{
  bool knows_port = player_has_impr_tech(pplayer, B_PORT);
  for (const city *pcity : genlist_items<city>(&pplayer->cities)) {
    // Reads the sea costs as they stand, so the caller has to fill the warmap from the place it
    // asks about.
    if (warmap.seacost[pcity->x][pcity->y] > sea_distance) {
      continue;
    }
    if (city_has_impr(pcity, B_PORT)) {
      return 1;
    }
    if (!pcity->is_building_unit && pcity->currently_building == B_PORT
        && pcity->shield_stock >= impr_shield_cost(B_PORT)) {
      return 1;
    }
    // Before the port advance is known, a city building a warship counts as well, that is a ship
    // with more attack than room for cargo.
    if (!knows_port && pcity->is_building_unit && unit_type_is_sea(pcity->currently_building)) {
      const unit_type *ptype = unit_type_at(pcity->currently_building);
      if (ptype->transport_cap < ptype->attack) {
        return 1;
      }
    }
  }
  return 0;
}

void defender_build_want(player *pplayer, city *pcity, int w, build_choice *choice)
{
  bool walls = city_has_walls_effect(pcity);
  bool coastal = terrain_adjacent(pcity->x, pcity->y, T_OCEAN);
  bool modern = city_modern_defender(pcity);
  long long wall_value = pcity->ai.wall_value;
  // Research wants are held back here until the best buildable type is known, as they are scaled
  // by it. If there is none, they are dropped.
  long long wants[U_LAST] = {};
  int best = U_LAST;
  long long best_e = 0;
  for (int type = 0; type < game.num_unit_types; type++) {
    if (!unit_type_exists(type) || !type_is_land_or_sea(type)
        || !unit_type_is_combat_candidate(type)) {
      continue;
    }
    const unit_type *ptype = unit_type_at(type);
    bool land = unit_type_is_land(type);
    int steps = pplayer->ai.tech_steps[ptype->tech_req];
    long long c = unit_type_has_flag(type, F_FIELDUNIT) && !modern ? 0 : unit_type_rating(type, 1);
    long long e = (c / 15) * (c / 15);
    if (city_unit_buildable_now(pcity, type)) {
      if (walls && land) {
        e = e * wall_value / 10;
      }
      bool better = best == U_LAST || e > best_e
                    || (e == best_e && ptype->build_cost <= unit_types[best].build_cost);
      if (better && pcity->shield_stock + DEFENDER_STOCK_MARGIN >= ptype->build_cost) {
        best = type;
        best_e = e;
      }
    } else if (steps > 0 && (coastal || land)) {
      if (land) {
        e = e * wall_value / 10;
      }
      long long M = research_cost_per_city(pplayer, steps) + ptype->build_cost;
      wants[type] = M > 0 ? w * e / M : 0;
    }
  }
  if (best == U_LAST) {
    return;
  }
  // Land types still to be researched were weighted by wall_value in the loop; without walls the
  // best type was not, so it is brought to the same scale before the comparison.
  if (!walls && unit_type_is_land(best)) {
    best_e = best_e * wall_value / 10;
  }
  best_e = std::max(best_e, 1LL);
  for (int type = 0; type < game.num_unit_types; type++) {
    if (wants[type] > 0) {
      // With w 100, e 400 and a cost M of 200 a type holds 200; a best type of cost 30 and
      // strength 100 turns that into 60.
      tech_want_add(pplayer, unit_types[type].tech_req,
                    wants[type] * unit_types[best].build_cost / best_e);
    }
  }
  *choice = {best, w, CHOICE_DEFENDER};
}

void attacker_build_want(player *pplayer, city *pcity, int benefit, int defender_type,
                         int defender_veteran, int tx, int ty, int belligerent,
                         int *best_want, int *best_type, const attack_boat &boat)
{
  bool coastal = terrain_adjacent(pcity->x, pcity->y, T_OCEAN);
  bool knows_port = player_has_impr_tech(pplayer, B_PORT);
  // Alternatives keep the movement class of the type passed in, so a ship is not traded for a land
  // unit.
  int attacker_move = unit_types[*best_type].move_type;
  const unit_type *dtype = unit_type_at(defender_type);
  const tile *target_tile = map_tile_at(tx, ty);
  city *target = target_tile->city && target_tile->city->owner != pplayer->player_no
                     ? target_tile->city
                     : nullptr;
  for (int type = 0; type < game.num_unit_types; type++) {
    const unit_type *ptype = unit_type_at(type);
    if (!unit_type_exists(type) || !unit_type_is_combat_candidate(type) || ptype->attack <= 0
        || !(ptype->move_type == attacker_move
             && (unit_type_is_land(type) || (unit_type_is_sea(type) && coastal)))) {
      continue;
    }
    int steps = pplayer->ai.tech_steps[ptype->tech_req];
    bool buildable = city_unit_buildable_now(pcity, type);
    if (!buildable && steps <= 0) {
      continue;
    }
    bool needs_boat = boat.cost > 0;
    attack_terms terms;
    terms.attacker_type = type;
    // 15 against 10 is the veteran's extra half, granted to land units and, once the port advance
    // is known, to ships: attack 4, firepower 1 and 10 hit points give 20 or 13.
    terms.power = static_cast<long long>(ptype->attack) * ptype->firepower * ptype->hitpoints
                  * (unit_type_is_land(type) || knows_port ? 15 : 10) / 30;
    terms.benefit = benefit;
    terms.vulnerability = attack_vulnerability(
        unit_type_defence_against(type, defender_type, tx, ty), dtype->hitpoints,
        dtype->firepower, defender_veteran);
    terms.defenders = 1 + genlist_count(const_cast<genlist *>(&target_tile->units));
    terms.turns = attack_travel_turns(type, pcity->x, pcity->y, tx, ty, boat, needs_boat);
    terms.belligerence = belligerent;
    terms.walls_count = unit_type_is_land(type);
    terms.needs_boat = needs_boat && unit_type_is_land(type);
    terms.research_cost = 17 * (steps > 0 ? research_cost_per_city(pplayer, steps) : 0);
    int desire = attack_desire(pplayer, target, terms);
    if (desire <= 0) {
      continue;
    }
    // A type still to be researched raises the want of its advance; a buildable one replaces the
    // caller's type when its desire is greater.
    if (steps > 0) {
      tech_want_add(pplayer, ptype->tech_req, desire);
    } else if (desire > *best_want) {
      *best_want = desire;
      *best_type = type;
    }
  }
}

void attack_plan_with_unit(player *pplayer, city *pcity, unit *punit, build_choice *choice)
{
  if (pcity->ai.city_danger > 0 && city_defense_sum(pcity, 0) == 0) {
    return;
  }
  bool is_virtual = punit->id == 0;
  bool land = is_ground_unit(punit);
  planned_target target;
  if (!planned_target_find(pplayer, punit, &target)) {
    return;
  }
  // The warmap is still the search's: land costs from the unit, sea costs
  // from its boat (or its city).
  attack_boat boat;
  bool by_boat = false;
  if (land) {
    int bx = 0;
    int by = 0;
    // Gives the land costs from the unit before the boat search. The walk to the boat and the land
    // cost of the target are read from them before the sea costs are refilled below.
    warmap_build(nullptr, punit);
    int boat_id = boat_nearest_free(pplayer, &bx, &by, 2);
    const unit *ship = boat_id ? player_unit_by_id(pplayer, boat_id) : nullptr;
    boat.available = ship != nullptr;
    boat.x = bx;
    boat.y = by;
    boat.land_cost = ship ? warmap.cost[bx][by] : 0;
    boat.factor = (ship ? unit_has_flag(ship, F_TRIREME)
                        : tech_state_of(pplayer, game.ferry_tech) != TECH_KNOWN)
                      ? 6
                      : 12;
    by_boat = !goto_is_sensible(pplayer, punit, target.x, target.y, true)
              || warmap.cost[map_wrap_x(target.x)][target.y] >= WARMAP_UNREACHED;
    if (ship) {
      warmap_sea_from_boat(const_cast<unit *>(ship));
    } else if (by_boat) {
      city_warmap_ensure(pcity);
    }
    // The 40 for a boat arises only when the way leads over sea and no ship was found.
    boat.cost = by_boat && !ship ? 40 : 0;
  }
  int t = attack_travel_turns(punit->type, punit->x, punit->y, target.x, target.y, boat, by_boat);

  // The stronger of the one standing there and the one the city would
  // build by the time the attacker arrives.
  int dtype = -1;
  bool dvet = false;
  long long V = 0;
  if (target.defender) {
    dtype = target.defender->type;
    V = attack_vulnerability(unit_defence_total(punit, target.defender), target.defender->hp,
                             unit_type_at(dtype)->firepower, false);
  }
  if (target.pcity && t >= 2) {
    int built = attacker_type_vs_unit(target.pcity, punit->type);
    if (unit_type_exists(built)) {
      bool vet = city_makes_veteran(target.pcity, built);
      long long v = attack_vulnerability(
          unit_type_defence_against(punit->type, built, target.x, target.y),
          unit_types[built].hitpoints, unit_types[built].firepower, vet);
      if (dtype < 0 || v > V) {
        dtype = built;
        dvet = vet;
        V = v;
      }
    }
  }
  long long benefit = dtype >= 0 ? unit_types[dtype].build_cost : 0;
  if (target.pcity) {
    benefit += CITY_BENEFIT;
  }
  // An existing unit supported by another city adds no unhappiness to this one, so it counts 0.
  int belligerence = is_virtual || punit->homecity == pcity->id
                         ? city_military_unhappiness(pcity, city_government(pcity))
                         : 0;
  attack_terms terms;
  terms.attacker_type = punit->type;
  terms.power = unit_attack_rating_basic(punit);
  terms.benefit = benefit;
  terms.vulnerability = V;
  terms.defenders = target.pcity ? 1 + units_in_city(target.pcity) : 1;
  terms.turns = t;
  terms.belligerence = belligerence;
  terms.walls_count = is_virtual;
  terms.needs_boat = boat.cost > 0;
  int desire = attack_desire(pplayer, target.pcity, terms);
  int type = punit->type;
  if (is_virtual && dtype >= 0) {
    attacker_build_want(pplayer, pcity, clamp_to_int(benefit), dtype, dvet, target.x, target.y,
                        belligerence, &desire, &type, boat);
  }
  // A want above 100 already in the choice, such as an urgent defence, is not displaced by an
  // attack.
  if (desire <= choice->want || choice->want > 100) {
    return;
  }
  if (city_makes_veteran_land_units(pcity) || !land) {
    // A unit that exists needs no building, so the city makes a defender with the attack's desire
    // as its want.
    if (!is_virtual) {
      *choice = {defender_type_best(pcity), desire, CHOICE_UNIT};
    } else {
      *choice = {type, desire, CHOICE_ATTACKER};
      if (boat.cost > 0) {
        // The boat the attack needs raises the wants of better boats.
        build_choice ferry = {B_LAST, desire, CHOICE_UNIT};
        ferryboat_build_choice(pplayer, pcity, &ferry);
      }
    }
    // For a ship the port comes first: the desire goes to its advance when the player lacks it,
    // otherwise the port replaces the ship in the choice.
    if (!land && impr_is_available(B_PORT) && !city_has_impr(pcity, B_PORT)) {
      if (!player_has_impr_tech(pplayer, B_PORT)) {
        tech_want_add(pplayer, impr_types[B_PORT].tech_req, desire);
      } else {
        *choice = {B_PORT, desire, CHOICE_BUILDING};
      }
    }
    return;
  }
  // A land attack from a city that makes no veterans starts with a building for them; the highest
  // of the three whose advance is known is taken.
  int veteran_building = player_has_impr_tech(pplayer, B_VETERAN_LAND_3)   ? B_VETERAN_LAND_3
                         : player_has_impr_tech(pplayer, B_VETERAN_LAND_2) ? B_VETERAN_LAND_2
                                                                          : B_VETERAN_LAND;
  *choice = {veteran_building, desire, CHOICE_BUILDING};
}

void advisor_military_build_choice(player *pplayer, city *pcity, build_choice *choice)
{
  *choice = {B_LAST, 0, CHOICE_BUILDING};
  // Has to come before the next two lines, since it sets the wall_value and city_danger they
  // depend on.
  int u = city_danger_assess(pcity);
  long long D = assess_defense_quadratic(pcity);
  long long A = pcity->ai.city_danger;

  if (pcity->ai.diplomat_threat) {
    // The want of 16000 is final, so planning ends once a diplomat can be built; otherwise the
    // want goes to research and planning goes on.
    int diplomat = role_unit_best_for_city(pcity, F_DIPLOMAT);
    if (diplomat != U_LAST) {
      *choice = {diplomat, DIPLOMAT_WANT, CHOICE_DEFENDER};
      pcity->ai.urgency = 1;
      return;
    }
    if (role_unit_count(F_DIPLOMAT) > 0) {
      tech_want_add(pplayer, unit_types[role_unit_at(F_DIPLOMAT, 0)].tech_req, DIPLOMAT_WANT);
    }
  }

  long long w = 0;
  // Danger 300 against a defence of 400 gives 75. At urgency 2, 600 gives 152 and 1000 gives 202;
  // without urgency both stop at 100. A defence of 0 ends in an earlier branch, so the last
  // division is valid.
  if (A > 0) {
    if (A < D) {
      w = A * 100 / D;
    } else if (u == 0) {
      w = 100;
    } else if (A >= 2 * D) {
      w = u + 200;
    } else {
      w = A * 100 / D + u;
    }
  }
  if (pcity->shield_net <= 0 && D > 0) {
    w = 0;
  }

  // A defensive building is tried first. A unit follows only when the urgency is at least the
  // number of units on the square, so a garrisoned city without urgency asks for none.
  if (!defence_building_choose(pplayer, pcity, w, D, u, choice) && w > 0
      && u >= units_in_city(pcity)) {
    defender_build_want(pplayer, pcity, clamp_to_int(w), choice);
    if (choice->type == CHOICE_DEFENDER && u == 0 && unit_types[choice->choice].defense == 1) {
      choice->want = std::min(choice->want, city_makes_veteran_land_units(pcity) ? 49 : 25);
    }
  }

  const int stages = CITY_MOOD_STAGES;
  // Neither guards nor attacks are planned by a city without surplus shields, or by one with more
  // unhappy citizens at the last stage than at stage 2.
  if (pcity->shield_net <= 0
      || pcity->citizens_unhappy[stages - 1] > pcity->citizens_unhappy[2]) {
    return;
  }
  int defender = defender_type_versus(pcity, LAND_MOVING);
  if (unit_type_exists(defender) && unit_type_is_land(defender) && choice->want <= 99) {
    unit guard = virtual_unit_at(pcity, defender, city_makes_veteran(pcity, defender));
    city_warmap_ensure(pcity);
    unit *charge_unit = nullptr;
    city *charge_city = nullptr;
    int v = unit_charge_find(pplayer, &guard, &charge_unit, &charge_city);
    if (v > choice->want) {
      *choice = {defender, v, CHOICE_UNIT};
    }
  }

  unit *attacker = nullptr;
  for (unit *punit : genlist_items<unit>(&map_tile_at(pcity->x, pcity->y)->units)) {
    const unit_type *ptype = unit_type_at(punit->type);
    // Attack must exceed defence by more than a quarter: 4 against 3 passes, 3 against 3 does not,
    // unless the unit is a field unit. The last match in the list is kept.
    if (punit->owner == pcity->owner && punit->activity != ACTIVITY_GOTO
        && (4 * ptype->attack > 5 * ptype->defense || unit_has_flag(punit, F_FIELDUNIT))) {
      attacker = punit;
    }
  }
  if (attacker) {
    // A real unit fit to attack ends the planning; new ships and soldiers are considered only when
    // there is none.
    attack_plan_with_unit(pplayer, pcity, attacker, choice);
    return;
  }
  int sea = attacker_type_sea(pcity);
  if (sea != U_LAST) {
    city_warmap_ensure(pcity);
    // port_city_near reads the sea costs from this city, which the call above ensures. A city
    // without a port leaves ships to a port city in reach.
    if (city_has_impr(pcity, B_PORT) || !port_city_near(pplayer, PORT_REACH)) {
      unit ship = virtual_unit_at(pcity, sea, player_has_impr_tech(pplayer, B_PORT));
      attack_plan_with_unit(pplayer, pcity, &ship, choice);
    }
  }
  int land = attacker_type_land(pcity);
  if (land != U_LAST) {
    unit soldier = virtual_unit_at(pcity, land, true);
    // Follows the ship, so the soldier has to beat the want the ship left in the choice.
    attack_plan_with_unit(pplayer, pcity, &soldier, choice);
  }
}
