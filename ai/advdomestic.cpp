/*
 * Weighs what improvements and units would bring a city and proposes what it should build.
 * city_measures_get reads the city's figures, building_raw_values and then wonder_raw_value turn
 * them into raw values, and want_from_raw divides these by cost into improvement_want.
 * building_wants_player does this for a player's cities, sums the results, spreads the wants that
 * concern the whole player back over the cities and rebuilds tech_want.
 * advisor_domestic_build_choice reads the stored wants, so it reflects the last such run; its
 * caravan step also adds to tech_want, which the next run of building_wants_player clears.
 */
#include "advdomestic.h"

#include <algorithm>

#include "aicity.h"
#include "aiops.h"
#include "game.h"
#include "government.h"
#include "map.h"
#include "player.h"
#include "settlers.h"
#include "shared.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"

namespace {

// Shields and food weigh 17 against the 24 of the other outputs.
constexpr int BUILDING_SHIELD_WEIGHT = 17;
constexpr int BUILDING_WANT_CAP = 199;
// A citizen made content is worth as much as these trade points.
constexpr int CONTENT_CITIZEN_VALUE = 16;
// The wonder that upgrades one unit a turn.
constexpr int B_WONDER_UPGRADE = 53;

bool city_map_corner(int cx, int cy)
{
  return (cx == 0 || cx == CITY_MAP_SIZE - 1) && (cy == 0 || cy == CITY_MAP_SIZE - 1);
}

const tile *city_map_tile(const city *pcity, int cx, int cy)
{
  return map_tile_at(pcity->x + cx - CITY_MAP_CENTER, pcity->y + cy - CITY_MAP_CENTER);
}

// currently_building holds a unit type or an improvement id depending on is_building_unit, so the
// flag is tested before the number is taken for an improvement.
bool city_builds_wonder(const city *pcity)
{
  return !pcity->is_building_unit && impr_is_wonder(pcity->currently_building);
}

bool player_researches_nothing(const player *pplayer)
{
  return pplayer->research.researching == A_NONE;
}

bool government_has_corruption(const government *gov)
{
  return gov->corruption_level != 0;
}

// 100 x output / percentage, weighted as shields; 0 with no percentage.
long long city_shield_value(const city *pcity)
{
  // Dividing by the percentage leads back to the output before bonuses: 30 shields at 150 percent
  // give 20, weighted 340. The division comes before the weight, so fractions of a shield are
  // lost.
  int pct = city_shield_factor_pct(pcity);
  if (pct == 0) {
    return 0;
  }
  return BUILDING_SHIELD_WEIGHT * (100LL * pcity->shield_output / pct);
}

bool city_builds_veteran_want(const city *pcity)
{
  if (pcity->is_building_unit) {
    int type = pcity->currently_building;
    if (unit_type_is_land(type) && !unit_type_has_flag(type, F_NONMIL)) {
      return true;
    }
    return unit_type_has_flag(type, F_CARAVAN)
           && player_builds_wonder_elsewhere(pcity, B_WONDER_VETERANS);
  }
  int id = pcity->currently_building;
  return id == B_VETERAN_LAND || id == B_VETERAN_LAND_2 || id == B_VETERAN_LAND_3
         || id == B_WONDER_VETERANS;
}

// What veteran land units would be worth: the average over the owner's
// cities of the shields of those that build for war.
long long veteran_value(const player *pplayer)
{
  long long sum = 0;
  int count = 0;
  for (city *pcity : genlist_items<city>(const_cast<genlist *>(&pplayer->cities))) {
    // Cities that do not build for war are counted too and pull the average down: one city worth
    // 340 among three gives 113.
    count++;
    if (city_builds_veteran_want(pcity)) {
      sum += city_shield_value(pcity);
    }
  }
  return count ? sum / count : 0;
}

// The cost of a pollution level q: what the chance of a polluted square
// would take from the city, discounted by the player's warmth.
long long pollution_cost(long long g, long long q)
{
  if (q < 1) {
    return 0;
  }
  // The delay is a whole number and shrinks as pollution grows: q of 30 gives 3, and anything
  // above 100 gives 0.
  long long dd = discount_benefit(clamp_to_int(g), clamp_to_int(100 / q));
  // An undiscounted value would make g - dd zero below, so it takes the plain product. Otherwise g
  // of 896 discounted to 800 costs 896 x 800 / 96 / 64 = 116, and the cost climbs steeply as dd
  // nears g.
  if (g == dd) {
    return g * dd / 64;
  }
  return g * dd / (g - dd) / 64;
}

// The shields of the worked squares, before any building's bonus.
long long worked_square_shields(const city *pcity)
{
  city_square_context ctx;
  city_square_context_init(&ctx, pcity);
  long long shields = 0;
  for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
    for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
      if (city_square_is_worked(pcity, cx, cy)) {
        shields += city_square_shields_in(&ctx, cx, cy);
      }
    }
  }
  return shields;
}

// pollution_improvement_value with the city's worked shields and the
// owner's count of advances that raise its citizens' pollution given.
long long pollution_value(const player *pplayer, const city *pcity, int id,
                          long long worked_shields, long long pollution_advances)
{
  // The improvement in question counts as present beside those the city has, so p below becomes
  // the pollution with it built, to be set against the city's present figure.
  auto has = [&](int other) { return other == id || city_has_impr(pcity, other); };
  bool power_wonder = id == B_WONDER_POWER || city_gets_wonder_effect(pcity, B_WONDER_POWER);

  // The bonus in percent: the first factory gives 50, both give 100, and the second without the
  // first gives nothing. A power source adds half again, 50 to 75 or 100 to 150, and so does
  // nothing without a factory.
  long long bonus = 0;
  if (has(B_FACTORY)) {
    bonus = has(B_FACTORY_2) ? 100 : 50;
  }
  if (power_wonder || has(B_POWER_PLANT_2) || has(B_POWER_RIVER) || has(B_POWER_PLANT)) {
    bonus = bonus * 3 / 2;
  }
  // Still carries a factor of 100. Dividing by 300 or 200 rather than 100 removes it and leaves a
  // third or half of the pollution: 20 worked shields with a bonus of 75 make 3500, and 17 after a
  // division by 200. Recycling is tested first because its cut is the larger.
  long long p = worked_shields * (bonus + 100);
  if (has(B_RECYCLING)) {
    p /= 300;
  } else if (has(B_POWER_RIVER) || has(B_POWER_PLANT) || power_wonder) {
    p /= 200;
  } else {
    p /= 100;
  }
  if (!has(B_NO_POP_POLLUTION)) {
    p += pollution_advances * pcity->size / 4;
  }
  // The first 20 points are free: 35 leaves 15, and anything below 20 leaves 0 instead of going
  // negative.
  p = std::max(0LL, p - 20);

  long long g = (static_cast<long long>(pplayer->ai.warmth) + 14) * 64;
  long long now = pollution_cost(g, pcity->pollution);
  long long after = p == 0 ? 0 : pollution_cost(g, p);
  // Negative when the improvement would pollute more than it spares, as a factory can; the raw
  // value it is added to then falls.
  return now - after;
}

// The city's figures that the raw values share.
struct city_measures {
  // W2 and W3 are the city_tile_weight of the present size and of one more; S is the food surplus
  // with 2 added per scientist and taxman; SCI and TAX are trade values scaled by K, SH is the
  // shield value, F the factory level from 0 to 2. best and worst are the values of the best free
  // square and the poorest worked one.
  long long W2, W3, S, SCI, TAX, SH, F, best, worst, D, G, K;
  int ocean_squares;        // of the city map
  int worked_ocean;
  int worked_roads;
  int worked_farmland;
  // What pollution_improvement_value reads: the worked squares' shields
  // and the owner's advances that raise the pollution of its citizens.
  long long worked_shields;
  long long pollution_advances;
};

city_measures city_measures_get(const city *pcity)
{
  const player *owner = city_owner_player(pcity);
  city_measures m = {};
  m.K = pcity->ai.trade_retention;
  m.W2 = city_tile_weight(std::max(pcity->size, 2));
  m.W3 = city_tile_weight(std::max(pcity->size + 1, 3));
  m.S = 2LL * pcity->nscientist + pcity->food_net + 2LL * pcity->ntaxman;
  long long trade = pcity->trade_output;
  // Adding 50 rounds to the nearest whole: 15 trade at 50 percent science gives 8. SCI is then (15
  // + 8) x K / 2 and TAX (15 + 7) x K / 2, half the whole trade plus half the part that goes each
  // way.
  long long sci = (trade * owner->economic.science + 50) / 100;
  m.SCI = player_researches_nothing(owner) ? 0 : (trade + sci) * m.K / 2;
  m.TAX = (trade + trade - sci) * m.K / 2;
  m.SH = city_shield_value(pcity);
  m.F = city_has_impr(pcity, B_FACTORY_2) ? 2 : (city_has_impr(pcity, B_FACTORY) ? 1 : 0);

  city_square_context ctx;
  city_square_context_init(&ctx, pcity);
  int best = 0;
  for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
    for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
      if (city_map_corner(cx, cy)) {
        continue;
      }
      const tile *ptile = city_map_tile(pcity, cx, cy);
      bool worked = city_square_is_worked(pcity, cx, cy);
      if (ptile->terrain == T_OCEAN) {
        m.ocean_squares++;
        m.worked_ocean += worked;
      }
      if (worked) {
        m.worked_shields += city_square_shields_in(&ctx, cx, cy);
        m.worked_roads += (ptile->special & S_ROAD) != 0;
        m.worked_farmland += (ptile->special & S_FARMLAND) != 0;
      } else if (city_tile_free_for_work(pcity, cx, cy)) {
        best = std::max(best, city_tile_value_in(&ctx, cx, cy, 0, 0));
      }
    }
  }
  m.best = best;
  m.pollution_advances = player_flagged_tech_count(owner, TF_POPULATION_POLLUTION_INC);
  m.worst = city_worst_worked_tile_value(pcity);

  long long deficit = 2LL * pcity->size + city_unit_food_upkeep(pcity) - pcity->food_output;
  // Hunger multiplies the worth of the harbour and the supermarket. Size 8 with 1 food of unit
  // upkeep and 14 food produced lacks 3, so D is 4; a city that has scientists or taxmen stays at
  // 1 whatever it lacks.
  m.D = (deficit > 0 && pcity->nscientist == 0 && pcity->ntaxman == 0) ? deficit + 1 : 1;
  m.G = (3LL * pcity->ntaxman + m.TAX + m.worst * pcity->nelvis) / 2;
  return m;
}

// The growth building that lets the city grow past `limit`.
long long growth_building_value(const city *pcity, const city_measures &m, int limit)
{
  long long box = game.foodbox;
  long long size = pcity->size;
  // A city in the happy state that has reached the limit is valued by the food missing from its
  // next full box, half as much again with a granary's effect, instead of by the way still to go.
  if (city_is_happy_state(pcity) && size > limit - 1 && m.S > 0) {
    long long full = box * (size + 1);
    if (city_has_impr_effect(pcity, B_GRANARY)) {
      full = full * 3 / 2;
    }
    return m.W2 * (full - pcity->food_stock);
  }
  // The nearer the city is to the limit, the more the building is worth. With limit 8 and a box of
  // 10, size 8 and an empty stock give 90 / 90 of W2 x S, while size 6 with 20 in stock has (8 - 6
  // + 1) x 9 x 10 - 20 = 250 to fill and gets 90 / 250 of it.
  long long value = m.W2 * m.S * box * (limit + 1);
  long long to_fill = (limit - std::min<long long>(size, limit) + 1)
                          * (std::max<long long>(size, limit) + 1) * box
                      - pcity->food_stock;
  // A stock that already covers the need would give a divisor of zero or less, so the undivided
  // value stands.
  return to_fill > 0 ? value / to_fill : value;
}

// The content citizens of a building whose ruleset advance would make it
// better, when the owner still lacks that advance.
long long content_upgrade_value(const city *pcity, int advance, int best)
{
  if (tech_is_valid(advance) && tech_state_of(city_owner_player(pcity), advance) != TECH_KNOWN) {
    return content_citizens_value(4, pcity, best) - content_citizens_value(3, pcity, best);
  }
  return 0;
}

long long largest_upgrade_value(const city *pcity)
{
  const player *owner = city_owner_player(pcity);
  long long best = 0;
  for (unit *punit : genlist_items<unit>(const_cast<genlist *>(&pcity->supported_units))) {
    int target = unit_type_upgrade_target(owner, punit->type);
    if (target >= 0) {
      best = std::max(best, 8LL * unit_upgrade_gold(owner, punit->type, target));
    }
  }
  return best;
}

long long unruly_units_value(const city *pcity, long long K)
{
  long long value = 0;
  for (unit *punit : genlist_items<unit>(const_cast<genlist *>(&pcity->supported_units))) {
    if (punit->unhappiness > 0) {
      value += 2 * K;
    }
  }
  return value;
}

// The raw values of the buildings (not wonders) the city can build.
void building_raw_values(const city *pcity, const city_measures &m, long long *raw)
{
  const player *owner = city_owner_player(pcity);
  auto C = [&](int n) { return static_cast<long long>(content_citizens_value(n, pcity, m.best)); };
  auto P = [&](int id) {
    return pollution_value(owner, pcity, id, m.worked_shields, m.pollution_advances);
  };
  // Ignoring the advance gives a value to buildings still out of reach; building_wants_player
  // turns those values into research wants, and city_best_building filters them out again with
  // city_impr_buildable.
  auto can = [&](int id) { return city_impr_buildable_ignoring_tech(pcity, id); };
  auto elsewhere = [&](int id) { return player_builds_wonder_elsewhere(pcity, id); };
  bool power_wonder = city_gets_wonder_effect(pcity, B_WONDER_POWER);

  if (can(B_COINAGE)) {
    // Has to be set before the spaceship parts below and the space wonder, which take this figure
    // plus 1.
    raw[B_COINAGE] = 499;
  }
  if (can(B_AQUEDUCT)) {
    raw[B_AQUEDUCT] = growth_building_value(pcity, m, game.aqueduct_size);
  }
  if (can(B_SEWER)) {
    raw[B_SEWER] = growth_building_value(pcity, m, game.sewer_size);
  }
  for (int id : {B_TAX_2, B_TAX_1, B_TAX_3}) {
    if (can(id)) {
      raw[id] = m.G;
    }
  }
  if (!elsewhere(B_WONDER_VETERANS)) {
    // Tried from the third building down, and the loop stops at the first one the city can build
    // now, so at most one of them gets a value.
    for (int id : {B_VETERAN_LAND_3, B_VETERAN_LAND_2, B_VETERAN_LAND}) {
      if (city_impr_buildable(pcity, id)) {
        raw[id] = veteran_value(owner);
        break;
      }
    }
  }
  if (can(B_CATHEDRAL)
      && (impr_variant_of(B_WONDER_CATHEDRAL) == 1 || !elsewhere(B_WONDER_CATHEDRAL))) {
    raw[B_CATHEDRAL] = C(content_effect_cathedral(pcity));
  } else {
    raw[B_CATHEDRAL] = content_upgrade_value(pcity, game.cathedral_plus, m.best);
  }
  if (can(B_COLOSSEUM)) {
    raw[B_COLOSSEUM] = C(content_effect_colosseum(pcity));
  } else {
    raw[B_COLOSSEUM] = content_upgrade_value(pcity, game.colosseum_plus, m.best);
  }
  for (int id : {B_CITY_WALLS, B_COAST_DEFENSE}) {
    if (can(id)) {
      raw[id] = 40;
    }
  }
  for (int id : {B_AIR_DEFENSE, B_MISSILE_DEFENSE}) {
    if (can(id)) {
      raw[id] = 50;
    }
  }
  if (can(B_COURTHOUSE)) {
    raw[B_COURTHOUSE] = government_has_corruption(city_government(pcity))
                            ? m.K * pcity->corruption / 2
                            : C(1);
  }
  if (can(B_FACTORY)) {
    raw[B_FACTORY] = P(B_FACTORY) + m.SH / 2;
  }
  if (can(B_GRANARY)
      && (impr_variant_of(B_WONDER_GRANARY) != 0 || !elsewhere(B_WONDER_GRANARY))) {
    raw[B_GRANARY] = m.W3 * pcity->food_net;
  }
  // The mean of the ocean squares present and those worked now: 10 and 4 count as 7, so unused sea
  // counts half.
  long long ocean = (m.ocean_squares + m.worked_ocean) / 2;
  if (can(B_HARBOUR)) {
    raw[B_HARBOUR] = ocean * m.W2 * m.D;
  }
  if (can(B_OFFSHORE)) {
    raw[B_OFFSHORE] = ocean * 17;
  }
  if (can(B_POWER_RIVER) && !elsewhere(B_WONDER_POWER)) {
    // Without a factory F is 0 and the plant gains no shields; with both factories and SH of 340
    // it adds 2 x 340 / 4 = 170.
    raw[B_POWER_RIVER] = P(B_POWER_RIVER) + m.F * m.SH / 4;
  }
  for (int id : {B_SCIENCE_1, B_SCIENCE_2}) {
    if (can(id)) {
      raw[id] = m.SCI / 2;
    }
  }
  if (can(B_FACTORY_2)) {
    bool powered = city_has_impr(pcity, B_POWER_RIVER) || city_has_impr(pcity, B_POWER_PLANT)
                   || city_has_impr(pcity, B_POWER_PLANT_2) || power_wonder;
    raw[B_FACTORY_2] = P(B_FACTORY_2) + (powered ? m.SH * 3 / 4 : m.SH / 2);
  }
  for (int id : {B_POWER_PLANT, B_POWER_PLANT_2}) {
    if (can(id)) {
      raw[id] = P(id) + m.F * m.SH / 4;
    }
  }
  if (can(B_SCIENCE_3) && !elsewhere(B_WONDER_SCIENCE_3)) {
    raw[B_SCIENCE_3] = m.SCI / 2;
  }
  if (game.spacerace) {
    const spaceship &ship = owner->spaceship;
    const struct {
      int id;
      bool room;
    } parts[] = {{B_SPACE_COMPONENT, ship.components <= 15},
                 {B_SPACE_MODULE, ship.modules <= 11},
                 {B_SPACE_STRUCTURAL, ship.structurals <= 31}};
    // The limits leave room for a last part: 15 components still admit a sixteenth. A part with
    // room beats coinage by 1 in raw value.
    for (const auto &part : parts) {
      if (can(part.id) && part.room) {
        raw[part.id] = raw[B_COINAGE] + 1;
      }
    }
  }
  if (can(B_SUPERHIGHWAY)) {
    raw[B_SUPERHIGHWAY] = m.K * m.worked_roads;
  }
  if (can(B_SUPERMARKET) && tech_flag_known_by(owner, TF_FARMLAND)) {
    raw[B_SUPERMARKET] = m.worked_farmland * m.W2 * m.D;
  }
  if (can(B_TEMPLE)) {
    raw[B_TEMPLE] = C(content_effect_temple(pcity));
  }
  for (int id : {B_NO_POP_POLLUTION, B_RECYCLING}) {
    if (can(id)) {
      raw[id] = P(id);
    }
  }
}

long long temple_wonder_value(const city *pcity, long long best)
{
  auto C = [&](int n) { return static_cast<long long>(content_citizens_value(n, pcity, best)); };
  bool knows_plus = tech_state_of(city_owner_player(pcity), game.temple_plus) == TECH_KNOWN;
  // With no entertainers and no disorder C(n) is 16n, which shows the cases: a city with a temple
  // gets 32 once the advance is known and 64 - 16 + 32 - 16 = 64 before, a city without one 0 or
  // 32.
  if (city_has_impr(pcity, B_TEMPLE)) {
    return knows_plus ? C(2) : C(4) - C(1) + C(2) - C(1);
  }
  return knows_plus ? 0 : 2 * (C(2) - C(1));
}

// coinage is the raw value building_raw_values gave B_COINAGE, so the buildings must have been
// valued before. A wonder without a case here gets 0, and the wants of several others are later
// replaced by sums over the player's cities.
long long wonder_raw_value(const city *pcity, const city_measures &m, int id, long long coinage)
{
  const player *owner = city_owner_player(pcity);
  auto C = [&](int n) { return static_cast<long long>(content_citizens_value(n, pcity, m.best)); };
  long long size = pcity->size;
  switch (id) {
  case B_WONDER_SPACE:
    return game.spacerace ? coinage + 1 : 0;
  case B_WONDER_UPKEEP: {
    long long value = 0;
    for (int other = 0; other < B_LAST; other++) {
      if (city_has_impr(pcity, other) && impr_types[other].upkeep == 1) {
        value += m.K;
      }
    }
    return value;
  }
  case B_WONDER_TRADE:
    return m.K * (size + 1);
  case B_WONDER_SCIENCE:
  case B_WONDER_SCIENCE_3:
    if (id == B_WONDER_SCIENCE_3 && city_has_impr(pcity, B_SCIENCE_3)) {
      return 0;
    }
    return m.SCI / 2;
  case B_WONDER_CONTENT:
    return C(1);
  case B_WONDER_ADVANCES:
    return (game.techlevel + 2LL * research_points_needed(owner) - owner->research.researched)
           * m.K / 24;
  case B_WONDER_LIBRARY: {
    long long players = game.nplayers;
    if (players <= 0) {
      return 0;
    }
    // With 6 players, 100 points needed and a freecost of 50 this is 4 x 5000 x K / 600, about 33
    // K; with 2 players it is 0.
    return (players - 2) * (static_cast<long long>(research_points_needed(owner))
                            * (100 - game.freecost))
           * m.K / (players * 100);
  }
  case B_WONDER_WALLS:
    return city_has_walls_effect(pcity) ? 0 : 1;
  case B_WONDER_HAPPY:
    // Covers the second and third citizen. The first is worth what B_WONDER_CONTENT gets, whose
    // summed wants building_wants_player adds to this one.
    return C(3) - C(1);
  case B_WONDER_POWER:
    if (city_has_impr(pcity, B_POWER_RIVER) || city_has_impr(pcity, B_POWER_PLANT)) {
      return 0;
    }
    return pollution_value(owner, pcity, B_WONDER_POWER, m.worked_shields, m.pollution_advances)
           + (city_has_impr(pcity, B_POWER_PLANT_2) ? 0 : m.F * m.SH / 4);
  case B_WONDER_SCIENCE_2:
    return m.SCI;
  case B_WONDER_CONTENT_2:
    return C(2);
  case B_WONDER_SHIELD:
    return 17 * (size + 1);
  case B_WONDER_UPGRADE:
    return largest_upgrade_value(pcity);
  case B_WONDER_CATHEDRAL: {
    bool has_cathedral = city_has_impr(pcity, B_CATHEDRAL);
    int variant = impr_variant_of(B_WONDER_CATHEDRAL);
    if ((variant == 0 && !has_cathedral) || (variant == 1 && has_cathedral)) {
      return C(content_effect_cathedral(pcity));
    }
    return 0;
  }
  case B_WONDER_TEMPLE:
    return temple_wonder_value(pcity, m.best);
  case B_WONDER_GRANARY:
    if (impr_variant_of(B_WONDER_GRANARY) == 0 && !city_has_impr(pcity, B_GRANARY)) {
      return m.W2 * pcity->food_net;
    }
    return 0;
  case B_WONDER_NO_UNHAPPY:
    return C(pcity->size);
  case B_WONDER_VETERANS:
    return veteran_value(owner);
  case B_WONDER_POLICE:
    return unruly_units_value(pcity, m.K);
  default:
    return 0;
  }
}

int want_from_raw(const city *pcity, int id, long long raw)
{
  // Upkeep, in trade terms, comes off before the division; wonders skip it and the 17 / 24
  // weighting. A building with 608 raw, upkeep 1 and a retention of 8 at cost 60 wants 600 x 100 x
  // 17 / 24 / 60 = 708. A negative result is kept, and the player's sums pass over it.
  int cost = impr_types[id].build_cost;
  if (cost <= 0) {
    return 0;
  }
  bool wonder = impr_is_wonder(id);
  if (!wonder) {
    raw -= static_cast<long long>(impr_upkeep_in_city(pcity, id)) * pcity->ai.trade_retention;
  }
  raw *= 100;
  if (!wonder) {
    raw = raw * BUILDING_SHIELD_WEIGHT / 24;
  }
  return clamp_to_int(raw / cost);
}


}  // namespace

int content_citizens_value(int n, const city *pcity, int per_entertainer)
{
  const int *unhappy = pcity->citizens_unhappy;
  const int *content = pcity->citizens_content;
  long long sad = std::max(0, unhappy[0] + unhappy[3] - unhappy[2]);
  long long bored = content[CITY_MOOD_FINAL] + std::max(0, content[0] - content[1]);
  long long left = std::max(0, n);
  long long value = 0;
  // The n citizens are spent in order: on entertainers, then on unhappy citizens, then on the
  // rest. With 1 entertainer at 30, 2 unhappy and n of 4 that is 30 + 32 + 16 = 78.
  long long freed = std::min<long long>(left, std::max(0, pcity->nelvis));
  value += freed * per_entertainer;
  left -= freed;
  long long calmed = std::min(left, sad);
  value += calmed * CONTENT_CITIZEN_VALUE;
  left -= calmed;
  // Disorder adds the citizens still unhappy and the bored: with 3 bored and none left unhappy, 48
  // more.
  if (city_is_in_disorder_state(pcity)) {
    value += CONTENT_CITIZEN_VALUE * (bored + sad - calmed);
  }
  value += CONTENT_CITIZEN_VALUE * left;
  return clamp_to_int(value);
}

int pollution_improvement_value(const player *pplayer, const city *pcity, int id)
{
  return clamp_to_int(
      pollution_value(pplayer, pcity, id, worked_square_shields(pcity),
                      player_flagged_tech_count(pplayer, TF_POPULATION_POLLUTION_INC)));
}

void ai_eval_buildings(city *pcity)
{
  city_measures m = city_measures_get(pcity);
  long long raw[B_LAST] = {};
  building_raw_values(pcity, m, raw);
  for (int id = 0; id < B_LAST; id++) {
    // Done after the buildings because the space wonder builds on the raw value of coinage. A
    // wonder that fails one of these tests keeps 0.
    if (impr_is_wonder(id) && city_impr_buildable_ignoring_tech(pcity, id)
        && !wonder_outdated_for(id) && impr_allowed_by_player_count(id)) {
      raw[id] = wonder_raw_value(pcity, m, id, raw[B_COINAGE]);
    }
  }
  for (int id = 0; id < B_LAST; id++) {
    pcity->ai.improvement_want[id] = want_from_raw(pcity, id, raw[id]);
  }
}

void building_wants_player(player *pplayer)
{
  long long sums[B_LAST] = {};
  // Cleared even for a player without cities. Wants that other code adds to tech_want must come
  // after this call or they are lost.
  std::fill(std::begin(pplayer->ai.tech_want), std::end(pplayer->ai.tech_want), 0);
  if (genlist_count(&pplayer->cities) == 0) {
    return; // no building is wanted anywhere
  }
  const government *gov = player_government(pplayer);
  bool palace_wanted = !player_capital_city(pplayer) && government_has_corruption(gov);

  long long palace = 0;
  int best_upgrade = 0;
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    ai_eval_buildings(pcity);
    if (palace_wanted) {
      palace += 8LL * pcity->corruption;
    }
    for (int id = 0; id < B_LAST; id++) {
      // Negative wants are skipped, so a city the building would harm does not cancel what others
      // gain.
      if (pcity->ai.improvement_want[id] > 0) {
        sums[id] += pcity->ai.improvement_want[id];
      }
    }
    best_upgrade = std::max(best_upgrade, pcity->ai.improvement_want[B_WONDER_UPGRADE]);
  }

  long long sea = 0;
  for (unit *punit : genlist_items<unit>(&pplayer->units)) {
    const unit_type *ptype = unit_type_at(punit->type);
    if (unit_type_is_sea(punit->type) && ptype->move_rate > 0) {
      sea += static_cast<long long>(ptype->build_cost) * 6 / ptype->move_rate;
    }
  }
  long long sea_cost = impr_types[B_WONDER_SEA_MOVES_2].build_cost;
  // Joins the factor 100 per cost and the 17 / 24 shield weight in one step: a sum of 60 at cost
  // 300 gives 14.
  int sea_want = sea_cost > 0 ? clamp_to_int(sea * 1700 / (sea_cost * 24)) : 0;

  if (pplayer->government != game.initial_government
      && pplayer->government != game.anarchy_government) {
    for (int id = 0; id < B_LAST; id++) {
      int tech = impr_types[id].tech_req;
      if (tech >= 0 && tech < A_LAST && tech_state_of(pplayer, tech) != TECH_KNOWN) {
        pplayer->ai.tech_want[tech] = clamp_to_int(pplayer->ai.tech_want[tech] + sums[id]);
      }
    }
    int bonus = game.bonus_tech;
    if (bonus >= 0 && bonus < A_LAST && game.tech_holder_counts[bonus] == 0) {
      pplayer->ai.tech_want[bonus] = clamp_to_int(2LL * pplayer->ai.tech_want[bonus]);
    }
  }

  // One of these is valued for the whole player wherever it stands, so a city's own want gives way
  // to the sum over the cities.
  static const int player_wide[] = {B_WONDER_WALLS,     B_WONDER_POWER,    B_WONDER_CONTENT_2,
                                    B_WONDER_CATHEDRAL, B_WONDER_TEMPLE,   B_WONDER_GRANARY,
                                    B_WONDER_SCIENCE_3, B_WONDER_VETERANS, B_WONDER_POLICE,
                                    B_WONDER_UPKEEP,    B_WONDER_CONTENT};
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    int *want = pcity->ai.improvement_want;
    want[B_WONDER_SEA_MOVES_2] = sea_want;
    want[B_WONDER_HAPPY] = clamp_to_int(want[B_WONDER_HAPPY] + sums[B_WONDER_CONTENT]);
    for (int id : player_wide) {
      want[id] = clamp_to_int(sums[id]);
    }
    want[B_WONDER_UPGRADE] = best_upgrade;
    want[B_CAPITAL] = clamp_to_int(palace);
  }

  // A city that builds a wonder keeps to wonders: its stock would suffer
  // from a change of class.
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    if (!city_builds_wonder(pcity)) {
      continue;
    }
    for (int id = 0; id < B_LAST; id++) {
      if (impr_is_wonder(id)) {
        // Has to follow the loop above, which would overwrite the bonus. A stock of 120 lifts
        // wonders by 60, even those whose want was 0; city_best_building still checks that they
        // can be built.
        pcity->ai.improvement_want[id] =
            clamp_to_int(pcity->ai.improvement_want[id] + pcity->shield_stock / 2LL);
      }
    }
  }
}

namespace {

int role_unit_food_upkeep(const city *pcity, int type)
{
  return unit_type_food_upkeep(type, city_government(pcity));
}

// Settlers or founders of the flag, by the city's want of them; a negative
// want asks for a boat as well.
void settler_role_choice(player *pplayer, city *pcity, int flag, int want, int type,
                         build_choice *choice)
{
  // The sign of the want chooses the route, and 0 leaves the choice untouched. For a negative want
  // the unit type is filled in before ferryboat_build_choice receives the choice.
  if (want > 0) {
    choice->want = want;
    choice->type = CHOICE_UNIT;
    role_unit_choose(pplayer, pcity, choice, flag, want);
  } else if (want < 0) {
    choice->want = -want;
    choice->type = CHOICE_UNIT;
    choice->choice = type;
    ferryboat_build_choice(pplayer, pcity, choice);
  }
}

// The caravans of the city's continent already helping: units, and cities
// that nearly have one.
int caravans_on_continent(const player *pplayer, int continent)
{
  int count = 0;
  for (unit *punit : genlist_items<unit>(const_cast<genlist *>(&pplayer->units))) {
    if (unit_has_flag(punit, F_CARAVAN) && tile_continent_at(punit->x, punit->y) == continent) {
      count++;
    }
  }
  for (city *pcity : genlist_items<city>(const_cast<genlist *>(&pplayer->cities))) {
    if (pcity->is_building_unit && unit_type_has_flag(pcity->currently_building, F_CARAVAN)
        && pcity->shield_stock >= 50 && tile_continent_at(pcity->x, pcity->y) == continent) {
      count++;
    }
  }
  return count;
}

void caravan_choice(player *pplayer, city *pcity, build_choice *choice)
{
  if (role_unit_count(F_CARAVAN) == 0) {
    return;
  }
  int continent = tile_continent_at(pcity->x, pcity->y);
  long long helpers = caravans_on_continent(pplayer, continent);
  int best_caravan = role_unit_best_for_city(pcity, F_CARAVAN);
  int moves = best_caravan != U_LAST ? unit_type_at(best_caravan)->move_rate : 3;
  moves = std::max(moves, 1);
  int first_caravan = role_unit_at(F_CARAVAN, 0);
  for (city *wonder_city : genlist_items<city>(&pplayer->cities)) {
    // A wonder is passed over when the helpers, at 50 shields each, cover what it lacks: 140
    // remaining is met by 3 of them.
    if (wonder_city == pcity || !city_builds_wonder(wonder_city)
        || tile_continent_at(wonder_city->x, wonder_city->y) != continent
        || city_production_remaining(wonder_city) <= 50 * helpers) {
      continue;
    }
    // gain is this city's own want for that wonder, and the journey costs 8 x distance / moves:
    // distance 12 at 3 moves takes off 32.
    long long gain = pcity->ai.improvement_want[wonder_city->currently_building];
    long long loss = 8LL * pcity->ai.wonder_distance / moves;
    if (!city_unit_buildable_now(pcity, first_caravan)) {
      int tech = unit_type_at(first_caravan)->tech_req;
      if (tech >= 0 && tech < A_LAST) {
        pplayer->ai.tech_want[tech] = clamp_to_int(pplayer->ai.tech_want[tech] + gain - loss);
      }
    } else if (gain - loss > choice->want) {
      choice->want = clamp_to_int(gain - loss);
      choice->type = CHOICE_UNIT;
      role_unit_choose(pplayer, pcity, choice, F_CARAVAN, clamp_to_int(loss / 2));
    }
  }
}

bool wonder_allowed(const city *pcity, int id, int cities, long long reach_sum,
                    long long danger_sum)
{
  // A city with half the wonder's cost in stock may go on whatever the danger. Otherwise the last
  // two tests compare the city with the averages, multiplied out to avoid a division: with 4
  // cities and a reach sum of 20 it needs a reach of at least 5.
  if (city_builds_wonder(pcity) && pcity->shield_stock >= impr_types[id].build_cost / 2) {
    return true;
  }
  return city_other_wonder_in_progress(pcity) == 0 && pcity->ai.grave_danger == 0
         && static_cast<long long>(cities) * pcity->ai.caravan_reach >= reach_sum
         && danger_sum >= static_cast<long long>(cities) * pcity->ai.city_danger;
}

}  // namespace

void advisor_domestic_build_choice(player *pplayer, city *pcity, build_choice *choice)
{
  *choice = {B_LAST, 0, CHOICE_BUILDING};
  // The proposals come in turn, and a later one has to exceed the want of an earlier one to
  // replace it. A settler or founder must eat strictly less than spare_food to be proposed.
  int spare_food = 2 * pcity->nscientist + pcity->food_net + 2 * pcity->ntaxman;

  int settler = role_unit_best_for_city(pcity, F_SETTLERS);
  if (settler != U_LAST && role_unit_food_upkeep(pcity, settler) < spare_food) {
    settler_role_choice(pplayer, pcity, F_SETTLERS, pcity->ai.settler_want, settler, choice);
  }
  // Founders are looked at separately when the settler type cannot found cities itself. A negative
  // want competes by its size, so -60 beats a settler want of 50.
  if (settler == U_LAST || !unit_type_has_flag(settler, F_CITIES)) {
    int founder = role_unit_best_for_city(pcity, F_CITIES);
    int want = pcity->ai.founder_want;
    if (founder != U_LAST && role_unit_food_upkeep(pcity, founder) < spare_food
        && (want > choice->want || want < -choice->want)) {
      settler_role_choice(pplayer, pcity, F_CITIES, want, founder, choice);
    }
  }
  caravan_choice(pplayer, pcity, choice);

  build_choice building;
  city_best_building(pcity, &building);
  if (building.want > choice->want) {
    *choice = building;
    choice->type = CHOICE_BUILDING;
  }

  if (choice->want == 0) {
    for (int flag : {F_CARAVAN, F_DIPLOMAT}) {
      int type = role_unit_best_for_city(pcity, flag);
      if (type != U_LAST) {
        *choice = {type, 1, CHOICE_UNIT};
        break;
      }
    }
  }
  choice->want = std::min(choice->want, BUILDING_WANT_CAP);
}

void city_best_building(city *pcity, build_choice *choice)
{
  const player *owner = city_owner_player(pcity);
  // The city itself is part of both sums, so a lone city meets the averages exactly and is not
  // barred from wonders by them.
  int cities = 0;
  long long reach_sum = 0, danger_sum = 0;
  for (city *other : genlist_items<city>(const_cast<genlist *>(&owner->cities))) {
    cities++;
    reach_sum += other->ai.caravan_reach;
    danger_sum += other->ai.city_danger;
  }
  *choice = {B_LAST, 0, CHOICE_BUILDING};
  for (int id = 0; id < B_LAST; id++) {
    int want = pcity->ai.improvement_want[id];
    // Wants of 0 or less never win, since the bar starts at 0, and a tie keeps the lower id.
    if (want <= choice->want || !city_impr_buildable(pcity, id)) {
      continue;
    }
    if (impr_is_wonder(id) && !wonder_allowed(pcity, id, cities, reach_sum, danger_sum)) {
      continue;
    }
    *choice = {id, want, CHOICE_BUILDING};
  }
}
