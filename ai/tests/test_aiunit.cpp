// The nearest-city search on a small world.
#include <gtest/gtest.h>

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

}  // namespace
