/*
 * Takes a player's cities through their turn and holds the helpers for production, growth, upkeep,
 * pollution and incite prices. player_cities_end_turn walks the city list, and city_end_of_turn
 * runs the steps for one city in a fixed order: squares, refresh, production, celebration, food,
 * income, upkeep, disorder, pollution, price. Later steps read what earlier ones left in the city
 * record, such as shield_net, food_net, tax_sum and the treasury, so the order matters. Production
 * and food can both end the city, which is why callers test a return value or look the id up again
 * before they touch the pointer.
 */
#include "cityturn.h"

#include "advdomestic.h"
#include "aicity.h"
#include "city.h"
#include "cityhand.h"
#include "cityrefresh.h"
#include "citytools.h"
#include "citytransfer.h"
#include "cityworkers.h"
#include "connection.h"
#include "events.h"
#include "game.h"
#include "gamelog.h"
#include "government.h"
#include "map.h"
#include "maphand.h"
#include "nation.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "settlers.h"
#include "spacerace.h"
#include "shared.h"
#include "support.h"
#include "unit.h"
#include "unittools.h"
#include "unittype.h"
#include "worklist.h"

namespace {

// Reported for a city with B_CAPITAL before gold, distance or size are looked at.
constexpr int INCITE_IMPOSSIBLE = 1000000;
// Stands in for the distance when the owner has no capital, and also caps a measured distance, so
// being farther away than this makes a city no cheaper.
constexpr int INCITE_NO_CAPITAL_DISTANCE = 32;
// Bounds the random search for a square, which could otherwise run forever where the surroundings
// are ocean or already polluted.
constexpr int POLLUTION_ATTEMPTS = 100;

// The sum is formed in long long because amount is one, and is brought back into int range
// afterwards, so a huge treasury or stock stops at the limit instead of overflowing.
void add_to(int *value, long long amount)
{
  *value = clamp_to_int(*value + amount);
}

const char *owner_nation_plural(const city *pcity)
{
  return get_nation_name_plural(city_owner_player(pcity)->race);
}

const char *unit_type_name(int type)
{
  return unit_type_at(type)->name;
}

// The food a city of this size stores before it grows.
long long city_food_box(int size)
{
  // With a foodbox of 10, a city of size 4 needs (4 + 1) * 10 = 50 food. The cast comes first so
  // that the product is formed in long long.
  return (static_cast<long long>(size) + 1) * game.foodbox;
}

// The first supported unit that costs the city something under its
// owner's government: shields or food.
using upkeep_fn = int (*)(int type, const government *pgov);

// Returns the first match in list order, or null when no supported unit costs anything. It asks
// for the cost of the type alone; units the city supports for free are not considered.
unit *city_first_unit_costing(city *pcity, upkeep_fn upkeep)
{
  const government *gov = city_government(pcity);
  for (unit *punit : genlist_items<unit>(&pcity->supported_units)) {
    if (upkeep(punit->type, gov) > 0) {
      return punit;
    }
  }
  return nullptr;
}

void city_disband_for_shields(player *pplayer, city *pcity)
{
  // The loop ends when the shields balance or no supported unit costs shields. In the second case
  // shield_net stays negative, and city_production_step then takes the deficit from the stock.
  while (pcity->shield_net < 0) {
    unit *victim = city_first_unit_costing(pcity, unit_type_shield_upkeep);
    if (!victim) {
      break;
    }
    player_notify_at(pplayer, pcity->x, pcity->y, E_UNIT_LOST,
                     "Game: %s can't upkeep %s, unit disbanded.", pcity->name,
                     unit_type_name(victim->type));
    // Removing the unit refreshes the city, which raises shield_net.
    unit_wipe(victim);
  }
}

bool impr_is_space_part(int id)
{
  // Relies on the part ids being consecutive, with the component lowest and the structural
  // highest; a building numbered between them would be counted as a ship part.
  return id >= B_SPACE_COMPONENT && id <= B_SPACE_STRUCTURAL;
}

void space_part_add(player *pplayer, int id)
{
  // An id that is neither structural nor component counts as a module, so the caller has to filter
  // with impr_is_space_part first.
  spaceship &ship = pplayer->spaceship;
  if (id == B_SPACE_STRUCTURAL) {
    ship.structurals++;
  } else if (id == B_SPACE_COMPONENT) {
    ship.components++;
  } else {
    ship.modules++;
  }
}

// There is one capital: the new one takes the building from the others.
void capital_move_to(player *pplayer, const city *pcity)
{
  // The new city is skipped because impr_completed sets its building itself, after this call.
  for (city *other : genlist_items<city>(&pplayer->cities)) {
    if (other != pcity && city_has_impr(other, B_CAPITAL)) {
      other->improvements[B_CAPITAL] = 0;
    }
  }
  // The cached capital may be one of the cities that just lost the building. Without this,
  // city_incite_price would go on measuring distances to it during the same pass.
  capital_cache_forget(pplayer);
}

void space_part_built(player *pplayer, const city *pcity)
{
  // The first part moves the ship out of SSHIP_NONE, so later parts pass this test without
  // repeating the announcement.
  if (pplayer->spaceship.state == SSHIP_NONE) {
    player_notify_at(nullptr, pcity->x, pcity->y, E_SPACESHIP, "Game: The %s have started building a spaceship!",
                     get_nation_name_plural(pplayer->race));
    pplayer->spaceship.state = SSHIP_STARTED;
  }
  spaceship_info_send(pplayer, nullptr);
}

// Books a finished building: the capital is taken from other cities, the effect is recorded, the
// cost is paid and the news goes out. The caller has already checked that the stock covers the
// cost.
void impr_completed(player *pplayer, city *pcity, int id)
{
  if (id == B_CAPITAL) {
    capital_move_to(pplayer, pcity);
  }
  // A ship part is counted on the player's spaceship and leaves no mark in the city, so the city
  // can build the same part again.
  if (impr_is_space_part(id)) {
    space_part_add(pplayer, id);
  } else {
    pcity->improvements[id] = 1;
  }
  // The surplus stays for the next project: a stock of 130 against a cost of 120 leaves 10.
  pcity->shield_stock -= impr_shield_cost(id);
  pcity->turn_last_built = game.year;
  const char *nation = owner_nation_plural(pcity);
  if (impr_is_wonder(id)) {
    // Records which city holds the wonder, besides the flag in the city's own improvements.
    game.wonder_city_ids[id] = pcity->id;
    player_notify_at(nullptr, pcity->x, pcity->y, E_WONDER_BUILD,
                     "Game: The %s have finished building %s in %s.", nation,
                     impr_name_marked(pcity, id), pcity->name);
    gamelog_write(4, "%s build %s in %s", nation, impr_name_marked(pcity, id), pcity->name);
  } else {
    gamelog_write(28, "%s build %s in %s", nation, impr_name_marked(pcity, id), pcity->name);
  }
  player_notify_at(pplayer, pcity->x, pcity->y, E_IMP_BUILD, "Game: %s has finished building %s.",
                   pcity->name, impr_name_of(id));
  if (id == B_WONDER_ADVANCES) {
    player_notify(pplayer, "Game: %s boosts research, you gain 2 immediate advances.",
                  impr_name_of(id));
    // One call for each of the two advances promised in the message.
    player_research_done(pplayer);
    player_research_done(pplayer);
  }
}

// Returns 1 on every path, since finishing a building does not end the city; city_production_step
// passes the value on.
int city_build_building(player *pplayer, city *pcity)
{
  if (pcity->currently_building == B_COINAGE) {
    // city_production_step has already added shield_net to the stock. Emptying the stock after
    // paying the same amount as gold keeps the shields from counting twice.
    add_to(&pplayer->economic.gold, pcity->shield_net);
    pcity->shield_stock = 0;
  }
  // The replacement is made before the test below, so a city working on a lower veteran building
  // goes on with a better one it can build now.
  pcity->currently_building = city_upgrade_improvement_target(pcity, pcity->currently_building);
  int id = pcity->currently_building;
  if (!city_impr_buildable(pcity, id)) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_CITY_CANTBUILD,
                     "Game: %s is building %s, which is no longer available.", pcity->name,
                     impr_name_marked(pcity, id));
    return 1;
  }
  if (pcity->shield_stock < impr_shield_cost(id)) {
    return 1;
  }
  impr_completed(pplayer, pcity, id);
  if (impr_is_space_part(id)) {
    // The city keeps building the same part.
    space_part_built(pplayer, pcity);
    return 1;
  }
  // The refresh comes before the next choice so that the advisor judges the city with the new
  // building in place. The advisor is asked only when the worklist yields nothing.
  city_recompute(pcity);
  if (!city_worklist_next(pplayer, pcity)) {
    advisor_choose_build(pplayer, pcity);
  }
  return 1;
}

// Returns 0 only when the city turned itself into the unit and is gone; waiting for shields or for
// a citizen returns 1.
int city_build_unit(player *pplayer, city *pcity)
{
  int type = pcity->currently_building;
  int upgrade = city_upgrade_target(pcity, type);
  // A negative upgrade means that there is none. The better type is stored before its cost is
  // read, so the stock is measured against the new price.
  if (upgrade >= 0 && upgrade != type) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_UNIT_UPGRADED,
                     "Game: Production of %s is upgraded to %s in %s.", unit_type_name(type),
                     unit_type_name(upgrade), pcity->name);
    type = upgrade;
    pcity->currently_building = type;
  }
  int cost = unit_type_at(type)->build_cost;
  if (pcity->shield_stock < cost) {
    return 1;
  }
  bool costs_citizen = unit_type_has_flag(type, F_CITIES);
  // A unit with F_CITIES takes a citizen with it. A city of size 1 therefore either disbands into
  // the unit, if its options allow that, or keeps its shields and waits.
  if (costs_citizen && pcity->size == 1) {
    if (pcity->city_options & CITYO_DISBAND) {
      // The id is copied because pcity may be destroyed by the next call. The lookup then tells
      // the outcomes apart: the city survives when the player has no other city to take over its
      // units.
      int id = pcity->id;
      city_turn_into_unit(pplayer, pcity);
      return player_city_by_id(pplayer, id) ? 1 : 0;
    }
    player_notify_at(pplayer, pcity->x, pcity->y, E_CITY_CANTBUILD, "Game: %s can't build %s yet.",
                     pcity->name, unit_type_name(type));
    return 1;
  }
  pcity->turn_last_built = game.year;
  unit_spawn(pplayer, pcity->x, pcity->y, type, city_makes_veteran(pcity, type), pcity->id, -1);
  pcity->shield_stock -= cost;
  if (costs_citizen) {
    // Size 1 was dealt with above, so at least one citizen remains here. city_shrink expects the
    // lowered size and will not remove the city, which keeps pcity valid for the messages below.
    pcity->size--;
    city_shrink(pcity);
  }
  player_notify_at(pplayer, pcity->x, pcity->y, E_UNIT_BUILD, "Game: %s is finished building %s.",
                   pcity->name, unit_type_name(type));
  // The result is ignored: when the worklist yields nothing, the city goes on building the same
  // type.
  city_worklist_next(pplayer, pcity);
  gamelog_write(21, "%s build %s in %s (%i,%i)", owner_nation_plural(pcity), unit_type_name(type),
               pcity->name, pcity->x, pcity->y);
  return 1;
}

void city_celebration_step(player *pplayer, city *pcity)
{
  if (city_is_celebrating(pcity)) {
    // rapture counts the turns of celebration in a row. The start is announced when it reaches 1,
    // and the end only if it was above 0, so an ordinary city causes no messages.
    pcity->rapture++;
    if (pcity->rapture == 1) {
      player_notify_at(pplayer, pcity->x, pcity->y, E_CITY_LOVE,
                       "Game: We Love The %s Day celebrated in %s.",
                       get_ruler_title(pplayer->government, pplayer->is_male, pplayer->race),
                       pcity->name);
    }
  } else if (pcity->rapture > 0) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_CITY_NORMAL,
                     "Game: We Love The %s Day canceled in %s.",
                     get_ruler_title(pplayer->government, pplayer->is_male, pplayer->race),
                     pcity->name);
    pcity->rapture = 0;
  }
}

void city_disorder_step(player *pplayer, city *pcity)
{
  if (city_is_in_disorder_state(pcity)) {
    // anarchy counts the turns of disorder in a row; city_revolution_check reads it later in the
    // same turn, with this turn included.
    pcity->anarchy++;
    if (pcity->anarchy == 1) {
      player_notify_at(pplayer, pcity->x, pcity->y, E_CITY_DISORDER,
                       "Game: Civil disorder in %s.", pcity->name);
    } else {
      player_notify_at(pplayer, pcity->x, pcity->y, E_CITY_DISORDER,
                       "Game: CIVIL DISORDER CONTINUES in %s.", pcity->name);
    }
  } else if (pcity->anarchy > 0) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_CITY_NORMAL, "Game: Order restored in %s.",
                     pcity->name);
    pcity->anarchy = 0;
  }
}

void city_revolution_check(player *pplayer, const city *pcity)
{
  // The counter must exceed 2, so the third turn of disorder in a row topples the government, and
  // only under one with the revolution flag. The message goes first because it names the
  // government being overthrown.
  if (pcity->anarchy > 2
      && government_flag_set(player_government(pplayer), G_REVOLUTION_WHEN_UNHAPPY)) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_ANARCHY,
                     "Game: The people have overthrown your %s, your country is in turmoil.",
                     government_name_of(pplayer->government));
    handle_player_revolution(pplayer);
  }
}

bool city_has_free_square(const city *pcity)
{
  for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
    for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
      if (city_tile_free_for_work(pcity, cx, cy)) {
        return true;
      }
    }
  }
  return false;
}

// The needed building that blocks growth at this size, or B_LAST.
int city_growth_blocker(const city *pcity)
{
  // The aqueduct is tested first, so a city that lacks both buildings hears about that one. The
  // limit itself blocks: with aqueduct_size at 8, a city of size 8 cannot reach 9.
  if (!city_has_impr(pcity, B_AQUEDUCT) && pcity->size >= game.aqueduct_size) {
    return B_AQUEDUCT;
  }
  if (!city_has_impr(pcity, B_SEWER) && pcity->size >= game.sewer_size) {
    return B_SEWER;
  }
  return B_LAST;
}

void city_growth_blocked(city *pcity, int needed)
{
  player *owner = city_owner_player(pcity);
  // Units and buildings share the currently_building number, so the unit flag has to be checked
  // before the number is compared with a building id.
  if (!pcity->is_building_unit && pcity->currently_building == needed) {
    player_notify_at(owner, pcity->x, pcity->y, E_CITY_AQ_BUILDING,
                     "Game: %s needs %s (being built) to grow any further.", pcity->name,
                     impr_name_of(needed));
  } else {
    player_notify_at(owner, pcity->x, pcity->y, E_CITY_AQUEDUCT,
                     "Game: %s needs %s to grow any further.", pcity->name, impr_name_of(needed));
  }
  // A granary halves the percentage lost. With a box of 90 and an aqueductloss of 40, the city
  // keeps at most 90 * 60 / 100 = 54 food, or 90 * 80 / 100 = 72 with the granary effect.
  int k = city_has_impr_effect(pcity, B_GRANARY) ? 2 : 1;
  long long kept = city_food_box(pcity->size) * (100 - game.aqueductloss / k) / 100;
  if (pcity->food_stock > kept) {
    pcity->food_stock = clamp_to_int(kept);
  }
}

void city_new_citizen(city *pcity)
{
  int specialist_bits = CITYO_NEW_SCIENTIST | CITYO_NEW_TAXMAN;
  // The size is already the new one. The citizen becomes a specialist directly when the city is
  // larger than 4, an option asks for it, and food is ample or no square is free. With both
  // options set, the scientist wins.
  if ((pcity->food_net > 1 || !city_has_free_square(pcity)) && pcity->size > 4
      && (pcity->city_options & specialist_bits)) {
    if (pcity->city_options & CITYO_NEW_SCIENTIST) {
      pcity->nscientist++;
    } else {
      pcity->ntaxman++;
    }
  } else if (!city_fill_specialists(pcity)) {
    city_assign_workers(pcity);
  }
}

bool unit_on_square(const city *pcity)
{
  // Units of any owner and type count; city_incite_price halves the price when the square is
  // empty.
  return unit_list_count(&map_tile_at(pcity->x, pcity->y)->units) > 0;
}

}  // namespace

void player_cities_remember_production(player *pplayer)
{
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    // The three values form one snapshot: the id can be read only together with the unit flag, and
    // the stock belongs to that project.
    pcity->changed_from_id = pcity->currently_building;
    pcity->changed_from_is_unit = pcity->is_building_unit;
    pcity->before_change_shields = pcity->shield_stock;
  }
}

void player_cities_end_turn(player *pplayer)
{
  long long gold_before = pplayer->economic.gold;
  // Cleared before the walk, because the research of the cities is added during it.
  pplayer->got_tech = 0;
  // The incite price of a city looks up its owner's capital. The cache serves those lookups
  // between begin and end, so both calls must enclose the whole walk.
  capital_cache_begin_pass();
  // The walk has taken the next city before a city's turn, which may end
  // the city itself.
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    city_end_of_turn(pplayer, pcity);
  }
  capital_cache_end_pass();
  pplayer->ai.prev_gold = clamp_to_int(gold_before);
  // This turn's loss, three times over, would exhaust the treasury.
  if (gold_before - 3 * (gold_before - pplayer->economic.gold) < 0) {
    player_notify_at(pplayer, 0, 0, E_LOW_ON_FUNDS, "Game: WARNING, we're LOW on FUNDS sire.");
  }
}

int city_end_of_turn(player *pplayer, city *pcity)
{
  // Kept apart from the record, because after the food step the city can be looked up only by
  // number.
  int id = pcity->id;
  // Squares lost to hostile units are given up before the refresh, so that the outputs used below
  // come from squares the city still works.
  city_squares_recheck(pplayer, pcity);
  city_recompute(pcity);
  if (pplayer->ai.control) {
    // The work is done in the condition: a computer player turns citizens into entertainers one by
    // one until order returns or no more can be made.
    while (city_is_in_disorder_state(pcity) && city_make_entertainer(pcity)) {
    }
  }
  // A 0 here means that pcity no longer exists, so nothing below may run.
  if (!city_production_step(pplayer, pcity)) {
    return 0;
  }
  city_celebration_step(pplayer, pcity);
  pcity->was_happy = city_is_happy_state(pcity);
  city_food_step(pcity);
  // Famine can take the last citizen and destroy the city inside city_food_step, which has no
  // return value; the id lookup is the only sign of it.
  if (!player_city_by_id(pplayer, id)) {
    return 0;
  }
  pcity->updated_this_turn = 1;
  pcity->did_sell = 0;
  pcity->did_buy = 0;
  pcity->airlift = city_has_impr(pcity, B_AIRLIFT);
  int got_tech = player_research_add(pplayer, pcity->science_sum);
  // Taxes arrive before the upkeep is paid, so this turn's income can save a building from being
  // sold.
  add_to(&pplayer->economic.gold, pcity->tax_sum);
  city_impr_upkeep_pay(pplayer, pcity);
  city_disorder_step(pplayer, pcity);
  city_pollution_step(pcity);
  // Priced after income, upkeep and the disorder step, since treasury and order enter the price,
  // and before the city is sent out, so that the new price is included.
  pcity->incite_cost = city_incite_price(pcity);
  city_info_send(nullptr, pcity);
  city_revolution_check(pplayer, pcity);
  city_sanity_check(pcity);
  return got_tech;
}

int city_production_step(player *pplayer, city *pcity)
{
  // Units are given up before the shields are added, so the stock shrinks only by a deficit that
  // disbanding could not remove.
  city_disband_for_shields(pplayer, pcity);
  add_to(&pcity->shield_stock, pcity->shield_net);
  if (pcity->is_building_unit) {
    return city_build_unit(pplayer, pcity);
  }
  return city_build_building(pplayer, pcity);
}

void city_turn_into_unit(player *pplayer, city *pcity)
{
  int type = pcity->currently_building;
  // pcity is passed as the city to leave out, as it would otherwise be the nearest to itself.
  // Without another city the function returns with everything unchanged, and city_build_unit
  // notices that the city still exists.
  city *nearest = player_nearest_city(pplayer, pcity->x, pcity->y, false, pcity);
  if (!nearest) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_CITY_CANTBUILD,
                     "Game: %s can't build %s yet, and we can't disband our only city.",
                     pcity->name, unit_type_name(type));
    return;
  }
  // The new unit is first homed in the dying city, so the transfer below hands it to the nearest
  // city along with the others. Giver and taker are the same player, and -1 spares units however
  // far away they are.
  unit_spawn(pplayer, pcity->x, pcity->y, type, city_makes_veteran(pcity, type), pcity->id, -1);
  city_units_transfer(pplayer, pplayer, nearest, pcity, -1, true);
  player_notify_at(pplayer, pcity->x, pcity->y, E_UNIT_BUILD, "Game: %s is disbanded into %s.",
                   pcity->name, unit_type_name(type));
  gamelog_write(21, "%s (%i, %i) disbanded into %s by the %s", pcity->name, pcity->x, pcity->y,
               unit_type_name(type), owner_nation_plural(pcity));
  // Comes last: the transfer, the message and the log line all read the old record.
  city_destroy(pcity);
}

int city_upgrade_improvement_target(const city *pcity, int id)
{
  if (id == B_VETERAN_LAND) {
    // The highest level is tried first, so the first building can be replaced by the third without
    // passing through the second. Ids outside this chain come back unchanged.
    if (city_impr_buildable(pcity, B_VETERAN_LAND_3)) {
      return B_VETERAN_LAND_3;
    }
    if (city_impr_buildable(pcity, B_VETERAN_LAND_2)) {
      return B_VETERAN_LAND_2;
    }
  } else if (id == B_VETERAN_LAND_2 && city_impr_buildable(pcity, B_VETERAN_LAND_3)) {
    return B_VETERAN_LAND_3;
  }
  return id;
}

int city_upgrade_target(const city *pcity, int type)
{
  // A negative result means that no better type is buildable, and callers must test for it before
  // using the value as a type.
  return unit_latest_buildable_upgrade(pcity, type);
}

namespace {

// How one worklist entry fares: taken as it is or upgraded, kept for
// later, or dropped.
enum entry_outcome { ENTRY_TAKE, ENTRY_POSTPONE, ENTRY_PURGE };

entry_outcome worklist_unit_entry(player *pplayer, city *pcity, int *type)
{
  int entry = *type;
  if (city_unit_buildable_now(pcity, entry)) {
    return ENTRY_TAKE;
  }
  // A type the city cannot build yet at all waits for its advance.
  int upgrade = unit_latest_buildable_upgrade(pcity, entry);
  if (upgrade < 0) {
    upgrade = entry;
  }
  // An entry is dropped only when its target can be built neither now nor later. One that can come
  // later and has no upgrade stays on the list, and an upgraded one is written back through the
  // pointer.
  if (!city_unit_buildable_now(pcity, upgrade) && !city_unit_possible_later(pcity, upgrade)) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_CITY_CANTBUILD,
                     "Game: %s can't build %s from the worklist.  Purging...", pcity->name,
                     unit_type_name(entry));
    return ENTRY_PURGE;
  }
  if (upgrade == entry) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_CITY_CANTBUILD,
                     "Game: %s can't build %s from the worklist; tech not yet available.  "
                     "Postponing...",
                     pcity->name, unit_type_name(entry));
    return ENTRY_POSTPONE;
  }
  player_notify_at(pplayer, pcity->x, pcity->y, E_WORKLIST,
                   "Game: Production of %s is upgraded to %s in %s.", unit_type_name(entry),
                   unit_type_name(upgrade), pcity->name);
  *type = upgrade;
  return ENTRY_TAKE;
}

entry_outcome worklist_impr_entry(player *pplayer, city *pcity, int *id)
{
  int entry = *id;
  if (city_impr_buildable(pcity, entry)) {
    return ENTRY_TAKE;
  }
  // Only the veteran buildings can change here. For any other building the upgrade equals the
  // entry, so it is either dropped or postponed.
  int upgrade = city_upgrade_improvement_target(pcity, entry);
  if (!city_impr_buildable(pcity, upgrade) && !city_impr_possible_later(pcity, upgrade)) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_CITY_CANTBUILD,
                     "Game: %s can't build %s from the worklist.  Purging...", pcity->name,
                     impr_name_marked(pcity, entry));
    return ENTRY_PURGE;
  }
  if (upgrade == entry) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_CITY_CANTBUILD,
                     "Game: %s can't build %s from the worklist; tech not yet available.  "
                     "Postponing...",
                     pcity->name, impr_name_marked(pcity, entry));
    return ENTRY_POSTPONE;
  }
  // Two marked names in one text: the first is copied before the second
  // call reuses the buffer.
  char old_name[256];
  safe_strcpy_array(old_name, impr_name_marked(pcity, entry));
  player_notify_at(pplayer, pcity->x, pcity->y, E_WORKLIST,
                   "Game: Production of %s is upgraded to %s in %s.", old_name,
                   impr_name_marked(pcity, upgrade), pcity->name);
  *id = upgrade;
  return ENTRY_TAKE;
}

}  // namespace

int city_worklist_next(player *pplayer, city *pcity)
{
  worklist *pwl = pcity->worklist;
  if (worklist_has_no_entries(pwl)) {
    return 0;
  }
  int taken = 0;
  int index = 0;
  int target;
  bool is_unit;
  // index moves only past postponed entries; a deletion brings the next entry to the same index.
  // For A postponed, B purged and C taken, A is passed, B and then C are deleted at index 1, and A
  // stays for a later turn.
  while (!taken && worklist_item_at(pwl, &target, &is_unit, index)) {
    entry_outcome outcome = is_unit ? worklist_unit_entry(pplayer, pcity, &target)
                                    : worklist_impr_entry(pplayer, pcity, &target);
    if (outcome == ENTRY_POSTPONE) {
      index++;
      continue;
    }
    if (outcome == ENTRY_TAKE) {
      // target may have been replaced by an upgrade in the entry functions, so the city switches
      // to that and not to what the list held.
      city_switch_target(pplayer, pcity, target, is_unit, E_WORKLIST);
      taken = 1;
    }
    worklist_delete_at(pwl, index);
  }
  // A list that was empty from the start returned above, so this message appears only when the
  // last entry has just gone.
  if (worklist_has_no_entries(pwl)) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_WORKLIST, "Game: %s's worklist is now empty.",
                     pcity->name);
  }
  return taken;
}

// Returns 1 when the evaluation found a building worth having. The fallback returns 0 even though
// it may set the production.
int advisor_choose_build(player *pplayer, city *pcity)
{
  if (!pplayer->ai.control) {
    ai_eval_buildings(pcity);
  }
  // B_LAST marks that nothing is chosen yet; the range test below rejects it if city_best_building
  // leaves it alone.
  build_choice choice = {B_LAST, 0, 0};
  city_best_building(pcity, &choice);
  if (choice.choice >= 0 && choice.choice < B_LAST && choice.want > 0) {
    city_switch_target(pplayer, pcity, choice.choice, false, E_IMP_AUTO);
    return 1;
  }
  for (int id = 0; id < B_LAST; id++) {
    // The fallback takes the buildable building with the lowest id. The capital is skipped,
    // because completing it would move the seat of government here. If nothing qualifies,
    // production stays as it was.
    if (id != B_CAPITAL && city_impr_buildable(pcity, id)) {
      pcity->is_building_unit = 0;
      pcity->currently_building = id;
      break;
    }
  }
  return 0;
}

void city_food_step(city *pcity)
{
  add_to(&pcity->food_stock, pcity->food_net);
  // Rapture lets a city grow without a full box.
  if (pcity->food_stock >= city_food_box(pcity->size) || city_grows_by_rapture(pcity)) {
    city_grow(pcity);
    return;
  }
  if (pcity->food_stock >= 0) {
    return;
  }
  // A deficit costs a food-eating unit first, one per turn, and a citizen only when there is no
  // such unit.
  unit *victim = city_first_unit_costing(pcity, unit_type_food_upkeep);
  if (!victim) {
    city_famine(pcity);
    return;
  }
  player_notify_at(city_owner_player(pcity), pcity->x, pcity->y, E_UNIT_LOST,
                   "Game: Famine feared in %s, %s lost!", pcity->name,
                   unit_type_name(victim->type));
  gamelog_write(25, "%s lose %s (famine)", owner_nation_plural(pcity),
               unit_type_name(victim->type));
  unit_wipe(victim);
  // The stock restarts at half a box with the granary effect: with a foodbox of 10, a city of size
  // 4 gets 50 / 2 = 25.
  pcity->food_stock = city_has_impr_effect(pcity, B_GRANARY)
                          ? clamp_to_int(city_food_box(pcity->size) / 2)
                          : 0;
}

void city_grow(city *pcity)
{
  // A missing building stops growth by rapture as well as by food.
  int needed = city_growth_blocker(pcity);
  if (needed != B_LAST) {
    city_growth_blocked(pcity, needed);
    return;
  }
  // Read before the size changes, as the answer decides how much food is kept. With a foodbox of
  // 10, growing from 4 to 5 gives a box of 60: rapture keeps up to 60, a granary up to 30,
  // otherwise nothing.
  bool rapture = city_grows_by_rapture(pcity);
  pcity->size++;
  long long cap = 0;
  if (rapture) {
    cap = city_food_box(pcity->size);
  } else if (city_has_impr_effect(pcity, B_GRANARY)) {
    cap = city_food_box(pcity->size) / 2;
  }
  if (pcity->food_stock > cap) {
    pcity->food_stock = clamp_to_int(cap);
  }
  // The size must already be raised, since the placement finds the new citizen by comparing the
  // size with the citizens placed.
  city_new_citizen(pcity);
  city_recompute(pcity);
  player *owner = city_owner_player(pcity);
  if (owner->ai.control && city_disorder_entertainers(pcity)) {
    city_workers_arrange(pcity);
  }
  connection_hold_output(owner->conn);
  player_notify_at(owner, pcity->x, pcity->y, E_CITY_GROWTH, "Game: %s grows to size %d.",
                   pcity->name, pcity->size);
  connection_release_output(owner->conn);
}

void city_famine(city *pcity)
{
  player_notify_at(city_owner_player(pcity), pcity->x, pcity->y, E_CITY_FAMINE,
                   "Game: Famine feared in %s.", pcity->name);
  // Half the food box of the size the city shrinks to.
  long long kept = static_cast<long long>(pcity->size) * game.foodbox / 2;
  pcity->food_stock = city_has_impr_effect(pcity, B_GRANARY) ? clamp_to_int(kept) : 0;
  // The size is lowered here, as city_shrink expects. From size 1 this destroys the city, so
  // nothing may use pcity afterwards.
  pcity->size--;
  city_shrink(pcity);
}

void city_shrink(city *pcity)
{
  if (pcity->size <= 0) {
    site_claims_remove_city(pcity->x, pcity->y);
    city_destroy(pcity);
    return;
  }
  // Specialists go first, so worked squares are kept as long as there is one to give up. Without
  // any, the whole city is assigned again for the smaller size.
  if (pcity->ntaxman > 0) {
    pcity->ntaxman--;
  } else if (pcity->nscientist > 0) {
    pcity->nscientist--;
  } else if (pcity->nelvis > 0) {
    pcity->nelvis--;
  } else {
    city_assign_workers(pcity);
    city_recompute(pcity);
    city_info_send(city_owner_player(pcity), pcity);
  }
}

void city_impr_upkeep_pay(player *pplayer, city *pcity)
{
  bool anarchy = pplayer->government == game.anarchy_government;
  // Buildings are paid in the order of their ids, so when the gold runs out it is the later ones
  // that are sold.
  for (int id = 0; id < B_LAST; id++) {
    if (!city_has_impr(pcity, id)) {
      continue;
    }
    if (impr_is_wonder(id)) {
      // An obsolete wonder gives back a little.
      if (wonder_outdated_for(id) && impr_types[id].upkeep == 1) {
        add_to(&pplayer->economic.gold, 3);
      } else if (wonder_outdated_for(id) && impr_types[id].upkeep == 2) {
        player_research_add(pplayer, 3);
      }
      continue;
    }
    // Under anarchy ordinary buildings cost nothing; the wonders were handled above and still give
    // their return.
    if (anarchy) {
      continue;
    }
    int upkeep = impr_upkeep_in_city(pcity, id);
    // The subtraction is done in long long. With 2 gold and an upkeep of 3 the building is sold,
    // and the city is refreshed because its effects end.
    if (static_cast<long long>(pplayer->economic.gold) - upkeep < 0) {
      city_sell_impr_now(pplayer, pcity, id);
      player_notify_at(pplayer, pcity->x, pcity->y, E_IMP_AUCTIONED,
                       "Game: Can't afford to maintain %s in %s, building sold!",
                       impr_name_of(id), pcity->name);
      city_recompute(pcity);
    } else {
      pplayer->economic.gold -= upkeep;
    }
  }
}

void city_pollution_step(city *pcity)
{
  if (pcity->pollution <= 0) {
    return;
  }
  // With draws from 0 to 99, a pollution of 5 passes for 0 to 5, which is 6 times in 100; from 99
  // upwards it passes every time.
  if (pcity->pollution < static_cast<int>(rand_next(100))) {
    return;
  }
  for (int attempt = 0; attempt < POLLUTION_ATTEMPTS; attempt++) {
    int cx = static_cast<int>(rand_next(CITY_MAP_SIZE));
    int cy = static_cast<int>(rand_next(CITY_MAP_SIZE));
    // The four corners of the square grid are outside the city's area.
    bool corner = (cx == 0 || cx == CITY_MAP_SIZE - 1) && (cy == 0 || cy == CITY_MAP_SIZE - 1);
    if (corner) {
      continue;
    }
    // The map wraps from east to west, while a row beyond the top or bottom is moved to the edge.
    int x = map_wrap_x(pcity->x + cx - CITY_MAP_CENTER);
    int y = map_clip_y(pcity->y + cy - CITY_MAP_CENTER);
    const tile *ptile = map_tile_at(x, y);
    if (ptile->terrain == T_OCEAN || ptile->terrain == T_VOID) {
      continue;
    }
    // A square that is already polluted uses up an attempt and another is drawn, so the turn may
    // end without new pollution.
    if (!(ptile->special & S_POLLUTION)) {
      tile_add_specials(x, y, S_POLLUTION);
      tile_info_send(nullptr, x, y);
      player_notify_at(city_owner_player(pcity), x, y, E_POLLUTION, "Game: Pollution near %s.",
                       pcity->name);
      return;
    }
  }
}

int city_incite_price(const city *pcity)
{
  if (city_has_impr(pcity, B_CAPITAL)) {
    return INCITE_IMPOSSIBLE;
  }
  player *owner = city_owner_player(pcity);
  long long cost = static_cast<long long>(owner->economic.gold) + 1000;
  const city *capital = capital_cache_lookup(owner);
  int distance = INCITE_NO_CAPITAL_DISTANCE;
  if (capital) {
    int d = map_manhattan_dist(pcity->x, pcity->y, capital->x, capital->y);
    distance = d < distance ? d : distance;
  }
  // A shorter distance means a smaller divisor, so a courthouse raises the price; a nonzero fixed
  // distance of the government can shorten it further.
  if (city_has_impr(pcity, B_COURTHOUSE)) {
    distance /= 2;
  }
  int fixed = player_government(owner)->corruption_fixed_distance;
  if (fixed != 0 && fixed < distance) {
    distance = fixed;
  }
  // A negative fixed distance is refused when the rulesets load.
  long long divisor = distance + 3 > 0 ? distance + 3 : 1;
  // With 500 gold the base is 1500; at distance 12 it is divided by 15 to give 100, and size 6
  // makes 600. Disorder lowers that to 300 and an empty square to 150. Dividing first drops the
  // remainder before the size multiplies it.
  cost = cost / divisor * pcity->size;
  if (city_is_in_disorder_state(pcity)) {
    cost /= 2;
  }
  if (!unit_on_square(pcity)) {
    cost /= 2;
  }
  return clamp_to_int(cost);
}

void city_growth_advice(city *pcity)
{
  // Also keeps the division below from having a zero divisor.
  if (pcity->food_net <= 0) {
    return;
  }
  // Counts the full turns before the one that brings growth. A box of 50, a stock of 40 and a
  // surplus of 5 give 9 / 5 = 1, so growth comes on the second turn; 0 means the next turn.
  long long turns = (city_food_box(pcity->size) - pcity->food_stock - 1) / pcity->food_net;
  if (!city_has_impr_effect(pcity, B_GRANARY) && !pcity->is_building_unit
      && pcity->currently_building == B_GRANARY && pcity->shield_net > 0) {
    long long build = (static_cast<long long>(impr_shield_cost(B_GRANARY)) - pcity->shield_stock)
                      / pcity->shield_net;
    // The hint is given when both events are near but growth would come before the granary is
    // ready to save food.
    if (turns <= 4 && build <= 4 && turns < build) {
      player_notify_at(city_owner_player(pcity), pcity->x, pcity->y, E_CITY_GRAN_THROTTLE,
                       "Game: Suggest throttling growth in %s to use %s (being built) more "
                       "effectively.",
                       pcity->name, impr_name_of(B_GRANARY));
    }
  }
  if (turns <= 0 && !city_is_celebrating(pcity)) {
    player_notify_at(city_owner_player(pcity), pcity->x, pcity->y, E_CITY_MAY_SOON_GROW,
                     "Game: %s may soon grow to size %i.", pcity->name, pcity->size + 1);
  }
}

void player_cities_growth_advice(player *pplayer)
{
  for (int i = 0; i < game.nplayers; i++) {
    player *other = &game.players[i];
    if (pplayer && other != pplayer) {
      continue;
    }
    for (city *pcity : genlist_items<city>(&other->cities)) {
      city_growth_advice(pcity);
    }
  }
}

void player_sell_outdated(player *pplayer)
{
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    for (int id = 0; id < B_LAST; id++) {
      // Wonders are left out, because city_impr_upkeep_pay gives their owner a return once they
      // are obsolete.
      if (city_has_impr(pcity, id) && !impr_is_wonder(id) && impr_outdated_for(pplayer, id)) {
        city_sell_impr_now(pplayer, pcity, id);
        player_notify_at(pplayer, pcity->x, pcity->y, E_IMP_SOLD,
                         "Game: %s is selling %s (obsolete) for %d.", pcity->name,
                         impr_name_of(id), impr_shield_cost(id));
      }
    }
  }
}
