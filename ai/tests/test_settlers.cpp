// The automatic settlers' arithmetic and tables on hand-made worlds: the
// discount, the gain of a candidate, the road-network bonus, the square
// values of the caches, the claim masks and the enemies' reach.
#include <gtest/gtest.h>

#include <climits>

#include "aisteps.h"
#include "city_turn_fixture.h"
#include "cityworkers.h"
#include "settlers.h"

namespace {

// The expected values are value x (23/24)^delay, rounded the same way on both sides of zero: 1000
// over 2 turns is 918.4, so 918. The pair {1, 1, 1} and {1, 40, 0} shows that fractions must
// survive between turns. Rounding 1 x 23/24 to a whole number each turn would give 1 for ever,
// while (23/24)^40 is about 0.18 and has to end at 0.
TEST(Discount, TwentyThreeTwentyFourthsATurnRoundedToNearest)
{
  struct discount_case {
    int value, delay, expected;
  } cases[] = {
    {1000, 0, 1000}, {-7, 0, -7},   {1000, 1, 958}, {1000, 12, 600}, {-1000, 12, -600},
    {1000, 2, 918},  {1000, 13, 575}, {1000, 24, 360}, {0, 30, 0},   {1, 1, 1},
    {1, 40, 0},
    // Too large to scale up: the turn is taken at 23/24 as it is.
    {1 << 26, 1, 64312661},
    {INT_MAX, 1, 2058005162},
    {INT_MIN + 1, 1, -2058005162},
  };
  for (const discount_case &c : cases) {
    EXPECT_EQ(discount_benefit(c.value, c.delay), c.expected) << c.value << " " << c.delay;
  }
  // Long delays end in nothing, and soon.
  EXPECT_EQ(discount_benefit(INT_MAX, 100000), 0);
}

TEST(DiscountDeathTest, ANegativeDelayIsAnInternalFault)
{
  // The call runs in a child process that must die, and the text is matched against what it prints
  // to stderr, so the wording of the asserted condition is part of this test.
  EXPECT_DEATH(discount_benefit(10, -1), "delay >= 0");
}

// The gain is computed from a weighted difference g and its discounted value dd: g x g / 64
// without a delay, otherwise g x dd / (g - dd) / 64, with each division rounding down. A sooner
// finish makes g - dd smaller and the gain larger.
TEST(SettlerGain, FloorsDiscountsAndTiesToTheLargerOldValue)
{
  // The sign of extra chooses the rule. With -1 the plain difference new - old counts, and a new
  // value below the old one is refused. With 0 or more the extra is added to the better of the two
  // values, so 80 against 100 still qualifies. A new value of -1 is refused either way.
  struct gain_case {
    const char *what;
    int extra, new_value, old_value;
    bool in_use;
    int delay, gain;
  } cases[] = {
    // g = 24 at least: 24 x 24 / 64 undelayed, 24 x 23 / (24 - 23) / 64.
    {"no rise gets the floor", -1, 100, 100, false, 0, 9},
    {"the floor, a turn away", -1, 100, 100, true, 1, 8},
    // g = 640, dd = 588: 640 x 588 / 52 / 64.
    {"worked square counts 64", -1, 110, 100, true, 2, 113},
    // g = 320, dd = 294: 320 x 294 / 26 / 64.
    {"free square counts 32", -1, 110, 100, false, 2, 56},
    // extra + max(old, new) - old = 50, g = 1600, undelayed 1600 x 1600 / 64.
    {"extra adds to the better value", 50, 80, 100, false, 0, 40000},
    {"a loss does not qualify", -1, 90, 100, true, 0, 0},
    {"an impossible change does not qualify", 50, -1, 100, true, 0, 0},
  };
  for (const gain_case &c : cases) {
    // Each case needs a fresh record, because the comparison replaces its contents only for a
    // better candidate. The defaults, x = -1 and old_value = 9999, are what the refused cases must
    // leave behind.
    settler_best best;
    settler_gain_compare(nullptr, ACTIVITY_ROAD, c.extra, c.new_value, c.old_value, c.in_use,
                         c.delay, &best, 3, 4);
    EXPECT_EQ(best.value, c.gain) << c.what;
    if (c.gain > 0) {
      EXPECT_EQ(best.kind, ACTIVITY_ROAD) << c.what;
      EXPECT_EQ(best.x, 3) << c.what;
      EXPECT_EQ(best.old_value, c.old_value) << c.what;
    } else {
      EXPECT_EQ(best.x, -1) << c.what;
      EXPECT_EQ(best.old_value, 9999) << c.what;
    }
  }

  // Equal gains: the square worth more now wins; a better gain always does.
  settler_best best;
  // All three candidates get the floor gain of 9, so the old value decides: 150 replaces 100, and
  // 120 then fails against 150.
  settler_gain_compare(nullptr, ACTIVITY_MINE, -1, 100, 100, false, 0, &best, 1, 1);
  settler_gain_compare(nullptr, ACTIVITY_ROAD, -1, 150, 150, false, 0, &best, 2, 2);
  settler_gain_compare(nullptr, ACTIVITY_IRRIGATE, -1, 120, 120, false, 0, &best, 3, 3);
  EXPECT_EQ(best.kind, ACTIVITY_ROAD);
  EXPECT_EQ(best.x, 2);
  // A rise of 1 on a free square makes g = 32 and the gain 32 x 32 / 64 = 16. That beats 9,
  // although the old value of 10 is far below 150: the old value matters at equal gains only.
  settler_gain_compare(nullptr, ACTIVITY_IRRIGATE, -1, 11, 10, false, 0, &best, 3, 3);
  EXPECT_EQ(best.kind, ACTIVITY_IRRIGATE);
  EXPECT_EQ(best.old_value, 10);

  // A value difference in the millions stays in range.
  settler_best large;
  // Weighted by 64, this extra no longer fits in an int, and its square would not fit in 64 bits
  // either. The gain has to stop at the limit INT_MAX / 64 = 33554431 instead of wrapping round.
  settler_gain_compare(nullptr, ACTIVITY_ROAD, INT_MAX / 2, 0, 0, true, 0, &large, 0, 0);
  EXPECT_EQ(large.value, INT_MAX / 64);
}

// The squares around (5, 4) on the fixture's grassland, numbered as the
// road-network bonus looks at them.
constexpr int RX = 5;
constexpr int RY = 4;
// Entries 0 to 7 are the eight neighbours row by row, without the centre. Entries 8 to 11 lie two
// squares off in a straight line: north, west, east and south. The tables below refer to squares
// by these indexes, so the order must not change.
constexpr int road_offsets[12][2] = {
  {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1},
  {0, 1},   {1, 1},  {0, -2}, {-2, 0}, {2, 0}, {0, 2},
};

class Settlers : public CityTurnTest {};

// Every case starts from plain grassland, puts roads and mountains on numbered squares, and asks
// what a road on (RX, RY) would add. Roads that already connect with each other, or hard terrain
// on the other side, take the bonus away.
TEST_F(Settlers, RoadNetworkBonusCountsTheLinksARoadWouldMake)
{
  // The number that opens a rule's name is the rule, while those after "cut by" are indexes into
  // road_offsets. Roads on 0 and 2 earn a bonus of 2, one for each of the first two rules. A
  // further road on 8 cuts rule 1, and the bonus falls to 1.
  struct bonus_case {
    const char *rule;
    std::vector<int> roads;
    std::vector<int> mountains;
    int bonus;
  } cases[] = {
    {"1", {0}, {}, 1},
    {"1 beside mountains", {0}, {2, 4, 7, 6, 5}, 0},
    {"1 cut by 2 and 8, 2 holds", {0, 2, 8}, {}, 1},
    {"1 and 2", {0, 2}, {}, 2},
    {"2", {2}, {}, 1},
    {"2 beside mountains", {2}, {0, 3, 7, 6, 5}, 0},
    {"3", {5}, {}, 1},
    {"3 cut by 11", {5, 11}, {}, 0},
    {"3 beside mountains", {5}, {2, 4, 7, 1, 0}, 0},
    {"4", {7}, {}, 1},
    {"4 beside mountains", {7}, {2, 3, 0, 1, 5}, 0},
    {"5", {1}, {}, 1},
    {"5 beside mountains", {1}, {5, 6, 7}, 0},
    {"6", {3}, {}, 1},
    {"6 beside mountains", {3}, {2, 4, 7}, 0},
    {"7", {4}, {}, 1},
    {"7 beside mountains", {4}, {0, 3, 5}, 0},
    {"8", {6}, {}, 1},
    {"8 beside mountains", {6}, {0, 1, 2}, 0},
    {"5 and 7 cut each other", {1, 4}, {}, 0},
  };
  for (const bonus_case &c : cases) {
    case_reset();
    for (int k : c.roads) {
      tile_add_specials(RX + road_offsets[k][0], RY + road_offsets[k][1], S_ROAD);
    }
    for (int k : c.mountains) {
      tile_set_terrain(RX + road_offsets[k][0], RY + road_offsets[k][1], T_MOUNTAINS);
    }
    EXPECT_EQ(road_network_bonus(RX, RY, S_ROAD), c.bonus) << c.rule;
    // There are plain roads around the square but no railroads, so the same layout must give a
    // railroad nothing.
    EXPECT_EQ(road_network_bonus(RX, RY, S_RAILROAD), 0) << c.rule;
  }

  // Ocean is as far out of the way as mountains; a settler at work on a
  // road counts as the road, for railroads too.
  case_reset();
  // This is the case "1 beside mountains" again, with squares 2, 4 and 7 as sea and 6 and 5 as
  // mountains. The result must still be 0, so the two kinds of terrain may be mixed within one
  // rule.
  tile_add_specials(RX - 1, RY - 1, S_ROAD);
  for (int k : {2, 4, 7}) {
    tile_set_terrain(RX + road_offsets[k][0], RY + road_offsets[k][1], T_OCEAN);
  }
  for (int k : {6, 5}) {
    tile_set_terrain(RX + road_offsets[k][0], RY + road_offsets[k][1], T_MOUNTAINS);
  }
  EXPECT_EQ(road_network_bonus(RX, RY, S_ROAD), 0);
  case_reset();
  // The settler stands on square 1, where a finished road would earn rule 5 its bonus of 1. It
  // belongs to another player and no road special is set, so the activity alone makes the link.
  unit_set_activity(add_unit(1, U_SETTLERS, RX, RY - 1), ACTIVITY_RAILROAD);
  EXPECT_EQ(road_network_bonus(RX, RY, S_ROAD), 1);
  EXPECT_EQ(road_network_bonus(RX, RY, S_RAILROAD), 1);
}

// The city at (4, 4); city-map (cx, cy) is map (2 + cx, 2 + cy). The
// square looked at is (3, 2), east of the centre; a river east of it
// waters it.
constexpr int CITY_X = 4;
constexpr int CITY_Y = 4;
constexpr int SQ_X = CITY_X + 1;
constexpr int SQ_Y = CITY_Y;

// Shares one city, its owner and a ruleset with a few changed terrains. The tests set the square
// east of the centre and compare a square_value function with city_tile_value on the tile as the
// change would leave it, so they hold whatever weights the city gives to food, shields and trade.
class SquareValues : public CityTurnTest {
protected:
  city *pcity = nullptr;
  player *owner = nullptr;

  void SetUp() override
  {
    CityTurnTest::SetUp();
    values_setup();
  }

  // Kept apart from SetUp because the big table calls case_reset before each case and then needs
  // the terrain rules, the city, the owner and the river once more. pcity and owner are assigned
  // anew here, so a pointer copied before the reset must not be used afterwards.
  void values_setup()
  {
    tile_types[T_GRASSLAND].irrigation_food_incr = 1;
    tile_type &hills = tile_types[T_HILLS];
    hills.food = 1;
    hills.mining_shield_incr = 3;
    // A terrain that names itself as its irrigation result is irrigated in place. One that names
    // another terrain, as forest does below, turns into that terrain.
    hills.irrigation_result = T_HILLS;
    // Plains start as a copy of grassland, so grassland's irrigation food must be set before this
    // line, and the plains' own shield and irrigation result after it.
    tile_types[T_PLAINS] = tile_types[T_GRASSLAND];
    tile_types[T_PLAINS].shield = 2;
    tile_types[T_PLAINS].irrigation_result = T_PLAINS;
    tile_types[T_FOREST].irrigation_result = T_PLAINS;
    tile_types[T_SWAMP].transform_result = T_GRASSLAND;
    tile_types[T_TUNDRA].transform_result = T_OCEAN;
    terrain_rules.pollution_food_penalty = 50;
    terrain_rules.fallout_food_penalty = 50;
    pcity = make_city(0, CITY_X, CITY_Y, 3);
    owner = &game.players[0];
    owner->ai.control = 1;
    // Sets every player's bit on every tile, so that no value depends on what has been explored.
    // The test on water access takes this away again for single tiles.
    for (int i = 0; i < map.xsize * map.ysize; i++) {
      map.tiles[i].known = ~0u;
    }
    tile_add_specials(SQ_X + 1, SQ_Y, S_RIVER);
  }

  void square_set(int terrain, int special)
  {
    // All specials are cleared before the new ones go on, since adding alone would leave those of
    // an earlier call in place.
    tile_set_terrain(SQ_X, SQ_Y, terrain);
    tile_remove_specials(SQ_X, SQ_Y, ~0);
    tile_add_specials(SQ_X, SQ_Y, special);
  }

  // The square's value with its tile set so for good.
  int value_as(int terrain, int special)
  {
    // Writes the two fields directly and puts them back before returning, so it can be called
    // inside an expectation without disturbing the tile under test.
    tile *ptile = map_tile_at(SQ_X, SQ_Y);
    int saved_terrain = ptile->terrain;
    int saved_special = ptile->special;
    ptile->terrain = terrain;
    ptile->special = special;
    int value = city_tile_value(pcity, 3, 2, 0, 0);
    ptile->terrain = saved_terrain;
    ptile->special = saved_special;
    return value;
  }
};

using value_fn = int (*)(const city *, const player *, int, int);

// Each case names the terrain and specials that the change would leave, and value_as turns them
// into the expected number. A result terrain of -1 stands for a change that must be refused, and
// the function then has to return -1.
TEST_F(SquareValues, EachChangeIsValuedOnTheChangedSquareAndTheTileIsPutBack)
{
  constexpr int R = S_ROAD;
  constexpr int I = S_IRRIGATION;
  constexpr int M = S_MINE;
  constexpr int F = S_FARMLAND;
  value_fn mined = square_value_mined;
  value_fn irrigated = square_value_irrigated;
  value_fn transformed = square_value_transformed;
  value_fn road = square_value_road;
  value_fn railroad = square_value_railroad;
  struct value_case {
    const char *what;
    value_fn fn;
    int terrain, special;
    int known_tech;      // T_NONE: nothing more
    bool river;          // the river beside the square
    int result_terrain;  // -1: the change is impossible
    int result_special;
  } cases[] = {
    {"mine on hills", mined, T_HILLS, R, T_NONE, true, T_HILLS, R | M},
    {"mine on mountains", mined, T_MOUNTAINS, 0, T_NONE, true, T_MOUNTAINS, M},
    {"no mine on grass", mined, T_GRASSLAND, 0, T_NONE, true, -1, 0},
    {"no mine on irrigated hills", mined, T_HILLS, I, T_NONE, true, -1, 0},
    {"no second mine", mined, T_HILLS, M, T_NONE, true, -1, 0},
    {"irrigation beside a river", irrigated, T_GRASSLAND, R, T_NONE, true, T_GRASSLAND, R | I},
    {"no irrigation without water", irrigated, T_GRASSLAND, 0, T_NONE, false, -1, 0},
    {"forest irrigated is plains, its mine gone", irrigated, T_FOREST, M | R, T_NONE, false,
     T_PLAINS, R},
    {"no irrigation under a mine", irrigated, T_HILLS, M, T_NONE, true, -1, 0},
    {"farmland needs its advance", irrigated, T_GRASSLAND, I, T_NONE, true, -1, 0},
    {"farmland", irrigated, T_GRASSLAND, I, T_FARM, true, T_GRASSLAND, I | F},
    {"no farmland twice", irrigated, T_GRASSLAND, I | F, T_FARM, true, -1, 0},
    {"swamp transformed is grass, its mine gone", transformed, T_SWAMP, R | M | I, T_NONE, true,
     T_GRASSLAND, R | I},
    {"no transform of grass", transformed, T_GRASSLAND, 0, T_NONE, true, -1, 0},
    {"no transform without a result", transformed, T_DESERT, 0, T_NONE, true, -1, 0},
    {"road on grass", road, T_GRASSLAND, I, T_NONE, true, T_GRASSLAND, I | R},
    {"no second road", road, T_GRASSLAND, R, T_NONE, true, -1, 0},
    {"no road at sea", road, T_OCEAN, 0, T_NONE, true, -1, 0},
    {"no road over a river without bridges", road, T_GRASSLAND, S_RIVER, T_NONE, true, -1, 0},
    {"a bridge", road, T_GRASSLAND, S_RIVER, T_BRIDGE, true, T_GRASSLAND, S_RIVER | R},
    {"no bridge on the river terrain", road, T_RIVER, 0, T_NONE, true, -1, 0},
    {"no railroad before its advance", railroad, T_GRASSLAND, R, T_NONE, true, -1, 0},
    {"railroad brings its road", railroad, T_GRASSLAND, 0, T_RAIL, true, T_GRASSLAND,
     R | S_RAILROAD},
    {"no railroad at sea", railroad, T_OCEAN, 0, T_RAIL, true, -1, 0},
  };
  for (const value_case &c : cases) {
    case_reset();
    // Must follow case_reset and come before know, square_set and the removal of the river, which
    // all work on the world that it sets up.
    values_setup();
    know(0, c.known_tech);
    if (!c.river) {
      tile_remove_specials(SQ_X + 1, SQ_Y, S_RIVER);
    }
    square_set(c.terrain, c.special);
    const tile *ptile = map_tile_at(SQ_X, SQ_Y);
    int terrain = ptile->terrain;
    int special = ptile->special;
    // The move costs are copied because a function that tries out a change on the real tile could
    // disturb them as well as the terrain and the specials. All three have to read the same after
    // the call.
    std::vector<int> costs(ptile->move_cost, ptile->move_cost + 8);
    int expected = c.result_terrain < 0 ? -1 : value_as(c.result_terrain, c.result_special);
    EXPECT_EQ(c.fn(pcity, owner, 3, 2), expected) << c.what;
    EXPECT_EQ(ptile->terrain, terrain) << c.what;
    EXPECT_EQ(ptile->special, special) << c.what;
    EXPECT_EQ(std::vector<int>(ptile->move_cost, ptile->move_cost + 8), costs) << c.what;
  }
}

TEST_F(SquareValues, CitySquaresAndTheSeaRefuseWhatWouldDrownTheCity)
{
  // On the centre: no irrigation (a city irrigates itself), no terrain
  // change into ocean.
  tile_types[T_GRASSLAND].irrigation_result = T_GRASSLAND;
  EXPECT_EQ(square_value_irrigated(pcity, owner, 2, 2), -1);
  // Tundra transforms into ocean in this ruleset. The centre must refuse that, while the same
  // change on the square beside it is valued normally at the end of the test.
  tile_set_terrain(CITY_X, CITY_Y, T_TUNDRA);
  EXPECT_EQ(square_value_transformed(pcity, owner, 2, 2), -1);
  // Irrigation is the second way a centre could turn into sea, so the hills are given ocean as
  // their irrigation result.
  tile_types[T_HILLS].irrigation_result = T_OCEAN;
  tile_set_terrain(CITY_X, CITY_Y, T_HILLS);
  EXPECT_EQ(square_value_irrigated(pcity, owner, 2, 2), -1);
  // Off the centre the sea may come.
  square_set(T_TUNDRA, 0);
  EXPECT_EQ(square_value_transformed(pcity, owner, 3, 2), value_as(T_OCEAN, 0));
}

// Cleaning is worth 2 x (worst + cleaned value + 50), where worst is the city's poorest possible
// square. If worst were 10 and the cleaned square 30, that would make 180. For a computer player,
// cleaning fallout gives just the cleaned value, 30 in this example.
TEST_F(SquareValues, CleaningCountsDoubleAboveThePoorestSquareButFalloutOnlyForHumans)
{
  square_set(T_GRASSLAND, S_POLLUTION | S_FALLOUT);
  int worst = city_worst_possible_tile_value(pcity);
  // With both kinds of dirt on the square, cleaning one leaves the other, so the penalty of the
  // remaining one is still part of each expected value.
  int clean_of_pollution = value_as(T_GRASSLAND, S_FALLOUT);
  int clean_of_fallout = value_as(T_GRASSLAND, S_POLLUTION);
  EXPECT_EQ(square_value_cleaned_pollution(pcity, owner, 3, 2, worst),
            2 * (worst + clean_of_pollution + 50));
  EXPECT_EQ(square_value_cleaned_fallout(pcity, owner, 3, 2, worst), clean_of_fallout);
  owner->ai.control = 0;
  EXPECT_EQ(square_value_cleaned_fallout(pcity, owner, 3, 2, worst),
            2 * (worst + clean_of_fallout + 50));
  square_set(T_GRASSLAND, 0);
  // With nothing left to clean the answer is -1, the same mark as for any other impossible change,
  // and not the value of a clean square.
  EXPECT_EQ(square_value_cleaned_pollution(pcity, owner, 3, 2, worst), -1);
  EXPECT_EQ(square_value_cleaned_fallout(pcity, owner, 3, 2, worst), -1);
}

TEST_F(SquareValues, AHumanPlayerFindsWaterOnlyWhereItHasLooked)
{
  owner->ai.control = 0;
  square_set(T_GRASSLAND, 0);
  // The river is still there, but no player knows its tile. For a human owner the square beside it
  // must then count as dry, or the value would give away unexplored land.
  map_tile_at(SQ_X + 1, SQ_Y)->known = 0;
  EXPECT_FALSE(square_has_water_access(owner, SQ_X + 1, SQ_Y));
  EXPECT_EQ(square_value_irrigated(pcity, owner, 3, 2), -1);
  // Only the owner's bit is set, and that is enough for both the water test and the irrigation
  // value.
  map_tile_at(SQ_X + 1, SQ_Y)->known = 1u << owner->player_no;
  EXPECT_TRUE(square_has_water_access(owner, SQ_X + 1, SQ_Y));
  EXPECT_EQ(square_value_irrigated(pcity, owner, 3, 2), value_as(T_GRASSLAND, S_IRRIGATION));
  // Water is the sea, the river terrain, a river or irrigation; the
  // computer needs no look.
  owner->ai.control = 1;
  struct water_case {
    int terrain, special;
    bool water;
  } waters[] = {
    {T_OCEAN, 0, true}, {T_RIVER, 0, true}, {T_GRASSLAND, S_RIVER, true},
    {T_GRASSLAND, S_IRRIGATION, true}, {T_GRASSLAND, S_FARMLAND, false}, {T_SWAMP, 0, false},
  };
  for (const water_case &w : waters) {
    tile_set_terrain(1, 1, w.terrain);
    tile_remove_specials(1, 1, ~0);
    tile_add_specials(1, 1, w.special);
    // The tile is made unknown again for each case, so a true answer also shows that a computer
    // player needs no knowledge of it.
    map_tile_at(1, 1)->known = 0;
    EXPECT_EQ(square_has_water_access(owner, 1, 1), w.water) << w.terrain << " " << w.special;
  }
  // A row off the map has no water and must give false.
  EXPECT_FALSE(square_has_water_access(owner, 1, -1));
}

// The caches are indexed by city-map x and y, and two values in them need telling apart: -1 marks
// a change that is impossible on a square, while the corners, which no city works, keep the 0 they
// had.
TEST_F(SquareValues, TheCachesHoldEverySquaresValuesAndLeaveTheCornersAlone)
{
  square_set(T_HILLS, S_POLLUTION);
  city_square_values_cache(pcity);
  const city_ai &ai = pcity->ai;
  int worst = city_worst_possible_tile_value(pcity);
  EXPECT_EQ(ai.mine_value[3][2], square_value_mined(pcity, owner, 3, 2));
  EXPECT_GT(ai.mine_value[3][2], 0);
  EXPECT_EQ(ai.pollution_value[3][2],
            square_value_cleaned_pollution(pcity, owner, 3, 2, worst));
  EXPECT_EQ(ai.irrigate_value[3][2], square_value_irrigated(pcity, owner, 3, 2));
  EXPECT_EQ(ai.road_value[1][2], square_value_road(pcity, owner, 1, 2));
  EXPECT_GT(ai.road_value[1][2], 0);
  // The owner has no railroad advance, so this entry is -1 although a plain road on the same
  // square has a value.
  EXPECT_EQ(ai.railroad_value[1][2], -1);
  EXPECT_EQ(ai.transform_value[1][2], -1);
  EXPECT_EQ(ai.fallout_value[1][2], -1);
  EXPECT_EQ(ai.pollution_value[1][2], -1);
  EXPECT_EQ(ai.mine_value[0][0], 0);
  EXPECT_EQ(ai.road_value[4][4], 0);

  // A city on the map's edge: the rows beyond it change nothing.
  city *edge = make_city(1, 8, 0, 1);
  city_square_values_cache(edge);
  // The city stands on map row 0, so city-map rows 0 and 1 are map rows -2 and -1. Their entries
  // must be -1, while row 3 is map row 1 and has a real value.
  EXPECT_EQ(edge->ai.road_value[2][0], -1);
  EXPECT_EQ(edge->ai.irrigate_value[2][1], -1);
  EXPECT_GT(edge->ai.road_value[2][3], 0);
}

// A mask has one bit for each player, and a set bit closes the square to that player's settlers. A
// unit standing on a square sets the bits of all the other players, and a settler sets its own
// player's bit where it works or is heading.
TEST_F(Settlers, ClaimMasksMarkWhereOthersStandAndWhereSettlersWork)
{
  add_unit(0, U_WARRIORS, 2, 2);
  unit *walker = add_unit(0, U_SETTLERS, 3, 3);
  walker->activity = ACTIVITY_GOTO;
  walker->goto_x = 6;
  walker->goto_y = 5;
  unit_set_activity(add_unit(1, U_SETTLERS, 7, 7), ACTIVITY_ROAD);
  unit *lost = add_unit(1, U_SETTLERS, 8, 1);
  lost->activity = ACTIVITY_GOTO;
  lost->goto_x = 3;
  lost->goto_y = -4;  // a target off the map marks nothing
  // A mask left from an earlier pass, which the marking has to clear before it sets new ones.
  map_tile_at(1, 1)->assigned = 5;
  settler_claims_mark_all();
  EXPECT_EQ(map_tile_at(1, 1)->assigned, 0u);
  // All bits but player 0's: the soldier keeps foreigners off and leaves the square open to
  // settlers of its own side.
  EXPECT_EQ(map_tile_at(2, 2)->assigned, ~1u);
  EXPECT_EQ(map_tile_at(6, 5)->assigned, 1u);
  EXPECT_EQ(map_tile_at(3, 3)->assigned, 0u);  // the walker left its square to others
  // Both marks meet here. The settler's presence sets every bit but player 1's, and its work adds
  // that one.
  EXPECT_EQ(map_tile_at(7, 7)->assigned, ~0u);
  EXPECT_EQ(map_tile_at(8, 1)->assigned, 0u);
  // The target at row -4 must not be written to the blank tile either, as a mark there would show
  // up on every later look off the map.
  EXPECT_EQ(blank_tile.assigned, 0u);
}

// On most squares the claim mask decides. On the square where the unit stands and on its target it
// looks at the units there instead, because the mask would hold its own claim and make it give up
// its own work.
TEST_F(Settlers, ASquareIsTakenByClaimsOrByOthersOnTheSettlersOwnSquares)
{
  unit *settler = add_unit(0, U_SETTLERS, 4, 4);
  settler->goto_x = 6;
  settler->goto_y = 4;
  settler_claims_mark_all();
  player *owner = &game.players[0];
  // These masks are written by hand after settler_claims_mark_all, which would otherwise clear
  // them.
  map_tile_at(2, 2)->assigned = 1u;
  map_tile_at(3, 2)->assigned = 2u;
  map_tile_at(6, 4)->assigned = 1u;  // the settler's own claim on its target
  EXPECT_EQ(square_taken_by_settler(settler, owner, 1, 1), 0);
  EXPECT_EQ(square_taken_by_settler(settler, owner, 2, 2), 1);
  // The mask 2 holds just player 1's bit, so the square stays free for player 0.
  EXPECT_EQ(square_taken_by_settler(settler, owner, 3, 2), 0);
  EXPECT_EQ(square_taken_by_settler(settler, owner, 4, 4), 0);  // its own claim of all bits
  EXPECT_EQ(square_taken_by_settler(settler, owner, 6, 4), 0);
  EXPECT_EQ(square_taken_by_settler(settler, owner, 12, 2), 1);  // x wraps onto (2, 2)
  EXPECT_EQ(square_taken_by_settler(settler, owner, 2, -3), 0);  // y clamps onto (2, 0)

  unit *own_soldier = add_unit(0, U_WARRIORS, 4, 4);
  EXPECT_EQ(square_taken_by_settler(settler, owner, 4, 4), 0);
  // The masks are not marked again after this unit is added, so the changed answer comes from the
  // units on the square.
  unit *stranger = add_unit(1, U_WARRIORS, 4, 4);
  EXPECT_EQ(square_taken_by_settler(settler, owner, 4, 4), 1);
  game_drop_unit(stranger->id);
  // A second unit of the same player that can do settlers' work takes the square, unlike the
  // soldier above.
  add_unit(0, U_ENGINEERS, 4, 4);
  EXPECT_EQ(square_taken_by_settler(settler, owner, 4, 4), 1);
  add_unit(2, U_CARAVAN, 6, 4);
  EXPECT_EQ(square_taken_by_settler(settler, owner, 6, 4), 1);
  // A soldier asking about its own square minds only foreigners.
  EXPECT_EQ(square_taken_by_settler(own_soldier, owner, 4, 4), 0);
}

// Each entry has the bits of the players for whom the square is safe. It starts with all bits, and
// an armed unit or a city that reaches it leaves just its owner's bit. Two different owners in
// reach therefore leave 0.
TEST_F(Settlers, EnemyReachFollowsTheMovesAndSeaUnitsReachOnlyTheCoast)
{
  for (int y = 0; y < map.ysize; y++) {
    tile_set_terrain(9, y, T_OCEAN);
  }
  // Units without an attack have no reach, so these types are armed before the table is built.
  unit_types[U_WARRIORS].attack = 1;
  unit_types[U_TRIREME].attack = 1;
  unit_types[U_HELI].attack = 1;
  add_unit(1, U_TRIREME, 9, 4);   // moves 3: radius 4, the coast only
  add_city(1, 3, 3);              // radius 3 without a unit
  add_unit(0, U_WARRIORS, 5, 7);  // radius 2
  add_unit(0, U_SETTLERS, 1, 7);  // no attack: no reach
  // The table is built from the units and cities as they stand now, so it has to be built again
  // after every change below.
  enemy_reach_build();
  constexpr uint32_t ALL = ~0u;
  constexpr uint32_t P0 = 1u;
  constexpr uint32_t P1 = 2u;
  struct reach_case {
    int x, y;
    uint32_t bits;
  } cases[] = {
    {8, 4, P1},   // the trireme's coast
    {0, 4, P1},   // its coast across the seam
    {7, 4, ALL},  // inland from the trireme
    {7, 2, ALL},
    {6, 1, P1},   // the city's radius 3
    {3, 7, P0},   // dy 4 from the city; the warriors' radius 2
    {4, 5, 0},    // both: safe for nobody
    {7, 7, P0},
    {1, 7, ALL},  // beside the settler only
  };
  for (const reach_case &c : cases) {
    EXPECT_EQ(enemy_reach_value(c.x, c.y), c.bits) << c.x << "," << c.y;
  }
  // A position off the map reads as reached by nobody.
  EXPECT_EQ(enemy_reach_value(-1, 4), ALL);

  // Terrain-ignoring soldiers count every third of a move as a step.
  unit_types[U_WARRIORS].flags |= flag_bit(F_IGTER);
  // The warriors' one move is three thirds, so their radius grows from 1 + 1 = 2 to 3 + 1 = 4.
  // From (5, 7) that takes in (1, 7) and (5, 3), but not (5, 2), which is five rows away.
  enemy_reach_build();
  EXPECT_EQ(enemy_reach_value(1, 7), P0);
  EXPECT_EQ(enemy_reach_value(5, 3), 0u);
  EXPECT_EQ(enemy_reach_value(5, 2), P1);

  // A helicopter's six moves reach seven squares: every square here.
  add_unit(2, U_HELI, 6, 0);
  enemy_reach_build();
  // The value 4 is player 2's bit alone, as nobody else reaches this square. The next one is also
  // the trireme's coast, so no bit is left there.
  EXPECT_EQ(enemy_reach_value(7, 1), 4u);
  EXPECT_EQ(enemy_reach_value(8, 4), 0u);
}

}  // namespace
