#include "advmilitary.h"

#include <algorithm>
#include <climits>

#include "aicity.h"
#include "aiops.h"
#include "aiunit.h"
#include "game.h"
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

// a x b / c in 128 bits, clamped to the range of an int.
long long mul_div_clamped(long long a, long long b, long long c)
{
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
  long long d = 2 * h;
  long long n = distance;
  while (n >= move_rate) {
    d /= 2;
    n -= move_rate;
  }
  long long p = 4LL * move_rate;
  long long q = 4LL * move_rate;
  long long w = std::max(1, move_rate / 3);
  while (n >= w && n > 0) {
    p *= 4;
    q *= 5;
    n -= w;
  }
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

enemy_boat enemy_boat_find(player *other)
{
  enemy_boat boat;
  boat.factor = tech_state_of(other, game.ferry_tech) == TECH_KNOWN ? 12 : 6;
  int bx = 0, by = 0;
  boat.id = boat_nearest_free(other, &bx, &by, 0);
  if (boat.id != 0) {
    boat.distance = warmap_sea_cost(bx, by);
  }
  return boat;
}

void threat_assess(city *pcity, const unit *threat, const enemy_boat &boat,
                   const city_garrison &garrison, danger_sums *sums)
{
  player *owner = city_owner_player(pcity);
  int type = threat->type;
  int m = unit_type_at(type)->move_rate;
  long long h = enemy_unit_strength_vs_city(pcity, threat);
  int n = unit_turns_to_city(pcity, threat, m, boat.id, boat.distance, boat.factor);
  bool ignoring = unit_ignores_city_walls(threat);

  if ((unit_type_is_land(type) && h > 0) || unit_type_carries_land(type)) {
    if (n <= 3LL * m) {
      pcity->ai.urgency++;
    }
    if (n <= m) {
      pcity->ai.grave_danger++;
    }
  }
  if (unit_type_has_flag(type, F_HORSE)) {
    if (garrison.pikemen > 0) {
      h /= 2;
    } else {
      role_unit_want_raise(owner, pcity, F_PIKEMEN, clamp_to_int(m * h / (2LL * n)));
    }
  }
  if (unit_type_has_flag(type, F_DIPLOMAT) && n <= 2LL * m) {
    pcity->ai.diplomat_threat = garrison.diplomats > 0 ? 0 : 1;
  }

  h = clamp_to_int_range(h * h);
  long long per_move = mul_div_clamped(h, m, n);
  if (!ignoring) {
    sums->walls += per_move;
  } else if (unit_type_is_sea(type)) {
    sums->sea += per_move;
  } else if (unit_type_is_air(type) && !unit_type_has_flag(type, F_NUCLEAR)) {
    sums->air += per_move;
  }
  if (unit_type_has_flag(type, F_MISSILE)) {
    sums->missile += mul_div_clamped(h, m, std::max(n, m));
  }
  if (!unit_type_has_flag(type, F_NUCLEAR) && m > 0) {
    long long term = danger_discounted(h, m, n);
    sums->total += term;
    if (ignoring) {
      sums->ignoring += term;
    }
  }
}

// The unit another player's city completes this turn, as a threat.
bool city_production_threat(city *builder, const player *assessor, unit *threat)
{
  if (!builder->is_building_unit
      || builder->shield_net < city_production_remaining(builder)
      || !ai_fuzzy_flip(assessor, true)) {
    return false;
  }
  int type = builder->currently_building;
  *threat = unit{};
  threat->type = type;
  threat->owner = builder->owner;
  threat->x = builder->x;
  threat->y = builder->y;
  threat->veteran = city_makes_veteran(builder, type) ? 1 : 0;
  threat->hp = unit_type_at(type)->hitpoints;
  threat->transported_by = -1;
  return true;
}

void danger_overflow_log(const char *format, long long sum, const city *pcity)
{
  if (sum > DANGER_OVERFLOW_WARNING) {
    log_message(LOG_NORMAL, format, clamp_to_int(sum), pcity->name);
  }
}

// The want of one defensive building against its sum of threats.
int defence_building_want(const city *pcity, bool against_walls, long long sum, long long D)
{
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
    if (*want <= 0 || building.sum == 0) {
      continue;
    }
    long long D = city_defense_sum(pcity, building.ignore_walls);
    bool against_walls = building.id == B_CITY_WALLS || building.id == B_COAST_DEFENSE;
    *want = defence_building_want(pcity, against_walls, building.sum, D);
  }
}

// One defender's strength: defence by terrain times hit points (and
// firepower but at sea), land units half as much again, per 30.
long long garrison_strength(const unit *punit)
{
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

}  // namespace

int enemy_unit_strength_vs_city(const city *pcity, const unit *punit)
{
  const unit_type *ptype = unit_type_at(punit->type);
  if (unit_type_has_flag(punit->type, F_NO_LAND_ATTACK)) {
    return 0;
  }
  bool sea = unit_type_is_sea(punit->type);
  if (sea && !terrain_adjacent(pcity->x, pcity->y, T_OCEAN)) {
    return 0;
  }
  long long s = static_cast<long long>(punit->hp) * 10 * ptype->attack * ptype->firepower;
  if (punit->veteran) {
    s += s >> 1;
  }
  if (sea && city_has_impr(pcity, B_COAST_DEFENSE)) {
    s /= 2;
  }
  if (unit_type_is_air(punit->type) && city_has_impr(pcity, B_AIR_DEFENSE)) {
    return clamp_to_int(s / 60);
  }
  return clamp_to_int(s / 30);
}

int unit_turns_to_city(const city *pcity, const unit *punit, int move_rate, int boat_id,
                       int boat_distance, int boat_factor)
{
  int steps = map_step_dist(punit->x, punit->y, pcity->x, pcity->y);
  bool land = unit_type_is_land(punit->type);
  long long n;
  if (steps <= 1) {
    n = 3;
  } else if (unit_type_is_sea(punit->type)) {
    n = warmap_sea_cost(punit->x, punit->y);
  } else if (!land) {
    n = 3LL * steps;
  } else if (unit_type_has_flag(punit->type, F_IGTER)) {
    n = steps;
  } else {
    n = warmap_land_cost(punit->x, punit->y);
  }
  n = std::max(n, 3LL);

  int lx, ly;
  if (land && boat_id != 0 && boat_factor > 0
      && invasion_landing_find(punit, pcity->x, pcity->y, &lx, &ly) > 0) {
    long long f = warmap_sea_cost(punit->x, punit->y);
    if (f > 71) {
      f = 3LL * steps;
    }
    long long by_boat = static_cast<long long>(move_rate) * std::max<long long>(boat_distance, f)
                        / boat_factor;
    n = std::max(std::min(n, by_boat), 3LL);
  }
  return clamp_to_int(n);
}

int city_danger_assess(city *pcity)
{
  warmap_build(pcity, nullptr);
  player *owner = city_owner_player(pcity);
  pcity->ai.diplomat_threat = 0;
  pcity->ai.grave_danger = 0;
  pcity->ai.urgency = 0;
  city_garrison garrison = city_garrison_count(pcity);

  danger_sums sums;
  for (int i = 0; i < game.nplayers; i++) {
    player *other = &game.players[i];
    if (other == owner) {
      continue;
    }
    enemy_boat boat = enemy_boat_find(other);
    unit virtual_threat;
    for (city *builder : genlist_items<city>(&other->cities)) {
      if (city_production_threat(builder, owner, &virtual_threat)) {
        threat_assess(pcity, &virtual_threat, boat, garrison, &sums);
      }
    }
    for (unit *punit : genlist_items<unit>(&other->units)) {
      threat_assess(pcity, punit, boat, garrison, &sums);
    }
  }

  for (long long *sum : {&sums.total, &sums.ignoring, &sums.walls, &sums.sea, &sums.air,
                         &sums.missile}) {
    *sum = clamp_to_int_range(*sum);
  }
  pcity->ai.wall_value =
      sums.ignoring == 0
          ? WALL_VALUE_FULL
          : clamp_to_int((90 * sums.total - 80 * sums.ignoring) / sums.total);
  danger_overflow_log("Dangerous danger (%d) in %s.  Beware of overflow.", sums.total, pcity);
  danger_overflow_log("Dangerous danger2 (%d) in %s.  Beware of overflow.", sums.walls, pcity);
  danger_overflow_log("Dangerous danger3 (%d) in %s.  Beware of overflow.", sums.sea, pcity);
  danger_overflow_log("Dangerous danger4 (%d) in %s.  Beware of overflow.", sums.air, pcity);
  danger_overflow_log("Dangerous danger5 (%d) in %s.  Beware of overflow.", sums.missile, pcity);
  if (pcity->ai.grave_danger > 0) {
    pcity->ai.urgency += 10;
  }
  pcity->ai.city_danger = clamp_to_int(sums.total);
  defence_building_wants(pcity, sums);
  return pcity->ai.urgency;
}

void player_danger_assess(player *pplayer)
{
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    city_danger_assess(pcity);
  }
}

int assess_defense_quadratic(const city *pcity)
{
  int k = 0;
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

// Placeholder until the military advisor is built: the danger is assessed
// and nothing is proposed.
void advisor_military_build_choice(player *, city *pcity, build_choice *choice)
{
  city_danger_assess(pcity);
  *choice = {B_LAST, 0, CHOICE_BUILDING};
}

// Placeholder until the military advisor is built: no defender is chosen,
// so the production stays.
int best_defender_type(const city *, int, int)
{
  return 0;
}
