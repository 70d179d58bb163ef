/*
 * Decides which squares a city works and which citizens become specialists. A square's value
 * weighs its food, shields and trade, with output that covers a current need counted far more
 * heavily, and city_arrange_by_need repeatedly takes the best free square. city_fill_specialists
 * uses it to place missing citizens, while city_assign_workers clears the city and starts again.
 * The code keeps one balance: worked squares, including the centre, plus specialists equal the
 * size plus one; city_sanity_check restores it by a full assignment. Outputs come from the last
 * refresh, so city_recompute has to follow changes.
 */
#include "cityworkers.h"

#include <algorithm>

#include "city.h"
#include "citytools.h"
#include "cityrefresh.h"
#include "game.h"
#include "government.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "player.h"
#include "settlers.h"
#include "shared.h"
#include "unit.h"
#include "unittype.h"

namespace {

// Food weight by city size; sizes beyond the table weigh as its last entry.
constexpr int tile_weights[] = {
  -1, 57, 38, 25, 19, 15, 12, 10, 9, 8, 7, 6, 6, 5, 5, 5, 4, 4, 4, 4,
  3,  3,  3,  3,  3,  3,  2,  2,  2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
  2,  2,  2,  2,  2,  2,  2,  2,  2, 2, 2, 2, 2, 2, 2, 2,
};
constexpr int TILE_WEIGHT_COUNT = sizeof(tile_weights) / sizeof(tile_weights[0]);

// The 21 usable squares from the centre outwards: on equal scores the
// earlier square wins, so a city grows its work area evenly.
constexpr int OUTWARD_SQUARES = 21;
// Pairs are cx, cy on the 5 by 5 city map, with the centre at 2, 2; the four corners are missing.
constexpr int outward_order[OUTWARD_SQUARES][2] = {
  {2, 2}, {1, 2}, {2, 1}, {3, 2}, {2, 3}, {1, 1}, {3, 1}, {1, 3}, {3, 3}, {0, 2}, {2, 0},
  {4, 2}, {2, 4}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {0, 3}, {1, 4}, {3, 4}, {4, 3},
};

// An output with the part that covers a need counted ten times.
long long output_with_need(int output, int need)
{
  // An output of 3 against a need of 2 counts as 3 + 9 * 2 = 21, that is two units at ten and one
  // at one. A need of zero or less leaves the output as it is.
  return need > 0 ? output + 9LL * std::min(output, need) : output;
}

bool city_map_corner(int cx, int cy)
{
  return (cx == 0 || cx == CITY_MAP_SIZE - 1) && (cy == 0 || cy == CITY_MAP_SIZE - 1);
}

bool city_map_centre(int cx, int cy)
{
  return cx == CITY_MAP_CENTER && cy == CITY_MAP_CENTER;
}

// What a square yields and what the owner's rates make of its trade: all
// a value needs besides the two needs.
struct square_yield {
  int food;
  int shields;
  int trade;
};

// The parts of the value that are the same for every square of a city, worked out once per pass.
// They hold while the size, the bonuses and the owner's rates stay unchanged.
struct value_terms {
  int weight;
  long long shield_bonus;
  long long trade_factor;  // retention times the rates' bonus sum
};

value_terms value_terms_of(const city *pcity)
{
  const player_economic &rates = city_owner_player(pcity)->economic;
  value_terms terms;
  terms.weight = city_tile_weight(pcity->size);
  terms.shield_bonus = pcity->shield_bonus;
  // Luxury shares the tax bonus, while science has its own. The casts keep the products in long
  // long.
  terms.trade_factor =
      static_cast<long long>(pcity->ai.trade_retention)
      * (static_cast<long long>(pcity->tax_bonus) * (rates.tax + rates.luxury)
         + static_cast<long long>(pcity->science_bonus) * rates.science);
  return terms;
}

long long yield_value(const value_terms &terms, const square_yield &yield, int food_need,
                      int shield_need)
{
  // At size 4 the food weight is 19. With a shield bonus of 100, 2 food and 1 shield are worth 38
  // + 17 = 55 without needs; a food need of 1 raises the food to 11 and the sum to 209 + 17 = 226.
  long long food_part = output_with_need(yield.food, food_need) * terms.weight;
  long long shield_part = output_with_need(yield.shields, shield_need) * 17 * terms.shield_bonus / 100;
  long long trade_part = yield.trade * terms.trade_factor / 10000;
  return food_part + shield_part + trade_part;
}

// Squares that more cities share are worth less to each: -1 on a square
// no city claims, one more for each further city.
int square_conflict(const city *pcity, int cx, int cy)
{
  // The row is not checked here. city_arrange_by_need asks only about squares found free, and
  // those lie in a valid row.
  int x = map_wrap_x(pcity->x + cx - CITY_MAP_CENTER);
  int y = pcity->y + cy - CITY_MAP_CENTER;
  return -1 - minimap_value(x, y);
}

// The squares worked, the centre among them.
int city_worked_squares(const city *pcity)
{
  int worked = 0;
  for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
    for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
      worked += city_square_is_worked(pcity, cx, cy) ? 1 : 0;
    }
  }
  return worked;
}

// The food and shields the supported units cost under the government
// beyond the free ones, as the arrangement counts them.
int city_unit_shield_cost(const city *pcity, const government *gov)
{
  long long total = 0;
  for (unit *punit : genlist_items<unit>(const_cast<genlist *>(&pcity->supported_units))) {
    // The full cost is summed; city_assign_workers takes off the free shields itself.
    total += std::max(0, unit_type_shield_upkeep(punit->type, gov));
  }
  return clamp_to_int(total);
}

}  // namespace

int city_tile_weight(int size)
{
  // Sizes below 2 use the entry for 2, so the first two entries are not reached. Size 8 weighs 9,
  // and food matters less the larger the city is.
  return tile_weights[std::clamp(size, 2, TILE_WEIGHT_COUNT - 1)];
}

int city_tile_value(const city *pcity, int cx, int cy, int food_need, int shield_need)
{
  // Sets up a context for a single square. Loops over many squares should build one context and
  // call city_tile_value_in.
  city_square_context ctx;
  city_square_context_init(&ctx, pcity);
  return city_tile_value_in(&ctx, cx, cy, food_need, shield_need);
}

int city_tile_value_in(const city_square_context *ctx, int cx, int cy, int food_need,
                       int shield_need)
{
  square_yield yield;
  city_square_outputs_in(ctx, cx, cy, &yield.food, &yield.shields, &yield.trade);
  return clamp_to_int(yield_value(value_terms_of(ctx->pcity), yield, food_need, shield_need));
}

namespace {

// The running minimum of the worst-square searches, row by row: 0 means
// none yet, so a square worth 0 is passed over by the next one.
template <typename Counts>
int city_worst_tile_value(const city *pcity, Counts counts)
{
  city_square_context ctx;
  city_square_context_init(&ctx, pcity);
  value_terms terms = value_terms_of(pcity);
  int worst = 0;
  for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
    for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
      if (city_map_corner(cx, cy) || !counts(cx, cy)) {
        continue;
      }
      square_yield yield;
      city_square_outputs_in(&ctx, cx, cy, &yield.food, &yield.shields, &yield.trade);
      int value = clamp_to_int(yield_value(terms, yield, 0, 0));
      if (value < worst || worst == 0) {
        worst = value;
      }
    }
  }
  return worst;
}

}  // namespace

int city_worst_worked_tile_value(const city *pcity)
{
  // The centre is left out because it cannot be given up. The result is 0 when no other square is
  // worked.
  return city_worst_tile_value(pcity, [pcity](int cx, int cy) {
    return !city_map_centre(cx, cy) && city_square_is_worked(pcity, cx, cy);
  });
}

int city_worst_possible_tile_value(const city *pcity)
{
  return city_worst_tile_value(pcity, [pcity](int cx, int cy) {
    return city_square_is_worked(pcity, cx, cy) || city_tile_free_for_work(pcity, cx, cy)
           || cx == CITY_MAP_CENTER || cy == CITY_MAP_CENTER;
  });
}

int city_unit_food_upkeep(const city *pcity)
{
  const government *gov = city_government(pcity);
  int free_food = city_free_food_units(pcity, gov);
  long long total = 0;
  for (unit *punit : genlist_items<unit>(const_cast<genlist *>(&pcity->supported_units))) {
    int cost = unit_type_food_upkeep(punit->type, gov);
    // The free food is used up in list order: with 3 free and two units costing 2 each, the first
    // is fully covered, the second pays 1, and the total is 1.
    reduce_by_common_minimum(&free_food, &cost);
    total += cost;
  }
  return clamp_to_int(total);
}

bool tile_is_worked(int x, int y)
{
  // The row is tested first, so that no tile is fetched from beyond the top or bottom of the map.
  return map_row_valid(y) && map_tile_at(x, y)->worked != nullptr;
}

bool city_tile_free_for_work(const city *pcity, int cx, int cy)
{
  // An empty mark on the city's own map is not enough: the square must also lie on the map, be
  // known to the owner and have no worker from any city.
  if (city_square_state(pcity, cx, cy) != C_TILE_EMPTY) {
    return false;
  }
  int x = pcity->x + cx - CITY_MAP_CENTER;
  int y = pcity->y + cy - CITY_MAP_CENTER;
  return map_row_valid(y) && tile_known_by(x, y, city_owner_player(pcity))
         && !map_tile_at(x, y)->worked;
}

void city_arrange_by_need(city *pcity, int *food_need, int *shield_need, int *workers)
{
  // The moods, bonuses and outputs read below must match the current squares and specialists. On
  // return *workers holds the citizens who found no square, and the caller has to make specialists
  // of them.
  city_recompute(pcity);
  // Citizens that must stay entertainers to keep the city in order: each
  // brings p luxury, two of which content one unhappy citizen.
  int p = std::max(1, pcity->tax_bonus / 50);
  // With a tax bonus of 100, p is 2. Three unhappy and one happy citizen need 4 luxury, so kept
  // becomes (4 + 1) / 2 = 2, rounded up.
  long long luxury = 2LL * (pcity->citizens_unhappy[CITY_MOOD_FINAL]
                            - pcity->citizens_happy[CITY_MOOD_FINAL])
                     + static_cast<long long>(p) * pcity->nelvis;
  luxury = std::max(0LL, luxury);
  // kept only shapes the needs and reserves nobody: the loop below may still send every one of
  // *workers to a square.
  int kept = static_cast<int>(std::min<long long>((luxury + p - 1) / p, *workers - 1));
  // Each working citizen covers its own 2 food and 1 shield.
  int working = *workers - 1 - kept;
  *food_need -= 2 * working;
  *shield_need -= working;
  if (city_is_happy_state(pcity) && city_may_grow(pcity) && pcity->size > 4) {
    (*food_need)++;
  }

  // The outputs and percentages of the refresh hold for the whole pass.
  city_square_context ctx;
  city_square_context_init(&ctx, pcity);
  value_terms terms = value_terms_of(pcity);
  square_yield yields[OUTWARD_SQUARES];
  int conflicts[OUTWARD_SQUARES];
  bool free[OUTWARD_SQUARES];
  for (int i = 0; i < OUTWARD_SQUARES; i++) {
    int cx = outward_order[i][0];
    int cy = outward_order[i][1];
    // Yields and conflicts are filled in for free squares alone, so the loop below must test
    // free[i] before it reads them.
    free[i] = city_tile_free_for_work(pcity, cx, cy);
    if (free[i]) {
      city_square_outputs_in(&ctx, cx, cy, &yields[i].food, &yields[i].shields, &yields[i].trade);
      conflicts[i] = square_conflict(pcity, cx, cy);
    }
  }

  while (*workers > 0) {
    int best = -1;
    // Starting from 0 means that a square scoring 0 or less is not worked, even if citizens are
    // left over.
    long long best_score = 0;
    for (int i = 0; i < OUTWARD_SQUARES; i++) {
      if (!free[i]) {
        continue;
      }
      // Scored anew in each round, because the square taken last changed the needs and with them
      // the worth of the others.
      long long score = yield_value(terms, yields[i], *food_need, *shield_need) - conflicts[i];
      if (score > best_score) {
        best = i;
        best_score = score;
      }
    }
    if (best < 0) {
      break;
    }
    city_square_set_state(pcity, outward_order[best][0], outward_order[best][1], C_TILE_WORKER);
    // The needs then change by the yield beyond what the worker was reckoned to cover: a square
    // with 3 food and 1 shield lowers the food need by 1 and leaves the shield need alone.
    free[best] = false;
    (*workers)--;
    *food_need -= yields[best].food - 2;
    *shield_need -= yields[best].shields - 1;
  }

  *food_need += 2 * working;
  *shield_need += working;
  if (*shield_need > 0) {
    log_message(LOG_VERBOSE, "Ignored prodneed? in %s (%d)", pcity->name, *shield_need);
  }
}

int city_fill_specialists(city *pcity)
{
  int specialists = city_specialist_count(pcity);
  int workers = city_worked_squares(pcity) - 1;
  // More citizens are placed than the city has. Nothing is changed, and the 0 tells the caller
  // that a full assignment is needed.
  if (pcity->size < specialists + workers) {
    return 0;
  }
  int missing = pcity->size - specialists - workers;
  if (missing > 0) {
    // A surplus becomes a negative need: 3 food to spare gives -3.
    int food_need = -pcity->food_net;
    int shield_need = -pcity->shield_net;
    city_arrange_by_need(pcity, &food_need, &shield_need, &missing);
    // missing now holds the citizens without a square; they become entertainers, which keeps the
    // balance with the size.
    pcity->nelvis += missing;
  }
  return 1;
}

void city_assign_workers(city *pcity)
{
  for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
    for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
      if (city_square_is_worked(pcity, cx, cy)) {
        city_square_set_state(pcity, cx, cy, C_TILE_EMPTY);
      }
    }
  }
  // The loop above freed the centre too. It is taken back before the needs are worked out and does
  // not use up a citizen.
  city_square_set_state(pcity, CITY_MAP_CENTER, CITY_MAP_CENTER, C_TILE_WORKER);

  const government *gov = city_government(pcity);
  // Two food per citizen and the units' food, less what the centre gives: size 3 with 2 food from
  // the centre and 1 for units needs 6 - 2 + 1 = 5.
  int food_need = 2 * pcity->size - city_square_food(CITY_MAP_CENTER, CITY_MAP_CENTER, pcity)
                  + city_unit_food_upkeep(pcity);
  int shield_need = -city_square_shields(CITY_MAP_CENTER, CITY_MAP_CENTER, pcity)
                    - city_free_shield_units(pcity, gov) + city_unit_shield_cost(pcity, gov);

  // Remembered before the counters are cleared; the arrangement refreshes the city and must not
  // count the old specialists beside the same citizens as workers.
  int taxmen_wanted = pcity->ntaxman;
  int scientists_wanted = pcity->nscientist;
  pcity->nelvis = pcity->nscientist = pcity->ntaxman = 0;

  int workers = pcity->size;
  city_arrange_by_need(pcity, &food_need, &shield_need, &workers);

  // The citizens left over keep the specialities they had, taxmen first.
  while (workers > 0 && (taxmen_wanted > 0 || scientists_wanted > 0)) {
    // Taxmen and scientists take turns: with 3 citizens left and 2 of either kind wanted, the city
    // gets 2 taxmen and 1 scientist.
    if (taxmen_wanted > 0) {
      taxmen_wanted--;
      pcity->ntaxman++;
      workers--;
    }
    if (workers > 0 && scientists_wanted > 0) {
      scientists_wanted--;
      pcity->nscientist++;
      workers--;
    }
  }
  pcity->nelvis = workers;
  city_recompute(pcity);
  city_info_send(city_owner_player(pcity), pcity);
}

void city_squares_recheck(player *pplayer, city *pcity)
{
  for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
    for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
      // The centre is worked for as long as the city stands.
      if (city_map_corner(cx, cy) || city_map_centre(cx, cy)) {
        continue;
      }
      int x = pcity->x + cx - CITY_MAP_CENTER;
      int y = pcity->y + cy - CITY_MAP_CENTER;
      const unit *first =
          map_row_valid(y) ? unit_list_item_at(&map_tile_at(x, y)->units, 0) : nullptr;
      // The first unit on the square decides. Withdrawing may send the freed citizen to another
      // square, which the walk can still reach and check.
      if (first && players_hostile(unit_owner_player(first), pplayer)) {
        city_square_withdraw(pcity, cx, cy);
        continue;
      }
      // The mark is reset first because city_tile_free_for_work accepts only empty squares;
      // without this an unavailable square would stay so after the reason had gone. It is marked
      // again below if the test still fails.
      if (city_square_state(pcity, cx, cy) == C_TILE_UNAVAILABLE) {
        city_square_set_state(pcity, cx, cy, C_TILE_EMPTY);
      }
      if (!city_square_is_worked(pcity, cx, cy) && !city_tile_free_for_work(pcity, cx, cy)) {
        city_square_set_state(pcity, cx, cy, C_TILE_UNAVAILABLE);
      }
    }
  }
}

void city_square_withdraw(city *pcity, int cx, int cy)
{
  // Read before the mark is overwritten. Only a worked square leaves a citizen without a place,
  // and city_fill_specialists finds a new one.
  bool worked = city_square_is_worked(pcity, cx, cy);
  city_square_set_state(pcity, cx, cy, C_TILE_UNAVAILABLE);
  if (worked) {
    city_fill_specialists(pcity);
    city_recompute(pcity);
  }
}

void city_sanity_check(city *pcity)
{
  int worked = city_worked_squares(pcity);
  // The centre counts as worked but takes no citizen, hence the extra one: at size 5, worked
  // squares and specialists must add up to 6.
  if (worked + city_specialist_count(pcity) != pcity->size + 1) {
    log_message(LOG_NORMAL, "%s is bugged: size:%d workers:%d elvis: %d tax:%d sci:%d",
                pcity->name, pcity->size, worked - 1, pcity->nelvis, pcity->ntaxman,
                pcity->nscientist);
    city_assign_workers(pcity);
  }
}
