/*
 * Checks the world map: square lookup, distances, texts, works on the land, step costs and the
 * choice of start sites. The tests work on the global map, rules and type tables, and the fixture
 * resets the world to 10 x 8 squares of grassland before each one. Squares are changed through the
 * tile functions or directly; where a change does not refresh the step costs stored in the
 * squares, a test calls tile_recompute_step_costs or map_compute_step_costs before it reads them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "map.h"
#include "test_world.h"

namespace {

class MapTest : public ::testing::Test {
protected:
  // Tests that do not reset the world again rely on this size: x runs from 0 to 9 and wraps, y
  // runs from 0 to 7 and does not.
  void SetUp() override { world_reset(10, 8, T_GRASSLAND); }
};

TEST_F(MapTest, XWrapsAndYIsOffTheMap)
{
  EXPECT_EQ(map_tile_at(-1, 0), &map.tiles[9]);
  // Squares are stored row by row: x 10 wraps to 0, and row 3 starts at 3 * 10 = 30.
  EXPECT_EQ(map_tile_at(10, 3), &map.tiles[30]);
  EXPECT_EQ(map_tile_at(0, -1), &blank_tile);
  EXPECT_EQ(map_get_terrain(0, map.ysize), T_VOID);
  EXPECT_EQ(tile_specials_at(0, -1), 0);
  EXPECT_EQ(tile_continent_at(3, map.ysize), -1);
  EXPECT_EQ(tile_continent_at(3, 0), 0);
  // Further out than one width still lands on the map.
  EXPECT_EQ(map_tile_at(-23, 1), map_tile_at(7, 1));
  EXPECT_EQ(map_tile_at(35, 1), map_tile_at(5, 1));

  int x = 12, y = 2;
  EXPECT_TRUE(map_wrap_pos(&x, &y));
  EXPECT_EQ(x, 2);
  x = 12, y = 8;
  EXPECT_FALSE(map_wrap_pos(&x, &y));
  // A failed call leaves x as it was, not wrapped to 2.
  EXPECT_EQ(x, 12);
}

TEST_F(MapTest, SettersClipY)
{
  // Unlike the readers, the setters move y to the nearest row: -4 becomes 0, and 99 becomes 7.
  tile_add_specials(3, -4, S_HUT);
  EXPECT_EQ(tile_specials_at(3, 0), S_HUT);
  tile_set_terrain(13, 99, T_DESERT);
  EXPECT_EQ(map_get_terrain(3, 7), T_DESERT);
  tile_set_continent(4, 100, 70000);
  // The value is kept in 16 bits: 70000 - 65536 = 4464 is what remains.
  EXPECT_EQ(tile_continent_at(4, 7), static_cast<int16_t>(70000));
  // The blank square is shared by lookups off the map, so an edit must not land on it.
  EXPECT_EQ(blank_tile.special, 0);
  EXPECT_EQ(blank_tile.terrain, T_VOID);
}

TEST_F(MapTest, DistancesGoTheShortWayAroundTheSeam)
{
  EXPECT_TRUE(map_same_tile(0, -5, 0, 0));
  EXPECT_TRUE(map_same_tile(-1, 3, 9, 3));
  EXPECT_FALSE(map_same_tile(1, 3, 9, 3));
  EXPECT_EQ(map_step_dist(0, 2, map.xsize - 1, 2), 1);
  // From 1 to 8 is 7 steps straight on but 3 across the seam, so the results are 3 + 3 = 6 and 9 +
  // 9 = 18.
  EXPECT_EQ(map_manhattan_dist(1, 0, 8, 3), 6);
  EXPECT_EQ(map_sq_dist(1, 0, 8, 3), 18);
  EXPECT_EQ(map_step_dist(0, 0, 5, 1), 5);
  EXPECT_TRUE(tiles_adjacent_or_same(0, 4, 9, 5));
  EXPECT_TRUE(tiles_adjacent_or_same(4, 4, 4, 4));
  EXPECT_FALSE(tiles_adjacent_or_same(0, 4, 2, 4));
  EXPECT_FALSE(tiles_adjacent_or_same(0, 2, 0, 4));
}

TEST_F(MapTest, DirectionsAndOpposites)
{
  for (int dir = 0; dir < 8; dir++) {
    int opposite = direction_opposite(dir);
    EXPECT_EQ(DIR_DX[opposite], -DIR_DX[dir]);
    EXPECT_EQ(DIR_DY[opposite], -DIR_DY[dir]);
  }
  EXPECT_EQ(DIR_DX[DIR8_NORTHWEST], -1);
  EXPECT_EQ(DIR_DY[DIR8_NORTHWEST], -1);
  EXPECT_EQ(DIR_DY[DIR8_SOUTH], 1);
}

TEST_F(MapTest, NamesAndTexts)
{
  safe_strcpy_array(tile_types[T_HILLS].terrain_name, "Hills");
  safe_strcpy_array(tile_types[T_HILLS].special_1_name, "Coal");
  safe_strcpy_array(tile_types[T_HILLS].special_2_name, "Wine");
  EXPECT_EQ(terrain_by_name("Hills"), T_HILLS);
  EXPECT_EQ(terrain_by_name("hills"), T_VOID);
  EXPECT_STREQ(terrain_name_of(T_HILLS), "Hills");
  EXPECT_EQ(terrain_name_of(T_VOID), nullptr);
  EXPECT_EQ(special_by_name("Railroad"), S_RAILROAD);
  EXPECT_EQ(special_by_name("railroad"), 0);
  EXPECT_STREQ(special_name_of(S_FARMLAND | S_FALLOUT), "Farmland");
  EXPECT_EQ(special_name_of(0), nullptr);

  EXPECT_STREQ(infrastructure_text(S_ROAD | S_IRRIGATION | S_RAILROAD), "Road/Railroad/Irrigation");
  EXPECT_STREQ(infrastructure_text(S_HUT | S_RIVER), "");
  EXPECT_STREQ(infrastructure_text(S_INFRASTRUCTURE_MASK),
               "Road/Railroad/Irrigation/Farmland/Mine/Fortress/Airbase");

  tile_set_terrain(2, 2, T_HILLS);
  EXPECT_STREQ(tile_info_text(2, 2), "Hills");
  tile_add_specials(2, 2, S_RIVER | S_SPECIAL_1 | S_SPECIAL_2 | S_POLLUTION | S_FALLOUT);
  EXPECT_STREQ(tile_info_text(2, 2), "Hills/River (Coal/Wine) [Pollution/Fallout]");
  tile_remove_specials(2, 2, S_SPECIAL_1 | S_POLLUTION);
  EXPECT_STREQ(tile_info_text(2, 2), "Hills/River (Wine) [Fallout]");
  // The buffer holds 64 bytes whatever the ruleset's names.
  memset(tile_types[T_HILLS].special_1_name, 'c', 31);
  memset(tile_types[T_HILLS].special_2_name, 'w', 31);
  tile_add_specials(2, 2, S_SPECIAL_1);
  // The whole text would be 13 + 31 + 1 + 31 + 11 = 87 characters; 63 and the terminator fit.
  EXPECT_EQ(strlen(tile_info_text(2, 2)), 63u);
}

TEST_F(MapTest, InfrastructureBits)
{
  tile *ptile = map_tile_at(1, 1);
  ptile->special = S_ROAD | S_HUT | S_MINE | S_RIVER;
  EXPECT_EQ(tile_infrastructure_bits(ptile), S_ROAD | S_MINE);
  EXPECT_EQ(infrastructure_prerequisites(S_RAILROAD | S_FARMLAND), S_ROAD | S_IRRIGATION);
  EXPECT_EQ(infrastructure_prerequisites(S_MINE), 0);
  // The later stage of a work goes before the earlier one, and farmland goes before a road.
  EXPECT_EQ(pillage_target_preferred(S_ROAD | S_RAILROAD), S_RAILROAD);
  EXPECT_EQ(pillage_target_preferred(S_ROAD | S_IRRIGATION | S_FARMLAND), S_FARMLAND);
  EXPECT_EQ(pillage_target_preferred(S_HUT), 0);
}

TEST_F(MapTest, TerrainOutputTakesSpecialOneFirst)
{
  tile_type &grass = tile_types[T_GRASSLAND];
  grass.food = 2;
  grass.food_special_1 = 4;
  grass.food_special_2 = 3;
  grass.shield = 0;
  grass.shield_special_2 = 1;
  tile *ptile = map_tile_at(0, 0);
  EXPECT_EQ(terrain_food_base(ptile), 2);
  ptile->special = S_SPECIAL_2;
  EXPECT_EQ(terrain_food_base(ptile), 3);
  EXPECT_EQ(terrain_shield_base(ptile), 1);
  ptile->special = S_SPECIAL_1 | S_SPECIAL_2;
  EXPECT_EQ(terrain_food_base(ptile), 4);
  grass.road_time = 2;
  grass.transform_time = 24;
  EXPECT_EQ(terrain_road_time_at(10, 0), 2);
  EXPECT_EQ(terrain_transform_time_at(0, 0), 24);
}

TEST_F(MapTest, RoadsAndRailroadsChangeTheStoredCosts)
{
  tile_types[T_GRASSLAND].movement_cost = 2;
  map_compute_step_costs();
  // A movement cost of 2 is stored as 2 * 3 = 6.
  EXPECT_EQ(map_tile_at(3, 3)->move_cost[DIR8_EAST], 6);
  tile_add_specials(3, 3, S_ROAD);
  // A road on one end is not enough; the cheap step needs it on both squares.
  EXPECT_EQ(map_tile_at(3, 3)->move_cost[DIR8_EAST], 6);
  tile_add_specials(4, 3, S_ROAD);
  EXPECT_EQ(map_tile_at(3, 3)->move_cost[DIR8_EAST], 1);
  EXPECT_EQ(map_tile_at(4, 3)->move_cost[DIR8_WEST], 1);
  tile_add_specials(3, 3, S_RAILROAD);
  tile_add_specials(4, 3, S_RAILROAD);
  EXPECT_EQ(map_tile_at(3, 3)->move_cost[DIR8_EAST], 0);
  EXPECT_EQ(map_tile_at(4, 3)->move_cost[DIR8_WEST], 0);
  // Only a lone Road or Railroad bit recomputes.
  tile_remove_specials(4, 3, S_ROAD | S_RAILROAD);
  // Clearing both bits in one call leaves the old cost of 0 in place until the full pass, so code
  // that does this has to recompute.
  EXPECT_EQ(map_tile_at(3, 3)->move_cost[DIR8_EAST], 0);
  map_compute_step_costs();
  EXPECT_EQ(map_tile_at(3, 3)->move_cost[DIR8_EAST], 6);
}

TEST_F(MapTest, RiverMoveModes)
{
  tile_types[T_GRASSLAND].movement_cost = 2;
  for (int x = 2; x <= 3; x++) {
    for (int y = 2; y <= 3; y++) {
      map_tile_at(x, y)->special |= S_RIVER;
    }
  }
  struct river_case {
    int mode;
    int straight;
    int diagonal;
  };
  // Mode 0 ignores rivers, 1 helps straight steps only, 2 charges a diagonal step like two
  // straight ones, and 3 charges it like one. An unknown mode such as 7 acts like 0.
  const river_case cases[] = {{0, 6, 6}, {1, 1, 6}, {2, 1, 2}, {3, 1, 1}, {7, 6, 6}};
  for (const river_case &c : cases) {
    terrain_rules.river_move_mode = c.mode;
    map_compute_step_costs();
    EXPECT_EQ(map_tile_at(2, 2)->move_cost[DIR8_EAST], c.straight) << c.mode;
    EXPECT_EQ(map_tile_at(2, 2)->move_cost[DIR8_SOUTH], c.straight) << c.mode;
    EXPECT_EQ(map_tile_at(2, 2)->move_cost[DIR8_SOUTHEAST], c.diagonal) << c.mode;
    EXPECT_EQ(tile_step_cost(nullptr, map_tile_at(2, 2), map_tile_at(3, 3), 2, 2, 3, 3),
              c.diagonal) << c.mode;
  }
  // The river terrain counts as a river too.
  terrain_rules.river_move_mode = 2;
  tile_set_terrain(6, 5, T_RIVER);
  tile_set_terrain(7, 6, T_RIVER);
  map_compute_step_costs();
  // The two squares touch only at a corner and have no river beside that corner, yet the diagonal
  // river cost applies.
  EXPECT_EQ(map_tile_at(6, 5)->move_cost[DIR8_SOUTHEAST], 2);
}

TEST_F(MapTest, StepCostsOfUnits)
{
  tile_types[T_GRASSLAND].movement_cost = 2;
  unit_types[TEST_LAND_UNIT].flags = 0;
  game.nplayers = 1;
  unit *walker = world_add_unit(0, 101, 3, 3);
  unit *boat = world_add_unit(0, 102, 3, 3, TEST_SEA_UNIT);
  EXPECT_EQ(unit_step_cost_to(walker, 4, 4), 6);
  EXPECT_EQ(unit_step_cost_to(boat, 4, 4), SINGLE_MOVE);
  unit_types[TEST_LAND_UNIT].flags = 1u << F_IGTER;
  EXPECT_EQ(unit_step_cost_to(walker, 4, 4), 1);
  map_tile_at(3, 3)->special |= S_RAILROAD;
  map_tile_at(4, 4)->special |= S_RAILROAD;
  // No recomputation is needed, as the cost for a unit is worked out from the squares as they are
  // now; the railroad beats the flag's cost of 1.
  EXPECT_EQ(unit_step_cost_to(walker, 4, 4), 0);
  unit_types[TEST_LAND_UNIT].flags = 0;
  game_drop_player(0);
}

TEST_F(MapTest, SeaStepsAndTheMapEdge)
{
  world_reset(10, 8, T_OCEAN);
  tile_set_terrain(5, 4, T_PLAINS);
  tile_set_terrain(6, 4, T_PLAINS);
  map_compute_step_costs();
  const tile *sea = map_tile_at(4, 4);
  EXPECT_EQ(sea->move_cost[DIR8_WEST], MOVE_COST_SEA);
  EXPECT_EQ(sea->move_cost[DIR8_EAST], MOVE_COST_BLOCKED);
  EXPECT_EQ(map_tile_at(5, 4)->move_cost[DIR8_WEST], MOVE_COST_BLOCKED);
  EXPECT_EQ(map_tile_at(5, 4)->move_cost[DIR8_EAST], 3);
  // A city opens the coast both ways.
  game.nplayers = 1;
  world_add_city(0, 101, 5, 4);
  // One call refreshes both directions: the costs out of the city's square and those its
  // neighbours hold towards it.
  tile_recompute_step_costs(5, 4);
  EXPECT_EQ(sea->move_cost[DIR8_EAST], MOVE_COST_SEA);
  EXPECT_EQ(map_tile_at(5, 4)->move_cost[DIR8_WEST], MOVE_COST_SEA);
  game_drop_player(0);

  // Directions 0 to 2 lead north and their opposites, 7 - dir, lead south, so both sets leave the
  // map at these rows.
  for (int dir = 0; dir < 3; dir++) {
    EXPECT_EQ(map_tile_at(2, 0)->move_cost[dir], MOVE_COST_BLOCKED);
    EXPECT_EQ(map_tile_at(2, 7)->move_cost[7 - dir], MOVE_COST_BLOCKED);
  }
  EXPECT_EQ(map_tile_at(9, 3)->move_cost[DIR8_EAST], MOVE_COST_SEA);
  // The square's northern neighbours are the shared blank square, whose costs must stay blocked.
  tile_recompute_step_costs(2, 0);
  for (int dir = 0; dir < 8; dir++) {
    EXPECT_EQ(blank_tile.move_cost[dir], MOVE_COST_BLOCKED);
  }
}

TEST_F(MapTest, SlowTerrainDoesNotWrapTheStoredCost)
{
  tile_types[T_GRASSLAND].movement_cost = 50;
  map_compute_step_costs();
  // 50 * 3 = 150 is too much for a signed byte and would wrap to -106, so the cost is capped.
  EXPECT_EQ(map_tile_at(3, 3)->move_cost[DIR8_EAST], 127);
}

// After any mix of edits the incremental recomputation agrees with a full
// pass.
TEST_F(MapTest, RecomputedCostsMatchAFullPass)
{
  terrain_rules.river_move_mode = 2;
  game.nplayers = 1;
  const int terrains[] = {T_OCEAN, T_HILLS, T_RIVER, T_PLAINS, T_OCEAN};
  tile_types[T_HILLS].movement_cost = 2;
  unsigned seed = 7;
  auto next = [&seed](int n) {
    // The fixed seed makes a failure repeat. The upper bits are used because the low bits of such
    // a generator follow short cycles.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % n);
  };
  for (int step = 0; step < 300; step++) {
    int x = next(10), y = next(8);
    switch (next(4)) {
    case 0:
      tile_set_terrain(x, y, terrains[next(5)]);
      tile_recompute_step_costs(x, y);
      break;
    case 1:
      // A lone road or railroad bit makes the special functions recompute by themselves, so only
      // the terrain and city changes are followed by an explicit call.
      tile_add_specials(x, y, next(2) ? S_ROAD : S_RAILROAD);
      break;
    case 2:
      tile_remove_specials(x, y, next(2) ? S_ROAD : S_RAILROAD);
      break;
    default:
      if (!tile_city_at(x, y) && next(3) == 0) {
        world_add_city(0, 1000 + step, x, y);
        tile_recompute_step_costs(x, y);
      }
      break;
    }
  }
  int8_t kept[10 * 8][8];
  for (int i = 0; i < 80; i++) {
    memcpy(kept[i], map.tiles[i].move_cost, 8);
  }
  map_compute_step_costs();
  for (int i = 0; i < 80; i++) {
    EXPECT_EQ(memcmp(kept[i], map.tiles[i].move_cost, 8), 0) << "square " << i;
  }
  game_drop_player(0);
}

TEST_F(MapTest, IrrigationMinesAndTransformation)
{
  tile_type &grass = tile_types[T_GRASSLAND];
  // A result equal to the square's own terrain means the work can be built there; another terrain
  // means the square turns into that.
  grass.irrigation_result = T_GRASSLAND;
  grass.mining_result = T_GRASSLAND;
  tile_apply_irrigation(1, 1);
  EXPECT_EQ(tile_specials_at(1, 1), S_IRRIGATION);
  tile_apply_irrigation(1, 1);
  EXPECT_EQ(tile_specials_at(1, 1), S_IRRIGATION | S_FARMLAND);
  // A mine and irrigation exclude each other: the mine clears irrigation and farmland, and
  // irrigating again starts from the first stage.
  tile_apply_mine(1, 1);
  EXPECT_EQ(tile_specials_at(1, 1), S_MINE);
  tile_apply_irrigation(1, 1);
  EXPECT_EQ(tile_specials_at(1, 1), S_IRRIGATION);

  grass.irrigation_result = T_NO_RESULT;
  grass.mining_result = T_FOREST;
  tile_add_specials(2, 2, S_MINE | S_ROAD);
  // There is nothing to gain from irrigation here, yet the mine is cleared.
  tile_apply_irrigation(2, 2);
  EXPECT_EQ(tile_specials_at(2, 2), S_ROAD);
  tile_add_specials(2, 2, S_IRRIGATION);
  // Mining turns the square into forest, which costs it the irrigation but not the road.
  tile_apply_mine(2, 2);
  EXPECT_EQ(map_get_terrain(2, 2), T_FOREST);
  EXPECT_EQ(tile_specials_at(2, 2), S_ROAD);

  // Flooding keeps only what the sea has: hut, specials.
  grass.transform_result = T_OCEAN;
  tile_types[T_OCEAN].mining_result = T_NO_RESULT;
  tile_types[T_OCEAN].irrigation_result = T_NO_RESULT;
  tile_add_specials(3, 3, S_INFRASTRUCTURE_MASK | S_RIVER | S_HUT | S_SPECIAL_1
                              | S_POLLUTION | S_FALLOUT);
  tile_apply_transform(3, 3);
  EXPECT_EQ(map_get_terrain(3, 3), T_OCEAN);
  EXPECT_EQ(tile_specials_at(3, 3), S_HUT | S_SPECIAL_1);
  // The square is now sea, so the transformation must refresh the costs on both sides of the new
  // coast.
  EXPECT_EQ(map_tile_at(3, 3)->move_cost[DIR8_EAST], MOVE_COST_BLOCKED);
  EXPECT_EQ(map_tile_at(4, 3)->move_cost[DIR8_WEST], MOVE_COST_BLOCKED);

  // A transformation keeps the works the new terrain allows.
  grass.transform_result = T_HILLS;
  // Hills give hills when mined, so the mine stays; irrigated they would become desert, so
  // irrigation and farmland go.
  tile_types[T_HILLS].mining_result = T_HILLS;
  tile_types[T_HILLS].irrigation_result = T_DESERT;
  tile_add_specials(5, 5, S_MINE | S_IRRIGATION | S_FARMLAND);
  tile_apply_transform(5, 5);
  EXPECT_EQ(map_get_terrain(5, 5), T_HILLS);
  EXPECT_EQ(tile_specials_at(5, 5), S_MINE);

  // No result, or one that names no terrain, changes nothing.
  tile_types[T_HILLS].transform_result = T_NO_RESULT;
  tile_apply_transform(5, 5);
  tile_types[T_HILLS].transform_result = 40;
  tile_apply_transform(5, 5);
  EXPECT_EQ(map_get_terrain(5, 5), T_HILLS);
}

TEST_F(MapTest, NeighbourhoodTests)
{
  world_reset(12, 10, T_OCEAN);
  // An island of plains at x 4..6, y 4..6 with grassland in its middle.
  for (int y = 4; y <= 6; y++) {
    for (int x = 4; x <= 6; x++) {
      tile_set_terrain(x, y, T_PLAINS);
    }
  }
  tile_set_terrain(5, 5, T_GRASSLAND);
  EXPECT_TRUE(terrain_adjacent(4, 4, T_GRASSLAND));
  EXPECT_EQ(terrain_adjacent_count(4, 4, T_OCEAN), 5);
  EXPECT_EQ(terrain_adjacent_count(5, 5, T_PLAINS), 8);
  EXPECT_TRUE(terrain_absent_around(5, 5, T_OCEAN));
  EXPECT_FALSE(land_adjacent(1, 5));
  EXPECT_TRUE(land_adjacent(3, 3));
  // The rows beyond the top and bottom are not ocean and count as land.
  EXPECT_TRUE(land_adjacent(1, 0));
  EXPECT_TRUE(land_adjacent(1, 9));
  EXPECT_TRUE(tile_on_coast(4, 5));
  EXPECT_FALSE(tile_on_coast(5, 5));
  // Only the surroundings are asked about: a sea square with sea around it counts as well.
  EXPECT_TRUE(tile_on_coast(3, 3));
  EXPECT_FALSE(land_in_city_box(1, 5));
  EXPECT_TRUE(land_in_city_box(2, 5));
  // The corners of the 5 x 5 block do not count.
  EXPECT_FALSE(land_in_city_box(2, 2));
  // Squares off the map are not ocean.
  EXPECT_TRUE(land_in_city_box(1, 1));

  EXPECT_FALSE(water_beside_tile(5, 5));
  // Irrigation counts as water for water_beside_tile but not for water_within_one, which takes a
  // river or the sea.
  tile_add_specials(5, 6, S_IRRIGATION);
  EXPECT_TRUE(water_beside_tile(5, 5));
  EXPECT_TRUE(water_within_one(6, 6));
  EXPECT_FALSE(water_within_one(5, 5));
  tile_add_specials(6, 6, S_RIVER);
  EXPECT_TRUE(water_within_one(5, 5));

  EXPECT_FALSE(special_adjacent(5, 5, S_HUT));
  tile_add_specials(4, 4, S_HUT);
  // A square counts if it has one of the bits: the hut at (4,4) and the irrigation at (5,6).
  EXPECT_EQ(special_adjacent_count(5, 5, S_HUT | S_IRRIGATION), 2);
  // The hut at (4,4) is 3 away from (7,7) and (1,4), and 4 away from (8,4).
  EXPECT_TRUE(hut_within_three(7, 7));
  EXPECT_FALSE(hut_within_three(8, 4));
  EXPECT_TRUE(hut_within_three(1, 4));
  EXPECT_FALSE(resource_in_box(5, 5));
  tile_add_specials(6, 5, S_SPECIAL_2);
  EXPECT_TRUE(resource_in_box(5, 5));
  EXPECT_FALSE(resource_in_box(8, 5));
  EXPECT_TRUE(special_in_box(3, 3, S_HUT));
}

TEST_F(MapTest, FlatAreaIsSixBySix)
{
  world_reset(12, 10, T_PLAINS);
  // The area runs from x - 3 to x + 2 and likewise in y: 2..7 for (5,5), 3..8 for (6,6) and 4..9
  // for (7,7), which is how the hills at (2,2) and (9,9) fall in or out.
  EXPECT_TRUE(area_is_flat(5, 5));
  tile_set_terrain(2, 2, T_HILLS);
  EXPECT_FALSE(area_is_flat(5, 5));
  EXPECT_TRUE(area_is_flat(6, 6));
  tile_set_terrain(9, 9, T_HILLS);
  EXPECT_TRUE(area_is_flat(6, 6));
  EXPECT_FALSE(area_is_flat(7, 7));
  EXPECT_FALSE(area_is_flat(5, 2));
}

TEST_F(MapTest, StartSites)
{
  world_reset(20, 10, T_GRASSLAND);
  for (int y = 0; y < 10; y++) {
    for (int x = 0; x < 20; x++) {
      tile_set_continent(x, y, 3);
    }
  }
  // The last two arguments are the number of start positions already placed and the distance to
  // keep from them.
  EXPECT_FALSE(start_site_unfit(5, 5, 0, 0));
  tile_set_terrain(6, 5, T_HILLS);
  EXPECT_TRUE(start_site_unfit(6, 5, 0, 0));
  tile_add_specials(7, 5, S_HUT);
  EXPECT_TRUE(start_site_unfit(7, 5, 0, 0));
  tile_set_continent(8, 5, 2);
  EXPECT_TRUE(start_site_unfit(8, 5, 0, 0));
  map.start_positions[0] = {18, 5};
  map.start_positions[1] = {1, 1};
  EXPECT_TRUE(start_site_unfit(2, 5, 1, 5));  // 4 across the seam
  // A distance equal to the one asked for is enough.
  EXPECT_FALSE(start_site_unfit(2, 5, 1, 4));
  EXPECT_FALSE(start_site_unfit(2, 5, 0, 5));
  EXPECT_TRUE(start_site_unfit(3, 3, 2, 3));
  // On another continent the start at (1,1), which is 2 away, no longer counts.
  tile_set_continent(1, 1, 4);
  EXPECT_FALSE(start_site_unfit(3, 3, 2, 3));

  struct value_case {
    int terrain;
    int with_special;
    int without;
  };
  const value_case values[] = {{T_ARCTIC, 1, 0}, {T_DESERT, 3, 1}, {T_FOREST, 5, 3},
                               {T_GRASSLAND, 4, 2}, {T_HILLS, 4, 2}, {T_JUNGLE, 3, 0},
                               {T_MOUNTAINS, 3, 0}, {T_OCEAN, 3, 1}, {T_PLAINS, 4, 2},
                               {T_RIVER, 4, 3}, {T_SWAMP, 3, 0}, {T_TUNDRA, 1, 0}};
  for (const value_case &c : values) {
    tile *ptile = map_tile_at(10, 2);
    ptile->terrain = c.terrain;
    ptile->special = 0;
    EXPECT_EQ(start_site_value(10, 2), c.without) << c.terrain;
    // A road is enough for the higher value; it need not be a resource.
    ptile->special = S_ROAD;
    EXPECT_EQ(start_site_value(10, 2), c.with_special) << c.terrain;
  }
  EXPECT_EQ(start_site_value(10, -1), 0);
}

TEST_F(MapTest, AllocationBlanksEverySquare)
{
  game.nplayers = 1;
  world_add_unit(0, 101, 1, 1);
  EXPECT_FALSE(map_has_no_tiles());
  game_drop_player(0);
  map.xsize = 3;
  map.ysize = 2;
  map_allocate();
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(map.tiles[i].terrain, T_VOID);
    EXPECT_EQ(map.tiles[i].special, 0);
    EXPECT_EQ(map.tiles[i].city, nullptr);
    EXPECT_EQ(unit_list_count(&map.tiles[i].units), 0);
  }
  map_set_defaults();
  EXPECT_TRUE(map_has_no_tiles());
  EXPECT_EQ(map.xsize, 80);
  EXPECT_EQ(map.ysize, 50);
  EXPECT_EQ(map.riches, 250);
  EXPECT_EQ(map.generator, 1);
}

TEST_F(MapTest, BadSizesEndTheProgram)
{
  map.xsize = 0;
  map.ysize = 20;
  EXPECT_EXIT(map_allocate(), ::testing::ExitedWithCode(1), "Bad map size 0 x 20");
  // The product is 10,000,000,000, past a 32-bit int, so the sizes must be refused before it can
  // wrap.
  map.xsize = 100000;
  map.ysize = 100000;
  EXPECT_EXIT(map_allocate(), ::testing::ExitedWithCode(1), "Bad map size");
}

}  // namespace
