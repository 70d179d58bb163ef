// The computer players' worker arrangement on hand-made cities of the city
// rules fixture: grassland squares of 2/1/1, rates 40/0/60, no bonuses. A
// grass square is worth 2 x weight + 17 + 12 with no needs; one square of
// plains per city gets the outputs a case needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aicity.h"
#include "city_turn_fixture.h"
#include "cityrefresh.h"

namespace {

using texts = std::vector<std::string>;

// The city at (4, 4): city-map (cx, cy) is map (2 + cx, 2 + cy).
constexpr int CITY_X = 4;
constexpr int CITY_Y = 4;

struct plains_square {
  int cx, cy; // -1: none
  int food, shields, trade;
};

class WorkerArrangement : public CityTurnTest {
protected:
  void SetUp() override
  {
    CityTurnTest::SetUp();
    game.unhappysize = 20;  // content citizens unless a case says otherwise
    game.players[0].research.researching = T_BRIDGE;
    unit_types[U_WARRIORS].attack = 1;
  }

  void case_reset()
  {
    CityTurnTest::case_reset();
    game.unhappysize = 20;
    game.players[0].research.researching = T_BRIDGE;
    unit_types[U_WARRIORS].attack = 1;
  }

  city *city_with(int size, int workers, plains_square plains, int food_stock = 10)
  {
    if (plains.cx >= 0) {
      tile_type &type = tile_types[T_PLAINS];
      type.food = plains.food;
      type.shield = plains.shields;
      type.trade = plains.trade;
      tile_set_terrain(CITY_X - 2 + plains.cx, CITY_Y - 2 + plains.cy, T_PLAINS);
    }
    city *pcity = make_city(0, CITY_X, CITY_Y, size);
    city_workers_set(pcity, workers);
    pcity->nelvis = size - workers;
    pcity->food_stock = food_stock;
    return pcity;
  }

  void supports(city *pcity, int type, int count)
  {
    for (int i = 0; i < count; i++) {
      add_supported(pcity, type, CITY_X, CITY_Y);
    }
  }

  static std::vector<int> specialists(const city *pcity)
  {
    return {pcity->nelvis, pcity->ntaxman, pcity->nscientist};
  }
};

constexpr plains_square NO_PLAINS = {-1, -1, 0, 0, 0};

TEST_F(WorkerArrangement, TheSquareToSpareAndTheGuardsAgainstStarvingAndShortShields)
{
  struct elvis_case {
    const char *what;
    int size, workers;
    plains_square plains;
    int food_stock;
    int settlers_fed;    // supported units eating 1 food each
    int warriors_paid;   // supported units costing 1 shield each
    int value, cx, cy;
  } cases[] = {
    {"no worked square", 1, 0, NO_PLAINS, 10, 0, 0, 0, -1, -1},
    // All equal: the first worked square row by row, (2, 1) before (1, 2).
    {"first of equals", 4, 4, NO_PLAINS, 10, 0, 0, 38 + 17 + 12, 2, 1},
    // Food weight 19 at size 4; the grass squares cover a food need of 1.
    {"the cheapest", 4, 4, {3, 2, 1, 0, 0}, 10, 0, 0, 19, 3, 2},
    {"would starve", 4, 4, {3, 2, 1, 0, 0}, 0, 1, 0, 0, -1, -1},
    {"stock covers the need", 4, 4, {3, 2, 1, 0, 0}, 1, 1, 0, (1 + 9) * 19, 3, 2},
    {"units would lack shields", 1, 1, {1, 2, 0, 1, 0}, 10, 0, 2, 0, -1, -1},
    {"units keep their shields", 1, 1, {1, 2, 0, 1, 0}, 10, 0, 1, 17, 1, 2},
  };
  unit_types[U_SETTLERS].uk_food = 1;
  unit_types[U_WARRIORS].uk_shield = 1;
  for (const elvis_case &c : cases) {
    case_reset();
    unit_types[U_SETTLERS].uk_food = 1;
    unit_types[U_WARRIORS].uk_shield = 1;
    city *pcity = city_with(c.size, c.workers, c.plains, c.food_stock);
    supports(pcity, U_SETTLERS, c.settlers_fed);
    supports(pcity, U_WARRIORS, c.warriors_paid);
    city_recompute(pcity);
    int cx = -1, cy = -1;
    EXPECT_EQ(elvis_square_find(pcity, &cx, &cy), c.value) << c.what;
    EXPECT_EQ(cx, c.cx) << c.what;
    EXPECT_EQ(cy, c.cy) << c.what;
  }
}

TEST_F(WorkerArrangement, LuxuryPressureWithATaxPercentageBelowFiftyDividesByOne)
{
  game.unhappysize = 0;  // four unhappy citizens
  city *pcity = city_with(4, 4, NO_PLAINS);
  city_recompute(pcity);
  pcity->tax_bonus = 40;
  int cx, cy;
  // The pressure of (8 + 0) / 1 counts while choosing and is taken off
  // after; the trade is worth 12 x (40 x 40 + 100 x 60) / 10000 = 9.
  EXPECT_EQ(elvis_square_find(pcity, &cx, &cy), 38 + 17 + 9);
  EXPECT_EQ(cx, 2);
  EXPECT_EQ(cy, 1);
}

TEST_F(WorkerArrangement, OneEntertainerGivesTheFreedSquaresValue)
{
  city *pcity = city_with(4, 4, {3, 2, 1, 0, 0});
  city_recompute(pcity);
  EXPECT_EQ(city_make_entertainer(pcity), 19);
  EXPECT_EQ(city_square_state(pcity, 3, 2), C_TILE_EMPTY);
  EXPECT_EQ(pcity->nelvis, 1);

  case_reset();
  city *empty = city_with(1, 0, NO_PLAINS);
  city_recompute(empty);
  EXPECT_EQ(city_make_entertainer(empty), 0);
  EXPECT_EQ(empty->nelvis, 1);
}

TEST_F(WorkerArrangement, DisorderEntertainersUntilCalmOrNoWorkerMayLeave)
{
  game.unhappysize = 0;
  city *pcity = city_with(2, 2, NO_PLAINS, 20);
  city_recompute(pcity);
  ASSERT_TRUE(city_is_in_disorder_state(pcity));
  EXPECT_EQ(city_disorder_entertainers(pcity), 1);
  EXPECT_EQ(pcity->nelvis, 1);
  EXPECT_EQ(city_square_state(pcity, 2, 1), C_TILE_EMPTY);
  EXPECT_EQ(city_square_state(pcity, 1, 2), C_TILE_WORKER);

  // A settler eating the last food: the worker must stay.
  case_reset();
  game.unhappysize = 0;
  unit_types[U_SETTLERS].uk_food = 1;
  city *hungry = city_with(1, 1, NO_PLAINS, 0);
  supports(hungry, U_SETTLERS, 1);
  city_recompute(hungry);
  EXPECT_EQ(city_disorder_entertainers(hungry), 0);
  EXPECT_EQ(hungry->nelvis, 0);

  case_reset();
  city *calm = city_with(2, 2, NO_PLAINS);
  city_recompute(calm);
  EXPECT_EQ(city_disorder_entertainers(calm), 1);
  EXPECT_EQ(calm->nelvis, 0);
}

TEST_F(WorkerArrangement, CheapWorkersBecomeEntertainersWhileTheFoodAllows)
{
  struct arrange_case {
    const char *what;
    int size, workers;
    plains_square plains;
    int food_stock;
    int settlers_fed;
    int luxury; // percent; the rest goes 40 to taxes, 60 to science
    bool plains_freed;
    std::vector<int> specialists; // entertainers, taxmen, scientists
  } cases[] = {
    // Food weight 6 at size 11: 1 food + 1 shield is worth 23, 2 trade 24.
    {"worth 23", 11, 11, {4, 2, 1, 1, 0}, 0, 0, 0, true, {0, 0, 1}},
    {"worth 24", 11, 11, {4, 2, 0, 0, 2}, 0, 0, 0, false, {0, 0, 0}},
    // The city would go hungry without the square's food.
    {"food surplus below", 1, 1, {1, 2, 0, 1, 0}, 5, 1, 0, false, {0, 0, 0}},
    {"food surplus equal", 4, 4, {2, 3, 1, 0, 0}, 10, 0, 0, true, {0, 0, 1}},
    // Celebrating on luxury: a square worth exactly the surplus stays.
    {"food surplus equal, celebrating", 4, 4, {2, 3, 1, 0, 0}, 10, 0, 100, false, {0, 0, 0}},
  };
  for (const arrange_case &c : cases) {
    case_reset();
    unit_types[U_SETTLERS].uk_food = 1;
    player_economic &rates = game.players[0].economic;
    rates.luxury = c.luxury;
    rates.tax = (100 - c.luxury) * 40 / 100;
    rates.science = 100 - c.luxury - rates.tax;
    city *pcity = city_with(c.size, c.workers, c.plains, c.food_stock);
    supports(pcity, U_SETTLERS, c.settlers_fed);
    city_workers_arrange(pcity);
    EXPECT_EQ(city_square_state(pcity, c.plains.cx, c.plains.cy),
              c.plains_freed ? C_TILE_EMPTY : C_TILE_WORKER)
        << c.what;
    EXPECT_EQ(specialists(pcity), c.specialists) << c.what;
  }
}

// One unhappy worker, calmed by two specialists: the second change to taxes
// would bring disorder and is taken back.
TEST_F(WorkerArrangement, SpecialistsGoToTaxesOrScienceAsFarAsTheCityStaysCalm)
{
  struct specialist_case {
    const char *what;
    int researching;
    bool marketplace;
    std::vector<int> specialists; // entertainers, taxmen, scientists
  } cases[] = {
    {"science", T_BRIDGE, false, {1, 0, 1}},
    {"nothing researched", A_NONE, false, {1, 1, 0}},
    {"taxes pay more", T_BRIDGE, true, {1, 1, 0}},
  };
  for (const specialist_case &c : cases) {
    case_reset();
    game.unhappysize = 0;
    game.players[0].research.researching = c.researching;
    city *pcity = city_with(3, 1, NO_PLAINS, 0);
    pcity->nelvis = 0;
    pcity->ntaxman = 1;
    pcity->nscientist = 1;
    pcity->improvements[B_TAX_1] = c.marketplace ? 1 : 0;
    city_workers_arrange(pcity);
    EXPECT_EQ(specialists(pcity), c.specialists) << c.what;
    EXPECT_FALSE(city_is_in_disorder_state(pcity)) << c.what;
  }
}

TEST_F(WorkerArrangement, AnEmergencyTakesSquaresBackAndDisbandsUnrulyUnits)
{
  log_setup(nullptr, LOG_VERBOSE, capture);
  game.unhappysize = 2;
  unit_types[U_WARRIORS].uk_happy = 1;
  unit_types[U_WARRIORS].uk_shield = 3;
  city *alpha = city_with(2, 2, NO_PLAINS, 0);
  safe_strcpy_array(alpha->name, "Alpha");
  // A warrior away from home: one citizen unhappy, and all of the shields.
  // In disorder the city's surpluses are 0.
  unit *warriors = add_supported(alpha, U_WARRIORS, 9, 0);
  // A neighbour at (7, 4) works (5, 4), the square (3, 2) of Alpha.
  city *beta = make_city(0, 7, 4, 1, "Beta");
  city_workers_set(beta, 0);
  city_square_set_state(beta, 0, 2, C_TILE_WORKER);
  city_recompute(beta);
  city_recompute(alpha);
  ASSERT_TRUE(city_is_in_disorder_state(alpha));
  int warriors_id = warriors->id;
  captured.clear();

  city_emergency_fix(&game.players[0], alpha);

  EXPECT_EQ(unit_lookup_id(warriors_id), nullptr);
  EXPECT_FALSE(city_is_in_disorder_state(alpha));
  EXPECT_EQ(specialists(alpha), (std::vector<int>{0, 0, 0}));
  // Beta's citizen works again, on a square of its own.
  EXPECT_NE(city_square_state(beta, 0, 2), C_TILE_WORKER);
  EXPECT_EQ(specialists(beta), (std::vector<int>{0, 0, 0}));
  // The warrior's 3 shields are more than Alpha's squares can cover.
  EXPECT_EQ(captured, (texts{"2: Emergency in Alpha! (1 unhap, 0 hap, 0 food, 0 prod)",
                             "2: Ignored prodneed? in Alpha (2)", "2: Emergency unresolved",
                             "2: Alpha's Warriors is unhappy and causing unrest, disbanding it"}));
}

}  // namespace
