/*
 * Runs a computer player's cities for a turn: it arranges the citizens, sets each city's
 * production, spends the gold and raises the wants of advances. ai_cities_turn fixes the order:
 * all cities are prepared, the advisors fill ai.choice, the choices become production, and then
 * gold goes to the most wanted of them. ai.choice carries the result from step to step, and its
 * want drops to 0 once the spending has dealt with the city. The citizen functions share one
 * pattern: change a square or a specialist count, call city_recompute, then look at the disorder
 * state again.
 */
#include "aicity.h"

#include <algorithm>
#include <vector>

#include "advdomestic.h"
#include "advmilitary.h"
#include "aiops.h"
#include "city.h"
#include "citysite.h"
#include "events.h"
#include "game.h"
#include "government.h"
#include "log.h"
#include "map.h"
#include "nation.h"
#include "packets_request.h"
#include "player.h"
#include "ruleset.h"
#include "settlers.h"
#include "shared.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"

namespace {

// A worker worth more than this keeps its square in the arrangement.
constexpr int ELVIS_VALUE_CUTOFF = 23;

bool city_map_corner(int cx, int cy)
{
  return (cx == 0 || cx == CITY_MAP_SIZE - 1) && (cy == 0 || cy == CITY_MAP_SIZE - 1);
}

bool city_map_centre(int cx, int cy)
{
  return cx == CITY_MAP_CENTER && cy == CITY_MAP_CENTER;
}

// The shields the supported units cost beyond the government's free ones,
// less what the city makes: above 0 when the city falls short.
long long city_shield_need(const city *pcity, const government *gov)
{
  // With 5 shields of upkeep, 3 of them free, and 4 shields made, the result is 5 - 3 - 4 = -2:
  // two shields to spare.
  long long upkeep = 0;
  for (unit *punit : genlist_items<unit>(const_cast<genlist *>(&pcity->supported_units))) {
    upkeep += unit_type_shield_upkeep(punit->type, gov);
  }
  return upkeep - city_free_shield_units(pcity, gov) - pcity->shield_output;
}

void worker_to_entertainer(city *pcity, int cx, int cy)
{
  city_square_set_state(pcity, cx, cy, C_TILE_EMPTY);
  pcity->nelvis++;
}

// The step of city_disorder_entertainers: the city is out of disorder, or
// no more workers may leave.
void entertainers_against_disorder(city *pcity)
{
  int cx, cy;
  // Each pass takes one worker off the land, so the loop is bound to end. The recompute has to
  // come before the next test, because the disorder state and the search both read city figures
  // that the change has made stale.
  while (city_is_in_disorder_state(pcity) && elvis_square_find(pcity, &cx, &cy) != 0) {
    worker_to_entertainer(pcity, cx, cy);
    city_recompute(pcity);
  }
}

// Entertainers become taxmen one at a time as long as the city stays in
// order; the change that brought disorder is taken back.
void entertainers_to_taxmen(city *pcity)
{
  while (pcity->nelvis > 0 && !city_is_in_disorder_state(pcity)) {
    pcity->nelvis--;
    pcity->ntaxman++;
    city_recompute(pcity);
    if (city_is_in_disorder_state(pcity)) {
      pcity->nelvis++;
      pcity->ntaxman--;
      city_recompute(pcity);
      return;
    }
  }
}

// The cities of the owner that work one of the city's squares give them
// up; each such city once, in the order found.
std::vector<city *> neighbour_squares_take_back(city *pcity)
{
  std::vector<city *> neighbours;
  for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
    for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
      if (city_map_corner(cx, cy)) {
        continue;
      }
      int x = map_wrap_x(pcity->x + cx - CITY_MAP_CENTER);
      int y = map_clip_y(pcity->y + cy - CITY_MAP_CENTER);
      city *other = map_tile_at(x, y)->worked;
      // A neighbour's own centre square stays with it, and cities of other players are left alone.
      if (!other || other == pcity || other->owner != pcity->owner
          || (other->x == x && other->y == y)) {
        continue;
      }
      // The neighbour keeps the square under its own city map coordinates, so the map position is
      // converted for it first.
      city_square_set_state(other, city_square_x(other, x), city_square_y(other, y),
                            C_TILE_EMPTY);
      if (std::find(neighbours.begin(), neighbours.end(), other) == neighbours.end()) {
        neighbours.push_back(other);
      }
    }
  }
  return neighbours;
}

// Supported units that cause unrest go while the city stays in disorder.
void unruly_units_disband(player *pplayer, city *pcity)
{
  genlist_cursor cursor;
  genlist_cursor_at(&cursor, &pcity->supported_units, 0);
  while (city_is_in_disorder_state(pcity)) {
    unit *punit = static_cast<unit *>(genlist_cursor_next(&cursor));
    if (!punit) {
      return;
    }
    // Units with ai.passenger set are spared even when they cause unrest.
    if (punit->unhappiness <= 0 || punit->ai.passenger != 0) {
      continue;
    }
    log_message(LOG_VERBOSE, "%s's %s is unhappy and causing unrest, disbanding it",
                pcity->name, unit_type_of(punit->type)->name);
    unit_request_packet request = {};
    request.unit_id = punit->id;
    // The cursor goes along because the disbanded unit leaves the very list being walked.
    unit_disband_in_city(pplayer, &request, &cursor);
    city_recompute(pcity);
    // Entertainers are tried again after each loss, so another unit goes only when they could not
    // restore order.
    entertainers_against_disorder(pcity);
  }
}

void neighbour_rearrange(player *pplayer, city *pcity)
{
  city_recompute(pcity);
  city_squares_recheck(pplayer, pcity);
  city_fill_specialists(pcity);
  city_recompute(pcity);
  entertainers_against_disorder(pcity);
  if (!city_is_in_disorder_state(pcity) && ai_fuzzy_flip(pplayer, true)) {
    city_workers_arrange(pcity);
  }
  city_info_send(pplayer, pcity);
}

}  // namespace

// Finds the worker the city can best do without and returns the value of his square, or 0 when
// nobody may leave. It changes nothing in the city; the callers take the worker off. On 0 they
// must not use cx and cy, which may be unset.
int elvis_square_find(const city *pcity, int *cx, int *cy)
{
  const government *gov = city_government(pcity);
  // Above 0 when food falls short. A city of size 5 with 1 food of unit upkeep and 13 food made
  // needs 1 + 10 - 13 = -2, a surplus of two.
  long long food_need =
      city_unit_food_upkeep(pcity) + 2LL * pcity->size - pcity->food_output;
  long long shield_need = city_shield_need(pcity, gov);
  // Citizens unhappier than happy ask for luxury, which the spared squares'
  // trade would have to bring.
  int e = std::max(1, city_tax_factor_pct(pcity) / 50);
  // Rounded up: with 3 more unhappy than happy citizens and a tax factor of 100%, e is 2 and the
  // need is (6 + 1) / 2 = 3.
  long long luxury_need =
      (2LL * (pcity->citizens_unhappy[CITY_MOOD_FINAL] - pcity->citizens_happy[CITY_MOOD_FINAL])
       + e - 1)
      / e;
  // The extra need only colours the comparison of squares and is taken off again before the final
  // test. A luxury need of 3 adds 4 to the food need and 2 to the shield need.
  if (luxury_need > 1) {
    food_need += 2 * luxury_need - 2;
    shield_need += luxury_need - 1;
  }

  city_square_context ctx;
  city_square_context_init(&ctx, pcity);
  int best_x = -1, best_y = -1, best_food = 0, best_shields = 0, best_value = 0;
  for (int y = 0; y < CITY_MAP_SIZE; y++) {
    for (int x = 0; x < CITY_MAP_SIZE; x++) {
      if (city_map_corner(x, y) || city_map_centre(x, y)
          || city_square_state(pcity, x, y) != C_TILE_WORKER) {
        continue;
      }
      int food, shields, trade;
      city_square_outputs_in(&ctx, x, y, &food, &shields, &trade);
      // Each square is valued as if its output were already lost, by adding its own food and
      // shields to the needs.
      int value = city_tile_value_in(&ctx, x, y, clamp_to_int(food_need + food),
                                     clamp_to_int(shield_need + shields));
      // The first worker found is taken whatever his value; after that only a lower value replaces
      // him, so a tie keeps the earlier square.
      if (best_x < 0 || value < best_value) {
        best_x = x;
        best_y = y;
        best_food = food;
        best_shields = shields;
        best_value = value;
      }
    }
  }
  if (best_x < 0) {
    return 0;
  }

  food_need += best_food;
  shield_need += best_shields;
  if (luxury_need > 1) {
    food_need -= 2 * luxury_need - 2;
    shield_need += 1 - luxury_need;
  }
  // The needs now include the loss of the chosen square. The food stock may cover a shortage of
  // food, but a shortage of even one shield keeps the worker in place. Only the cheapest square is
  // tested; no second one is tried.
  if (pcity->food_stock < food_need || shield_need > 0) {
    return 0;
  }
  *cx = best_x;
  *cy = best_y;
  // Valued once more without the luxury extras, so that the result can be held against
  // ELVIS_VALUE_CUTOFF.
  return city_tile_value_in(&ctx, best_x, best_y, clamp_to_int(food_need),
                            clamp_to_int(shield_need));
}

int city_make_entertainer(city *pcity)
{
  int cx, cy;
  int value = elvis_square_find(pcity, &cx, &cy);
  if (value != 0) {
    worker_to_entertainer(pcity, cx, cy);
    city_recompute(pcity);
  }
  return value;
}

// Returns 1 when the city ends in order, 0 when the workers that may leave ran out first.
int city_disorder_entertainers(city *pcity)
{
  entertainers_against_disorder(pcity);
  return city_is_in_disorder_state(pcity) ? 0 : 1;
}

// Works in three stages: all specialists become entertainers, workers on poor squares join them,
// and then as many entertainers as order allows turn into taxmen or scientists. A city still in
// disorder after the second stage keeps all its entertainers.
void city_workers_arrange(city *pcity)
{
  pcity->nelvis += pcity->nscientist + pcity->ntaxman;
  pcity->nscientist = 0;
  pcity->ntaxman = 0;
  for (;;) {
    city_recompute(pcity);
    int cx, cy;
    int value = elvis_square_find(pcity, &cx, &cy);
    if (value == 0 || value > ELVIS_VALUE_CUTOFF) {
      break;
    }
    int food = city_square_food(cx, cy, pcity);
    // The food surplus must cover what the square brings. With a surplus of 2 and a square of 2
    // food the worker leaves only if the city is not happy; with a surplus of 3 he may leave
    // either way.
    if (pcity->food_net < food || (pcity->food_net == food && city_is_happy_state(pcity))) {
      break;
    }
    worker_to_entertainer(pcity, cx, cy);
  }

  if (pcity->nelvis == 0 || city_is_in_disorder_state(pcity)) {
    return;
  }
  bool to_taxes = city_tax_factor_pct(pcity) > city_science_factor_pct(pcity)
                  || city_owner_player(pcity)->research.researching == A_NONE;
  // The trial is made with taxmen even when science is wanted. As ntaxman was set to 0 above,
  // every taxman now comes from the trial and can be turned into a scientist in one go.
  entertainers_to_taxmen(pcity);
  if (!to_taxes) {
    pcity->nscientist += pcity->ntaxman;
    pcity->ntaxman = 0;
    city_recompute(pcity);
  }
}

// The order gives this city the first pick: neighbours hand over the shared squares, this city is
// arranged, unruly units go, and only then do the neighbours fill up again from what is left.
void city_emergency_fix(player *pplayer, city *pcity)
{
  log_message(LOG_VERBOSE, "Emergency in %s! (%d unhap, %d hap, %d food, %d prod)",
              pcity->name, pcity->citizens_unhappy[CITY_MOOD_FINAL],
              pcity->citizens_happy[CITY_MOOD_FINAL], pcity->food_net, pcity->shield_net);
  std::vector<city *> neighbours = neighbour_squares_take_back(pcity);
  city_squares_recheck(pplayer, pcity);
  city_assign_workers(pcity);
  if (city_is_in_disorder_state(pcity)) {
    entertainers_against_disorder(pcity);
    if (!city_is_in_disorder_state(pcity) && ai_fuzzy_flip(pplayer, true)) {
      city_workers_arrange(pcity);
    }
  } else if (ai_fuzzy_flip(pplayer, true)) {
    city_workers_arrange(pcity);
  }
  // A food deficit counts only when the stock cannot carry it: -3 a turn with 5 in stock is no
  // emergency. The flag serves the log alone; the disbanding below looks at disorder by itself.
  bool unresolved = pcity->shield_net < 0 || city_is_in_disorder_state(pcity)
                    || static_cast<long long>(pcity->food_net) + pcity->food_stock < 0;
  log_message(LOG_VERBOSE, unresolved ? "Emergency unresolved" : "Emergency resolved");
  unruly_units_disband(pplayer, pcity);
  for (city *neighbour : neighbours) {
    neighbour_rearrange(pplayer, neighbour);
  }
}


namespace {

bool city_builds_wonder(const city *pcity)
{
  return !pcity->is_building_unit && impr_is_wonder(pcity->currently_building);
}

bool player_researches_nothing(const player *pplayer)
{
  return pplayer->research.researching == A_NONE;
}

// The walk of role_unit_choose and role_unit_want_raise.
int role_unit_walk(player *pplayer, city *pcity, int role, long long want)
{
  // Walks from the last type of the role to the first and stops at the first one buildable now.
  // Each type passed over adds the want to its advance: if the middle one of three can be built,
  // only the last one's advance gains and the first is never looked at.
  for (int i = role_unit_count(role) - 1; i >= 0; i--) {
    int type = role_unit_at(role, i);
    if (city_unit_buildable_now(pcity, type)) {
      return type;
    }
    tech_want_add(pplayer, unit_type_at(type)->tech_req, want);
  }
  return U_LAST;
}

void wonder_change_notice(const city *pcity, int event, const char *format)
{
  player_notify_at(nullptr, pcity->x, pcity->y, event, format,
                   get_nation_name_plural(city_owner_player(pcity)->race),
                   impr_name_marked(pcity, pcity->currently_building), pcity->name);
}

// The strongest attacker a barbarian city may build: the BarbarianBuild
// types, then the BarbarianBuildTech types someone has the advance of.
int barbarian_build_type()
{
  int best = U_LAST;
  // Only a stronger attack replaces the best so far, so on a tie the earlier type stays.
  auto consider = [&best](int type) {
    if (best == U_LAST || unit_type_at(type)->attack > unit_type_at(best)->attack) {
      best = type;
    }
  };
  for (int i = 0; i < role_unit_count(L_BARBARIAN_BUILD); i++) {
    consider(role_unit_at(L_BARBARIAN_BUILD, i));
  }
  for (int i = 0; i < role_unit_count(L_BARBARIAN_BUILD_TECH); i++) {
    int type = role_unit_at(L_BARBARIAN_BUILD_TECH, i);
    int tech = unit_type_at(type)->tech_req;
    if (tech >= 0 && tech < A_LAST && game.tech_holder_counts[tech] > 0) {
      consider(type);
    }
  }
  return best;
}

// The advisor's switch of production: the server's switch announces a
// wonder started but not one left, so every player hears of that here.
// False when the city builds the target already.
bool production_switch_announced(player *pplayer, city *pcity, int target, bool is_unit)
{
  // Both number and kind are compared, since currently_building holds unit types and improvements
  // alike and the same number can mean either.
  if (target == pcity->currently_building && is_unit == (pcity->is_building_unit != 0)) {
    return false;
  }
  // This must come before the switch, because the notice names the wonder from currently_building.
  if (city_builds_wonder(pcity)) {
    wonder_change_notice(pcity, E_WONDER_STOPPED,
                         "Game: The %s have stopped building The %s in %s.");
  }
  city_switch_target(pplayer, pcity, target, is_unit, E_IMP_AUTO);
  return true;
}

void production_switch(player *pplayer, city *pcity, const build_choice &choice)
{
  bool is_unit = choice.type != CHOICE_BUILDING;
  if (!production_switch_announced(pplayer, pcity, choice.choice, is_unit)) {
    return;
  }
  if (!is_unit && impr_is_wonder(choice.choice)) {
    // city_caravan_reach reads the warmap and the city's current production, so the map is built
    // from this city first and the switch has already been made.
    warmap_build(pcity, nullptr);
    city_caravan_reach(pplayer, pcity);
  }
}

// Chooses when no advisor wants anything. If neither B_VETERAN_LAND nor a settler type can be
// built, the production stays as it is.
void production_fall_back(player *pplayer, city *pcity)
{
  log_message(LOG_VERBOSE, "Falling back - %s didn't want soldiers, settlers, or buildings",
              pcity->name);
  if (city_impr_buildable(pcity, B_VETERAN_LAND)) {
    production_switch_announced(pplayer, pcity, B_VETERAN_LAND, false);
    return;
  }
  int settler = role_unit_best_for_city(pcity, F_SETTLERS);
  if (settler != U_LAST) {
    production_switch_announced(pplayer, pcity, settler, true);
  }
}

// The spending's choice of city: the most wanted production of a city in
// order, each candidate passing the random-error query.
city *gold_spend_city_pick(player *pplayer)
{
  city *best = nullptr;
  int best_want = 0;
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    // A want of 0 is never picked, which is how the spending loop retires a city. A city that
    // fails the random query is passed over for this pick, even when its want is the highest.
    if (pcity->ai.choice.want > best_want && !city_is_in_disorder_state(pcity)
        && ai_fuzzy_flip(pplayer, true)) {
      best = pcity;
      best_want = pcity->ai.choice.want;
    }
  }
  return best;
}

void unit_upgrade_pay(player *pplayer, unit *punit, int new_type, int cost, const city *pcity)
{
  const char *old_name = unit_type_at(punit->type)->name;
  pplayer->economic.gold -= cost;
  player_notify(pplayer, "Game: %s upgraded to %s in %s for %d gold.", old_name,
                unit_type_at(new_type)->name, pcity->name, cost);
  unit_upgrade_apply(punit, new_type);
  player_info_send(pplayer, pplayer);
}

// The units in the city give what they can to the wanted unit: an upgrade
// to it, or their shields when they are of its line.
void units_from_stock(player *pplayer, city *pcity, build_choice *choice)
{
  int wanted = choice->choice;
  int wanted_cost = unit_type_at(wanted)->build_cost;
  int price = city_completion_price(pcity);
  tile *ptile = map_tile_at(pcity->x, pcity->y);
  genlist_cursor cursor;
  genlist_cursor_at(&cursor, &ptile->units, 0);
  while (unit *punit = static_cast<unit *>(genlist_cursor_next(&cursor))) {
    if (punit->owner != pplayer->player_no) {
      continue;
    }
    int upgrade = unit_type_upgrade_target(pplayer, punit->type);
    bool upgraded = false;
    if (upgrade == wanted && ai_fuzzy_flip(pplayer, true)) {
      int cost = unit_upgrade_gold(pplayer, punit->type, upgrade);
      // An upgrade has to be cheaper than completing the production and has to leave at least one
      // gold in the treasury.
      if (cost < price && cost < pplayer->economic.gold) {
        unit_upgrade_pay(pplayer, punit, upgrade, cost, pcity);
        choice->want = 0;
        upgraded = true;
      }
    }
    // A good defender also accepts the shields of older types further back in its line, not just
    // of the type that upgrades directly to it.
    bool of_its_line = upgrade == wanted
                       || (unit_type_has_role(wanted, L_DEFEND_GOOD)
                           && unit_type_is_successor(wanted, punit->type));
    if (upgraded || !of_its_line || !ai_fuzzy_flip(pplayer, true)) {
      continue;
    }
    // Half the unit's cost counts towards the production. With 20 in stock, a unit of cost 40 and
    // a wanted cost of 60, 20 shields are missing, and 20 * 20 / 20 + 2 * 20 = 60 gold is enough
    // to let the unit go.
    long long half = unit_type_at(punit->type)->build_cost / 2;
    long long stock = pcity->shield_stock + half;
    long long missing = wanted_cost - stock;
    if ((choice->want <= 100 && stock >= wanted_cost)
        || pplayer->economic.gold >= missing * missing / 20 + 2 * missing) {
      const char *name = unit_type_at(punit->type)->name;
      log_message(LOG_VERBOSE, "%s disbanding %s in %s to help get %s", pplayer->name, name,
                  pcity->name, unit_type_at(wanted)->name);
      player_notify(pplayer, "Game: %s disbanded in %s.", name, pcity->name);
      unit_request_packet request = {};
      request.unit_id = punit->id;
      unit_disband_in_city(pplayer, &request, &cursor);
    }
  }
}

// Tells for which buildings an unaffordable price is remembered in buy_wanted; the price of any
// other building is forgotten.
bool put_off_building(const city *pcity, int id)
{
  switch (id) {
  case B_CATHEDRAL:
  case B_CITY_WALLS:
  case B_COAST_DEFENSE:
  case B_COLOSSEUM:
  case B_CAPITAL:
  case B_AIR_DEFENSE:
  case B_MISSILE_DEFENSE:
  case B_TEMPLE:
    return true;
  case B_AQUEDUCT:
    return !city_is_happy_state(pcity);
  default:
    return false;
  }
}

void buy_wanted_raise(player *pplayer, int price)
{
  // The highest price counts, not the sum: 80 followed by 50 leaves 80.
  pplayer->ai.buy_wanted = std::max(pplayer->ai.buy_wanted, price);
}

bool city_undefended_in_grave_danger(const city *pcity)
{
  return pcity->ai.grave_danger > 0 && city_defense_total(pcity) == 0;
}

bool treasury_covers(const player *pplayer, int price)
{
  // Gold set aside in ai.expense is out of reach: 100 gold with an expense of 30 covers prices up
  // to 70.
  return static_cast<long long>(pplayer->economic.gold) - pplayer->ai.expense >= price;
}

// A purchase that cannot be made now: a defender in grave danger is got at
// any cost, other wants are remembered for the rates. 1 when put off.
void purchase_put_off(player *pplayer, city *pcity, const build_choice &choice, int price)
{
  if (choice.type == CHOICE_BUILDING && impr_is_wonder(choice.choice)) {
    return;
  }
  if (choice.type != CHOICE_BUILDING) {
    int type = choice.choice;
    if (!unit_type_has_flag(type, F_NONMIL)) {
      if (city_undefended_in_grave_danger(pcity)) {
        // At most one building is sold, the first in id order that may be, and the walls are kept
        // for the defence. The treasury is then tested again with the proceeds.
        for (int id = 0; id < B_LAST; id++) {
          if (id != B_CITY_WALLS && city_may_sell_impr(pcity, id)) {
            city_sell_impr(pplayer, pcity, id);
            break;
          }
        }
        if (treasury_covers(pplayer, price)) {
          city_buy_now(pplayer, pcity);
        } else {
          // The limit is what the city holds after this turn's shields: 15 in stock and 5 net
          // allow a defender of up to 20 shields.
          int defender = best_defender_type(pcity, pcity->shield_net + pcity->shield_stock, 0);
          if (defender > 0) {
            production_switch_announced(pplayer, pcity, defender, true);
          }
        }
      } else {
        buy_wanted_raise(pplayer, price);
      }
    } else if (unit_type_has_flag(type, F_CARAVAN)) {
      buy_wanted_raise(pplayer, price);
    }
  } else if (put_off_building(pcity, choice.choice)) {
    buy_wanted_raise(pplayer, price);
  }
}

// Buying the city's production; false when the purchase is not to be
// made at all.
void production_purchase(player *pplayer, city *pcity, const build_choice &choice, int put_off,
                         int *put_offs)
{
  int price = city_completion_price(pcity);
  bool is_unit = choice.type != CHOICE_BUILDING;
  if (!is_unit && impr_is_wonder(choice.choice) && impr_types[choice.choice].build_cost > 199) {
    return;
  }
  if (is_unit) {
    int type = choice.choice;
    // Without the B_GRANARY effect settlers are bought only by a city above size 1 with a large
    // food stock: size 3 and a foodbox of 10 ask for 30 food.
    if (unit_type_has_flag(type, F_SETTLERS) && !city_has_impr_effect(pcity, B_GRANARY)
        && (pcity->size <= 1
            || pcity->food_stock < static_cast<long long>(pcity->size) * game.foodbox)) {
      return;
    }
    // These units are refused above twice their build cost in gold: one of 40 shields may cost 80
    // at most. Other unit choices skip this limit. A refused caravan still leaves a flat 100 in
    // buy_wanted.
    if ((choice.type == CHOICE_UNIT || choice.type == CHOICE_ATTACKER)
        && price > 2LL * unit_type_at(type)->build_cost) {
      if (unit_type_has_flag(type, F_CARAVAN)) {
        buy_wanted_raise(pplayer, 100);
      }
      return;
    }
  }
  // Once a purchase has been put off this turn, only wants above 200 are still paid at once, so
  // smaller ones do not eat up the gold.
  if (treasury_covers(pplayer, price) && (put_off == 0 || choice.want > 200)) {
    // A purchase lost to the random error is simply dropped, not put off. An undefended city in
    // grave danger cannot lose it that way.
    if (ai_fuzzy_flip(pplayer, true) || city_undefended_in_grave_danger(pcity)) {
      city_buy_now(pplayer, pcity);
    }
    return;
  }
  purchase_put_off(pplayer, pcity, choice, price);
  if (pplayer->ai.buy_wanted > 0) {
    (*put_offs)++;
  }
}

// Old boats in cities become the type that replaces them.
void trireme_upgrade_sweep(player *pplayer)
{
  if (role_unit_count(F_TRIREME) == 0) {
    return;
  }
  int old_type = role_unit_at(F_TRIREME, 0);
  int new_type = unit_type_upgrade_target(pplayer, old_type);
  if (new_type <= 0) {
    return;
  }
  for (unit *punit : genlist_items<unit>(&pplayer->units)) {
    city *pcity = map_tile_at(punit->x, punit->y)->city;
    if (punit->type != old_type || !pcity) {
      continue;
    }
    int cost = unit_upgrade_gold(pplayer, old_type, new_type);
    // The treasury is looked at for each boat, since every upgrade before it has lowered the gold.
    if (cost < pplayer->economic.gold && ai_fuzzy_flip(pplayer, true)) {
      unit_upgrade_pay(pplayer, punit, new_type, cost, pcity);
    }
  }
}

// The ruleset's advances the computer players go for, in order, each
// worth as much as the steps to it times the cities.
void research_hints_add(player *pplayer)
{
  long long cities = genlist_count(&pplayer->cities);
  for (const ai_tech_hint &hint : ai_tech_hints) {
    if (hint.tech < 0 || hint.tech >= A_LAST) {
      return;
    }
    if (tech_state_of(pplayer, hint.tech) == TECH_KNOWN) {
      // A known advance marked done ends the walk; any other known one is skipped.
      if (hint.done) {
        return;
      }
      continue;
    }
    long long steps = pplayer->ai.tech_steps[hint.tech];
    // With 4 cities, 3 steps to go, a turns factor of 2 and a constant of 5, the want grows by 4 *
    // (3 * 2 + 5) = 44.
    tech_want_add(pplayer, hint.tech, cities * (steps * hint.turns_factor + hint.const_factor));
    // Later hints get nothing until this advance is known.
    if (hint.get_first) {
      return;
    }
  }
}

}  // namespace

namespace {

unsigned advice_pass_serial;
int advice_pass_depth;

}  // namespace

advice_pass::advice_pass()
{
  // Only the outermost pass takes a new serial, so nested ones share it. When the counter wraps
  // round to 0 it moves on to 1, because 0 stands for no pass.
  if (advice_pass_depth++ == 0 && ++advice_pass_serial == 0) {
    advice_pass_serial = 1;
  }
}

advice_pass::~advice_pass()
{
  advice_pass_depth--;
}

// Two equal results other than 0 tell a caller that it is still within the same pass.
unsigned advice_pass_current()
{
  return advice_pass_depth > 0 ? advice_pass_serial : 0;
}

void ai_cities_turn(player *pplayer)
{
  pplayer->ai.buy_wanted = 0;
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    ai_city_prepare(pplayer, pcity);
  }
  building_wants_player(pplayer);
  {
    // The advisors only weigh: nothing moves or changes hands until the
    // choices are made below.
    advice_pass pass;
    for (city *pcity : genlist_items<city>(&pplayer->cities)) {
      advisor_military_build_choice(pplayer, pcity, &pcity->ai.choice);
      city_caravan_reach(pplayer, pcity);
      city_settler_wants(pplayer, pcity);
    }
  }
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    city_build_choose(pplayer, pcity);
  }
  player_gold_spend(pplayer);
  research_hints_add(pplayer);
}

void ai_city_prepare(player *pplayer, city *pcity)
{
  city_squares_recheck(pplayer, pcity);
  city_assign_workers(pcity);
  if (city_disorder_entertainers(pcity) == 1 && ai_fuzzy_flip(pplayer, true)) {
    city_workers_arrange(pcity);
  }
  city_sell_unneeded(pcity);
}

// Handles one building a call: the first that is redundant, or a science building while nothing is
// researched. Wonders and city walls are never offered.
void city_sell_unneeded(city *pcity)
{
  player *owner = city_owner_player(pcity);
  bool no_research = player_researches_nothing(owner);
  for (int id = 0; id < B_LAST; id++) {
    if (!city_has_impr(pcity, id) || impr_is_wonder(id) || id == B_CITY_WALLS) {
      continue;
    }
    bool science = id == B_SCIENCE_1 || id == B_SCIENCE_3 || id == B_SCIENCE_2;
    if (!impr_redundant_in_city(pcity, id) && !(no_research && science)) {
      continue;
    }
    // The notice names what the treasury actually received.
    int gold_before = owner->economic.gold;
    city_sell_impr(owner, pcity, id);
    // The sale may not have happened, so the notice is sent only when the building is really gone.
    if (!city_has_impr(pcity, id)) {
      player_notify_at(owner, pcity->x, pcity->y, E_IMP_SOLD,
                       "Game: %s is selling %s (not needed) for %d.", pcity->name,
                       impr_name_of(id), owner->economic.gold - gold_before);
    }
    return;
  }
}

void city_build_choose(player *pplayer, city *pcity)
{
  build_choice choice = {B_LAST, 0, CHOICE_BUILDING};
  if (player_is_barbarian(pplayer)) {
    int type = barbarian_build_type();
    if (type == U_LAST) {
      log_message(LOG_VERBOSE, "Barbarians don't know what to build!\n");
      return;
    }
    // A want of 101 is just above the 100 that player_gold_spend asks for before it buys.
    choice = {type, 101, CHOICE_ATTACKER};
  } else {
    if (pcity->ai.choice.want > 0) {
      choice = pcity->ai.choice;
    }
    // The domestic advisor is left out only when the military want is above 100 and the danger
    // urgent. Otherwise it needs a strictly higher want to win: a military want of 120 without
    // urgency yields to 121.
    if (choice.want < 101 || pcity->ai.urgency == 0) {
      build_choice domestic;
      advisor_domestic_build_choice(pplayer, pcity, &domestic);
      choice_copy_if_better(&domestic, &choice);
    }
  }
  pcity->ai.choice = choice;
  if (choice.want > 0) {
    production_switch(pplayer, pcity, choice);
  } else {
    production_fall_back(pplayer, pcity);
  }
}

void player_gold_spend(player *pplayer)
{
  // Read once, before the loop: prices put off while spending do not raise the reserve for the
  // cities still to come.
  int reserve = gold_reserve_amount(pplayer);
  int put_offs = 0;
  while (pplayer->economic.gold >= reserve) {
    city *pcity = gold_spend_city_pick(pplayer);
    if (!pcity) {
      break;
    }
    build_choice *choice = &pcity->ai.choice;
    int city_id = pcity->id;
    if (choice->type != CHOICE_BUILDING && (put_offs == 0 || choice->want > 200)) {
      units_from_stock(pplayer, pcity, choice);
    }
    // A city without a single shield in stock buys nothing this turn, however high its want.
    if ((choice->want > 100 || player_researches_nothing(pplayer)) && pcity->shield_stock > 0) {
      production_purchase(pplayer, pcity, *choice, put_offs, &put_offs);
    }
    // A purchase in grave danger may sell; the city stays the player's.
    if (player_city_by_id(pplayer, city_id)) {
      // Without this the same city would be picked again and the loop would not end.
      choice->want = 0;
    }
  }
  // Boats are upgraded only when no purchase was put off, so they do not take gold that is wanted
  // elsewhere.
  if (put_offs == 0) {
    trireme_upgrade_sweep(pplayer);
  }
}

// Reads warmap.cost as it stands and builds nothing itself, so the table must hold the costs from
// this city when it is called.
void city_caravan_reach(player *pplayer, city *pcity)
{
  int caravan = role_unit_best_for_city(pcity, F_CARAVAN);
  // The lower bound of 1 keeps the division below valid for a type with no moves; without a
  // buildable caravan 3 is assumed.
  long long moves = caravan != U_LAST ? std::max(1, unit_type_at(caravan)->move_rate) : 3;
  bool wonder = city_builds_wonder(pcity);
  long long reach = 0;
  for (city *other : genlist_items<city>(&pplayer->cities)) {
    int distance = warmap.cost[other->x][other->y];
    if (wonder && tiles_share_continent(pcity->x, pcity->y, other->x, other->y)) {
      other->ai.wonder_distance = distance;
    }
    // Each city counts 5 less the turns to it, rounded up, and nothing from 5 turns on. With 3
    // moves and a distance of 7 that is 3 turns, so the city adds 2.
    reach += std::max(0LL, 5 - (moves + distance - 1) / moves);
  }
  pcity->ai.caravan_reach = clamp_to_int(reach);
}

int gold_reserve_amount(const player *pplayer)
{
  long long citizens = 0;
  for (city *pcity : genlist_items<city>(const_cast<genlist *>(&pplayer->cities))) {
    citizens += pcity->size;
  }
  // Two gold for each citizen, or buy_wanted if that is higher: 30 citizens ask for 60, but a
  // remembered price of 80 makes it 80.
  return clamp_to_int(std::max(2 * citizens, static_cast<long long>(pplayer->ai.buy_wanted)));
}

void role_unit_choose(player *pplayer, city *pcity, build_choice *choice, int role, int want)
{
  int type = role_unit_walk(pplayer, pcity, role, want);
  // When no type of the role can be built the choice stays untouched; the wants of the advances
  // have been raised all the same.
  if (type != U_LAST) {
    choice->choice = type;
  }
}

int role_unit_want_raise(player *pplayer, city *pcity, int role, long long want)
{
  return role_unit_walk(pplayer, pcity, role, want);
}

void ferryboat_build_choice(player *pplayer, city *pcity, build_choice *choice)
{
  role_unit_choose(pplayer, pcity, choice, L_FERRYBOAT, choice->want);
}

void choice_copy_if_better(const build_choice *from, build_choice *to)
{
  if (from->want > to->want) {
    *to = *from;
  }
}

// Follows obsolete_by from b until it meets a. A type is not its own successor, and the bound on
// the steps ends the walk even in a chain that circles without coming back to b.
int unit_type_is_successor(int a, int b)
{
  int next = b;
  for (int steps = 0; steps < U_LAST; steps++) {
    next = unit_type_at(next)->obsolete_by;
    if (!unit_type_is_valid(next) || next == b) {
      return 0;
    }
    if (next == a) {
      return 1;
    }
  }
  return 0;
}

void tech_want_add(player *pplayer, int tech, long long want)
{
  // Advances out of range or already known are ignored, so callers can pass a type's tech_req
  // unchecked. The sum is clamped rather than left to overflow.
  if (tech >= 0 && tech < A_LAST && tech_state_of(pplayer, tech) != TECH_KNOWN) {
    pplayer->ai.tech_want[tech] = clamp_to_int(pplayer->ai.tech_want[tech] + want);
  }
}
