/*
 * Chooses the tax, luxury and science rates and moves the government on. ai_rates_set makes every
 * specialist an entertainer while it sums taxes and upkeep, fills two tables that price each
 * luxury level by celebration and by disorder, picks levels in tenths and stores them as
 * percentages. The survey leaves the cities changed, so a pass that arranges them again follows it
 * on either path. The government part is separate: it tries the target, then the governments on
 * the way to it, through ai_government_change, which puts the old one back when refused.
 */
#include "airates.h"

#include <algorithm>
#include <vector>

#include "aicity.h"
#include "aiops.h"
#include "airating.h"
#include "city.h"
#include "game.h"
#include "government.h"
#include "log.h"
#include "map.h"
#include "nation.h"
#include "packets_request.h"
#include "player.h"
#include "shared.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"

namespace {

constexpr int LUXURY_LEVELS = 11; // 0, 10, ... 100 percent
// The handicap bit that holds the computer player to its government's
// rate limit.
constexpr int HANDICAP_RATE_LIMIT = 256;

using level_table = long long[LUXURY_LEVELS];

// The worked squares and specialists of a city, so that a simulation can
// take workers off their squares and give them back.
struct city_arrangement {
  int states[CITY_MAP_SIZE][CITY_MAP_SIZE];
  int nelvis, nscientist, ntaxman;
};

city_arrangement city_arrangement_save(const city *pcity)
{
  city_arrangement saved;
  for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
    for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
      saved.states[cx][cy] = city_square_state(pcity, cx, cy);
    }
  }
  saved.nelvis = pcity->nelvis;
  saved.nscientist = pcity->nscientist;
  saved.ntaxman = pcity->ntaxman;
  return saved;
}

// The counts are set after the squares, so whatever setting a square does to them is overwritten.
// The recompute comes last, to work from the whole old arrangement.
void city_arrangement_restore(city *pcity, const city_arrangement &saved)
{
  for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
    for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
      if (city_square_state(pcity, cx, cy) != saved.states[cx][cy]) {
        city_square_set_state(pcity, cx, cy, saved.states[cx][cy]);
      }
    }
  }
  pcity->nelvis = saved.nelvis;
  pcity->nscientist = saved.nscientist;
  pcity->ntaxman = saved.ntaxman;
  city_recompute(pcity);
}

// Division truncates toward zero, so only a positive inexact quotient needs one more: 7 / 2 gives
// 3 and becomes 4, while -7 / 2 gives -3, already the ceiling. b must not be 0; ai_rates_set
// returns early when the tax base is 0.
long long ceil_div(long long a, long long b)
{
  long long q = a / b;
  return (a % b != 0 && (a > 0) == (b > 0)) ? q + 1 : q;
}

// Truncated city by city: trade 7 at 150 percent counts as 10.
long long city_tax_base(const city *pcity)
{
  return static_cast<long long>(city_tax_factor_pct(pcity)) * pcity->trade_output / 100;
}

long long city_building_upkeep(const city *pcity)
{
  long long upkeep = 0;
  for (int id = 0; id < B_LAST; id++) {
    if (city_has_impr(pcity, id)) {
      upkeep += impr_upkeep_in_city(pcity, id);
    }
  }
  return upkeep;
}

// What celebrating would bring the city at each luxury level: the food
// of the growth it gives.
void celebration_gains(player *pplayer, const city *pcity, level_table gains)
{
  const government *gov = city_government(pcity);
  if (!government_flag_set(gov, G_RAPTURE_CITY_GROWTH) || pcity->size < gov->rapture_size
      || pcity->food_net <= 0 || pcity->citizens_unhappy[CITY_MOOD_FINAL] > 0
      || !city_may_grow(pcity) || !ai_fuzzy_flip(pplayer, true)) {
    return;
  }
  // Counted in tenths of a luxury point, 20 for each citizen still to be made happy until half the
  // city is. Size 8 with 1 happy lacks 3, so the need is 60. A need of 0 or less is met even at
  // level 0.
  long long need = 20LL * (pcity->size / 2 - pcity->citizens_happy[CITY_MOOD_FINAL]);
  long long content = 20LL * pcity->citizens_content[1];
  // The part beyond the content citizens counts twice: a need of 60 against 40 becomes 80.
  if (need > content) {
    need = 2 * need - content;
  }
  long long box = static_cast<long long>(game.foodbox) * (pcity->size + 1);
  if (city_has_impr_effect(pcity, B_GRANARY)) {
    box = box * 3 / 2;
  }
  long long gain = city_tile_weight(pcity->size) * (box - pcity->food_stock);
  if (!pcity->was_happy) {
    gain /= 2;
  }
  long long luxury_base = static_cast<long long>(pcity->trade_output) * city_tax_factor_pct(pcity);
  for (int i = 0; i < LUXURY_LEVELS; i++) {
    // Both sides are multiplied out to avoid rounding. Trade 40 at 100 percent makes the base
    // 4000, so a need of 60 (6000 here) is first met at level 2, which yields 8 luxury.
    if (i * luxury_base >= need * 100) {
      gains[i] += gain;
    }
  }
}

// What disorder would cost the city at each luxury level: the squares of
// the entertainers it would need, or its whole output when it could not
// field them.
void disorder_costs(city *pcity, level_table costs)
{
  long long d = 20LL * (pcity->citizens_unhappy[CITY_MOOD_FINAL]
                        - pcity->citizens_happy[CITY_MOOD_FINAL]);
  if (d <= 0) {
    return; // content at every level: nothing to pay
  }
  long long whole = static_cast<long long>(city_tile_weight(pcity->size)) * pcity->food_output
                    + static_cast<long long>(pcity->trade_output) * pcity->ai.trade_retention
                    + 17LL * pcity->shield_output;
  // Entry k is the price of fielding k entertainers. Since all start at the whole output, the loop
  // can stop at the first worker it cannot convert, and the entries from there on keep the price
  // of full disorder.
  std::vector<long long> entertainers(pcity->size + 1, whole);
  entertainers[0] = 0;
  // The trial conversions change the real city, so its arrangement is put back before the luxury
  // base is read from it.
  city_arrangement saved = city_arrangement_save(pcity);
  for (int k = 1; k <= pcity->size; k++) {
    int value = city_make_entertainer(pcity);
    if (value == 0) {
      break;
    }
    entertainers[k] = entertainers[k - 1] + value;
  }
  city_arrangement_restore(pcity, saved);

  long long luxury_base = static_cast<long long>(pcity->trade_output) * city_tax_factor_pct(pcity);
  for (int i = 0; i < LUXURY_LEVELS; i++) {
    // Entertainers still needed at level i, rounded up, each worth 2 luxury. With d 60, trade 20
    // and a factor of 100, level 0 needs 3, level 2 needs (6000 - 4000 + 1999) / 2000 = 1, and
    // level 3 none.
    long long e = (100 * d - luxury_base * i + 1999) / 2000;
    // A negative result means luxury to spare: it costs nothing and must not index the vector. A
    // need above the city's size uses the last entry.
    if (e >= 0) {
      costs[i] += entertainers[std::min<long long>(e, pcity->size)];
    }
  }
}

// The rates' one pass over the cities before choosing: every specialist
// an entertainer, and what the luxury would do.
struct rates_survey {
  long long tax_base = 0; // T: the gold of all trade as taxes
  long long expense = 0;
  // Adds one gold a city to the upkeep when the tax levels are worked out.
  long long cities = 0;
  level_table gains = {};
  level_table costs = {};
};

void cities_to_entertainers(player *pplayer, rates_survey *survey)
{
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    pcity->nelvis += pcity->nscientist + pcity->ntaxman;
    pcity->nscientist = 0;
    pcity->ntaxman = 0;
    city_fill_specialists(pcity);
    // The trade and the moods are read only after this, so they describe the city with its new
    // specialists.
    city_recompute(pcity);
    survey->tax_base += city_tax_base(pcity);
    survey->expense += city_building_upkeep(pcity);
    survey->cities++;
  }
}

void cities_rearrange_only(player *pplayer)
{
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    if (city_disorder_entertainers(pcity) == 1 && ai_fuzzy_flip(pplayer, true)) {
      city_workers_arrange(pcity);
    }
  }
}

// The luxury level (0..limit) and the tax level, from the survey.
struct rates_levels {
  int luxury;
  int tax;
};

rates_levels rates_levels_choose(player *pplayer, const rates_survey &s, int limit)
{
  const long long T = s.tax_base;
  long long gold = pplayer->economic.gold;
  int b = 0;
  for (int i = 1; i <= limit; i++) {
    // Only a strictly lower cost moves b, so of equal levels the one with less luxury wins.
    if (s.costs[i] < s.costs[b]) {
      b = i;
    }
  }
  // The lowest tax level at which gold in hand and taxes cover the upkeep, one gold a city and the
  // purchases wanted. With T 50, expense 30, gold 10, 5 cities and nothing to buy, it is 10 * 25 /
  // 50 = 5. Luxury must leave these levels free.
  long long m = ceil_div(10 * (s.expense - gold + s.cities + pplayer->ai.buy_wanted), T);
  m = std::clamp<long long>(m, 0, limit);
  b = std::min<long long>(b, 10 - m);
  // Celebration can only raise luxury, within what m leaves, and the levels that remain must be
  // able to pay the upkeep from taxes alone, without the gold in hand.
  for (int i = b; i <= limit && i <= 10 - m; i++) {
    if (s.gains[i] > s.gains[b] && 10 * s.expense <= (10 - i) * T) {
      b = i;
    }
  }
  rates_levels levels = {b, 0};
  // With nothing being researched no level is left for science. At limit 6 and luxury 1, tax
  // starts at 9 and ends at 6, with luxury at 4.
  if (pplayer->research.researching == A_NONE) {
    levels.tax = 10 - b;
    while (levels.tax > limit) {
      levels.tax--;
      levels.luxury++;
    }
    return levels;
  }
  // The same sum as for m, with the gold reserve in place of the purchases. Whatever luxury and
  // tax leave becomes science in rates_store.
  long long t = ceil_div(10 * (gold_reserve_amount(pplayer) - gold + s.expense + s.cities), T);
  t = std::max(0LL, t);
  t = std::min<long long>({t, 10 - b, limit});
  levels.tax = static_cast<int>(t);
  return levels;
}

// Each step moves one level from one rate to another, so the three still add up to 10. At limit 4
// with luxury 0 and tax 1, science drops from 9 to 4 and tax climbs to 6, then falls back to 4 as
// luxury rises to 2.
void rates_store(player *pplayer, rates_levels levels, int limit)
{
  int science = 10 - levels.luxury - levels.tax;
  while (science > limit) {
    levels.tax++;
    science--;
  }
  // Taxes pushed over the limit go to luxury while it has room.
  while (levels.tax > limit && levels.luxury < limit) {
    levels.tax--;
    levels.luxury++;
  }
  pplayer->economic.luxury = 10 * levels.luxury;
  pplayer->economic.tax = 10 * levels.tax;
  pplayer->economic.science = 10 * science;
}

// The units of a city that costs more shields than it makes go, but its
// best defender: those in the city, or home to another city that has
// shields to spare; then the others.
void shield_deficit_fix(player *pplayer, city *pcity)
{
  unit *kept = nullptr;
  // Below any rating, so that even a defender rated 0 is kept.
  int kept_rating = -1;
  for (unit *punit : genlist_items<unit>(&pcity->supported_units)) {
    if (punit->x == pcity->x && punit->y == pcity->y) {
      int rating = unit_defense_rating_basic(punit);
      if (rating > kept_rating) {
        kept = punit;
        kept_rating = rating;
      }
    }
  }
  // The recompute refreshes shield_net, which both loops below test, so units stop going as soon
  // as the deficit is gone.
  auto disband = [&](unit *punit, genlist_cursor *cursor) {
    unit_request_packet request = {};
    request.unit_id = punit->id;
    unit_disband_in_city(pplayer, &request, cursor);
    city_recompute(pcity);
  };

  genlist_cursor cursor;
  genlist_cursor_at(&cursor, &pcity->supported_units, 0);
  while (pcity->shield_net < 0) {
    unit *punit = static_cast<unit *>(genlist_cursor_next(&cursor));
    if (!punit) {
      break;
    }
    const char *name = unit_type_at(punit->type)->name;
    city *there = map_tile_at(punit->x, punit->y)->city;
    if (there == pcity) {
      if (punit != kept) {
        log_message(LOG_VERBOSE, "Disbanding %s in %s", name, pcity->name);
        disband(punit, &cursor);
      }
    } else if (there && there->owner == pplayer->player_no && there->shield_net > 0) {
      log_message(LOG_VERBOSE, "Reassigning %s from %s to %s", name, pcity->name, there->name);
      unit_request_packet request = {};
      request.unit_id = punit->id;
      request.city_id = there->id;
      handle_unit_change_homecity(pplayer, &request);
      city_recompute(pcity);
    }
  }

  // The second walk starts from the front to reach the units the first one passed over, such as
  // those in the field. The kept defender stays even if a deficit remains.
  genlist_cursor_at(&cursor, &pcity->supported_units, 0);
  while (pcity->shield_net < 0) {
    unit *punit = static_cast<unit *>(genlist_cursor_next(&cursor));
    if (!punit) {
      break;
    }
    if (punit != kept) {
      log_message(LOG_VERBOSE, "Disbanding %s's %s", pcity->name,
                  unit_type_at(punit->type)->name);
      disband(punit, &cursor);
    }
  }
}

void cities_arrange_for_rates(player *pplayer)
{
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    // The survey's entertainers are still counted here. They are cleared and the specialists
    // filled again now that the new rates are stored.
    pcity->nelvis = 0;
    city_recompute(pcity);
    city_fill_specialists(pcity);
    city_recompute(pcity);
    if (city_disorder_entertainers(pcity) == 1 && ai_fuzzy_flip(pplayer, true)) {
      city_workers_arrange(pcity);
    }
    // Food fails when the stock cannot cover the loss: a net of -5 with 3 in stock leaves -2.
    if (pcity->shield_net < 0 || city_is_in_disorder_state(pcity)
        || static_cast<long long>(pcity->food_net) + pcity->food_stock < 0) {
      city_emergency_fix(pplayer, pcity);
    }
    // Tested again, so that units are given up only for a deficit the emergency fix did not cure.
    if (pcity->shield_net < 0) {
      shield_deficit_fix(pplayer, pcity);
    }
    city_info_send(pplayer, pcity);
  }
}

}  // namespace

void ai_rates_set(player *pplayer)
{
  int limit = 10;
  if (ai_handicap_bits(pplayer, HANDICAP_RATE_LIMIT) > 0) {
    limit = std::clamp(government_rate_limit(pplayer->government) / 10, 0, 10);
  }
  player_economic &rates = pplayer->economic;
  // Science takes over the luxury share, which keeps the sum of the rates, and the survey starts
  // from luxury 0, the level both tables count from.
  rates.science += rates.luxury;
  rates.luxury = 0;

  rates_survey survey;
  cities_to_entertainers(pplayer, &survey);
  pplayer->ai.expense = clamp_to_int(survey.expense);
  // Without a tax base the level choice would divide by 0, so the cities are only rearranged.
  if (survey.tax_base == 0) {
    cities_rearrange_only(pplayer);
    return;
  }

  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    celebration_gains(pplayer, pcity, survey.gains);
    disorder_costs(pcity, survey.costs);
  }
  for (int i = 0; i < LUXURY_LEVELS; i++) {
    // Each gold of tax given up to luxury weighs 12 in both tables. With a base of 55, level 3
    // gives up 16, which weighs 192.
    long long lost_taxes = 12 * (i * survey.tax_base / 10);
    survey.costs[i] += lost_taxes;
    survey.gains[i] -= lost_taxes;
  }
  rates_store(pplayer, rates_levels_choose(pplayer, survey, limit), limit);
  cities_arrange_for_rates(pplayer);
}

void ai_government_change(player *pplayer, int government)
{
  if (government == pplayer->government) {
    return;
  }
  int old_government = pplayer->government;
  int old_revolution = pplayer->revolution;
  // The request is made with anarchy in place and no revolution turns left; the values saved above
  // undo this if it is refused.
  pplayer->revolution = 0;
  pplayer->government = game.anarchy_government;
  player_request_packet request = {};
  request.government = government;
  handle_player_government(pplayer, &request);
  if (pplayer->government != government) {
    // The server did not install it: nothing changes.
    pplayer->government = old_government;
    pplayer->revolution = old_revolution;
    return;
  }
  pplayer->revolution = -1;
}

void ai_manage_government(player *pplayer)
{
  int target = game.ai_target_government;
  if (target < 0 || target >= game.government_count || pplayer->government == target) {
    return;
  }
  if (player_may_adopt_government(pplayer, target)) {
    ai_government_change(pplayer, target);
    return;
  }
  int steps = 0;
  for (int goal = governments[target].subgoal; goal >= 0 && goal < game.government_count;
       goal = governments[goal].subgoal) {
    // A chain without repeats cannot have more links than there are governments, so one step more
    // proves a loop. Returning here also skips the way out of anarchy below.
    if (++steps > game.government_count) {
      log_message(LOG_NORMAL, "Loop in ai_manage_government? (%s)", pplayer->name);
      return;
    }
    if (player_may_adopt_government(pplayer, goal)) {
      ai_government_change(pplayer, goal);
      break;
    }
  }
  bool revolution_over = pplayer->revolution == 0 || pplayer->revolution > 5;
  if (pplayer->government == game.anarchy_government && revolution_over
      && player_may_adopt_government(pplayer, game.initial_government)) {
    ai_government_change(pplayer, game.initial_government);
  }
}

int get_gov_tech(const player *pplayer)
{
  if (pplayer->race < 0 || pplayer->race >= game.nations_loaded) {
    return A_NONE;
  }
  int preferred = nations[pplayer->race].government;
  if (preferred < 0 || preferred >= game.government_count) {
    return A_NONE;
  }
  if (player_may_adopt_government(pplayer, preferred)) {
    return A_NONE;
  }
  // The intermediate government's advance comes first while it is not known. Only this one link of
  // the chain is looked at.
  int subgoal = governments[preferred].subgoal;
  if (subgoal >= 0 && subgoal < game.government_count) {
    int tech = governments[subgoal].tech_req;
    if (tech_state_of(pplayer, tech) != TECH_KNOWN) {
      return tech;
    }
  }
  return governments[preferred].tech_req;
}
