// The island generators 2, 3 and 4: their fallbacks, the islands they
// place and the players they put on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "mapgen_islands.h"
#include "mapgen_world.h"

namespace {

using MapgenIslands = MapgenTest;

// One call must end with a finished world whatever it was asked for. The land shares sit on both
// sides of the limits: generator 4 ends as 2 at 85 percent and as 1 at 86. On the two small maps
// generator 3 logs its fallback, yet map.generator still reads 3 afterwards.
TEST_F(MapgenIslands, FallbacksRunInTheSameCall)
{
  struct fallback_case {
    int asked, players, landpercent, xsize, ysize, ends_as;
    bool falls_back_to_2;  // the log line of generator 3 on a small map
  };
  const fallback_case cases[] = {
    {4, 1, 30, 80, 50, 3, false},
    {4, 2, 86, 80, 50, 1, false},
    {4, 2, 85, 80, 50, 2, false},
    {3, 4, 81, 80, 50, 2, false},
    {2, 4, 86, 80, 50, 1, false},
    {3, 4, 30, 30, 30, 3, true},
    {3, 4, 30, 80, 39, 3, true},
    {4, 2, 30, 80, 50, 4, false},
  };
  for (const fallback_case &c : cases) {
    SCOPED_TRACE(testing::Message() << "generator " << c.asked << ", players " << c.players
                                    << ", land " << c.landpercent << ", " << c.xsize << " x "
                                    << c.ysize);
    mapgen_settings(c.asked, c.xsize, c.ysize, 9, c.players);
    map.landpercent = c.landpercent;
    // Without this, the line logged by an earlier case would be counted again.
    captured.clear();
    map_generate_world();
    EXPECT_EQ(map.generator, c.ends_as);
    bool logged = std::count(captured.begin(), captured.end(),
                             "1: Falling back to generator 2.") == 1;
    EXPECT_EQ(logged, c.falls_back_to_2);
    // Dividing by 200 asks for half the land share: 80 x 50 at 30 percent must give more than 600
    // land tiles, where the full share would be 1200.
    EXPECT_GT(land_count(), map.xsize * map.ysize * c.landpercent / 200);
  }
}

// Every island lies apart from all other land, its continent number marks
// exactly one landmass, and the flood numbering finds the same landmasses.
void expect_islands_apart()
{
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      const tile *ptile = map_tile_at(x, y);
      // Numbers 1 and 2 belong to the polar strips, so islands start at 3.
      if (ptile->terrain == T_OCEAN || ptile->continent < 3) {
        continue;
      }
      // Two free rows at each end part the islands from the poles, and they keep the neighbour
      // rows looked up below inside the map.
      ASSERT_TRUE(y >= 2 && y < map.ysize - 2) << x << "," << y;
      for (int dir = 0; dir < 8; dir++) {
        const tile *near = map_tile_at(x + DIR_DX[dir], y + DIR_DY[dir]);
        ASSERT_TRUE(near->terrain == T_OCEAN || near->continent == ptile->continent)
            << x << "," << y << " touches continent " << near->continent;
      }
    }
  }
  // The numbering that follows overwrites the continent of the tiles, so the generator's numbers
  // are saved first.
  std::vector<tile_snapshot> placed = map_snapshot();
  continents_number();
  std::map<int, int> flood_of_placed;
  std::map<int, int> placed_of_flood;
  for (int i = 0; i < map.xsize * map.ysize; i++) {
    if (map.tiles[i].terrain == T_OCEAN) {
      continue;
    }
    int by_generator = placed[i].continent;
    int by_flood = map.tiles[i].continent;
    // emplace keeps an entry that is already there, so the first tile of a number records its
    // partner and later tiles must agree. If island 3 was paired with flood number 5, a tile
    // pairing 3 with 6 fails here, and one pairing 4 with 5 fails in the reverse map below.
    ASSERT_EQ(flood_of_placed.emplace(by_generator, by_flood).first->second, by_flood);
    ASSERT_EQ(placed_of_flood.emplace(by_flood, by_generator).first->second, by_generator);
  }
}

TEST_F(MapgenIslands, IslandsKeepApartUnderTheirOwnNumbers)
{
  struct apart_case {
    int generator, players, xsize, ysize, landpercent;
  };
  const apart_case cases[] = {
    {2, 1, 80, 50, 30},   {2, 8, 80, 50, 60},  {2, 30, 40, 25, 15}, {2, 30, 40, 25, 85},
    {3, 4, 80, 50, 30},   {3, 30, 80, 50, 15}, {3, 2, 200, 100, 60},
    {4, 2, 80, 50, 30},   {4, 7, 80, 50, 50},  {4, 30, 40, 25, 80},
  };
  for (const apart_case &c : cases) {
    for (int seed : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "generator " << c.generator << ", players "
                                      << c.players << ", " << c.xsize << " x " << c.ysize
                                      << ", land " << c.landpercent << ", seed " << seed);
      mapgen_settings(c.generator, c.xsize, c.ysize, seed, c.players);
      map.landpercent = c.landpercent;
      map_generate_world();
      // This has to be read before the check, which numbers the continents again and changes the
      // count.
      int numbered = map.num_continents;
      EXPECT_LE(numbered, 255);
      expect_islands_apart();
      // Only a one-tile island, sunk as tiny, leaves its number unused.
      EXPECT_LE(map.num_continents, numbered);
    }
  }
}

// The players recorded per island, largest first.
std::vector<int> island_starters()
{
  // The loop includes num_continents itself, as numbers start at 1. Sorting through reverse
  // iterators puts the largest first, so a comparison does not depend on the order in which
  // islands were made.
  std::vector<int> starters;
  for (int i = 0; i <= map.num_continents; i++) {
    if (islands[i].starters > 0) {
      starters.push_back(islands[i].starters);
    }
  }
  std::sort(starters.rbegin(), starters.rend());
  return starters;
}

TEST_F(MapgenIslands, PlayersShareIslandsByGenerator)
{
  struct share_case {
    int generator, players;
    std::vector<int> starters;
  };
  // Generator 4 puts players together in twos and threes: five become 3 and 2, eight become four
  // pairs. Generators 2 and 3 give each player an island alone.
  const share_case cases[] = {
    {4, 2, {2}},
    {4, 3, {3}},
    {4, 4, {2, 2}},
    {4, 5, {3, 2}},
    {4, 8, {2, 2, 2, 2}},
    {2, 3, {1, 1, 1}},
    {3, 3, {1, 1, 1}},
  };
  for (const share_case &c : cases) {
    SCOPED_TRACE(testing::Message() << "generator " << c.generator << ", players " << c.players);
    mapgen_settings(c.generator, 80, 50, 3, c.players);
    map_generate_world();
    // The island table is indexed right after this, so a missing one has to end the test.
    ASSERT_NE(islands, nullptr);
    EXPECT_EQ(island_starters(), c.starters);
    // Slot 0 is no island and 1 and 2 are the poles, so nobody may start there.
    EXPECT_EQ(islands[0].starters + islands[1].starters + islands[2].starters, 0);
  }
}

// With no players a share of land per player has no divisor. The generators must still make land
// and record no starters.
TEST_F(MapgenIslands, NoPlayersDivideNothingByZero)
{
  for (int generator : {2, 3, 4}) {
    SCOPED_TRACE(generator);
    mapgen_settings(generator, 80, 50, 5, 0);
    map_generate_world();
    EXPECT_GT(land_count(), 0);
    EXPECT_TRUE(island_starters().empty());
  }
}

TEST_F(MapgenIslands, PolarStripsAndTheNearPoleRows)
{
  mapgen_settings(2, 80, 50, 4, 4);
  map_generate_world();
  for (int x = 0; x < map.xsize; x++) {
    for (int y : {0, 49}) {
      int terrain = map_get_terrain(x, y);
      EXPECT_TRUE(terrain == T_ARCTIC || terrain == T_TUNDRA) << x << "," << y;
      // The north strip is continent 1 and the south strip continent 2, along their whole length.
      EXPECT_EQ(tile_continent_at(x, y), y == 0 ? 1 : 2);
    }
  }
  // Near a pole: the first fifth of the rows and the last fifth.
  EXPECT_TRUE(tile_near_pole(0, 9));
  EXPECT_FALSE(tile_near_pole(0, 10));
  EXPECT_FALSE(tile_near_pole(0, 40));
  EXPECT_TRUE(tile_near_pole(0, 41));
}

}  // namespace
