// The server's queries and requests that the computer players call: the
// value of working a square, the city tools, the bribe price and the
// disbanding of a unit.
#include <gtest/gtest.h>

#include <vector>

#include "aiops.h"
#include "city_turn_fixture.h"
#include "packets_request.h"

namespace {

// Runs the queries and the disband request directly against a small world in global tables,
// without a server process. A test adjusts the rules it depends on, places cities and units
// through the fixture's helpers, then compares a result with a figure worked out by hand. City
// fields such as size, stock and improvements are often written straight into the struct, so a
// check isolates one input. Tests that walk a table of cases and build cities or units call
// case_reset first, so that leftovers of one case do not count in the next.
class ServerOperations : public CityTurnTest {};

TEST_F(ServerOperations, TileWeightsBySizeWithTheSmallestAndLargestSizesClamped)
{
  // Neighbouring sizes such as 2 and 3, 19 and 20, or 25 and 26 pin the exact size at which the
  // weight drops.
  struct weight_case {
    int size, weight;
  } cases[] = {{0, 38}, {1, 38}, {2, 38}, {3, 25}, {19, 4}, {20, 3},
               {25, 3}, {26, 2}, {55, 2}, {56, 2}, {1000, 2}};
  for (const weight_case &c : cases) {
    EXPECT_EQ(city_tile_weight(c.size), c.weight) << c.size;
  }
}

TEST_F(ServerOperations, WorstTileValuesAmongWorkedAndPossibleSquares)
{
  // Plains must yield less than grassland here, so that one poor square stands out among the
  // worked ones and one among the free ones.
  tile_types[T_PLAINS].food = 1;
  tile_set_terrain(3, 4, T_PLAINS);  // city-map (1, 2), worked
  tile_set_terrain(5, 2, T_PLAINS);  // city-map (3, 0), free
  city *pcity = make_city(0, 4, 4, 2);
  city_recompute(pcity);
  // Size 2 weighs food 38: plains 38, grass 2 x 38 + 17 + 12.
  EXPECT_EQ(city_tile_value(pcity, 1, 2, 0, 0), 38);
  EXPECT_EQ(city_tile_value(pcity, 2, 1, 0, 0), 105);
  // A need counts the output that covers it ten times.
  EXPECT_EQ(city_tile_value(pcity, 2, 1, 1, 5), (2 + 9) * 38 + (1 + 9) * 17 + 12);
  EXPECT_EQ(city_worst_worked_tile_value(pcity), 38);
  // Only the terrain changes, with no recompute: the worst worked value rises from 38 to 105,
  // while the free plains at (3, 0) keep the worst possible value at 38.
  tile_set_terrain(3, 4, T_GRASSLAND);
  EXPECT_EQ(city_worst_worked_tile_value(pcity), 105);
  EXPECT_EQ(city_worst_possible_tile_value(pcity), 38);
}

TEST_F(ServerOperations, FoodUpkeepBeyondTheFreeUnits)
{
  unit_types[U_SETTLERS].uk_food = 1;
  unit_types[U_ENGINEERS].uk_food = 2;
  city *pcity = make_city(0, 4, 4, 2);
  add_supported(pcity, U_SETTLERS, 4, 4);
  add_supported(pcity, U_ENGINEERS, 4, 4);
  add_supported(pcity, U_WARRIORS, 4, 4);
  EXPECT_EQ(city_unit_food_upkeep(pcity), 3);
  // The allowance is counted in food, not in units: 1 + 2 - 2 leaves 1, whereas two free units
  // would leave 0.
  test_governments[G_MONARCHY].unit_free_food = 2;
  EXPECT_EQ(city_unit_food_upkeep(pcity), 1);  // the settlers eat free, the engineers half
}

TEST_F(ServerOperations, CitiesMayGrowBelowTheirLimitsOrWithTheBuildingsTheyNeed)
{
  struct growth_case {
    int size;
    int has;           // improvement held, or -1
    int building;      // production, or -1 for a unit of type 1
    int did_buy;
    // Sizes 8 and 12 are the first that need a building. An unfinished one counts only when it was
    // bought this turn, which takes a did_buy above zero, so -1 does not pass.
    bool may_grow;
  } cases[] = {
    {7, -1, B_TEMPLE, 0, true},
    {8, -1, B_TEMPLE, 0, false},
    {8, B_AQUEDUCT, B_TEMPLE, 0, true},
    {12, B_AQUEDUCT, B_TEMPLE, 0, false},
    {12, B_SEWER, B_TEMPLE, 0, true},
    {8, -1, B_AQUEDUCT, 1, true},
    {8, -1, B_AQUEDUCT, 0, false},
    {8, -1, B_AQUEDUCT, -1, false},  // a new city has bought nothing
    {12, B_AQUEDUCT, B_SEWER, 1, true},
    {8, -1, -1, 1, false},
  };
  for (const growth_case &c : cases) {
    case_reset();
    city *pcity = make_city(0, 4, 4, 1);
    pcity->size = c.size;
    if (c.has >= 0) {
      pcity->improvements[c.has] = 1;
    }
    if (c.building >= 0) {
      building_set(pcity, c.building);
    } else {
      // The unit has the aqueduct's number and is bought, so the case fails if the number is read
      // without asking whether it means a unit or a building.
      unit_build_set(pcity, B_AQUEDUCT);
    }
    pcity->did_buy = c.did_buy;
    EXPECT_EQ(city_may_grow(pcity), c.may_grow) << c.size << " " << c.has << " " << c.building;
  }
}

TEST_F(ServerOperations, WondersInProgressElsewhereAndWhatIsLeftToBuild)
{
  constexpr int WONDER = B_WONDER_SPACE;
  constexpr int OTHER_WONDER = B_WONDER_SPACE + 1;
  city *home = make_city(0, 1, 1, 1, "Home");
  city *near = make_city(0, 4, 1, 1, "Near");
  city *far = make_city(0, 8, 6, 1, "Far");
  city *foreign = make_city(1, 4, 6, 1, "Foreign");
  for (city *pcity : {home, near}) {
    tile_set_continent(pcity->x, pcity->y, 1);
  }
  // The continent matters to one query only: Far's wonder is hidden from
  // city_other_wonder_in_progress for Home, yet player_builds_wonder_elsewhere finds it. Foreign
  // shares Home's continent but has another owner, so it counts for neither.
  tile_set_continent(far->x, far->y, 2);
  tile_set_continent(foreign->x, foreign->y, 1);
  building_set(near, WONDER);
  building_set(far, OTHER_WONDER);
  building_set(foreign, OTHER_WONDER);
  EXPECT_EQ(city_other_wonder_in_progress(home), WONDER);
  EXPECT_EQ(city_other_wonder_in_progress(near), 0);
  EXPECT_EQ(city_other_wonder_in_progress(far), 0);  // alone on its continent
  EXPECT_TRUE(player_builds_wonder_elsewhere(home, WONDER));
  EXPECT_TRUE(player_builds_wonder_elsewhere(home, OTHER_WONDER));
  // The city asked about is left out, so Near's own production does not count as elsewhere.
  EXPECT_FALSE(player_builds_wonder_elsewhere(near, WONDER));
  EXPECT_FALSE(player_builds_wonder_elsewhere(foreign, WONDER));
  // A unit of the same number is no wonder.
  unit_build_set(near, WONDER);
  EXPECT_FALSE(player_builds_wonder_elsewhere(home, WONDER));
  EXPECT_EQ(city_other_wonder_in_progress(home), 0);

  near->shield_stock = 50;
  EXPECT_EQ(city_production_remaining(far), 200);
  unit_build_set(near, U_SETTLERS);
  // A stock larger than the cost gives a negative remainder, here -20, and not zero.
  EXPECT_EQ(city_production_remaining(near), 30 - 50);
  home->improvements[B_TEMPLE] = 1;
  home->improvements[WONDER] = 1;
  EXPECT_TRUE(city_may_sell_impr(home, B_TEMPLE));
  EXPECT_FALSE(city_may_sell_impr(home, WONDER));
  EXPECT_FALSE(city_may_sell_impr(home, B_GRANARY));
}

TEST_F(ServerOperations, DiplomatsOnASquare)
{
  // Both owners' units count, and the spy as well as the diplomat; the warriors and the diplomat
  // one square away do not.
  add_unit(0, U_DIPLOMAT, 3, 3);
  add_unit(1, U_SPY, 3, 3);
  add_unit(0, U_WARRIORS, 3, 3);
  add_unit(0, U_DIPLOMAT, 3, 4);
  EXPECT_EQ(tile_diplomat_count(3, 3), 2);
  EXPECT_EQ(tile_diplomat_count(5, 5), 0);
}

TEST_F(ServerOperations, BribePriceFromGoldDistanceCostAndHealth)
{
  struct bribe_case {
    const char *what;
    int type;
    int hp;
    bool capital;
    // Zero means no fixed distance. Otherwise the smaller distance is used: 2 replaces the 32 that
    // stands for no capital, giving 850 / 4 = 212, but 5 does not replace the real 3.
    int fixed_distance;
    int price;
  } cases[] = {
    // (100 + 750) / (3 + 2) = 170, times 10 / 10.
    {"near the capital", U_WARRIORS, 10, true, 0, 170},
    {"no capital", U_WARRIORS, 10, false, 0, 850 / 34},
    {"half its hit points", U_WARRIORS, 5, false, 0, 18},  // 12.5 + 6.25
    {"founds cities", U_SETTLERS, 10, false, 0, 25 * 3 / 2},
    {"a fixed distance", U_WARRIORS, 10, false, 2, 850 / 4},
    {"a fixed distance farther", U_WARRIORS, 10, true, 5, 170},
  };
  for (const bribe_case &c : cases) {
    case_reset();
    test_governments[G_MONARCHY].corruption_fixed_distance = c.fixed_distance;
    if (c.capital) {
      // From (1, 1) to the unit at (3, 2) is 2 + 1 = 3 squares, the 3 in the divisor 3 + 2.
      make_city(0, 1, 1, 1, "Capital")->improvements[B_CAPITAL] = 1;
    }
    unit *punit = add_unit(0, c.type, 3, 2);
    punit->hp = c.hp;
    EXPECT_EQ(unit_bribe_price(punit), c.price) << c.what;
  }
}

TEST_F(ServerOperations, DisbandingInACityGivesHalfTheCostToItsStock)
{
  city *pcity = make_city(0, 4, 4, 1);
  pcity->shield_stock = 5;
  unit *inside = add_unit(0, U_SETTLERS, 4, 4);
  unit *outside = add_unit(0, U_SETTLERS, 1, 1);
  unit *foreign = add_unit(1, U_SETTLERS, 4, 4);
  // The ids are kept because a disbanded unit's pointer must not be read afterwards; lookups by id
  // tell which units remain.
  std::vector<int> ids = {inside->id, outside->id, foreign->id};
  for (int id : ids) {
    unit_request_packet request = {};
    request.unit_id = id;
    // Player 0 sends all three requests. Half of the settlers' cost of 30 reaches the stock once,
    // from the unit inside; the one outside goes without adding anything, and player 1's unit
    // stays although it stands in the city.
    handle_unit_disband(&game.players[0], &request);
  }
  EXPECT_EQ(pcity->shield_stock, 5 + 15);
  EXPECT_EQ(unit_lookup_id(ids[0]), nullptr);
  EXPECT_EQ(unit_lookup_id(ids[1]), nullptr);
  EXPECT_EQ(unit_lookup_id(ids[2]), foreign);
}

}  // namespace
