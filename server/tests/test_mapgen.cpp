// The generator frame, generator 1 with its shaping passes, and the
// finishing passes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mapgen_world.h"

namespace {

using MapgenFrame = MapgenTest;

// These draws advance the game's random sequence, so a caller must take them at the same point
// after the same settings call for two lists to compare equal.
std::vector<uint32_t> game_draws(int count)
{
  std::vector<uint32_t> draws;
  for (int i = 0; i < count; i++) {
    draws.push_back(rand_next(0xffffffff));
  }
  return draws;
}

// The draws taken straight after the settings are the reference. The settings are then applied
// again, the world is generated, and the same 20 numbers must still come next, so generation has
// to leave the game's random state as it found it. This holds for each of the four generators.
TEST_F(MapgenFrame, SameSeedSameWorldAndTheGameSequenceIsUntouched)
{
  for (int generator = 1; generator <= 4; generator++) {
    SCOPED_TRACE(generator);
    mapgen_settings(generator, 80, 50, 777, 5);
    std::vector<uint32_t> without = game_draws(20);

    mapgen_settings(generator, 80, 50, 777, 5);
    map_generate_world();
    std::vector<tile_snapshot> first = map_snapshot();
    EXPECT_EQ(game_draws(20), without);

    mapgen_settings(generator, 80, 50, 777, 5);
    map_generate_world();
    EXPECT_EQ(map_snapshot(), first);

    // A seed only one higher must give another world, which shows that the seed really reaches the
    // generator.
    mapgen_settings(generator, 80, 50, 778, 5);
    map_generate_world();
    EXPECT_NE(map_snapshot(), first);
  }
}

// With seed 0 the generator picks a positive seed and leaves it in map.seed. Feeding that number
// back must rebuild the same world, and the picking must not use up numbers of the game's sequence
// either.
TEST_F(MapgenFrame, SeedZeroChoosesAndStoresASeed)
{
  mapgen_settings(1, 80, 50, 0, 4);
  std::vector<uint32_t> without = game_draws(10);
  mapgen_settings(1, 80, 50, 0, 4);
  map_generate_world();
  EXPECT_EQ(game_draws(10), without);
  // The seed is copied out here because the next settings call sets the map's seed anew.
  int chosen = map.seed;
  ASSERT_GT(chosen, 0);
  std::vector<tile_snapshot> first = map_snapshot();

  mapgen_settings(1, 80, 50, chosen, 4);
  map_generate_world();
  EXPECT_EQ(map_snapshot(), first);
}

// The terrain rows of a few worlds, pinned: a change here changes every
// world a seed makes.
TEST_F(MapgenFrame, GoldenTerrainRows)
{
  // One pinned world: the arguments of mapgen_settings and the hash its terrain must give. Land
  // share and terrain shares are not listed, so a change to their defaults can break a hash as
  // well.
  struct golden {
    int generator, xsize, ysize, seed, players, river_style;
    uint64_t hash;
  };
  const golden cases[] = {
    {1, 80, 50, 1, 4, 2, 2462801665418397886ull},
    {1, 200, 100, 31337, 8, 1, 5822225816639498204ull},
    {1, 40, 25, 5, 2, 2, 8581169543751151926ull},
    {2, 80, 50, 1, 4, 2, 16624500429372927091ull},
    {2, 200, 100, 99, 12, 1, 11979776354731244006ull},
    {3, 80, 50, 1, 4, 2, 5005243002331397174ull},
    {3, 200, 100, 2024, 16, 2, 9145339155237693497ull},
    {4, 80, 50, 1, 5, 2, 16350176609620558240ull},
    {4, 200, 100, 7, 10, 1, 10139554658758290331ull},
  };
  for (const golden &c : cases) {
    SCOPED_TRACE(testing::Message() << "generator " << c.generator << ", " << c.xsize
                                    << " x " << c.ysize << ", seed " << c.seed);
    mapgen_settings(c.generator, c.xsize, c.ysize, c.seed, c.players, c.river_style);
    map_generate_world();
    EXPECT_EQ(terrain_rows_hash(), c.hash);
  }
}

// Collects the huts and compares each pair once, since j starts after i. A distance of 3 fails and
// 4 passes; a map with one hut or none passes.
bool hut_spacing_holds()
{
  std::vector<map_position> huts;
  tiles_counted([&huts](int x, int y, const tile *t) {
    if (t->special & S_HUT) {
      huts.push_back({x, y});
    }
    // The walk is used only for its side effect; returning false leaves the count at zero, and
    // nobody reads it.
    return false;
  });
  for (size_t i = 0; i < huts.size(); i++) {
    for (size_t j = i + 1; j < huts.size(); j++) {
      if (map_step_dist(huts[i].x, huts[i].y, huts[j].x, huts[j].y) < 4) {
        return false;
      }
    }
  }
  return true;
}

// What every generated world shows, whichever generator made it.
void expect_world_finished()
{
  EXPECT_EQ(tiles_counted([](int, int, const tile *t) {
              return t->terrain < 0 || t->terrain >= T_LAST;
            }),
            0)
      << "a tile without terrain, or a river mark left behind";
  EXPECT_EQ(tiles_counted([](int x, int y, const tile *t) {
              return t->terrain != T_OCEAN && island_is_tiny(x, y);
            }),
            0);
  // Resources keep a tile apart; ocean far from land has none.
  EXPECT_EQ(tiles_counted([](int x, int y, const tile *t) {
              // One mask for both kinds: a tile with either resource is examined, and its
              // neighbours are searched with the same mask.
              int resource = S_SPECIAL_1 | S_SPECIAL_2;
              return (t->special & resource) && special_adjacent(x, y, resource);
            }),
            0);
  EXPECT_EQ(tiles_counted([](int x, int y, const tile *t) {
              return t->terrain == T_OCEAN && !land_adjacent(x, y)
                     && (t->special & (S_SPECIAL_1 | S_SPECIAL_2));
            }),
            0);
  EXPECT_GT(special_count(S_SPECIAL_1), 0);
  EXPECT_GT(special_count(S_SPECIAL_2), 0);
  EXPECT_EQ(map.specials_placed, 1);
  int huts = special_count(S_HUT);
  EXPECT_GT(huts, 0);
  // The setting is an upper bound, because placing may end before all huts have found a tile.
  EXPECT_LE(huts, map.huts);
  EXPECT_TRUE(hut_spacing_holds());
  EXPECT_EQ(tiles_counted([](int, int, const tile *t) {
              return (t->special & S_HUT) && t->terrain == T_OCEAN;
            }),
            0);
}

// The land shares stay below the limits at which a generator hands over to another, so
// map.generator must still name the one asked for afterwards. A case with a higher share for
// generator 2, 3 or 4 could fail on that check alone.
TEST_F(MapgenFrame, EveryGeneratorMakesAWorldWithAllItsParts)
{
  struct world_case {
    int generator, seed, river_style, landpercent;
  };
  const world_case cases[] = {
    {1, 11, 1, 30}, {1, 12, 2, 30}, {1, 13, 2, 15}, {1, 14, 1, 85},
    {2, 21, 1, 30}, {2, 22, 2, 60}, {3, 31, 1, 30}, {3, 32, 2, 50},
    {4, 41, 1, 30}, {4, 42, 2, 70},
  };
  for (const world_case &c : cases) {
    SCOPED_TRACE(testing::Message() << "generator " << c.generator << ", seed " << c.seed
                                    << ", land " << c.landpercent);
    mapgen_settings(c.generator, 80, 50, c.seed, 6, c.river_style);
    // The settings call has no parameter for the land share, so it is set between that call and
    // the generation.
    map.landpercent = c.landpercent;
    map_generate_world();
    EXPECT_EQ(map.generator, c.generator);
    expect_world_finished();
    EXPECT_GT(special_count(S_HUT), map.huts / 2);

    double land = 100.0 * land_count() / (map.xsize * map.ysize);
    // The tolerance grows with the share asked for: 30 allows 19.5 to 40.5, 15 allows 8.25 to
    // 21.75. At 85 it is 24.25, which leaves only the lower bound of 60.75 with any effect.
    EXPECT_NEAR(land, c.landpercent, c.landpercent / 4.0 + 3);
    for (int terrain : {T_GRASSLAND, T_PLAINS, T_HILLS, T_MOUNTAINS, T_FOREST, T_ARCTIC}) {
      EXPECT_GT(terrain_count(terrain), 0) << "terrain " << terrain;
    }
    // Style 1 makes a river a terrain of its own; style 2 keeps the ground and marks it with a
    // special. A world must hold one form and no tile of the other.
    if (c.river_style == 1) {
      EXPECT_GT(terrain_count(T_RIVER), 0);
      EXPECT_EQ(special_count(S_RIVER), 0);
    } else {
      EXPECT_GT(special_count(S_RIVER), 0);
      EXPECT_EQ(terrain_count(T_RIVER), 0);
    }
  }
}

// On a map 50 rows high the outermost rows, 0 and 49, are solid arctic, and rows 2 and 47 are open
// sea all the way round. That sea parts the poles from the land between them.
TEST_F(MapgenFrame, Generator1ShapesPolesDesertsAndSwamps)
{
  for (int seed : {3, 4, 5}) {
    SCOPED_TRACE(seed);
    mapgen_settings(1, 80, 50, seed, 4);
    map.deserts = 20;
    map.swampsize = 20;
    map_generate_world();
    EXPECT_EQ(map_row_letters(0), std::string(80, 'a'));
    EXPECT_EQ(map_row_letters(49), std::string(80, 'a'));
    EXPECT_EQ(map_row_letters(2), std::string(80, '.'));
    EXPECT_EQ(map_row_letters(47), std::string(80, '.'));
    EXPECT_GT(terrain_count(T_DESERT), 0);
    EXPECT_GT(terrain_count(T_SWAMP), 0);
    // Only the sum is checked, so a world with tundra but no jungle, or the reverse, passes.
    EXPECT_GT(terrain_count(T_TUNDRA) + terrain_count(T_JUNGLE), 0);
  }
}

// A fatal log message arrives here as a thrown fatal_stop, with its text already captured. Reading
// the newest entry each time makes it unnecessary to clear the list between the three cases.
TEST_F(MapgenFrame, SettingsNoGeneratorCanWorkWithAreFatal)
{
  map.generator = 5;
  EXPECT_THROW(map_generate_world(), fatal_stop);
  // Calling back() on an empty list is undefined, so the test ends here if nothing was captured.
  ASSERT_FALSE(captured.empty());
  EXPECT_EQ(captured.back(), "0: There is no map generator 5; the generators are 1 to 4.");

  map.generator = 0;
  EXPECT_THROW(map_generate_world(), fatal_stop);
  EXPECT_EQ(captured.back(), "0: Map generator 0 keeps the loaded map, but no map was loaded.");

  map.generator = 2;
  // One column short of the minimum; the height of 50 comes from the fixture's settings and is
  // repeated in the message.
  map.xsize = 7;
  EXPECT_THROW(map_generate_world(), fatal_stop);
  EXPECT_EQ(captured.back(), "0: A map of 7 x 50 is too small to generate; 8 x 8 at least.");
}

// The shared checks apply in full even to 64 tiles: both resources and at least one hut must be
// there.
TEST_F(MapgenFrame, TheSmallestMapsGenerate)
{
  for (int generator = 1; generator <= 4; generator++) {
    SCOPED_TRACE(generator);
    mapgen_settings(generator, 8, 8, 3, 2);
    map_generate_world();
    // Finding no sea letter means that the last row is land from end to end.
    EXPECT_EQ(map_row_letters(7).find('.'), std::string::npos);
    expect_world_finished();
  }
}

TEST_F(MapgenFrame, TerrainSharesScaleForTheIslandGenerators)
{
  struct shares {
    int forest, river, swamp, mountains, deserts, grass;
  };
  struct share_case {
    int generator;
    shares before, after;
  };
  // The river amount counts at a tenth in the sum. In the first case that is 600, so forest
  // becomes 100 * 100 / 600 = 16. The sum is now 516, the river's 100 becomes 19 and is stored as
  // 190. Swamp follows with 100 * 100 / 435 = 22, mountains with 28 and deserts with 35. Grass
  // takes what is left of 100, here 100 - 120 = -20. Generator 1 leaves all the shares alone.
  const share_case cases[] = {
    // Each share is scaled with the sum as it stands by its turn.
    {2, {100, 1000, 100, 100, 100, 100}, {16, 190, 22, 28, 35, -20}},
    {3, {20, 50, 5, 30, 5, 60}, {16, 40, 4, 25, 4, 47}},
    // Within 100 only the river amount loses its last digit.
    {4, {20, 57, 5, 30, 5, 20}, {20, 50, 5, 30, 5, 20}},
    {1, {100, 1000, 100, 100, 100, 100}, {100, 1000, 100, 100, 100, 100}},
  };
  for (const share_case &c : cases) {
    SCOPED_TRACE(c.generator);
    // Every case sets all six shares itself, so the results of the case before do not carry over.
    map.generator = c.generator;
    map.forestsize = c.before.forest;
    map.riverlength = c.before.river;
    map.swampsize = c.before.swamp;
    map.mountains = c.before.mountains;
    map.deserts = c.before.deserts;
    map.grasssize = c.before.grass;
    terrain_params_adjust();
    EXPECT_EQ(map.forestsize, c.after.forest);
    EXPECT_EQ(map.riverlength, c.after.river);
    EXPECT_EQ(map.swampsize, c.after.swamp);
    EXPECT_EQ(map.mountains, c.after.mountains);
    EXPECT_EQ(map.deserts, c.after.deserts);
    EXPECT_EQ(map.grasssize, c.after.grass);
  }
}

// Passes run on hand-made maps with a height map of their own.
class MapgenPass : public MapgenTest {
protected:
  // Call this after the map has its size, because the array is allocated from map.xsize and
  // map.ysize and laid out row by row. The old array is freed first, so a test may call it
  // repeatedly.
  void heights_fill(int (*height)(int x, int y))
  {
    free(height_map);
    height_map = static_cast<int *>(malloc(map.xsize * map.ysize * sizeof(int)));
    for (int y = 0; y < map.ysize; y++) {
      for (int x = 0; x < map.xsize; x++) {
        height_map[y * map.xsize + x] = height(x, y);
      }
    }
  }
  void TearDown() override
  {
    free(height_map);
    // Freeing a null pointer does nothing, so the next heights_fill can free without asking
    // whether an array exists.
    height_map = nullptr;
    MapgenTest::TearDown();
  }
};

// A long strip of land falling toward the sea in column 2, with high
// ground beside it.
void river_strip(int xsize)
{
  // The sea column crosses all five rows, which leaves columns 0 and 1 as land on its far side.
  std::vector<std::string> rows(5, std::string(xsize, 'g'));
  for (std::string &row : rows) {
    row[2] = '.';
  }
  map_from_rows(rows, 1);
}

// In row 2 the height equals the column, so each step west goes down by one. The other rows stand
// at 100000, far above the highest column used, which leaves a river a single way down.
int strip_height(int x, int y)
{
  return y == 2 ? x : 100000;
}

TEST_F(MapgenPass, RiverTraceFollowsTheSlopeToTheSea)
{
  for (int style : {1, 2}) {
    SCOPED_TRACE(style);
    terrain_rules.river_style = style;
    // The map is built anew for each style, because the river of the first style would still lie
    // on it.
    river_strip(3000);
    heights_fill(strip_height);
    EXPECT_EQ(river_trace(2990, 2), 1);
    // The river runs from its source down to column 3, the last land before the sea: 2988 tiles.
    for (int x = 3; x <= 2990; x++) {
      // The assertion ends the test at the first wrong tile instead of reporting thousands of
      // them.
      ASSERT_EQ(map_get_terrain(x, 2), style == 1 ? T_RIVER : T_GRASSLAND) << x;
      ASSERT_EQ(tile_specials_at(x, 2), style == 1 ? 0 : S_RIVER) << x;
    }
    // The tile just uphill of the source must stay as it was.
    EXPECT_EQ(map_get_terrain(2991, 2), T_GRASSLAND);
    EXPECT_EQ(tile_specials_at(2991, 2), 0);
  }
}

// The three styles share one map of 5 * 300 = 1500 grassland tiles. That works only because a
// trace that fails must put back everything it marked.
TEST_F(MapgenPass, RiverTraceWithoutASeaLeavesNoTrace)
{
  map_from_rows(std::vector<std::string>(5, std::string(300, 'g')), 1);
  heights_fill(strip_height);
  for (int style : {0, 1, 2}) {
    terrain_rules.river_style = style;
    EXPECT_EQ(river_trace(250, 2), 0);
    EXPECT_EQ(terrain_count(T_GRASSLAND), 1500);
    EXPECT_EQ(special_count(S_RIVER), 0);
  }
  // An unknown style lays no river even at the coast.
  river_strip(300);
  terrain_rules.river_style = 0;
  EXPECT_EQ(river_trace(250, 2), 0);
  // 1500 tiles less the five of the sea column.
  EXPECT_EQ(terrain_count(T_GRASSLAND), 1495);
}

int flat_height(int, int)
{
  return 0;
}

// With 4 to spend from column 0, columns 39, 38 and 37 are reached with 3, 2 and 1 left, and
// column 36 would have 0 and stays grass. The step to row 1 leaves 1, too little to go on from
// there. That makes seven tiles in row 0 and one in row 1.
TEST_F(MapgenPass, DesertBlobWrapsAcrossTheSeamAndStopsAtTheRows)
{
  map_from_rows(std::vector<std::string>(9, std::string(40, 'g')), 1);
  heights_fill(flat_height);
  grow_desert_blob(0, 0, 0, 4);
  // West and east cost 1 of the spread, north and south 3.
  EXPECT_EQ(map_get_terrain(39, 0), T_DESERT);
  EXPECT_EQ(map_get_terrain(37, 0), T_DESERT);
  EXPECT_EQ(map_get_terrain(36, 0), T_GRASSLAND);
  EXPECT_EQ(map_get_terrain(3, 0), T_DESERT);
  EXPECT_EQ(map_get_terrain(4, 0), T_GRASSLAND);
  EXPECT_EQ(map_get_terrain(0, 1), T_DESERT);
  EXPECT_EQ(map_get_terrain(0, 2), T_GRASSLAND);
  EXPECT_EQ(terrain_count(T_DESERT), 7 + 1);

  // From the last row, around the whole seam.
  map_from_rows(std::vector<std::string>(9, std::string(40, 'g')), 1);
  // The farthest column is 20 steps away, so 50 is enough to close the ring from both sides. The
  // second map has the size of the first, so the height map still fits.
  grow_desert_blob(20, 8, 0, 50);
  EXPECT_EQ(map_row_letters(8), std::string(40, 'd'));
}

// The forest share asks for far more tiles than can be planted, so the pass has to end by itself
// once no usable grassland remains. The 40 grass tiles of the two edge rows must survive.
TEST_F(MapgenPass, ForestsStopWhenTheGrasslandRunsOut)
{
  // Grassland only on the edges, where no forest grows, and one inner tile.
  std::vector<std::string> rows(10, std::string(20, 'h'));
  rows[0] = rows[9] = std::string(20, 'g');
  rows[4][7] = 'g';
  map_from_rows(rows, 1);
  heights_fill(flat_height);
  map.forestsize = 100;
  // The counter is a global that the pass adds to, so it starts from zero here.
  forest_count = 0;
  terrain_plant_forests();
  EXPECT_EQ(forest_count, 1);
  EXPECT_EQ(map_get_terrain(7, 4), T_FOREST);
  EXPECT_EQ(terrain_count(T_GRASSLAND), 40);
}

TEST_F(MapgenPass, TinyIslandsSinkWithTheirRivers)
{
  map_from_rows({
      "g..g.",
      ".....",
      "..g..",
      ".....",
      ".gg..",
  }, 1);
  // Two specials are set so that the test can tell removing the river from clearing the whole
  // tile.
  tile_add_specials(2, 2, S_RIVER | S_SPECIAL_1);
  islands_remove_tiny();
  // The lone tile sinks and keeps only what is not the river; the edge rows
  // border land off the map, and a pair holds together.
  EXPECT_EQ(map_row_letters(2), ".....");
  EXPECT_EQ(tile_specials_at(2, 2), S_SPECIAL_1);
  EXPECT_EQ(map_row_letters(0), "g..g.");
  EXPECT_EQ(map_row_letters(4), ".gg..");
}

// A terrain whose resource name is empty gets no such resource. Grassland loses its first name and
// may only show the second, desert loses both, and mountains keep both as the control.
TEST_F(MapgenPass, ResourcesFollowTheTerrainsNames)
{
  map_from_rows(std::vector<std::string>(12, "ggggggggggddddddddddmmmmmmmmmm.........."), 1);
  tile_types[T_GRASSLAND].special_1_name[0] = '\0';
  tile_types[T_DESERT].special_1_name[0] = '\0';
  tile_types[T_DESERT].special_2_name[0] = '\0';
  specials_place(1000);
  EXPECT_EQ(map.specials_placed, 1);
  int grass_first = 0, grass_second = 0, desert = 0, mountain_first = 0, mountain_second = 0;
  int far_ocean = 0;
  // All the sums are gathered in one walk, each comparison adding 0 or 1. The sea takes columns 30
  // to 39 and the map wraps, so columns 30 and 39 touch land and only those between count as far
  // ocean.
  tiles_counted([&](int x, int y, const tile *t) {
    bool first = t->special & S_SPECIAL_1;
    bool second = t->special & S_SPECIAL_2;
    grass_first += t->terrain == T_GRASSLAND && first;
    grass_second += t->terrain == T_GRASSLAND && second;
    desert += t->terrain == T_DESERT && (first || second);
    mountain_first += t->terrain == T_MOUNTAINS && first;
    mountain_second += t->terrain == T_MOUNTAINS && second;
    far_ocean += t->terrain == T_OCEAN && !land_adjacent(x, y) && (first || second);
    return false;
  });
  EXPECT_EQ(grass_first, 0);
  EXPECT_GT(grass_second, 0);
  EXPECT_EQ(desert, 0);
  EXPECT_GT(mountain_first, 0);
  EXPECT_GT(mountain_second, 0);
  EXPECT_EQ(far_ocean, 0);
  // Rows 0 and 11 are never visited.
  EXPECT_EQ(tiles_counted([](int, int y, const tile *t) {
              return (y == 0 || y == 11) && t->special;
            }),
            0);
}

// The number still to place is what shrinks. With 3 huts, 3 * 1000 / 2000 is 1 and one is placed;
// 2 * 1000 / 2000 is again 1 and a second follows; 1 * 1000 / 2000 is 0 and the loop ends with
// two. The last hut is therefore not placed on a map of this size.
TEST_F(MapgenPass, HutsOnASmallMapStopBeforeTheirNumber)
{
  struct hut_case {
    int huts, expected;
  };
  // 1000 tiles: the loop ends once huts x 1000 / 2000 is 0.
  const hut_case cases[] = {{3, 2}, {2, 1}, {1, 0}, {0, 0}};
  for (const hut_case &c : cases) {
    SCOPED_TRACE(c.huts);
    map_from_rows(std::vector<std::string>(25, std::string(40, 'g')), 1);
    huts_place(c.huts);
    EXPECT_EQ(special_count(S_HUT), c.expected);
  }
  map_from_rows(std::vector<std::string>(25, std::string(40, 'g')), 1);
  huts_place(50);
  // 49 is the most the loop can reach; the spacing rule may leave fewer, so only the upper bound
  // is checked.
  EXPECT_LE(special_count(S_HUT), 49);
  EXPECT_TRUE(hut_spacing_holds());
}

}  // namespace
