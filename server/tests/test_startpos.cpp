// Continent numbering, the rating of isles and the start positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapgen_world.h"

namespace {

using Continents = MapgenTest;

// Draws the continent numbers as text so a whole map can be compared at once: a dot for 0, a digit
// for the rest. One character holds numbers up to 9, enough for the six of these maps.
std::vector<std::string> continent_rows()
{
  std::vector<std::string> rows;
  for (int y = 0; y < map.ysize; y++) {
    std::string row;
    for (int x = 0; x < map.xsize; x++) {
      int continent = tile_continent_at(x, y);
      row += continent == 0 ? '.' : static_cast<char>('0' + continent);
    }
    rows.push_back(row);
  }
  return rows;
}

// The bottom strip is broken into two pieces, columns 0 to 1 and 4 to 7, which tells how the
// southern pole's number is handed out. One isle in row 2 lies on both sides of the seam, and the
// next one hangs together by a corner.
const std::vector<std::string> SMALL_WORLD = {
    "aaaaaaaaaa",
    "..........",
    "g..g.....g",
    "....g.....",
    ".......gg.",
    "..........",
    "aa..aaaa..",
};

TEST_F(Continents, HandMadeMapsCountFromOneAndGeneratedOnesAfterThePoles)
{
  // Diagonal steps and the east-west seam join land.
  map_from_rows(SMALL_WORLD, 0);
  continents_number();
  EXPECT_EQ(continent_rows(), (std::vector<std::string>{
                                  "1111111111",
                                  "..........",
                                  "2..3.....2",
                                  "....3.....",
                                  ".......44.",
                                  "..........",
                                  "55..6666..",
                              }));
  EXPECT_EQ(map.num_continents, 6);

  // With a generator set, the strip pieces at the top left and bottom left get 1 and 2 first, and
  // the other land follows from 3 in reading order. The second piece of the bottom strip is
  // numbered with that other land and gets 6.
  map_from_rows(SMALL_WORLD, 1);
  continents_number();
  EXPECT_EQ(continent_rows(), (std::vector<std::string>{
                                  "1111111111",
                                  "..........",
                                  "3..4.....3",
                                  "....4.....",
                                  ".......55.",
                                  "..........",
                                  "22..6666..",
                              }));
  EXPECT_EQ(map.num_continents, 6);

  // No land: nothing numbered, even the polar numbers stay unused.
  map_from_rows(std::vector<std::string>(4, "......"), 0);
  continents_number();
  EXPECT_EQ(map.num_continents, 0);
  map_from_rows(std::vector<std::string>(4, "......"), 1);
  continents_number();
  EXPECT_EQ(map.num_continents, 2);
}

TEST_F(Continents, AFloodCoversAWholeMapWithoutDepth)
{
  map_from_rows(std::vector<std::string>(100, std::string(200, 'g')), 0);
  continent_flood(57, 33, 9);
  EXPECT_EQ(tiles_counted([](int, int, const tile *t) { return t->continent == 9; }), 20000);
  // A start outside the map must change nothing, so all 20000 tiles keep their 9.
  continent_flood(0, -1, 4);
  EXPECT_EQ(tiles_counted([](int, int, const tile *t) { return t->continent == 9; }), 20000);
}

using StartIsles = MapgenTest;

TEST_F(StartIsles, OceanCountsOncePerNeighbouringTileOfAnIsle)
{
  map_from_rows({
      "......",
      "..gg..",
      "......",
      "......",
      "......",
  }, 0);
  // Two columns west of the isle, outside the ring of tiles around it, so the special has no part
  // in the expected 4 + 14 = 18.
  tile_add_specials(0, 0, S_SPECIAL_1);
  game.nplayers = 1;
  continents_number();
  start_isles_setup();
  // Two grassland tiles (2 each); seven ocean tiles around each, four of
  // them beside both.
  EXPECT_EQ(islands[1].goodies, 4 + 14);
  EXPECT_EQ(islands[1].x, 2);
  EXPECT_EQ(islands[1].y, 1);
  EXPECT_EQ(islands[1].starters, 1);
  EXPECT_EQ(islands[0].x, 0);
}

TEST_F(StartIsles, ATinyIsleBelowTheAverageGetsNoPlayers)
{
  std::vector<std::string> rows(30, std::string(60, '.'));
  auto block = [&rows](int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; y++) {
      for (int x = x0; x < x0 + w; x++) {
        rows[y][x] = 'g';
      }
    }
  };
  // Isles of 120, 144 and 140 tiles against one of 2, kept apart by ocean so that each gets its
  // own number.
  block(2, 2, 12, 10);
  block(20, 2, 12, 12);
  block(40, 15, 14, 10);
  block(5, 22, 1, 2);
  map_from_rows(rows, 0);
  game.nplayers = 3;
  continents_number();
  ASSERT_EQ(map.num_continents, 4);
  start_isles_setup();
  int tiny = tile_continent_at(5, 22);
  EXPECT_EQ(islands[tiny].starters, 0);
  int players = 0;
  for (int i = 1; i <= 4; i++) {
    if (i != tiny) {
      EXPECT_GE(islands[i].starters, 1) << i;
    }
    players += islands[i].starters;
  }
  EXPECT_GE(players, 3);
  std::string text = "1: The map has " + std::to_string(players) + " starting positions on 3 isles.";
  EXPECT_EQ(captured.back(), text);
}

// Meant for generated maps, where 1 and 2 are the poles: the check for a continent above 2 would
// fail on the first isles of a hand-made map, which counts from 1. The assertion on the number of
// positions returns from this function alone, not from the calling test, and keeps the loop from
// reading entries that were not set.
void expect_start_positions_fit(int players)
{
  ASSERT_EQ(map.num_start_positions, players);
  for (int i = 0; i < players; i++) {
    const map_position &start = map.start_positions[i];
    int terrain = map_get_terrain(start.x, start.y);
    EXPECT_TRUE(terrain == T_GRASSLAND || terrain == T_PLAINS || terrain == T_RIVER) << i;
    EXPECT_EQ(tile_specials_at(start.x, start.y) & S_HUT, 0) << i;
    EXPECT_GT(tile_continent_at(start.x, start.y), 2) << i;
    for (int j = 0; j < i; j++) {
      EXPECT_FALSE(map_same_tile(start.x, start.y, map.start_positions[j].x,
                                 map.start_positions[j].y))
          << i << " and " << j;
    }
  }
}

TEST_F(StartIsles, EveryGeneratorPlacesUpTo32Players)
{
  struct start_case {
    int generator, xsize, ysize, players;
  };
  const start_case cases[] = {
    {1, 80, 50, 1},  {1, 80, 50, 7},  {1, 80, 50, 32},  {1, 200, 100, 32}, {1, 40, 25, 12},
    {2, 80, 50, 2},  {2, 80, 50, 32}, {2, 40, 25, 9},
    {3, 80, 50, 5},  {3, 80, 50, 32}, {3, 200, 100, 20},
    {4, 80, 50, 2},  {4, 80, 50, 13}, {4, 80, 50, 32},
  };
  for (const start_case &c : cases) {
    for (int seed : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "generator " << c.generator << ", " << c.xsize << " x "
                                      << c.ysize << ", players " << c.players << ", seed "
                                      << seed);
      mapgen_settings(c.generator, c.xsize, c.ysize, seed, c.players);
      map_generate_world();
      // A count of 0 means the generator left its land unnumbered; the checks below look up the
      // continent under each start.
      if (map.num_continents == 0) {
        continents_number();
      }
      // Players go to the isles the generator meant for them.
      std::vector<int> meant;
      // Copied before start_positions_create, after which islands is expected to be null. Where
      // the generator left no islands the copy stays empty and the check below is skipped.
      if (islands) {
        for (int i = 0; i <= map.num_continents; i++) {
          meant.push_back(islands[i].starters);
        }
      }
      start_positions_create();
      expect_start_positions_fit(c.players);
      EXPECT_EQ(islands, nullptr);
      for (int i = 0; i < c.players && !meant.empty(); i++) {
        const map_position &start = map.start_positions[i];
        // Each start uses up one place on its isle: with 2 places the check sees 2, then 1, and a
        // third player finds 0 and fails.
        EXPECT_GT(meant[tile_continent_at(start.x, start.y)]--, 0) << i;
      }
    }
  }
}

using StartFailures = MapgenTest;

TEST_F(StartFailures, MapsWithoutRoomForPlayersEndWithAMessage)
{
  struct failure_case {
    int generator;
    std::vector<std::string> rows;
    const char *message;
  };
  const failure_case cases[] = {
    {0, {"......", "......", "......"},
     "0: The map has no land: no start positions can be placed."},
    // Land only on the polar strips of a generated map.
    {1, {"aaaaaa", "......", "......", "aaaaaa"},
     "0: No isle of the map can take start positions."},
    // An isle worth nothing, with no ocean around it.
    {0, {"aaaaaa", "aaaaaa", "aaaaaa"}, "0: No isle of the map can take start positions."},
    // Isles that take players but hold no tile a player may start on:
    // hills, and land numbered 1 on a hand-made map.
    {0, {"......", ".hhhh.", ".hhhh.", "......"},
     "0: The server is caught in an endless loop while allocating start positions."},
    {0, {"......", ".gggg.", "......"},
     "0: The server is caught in an endless loop while allocating start positions."},
  };
  for (const failure_case &c : cases) {
    SCOPED_TRACE(c.message);
    // Clears away what the case before may have left when its exception cut it short; such a table
    // would not fit the new map.
    islands_free();
    map_from_rows(c.rows, c.generator);
    game.nplayers = 2;
    continents_number();
    // A fresh log each time: a repeated line would be folded.
    log_reset();
    log_setup(nullptr, LOG_NORMAL, capture);
    captured.clear();
    // Under this fixture a fatal error arrives as an exception, so several failures fit in one
    // test; the real exit is tried in the last test.
    EXPECT_THROW(start_positions_create(), fatal_stop);
    ASSERT_FALSE(captured.empty());
    EXPECT_EQ(captured.back(), c.message);
  }
}

TEST_F(StartFailures, TooFewPlayersOnTheGeneratorsIslands)
{
  map_from_rows({"aaaaaa", "......", ".gg...", "......", "aaaaaa"}, 2);
  continents_number();
  islands_allocate(256);
  // The poles took 1 and 2, so the one isle between them is 3. It offers a single place for the
  // two players set next.
  islands[3].starters = 1;
  game.nplayers = 2;
  EXPECT_THROW(start_positions_create(), fatal_stop);
  EXPECT_EQ(captured.back(),
            "0: The isles of the map hold fewer start positions than players.");
}

// Runs without the MapgenTest fixture, so the fatal error takes its ordinary way: text to standard
// error and exit status 1. EXPECT_EXIT makes the call in a child process, which lets the test run
// go on. The defaults have to be set by hand here.
TEST(StartFailuresExit, AMapWithoutLandEndsWithStatus1)
{
  game_set_defaults();
  map_from_rows({"......", "......"}, 0);
  game.nplayers = 2;
  continents_number();
  EXPECT_EXIT(start_positions_create(), ::testing::ExitedWithCode(1),
              "The map has no land: no start positions can be placed.");
}

}  // namespace
