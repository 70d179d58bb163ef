// The nearest-city search and the plain unit ratings on a small world.
#include <gtest/gtest.h>

#include <climits>

#include "airating.h"
#include "aiunit.h"
#include "test_world.h"

namespace {

class NearestCity : public testing::Test {
protected:
  // Two continents side by side: columns 0-9 are 1, columns 10-19 are 2.
  void SetUp() override
  {
    world_reset(20, 12);
    world_players(2);
    for (int y = 0; y < 12; y++) {
      for (int x = 0; x < 20; x++) {
        tile_set_continent(x, y, x < 10 ? 1 : 2);
        map_tile_at(x, y)->known = 0x3;
      }
    }
  }
  void TearDown() override { world_reset(); }
};

TEST_F(NearestCity, TakesTheClosestOnTheContinentAndTheFirstOfATie)
{
  city *east = world_add_city(1, 101, 10, 5);
  city *west_far = world_add_city(0, 102, 4, 5);
  city *west_near = world_add_city(1, 103, 7, 3);
  city *west_tie = world_add_city(0, 104, 7, 7);
  EXPECT_EQ(nearest_city_find(nullptr, 9, 5, 0, 0), west_tie);  // player 0 comes first
  EXPECT_EQ(nearest_city_find(nullptr, 9, 5, 1, 0), east);
  EXPECT_EQ(nearest_city_find(&game.players[0], 9, 5, 0, 1), west_near);
  EXPECT_EQ(nearest_city_find(&game.players[1], 9, 5, 0, 1), west_tie);
  tile_set_continent(9, 5, 0);  // a point without continent looks everywhere
  EXPECT_EQ(nearest_city_find(nullptr, 9, 5, 0, 0), east);
  EXPECT_EQ(nearest_city_find(nullptr, 3, 5, 0, 0), west_far);
}

TEST_F(NearestCity, WithAPlayerOnlyKnownSquaresCount)
{
  world_add_city(0, 101, 5, 5);
  city *known = world_add_city(1, 102, 2, 5);
  map_tile_at(5, 5)->known = 0x1;
  EXPECT_EQ(nearest_city_find(&game.players[1], 6, 5, 0, 0), known);
  EXPECT_EQ(nearest_city_find(&game.players[0], 6, 5, 0, 0)->id, 101);
}

TEST_F(NearestCity, CitiesAtTheDistanceLimitAreTooFar)
{
  // The limit is max(ysize 12, xsize 24 / 2) = 12 steps.
  world_reset(24, 12);
  world_players(1);
  world_add_city(0, 101, 12, 0);
  EXPECT_EQ(nearest_city_find(nullptr, 12, 11, 1, 0)->id, 101);  // 11 steps
  EXPECT_EQ(nearest_city_find(nullptr, 0, 0, 1, 0), nullptr);     // 12 steps
  EXPECT_EQ(nearest_city_find(nullptr, 1, 0, 1, 0)->id, 101);     // 11 steps
  EXPECT_EQ(nearest_city_find(nullptr, 23, 0, 1, 0)->id, 101);    // 11, across the seam
}

TEST(UnitRatings, AttackAndSquaredDefenceInIntegerSteps)
{
  world_reset();
  world_players(1);
  struct rating_case {
    int attack, defense, firepower, hp, veteran, attack_rating, defense_rating;
  } cases[] = {
    {1, 1, 1, 10, 0, 3, 9},             // 100 / 30 = 3, 3 squared
    {4, 2, 2, 20, 1, 80, 400},          // 2400 / 30; (600 / 30)^2
    {6, 4, 1, 7, 0, 14, 81},            // 420 / 30; (280 / 30 = 9)^2
    {0, 0, 1, 10, 1, 0, 0},
    {1000000, 1000000, 1000, 1000, 1, INT_MAX, INT_MAX},  // beyond an int
  };
  unit *punit = world_add_unit(0, 201, 1, 1);
  for (const rating_case &c : cases) {
    unit_types[TEST_LAND_UNIT].attack = c.attack;
    unit_types[TEST_LAND_UNIT].defense = c.defense;
    unit_types[TEST_LAND_UNIT].firepower = c.firepower;
    punit->hp = c.hp;
    punit->veteran = c.veteran;
    EXPECT_EQ(unit_attack_rating_basic(punit), c.attack_rating) << c.attack;
    EXPECT_EQ(unit_defense_rating_basic(punit), c.defense_rating) << c.defense;
  }
  world_reset();
}

}  // namespace
