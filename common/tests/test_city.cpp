/*
 * Checks the city rules against a small world: what a city may build, now or later, what it costs,
 * what each square yields, and how trade, moods and wonders work out. The fixture resets the rules
 * before each test, and tests then change single rule values, advances or squares and ask again,
 * so later expectations in a test rest on the earlier changes. Wonders are tracked through
 * game.wonder_city_ids, where an id that names no city stands for a wonder built and since lost.
 * Expected numbers come from the fixture's base values, such as 60 shields per building and 2/1/1
 * per grassland square.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "city.h"
#include "city_rules_fixture.h"
#include "improvement.h"
#include "map.h"

namespace {

class CityTest : public CityRulesTest {};

TEST_F(CityTest, EffectAndImprovementNamesLookUp)
{
  // Effect and range names are found whatever their case, while improvement names must match
  // exactly. A failed search gives the LAST value of its kind, and a number out of range gives a
  // null text.
  EXPECT_EQ(effect_range_by_name("city"), EFR_CITY);
  EXPECT_EQ(effect_range_by_name("Continent"), EFR_LAST);
  EXPECT_EQ(effect_type_by_name("upkeep_free"), 68);
  EXPECT_EQ(effect_type_by_name("Adv_Parasite"), 0);
  EXPECT_EQ(effect_type_by_name(""), EFT_LAST);
  EXPECT_STREQ(effect_range_text(EFR_WORLD), "World");
  EXPECT_STREQ(effect_type_text(68), "Upkeep_Free");
  EXPECT_EQ(effect_range_text(EFR_LAST), nullptr);
  EXPECT_EQ(effect_type_text(-1), nullptr);
  EXPECT_EQ(effect_type_text(EFT_LAST), nullptr);
  EXPECT_EQ(impr_by_name("Temple"), B_TEMPLE);
  EXPECT_EQ(impr_by_name("temple"), B_LAST);
}

TEST_F(CityTest, AvailabilityUpkeepAndPlayerCount)
{
  // A_LAST as the required advance means never, so the temple is out of the game for everyone.
  impr_types[B_TEMPLE].tech_req = A_LAST;
  EXPECT_FALSE(impr_is_available(B_TEMPLE));
  EXPECT_FALSE(impr_is_available(B_LAST));
  EXPECT_FALSE(impr_is_available(-1));
  EXPECT_FALSE(impr_is_available(B_SPACE_MODULE)); // no space race
  city *pcity = make_city(0, 4, 4);
  // The record says the temple stands, but an unavailable type counts as absent and its usual
  // upkeep of 1 gold is not charged.
  pcity->improvements[B_TEMPLE] = 1;
  EXPECT_FALSE(city_has_impr(pcity, B_TEMPLE));
  EXPECT_EQ(impr_upkeep_in_city(pcity, B_TEMPLE), 0);
  EXPECT_EQ(impr_upkeep_in_city(pcity, B_WONDER_HAPPY), 0);
  impr_types[B_COLOSSEUM].upkeep = 3;
  // The city has no colosseum; the upkeep is what one would cost here, so callers must check for
  // the building themselves.
  EXPECT_EQ(impr_upkeep_in_city(pcity, B_COLOSSEUM), 3);

  world_players(2);
  // The library wonder needs at least three players in the game, the other one does not.
  EXPECT_FALSE(impr_allowed_by_player_count(B_WONDER_LIBRARY));
  EXPECT_TRUE(impr_allowed_by_player_count(B_WONDER_HAPPY));
  world_players(3);
  EXPECT_TRUE(impr_allowed_by_player_count(B_WONDER_LIBRARY));
}

TEST_F(CityTest, WondersReachTheirRangeOnly)
{
  city *home = make_city(0, 2, 2, 1, "Home");
  city *other = make_city(0, 7, 2, 1, "Other");
  city *foreign = make_city(1, 2, 5, 1, "Foreign");
  tile_set_continent(2, 2, 1);
  tile_set_continent(7, 2, 2);
  tile_set_continent(2, 5, 1);
  // Both records are set, as a wonder's effect is looked up through the id of its holder as well
  // as the city's own buildings.
  for (int wonder : {B_WONDER_POWER, B_WONDER_TEMPLE, B_WONDER_SHIELD, B_WONDER_NUCLEAR}) {
    home->improvements[wonder] = 1;
    game.wonder_city_ids[wonder] = home->id;
  }
  // Player-wide, city-only and world-wide.
  EXPECT_TRUE(city_gets_wonder_effect(other, B_WONDER_TEMPLE));
  EXPECT_FALSE(city_gets_wonder_effect(foreign, B_WONDER_TEMPLE));
  EXPECT_TRUE(city_gets_wonder_effect(home, B_WONDER_SHIELD));
  EXPECT_FALSE(city_gets_wonder_effect(other, B_WONDER_SHIELD));
  EXPECT_TRUE(city_gets_wonder_effect(foreign, B_WONDER_NUCLEAR));
  // Variant 1 keeps the effect on the holder's continent.
  impr_types[B_WONDER_POWER].variant = 1;
  EXPECT_FALSE(city_gets_wonder_effect(other, B_WONDER_POWER));
  tile_set_continent(7, 2, 1);
  EXPECT_TRUE(city_gets_wonder_effect(other, B_WONDER_POWER));
  tile_set_continent(7, 2, 2);
  impr_types[B_WONDER_POWER].variant = 0;
  EXPECT_TRUE(city_gets_wonder_effect(other, B_WONDER_POWER));
  // Outdated anywhere: no effect, not even in the holder.
  impr_types[B_WONDER_TEMPLE].obsolete_by = T_RAIL;
  // Only the count of players who hold the advance is raised and no player learns it, so a wonder
  // goes out of date by what the world knows, not by what its owner knows.
  game.tech_holder_counts[T_RAIL] = 1;
  EXPECT_FALSE(city_gets_wonder_effect(home, B_WONDER_TEMPLE));
  // Not a wonder, or a destroyed holder.
  EXPECT_FALSE(city_gets_wonder_effect(home, B_TEMPLE));
  game.wonder_city_ids[B_WONDER_NUCLEAR] = 999;
  EXPECT_FALSE(city_gets_wonder_effect(foreign, B_WONDER_NUCLEAR));
}

TEST_F(CityTest, RedundancyAndMarkedNames)
{
  city *pcity = make_city(0, 4, 4);
  EXPECT_STREQ(impr_name_marked(pcity, B_VETERAN_LAND), "Building 3");
  wonder_give(0, B_WONDER_VETERANS);
  // With the veterans wonder the city has the effect of buildings it lacks, so the building itself
  // becomes redundant and can no longer be chosen.
  EXPECT_TRUE(impr_redundant_in_city(pcity, B_VETERAN_LAND));
  EXPECT_TRUE(city_has_impr_effect(pcity, B_VETERAN_LAND_3));
  EXPECT_FALSE(city_impr_buildable(pcity, B_VETERAN_LAND));
  EXPECT_STREQ(impr_name_marked(pcity, B_VETERAN_LAND), "Building 3(*)");

  // The cathedral wonder replaces the building only in its first variant.
  wonder_give(0, B_WONDER_CATHEDRAL, 1);
  EXPECT_FALSE(impr_redundant_in_city(pcity, B_CATHEDRAL));
  impr_types[B_WONDER_CATHEDRAL].variant = 0;
  EXPECT_TRUE(impr_redundant_in_city(pcity, B_CATHEDRAL));

  // A wonder's mark follows its state: "(w)" while it can still be built, "(B)" once built
  // anywhere, "(O)" when outdated. The last wins over the second, since the id stays at 999 here.
  EXPECT_STREQ(impr_name_marked(pcity, B_WONDER_HAPPY), "Building 48(w)");
  game.wonder_city_ids[B_WONDER_HAPPY] = 999; // built, since destroyed
  EXPECT_STREQ(impr_name_marked(pcity, B_WONDER_HAPPY), "Building 48(B)");
  impr_types[B_WONDER_HAPPY].obsolete_by = T_RAIL;
  game.tech_holder_counts[T_RAIL] = 1;
  EXPECT_STREQ(impr_name_marked(pcity, B_WONDER_HAPPY), "Building 48(O)");
}

TEST_F(CityTest, PowerBuildingsExcludeEachOther)
{
  city *holder = make_city(0, 2, 2);
  city *empty = make_city(0, 7, 5);
  // Both cities get a river on their own square so that the site never decides; what differs is
  // the plant already standing in the first. It blocks the other kinds for now and also for later
  // planning.
  tile_add_specials(2, 2, S_RIVER);
  tile_add_specials(7, 5, S_RIVER);
  holder->improvements[B_POWER_PLANT] = 1;
  EXPECT_FALSE(city_impr_buildable(holder, B_POWER_RIVER));
  EXPECT_FALSE(city_impr_buildable(holder, B_POWER_PLANT_2));
  EXPECT_FALSE(city_impr_possible_later(holder, B_POWER_PLANT_2));
  for (int id : {B_POWER_RIVER, B_POWER_PLANT, B_POWER_PLANT_2}) {
    EXPECT_TRUE(city_impr_buildable(empty, id)) << id;
  }
}

TEST_F(CityTest, BuildingsNeedTheirPrerequisitesAndSites)
{
  const struct {
    int id;
    int needs;
  } chains[] = {
    {B_SCIENCE_3, B_SCIENCE_2}, {B_SCIENCE_2, B_SCIENCE_1}, {B_TAX_3, B_TAX_2},
    {B_SEWER, B_AQUEDUCT},      {B_TAX_2, B_TAX_1},         {B_FACTORY_2, B_FACTORY},
  };
  for (const auto &chain : chains) {
    // Each row starts from fresh rules and a new city, so a prerequisite given in one row cannot
    // help the next. The city rules go second because they build on the unit rules, as in SetUp.
    rules_reset();
    city_rules_reset();
    city *pcity = make_city(0, 4, 4);
    EXPECT_FALSE(city_impr_buildable(pcity, chain.id)) << chain.id;
    // Possible later does not ask for the prerequisite.
    EXPECT_TRUE(city_impr_possible_later(pcity, chain.id)) << chain.id;
    pcity->improvements[chain.needs] = 1;
    EXPECT_TRUE(city_impr_buildable(pcity, chain.id)) << chain.id;
  }

  city *inland = make_city(0, 2, 2);
  for (int id : {B_COAST_DEFENSE, B_HARBOUR, B_OFFSHORE, B_PORT}) {
    EXPECT_FALSE(city_impr_buildable(inland, id)) << id;
  }
  EXPECT_FALSE(city_impr_buildable(inland, B_POWER_RIVER));
  // Both squares touch the city at (2, 2) only by a corner, so diagonal neighbours count when a
  // site is judged.
  tile_set_terrain(3, 3, T_OCEAN);
  tile_set_terrain(1, 1, T_MOUNTAINS);
  for (int id : {B_COAST_DEFENSE, B_HARBOUR, B_OFFSHORE, B_PORT, B_POWER_RIVER}) {
    EXPECT_TRUE(city_impr_buildable(inland, id)) << id;
  }
}

TEST_F(CityTest, AdvancesObsolescenceWondersAndSpaceParts)
{
  city *pcity = make_city(0, 4, 4);
  impr_types[B_COLOSSEUM].tech_req = T_FEUDAL;
  EXPECT_FALSE(city_impr_buildable(pcity, B_COLOSSEUM));
  // Leaving out the advance separates the two questions: the city itself could hold the building,
  // but its owner does not know how to make it yet.
  EXPECT_TRUE(city_impr_buildable_ignoring_tech(pcity, B_COLOSSEUM));
  EXPECT_TRUE(city_impr_possible_later(pcity, B_COLOSSEUM));
  EXPECT_FALSE(player_impr_buildable(&game.players[0], B_COLOSSEUM));
  know(0, T_FEUDAL);
  EXPECT_TRUE(player_impr_buildable_now(&game.players[0], B_COLOSSEUM));

  impr_types[B_TEMPLE].obsolete_by = T_RAIL;
  know(0, T_RAIL);
  EXPECT_TRUE(impr_outdated_for(&game.players[0], B_TEMPLE));
  // An ordinary building goes out of date for each player separately, unlike a wonder.
  EXPECT_FALSE(impr_outdated_for(&game.players[1], B_TEMPLE));
  EXPECT_FALSE(city_impr_possible_later(pcity, B_TEMPLE));

  EXPECT_TRUE(city_impr_buildable(pcity, B_WONDER_HAPPY));
  // A wonder can be built once in a game, so losing its city does not make it available again.
  game.wonder_city_ids[B_WONDER_HAPPY] = 999;
  EXPECT_FALSE(city_impr_buildable(pcity, B_WONDER_HAPPY));

  game.spacerace = 1;
  EXPECT_FALSE(city_impr_buildable(pcity, B_SPACE_COMPONENT));
  // The space wonder need only have been built by someone; it may even be lost. After that each
  // kind of part has its own limit, so a full set of components leaves modules open until the
  // launch closes everything.
  game.wonder_city_ids[B_WONDER_SPACE] = 999;
  EXPECT_TRUE(city_impr_buildable(pcity, B_SPACE_COMPONENT));
  spaceship &ship = game.players[0].spaceship;
  ship.components = NUM_SS_COMPONENTS;
  EXPECT_FALSE(city_impr_buildable(pcity, B_SPACE_COMPONENT));
  EXPECT_TRUE(city_impr_buildable(pcity, B_SPACE_MODULE));
  ship.state = SSHIP_LAUNCHED;
  EXPECT_FALSE(city_impr_buildable(pcity, B_SPACE_MODULE));
}

TEST_F(CityTest, UnitTypesFollowTheirChainTheNuclearRuleAndTheCoast)
{
  city *inland = make_city(0, 2, 2);
  const player *owner = &game.players[0];
  EXPECT_TRUE(city_unit_buildable_now(inland, U_WARRIORS));
  // The search starts with the type itself and follows its upgrades, giving the furthest one the
  // city can build now. It gives -1 when none qualifies, as for pikemen before their advance is
  // known.
  EXPECT_EQ(unit_latest_buildable_upgrade(inland, U_WARRIORS), U_WARRIORS);
  EXPECT_FALSE(city_unit_buildable_now(inland, U_PIKEMEN));
  EXPECT_TRUE(city_unit_possible_later(inland, U_PIKEMEN));
  EXPECT_EQ(unit_latest_buildable_upgrade(inland, U_PIKEMEN), -1);

  know(0, T_FEUDAL);
  // Once the successor can be built, the older type is withdrawn for good; only the query that
  // ignores the chain still accepts it.
  EXPECT_FALSE(player_unit_buildable_now(owner, U_WARRIORS));
  EXPECT_TRUE(player_unit_buildable_ignoring_chain(owner, U_WARRIORS));
  EXPECT_FALSE(player_unit_possible_later(owner, U_WARRIORS));
  EXPECT_TRUE(city_unit_buildable_now(inland, U_PIKEMEN));
  EXPECT_EQ(unit_latest_buildable_upgrade(inland, U_WARRIORS), U_PIKEMEN);
  EXPECT_TRUE(player_unit_possible_later(owner, U_MUSKETEERS));
  know(0, T_GUNPOWDER);
  EXPECT_EQ(unit_latest_buildable_upgrade(inland, U_WARRIORS), U_MUSKETEERS);

  EXPECT_FALSE(player_unit_buildable_now(owner, U_NUCLEAR));
  // The wonder that opens nuclear units works for all players once built, even with no city left
  // to hold it.
  game.wonder_city_ids[B_WONDER_NUCLEAR] = 999;
  EXPECT_TRUE(player_unit_buildable_now(owner, U_NUCLEAR));

  // The player's question knows nothing of sites, so the coast is tested only when a city is
  // named. An inland city fails for later too, since no advance brings it the sea.
  EXPECT_TRUE(player_unit_buildable_now(owner, U_TRIREME));
  EXPECT_FALSE(city_unit_buildable_now(inland, U_TRIREME));
  EXPECT_FALSE(city_unit_possible_later(inland, U_TRIREME));
  tile_set_terrain(1, 2, T_OCEAN);
  EXPECT_TRUE(city_unit_buildable_now(inland, U_TRIREME));
  EXPECT_FALSE(city_unit_buildable_now(inland, U_GONE));
  EXPECT_FALSE(city_unit_buildable_now(inland, U_LAST));
}

TEST_F(CityTest, CompletionPrices)
{
  city *pcity = make_city(0, 4, 4);
  // For r shields still missing, a building costs 2r and a wonder 4r, while a unit costs 2r + r *
  // r / 20. An empty stock doubles the price: 60 missing for the temple gives 120, then 240, and
  // 20 missing for warriors gives 40 + 20 = 60.
  const struct {
    bool is_unit;
    int target;
    int cost;
    int stock;
    int price;
  } cases[] = {
    {false, B_TEMPLE, 60, 0, 240},
    {false, B_TEMPLE, 60, 10, 100},
    {false, B_TEMPLE, 60, 60, 0},
    {false, B_WONDER_HAPPY, 60, 10, 200},
    {true, U_WARRIORS, 30, 10, 60},
    {true, U_WARRIORS, 30, 0, 2 * (900 / 20 + 60)},
  };
  for (const auto &c : cases) {
    pcity->is_building_unit = c.is_unit;
    pcity->currently_building = c.target;
    if (c.is_unit) {
      unit_types[c.target].build_cost = c.cost;
    } else {
      impr_types[c.target].build_cost = c.cost;
    }
    pcity->shield_stock = c.stock;
    EXPECT_EQ(city_completion_price(pcity), c.price) << c.target << " " << c.stock;
  }
  // A cost far beyond the treasury's range is still a price, not a wrap.
  pcity->is_building_unit = 1;
  // The square term alone is 10^12 / 20, or 5 * 10^10, well past the range of int, so the price is
  // capped at INT_MAX.
  unit_types[U_WARRIORS].build_cost = 1000000;
  pcity->shield_stock = 0;
  EXPECT_EQ(city_completion_price(pcity), INT_MAX);
}

TEST_F(CityTest, StockAfterAChangeOfProduction)
{
  game.year = -3000;
  city *pcity = make_city(0, 4, 4);
  building_set(pcity, B_TEMPLE);
  pcity->shield_stock = 40;
  // These fields remember what was built before the first change and with how many shields.
  // Penalties are worked out from them, not from the current stock, so several changes in a row
  // cannot halve the stock twice.
  pcity->changed_from_id = B_TEMPLE;
  pcity->changed_from_is_unit = 0;
  pcity->before_change_shields = 40;

  // The last argument says whether to carry the change out: true writes the stock and the turn of
  // the change, false only returns the figure. Moving between buildings, wonders and units costs
  // half, 40 to 20, while staying within one of these classes costs nothing.
  EXPECT_EQ(city_stock_after_change(pcity, B_COLOSSEUM, false, true), 40);
  EXPECT_EQ(city_stock_after_change(pcity, B_WONDER_HAPPY, false, false), 20);
  EXPECT_EQ(city_stock_after_change(pcity, U_WARRIORS, true, true), 20);
  EXPECT_EQ(pcity->shield_stock, 20);
  EXPECT_EQ(pcity->turn_changed_target, game.year);
  unit_build_set(pcity, U_WARRIORS);
  // A second unit keeps the stock; back to a building restores it.
  EXPECT_EQ(city_stock_after_change(pcity, U_SETTLERS, true, false), 20);
  // A wonder would get 20, half of the remembered 40, and not 10, half of the current 20.
  EXPECT_EQ(city_stock_after_change(pcity, B_WONDER_HAPPY, false, false), 20);
  EXPECT_EQ(city_stock_after_change(pcity, B_COLOSSEUM, false, true), 40);
  EXPECT_EQ(pcity->shield_stock, 40);
  // Returning to the original class undoes the penalty in full, so the turn of the change goes
  // back to its unset value.
  EXPECT_EQ(pcity->turn_changed_target, -4000);

  // Nothing is lost in the turn after a completion.
  pcity->turn_last_built = -3050;
  EXPECT_EQ(city_stock_after_change(pcity, B_WONDER_HAPPY, false, false), 40);

  unit_types[U_WARRIORS].build_cost = 30;
  pcity->shield_net = 4;
  // The stock of 40 already covers the cost of 30, yet completion still takes the turn change, so
  // 1 is the least answer.
  EXPECT_EQ(city_build_turns_left(pcity, U_WARRIORS, true), 1);
  building_set(pcity, B_TEMPLE);
  pcity->shield_stock = 10;
  EXPECT_EQ(city_build_turns_left(pcity, B_COLOSSEUM, false), 13); // 50 / 4, up
  pcity->shield_net = 0;
  EXPECT_EQ(city_build_turns_left(pcity, B_COLOSSEUM, false), 999);
}

TEST_F(CityTest, SitesKeepTheMinimumDistance)
{
  make_city(0, 5, 4);
  // Distance is the larger of the two axis differences: (7, 6) is 2 away from (5, 4) and fails a
  // minimum of 3, though the differences add up to 4. A minimum of 0 acts like 1, as the city's
  // own square stays taken.
  const struct {
    int dist;
    int x;
    int y;
    bool allowed;
  } cases[] = {
    {1, 5, 4, false}, {1, 6, 4, true}, {2, 6, 5, false}, {2, 7, 4, true},
    {3, 7, 6, false}, {3, 8, 4, true}, {0, 5, 4, false}, {0, 6, 4, true},
  };
  for (const auto &c : cases) {
    game.min_dist_bw_cities = c.dist;
    EXPECT_EQ(city_site_allowed(c.x, c.y), c.allowed) << c.dist << " " << c.x << "," << c.y;
  }
  game.min_dist_bw_cities = 1;
  tile_set_terrain(0, 0, T_OCEAN);
  EXPECT_FALSE(city_site_allowed(0, 0));
}

TEST_F(CityTest, TradeRoutes)
{
  city *a = make_city(0, 1, 1, 1, "A");
  city *b = make_city(0, 6, 7, 1, "B");
  city *near = make_city(0, 4, 1, 1, "Near");
  city *foreign = make_city(1, 4, 4, 1, "Foreign");
  a->trade_from_squares = 10;
  b->trade_from_squares = 14;
  tile_set_continent(1, 1, 1);
  tile_set_continent(6, 7, 1);
  // One halving is for a shared continent and one for a shared owner, each rounding down: 3 to 1
  // to 0. Moving the second city to another continent leaves only the owner's halving, so 3 gives
  // 1.
  EXPECT_EQ(trade_route_value(a, b), 0); // 28 / 8 = 3, halved twice
  tile_set_continent(6, 7, 2);
  EXPECT_EQ(trade_route_value(a, b), 1);
  foreign->trade_from_squares = 14;
  EXPECT_EQ(trade_route_value(a, foreign), 3);

  EXPECT_FALSE(trade_route_allowed(a, nullptr));
  EXPECT_FALSE(trade_route_allowed(a, a));
  // Two cities of one owner must lie far enough apart, and 3 squares is too close. The foreign
  // city is accepted at 3 + 3 squares.
  EXPECT_FALSE(trade_route_allowed(a, near));
  EXPECT_TRUE(trade_route_allowed(a, foreign));
  EXPECT_TRUE(trade_route_allowed(a, b)); // one owner, 11 squares apart
  // Any slot may hold a route, so the last one alone is enough both to be counted and to forbid a
  // second route to the same city.
  a->traderoute[2] = b->id;
  EXPECT_FALSE(trade_route_allowed(a, b));
  EXPECT_EQ(city_trade_route_count(a), 1);
  // Both ends need a free slot; here the first city still has room but its partner has none.
  for (int &slot : foreign->traderoute) {
    slot = 1;
  }
  EXPECT_FALSE(trade_route_allowed(a, foreign));
}

TEST_F(CityTest, HappinessTests)
{
  city *pcity = make_city(0, 4, 4, 4);
  const struct {
    int happy;
    int unhappy;
    bool happy_state;
    bool disorder;
  } moods[] = {
    {2, 0, true, false}, {1, 0, false, false}, {3, 1, false, false}, {1, 2, false, true},
  };
  for (const auto &m : moods) {
    pcity->citizens_happy[CITY_MOOD_FINAL] = m.happy;
    pcity->citizens_unhappy[CITY_MOOD_FINAL] = m.unhappy;
    EXPECT_EQ(city_is_happy_state(pcity), m.happy_state) << m.happy << "/" << m.unhappy;
    EXPECT_EQ(city_is_in_disorder_state(pcity), m.disorder) << m.happy << "/" << m.unhappy;
  }
  pcity->citizens_happy[CITY_MOOD_FINAL] = 2;
  pcity->citizens_unhappy[CITY_MOOD_FINAL] = 0;
  EXPECT_FALSE(city_is_celebrating(pcity));
  // Celebration needs the happy state on two turns running, which was_happy records, and at least
  // the government's rapture size: 4 citizens pass a limit of 3 but not one of 5.
  pcity->was_happy = 1;
  EXPECT_TRUE(city_is_celebrating(pcity));
  test_governments[G_MONARCHY].rapture_size = 5;
  EXPECT_FALSE(city_is_celebrating(pcity));

  // Growth relies on the rapture counter, a food surplus and the government's growth flag. It does
  // not repeat the size test, as the limit is still 5 for this city of 4.
  pcity->rapture = 1;
  pcity->food_net = 1;
  EXPECT_TRUE(city_grows_by_rapture(pcity));
  pcity->food_net = 0;
  EXPECT_FALSE(city_grows_by_rapture(pcity));
  pcity->food_net = 1;
  game.players[0].government = G_ANARCHY;
  EXPECT_FALSE(city_grows_by_rapture(pcity));
}

TEST_F(CityTest, FreeUnitsStylesAndNetGold)
{
  city *pcity = make_city(0, 4, 4, 6);
  government &gov = test_governments[G_MONARCHY];
  // G_MAGIC stands for one free unit per citizen, hence 6 for this city; any other value is taken
  // as it is.
  gov.unit_free_shield = G_MAGIC;
  gov.unit_free_food = 2;
  EXPECT_EQ(city_free_shield_units(pcity, &gov), 6);
  EXPECT_EQ(city_free_food_units(pcity, &gov), 2);

  EXPECT_EQ(city_style_by_name("Classic"), -1);
  citystyle styles[3] = {};
  const struct {
    const char *name;
    int techreq;
    int replaced_by;
  } rows[3] = {{"Classic", T_NONE, 1}, {"Industrial", T_RAIL, 2}, {"Modern", T_AIR, -1}};
  for (int i = 0; i < 3; i++) {
    safe_strcpy_array(styles[i].name, rows[i].name);
    styles[i].techreq = rows[i].techreq;
    styles[i].replaced_by = rows[i].replaced_by;
  }
  city_styles = styles;
  game.city_style_count = 3;
  EXPECT_EQ(city_style_by_name("Industrial"), 1);
  EXPECT_EQ(city_style_by_name("industrial"), -1);
  EXPECT_EQ(city_style_for(pcity), 0);
  // Styles are followed one replacement at a time and the walk stops at the first unknown advance.
  // Knowing only the advance of the last style changes nothing; adding the middle one opens both
  // steps at once.
  know(0, T_AIR);
  EXPECT_EQ(city_style_for(pcity), 0);
  know(0, T_RAIL);
  EXPECT_EQ(city_style_for(pcity), 2);
  // The table is local to this test, so the global pointer must be cleared before it goes out of
  // scope.
  city_styles = nullptr;
  game.city_style_count = 0;

  pcity->tax_sum = 10;
  pcity->improvements[B_TEMPLE] = 1;
  pcity->improvements[B_COLOSSEUM] = 1;
  pcity->improvements[B_WONDER_HAPPY] = 1;
  impr_types[B_COLOSSEUM].upkeep = 3;
  // Upkeep is taken from the tax: 10 - 1 for the temple - 3 for the colosseum - 0 for the wonder.
  // The upkeep wonder then frees the building that costs 1 gold but not the one that costs 3,
  // giving 7.
  EXPECT_EQ(city_net_gold(pcity), 6);
  wonder_give(0, B_WONDER_UPKEEP);
  EXPECT_EQ(city_net_gold(pcity), 7);
}

TEST_F(CityTest, CityMapCoordinatesWrap)
{
  city *pcity = make_city(0, 1, 4);
  // These turn map coordinates into city map ones, where the centre is (2, 2). For a city at x =
  // 1, map column 9 lies two to the west across the edge of a map 10 wide, so it becomes 0.
  EXPECT_EQ(city_square_x(pcity, 9), 0);
  EXPECT_EQ(city_square_x(pcity, 3), 4);
  EXPECT_EQ(city_square_y(pcity, 2), 0);
  EXPECT_FALSE(city_square_is_worked(pcity, 0, 0));
  // Column 5 is past the city map's last index of 4 and is answered as not worked.
  EXPECT_FALSE(city_square_is_worked(pcity, 5, 2));
  EXPECT_TRUE(city_square_is_worked(pcity, 1, 2));
  // The state is kept twice, in the city map and as a pointer on the map tile, and setting a
  // square must update both. A city of size 1 works the square to its west, here map (0, 4).
  EXPECT_EQ(map_tile_at(0, 4)->worked, pcity);
  city_square_set_state(pcity, 1, 2, C_TILE_EMPTY);
  EXPECT_EQ(map_tile_at(0, 4)->worked, nullptr);
  EXPECT_EQ(city_square_state(pcity, 4, 4), C_TILE_UNAVAILABLE);
}

// Gives each test one city at (4, 4), so city square (3, 2) is map square (5, 4) and (1, 2) is (3,
// 4). Irrigation is worth 1 food on grassland, desert yields nothing and hills give 3 shields,
// which keeps the sums below easy to follow.
class CitySquareTest : public CityRulesTest {
protected:
  city *pcity = nullptr;

  void SetUp() override
  {
    CityRulesTest::SetUp();
    pcity = make_city(0, 4, 4);
    tile_types[T_GRASSLAND].irrigation_food_incr = 1;
    tile_types[T_DESERT] = tile_type{};
    tile_types[T_HILLS].shield = 3;
  }
};

TEST_F(CitySquareTest, FreeIrrigationOnTheCentreNeedsTheRule)
{
  EXPECT_EQ(city_square_food(2, 2, pcity), 3);
  EXPECT_EQ(city_square_food(1, 2, pcity), 2);
  terrain_rules.may_irrigate = 0;
  EXPECT_EQ(city_square_food(2, 2, pcity), 2);
  terrain_rules.may_irrigate = 1;
  // Terrain that irrigation cannot improve gives no free bonus on the centre either.
  tile_types[T_GRASSLAND].irrigation_result = T_NO_RESULT;
  EXPECT_EQ(city_square_food(2, 2, pcity), 2);
}

TEST_F(CitySquareTest, NoTradeStaysNoTrade)
{
  tile_set_terrain(5, 4, T_DESERT);
  test_governments[G_MONARCHY].production_trade_bonus = 1;
  pcity->improvements[B_WONDER_TRADE] = 1;
  game.wonder_city_ids[B_WONDER_TRADE] = pcity->id;
  // Government and wonder bonuses are added only where the square already yields trade. The road
  // supplies the first point on the desert, after which both bonuses join it: 1 + 1 + 1.
  EXPECT_EQ(city_square_trade(3, 2, pcity), 0);
  EXPECT_EQ(city_square_trade(1, 2, pcity), 3); // 1 + bonus 1 + wonder 1
  tile_add_specials(5, 4, S_ROAD);
  tile_types[T_DESERT].road_trade_incr = 1;
  EXPECT_EQ(city_square_trade(3, 2, pcity), 3);
}

TEST_F(CitySquareTest, PenaltiesAndPercentages)
{
  test_governments[G_MONARCHY].production_food_penalty = 2;
  EXPECT_EQ(city_square_food(2, 2, pcity), 2); // 3 is above the limit
  EXPECT_EQ(city_square_food(1, 2, pcity), 2); // exactly 2 stays
  // Celebrating cities use their own values.
  pcity->was_happy = 1;
  // Size 3 just meets the rapture size and 2 happy citizens are at least half, so the city
  // celebrates. The celebration penalty was left at 0, so the centre gets its full 3 food back.
  pcity->size = 3;
  pcity->citizens_happy[CITY_MOOD_FINAL] = 2;
  EXPECT_EQ(city_square_food(2, 2, pcity), 3);

  tile_set_terrain(5, 4, T_HILLS);
  tile_add_specials(5, 4, S_POLLUTION);
  terrain_rules.pollution_shield_penalty = 50;
  // Pollution costs one of the hills' 3 shields, as half of 3 is cut to 1.
  EXPECT_EQ(city_square_shields(3, 2, pcity), 2);

  tile_add_specials(3, 4, S_RAILROAD);
  terrain_rules.rail_shield_bonus = 50;
  // A bonus of 50 percent on a single shield is cut to 0, so the railroad shows an effect only at
  // 100 percent.
  EXPECT_EQ(city_square_shields(1, 2, pcity), 1);
  terrain_rules.rail_shield_bonus = 100;
  EXPECT_EQ(city_square_shields(1, 2, pcity), 2);
}

TEST_F(CitySquareTest, BuildingsAndWondersAddTheirPoints)
{
  tile_set_terrain(5, 4, T_OCEAN);
  tile_types[T_OCEAN].food = 1;
  pcity->improvements[B_HARBOUR] = 1;
  pcity->improvements[B_OFFSHORE] = 1;
  EXPECT_EQ(city_square_food(3, 2, pcity), 2);
  EXPECT_EQ(city_square_shields(3, 2, pcity), 1);
  wonder_give(0, B_WONDER_SHIELD);
  EXPECT_EQ(city_square_shields(1, 2, pcity), 1); // only in the holding city

  // Irrigation raises the square from 2 to 3 food. The farmland bonus then waits for the
  // supermarket, and half of 3, cut to 1, makes 4.
  tile_add_specials(3, 4, S_FARMLAND | S_IRRIGATION);
  terrain_rules.farmland_supermarket_food_bonus = 50;
  EXPECT_EQ(city_square_food(1, 2, pcity), 3);
  pcity->improvements[B_SUPERMARKET] = 1;
  EXPECT_EQ(city_square_food(1, 2, pcity), 4);
  // The centre counts as farmland once the owner knows how.
  EXPECT_EQ(city_square_food(2, 2, pcity), 3);
  know(0, T_FARM);
  EXPECT_EQ(city_square_food(2, 2, pcity), 4);
}

}  // namespace
