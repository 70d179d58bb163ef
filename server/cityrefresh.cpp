/*
 * Works out a city's derived numbers from scratch, as a fixed chain of steps in city_recompute
 * that hand their results on through the city itself. Worked squares and trade routes give the raw
 * outputs, trade less corruption is split by the owner's rates, building percentages raise the
 * sums, and the moods then pass through five stages, each built on the one before. Later steps
 * read what earlier ones stored, so the order of the calls matters. Corruption depends on the
 * distance to the capital, which is remembered for each player to spare a search for every city.
 */
#include "cityrefresh.h"


#include "city.h"
#include "citytools.h"
#include "connection.h"
#include "game.h"
#include "government.h"
#include "idex.h"
#include "map.h"
#include "player.h"
#include "shared.h"
#include "tech.h"
#include "unit.h"
#include "unittools.h"
#include "unittype.h"

namespace {

// Both the cap on the distance and the distance used without a capital, so having none costs as
// much as lying 36 or more squares away from it.
constexpr int NO_CAPITAL_DISTANCE = 36;
constexpr int UNIT_NEAR_CITY_DISTANCE = 3;

struct capital_memo {
  int city_id;        // 0: none found
  unsigned pass;      // the pass in which "none" was found
};

capital_memo capital_memos[MAX_NUM_PLAYERS];
unsigned capital_pass_counter;
unsigned capital_pass; // 0 outside a pass
int capital_pass_depth; // passes nest: a refresh of all cities within a turn

bool owner_knows(const city *pcity, int tech)
{
  return tech_state_of(city_owner_player(pcity), tech) == TECH_KNOWN;
}

// One citizen from one mood to another at a stage, when there is one.
bool citizen_move(int *from, int *to)
{
  if (*from <= 0) {
    return false;
  }
  (*from)--;
  (*to)++;
  return true;
}

// Starts a stage with the result of the stage before, so to must be at least 1 and that earlier
// stage must be finished.
void mood_copy(city *pcity, int to)
{
  pcity->citizens_happy[to] = pcity->citizens_happy[to - 1];
  pcity->citizens_content[to] = pcity->citizens_content[to - 1];
  pcity->citizens_unhappy[to] = pcity->citizens_unhappy[to - 1];
}

int capital_distance(const city *pcity, int cap)
{
  const city *capital = capital_cache_lookup(city_owner_player(pcity));
  if (!capital) {
    return cap;
  }
  int d = map_manhattan_dist(pcity->x, pcity->y, capital->x, capital->y);
  return d < cap ? d : cap;
}

// Adds up the worked squares, then the routes. Corruption is taken on both together, so the routes
// have to be in the sum before it is worked out.
void city_tile_outputs(city *pcity)
{
  city_square_context ctx;
  city_square_context_init(&ctx, pcity);
  int food = 0;
  int shields = 0;
  int trade = 0;
  for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
    for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
      if (!city_square_is_worked(pcity, cx, cy)) {
        continue;
      }
      int square_food;
      int square_shields;
      int square_trade;
      city_square_outputs_in(&ctx, cx, cy, &square_food, &square_shields, &square_trade);
      food += square_food;
      shields += square_shields;
      trade += square_trade;
    }
  }
  pcity->food_output = food;
  pcity->shield_output = shields;
  pcity->shield_net = 0;
  pcity->trade_from_squares = trade;
  pcity->food_net = clamp_to_int(food - 2LL * pcity->size);
  for (int i = 0; i < NUM_TRADEROUTES; i++) {
    int partner_id = pcity->traderoute[i];
    const city *partner = partner_id ? city_lookup_id(partner_id) : nullptr;
    pcity->route_values[i] = partner ? trade_route_value(pcity, partner) : 0;
    trade += pcity->route_values[i];
  }
  pcity->corruption = city_corruption_amount(pcity, trade);
  // What is left of 12 points of trade after corruption: a loss of 3 stores 9, and 12 means no
  // loss.
  pcity->ai.trade_retention = 12 - city_corruption_amount(pcity, 12);
  pcity->trade_output = trade - pcity->corruption;
}

// Stage 0: specialists are left out of the moods, and citizens beyond the owner's base count start
// unhappy. With size 8, a base of 4 and 1 specialist, content is 4 - 1 = 3 and unhappy is 8 - 1 -
// 3 = 4.
void city_base_content(city *pcity)
{
  int specialists = city_specialist_count(pcity);
  int base = city_base_content_count(city_owner_player(pcity));
  int content = (pcity->size < base ? pcity->size : base) - specialists;
  if (content < 0) {
    content = 0;
  }
  int unhappy = pcity->size - specialists - content;
  pcity->citizens_happy[0] = 0;
  pcity->citizens_content[0] = content;
  pcity->citizens_unhappy[0] = unhappy < 0 ? 0 : unhappy;
}

// One point to the sum whose accumulator has reached 100.
void trade_point_give(int *acc, int *sum, int *trade)
{
  if (*acc >= 100 && *trade > 0) {
    (*sum)++;
    *acc -= 100;
    (*trade)--;
  }
}

// Deals the trade out point by point: each round adds the rates to three accumulators, and one
// that reaches 100 earns a point, so no point is lost to rounding. With trade 5 and rates of 50
// tax, 30 science and 20 luxury, tax earns in rounds 2, 4 and 6, science in round 4 and luxury in
// round 5, giving 3, 1 and 1.
void city_split_trade(city *pcity)
{
  const player *owner = city_owner_player(pcity);
  int lux_rate = owner->economic.luxury;
  int sci_rate = owner->economic.science;
  bool anarchy = owner->government == game.anarchy_government;
  int luxury = 0;
  int tax = 0;
  int science = 0;
  int lux_acc = 0;
  int tax_acc = 0;
  int sci_acc = 0;
  int trade = pcity->trade_output;
  while (trade > 0) {
    if (anarchy) {
      lux_acc += 100;
    } else {
      lux_acc += lux_rate;
      sci_acc += sci_rate;
      tax_acc += 100 - lux_rate - sci_rate;
    }
    // Tax is served first and luxury last, so when the last point is contested it is luxury that
    // goes without.
    trade_point_give(&tax_acc, &tax, &trade);
    trade_point_give(&sci_acc, &science, &trade);
    trade_point_give(&lux_acc, &luxury, &trade);
  }
  // Specialists add to the sums after the split, so corruption does not touch their yield, but
  // city_apply_bonuses still raises it.
  pcity->luxury_sum = luxury + 2 * pcity->nelvis;
  pcity->science_sum = science + 3 * pcity->nscientist;
  pcity->tax_sum = tax + 3 * pcity->ntaxman;
}

int percent_of(int value, int percent)
{
  return clamp_to_int(static_cast<long long>(value) * percent / 100);
}

void city_apply_bonuses(city *pcity)
{
  int tax_pct = city_tax_factor(pcity);
  int sci_pct = city_science_factor(pcity);
  int shield_pct = city_shield_factor(pcity);
  pcity->shield_output = percent_of(pcity->shield_output, shield_pct);
  // The surplus starts as the whole raised output; city_unit_effects takes the units' upkeep off
  // it later.
  pcity->shield_net = pcity->shield_output;
  pcity->luxury_sum = percent_of(pcity->luxury_sum, tax_pct);
  pcity->tax_sum = percent_of(pcity->tax_sum, tax_pct);
  pcity->science_sum = percent_of(pcity->science_sum, sci_pct);
}

// Needs the shield output already raised by the bonuses. The first 20 points are free: 60 shields
// with B_POWER_PLANT count 30, size 12 with 2 flagged advances adds 12 * 2 / 4 = 6, and 36 - 20
// leaves 16.
int city_pollution_amount(const city *pcity)
{
  long long p = pcity->shield_output;
  if (city_has_impr(pcity, B_RECYCLING)) {
    p /= 3;
  } else if (city_has_impr(pcity, B_POWER_RIVER) || city_has_impr(pcity, B_POWER_PLANT)
             || city_gets_wonder_effect(pcity, B_WONDER_POWER)) {
    p /= 2;
  }
  if (!city_has_impr(pcity, B_NO_POP_POLLUTION)) {
    int advances = player_flagged_tech_count(city_owner_player(pcity),
                                             TF_POPULATION_POLLUTION_INC);
    p += static_cast<long long>(pcity->size) * advances / 4;
  }
  return p > 20 ? clamp_to_int(p - 20) : 0;
}

// Stage 1: making a content citizen happy costs 2 luxury, an unhappy one 4, and a rest of 2 or 3
// turns one unhappy citizen content. With 7 luxury, 2 content and 3 unhappy, 4 points make both
// content citizens happy and the other 3 calm one unhappy citizen, which leaves 2 happy, 1 content
// and 2 unhappy.
void city_make_happy_by_luxury(city *pcity)
{
  mood_copy(pcity, 1);
  int &happy = pcity->citizens_happy[1];
  int &content = pcity->citizens_content[1];
  int &unhappy = pcity->citizens_unhappy[1];
  int luxury = pcity->luxury_sum;
  while (luxury >= 2 && citizen_move(&content, &happy)) {
    luxury -= 2;
  }
  while (luxury >= 4 && citizen_move(&unhappy, &happy)) {
    luxury -= 4;
  }
  if (luxury >= 2) {
    citizen_move(&unhappy, &content);
  }
}

void city_content_by_buildings(city *pcity)
{
  mood_copy(pcity, 2);
  long long made_content = 0;
  if (city_has_impr(pcity, B_TEMPLE)) {
    made_content = content_effect_temple(pcity);
  }
  if (city_has_impr(pcity, B_COURTHOUSE) && city_government(pcity)->corruption_level == 0) {
    made_content++;
  }
  if (city_has_impr(pcity, B_COLOSSEUM)) {
    made_content += content_effect_colosseum(pcity);
  }
  if (city_has_impr_effect(pcity, B_CATHEDRAL)) {
    made_content += content_effect_cathedral(pcity);
  }
  for (; made_content > 0; made_content--) {
    if (!citizen_move(&pcity->citizens_unhappy[2], &pcity->citizens_content[2])) {
      break;
    }
  }
}

// In stage 3: content citizens first, then two points per happy citizen,
// and a last odd point turns a happy citizen content.
void citizens_make_unhappy(city *pcity, int n)
{
  int &happy = pcity->citizens_happy[3];
  int &content = pcity->citizens_content[3];
  int &unhappy = pcity->citizens_unhappy[3];
  while (n > 0 && citizen_move(&content, &unhappy)) {
    n--;
  }
  while (n >= 2 && citizen_move(&happy, &unhappy)) {
    n -= 2;
  }
  // A rest above 1 means that no happy citizen is left, and the move does nothing. With n 4, 1
  // content and 2 happy, one of each turns unhappy and the last point makes the other happy
  // citizen content.
  if (n > 0) {
    citizen_move(&happy, &content);
  }
}

// What the units may still cost without charge. The whole supported list shares one allowance, so
// units early in the list use it up first.
struct free_upkeep {
  int unhappy;
  int shield;
  int food;
  int gold;
};

void city_martial_law(city *pcity, const government *gov)
{
  if (gov->martial_law_max <= 0) {
    return;
  }
  int count = 0;
  for (const unit *punit : genlist_items<unit>(&map_tile_at(pcity->x, pcity->y)->units)) {
    if (count >= gov->martial_law_max) {
      break;
    }
    if (punit->owner == pcity->owner && unit_is_military(punit)) {
      count++;
    }
  }
  long long quieted = static_cast<long long>(count) * gov->martial_law_per;
  for (; quieted > 0; quieted--) {
    if (!citizen_move(&pcity->citizens_unhappy[3], &pcity->citizens_content[3])) {
      break;
    }
  }
}

// What the unit costs beyond the free allowance; the allowance shrinks.
int upkeep_beyond_free(int *free, int cost)
{
  reduce_by_common_minimum(free, &cost);
  return cost;
}

void unit_upkeep_apply(city *pcity, unit *punit, const government *gov, free_upkeep *free,
                       bool police_variant_1)
{
  int type = punit->type;
  int unhappy = unit_type_unhappy_upkeep(type, gov);
  // Kept so that the unit is sent only when one of its costs has changed, not on every refresh.
  int before[4] = {punit->unhappiness, punit->upkeep, punit->upkeep_food, punit->upkeep_gold};
  if (unhappy > 0 && !unit_is_aggressive(punit)) {
    unhappy = unit_has_flag(punit, F_FIELDUNIT) ? 1 : 0;
  }
  if (police_variant_1 && unhappy > 0) {
    unhappy--;
  }
  punit->unhappiness = upkeep_beyond_free(&free->unhappy, unhappy);
  if (punit->unhappiness > 0) {
    citizens_make_unhappy(pcity, punit->unhappiness);
  }
  punit->upkeep = upkeep_beyond_free(&free->shield, unit_type_shield_upkeep(type, gov));
  pcity->shield_net = clamp_to_int(static_cast<long long>(pcity->shield_net) - punit->upkeep);
  punit->upkeep_food = upkeep_beyond_free(&free->food, unit_type_food_upkeep(type, gov));
  pcity->food_net = clamp_to_int(static_cast<long long>(pcity->food_net) - punit->upkeep_food);
  punit->upkeep_gold = upkeep_beyond_free(&free->gold, unit_type_gold_upkeep(type, gov));
  if (before[0] != punit->unhappiness || before[1] != punit->upkeep
      || before[2] != punit->upkeep_food || before[3] != punit->upkeep_gold) {
    unit_info_send(nullptr, punit);
  }
}

// Stage 3. Martial law comes before the supported units, so it cannot quiet the unhappiness they
// are about to cause.
void city_unit_effects(city *pcity)
{
  mood_copy(pcity, 3);
  const government *gov = city_government(pcity);
  bool police = city_has_impr_effect(pcity, B_POLICE);
  int police_variant = impr_variant_of(B_WONDER_POLICE);
  free_upkeep free = {
    city_free_unhappy_units(pcity, gov), city_free_shield_units(pcity, gov),
    city_free_food_units(pcity, gov), city_free_gold_units(pcity, gov),
  };
  // In variant 0 the police effect widens the shared allowance; in variant 1 it takes 1 off each
  // unit's unhappiness instead, before the allowance is used.
  if (police && police_variant == 0) {
    free.unhappy = clamp_to_int(static_cast<long long>(free.unhappy) + gov->unit_unhappy_factor);
  }
  city_martial_law(pcity, gov);
  for (unit *punit : genlist_items<unit>(&pcity->supported_units)) {
    unit_upkeep_apply(pcity, punit, gov, &free, police && police_variant == 1);
  }
}

// Stage 4: what B_WONDER_HAPPY cannot spend on content citizens is carried over to calm unhappy
// ones. With the wonder in this city and 1 content citizen, 1 turns happy and 2 are carried;
// B_WONDER_CONTENT_2 makes that 4, so up to 4 unhappy citizens turn content.
void city_content_by_wonders(city *pcity)
{
  mood_copy(pcity, 4);
  int &happy = pcity->citizens_happy[4];
  int &content = pcity->citizens_content[4];
  int &unhappy = pcity->citizens_unhappy[4];
  int carried = 0;
  if (city_gets_wonder_effect(pcity, B_WONDER_HAPPY)) {
    carried = city_has_impr(pcity, B_WONDER_HAPPY) ? 3 : 1;
    while (carried > 0 && citizen_move(&content, &happy)) {
      carried--;
    }
  }
  if (city_gets_wonder_effect(pcity, B_WONDER_CONTENT_2)) {
    carried += 2;
  }
  if (city_gets_wonder_effect(pcity, B_WONDER_CONTENT)) {
    carried++;
  }
  while (carried > 0 && citizen_move(&unhappy, &content)) {
    carried--;
  }
  if (city_gets_wonder_effect(pcity, B_WONDER_NO_UNHAPPY)) {
    content += unhappy;
    unhappy = 0;
  }
}

// Comes after the moods and the upkeep are settled. Only a surplus is wiped out: a shortage of
// food or shields stays negative.
void city_disorder_effects(city *pcity)
{
  if (!city_is_in_disorder_state(pcity)) {
    return;
  }
  if (pcity->food_net > 0) {
    pcity->food_net = 0;
  }
  if (pcity->shield_net > 0) {
    pcity->shield_net = 0;
  }
  pcity->tax_sum = 0;
  pcity->science_sum = 0;
}

}  // namespace

int city_recompute(city *pcity)
{
  city_tile_outputs(pcity);
  city_base_content(pcity);
  city_split_trade(pcity);
  city_apply_bonuses(pcity);
  pcity->pollution = city_pollution_amount(pcity);
  city_make_happy_by_luxury(pcity);
  city_content_by_buildings(pcity);
  city_unit_effects(pcity);
  city_content_by_wonders(pcity);
  city_disorder_effects(pcity);
  return city_is_happy_state(pcity) && pcity->was_happy ? 1 : 0;
}

void player_cities_recompute_buffered(player *pplayer)
{
  connection_hold_output(pplayer->conn);
  // Within the pass a missing capital is searched for once and not again for each city.
  capital_cache_begin_pass();
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    city_recompute(pcity);
    city_info_send(pplayer, pcity);
  }
  capital_cache_end_pass();
  connection_release_output(pplayer->conn);
}

// Without B_FACTORY the power buildings give nothing. With it the bonus is 50, or 100 with
// B_FACTORY_2 as well, and power makes that 75 or 150; several power sources do not add up.
int city_shield_factor(city *pcity)
{
  int bonus = 0;
  if (city_has_impr(pcity, B_FACTORY)) {
    bonus = city_has_impr(pcity, B_FACTORY_2) ? 100 : 50;
    if (city_gets_wonder_effect(pcity, B_WONDER_POWER) || city_has_impr(pcity, B_POWER_PLANT_2)
        || city_has_impr(pcity, B_POWER_RIVER) || city_has_impr(pcity, B_POWER_PLANT)) {
      bonus = bonus * 3 / 2;
    }
  }
  pcity->shield_bonus = 100 + bonus;
  return pcity->shield_bonus;
}

int city_tax_factor(city *pcity)
{
  int pct = 100;
  if (city_has_impr(pcity, B_TAX_1)) {
    pct = 150;
    if (city_has_impr(pcity, B_TAX_2)) {
      pct = 200;
      if (city_has_impr(pcity, B_TAX_3)) {
        pct = 250;
      }
    }
  }
  pcity->tax_bonus = pct;
  return pct;
}

int city_science_factor(city *pcity)
{
  int pct = 100;
  if (city_has_impr(pcity, B_SCIENCE_1)) {
    pct = 150;
    if (city_has_impr(pcity, B_SCIENCE_2)) {
      pct += 50;
    }
    if (city_has_impr_effect(pcity, B_SCIENCE_3)) {
      pct += 50;
    }
  }
  if (city_gets_wonder_effect(pcity, B_WONDER_SCIENCE)) {
    pct += 50;
  }
  if (city_gets_wonder_effect(pcity, B_WONDER_SCIENCE_2)) {
    pct += 100;
  }
  pcity->science_bonus = pct;
  return pct;
}

int city_shield_factor_pct(const city *pcity)
{
  return pcity->shield_bonus;
}

int city_tax_factor_pct(const city *pcity)
{
  return pcity->tax_bonus;
}

int city_science_factor_pct(const city *pcity)
{
  return pcity->science_bonus;
}

// Multiplies before dividing, in 64 bits, to keep precision. With trade 20, distance 36, distance
// factor 1, extra 0, modifier 20 and level 100 the amount is 36, which is cut to 19; a courthouse
// halves it to 18.
int city_corruption_amount(const city *pcity, int trade)
{
  const government *gov = city_government(pcity);
  // A modifier of 0 is refused when the rulesets load.
  if (gov->corruption_level == 0 || gov->corruption_modifier == 0) {
    return 0;
  }
  int distance = gov->corruption_fixed_distance;
  if (distance == 0) {
    distance = capital_distance(pcity, NO_CAPITAL_DISTANCE);
  }
  long long c = static_cast<long long>(trade)
                * (static_cast<long long>(distance) * gov->corruption_distance_factor
                   + gov->corruption_extra_distance)
                / gov->corruption_modifier;
  if (city_has_impr(pcity, B_COURTHOUSE) || city_has_impr(pcity, B_CAPITAL)) {
    c /= 2;
  }
  c = c * gov->corruption_level / 100;
  // A city never loses all its trade to corruption.
  if (c >= trade && c != 0) {
    return trade - 1;
  }
  return clamp_to_int(c);
}

// Past the limit of cityfactor plus empire_size_mod cities the count drops by 1, and by 1 more for
// each full empire_size_inc beyond it. With a limit of 14, an increment of 8, unhappysize 4 and 31
// cities, 4 - 1 - 17 / 8 gives 1. The result can fall below zero, which city_base_content evens
// out.
int city_base_content_count(const player *pplayer)
{
  const government *gov = player_government(pplayer);
  long long base = static_cast<long long>(game.cityfactor) + gov->empire_size_mod;
  long long content = game.unhappysize;
  long long cities = city_list_count(&pplayer->cities);
  if (cities > base) {
    content--;
    if (gov->empire_size_inc != 0) {
      content -= (cities - base) / gov->empire_size_inc;
    }
  }
  return clamp_to_int(content);
}

int content_effect_temple(const city *pcity)
{
  int n = owner_knows(pcity, game.temple_plus) ? 2 : 1;
  return city_gets_wonder_effect(pcity, B_WONDER_TEMPLE) ? 2 * n : n;
}

int content_effect_cathedral(const city *pcity)
{
  int n = 3;
  if (owner_knows(pcity, game.cathedral_minus)) {
    n--;
  }
  if (owner_knows(pcity, game.cathedral_plus)) {
    n++;
  }
  if (impr_variant_of(B_WONDER_CATHEDRAL) == 1
      && city_gets_wonder_effect(pcity, B_WONDER_CATHEDRAL)) {
    n *= 2;
  }
  return n;
}

int content_effect_colosseum(const city *pcity)
{
  return owner_knows(pcity, game.colosseum_plus) ? 4 : 3;
}

// A return of 0 can mean that nothing was done or that the allowance is now used up, so
// upkeep_beyond_free reads the changed cost instead. With free 3 and cost 5, free becomes 0 and
// cost 2.
int reduce_by_common_minimum(int *free, int *cost)
{
  if (*free <= 0 || *cost <= 0) {
    return 0;
  }
  int common = *free < *cost ? *free : *cost;
  *free -= common;
  *cost -= common;
  return *free;
}

// A unit does not count as aggressive when it has no attack, stands in a city, or is a ground unit
// in a fortress within 3 squares of a city of its owner.
int unit_is_aggressive(const unit *punit)
{
  if (unit_types[punit->type].attack == 0) {
    return 0;
  }
  const tile *ptile = map_tile_at(punit->x, punit->y);
  if (ptile->city) {
    return 0;
  }
  if (!is_ground_unit(punit) || !(ptile->special & S_FORTRESS)) {
    return 1;
  }
  for (int dy = -UNIT_NEAR_CITY_DISTANCE; dy <= UNIT_NEAR_CITY_DISTANCE; dy++) {
    if (!map_row_valid(punit->y + dy)) {
      continue;
    }
    for (int dx = -UNIT_NEAR_CITY_DISTANCE; dx <= UNIT_NEAR_CITY_DISTANCE; dx++) {
      const city *near = map_tile_at(punit->x + dx, punit->y + dy)->city;
      if (near && near->owner == punit->owner) {
        return 0;
      }
    }
  }
  return 1;
}

// A remembered id is used only after checking that the city exists, has the same owner and still
// holds B_CAPITAL, so a lost capital need not be reported here. A remembered lack is used only in
// the pass that found it, as a capital may be built later.
city *capital_cache_lookup(const player *pplayer)
{
  capital_memo &memo = capital_memos[pplayer->player_no];
  if (memo.city_id != 0) {
    city *pcity = city_lookup_id(memo.city_id);
    if (pcity && pcity->owner == pplayer->player_no && city_has_impr(pcity, B_CAPITAL)) {
      return pcity;
    }
  } else if (capital_pass != 0 && memo.pass == capital_pass) {
    return nullptr;
  }
  // The list walk changes nothing.
  city *found = player_capital_city(const_cast<player *>(pplayer));
  memo.city_id = found ? found->id : 0;
  memo.pass = capital_pass;
  return found;
}

// Only the outermost begin starts a new pass, so a nested refresh keeps the answers already found.
// Each begin needs its own end, or the pass never closes and its answers live on.
void capital_cache_begin_pass()
{
  if (capital_pass_depth++ > 0) {
    return;
  }
  capital_pass = ++capital_pass_counter;
  // When the counter wraps around, 0 is skipped, as it stands for no pass.
  if (capital_pass == 0) {
    capital_pass = ++capital_pass_counter;
  }
}

void capital_cache_end_pass()
{
  if (--capital_pass_depth == 0) {
    capital_pass = 0;
  }
}

// The cleared memo has pass 0, which no running pass uses, so the next lookup searches the list
// again.
void capital_cache_forget(const player *pplayer)
{
  capital_memos[pplayer->player_no] = capital_memo{};
}
