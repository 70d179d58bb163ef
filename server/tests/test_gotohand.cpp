// Path finding on hand-made maps: warmap costs from units and cities, the
// shortest path with its direction marks under each restriction, goto
// orders walked over turns, connect orders, air routes over refuelling
// points with the return to refuel, and many gotos on a large map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "city_turn_fixture.h"
#include "goto_world.h"
#include "gotohand.h"
#include "held_output.h"
#include "map.h"
#include "maphand.h"
#include "packets_request.h"
#include "unithand.h"
#include "unitmove.h"
#include "unittools.h"
#include "unitturn.h"

namespace {

constexpr unsigned bit(int dir)
{
  return 1u << dir;
}

class GotoTest : public CityTurnTest {
public:
  held_peers peers;

  void SetUp() override
  {
    CityTurnTest::SetUp();
    world_make();
  }

  void TearDown() override
  {
    world_release();
    CityTurnTest::TearDown();
  }

  // A fresh world of the size for the next case.
  void world_renew(int xsize = 10, int ysize = 8)
  {
    world_release();
    world_xsize = xsize;
    world_ysize = ysize;
    case_reset();
    world_make();
  }

  static player *human()
  {
    return &game.players[0];
  }

  // The test types see only their own square: what the player knows is
  // set by hand.
  unit *put(int owner, int type, int x, int y)
  {
    unit *punit = add_unit(owner, type, x, y);
    punit->fuel = unit_types[type].fuel;
    unit_vision_add(punit);
    return punit;
  }

  // Whether the player was sent a combat of the attacker with the defender.
  bool combat_sent(int player_no, const unit *attacker, int defender_id)
  {
    std::string start =
        "combat " + std::to_string(attacker->id) + " " + std::to_string(defender_id) + " ";
    for (const std::string &text : peers.take(player_no).order) {
      if (text.rfind(start, 0) == 0) {
        return true;
      }
    }
    return false;
  }

  static void terrain_at(int x, int y, int terrain)
  {
    tile_set_terrain(x, y, terrain);
    tile_recompute_step_costs(x, y);
  }

  // A causeway along the row, all but its last square: it does not go
  // round the world.
  static void ocean_except_row(int row)
  {
    for (int y = 0; y < map.ysize; y++) {
      for (int x = 0; x < map.xsize; x++) {
        tile_set_terrain(x, y, y == row && x < map.xsize - 1 ? T_GRASSLAND : T_OCEAN);
      }
    }
    map_compute_step_costs();
  }

  static void know_all(int player_no)
  {
    for (int x = 0; x < map.xsize; x++) {
      for (int y = 0; y < map.ysize; y++) {
        tile_mark_known(x, y, &game.players[player_no]);
      }
    }
  }

  static int cost(int x, int y)
  {
    return warmap.cost[map_wrap_x(x)][y];
  }

  static int seacost(int x, int y)
  {
    return warmap.seacost[map_wrap_x(x)][y];
  }

  static unsigned vec(int x, int y)
  {
    return warmap.vector[map_wrap_x(x)][y];
  }

  static void goto_order(unit *punit, int x, int y)
  {
    punit->goto_x = x;
    punit->goto_y = y;
    unit_set_activity(punit, ACTIVITY_GOTO);
  }

  static void turn_end(int player_no)
  {
    player_units_turn_end(&game.players[player_no]);
    player_units_activity_step(&game.players[player_no]);
  }

  bool was_sent(int player_no, const std::string &text)
  {
    return peers.take(player_no).count(text) > 0;
  }

  static bool logged(const std::string &line)
  {
    for (const std::string &entry : captured) {
      if (entry == line) {
        return true;
      }
    }
    return false;
  }

private:
  void world_make()
  {
    const char *names[] = {"Ann", "Bo", "Cy"};
    for (int i = 0; i < game.nplayers; i++) {
      safe_strcpy_array(game.players[i].name, names[i]);
      game.players[i].player_no = i;
      game.players[i].is_alive = 1;
      player_map_create(&game.players[i]);
    }
    diplstate_both(0, 1, DS_WAR);
    diplstate_both(0, 2, DS_PEACE);
    diplstate_both(1, 2, DS_PEACE);
    // Nobody knows a square until a test says so: the costs of a human's
    // path depend on it.
    for (int i = 0; i < map.xsize * map.ysize; i++) {
      map.tiles[i].known = 0;
    }
    peers.open();
    log_setup(nullptr, LOG_VERBOSE, capture);
    // The fixture issues its ids again from the start for every world.
    warmap_cache_clear();
  }

  void world_release()
  {
    peers.close();
    for (player &slot : game.players) {
      player_map_free(&slot);
    }
  }
};

TEST_F(GotoTest, AUnitsWarmapReachesSeventyFourThirdsAndASlowSettlerThirtySeven)
{
  world_renew(60, 12);
  const struct {
    int type;
    int last_reached;  // whole steps east still under the horizon
  } cases[] = {
    {U_WARRIORS, 24},
    {U_ENGINEERS, 24},  // a settler that moves twice keeps the full horizon
    {U_SETTLERS, 12},
  };
  for (const auto &c : cases) {
    unit *punit = put(0, c.type, 5, 5);
    warmap_build(nullptr, punit);
    for (int k = 0; k <= c.last_reached; k++) {
      EXPECT_EQ(cost(5 + k, 5), 3 * k) << unit_types[c.type].name << " " << k;
    }
    EXPECT_EQ(cost(5 + c.last_reached + 1, 5), 255) << unit_types[c.type].name;
    EXPECT_EQ(cost(5 - c.last_reached, 5), 3 * c.last_reached) << "west across the wrap";
    EXPECT_EQ(cost(5 + 6, 11), 18) << "diagonal steps cost one move";
    game_drop_unit(punit->id);
  }
}

TEST_F(GotoTest, WarmapStepsTakeRoadsRailroadsTerrainAndIgTerAsTheyCost)
{
  tile_types[T_HILLS].movement_cost = 3;
  const struct {
    const char *name;
    int special;     // on (5..9, 4)
    int type;
    bool igter;
    int costs[5];    // at (5..9, 4) from (4, 4)
  } cases[] = {
    {"road", S_ROAD, U_WARRIORS, false, {1, 2, 3, 4, 5}},
    {"railroad", S_ROAD | S_RAILROAD, U_WARRIORS, false, {0, 0, 0, 0, 0}},
    {"IgTer on roads", S_ROAD, U_WARRIORS, true, {3, 6, 9, 12, 15}},
    {"IgTer on rails", S_ROAD | S_RAILROAD, U_WARRIORS, true, {0, 0, 0, 0, 0}},
    // Hills cost 9 thirds: a unit pays at most its move rate.
    {"hills, 3 moves", 0, U_WARRIORS, false, {3, 6, 9, 12, 15}},
    {"hills, 6 moves", 0, U_ENGINEERS, false, {6, 12, 18, 24, 30}},
  };
  for (const auto &c : cases) {
    world_renew(20, 8);  // the way round the world is longer than the row
    tile_types[T_HILLS].movement_cost = 3;
    for (int x = 4; x <= 9; x++) {
      if (c.special == 0) {
        terrain_at(x, 4, x == 4 ? T_GRASSLAND : T_HILLS);
      } else {
        // Every way but along the row is blocked by water.
        terrain_at(x, 3, T_OCEAN);
        terrain_at(x, 5, T_OCEAN);
        tile_add_specials(x, 4, S_ROAD);
        if (c.special & S_RAILROAD) {
          tile_add_specials(x, 4, S_RAILROAD);
        }
      }
    }
    if (c.special == 0) {
      for (int y = 0; y < map.ysize; y++) {
        for (int x = 5; x <= 9; x++) {
          terrain_at(x, y, T_HILLS);
        }
      }
    }
    if (c.igter) {
      unit_types[c.type].flags |= 1u << F_IGTER;
    }
    unit *punit = put(0, c.type, 4, 4);
    warmap_build(nullptr, punit);
    for (int i = 0; i < 5; i++) {
      EXPECT_EQ(cost(5 + i, 4), c.costs[i]) << c.name << " at x " << 5 + i;
    }
  }
}

TEST_F(GotoTest, OceanCostsALandUnitAStepOnlyWhereItsOwnerHasTransportRoom)
{
  const struct {
    const char *name;
    int boat_owner;  // -1: no boat
    int at_boat;
    int beyond;
  } cases[] = {
    {"no boat", -1, 255, 255},
    {"own boat", 0, 6, 9},
    {"another player's boat", 2, 255, 255},
  };
  for (const auto &c : cases) {
    world_renew(30, 8);  // too wide to walk round
    for (int y = 0; y < map.ysize; y++) {
      terrain_at(7, y, T_OCEAN);
    }
    unit *walker = put(0, U_WARRIORS, 5, 4);
    if (c.boat_owner >= 0) {
      put(c.boat_owner, U_TRIREME, 7, 4);
    }
    warmap_build(nullptr, walker);
    EXPECT_EQ(cost(7, 4), c.at_boat) << c.name;
    EXPECT_EQ(cost(8, 4), c.beyond) << c.name;  // off the boat costs a move
    EXPECT_EQ(cost(7, 3), 255) << c.name;       // no room there
  }
}

// The warmap keeps tables of earlier searches: a search under changed
// circumstances must still find what a fresh one would.
TEST_F(GotoTest, AKeptWarmapServesOnlyASearchThatWouldFindTheSame)
{
  const struct {
    const char *name;
    int boat_at_y;        // where the boat stands for the second search
    bool road_to_coast;   // a road built from (5, 4) to (6, 4) in between
    bool foreign_boat;    // another player's boat at (7, 3) in between
    int type;             // of the second searcher from (5, 4)
    int at_boat;          // the second search's cost at (7, 4) ...
    int north_of_boat;    // ... and at (7, 3)
  } cases[] = {
    {"nothing changed", 4, false, false, U_WARRIORS, 6, 255},
    {"the boat sailed north", 3, false, false, U_WARRIORS, 255, 6},
    {"a road to the coast", 4, true, false, U_WARRIORS, 4, 255},
    {"another player's boat came", 4, false, true, U_WARRIORS, 6, 255},
    {"a unit of another move rate", 4, false, false, U_ENGINEERS, 9, 255},
  };
  for (const auto &c : cases) {
    world_renew(30, 8);  // too wide to walk round
    // Hills before the coast cost more than the walker's move rate.
    tile_types[T_HILLS].movement_cost = 2;
    for (int y = 0; y < map.ysize; y++) {
      terrain_at(6, y, T_HILLS);
      terrain_at(7, y, T_OCEAN);
    }
    unit *walker = put(0, U_WARRIORS, 5, 4);
    unit *boat = put(0, U_TRIREME, 7, 4);
    warmap_build(nullptr, walker);
    ASSERT_EQ(cost(7, 4), 6) << c.name;

    if (c.boat_at_y != 4) {
      ASSERT_EQ(unit_move_apply(boat, 7, c.boat_at_y, false, false, 0), 1) << c.name;
    }
    if (c.road_to_coast) {
      tile_add_specials(5, 4, S_ROAD);
      tile_add_specials(6, 4, S_ROAD);
    }
    if (c.foreign_boat) {
      put(2, U_TRIREME, 7, 3);
    }
    unit *searcher = c.type == U_WARRIORS ? walker : put(0, c.type, 5, 4);
    warmap_cache_clear();
    warmap_build(nullptr, searcher);
    EXPECT_EQ(cost(7, 4), c.at_boat) << c.name;
    EXPECT_EQ(cost(7, 3), c.north_of_boat) << c.name;
  }
}

TEST_F(GotoTest, ACitysWarmapAveragesTheWayOutAndBackAndItsSeaTableStopsAtTheCoast)
{
  tile_types[T_HILLS].movement_cost = 2;
  for (int y = 0; y < map.ysize; y++) {
    terrain_at(6, y, T_HILLS);
    terrain_at(3, y, T_OCEAN);
  }
  city *pcity = make_city(0, 4, 4);
  tile_recompute_step_costs(4, 4);
  warmap_build(pcity, nullptr);
  // Into the hills 6 out, 3 back: (6 + 3 + 1) / 2; out of them (3 + 6) / 2.
  EXPECT_EQ(cost(5, 4), 3);
  EXPECT_EQ(cost(6, 4), 3 + 5);
  EXPECT_EQ(cost(7, 4), 3 + 5 + 4);
  EXPECT_EQ(cost(3, 4), 255) << "a city's land table never enters the sea";
  // The sea table: the city's coast, along it, and the far shore gets a
  // cost the search does not spread from.
  EXPECT_EQ(seacost(3, 4), 3);
  EXPECT_EQ(seacost(3, 1), 9);
  EXPECT_EQ(seacost(2, 4), 6);
  EXPECT_EQ(seacost(1, 4), 255);
  EXPECT_EQ(seacost(5, 4), 3) << "the city's land neighbour is coast too";
  EXPECT_EQ(seacost(6, 4), 255);
  EXPECT_EQ(warmap.origin_x, 4);
  EXPECT_EQ(warmap.cached_city_id, pcity->id);
}

TEST_F(GotoTest, ABoatsSearchGivesTheCoastACostAndGoesNoFurther)
{
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < 6; x++) {
      terrain_at(x, y, T_OCEAN);
    }
  }
  unit *boat = put(0, U_TRIREME, 1, 4);
  warmap_build(nullptr, boat);
  EXPECT_EQ(seacost(5, 4), 12);
  EXPECT_EQ(seacost(6, 4), 15);
  EXPECT_EQ(seacost(7, 4), 255);
  EXPECT_EQ(seacost(9, 4), 6) << "west across the wrap";
  // The other table is reset around the boat for whoever reads it.
  EXPECT_EQ(cost(1, 4), 0);
  EXPECT_EQ(cost(2, 4), 255);
}

TEST_F(GotoTest, TheCacheHoldsOnlyWhileTheTablesHoldTheWarmap)
{
  unit *walker = put(0, U_WARRIORS, 2, 4);
  know_all(0);
  EXPECT_EQ(warmap_move_cost(human(), walker, 6, 4), 12);
  EXPECT_EQ(warmap.cached_unit_id, walker->id);
  // The path search overwrites the land table with its own costs.
  ASSERT_EQ(find_the_shortest_path(human(), walker, 3, 4, GOTO_MOVE_ANY), 1);
  EXPECT_EQ(warmap.cached_unit_id, 0);
  EXPECT_EQ(warmap_move_cost(human(), walker, 6, 4), 12);
  // A map of another size gets tables of its own.
  world_renew(30, 20);
  unit *far = put(0, U_WARRIORS, 25, 15);
  EXPECT_EQ(warmap.xsize, 10);
  EXPECT_EQ(warmap_move_cost(human(), far, 29, 19), 12);
  EXPECT_EQ(warmap.xsize, 30);
  EXPECT_EQ(warmap.ysize, 20);
  // Aircraft count three thirds a step.
  unit *fighter = put(0, U_FIGHTER, 2, 2);
  EXPECT_EQ(warmap_move_cost(human(), fighter, 12, 7), 30);
}

TEST_F(GotoTest, ARailroadWarmapOverTheWholeLargeMapIsLoggedAndFinishes)
{
  world_renew(200, 100);
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      tile_add_specials(x, y, S_ROAD);
      tile_add_specials(x, y, S_RAILROAD);
    }
  }
  unit *walker = put(0, U_WARRIORS, 5, 5);
  warmap_build(nullptr, walker);
  EXPECT_EQ(cost(150, 80), 0);
  EXPECT_TRUE(logged("2: Warning: 20000 nodes in map #1 for (5, 5)"));
}

TEST_F(GotoTest, TwoEquallyCheapPathsBothLeaveTheirDirections)
{
  know_all(0);
  terrain_at(3, 2, T_OCEAN);
  unit *walker = put(0, U_WARRIORS, 2, 2);
  ASSERT_EQ(find_the_shortest_path(human(), walker, 4, 2, GOTO_MOVE_ANY), 1);
  EXPECT_EQ(cost(4, 2), 6);
  EXPECT_EQ(vec(2, 2), bit(DIR8_NORTHEAST) | bit(DIR8_SOUTHEAST));
  EXPECT_EQ(vec(3, 1), bit(DIR8_SOUTHEAST));
  EXPECT_EQ(vec(3, 3), bit(DIR8_NORTHEAST));
  EXPECT_EQ(vec(4, 2), 0u);
  EXPECT_EQ(vec(2, 1), 0u);
}

TEST_F(GotoTest, RestrictionsShapeThePath)
{
  const struct {
    const char *name;
    int restriction;
    int dest_x, dest_y;
    int dest_cost;
    unsigned first_step;
  } cases[] = {
    {"free", GOTO_MOVE_ANY, 4, 4, 6, bit(DIR8_SOUTHEAST)},
    {"cardinal only", GOTO_MOVE_CARDINAL_ONLY, 4, 4, 12, bit(DIR8_EAST) | bit(DIR8_SOUTH)},
    // The straight direction costs a third: four steps east at one each.
    {"straightest", GOTO_MOVE_STRAIGHTEST, 6, 2, 4, bit(DIR8_EAST)},
  };
  for (const auto &c : cases) {
    world_renew();
    know_all(0);
    unit *walker = put(0, U_WARRIORS, 2, 2);
    ASSERT_EQ(find_the_shortest_path(human(), walker, c.dest_x, c.dest_y, c.restriction), 1)
        << c.name;
    EXPECT_EQ(cost(c.dest_x, c.dest_y), c.dest_cost) << c.name;
    EXPECT_EQ(vec(2, 2), c.first_step) << c.name;
    if (c.restriction == GOTO_MOVE_CARDINAL_ONLY) {
      for (int x = 0; x < map.xsize; x++) {
        for (int y = 0; y < map.ysize; y++) {
          EXPECT_EQ(vec(x, y) & (bit(0) | bit(2) | bit(5) | bit(7)), 0u) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(GotoTest, SquaresAHumanNeverSawCostFiveMovesAndFoggedOnesTheirStep)
{
  const struct {
    const char *name;
    bool known;
    bool computer;
    int restriction;
    int dest_cost;
  } cases[] = {
    {"never seen", false, false, GOTO_MOVE_ANY, 45},
    {"never seen, straight road order", false, false, GOTO_MOVE_STRAIGHTEST, 3},
    {"known under fog", true, false, GOTO_MOVE_ANY, 9},
    {"computer player", false, true, GOTO_MOVE_ANY, 9},
  };
  for (const auto &c : cases) {
    world_renew();
    game.players[0].ai.control = c.computer;
    unit *walker = put(0, U_WARRIORS, 1, 4);
    tile_mark_known(1, 4, human());
    if (c.known) {
      know_all(0);
    }
    ASSERT_EQ(tile_seen_count(3, 4, 0), 0);
    ASSERT_EQ(find_the_shortest_path(human(), walker, 4, 4, c.restriction), 1) << c.name;
    EXPECT_EQ(cost(4, 4), c.dest_cost) << c.name;
  }
}

TEST_F(GotoTest, ZonesOfControlAndForeignCitiesCloseWaysThatOthersMayTake)
{
  // A causeway along row 4 with one square of land north of it, where an
  // enemy stands: both (3, 4) and (4, 4) lie next to it.
  ocean_except_row(4);
  terrain_at(4, 3, T_GRASSLAND);
  know_all(0);
  put(1, U_WARRIORS, 4, 3);
  unit *walker = put(0, U_WARRIORS, 3, 4);
  EXPECT_EQ(find_the_shortest_path(human(), walker, 5, 4, GOTO_MOVE_ANY), 0);
  unit_types[U_WARRIORS].flags |= 1u << F_IGZOC;
  EXPECT_EQ(find_the_shortest_path(human(), walker, 5, 4, GOTO_MOVE_ANY), 1);

  // A city of a player at peace: passed by, entered only as the
  // destination, crossed by a diplomat.
  world_renew();
  know_all(0);
  make_city(2, 5, 4, 1, "Peace");
  tile_recompute_step_costs(5, 4);
  walker = put(0, U_WARRIORS, 3, 4);
  ASSERT_EQ(find_the_shortest_path(human(), walker, 7, 4, GOTO_MOVE_ANY), 1);
  EXPECT_EQ(cost(5, 4), 255);
  EXPECT_EQ(vec(4, 4) & bit(DIR8_EAST), 0u);
  EXPECT_EQ(cost(7, 4), 12);
  ASSERT_EQ(find_the_shortest_path(human(), walker, 5, 4, GOTO_MOVE_ANY), 1);
  EXPECT_EQ(vec(4, 4), bit(DIR8_EAST));
  unit *agent = put(0, U_DIPLOMAT, 3, 4);
  ASSERT_EQ(find_the_shortest_path(human(), agent, 7, 4, GOTO_MOVE_ANY), 1);
  EXPECT_EQ(cost(5, 4), 6);
}

TEST_F(GotoTest, ATriremePaysForOpenSeaAndAComputerPaysForDanger)
{
  // Land in the two west columns only.
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 2; x < map.xsize; x++) {
      terrain_at(x, y, T_OCEAN);
    }
  }
  know_all(0);
  unit *trireme = put(0, U_TRIREME, 2, 4);
  ASSERT_EQ(find_the_shortest_path(human(), trireme, 8, 4, GOTO_MOVE_ANY), 1);
  EXPECT_EQ(seacost(8, 4), 6 * 7);
  unit *carrier = put(0, U_CARRIER, 2, 4);
  ASSERT_EQ(find_the_shortest_path(human(), carrier, 8, 4, GOTO_MOVE_ANY), 1);
  EXPECT_EQ(seacost(8, 4), 6 * 3);

  // Rows 0 to 2 are sea. An enemy ship at (4, 0) threatens (4, 1), which
  // the carrier reaches as its 15 moves run low (at 12 and up): a computer
  // player counts a turn more there, so that the way back from beyond
  // this turn's reach (15 + 3) is cheaper, and its paths keep off it.
  for (bool computer : {false, true}) {
    world_renew(30, 8);
    for (int y = 0; y < 3; y++) {
      for (int x = 0; x < map.xsize; x++) {
        terrain_at(x, y, T_OCEAN);
      }
    }
    know_all(0);
    game.players[0].ai.control = computer;
    put(1, U_TRIREME, 4, 0);
    carrier = put(0, U_CARRIER, 0, 1);
    ASSERT_EQ(find_the_shortest_path(human(), carrier, 8, 1, GOTO_MOVE_ANY), 1);
    EXPECT_EQ(seacost(4, 1), computer ? 18 : 12) << computer;
    EXPECT_EQ(vec(4, 1) == 0, computer) << computer;
    EXPECT_EQ(seacost(4, 2), 12) << computer;
    EXPECT_EQ(seacost(3, 1), 9) << "still early in the turn";
  }
}

TEST_F(GotoTest, DirectionsTowardsASquareAcrossTheWrap)
{
  // From (1, 3) on a map 10 wide; the ok masks read NW N NE W E SW S SE.
  const struct {
    int x, y;
    int straightest;
    const char *ok;
  } cases[] = {
    {1, 1, DIR8_NORTH, "11111000"},
    {1, 6, DIR8_SOUTH, "00011111"},
    {8, 3, DIR8_WEST, "11010110"},       // 7 east is 3 west
    {6, 3, DIR8_WEST, "11010110"},       // exactly half way round counts as west
    {4, 3, DIR8_EAST, "01101011"},
    {9, 1, DIR8_NORTHWEST, "11110100"},
    {3, 1, DIR8_NORTHEAST, "11101001"},
    {8, 6, DIR8_SOUTHWEST, "10010111"},
    {3, 6, DIR8_SOUTHEAST, "00101111"},
    {1, 3, DIR8_NORTH, "01011010"},      // the square itself
  };
  for (const auto &c : cases) {
    EXPECT_EQ(direction_straightest(1, 3, c.x, c.y), c.straightest) << c.x << "," << c.y;
    std::string ok;
    for (int dir = 0; dir < 8; dir++) {
      ok += dir_ok(1, 3, c.x, c.y, dir) ? '1' : '0';
    }
    EXPECT_EQ(ok, c.ok) << c.x << "," << c.y;
  }
  EXPECT_FALSE(dir_ok(1, 3, 1, 1, 8));
  EXPECT_TRUE(logged("1: Bad dir_ok call: (1, 3) -> (1, 1), 8"));
}

TEST_F(GotoTest, AGotoToItsOwnSquareEndsAtOnce)
{
  unit *walker = put(0, U_WARRIORS, 2, 2);
  goto_order(walker, 2, 2);
  walker->connecting = 1;
  peers.take(0);
  unit_goto_run(human(), walker, GOTO_MOVE_ANY);
  EXPECT_EQ(walker->activity, ACTIVITY_IDLE);
  EXPECT_EQ(walker->connecting, 0);
  EXPECT_EQ(walker->moves_left, 3);
}

TEST_F(GotoTest, AGotoAcrossTheMapArrivesOverSeveralTurns)
{
  know_all(0);
  unit *walker = put(0, U_WARRIORS, 1, 4);
  goto_order(walker, 5, 4);
  unit_goto_run(human(), walker, GOTO_MOVE_ANY);
  std::vector<int> columns = {walker->x};
  for (int turn = 0; turn < 3; turn++) {
    EXPECT_EQ(walker->activity, ACTIVITY_GOTO);
    EXPECT_EQ(walker->moves_left, 0);
    turn_end(0);
    columns.push_back(walker->x);
  }
  EXPECT_EQ(columns, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(walker->y, 4);
  EXPECT_EQ(walker->activity, ACTIVITY_IDLE);
  // The next turn end only refills its moves.
  turn_end(0);
  EXPECT_EQ(walker->x, 5);
  EXPECT_EQ(walker->moves_left, 3);
}

TEST_F(GotoTest, AHumansGotoAttacksTheEnemyOnItsDestinationOnceAndStandsIdle)
{
  know_all(0);
  unit_types[U_WARRIORS].move_rate = 9;
  unit_types[U_WARRIORS].attack = 1;
  unit *walker = put(0, U_WARRIORS, 1, 4);
  unit *enemy = put(1, U_SETTLERS, 3, 4);  // no defence: it loses at once
  int enemy_id = enemy->id;
  goto_order(walker, 3, 4);
  peers.take(0);
  unit_goto_run(human(), walker, GOTO_MOVE_ANY);
  EXPECT_EQ(unit_lookup_id(enemy_id), nullptr);
  EXPECT_EQ(walker->x, 2);
  EXPECT_EQ(walker->activity, ACTIVITY_IDLE);
  EXPECT_EQ(walker->moves_left, 3) << "one step and one attack";
  EXPECT_TRUE(combat_sent(0, walker, enemy_id));
}

TEST_F(GotoTest, AHumansGotoMeetingAnUnseenEnemyOnTheWayStops)
{
  ocean_except_row(4);
  know_all(0);
  tile_unmark_known(3, 4, human());
  unit_types[U_WARRIORS].move_rate = 6;
  unit_types[U_WARRIORS].attack = 1;
  // Zones of control are the real units' and would close the way at once.
  unit_types[U_WARRIORS].flags |= 1u << F_IGZOC;
  unit *walker = put(0, U_WARRIORS, 1, 4);
  unit *enemy = put(1, U_WARRIORS, 3, 4);
  goto_order(walker, 5, 4);
  unit_goto_run(human(), walker, GOTO_MOVE_ANY);
  EXPECT_NE(unit_lookup_id(enemy->id), nullptr);
  EXPECT_EQ(walker->x, 2);
  EXPECT_EQ(walker->activity, ACTIVITY_IDLE);
  EXPECT_EQ(notices_to(0),
            std::vector<std::string>{"Game: Warriors aborted GOTO as there are units in the way."});
}

TEST_F(GotoTest, AGotoThatCannotGoOnSendsTheFocusOnWhenMovesAreLeft)
{
  // The enemy on (4, 3) closes the step from (3, 4) to (4, 4).
  ocean_except_row(4);
  terrain_at(4, 3, T_GRASSLAND);
  know_all(0);
  put(1, U_WARRIORS, 4, 3);
  for (int moves : {3, 0}) {
    unit *walker = put(0, U_WARRIORS, 3, 4);
    walker->moves_left = moves;
    goto_order(walker, 4, 4);
    peers.take(0);
    unit_goto_run(human(), walker, GOTO_MOVE_ANY);
    held_output::sent_log sent = peers.take(0);
    EXPECT_EQ(sent.count("type 79"), moves > 0 ? 1 : 0) << moves;
    EXPECT_EQ(walker->activity, moves > 0 ? ACTIVITY_IDLE : ACTIVITY_GOTO) << moves;
    EXPECT_EQ(walker->x, 3);
    game_drop_unit(walker->id);
  }
  EXPECT_TRUE(logged("2: Did not find the shortest path for Ann's Warriors at (3, 4) -> "
                     "(4, 4)"));
}

TEST_F(GotoTest, AConnectingRoadWorkerWalksToWhereARoadIsMissingWorksAndGoesOn)
{
  know_all(0);
  for (int x = 1; x <= 3; x++) {
    tile_add_specials(x, 4, S_ROAD);
  }
  unit *worker = put(0, U_ENGINEERS, 1, 4);
  unit_connect_packet order = {ACTIVITY_ROAD, worker->id, 6, 4};
  handle_unit_connect(human(), &order);
  // Two road steps of a third each, then the first square without a road.
  EXPECT_EQ(worker->x, 4);
  EXPECT_EQ(worker->moves_left, 1);
  EXPECT_EQ(worker->activity, ACTIVITY_ROAD);
  EXPECT_EQ(worker->connecting, 1);
  std::vector<int> columns;
  for (int turn = 0; turn < 3; turn++) {
    tile_add_specials(worker->x, 4, S_ROAD);  // the work is done
    turn_end(0);
    columns.push_back(worker->x);
  }
  EXPECT_EQ(columns, (std::vector<int>{5, 6, 6}));
  EXPECT_EQ(worker->activity, ACTIVITY_IDLE) << "the road reached its end";
  EXPECT_EQ(worker->connecting, 0);

  // Where the work may start, it starts without a step.
  unit *other = put(0, U_ENGINEERS, 8, 2);
  order = {ACTIVITY_ROAD, other->id, 8, 6};
  handle_unit_connect(human(), &order);
  EXPECT_EQ(other->y, 2);
  EXPECT_EQ(other->activity, ACTIVITY_ROAD);
  EXPECT_EQ(other->connecting, 1);
  // Irrigation goes by straight steps, others are refused.
  EXPECT_EQ(connect_goto_restriction(ACTIVITY_IRRIGATE), GOTO_MOVE_CARDINAL_ONLY);
  EXPECT_EQ(connect_goto_restriction(ACTIVITY_RAILROAD), GOTO_MOVE_STRAIGHTEST);
  EXPECT_EQ(connect_goto_restriction(ACTIVITY_IDLE), GOTO_MOVE_ANY);
  order = {ACTIVITY_MINE, other->id, 8, 6};
  handle_unit_connect(human(), &order);
  EXPECT_EQ(other->activity, ACTIVITY_ROAD);
}

TEST_F(GotoTest, AGotoTileRequestSetsTheOrderAndMarksATransportsPassengers)
{
  know_all(0);
  for (int x = 4; x < map.xsize; x++) {
    for (int y = 0; y < map.ysize; y++) {
      terrain_at(x, y, T_OCEAN);
    }
  }
  unit *boat = put(0, U_TRIREME, 4, 4);
  unit *passenger = put(0, U_WARRIORS, 4, 4);
  unit_set_activity(passenger, ACTIVITY_SENTRY);
  unit_request_packet request = {};
  request.unit_id = boat->id;
  request.x = 7;
  request.y = 4;
  handle_unit_goto_tile(human(), &request);
  EXPECT_EQ(boat->x, 7);
  EXPECT_EQ(passenger->x, 7);
  EXPECT_EQ(boat->activity, ACTIVITY_IDLE);
  // Another player's unit is not ordered.
  unit *foreign = put(2, U_WARRIORS, 1, 1);
  request.unit_id = foreign->id;
  request.x = 2;
  request.y = 1;
  handle_unit_goto_tile(human(), &request);
  EXPECT_EQ(foreign->x, 1);
  EXPECT_EQ(foreign->activity, ACTIVITY_IDLE);
}

TEST_F(GotoTest, AFighterWithOneTurnOfFuelFliesToACityOnTheWayFirst)
{
  world_renew(30, 10);
  know_all(0);
  make_city(0, 6, 5, 1, "Base");
  unit *fighter = put(0, U_FIGHTER, 2, 5);  // ten moves a turn
  goto_order(fighter, 14, 5);
  peers.take(0);
  unit_goto_run(human(), fighter, GOTO_MOVE_ANY);
  EXPECT_EQ(fighter->x, 6);
  EXPECT_EQ(fighter->activity, ACTIVITY_GOTO);
  EXPECT_EQ(fighter->moves_left, 30 - 12);
  EXPECT_EQ(peers.take(0).count("type 79"), 1);
  // Refuelled in the city, it flies on next turn.
  turn_end(0);
  EXPECT_EQ(fighter->x, 14);
  EXPECT_EQ(fighter->activity, ACTIVITY_IDLE);
  EXPECT_EQ(fighter->fuel, 1);
  // With two moves left nothing is in reach.
  int x = 20;
  int y = 5;
  EXPECT_EQ(air_route_first_stop(fighter, &x, &y), 0);
  EXPECT_EQ(x, 20);
  EXPECT_TRUE(refuel_points.empty());
}

TEST_F(GotoTest, AnAirRouteChainsRefuellingPointsAndAvoidsOthersUnits)
{
  world_renew(40, 10);
  know_all(0);
  tile_add_specials(12, 5, S_AIRBASE);
  make_city(2, 21, 5, 1, "Ally");
  diplstate_both(0, 2, DS_ALLIANCE);  // an ally's city refuels
  unit *fighter = put(0, U_FIGHTER, 2, 5);
  int x = 30;
  int y = 5;
  ASSERT_EQ(air_route_first_stop(fighter, &x, &y), 1);
  EXPECT_EQ(x, 12) << "the airbase, then the allied city";
  // An enemy on the airbase closes it.
  put(1, U_WARRIORS, 12, 5);
  x = 30;
  EXPECT_EQ(air_route_first_stop(fighter, &x, &y), 0);

  // The straight way blocked by a wall of enemies: around it takes longer.
  for (int wy = 2; wy <= 8; wy++) {
    put(1, U_WARRIORS, 5, wy);
  }
  warmap_build(nullptr, fighter);
  EXPECT_EQ(warmap.cached_unit_id, fighter->id);
  EXPECT_TRUE(naive_air_can_move_between(6, 2, 5, 4, 5, human()));
  EXPECT_EQ(warmap.cached_unit_id, fighter->id) << "the straight way needs no table";
  EXPECT_TRUE(naive_air_can_move_between(9, 2, 5, 8, 5, human()));
  EXPECT_FALSE(naive_air_can_move_between(6, 2, 5, 8, 5, human()));
  EXPECT_EQ(warmap.cached_unit_id, 0);
  refuel_points_collect(human());
  ASSERT_EQ(refuel_points.size(), 1u);
  EXPECT_EQ(refuel_points[0].type, REFUEL_CITY);
  EXPECT_EQ(refuel_points[0].stage, REFUEL_UNREACHED);
  refuel_points_free();
}

TEST_F(GotoTest, AFlightBeyondEveryRefuellingChainEndsTheOrder)
{
  world_renew(30, 10);
  know_all(0);
  unit *fighter = put(0, U_FIGHTER, 2, 5);
  goto_order(fighter, 17, 5);
  unit_goto_run(human(), fighter, GOTO_MOVE_ANY);
  EXPECT_EQ(fighter->x, 2);
  EXPECT_EQ(fighter->activity, ACTIVITY_IDLE);
  EXPECT_TRUE(logged("2: Did not find an airroute for Ann's Fighter at (2, 5) -> (17, 5)"));
}

TEST_F(GotoTest, AnAircraftOnItsLastFuelReturnsToRefuelAtTheTurnEndOrIsLost)
{
  const struct {
    int moves_left;
    int city_x;
    bool survives;
  } cases[] = {
    {9, 4, true},    // three moves, the city two away
    {9, 7, false},   // five away
    {0, 3, false},   // next door, but no moves left
  };
  for (const auto &c : cases) {
    world_renew(30, 10);
    know_all(0);
    make_city(0, c.city_x, 5, 1, "Base");
    unit *fighter = put(0, U_FIGHTER, 2, 5);
    fighter->moves_left = c.moves_left;
    int id = fighter->id;
    player_units_turn_end(human());
    fighter = unit_lookup_id(id);
    ASSERT_EQ(fighter != nullptr, c.survives) << c.city_x;
    if (c.survives) {
      EXPECT_EQ(fighter->x, c.city_x);
      EXPECT_EQ(fighter->fuel, 1);
      EXPECT_EQ(fighter->activity, ACTIVITY_IDLE);
      EXPECT_EQ(notices_to(0), std::vector<std::string>{"Game: Your Fighter has returned to refuel."});
    } else {
      EXPECT_EQ(notices_to(0), std::vector<std::string>{"Game: Your Fighter has run out of fuel."});
    }
  }
}

}  // namespace

namespace {

// Hundreds of units of a human and a computer player at war, and of a
// third at peace with both, sent by goto to squares all over a 200 x 100
// map with a long coast, then carried on for a few turns.
class GotoLargeWorld : public LogCaptureTest {
protected:
  void SetUp() override
  {
    LogCaptureTest::SetUp();
    goto_world_make(200, 100, 3, true);
    game.players[1].ai.control = 1;
    rand_seed(11);
    warmap_cache_clear();
  }

  void TearDown() override
  {
    goto_world_release();
    LogCaptureTest::TearDown();
  }

  static map_position pick(const std::vector<map_position> &squares)
  {
    return squares[rand_next(static_cast<uint32_t>(squares.size()))];
  }

  // A square of the kind at most `radius` away in any direction (across
  // the wrap too), or anywhere on the map when none turns up.
  static map_position pick_near(map_position from, int radius, bool ocean,
                                const std::vector<map_position> &anywhere)
  {
    for (int attempt = 0; attempt < 50; attempt++) {
      int x = map_wrap_x(from.x + static_cast<int>(rand_next(2 * radius + 1)) - radius);
      int y = from.y + static_cast<int>(rand_next(2 * radius + 1)) - radius;
      if (map_row_valid(y) && (map_get_terrain(x, y) == T_OCEAN) == ocean) {
        return {x, y};
      }
    }
    return pick(anywhere);
  }
};

TEST_F(GotoLargeWorld, GotosOfLandSeaAndAirUnitsInEveryDirectionRunCleanly)
{
  const std::vector<map_position> land = goto_world_squares(false);
  const std::vector<map_position> sea = goto_world_squares(true);
  for (int owner = 0; owner < 3; owner++) {
    for (int i = 0; i < 25; i++) {
      map_position at = pick(land);
      if (!map_tile_at(at.x, at.y)->city) {
        goto_world_city(owner, at.x, at.y);
      }
    }
  }
  const struct {
    int type;
    int count;
  } kinds[] = {
    {GW_WALKER, 90}, {GW_RIDER, 60}, {GW_SETTLER, 30}, {GW_BOAT, 60},
    {GW_TRIREME, 30}, {GW_FIGHTER, 30}, {GW_BOMBER, 15}, {GW_HELI, 15},
  };
  std::vector<int> ids;
  std::vector<map_position> starts;
  for (const auto &kind : kinds) {
    bool at_sea = unit_types[kind.type].move_type == SEA_MOVING;
    bool flies = unit_types[kind.type].move_type >= HELI_MOVING;
    for (int i = 0; i < kind.count; i++) {
      int owner = static_cast<int>(ids.size() % 3);
      map_position at = pick(at_sea ? sea : land);
      if (flies) {
        const city *base = city_list_item_at(&game.players[owner].cities,
                                             static_cast<int>(i % 25));
        at = {base->x, base->y};
      }
      unit *punit = goto_world_unit(owner, kind.type, at.x, at.y);
      // Most go a few turns' way, every fifth anywhere on the map.
      bool to_ocean = flies ? i % 2 == 0 : at_sea;
      const std::vector<map_position> &kind_squares = to_ocean ? sea : land;
      map_position to = i % 5 == 0 ? pick(kind_squares)
                                   : pick_near(at, flies ? 25 : 8, to_ocean, kind_squares);
      punit->goto_x = to.x;
      punit->goto_y = to.y;
      unit_set_activity(punit, ACTIVITY_GOTO);
      ids.push_back(punit->id);
      starts.push_back(at);
    }
  }
  ASSERT_EQ(ids.size(), 330u);

  for (int id : ids) {
    if (unit *punit = unit_lookup_id(id)) {
      unit_goto_run(unit_owner_player(punit), punit, GOTO_MOVE_ANY);
    }
  }
  for (int turn = 0; turn < 4; turn++) {
    for (int owner = 0; owner < 3; owner++) {
      player_units_turn_end(&game.players[owner]);
      player_units_activity_step(&game.players[owner]);
    }
  }

  int arrived = 0;
  int moved = 0;
  for (size_t i = 0; i < ids.size(); i++) {
    int id = ids[i];
    const unit *punit = unit_lookup_id(id);
    if (!punit) {
      continue;
    }
    ASSERT_TRUE(map_row_valid(punit->y));
    const tile *ptile = map_tile_at(punit->x, punit->y);
    bool listed = false;
    for (const unit *other : genlist_items<unit>(const_cast<genlist *>(&ptile->units))) {
      listed |= other == punit;
    }
    EXPECT_TRUE(listed) << id;
    if (unit_is_sea(punit)) {
      EXPECT_TRUE(ptile->terrain == T_OCEAN || ptile->city) << id;
    }
    if (is_ground_unit(punit) && ptile->terrain == T_OCEAN) {
      EXPECT_GE(player_land_transport_room(unit_owner_player(punit), punit->x, punit->y), 0);
    }
    arrived += punit->activity == ACTIVITY_IDLE
               && map_same_tile(punit->x, punit->y, punit->goto_x, punit->goto_y);
    // The turn's end clears the moved mark: compare the squares.
    moved += !map_same_tile(punit->x, punit->y, starts[i].x, starts[i].y);
  }
  EXPECT_GT(arrived, 100);
  EXPECT_GT(moved, 200);
}

}  // namespace
