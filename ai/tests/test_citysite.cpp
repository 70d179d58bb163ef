// The computer players' city sites on hand-made worlds: the claim map and
// its updates, the value of a site with its cache, and the square tests
// that the hut outcomes share.
#include <gtest/gtest.h>

#include "citysite.h"
#include "city_turn_fixture.h"
#include "settlers.h"
#include "test_world.h"

namespace {

// A square of the claim map, for setting up a case.
int &claim_at(int x, int y)
{
  minimap_fit();
  return minimap.values[static_cast<size_t>(x) * minimap.ysize + y];
}

class SiteClaims : public testing::Test {
protected:
  void SetUp() override
  {
    world_reset(20, 12);
    world_players(2);
    site_claims_init();
  }
  void TearDown() override { world_reset(); }
};

TEST_F(SiteClaims, ClaimsCountCitiesNearAndClearCachedValuesFarther)
{
  claim_at(10, 6) = -1;  // already claimed by one city
  claim_at(11, 6) = 40;  // a cached site value in the inner area
  claim_at(13, 6) = 40;  // d = 9: cache cleared
  claim_at(12, 8) = -2;  // d = 8: claims of others stay
  claim_at(14, 8) = 40;  // d = 20: cache cleared
  claim_at(14, 9) = 40;  // d = 25: out of reach
  site_claims_add_city(10, 6);
  EXPECT_EQ(minimap_value(10, 6), -2);
  EXPECT_EQ(minimap_value(11, 6), -1);
  EXPECT_EQ(minimap_value(12, 7), -1);  // d = 5
  EXPECT_EQ(minimap_value(12, 8), -2);
  EXPECT_EQ(minimap_value(13, 6), 0);
  EXPECT_EQ(minimap_value(14, 8), 0);
  EXPECT_EQ(minimap_value(14, 9), 40);

  // Releasing restores the counts; the cleared caches stay cleared.
  site_claims_remove_city(10, 6);
  EXPECT_EQ(minimap_value(10, 6), -1);
  EXPECT_EQ(minimap_value(11, 6), 0);
  EXPECT_EQ(minimap_value(12, 7), 0);
  EXPECT_EQ(minimap_value(12, 8), -2);

  claim_at(3, 3) = 40;
  site_claims_remove_city(3, 3);  // a cached value under a lost city is gone
  EXPECT_EQ(minimap_value(3, 3), 0);
}

TEST_F(SiteClaims, ClaimsWrapEastWestAndSkipRowsOffTheMap)
{
  site_claims_add_city(0, 0);
  EXPECT_EQ(minimap_value(19, 0), -1);
  EXPECT_EQ(minimap_value(18, 1), -1);
  EXPECT_EQ(minimap_value(1, 2), -1);
  EXPECT_EQ(minimap_value(0, 3), 0);  // d = 9
  // Rows off the map are skipped, not folded onto the edge.
  EXPECT_EQ(minimap_value(0, 0), -1);
  site_claims_remove_city(0, 0);
  for (int x = 0; x < 20; x++) {
    for (int y = 0; y < 12; y++) {
      ASSERT_EQ(minimap_value(x, y), 0) << x << "," << y;
    }
  }
}

TEST_F(SiteClaims, InitClaimsTheWorkSquaresOfEveryCityOnce)
{
  claim_at(0, 11) = 40;  // left from an earlier game
  world_add_city(0, 101, 5, 5);
  world_add_city(1, 102, 8, 5);
  world_add_city(1, 103, 15, 0);
  site_claims_init();
  EXPECT_EQ(minimap_value(0, 11), 0);
  EXPECT_EQ(minimap_value(5, 5), -1);
  EXPECT_EQ(minimap_value(7, 5), -2);  // both work areas
  EXPECT_EQ(minimap_value(7, 7), -1);  // a corner of the first, not of the second
  EXPECT_EQ(minimap_value(3, 3), 0);   // a corner
  EXPECT_EQ(minimap_value(10, 6), -1);
  EXPECT_EQ(minimap_value(11, 5), 0);
  // The rows above the map count on the edge row.
  EXPECT_EQ(minimap_value(15, 0), -3);
  EXPECT_EQ(minimap_value(17, 0), -2);
  EXPECT_EQ(minimap_value(15, 2), -1);
}

TEST_F(SiteClaims, TheTableFollowsTheMapsSize)
{
  claim_at(4, 4) = 40;
  world_reset(MAP_MAX_XSIZE, MAP_MAX_YSIZE);
  world_players(1);
  world_add_city(0, 101, MAP_MAX_XSIZE - 1, MAP_MAX_YSIZE - 1);
  site_claims_init();
  EXPECT_EQ(minimap.xsize, MAP_MAX_XSIZE);
  EXPECT_EQ(minimap.ysize, MAP_MAX_YSIZE);
  EXPECT_EQ(minimap_value(4, 4), 0);
  // The rows below the edge count on it.
  EXPECT_EQ(minimap_value(MAP_MAX_XSIZE - 1, MAP_MAX_YSIZE - 1), -3);
  EXPECT_EQ(minimap_value(0, MAP_MAX_YSIZE - 2), -1);  // across the seam
  // A smaller map afterwards starts afresh, and squares beyond read free.
  world_reset(20, 12);
  site_claims_add_city(19, 11);
  EXPECT_EQ(minimap_value(19, 11), -1);
  EXPECT_EQ(minimap_value(MAP_MAX_XSIZE - 1, 11), 0);
}

TEST_F(SiteClaims, CitySquareTestsLeaveOutTheCornersAndOneTheCentre)
{
  world_add_city(0, 101, 5, 5);
  world_add_city(1, 102, 0, 10);
  struct probe {
    int x, y, within, near;
  } probes[] = {
    {5, 5, 1, 0},  // the centre: within radius 2, but not "near"
    {7, 6, 1, 1}, {3, 4, 1, 1}, {5, 3, 1, 1}, {7, 7, 0, 0}, {3, 3, 0, 0}, {8, 5, 0, 0},
    {5, 8, 0, 0},
    {19, 11, 1, 1},  // across the seam
    {18, 8, 0, 0},   // a corner across the seam
    {0, 10, 1, 0},
  };
  for (const probe &p : probes) {
    EXPECT_EQ(city_within_radius_2(p.x, p.y), p.within) << p.x << "," << p.y;
    EXPECT_EQ(city_near_square(p.x, p.y), p.near) << p.x << "," << p.y;
  }
}

TEST_F(SiteClaims, NomadsNeedFertileLandAwayFromCities)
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

// Site values on a desert of nothing, with grassland of 2/1/1 where a case
// puts it. In the site's scales a grassland square gives food 24 x 2 - 48,
// shields 408 and trade 288 + 288; the centre gets 48 food more, so a
// grassland centre alone is worth 19 x 48 + 408 + 576 = 1896, less 488 for
// a terrain without defence bonus and 1870 for the settler.
class SiteValue : public CityTurnTest {
protected:
  static constexpr int SX = 12;
  static constexpr int SY = 8;

  void SetUp() override
  {
    CityTurnTest::SetUp();
    map.xsize = 24;
    map.ysize = 16;
    map_allocate();
    for (int y = 0; y < map.ysize; y++) {
      for (int x = 0; x < map.xsize; x++) {
        tile_set_terrain(x, y, T_DESERT);
      }
    }
    map_compute_step_costs();
    tile_types[T_GRASSLAND].irrigation_result = T_NO_RESULT;
    game.foodbox = 10;
    game.add_to_size_limit = 8;
    site_claims_init();
  }
};

TEST_F(SiteValue, ALoneGrassCentreIsWorthItsOwnYieldAndAPoorValueCachesAsAClaim)
{
  tile_set_terrain(SX, SY, T_GRASSLAND);
  EXPECT_EQ(city_site_value(&game.players[0], SX, SY), 1896 - 488 - 1870);
  // A poor site reads as claimed from now on: 0, and one claim more for
  // the worker arrangement.
  EXPECT_EQ(minimap_value(SX, SY), -1);
  EXPECT_EQ(city_site_value(&game.players[0], SX, SY), 0);
}

TEST_F(SiteValue, AGrassNeighbourGrowsTheCityOnceAndTheValueIsCached)
{
  tile_set_terrain(SX, SY, T_GRASSLAND);
  tile_set_terrain(SX + 1, SY, T_GRASSLAND);
  // The neighbour, worked at once (no discount): 408 + 19 x 0 + 576; its
  // food only feeds its worker.
  int expected = 1896 - 488 + 984 - 1870;
  EXPECT_EQ(city_site_value(&game.players[0], SX, SY), expected);
  EXPECT_EQ(minimap_value(SX, SY), expected);
  // The cache answers until a claim nearby clears it.
  tile_set_terrain(SX - 1, SY, T_GRASSLAND);
  EXPECT_EQ(city_site_value(&game.players[0], SX, SY), expected);
  site_claims_add_city(SX + 4, SY);  // d = 16
  site_claims_remove_city(SX + 4, SY);
  EXPECT_EQ(minimap_value(SX, SY), 0);
  EXPECT_GT(city_site_value(&game.players[0], SX, SY), expected);
}

TEST_F(SiteValue, ClaimedSquaresAroundANewSiteAreLeftOut)
{
  tile_set_terrain(SX, SY, T_GRASSLAND);
  tile_set_terrain(SX + 1, SY, T_GRASSLAND);
  claim_at(SX + 1, SY) = -1;
  EXPECT_EQ(city_site_value(&game.players[0], SX, SY), 1896 - 488 - 1870);
}

TEST_F(SiteValue, SitesNoCityShouldTakeAreWorthNothingAndNothingIsCached)
{
  player *pplayer = &game.players[0];
  for (int dx = -2; dx <= 2; dx++) {
    for (int dy = -2; dy <= 2; dy++) {
      tile_set_terrain(SX + dx, SY + dy, T_GRASSLAND);
    }
  }
  ASSERT_GT(city_site_value(pplayer, SX, SY), 0);
  site_claims_init();

  tile_set_terrain(SX, SY, T_OCEAN);
  EXPECT_EQ(city_site_value(pplayer, SX, SY), 0);
  EXPECT_EQ(minimap_value(SX, SY), 0);
  tile_set_terrain(SX, SY, T_GRASSLAND);

  // An enemy soldier two squares off; a settler of his does not threaten.
  unit *soldier = add_unit(1, U_WARRIORS, SX + 2, SY - 2);
  EXPECT_EQ(city_site_value(pplayer, SX, SY), 0);
  EXPECT_EQ(minimap_value(SX, SY), 0);
  soldier->type = U_SETTLERS;
  EXPECT_GT(city_site_value(pplayer, SX, SY), 0);
  site_claims_init();

  // A centre without food: desert gives nothing to grow on.
  tile_set_terrain(SX, SY, T_DESERT);
  EXPECT_EQ(city_site_value(pplayer, SX, SY), 0);
  EXPECT_EQ(minimap_value(SX, SY), 0);
}

TEST_F(SiteValue, JoiningACityIsWorthItsBestFreeSquareUntilTheSizeLimit)
{
  for (int dx = -2; dx <= 2; dx++) {
    tile_set_terrain(SX + dx, SY, T_GRASSLAND);
  }
  city *pcity = make_city(0, SX, SY, 1);  // works (1, 2), west of the centre
  site_claims_init();
  // The best free square, the first grass square of the row: 408 + 576
  // (its food only feeds its worker), less the settler's 750.
  EXPECT_EQ(city_site_value(&game.players[0], SX, SY), 984 - 750);
  EXPECT_EQ(minimap_value(SX, SY), -1);  // a city's own claim, nothing cached

  // No grass left free: nothing better than 0 to join.
  for (int dx : {-2, 1, 2}) {
    city_square_set_state(pcity, CITY_MAP_CENTER + dx, CITY_MAP_CENTER, C_TILE_UNAVAILABLE);
  }
  EXPECT_EQ(city_site_value(&game.players[0], SX, SY), 0);

  pcity->size = game.add_to_size_limit;
  EXPECT_EQ(city_site_value(&game.players[0], SX, SY), 0);
}

}  // namespace
