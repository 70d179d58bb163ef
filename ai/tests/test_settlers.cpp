// The city-site claim map and the square tests of the automatic settlers on
// a small world.
#include <gtest/gtest.h>

#include <cstring>

#include "settlers.h"
#include "test_world.h"

namespace {

class Settlers : public testing::Test {
protected:
  void SetUp() override
  {
    world_reset(20, 12);
    world_players(2);
    memset(site_claim_map, 0, sizeof(site_claim_map));
  }
  void TearDown() override { world_reset(); }
};

TEST_F(Settlers, ClaimsCountCitiesNearAndClearCachedValuesFarther)
{
  site_claim_map[10][6] = -1;  // already claimed by one city
  site_claim_map[11][6] = 40;  // a cached site value in the inner area
  site_claim_map[13][6] = 40;  // d = 9: cache cleared
  site_claim_map[12][8] = -2;  // d = 8: claims of others stay
  site_claim_map[14][8] = 40;  // d = 20: cache cleared
  site_claim_map[14][9] = 40;  // d = 25: out of reach
  site_claims_add_city(10, 6);
  EXPECT_EQ(site_claim_map[10][6], -2);
  EXPECT_EQ(site_claim_map[11][6], -1);
  EXPECT_EQ(site_claim_map[12][7], -1);  // d = 5
  EXPECT_EQ(site_claim_map[12][8], -2);
  EXPECT_EQ(site_claim_map[13][6], 0);
  EXPECT_EQ(site_claim_map[14][8], 0);
  EXPECT_EQ(site_claim_map[14][9], 40);

  site_claims_remove_city(10, 6);
  EXPECT_EQ(site_claim_map[10][6], -1);
  EXPECT_EQ(site_claim_map[11][6], 0);
  EXPECT_EQ(site_claim_map[12][8], -2);

  site_claim_map[3][3] = 40;
  site_claims_remove_city(3, 3);  // a cached value under a lost city is gone
  EXPECT_EQ(site_claim_map[3][3], 0);
}

TEST_F(Settlers, ClaimsWrapEastWestAndSkipRowsOffTheMap)
{
  site_claims_add_city(0, 0);
  EXPECT_EQ(site_claim_map[19][0], -1);
  EXPECT_EQ(site_claim_map[18][1], -1);
  EXPECT_EQ(site_claim_map[1][2], -1);
  EXPECT_EQ(site_claim_map[0][3], 0);  // d = 9
  // Nothing was written beyond the map's rows.
  for (int x = 0; x < SITE_CLAIM_MAP_XSIZE; x++) {
    EXPECT_EQ(site_claim_map[x][SITE_CLAIM_MAP_YSIZE - 1], 0);
  }
}

TEST_F(Settlers, InitClaimsTheWorkSquaresOfEveryCityOnce)
{
  site_claim_map[0][11] = 40;  // left from an earlier game
  world_add_city(0, 101, 5, 5);
  world_add_city(1, 102, 8, 5);
  world_add_city(1, 103, 15, 0);
  site_claims_init();
  EXPECT_EQ(site_claim_map[0][11], 0);
  EXPECT_EQ(site_claim_map[5][5], -1);
  EXPECT_EQ(site_claim_map[7][5], -2);  // both work areas
  EXPECT_EQ(site_claim_map[7][7], -1);  // a corner of the first, not of the second
  EXPECT_EQ(site_claim_map[3][3], 0);   // a corner
  EXPECT_EQ(site_claim_map[10][6], -1);
  EXPECT_EQ(site_claim_map[11][5], 0);
  // The rows above the map count on the edge row.
  EXPECT_EQ(site_claim_map[15][0], -3);
  EXPECT_EQ(site_claim_map[17][0], -2);
  EXPECT_EQ(site_claim_map[15][2], -1);
}

TEST_F(Settlers, AMapWiderThanTheClaimTableLeavesTheRestUnclaimed)
{
  world_reset(SITE_CLAIM_MAP_XSIZE + 10, 4);
  world_players(1);
  world_add_city(0, 101, SITE_CLAIM_MAP_XSIZE + 5, 1);
  world_add_city(0, 102, SITE_CLAIM_MAP_XSIZE - 1, 1);
  site_claims_init();
  site_claims_add_city(SITE_CLAIM_MAP_XSIZE + 5, 1);
  site_claims_remove_city(SITE_CLAIM_MAP_XSIZE + 3, 1);
  EXPECT_EQ(site_claim_map[SITE_CLAIM_MAP_XSIZE - 1][1], -1);
  EXPECT_EQ(site_claim_map[SITE_CLAIM_MAP_XSIZE - 3][1], -1);
  EXPECT_EQ(site_claim_map[SITE_CLAIM_MAP_XSIZE - 4][1], 0);
}

TEST_F(Settlers, CityWithinRadiusTwoLeavesOutTheCorners)
{
  world_add_city(0, 101, 5, 5);
  world_add_city(1, 102, 0, 10);
  struct probe {
    int x, y, expected;
  } probes[] = {
    {5, 5, 1}, {7, 6, 1}, {3, 4, 1}, {5, 3, 1}, {7, 7, 0}, {3, 3, 0}, {8, 5, 0}, {5, 8, 0},
    {19, 11, 1},  // across the seam
    {18, 8, 0},   // a corner across the seam
  };
  for (const probe &p : probes) {
    EXPECT_EQ(city_within_radius_2(p.x, p.y), p.expected) << p.x << "," << p.y;
  }
}

TEST_F(Settlers, NomadsNeedFertileLandAwayFromCities)
{
  game.min_dist_bw_cities = 2;
  struct terrain_case {
    int terrain, specials, expected;
  } terrains[] = {
    {T_GRASSLAND, 0, 1}, {T_PLAINS, 0, 1}, {T_RIVER, 0, 1}, {T_DESERT, 0, 0},
    {T_DESERT, S_SPECIAL_1, 1}, {T_DESERT, S_SPECIAL_2, 1}, {T_HILLS, S_SPECIAL_1, 0},
    {T_OCEAN, 0, 0},
  };
  for (const terrain_case &t : terrains) {
    tile_set_terrain(10, 6, t.terrain);
    tile_remove_specials(10, 6, S_SPECIAL_1 | S_SPECIAL_2);
    tile_add_specials(10, 6, t.specials);
    EXPECT_EQ(hut_nomads_site_ok(10, 6), t.expected) << t.terrain << " " << t.specials;
  }
  tile_set_terrain(10, 6, T_GRASSLAND);

  struct city_case {
    int x, y, min_dist, expected;
  } cities[] = {
    {15, 2, 2, 1},   // dx 5, dy 4: beyond Manhattan distance 8
    {15, 3, 2, 0},   // dx 5, dy 3
    {14, 10, 2, 0},  // dx 4, dy 4
    {7, 1, 2, 0},    // dx 3, dy 5
    {6, 1, 2, 1},    // dx 4, dy 5: beyond Manhattan distance 8
    {16, 6, 2, 1},   // dx 6
    {16, 8, 7, 0},   // dx 6, dy 2, both below 7
    {18, 6, 8, 1},   // dx 8 is not below 8
    {18, 6, 9, 0},
  };
  for (const city_case &c : cities) {
    world_reset(20, 12);
    world_players(1);
    game.min_dist_bw_cities = c.min_dist;
    world_add_city(0, 101, c.x, c.y);
    EXPECT_EQ(hut_nomads_site_ok(10, 6), c.expected) << c.x << "," << c.y;
  }

  world_reset(20, 12);
  world_players(1);
  world_add_city(0, 101, 1, 6);
  EXPECT_EQ(hut_nomads_site_ok(18, 6), 0);  // dx 3 across the seam
  EXPECT_EQ(hut_nomads_site_ok(12, 6), 1);  // dx 9 the shorter way
}

TEST_F(Settlers, OtherGroundUnitSkipsItselfAndBoats)
{
  unit *first = world_add_unit(0, 201, 4, 4);
  world_add_unit(0, 202, 4, 4, TEST_SEA_UNIT);
  unit *third = world_add_unit(1, 203, 4, 4);
  unit *alone = world_add_unit(0, 204, 6, 4);
  world_add_unit(0, 205, 6, 4, TEST_SEA_UNIT);
  EXPECT_EQ(other_ground_unit_on_tile(first), third);
  EXPECT_EQ(other_ground_unit_on_tile(third), first);
  EXPECT_EQ(other_ground_unit_on_tile(alone), nullptr);
}

}  // namespace
