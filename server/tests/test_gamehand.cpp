// The set-up of a new game on a hand-made world: which start position each
// player takes, where its starting units stand, the huts on start tiles
// and the first vision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gamehand.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "rand.h"
#include "startpos.h"
#include "test_log_capture.h"
#include "unit.h"
#include "unittype.h"
#include "vision_world.h"

namespace {

// Builds a small world in the global game, map and unit type tables, lets new_game_place_units
// fill it, and checks where the units stand and what the players know. A test may call world_make
// again for another number of players; it then sets positions and options, and places the units
// last. Where the placement draws random numbers, the test saves the generator's state, makes the
// same draws itself and restores the state. The final test stands apart and checks that unit lists
// regain their order after being rebuilt.
enum { SETTLER_TYPE = 2, EXPLORER_TYPE = 3 };

class NewGame : public LogCaptureTest {
protected:
  void SetUp() override
  {
    LogCaptureTest::SetUp();
    // Lets verbose lines through to the capture that hut_lines searches.
    log_set_threshold(LOG_VERBOSE);
    world_make(4);
  }

  void TearDown() override
  {
    // Undoes the set-up in reverse: the vision world goes before the world reset, and the base
    // class comes last.
    vision_world_release();
    world_reset();
    LogCaptureTest::TearDown();
  }

  // A 16 x 10 grassland with private maps; a settler type and an explorer
  // type beside the two plain ones.
  static void world_make(int players)
  {
    vision_world_make(16, 10, players, 1);
    for (int i = 0; i < players; i++) {
      game.players[i].player_no = i;
      // By default each player's nation number equals its index; the test of nation positions
      // overrides this.
      game.players[i].race = i;
      safe_snprintf(game.players[i].name, sizeof(game.players[i].name), "Ruler%d", i);
    }
    unit_type &settler = unit_types[SETTLER_TYPE];
    // Copying the plain land unit gives the new type usable hit points and moves; the flags are
    // then replaced, not added to.
    settler = unit_types[TEST_LAND_UNIT];
    settler.flags = 1u << F_CITIES;
    unit_type &explorer = unit_types[EXPLORER_TYPE];
    explorer = unit_types[TEST_LAND_UNIT];
    // Roles are numbered from L_FIRST, so the bit is the distance from it.
    explorer.roles = 1u << (L_EXPLORER - L_FIRST);
    game.num_unit_types = 4;
    // Must follow the changes to flags, roles and the number of types, or lookups by role would
    // work from the old table.
    role_cache_rebuild();
    game.settlers = 2;
    game.explorer = 1;
    game.dispersion = 0;
    game.init_vis_radius_sq = 5;
    rand_seed(77);
    // Numbers the continents of the terrain as it is now; a test that changes terrain afterwards
    // has to call this again.
    continents_number();
  }

  // With fixed false the table is shuffled and must be as long as the number of players. With
  // fixed true it is indexed by nation and may be longer.
  static void positions_set(std::vector<map_position> positions, bool fixed)
  {
    map.num_start_positions = static_cast<int>(positions.size());
    std::copy(positions.begin(), positions.end(), map.start_positions);
    map.start_positions_fixed = fixed;
  }

  // The units of the player in the order they were made: ids count up.
  static std::vector<unit *> units_of(int player_no)
  {
    std::vector<unit *> units;
    for (unit *punit : genlist_items<unit>(&game.players[player_no].units)) {
      units.push_back(punit);
    }
    // Sorting by id makes the result independent of how the player's list is ordered.
    std::sort(units.begin(), units.end(), [](unit *a, unit *b) { return a->id < b->id; });
    return units;
  }

  int hut_lines()
  {
    return static_cast<int>(std::count_if(captured.begin(), captured.end(), [](const std::string &l) {
      return l.find("Removed hut on start position for") != std::string::npos;
    }));
  }
};

TEST_F(NewGame, FourPlayersTakeTheShuffledTableWithTwoSettlersAndAnExplorerEach)
{
  const std::vector<map_position> table = {{2, 2}, {12, 2}, {2, 7}, {12, 7}};
  positions_set(table, false);
  // Four players use all four positions, so this hut goes whatever the shuffle gives, and exactly
  // one removal is logged.
  tile_add_specials(12, 7, S_HUT);
  // The four swaps the placement will draw.
  rand_state_record saved = rand_get_state();
  std::vector<map_position> shuffled = table;
  for (int i = 0; i < 4; i++) {
    // Each swap draws from the whole table, not just the part still to come. Number, range and
    // order of the draws must match the placement's, or the expected positions differ.
    std::swap(shuffled[i], shuffled[rand_next(4)]);
  }
  rand_set_state(saved);

  new_game_place_units();
  for (int p = 0; p < 4; p++) {
    SCOPED_TRACE(p);
    EXPECT_EQ(map.start_positions[p].x, shuffled[p].x);
    EXPECT_EQ(map.start_positions[p].y, shuffled[p].y);
    std::vector<unit *> units = units_of(p);
    ASSERT_EQ(units.size(), 3u);
    std::vector<int> types;
    for (unit *punit : units) {
      types.push_back(punit->type);
      EXPECT_EQ(punit->x, shuffled[p].x);
      EXPECT_EQ(punit->y, shuffled[p].y);
      EXPECT_EQ(punit->hp, unit_types[punit->type].hitpoints);
      EXPECT_EQ(punit->moves_left, unit_types[punit->type].move_rate);
      EXPECT_EQ(punit->homecity, 0);
      EXPECT_EQ(punit->veteran, 0);
    }
    EXPECT_EQ(types, (std::vector<int>{SETTLER_TYPE, SETTLER_TYPE, EXPLORER_TYPE}));
  }
  EXPECT_FALSE(tile_specials_at(12, 7) & S_HUT);
  EXPECT_EQ(hut_lines(), 1);
}

TEST_F(NewGame, TheFirstVisionCoversTheDiscOfTheSquaredRadius)
{
  for (int radius_sq : {5, 2}) {
    SCOPED_TRACE(radius_sq);
    // A fresh world for each radius, so that tiles known from the first pass do not count in the
    // second.
    world_make(1);
    positions_set({{6, 5}}, false);
    game.settlers = 1;
    game.explorer = 0;
    unit_types[SETTLER_TYPE].vision_range = 0;  // sees less than the first vision shows
    game.init_vis_radius_sq = radius_sq;
    new_game_place_units();
    // Squared distances decide: for 5, the offset (2,1) gives 5 and is inside while (2,2) gives 8
    // and is not; for 2, (1,1) is inside and (2,0), with 4, is out.
    int reach = radius_sq == 5 ? 2 : 1;
    // The scan goes one square past the larger reach, so a disc that is too big fails as well.
    for (int dy = -3; dy <= 3; dy++) {
      for (int dx = -3; dx <= 3; dx++) {
        bool corner = reach == 2 && abs(dx) == 2 && abs(dy) == 2;
        bool inside = abs(dx) <= reach && abs(dy) <= reach && !corner;
        EXPECT_EQ(tile_known_by(6 + dx, 5 + dy, &game.players[0]), inside) << dx << " " << dy;
      }
    }
  }
}

TEST_F(NewGame, DispersedUnitsStandOnLandOfTheContinentNearTheStart)
{
  world_make(2);
  // Water in column 2 and below the start on the top row, another island
  // behind it in columns 15, 0 and 1 (across the wrap), and a foreign unit
  // two squares off.
  for (int y = 0; y < map.ysize; y++) {
    tile_set_terrain(2, y, T_OCEAN);
    tile_set_terrain(14, y, T_OCEAN);
  }
  tile_set_terrain(3, 1, T_OCEAN);
  continents_number();
  positions_set({{3, 0}, {10, 6}}, false);
  // Two columns and one row from the start at (3,0), so it lies within the dispersion of 2.
  unit *foreign = world_add_unit(1, id_next_free(), 5, 1);
  game.settlers = 6;
  game.explorer = 4;
  game.dispersion = 2;
  new_game_place_units();
  for (int p = 0; p < 2; p++) {
    // The two positions are shuffled, so each player's start is read back from the map.
    map_position start = map.start_positions[p];
    std::vector<unit *> units = units_of(p);
    if (p == 1) {
      // The foreign unit belongs to player 1 and was not placed by the set-up; without it 6
      // settlers and 4 explorers remain.
      units.erase(std::find(units.begin(), units.end(), foreign));
    }
    ASSERT_EQ(units.size(), 10u);
    std::vector<int> tiles;
    for (unit *punit : units) {
      tiles.push_back(punit->y * map.xsize + punit->x);
    }
    std::sort(tiles.begin(), tiles.end());
    // Counting distinct tiles needs the sorted list; more than two shows that the units really
    // were spread out.
    EXPECT_GT(std::unique(tiles.begin(), tiles.end()) - tiles.begin(), 2);
    EXPECT_EQ(units[0]->x, start.x);
    EXPECT_EQ(units[0]->y, start.y);
    for (unit *punit : units) {
      int dx = abs(punit->x - start.x);
      // The map wraps from east to west: columns 15 and 1 are 14 apart by subtraction but 2 across
      // the edge of a map 16 wide.
      dx = std::min(dx, map.xsize - dx);
      EXPECT_LE(dx, 2);
      EXPECT_LE(abs(punit->y - start.y), 2);
      EXPECT_TRUE(map_row_valid(punit->y));
      EXPECT_NE(map_get_terrain(punit->x, punit->y), T_OCEAN);
      EXPECT_TRUE(tiles_share_continent(punit->x, punit->y, start.x, start.y));
      if (punit->owner == 0) {
        EXPECT_FALSE(punit->x == 5 && punit->y == 1);
      }
    }
  }
}

TEST_F(NewGame, DispersionDrawsTheColumnBeforeTheRowUntilARowOfTheMap)
{
  world_make(1);
  positions_set({{0, 1}}, false);  // at the west edge and next to the top row
  game.settlers = 2;
  game.explorer = 2;
  game.dispersion = 2;
  rand_state_record saved = rand_get_state();
  // Even a single position costs one draw, which has to be used up here to stay in step.
  rand_next(1);  // the shuffle of the one position
  std::vector<map_position> expected = {{0, 1}};
  // Starts at 1 because the first unit stands on the start tile without a draw.
  for (int j = 1; j < 4; j++) {
    for (;;) {
      int x = static_cast<int>(rand_next(5)) - 2;
      // Drawn in a statement of its own, after the column, to fix the order. The row runs from -1
      // to 3; at -1 both numbers are drawn again.
      int y = 1 + static_cast<int>(rand_next(5)) - 2;
      if (y >= 0) {
        // Columns wrap, so -2 becomes 14; rows do not.
        expected.push_back({x < 0 ? x + map.xsize : x, y});
        break;
      }
    }
  }
  // The next number after the expected draws: if the placement drew more or fewer, the comparison
  // at the end would show it.
  uint32_t after = rand_next(1000);
  rand_set_state(saved);

  new_game_place_units();
  std::vector<unit *> units = units_of(0);
  ASSERT_EQ(units.size(), 4u);
  for (int j = 0; j < 4; j++) {
    EXPECT_EQ(units[j]->x, expected[j].x) << j;
    EXPECT_EQ(units[j]->y, expected[j].y) << j;
  }
  EXPECT_EQ(rand_next(1000), after);
}

TEST_F(NewGame, ASquareWithoutAFittingTileLeavesTheUnitsOnTheStartTile)
{
  world_make(1);
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      // One land tile in an ocean: no other tile fits, and the placement must still finish.
      tile_set_terrain(x, y, x == 8 && y == 5 ? T_GRASSLAND : T_OCEAN);
    }
  }
  continents_number();
  positions_set({{8, 5}}, false);
  game.dispersion = 3;
  new_game_place_units();
  for (unit *punit : units_of(0)) {
    EXPECT_EQ(punit->x, 8);
    EXPECT_EQ(punit->y, 5);
  }
  // Also guards the loop above, which would pass on an empty list.
  EXPECT_EQ(units_of(0).size(), 3u);
}

TEST_F(NewGame, NationPositionsGoToTheirNationsAndTheRestAreDrawn)
{
  world_make(3);
  std::vector<map_position> table;
  for (int i = 0; i < 10; i++) {
    // Position i lies in column i, so a unit's column tells which position was used.
    table.push_back({i, i % 2 == 0 ? 3 : 6});
  }
  positions_set(table, true);
  game.players[0].race = 2;
  // Beyond the ten positions of the table, so this player has to draw one.
  game.players[1].race = 12;
  game.players[2].race = 5;
  game.explorer = 0;
  game.settlers = 1;
  rand_state_record saved = rand_get_state();
  // Positions 2 and 5 are left out although the nation of 5 belongs to a later player: nations are
  // served before the draw. A draw of 4 would give position 6.
  const int free_positions[] = {0, 1, 3, 4, 6, 7, 8, 9};
  int drawn = free_positions[rand_next(8)];
  rand_set_state(saved);

  new_game_place_units();
  const int expected[] = {2, drawn, 5};
  for (int p = 0; p < 3; p++) {
    std::vector<unit *> units = units_of(p);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->x, table[expected[p]].x) << p;
    EXPECT_EQ(units[0]->y, table[expected[p]].y) << p;
  }
  // The table keeps its order.
  EXPECT_EQ(map.start_positions[9].x, 9);
}

TEST_F(NewGame, WithoutAnExplorerNoExplorerTypeIsNeeded)
{
  world_make(1);
  unit_types[EXPLORER_TYPE].roles = 0;
  // Without this the cache would still offer the explorer type.
  role_cache_rebuild();
  positions_set({{3, 3}}, false);
  game.explorer = 0;
  game.settlers = 3;
  new_game_place_units();
  std::vector<unit *> units = units_of(0);
  ASSERT_EQ(units.size(), 3u);
  for (unit *punit : units) {
    EXPECT_EQ(punit->type, SETTLER_TYPE);
  }
}

TEST_F(NewGame, APlayerCountUnlikeThePositionsStopsTheServer)
{
  positions_set({{2, 2}, {12, 2}}, false);
  // The statement runs in a child process, so the abort does not end the test program. The text is
  // matched as a regular expression.
  EXPECT_DEATH(new_game_place_units(), "game.nplayers==map.num_start_positions");
}

}  // namespace

// A load puts each unit at the front of its tile's and its home city's
// list, in the order the units are read; numbering before the save and the
// sorts after the load must give the lists back as they were.
TEST(UnitListOrder, StacksAndSupportedUnitsKeepTheirOrderAcrossASaveAndALoad)
{
  world_reset(6, 4);
  world_players(2);
  city *home = world_add_city(0, 50, 1, 1);
  unit *c = world_add_unit(0, 103, 2, 2, TEST_LAND_UNIT, 50);
  unit *a = world_add_unit(0, 101, 2, 2, TEST_LAND_UNIT, 50);
  unit *b = world_add_unit(1, 102, 2, 2);
  unit *d = world_add_unit(0, 104, 4, 3, TEST_LAND_UNIT, 50);
  unit *loose = world_add_unit(0, 105, 0, 0);
  // A leftover number on a unit without a home city, which the numbering must clear.
  loose->ord_city = 7;
  unit_lists_number_for_save();
  EXPECT_EQ(loose->ord_city, 0);

  // The load: the lists rebuilt front first, in id order.
  genlist *stack = &map_tile_at(2, 2)->units;
  for (genlist *list : {stack, &home->supported_units}) {
    // Only the lists are emptied; the units stay, with the order numbers just given to them.
    while (unit_list_count(list) > 0) {
      unit_list_drop(list, static_cast<unit *>(genlist_item_at(list, 0)));
    }
  }
  // Putting each in front leaves 103, 102, 101, so the restore has to change the order to pass.
  for (unit *punit : {a, b, c}) {
    unit_list_put_front(stack, punit);
  }
  // This leaves 104, 103, 101, again unlike the order expected after the restore.
  for (unit *punit : {a, c, d}) {
    unit_list_put_front(&home->supported_units, punit);
  }
  unit_lists_restore_order();
  EXPECT_EQ(unit_ids(stack), (std::vector<int>{103, 101, 102}));
  EXPECT_EQ(unit_ids(&home->supported_units), (std::vector<int>{103, 101, 104}));
  world_reset();
}
