// The domestic advisor's building wants on hand-made cities: grassland
// squares of 2/1/1, every improvement available at 60 shields and 1 gold
// of upkeep (wonders 200 and none), rates 40/0/60, trade kept whole, and
// content citizens unless a case says otherwise.
#include <gtest/gtest.h>

#include <vector>

#include "advdomestic.h"
#include "ai_city_fixture.h"
#include "settlers.h"

namespace {

constexpr int CITY_X = 10;
constexpr int CITY_Y = 6;

// What a raw value becomes: a building's upkeep of 1 x 12 trade comes off,
// shields weigh 17 of 24, and the whole is per shield of its cost.
int building_want(long long raw, int cost = 60)
{
  return static_cast<int>((raw - 12) * 100 * 17 / 24 / cost);
}

int wonder_want(long long raw, int cost = 200)
{
  return static_cast<int>(raw * 100 / cost);
}

class BuildingWants : public AiCityTest {
protected:
  void SetUp() override
  {
    AiCityTest::SetUp();
    content_citizens();
  }

  void case_reset()
  {
    AiCityTest::case_reset();
    content_citizens();
  }

  static void content_citizens()
  {
    game.unhappysize = 20;
    game.players[0].research.researching = T_BRIDGE;
    game.initial_government = G_ANARCHY;
  }

  city *evaluated(int size, int x = CITY_X, int y = CITY_Y)
  {
    city *pcity = make_city(0, x, y, size);
    city_recompute(pcity);
    return pcity;
  }

  static int want(const city *pcity, int id) { return pcity->ai.improvement_want[id]; }
};

TEST_F(BuildingWants, GrowthBuildingsAtTheirSizeLimits)
{
  struct growth_case {
    const char *what;
    int id, size, food_stock;
    int luxury;
    int want;
  } cases[] = {
    // Size 8 of 8: surplus 2, weight 9; 9 x 2 x 10 x 9 over the box to
    // fill, 1 x 9 x 10.
    {"aqueduct at the limit", B_AQUEDUCT, 8, 0, 0, building_want(1620 / 90)},
    // Below: (8 - 7 + 1) x 9 x 10 to fill, weight 10; the upkeep weighs
    // more than the growth.
    {"aqueduct below the limit", B_AQUEDUCT, 7, 0, 0, building_want(1800 / 180)},
    // Celebrating at the limit: the whole box, weight 9 x 90.
    {"aqueduct at the limit, happy", B_AQUEDUCT, 8, 0, 100, building_want(810)},
    // Size 12 of 12, with the aqueduct: weight 6, 6 x 2 x 10 x 13 over
    // 130 - 30.
    {"sewer at the limit", B_SEWER, 12, 30, 0, building_want(1560 / 100)},
  };
  for (const growth_case &c : cases) {
    case_reset();
    player_economic &rates = game.players[0].economic;
    rates.luxury = c.luxury;
    rates.tax = (100 - c.luxury) * 40 / 100;
    rates.science = 100 - c.luxury - rates.tax;
    city *pcity = make_city(0, CITY_X, CITY_Y, c.size);
    pcity->food_stock = c.food_stock;
    pcity->improvements[B_AQUEDUCT] = c.id == B_SEWER;
    city_recompute(pcity);
    ai_eval_buildings(pcity);
    EXPECT_EQ(want(pcity, c.id), c.want) << c.what;
  }
  EXPECT_LT(building_want(10), 0);
}

TEST_F(BuildingWants, VeteranBuildingsGetTheShieldsOfCitiesThatBuildForWar)
{
  struct veteran_case {
    const char *what;
    bool best_missing;    // improvement 5 needs an advance the owner lacks
    bool other_builds_64;
    std::vector<int> wants; // of 3, 4, 5
  } cases[] = {
    // The city builds warriors with 4 shields (17 x 4), the other a
    // temple: an average of 34 goes to the best of 5, 4, 3.
    {"the best one", false, false, {building_want(0), building_want(0), building_want(34)}},
    {"the best one lacks its advance", true, false,
     {building_want(0), building_want(34), building_want(0)}},
    {"another city builds the wonder", false, true,
     {building_want(0), building_want(0), building_want(0)}},
  };
  for (const veteran_case &c : cases) {
    case_reset();
    if (c.best_missing) {
      impr_types[B_VETERAN_LAND_3].tech_req = T_BRIDGE;
    }
    city *pcity = make_city(0, CITY_X, CITY_Y, 3);
    unit_build_set(pcity, U_WARRIORS);
    city *other = make_city(0, CITY_X + 6, CITY_Y, 3, "Other");
    building_set(other, c.other_builds_64 ? B_WONDER_VETERANS : B_TEMPLE);
    city_recompute(pcity);
    city_recompute(other);
    ai_eval_buildings(pcity);
    EXPECT_EQ((std::vector<int>{want(pcity, B_VETERAN_LAND), want(pcity, B_VETERAN_LAND_2),
                                want(pcity, B_VETERAN_LAND_3)}),
              c.wants)
        << c.what;
  }
}

// Content citizens are worth 16 each; a held cathedral or colosseum keeps
// the value of a fourth one while the ruleset's better advance is missing.
TEST_F(BuildingWants, CathedralAndColosseumKeepAValueWhileTheirAdvanceIsMissing)
{
  struct content_case {
    const char *what;
    int id;
    bool held;
    bool advance_missing;
    int want;
  } cases[] = {
    {"cathedral", B_CATHEDRAL, false, false, building_want(3 * 16)},
    {"cathedral held", B_CATHEDRAL, true, false, building_want(0)},
    {"cathedral held, advance missing", B_CATHEDRAL, true, true, building_want(16)},
    {"colosseum held, advance missing", B_COLOSSEUM, true, true, building_want(16)},
    {"colosseum, advance missing", B_COLOSSEUM, false, true, building_want(3 * 16)},
  };
  for (const content_case &c : cases) {
    case_reset();
    if (c.advance_missing) {
      game.cathedral_plus = T_BRIDGE;
      game.colosseum_plus = T_BRIDGE;
    }
    city *pcity = make_city(0, CITY_X, CITY_Y, 3);
    pcity->improvements[c.id] = c.held;
    city_recompute(pcity);
    ai_eval_buildings(pcity);
    EXPECT_EQ(want(pcity, c.id), c.want) << c.what;
  }
}

TEST_F(BuildingWants, FactoryHarbourAndTheSpaceshipParts)
{
  // Size 3: 4 shields, 17 x 4 = 68; half for the factory, no pollution
  // either way.
  city *pcity = evaluated(3);
  ai_eval_buildings(pcity);
  EXPECT_EQ(want(pcity, B_FACTORY), building_want(68 / 2));
  // Not coastal: no harbour; the space race is off: the parts do not
  // exist.
  EXPECT_EQ(want(pcity, B_HARBOUR), building_want(0));
  for (int id : {B_SPACE_COMPONENT, B_SPACE_MODULE, B_SPACE_STRUCTURAL}) {
    EXPECT_EQ(want(pcity, id), 0) << id;
  }
  EXPECT_EQ(want(pcity, B_WONDER_SPACE), 0);

  game.spacerace = 1;
  wonder_give(1, B_WONDER_SPACE);
  ai_eval_buildings(pcity);
  for (int id : {B_SPACE_COMPONENT, B_SPACE_MODULE, B_SPACE_STRUCTURAL}) {
    EXPECT_EQ(want(pcity, id), building_want(499 + 1)) << id;
  }
}

TEST_F(BuildingWants, TheHarbourCountsTheOceanAndTheFoodDeficit)
{
  tile_types[T_OCEAN].food = 1;
  ocean(CITY_X + 1, 0, CITY_X + 1, MAP_YSIZE - 1);
  unit_types[U_SETTLERS].uk_food = 1;
  // Size 3 works (3, 2), an ocean square: 7 food for 6 + 2 settlers.
  city *pcity = make_city(0, CITY_X, CITY_Y, 3);
  add_supported(pcity, U_SETTLERS, CITY_X, CITY_Y);
  add_supported(pcity, U_SETTLERS, CITY_X, CITY_Y);
  city_recompute(pcity);
  ai_eval_buildings(pcity);
  // (5 ocean squares + 1 worked) / 2 x weight 25 x (deficit 1 + 1).
  EXPECT_EQ(want(pcity, B_HARBOUR), building_want(3 * 25 * 2));
  EXPECT_EQ(want(pcity, B_OFFSHORE), building_want(3 * 17));
}

TEST_F(BuildingWants, ABuildingWithoutCostIsNotWanted)
{
  impr_types[B_TEMPLE].build_cost = 0;
  city *pcity = evaluated(3);
  ai_eval_buildings(pcity);
  EXPECT_EQ(want(pcity, B_TEMPLE), 0);
}

TEST_F(BuildingWants, TheValueOfContentCitizens)
{
  city *pcity = evaluated(5);
  // One entertainer; 2 unhappy at the start and one more from units over
  // the buildings' stage; 1 content at the end and 2 lost to luxury.
  pcity->nelvis = 1;
  int unhappy[CITY_MOOD_STAGES] = {2, 2, 1, 2, 2};
  int content[CITY_MOOD_STAGES] = {3, 1, 1, 1, 1};
  std::copy(std::begin(unhappy), std::end(unhappy), pcity->citizens_unhappy);
  std::copy(std::begin(content), std::end(content), pcity->citizens_content);
  std::fill(std::begin(pcity->citizens_happy), std::end(pcity->citizens_happy), 2);
  EXPECT_EQ(content_citizens_value(1, pcity, 10), 10);
  EXPECT_EQ(content_citizens_value(3, pcity, 10), 10 + 2 * 16);
  EXPECT_EQ(content_citizens_value(5, pcity, 10), 10 + 3 * 16 + 16);
  EXPECT_EQ(content_citizens_value(0, pcity, 10), 0);
  // In disorder the bored (1 + 2) and the sad left over count as well.
  pcity->citizens_happy[CITY_MOOD_FINAL] = 0;
  EXPECT_EQ(content_citizens_value(3, pcity, 10), 10 + 2 * 16 + 16 * (3 + 1));
}

TEST_F(BuildingWants, PollutionIsValuedByWhatTheBuildingTakesAway)
{
  tile_types[T_HILLS].shield = 30;
  tile_set_terrain(CITY_X - 1, CITY_Y, T_HILLS);
  city *pcity = evaluated(3);
  // Worked shields 3 + 30: 33 x 150 / 100 - 20 = 29 with a factory, 33 -
  // 20 = 13 without; a mass transit takes nothing from the shields.
  pcity->pollution = 13;
  EXPECT_LT(pollution_improvement_value(ai_player(), pcity, B_FACTORY), 0);
  EXPECT_EQ(pollution_improvement_value(ai_player(), pcity, B_NO_POP_POLLUTION), 0);
  // Recycling leaves 33 / 3 = 11, below 20: all of the pollution goes.
  int all_gone = pollution_improvement_value(ai_player(), pcity, B_RECYCLING);
  long long g = 14 * 64;
  long long dd = discount_benefit(static_cast<int>(g), 100 / 13);
  EXPECT_EQ(all_gone, g * dd / (g - dd) / 64);
  EXPECT_GT(all_gone, 0);
  pcity->pollution = 0;
  EXPECT_EQ(pollution_improvement_value(ai_player(), pcity, B_RECYCLING), 0);
}

TEST_F(BuildingWants, ThePlayerPassSumsWondersAndTurnsMissingAdvancesIntoResearch)
{
  struct research_case {
    const char *what;
    int government;
    int initial;
    bool bonus_known;
    int temple_tech_want;
  } cases[] = {
    // A temple makes one citizen content in each of the two cities.
    {"monarchy", G_MONARCHY, G_ANARCHY, true, 2 * building_want(16)},
    {"the bonus advance is doubled", G_MONARCHY, G_ANARCHY, false, 4 * building_want(16)},
    {"under the initial government", G_MONARCHY, G_MONARCHY, false, 0},
    {"in anarchy", G_ANARCHY, G_MONARCHY, false, 0},
  };
  for (const research_case &c : cases) {
    case_reset();
    impr_types[B_TEMPLE].tech_req = T_BRIDGE;
    game.bonus_tech = T_BRIDGE;
    game.tech_holder_counts[T_BRIDGE] = c.bonus_known ? 1 : 0;
    game.initial_government = c.initial;
    game.players[0].government = c.government;
    city *first = make_city(0, CITY_X, CITY_Y, 3, "First");
    city *second = make_city(0, CITY_X + 6, CITY_Y, 3, "Second");
    city_recompute(first);
    city_recompute(second);
    ai_player()->ai.tech_want[T_BRIDGE] = 999;  // cleared by the pass
    building_wants_player(ai_player());
    EXPECT_EQ(ai_player()->ai.tech_want[T_BRIDGE], c.temple_tech_want) << c.what;
    // The wonder of content (C(1) = 16, 8 a city) serves both; the wonder
    // of happiness (C(3) - C(1), 16) adds it.
    for (city *pcity : {first, second}) {
      EXPECT_EQ(want(pcity, B_WONDER_CONTENT), 2 * wonder_want(16)) << c.what;
      EXPECT_EQ(want(pcity, B_WONDER_HAPPY), wonder_want(32) + 2 * wonder_want(16)) << c.what;
      EXPECT_EQ(want(pcity, B_CAPITAL), 0) << c.what;
    }
  }
}

TEST_F(BuildingWants, ACityBuildingAWonderWantsWondersByHalfItsStock)
{
  city *pcity = make_city(0, CITY_X, CITY_Y, 3);
  building_set(pcity, B_WONDER_TRADE);
  pcity->shield_stock = 41;
  city *other = make_city(0, CITY_X + 6, CITY_Y, 3, "Other");
  city_recompute(pcity);
  city_recompute(other);
  building_wants_player(ai_player());
  // The trade wonder: 12 x (3 + 1) a city.
  EXPECT_EQ(want(pcity, B_WONDER_TRADE), wonder_want(48) + 20);
  EXPECT_EQ(want(other, B_WONDER_TRADE), wonder_want(48));
}

}  // namespace
