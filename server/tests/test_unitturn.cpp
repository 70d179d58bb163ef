// Units at the end of a turn on the city rules' small map (10 x 8 of
// grassland): healing and losses, triremes, fuel, free upgrades, terrain
// work, pillage and the units a square changed between land and ocean
// pushes off. Ann (player 0) owns the units, Bo (1) is at war with her, Cy
// (2) her ally; Ann's city Home stands at (1, 1); everybody knows every
// square.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aisteps.h"
#include "events.h"
#include "improvement.h"
#include "rand_script.h"
#include "running_game_fixture.h"
#include "startpos.h"
#include "unithand.h"
#include "unittools.h"
#include "unitturn.h"

namespace {

using texts = std::vector<std::string>;

// The values double as indexes into game.players, so their order has to match the player numbers.
enum { ANN, BO, CY };

class UnitTurnTest : public RunningGameTest {
public:
  // Points into the current world only. world_rules_set assigns it, so a test that keeps its own
  // city or unit pointers must fetch them again after world_renew.
  city *home = nullptr;

  // Sets the diplomacy, hit points and city that the tests below rely on. A test that needs other
  // rules changes them afterwards in its own body.
  void world_rules_set() override
  {
    map_known_to(~0u);
    diplstate_both(ANN, BO, DS_WAR);
    diplstate_both(ANN, CY, DS_ALLIANCE);
    // Healing depends on a unit's full hit points, so these types share one round figure. The
    // expected values in the healing table hold only while it stays 20.
    for (int type : {U_WARRIORS, U_FIGHTER, U_TRIREME, U_HELI}) {
      unit_types[type].hitpoints = 20;
    }
    home = make_city(ANN, 1, 1, 3, "Home");
  }

  void TearDown() override
  {
    // The explorer test puts its own function into ai_steps. The reset keeps that hook from
    // reaching later tests and runs before the base class takes the game down.
    ai_steps_reset();
    RunningGameTest::TearDown();
  }

  static unit *spawn(int owner, int type, int x, int y)
  {
    return unit_spawn(&game.players[owner], x, y, type, false, 0, -1);
  }

  static player *ann() { return &game.players[ANN]; }

  // Step costs are kept with the map, so they are recomputed after the terrain changes. Continent
  // numbers are not touched: a test that depends on them calls continents_number() once its
  // terrain is complete.
  static void ocean_at(int x, int y)
  {
    tile_set_terrain(x, y, T_OCEAN);
    tile_recompute_step_costs(x, y);
  }

  // Ocean everywhere but the listed squares' columns: a sea for the boats.
  static void sea_from_column(int x0)
  {
    // Column x0 and all columns to its right become ocean, over the full height. With x0 = 3,
    // columns 0 to 2 stay land and (3, 4) is a coastal square.
    for (int y = 0; y < map.ysize; y++) {
      for (int x = x0; x < map.xsize; x++) {
        ocean_at(x, y);
      }
    }
  }

  // Covers healing, sinking, fuel and free upgrades. Terrain work, pillage, fortifying, exploring
  // and the refill of moves are reached through activity_step instead, so a test has to pick the
  // half of the turn it means.
  static void turn_end() { player_units_turn_end(ann()); }
  static void activity_step() { player_units_activity_step(ann()); }
};

// Calls unit_heal_step on one unit instead of ending the turn, so that fuel, sinking or upgrades
// can't disturb the hit points. The last column is the net result: a helicopter outside goes from
// 5 to 3, losing a tenth of its 20, while a fortress brings the same helicopter to 8.
TEST_F(UnitTurnTest, HealingAndLossesOfATurn)
{
  const struct {
    const char *name;
    int type;
    int x, y;
    int moved;
    int activity;
    int special;    // on the square
    int building;   // in Home, B_LAST: none
    int variant;    // of building 3
    int wonder;     // Ann's, B_LAST: none
    int hp_after;   // from 5
  } cases[] = {
    {"resting", U_WARRIORS, 5, 5, 0, ACTIVITY_IDLE, 0, B_LAST, 0, B_LAST, 6},
    {"moved", U_WARRIORS, 5, 5, 1, ACTIVITY_IDLE, 0, B_LAST, 0, B_LAST, 5},
    {"moved with wonder 65", U_WARRIORS, 5, 5, 1, ACTIVITY_IDLE, 0, B_LAST, 0, B_WONDER_HEALING, 7},
    {"fortified", U_WARRIORS, 5, 5, 0, ACTIVITY_FORTIFIED, 0, B_LAST, 0, B_LAST, 7},
    {"in a fortress", U_WARRIORS, 5, 5, 0, ACTIVITY_IDLE, S_FORTRESS, B_LAST, 0, B_LAST, 11},
    {"in a city", U_WARRIORS, 1, 1, 0, ACTIVITY_IDLE, 0, B_LAST, 0, B_LAST, 11},
    {"barracks", U_WARRIORS, 1, 1, 0, ACTIVITY_IDLE, 0, B_VETERAN_LAND, 0, B_LAST, 20},
    {"barracks, boat", U_TRIREME, 1, 1, 0, ACTIVITY_IDLE, 0, B_VETERAN_LAND, 0, B_LAST, 11},
    {"barracks 1, boat", U_TRIREME, 1, 1, 0, ACTIVITY_IDLE, 0, B_VETERAN_LAND, 1, B_LAST, 20},
    {"building 0, fighter", U_FIGHTER, 1, 1, 0, ACTIVITY_IDLE, 0, B_AIRLIFT, 0, B_LAST, 20},
    {"building 0, warriors", U_WARRIORS, 1, 1, 0, ACTIVITY_IDLE, 0, B_AIRLIFT, 0, B_LAST, 11},
    {"port, boat", U_TRIREME, 1, 1, 0, ACTIVITY_IDLE, 0, B_PORT, 0, B_LAST, 20},
    {"helicopter outside", U_HELI, 5, 5, 0, ACTIVITY_IDLE, 0, B_LAST, 0, B_LAST, 3},
    {"helicopter on an airbase", U_HELI, 5, 5, 1, ACTIVITY_IDLE, S_AIRBASE, B_LAST, 0, B_LAST, 5},
    {"helicopter in a fortress", U_HELI, 5, 5, 0, ACTIVITY_IDLE, S_FORTRESS, B_LAST, 0, B_LAST, 8},
  };
  for (const auto &c : cases) {
    // Each row needs a fresh world, or a building, wonder or fortress given by an earlier row
    // would go on healing in the later ones.
    world_renew();
    tile_add_specials(c.x, c.y, c.special);
    if (c.building != B_LAST) {
      home->improvements[c.building] = 1;
    }
    // Written for every row, 0 included, because the barracks' effect on boats turns on it: the
    // trireme reaches 11 with variant 0 and 20 with variant 1.
    impr_types[B_VETERAN_LAND].variant = c.variant;
    if (c.wonder != B_LAST) {
      wonder_give(ANN, c.wonder);
    }
    unit *punit = spawn(ANN, c.type, c.x, c.y);
    punit->hp = 5;
    punit->moved = c.moved;
    // Starts at 1 so that the check below shows the step clearing it. The same goes for moved in
    // the rows that set it.
    punit->paradropped = 1;
    // Assigned directly, since a requested fortification passes through ACTIVITY_FORTIFYING first
    // and would not be complete here.
    punit->activity = c.activity;
    unit_heal_step(ann(), punit);
    EXPECT_EQ(punit->hp, c.hp_after) << c.name;
    EXPECT_EQ(punit->moved, 0) << c.name;
    EXPECT_EQ(punit->paradropped, 0) << c.name;
  }
}

// Waking depends on reaching full hit points during this turn, not on being full. The city heals 6
// of 20, so the sleeper's 15 would become 21 and is capped at 20; the healthy sentry gains nothing
// and sleeps on.
TEST_F(UnitTurnTest, ASentryHealedToTheFullWakesAndAUnitOutOfHitPointsIsLost)
{
  unit *sleeper = spawn(ANN, U_WARRIORS, 1, 1);
  sleeper->hp = 15;
  unit_set_activity(sleeper, ACTIVITY_SENTRY);
  unit *healthy = spawn(ANN, U_WARRIORS, 1, 1);
  unit_set_activity(healthy, ACTIVITY_SENTRY);
  unit *dying = spawn(ANN, U_HELI, 5, 5);
  // A helicopter in the open loses 2 hit points a turn, so 1 is not enough to survive.
  dying->hp = 1;
  // The turn end removes the unit, after which its pointer must not be read. The id is kept to ask
  // whether it still exists.
  int dying_id = dying->id;
  turn_end();
  EXPECT_EQ(sleeper->hp, 20);
  EXPECT_EQ(sleeper->activity, ACTIVITY_IDLE);
  EXPECT_EQ(healthy->activity, ACTIVITY_SENTRY);  // was full already
  EXPECT_EQ(unit_lookup_id(dying_id), nullptr);
  EXPECT_EQ(notices_to(ANN), texts{"Game: Your Helicopter has run out of hit points."});
  EXPECT_EQ(event_of("Game: Your Helicopter has run out of hit points."), E_UNIT_LOST);
}

// Land ends at column 2, so x = 3 touches it and x = 6 does not. Out at sea the scripted draw
// decides: 49 survives and 50 sinks, which pins the limit from both sides. The passenger must
// share the boat's fate.
TEST_F(UnitTurnTest, TriremesSinkOnlyOutOfSightOfLand)
{
  sea_from_column(3);
  const struct {
    int x;
    uint32_t draw;
    bool wonder;
    bool lost;
  } cases[] = {
    {3, 99, false, false},  // land beside: never lost
    {6, 49, false, false},
    {6, 50, false, true},
    {6, 99, true, false},
  };
  for (const auto &c : cases) {
    kept_notices.clear();
    // The world is not renewed between rows, so the wonder stays once given. Its row has to be the
    // last.
    if (c.wonder) {
      wonder_give(ANN, B_WONDER_SEA_MOVES);
    }
    unit *trireme = spawn(ANN, U_TRIREME, c.x, 4);
    unit *passenger = spawn(ANN, U_WARRIORS, c.x, 4);
    int ids[] = {trireme->id, passenger->id};
    rand_script({c.draw});
    turn_end();
    for (int id : ids) {
      EXPECT_EQ(unit_lookup_id(id) == nullptr, c.lost) << c.x << " " << c.draw;
    }
    if (c.lost) {
      // Only the first notice is compared; the passenger's loss is established by its id above.
      EXPECT_EQ(notices_to(ANN)[0], "Game: Your Trireme has been lost on the high seas.");
    } else {
      // A surviving boat would still be at sea in the next row and could use up the single
      // scripted draw meant for that row's trireme.
      unit_wipe(trireme);
    }
  }
}

// Compares each aircraft's fuel with what a turn in the air would leave. The fighters start at 2
// of 3: refuelled they show 3, while the one flying shows 1. The missile on the carrier starts
// full at 2, so staying at 2 is the sign of refuelling, as it would otherwise drop to 1.
TEST_F(UnitTurnTest, AircraftRefuelInCitiesOnAirbasesAndOnCarriers)
{
  sea_from_column(5);
  unit_types[U_FIGHTER].fuel = 3;
  unit_types[U_MISSILE].fuel = 2;
  tile_add_specials(3, 5, S_AIRBASE);
  unit *in_city = spawn(ANN, U_FIGHTER, 1, 1);
  unit *on_airbase = spawn(ANN, U_FIGHTER, 3, 5);
  spawn(CY, U_CARRIER, 7, 2);
  unit *on_carrier = spawn(ANN, U_MISSILE, 7, 2);
  spawn(CY, U_SUBMARINE, 7, 6);
  unit *on_submarine = spawn(ANN, U_MISSILE, 7, 6);
  unit *flying = spawn(ANN, U_FIGHTER, 3, 3);
  for (unit *aircraft : {in_city, on_airbase, on_carrier, flying}) {
    aircraft->fuel = 2;
  }
  // On its last fuel, with no moves to fly anywhere else.
  on_submarine->fuel = 1;
  // Without this the missile might save itself by flying to a refuelling place, and the test could
  // not tell that from being refuelled aboard.
  on_submarine->moves_left = 0;
  int lost_id = on_submarine->id;
  turn_end();
  EXPECT_EQ(in_city->fuel, 3);
  EXPECT_EQ(on_airbase->fuel, 3);
  EXPECT_EQ(on_carrier->fuel, 2);
  EXPECT_EQ(flying->fuel, 1);
  // An ally's missile carrier refuels only its owner's missiles.
  EXPECT_EQ(unit_lookup_id(lost_id), nullptr);
  EXPECT_EQ(notices_to(ANN), texts{"Game: Your Cruise Missile has run out of fuel."});
  // The carriers' places are closed again.
  for (unit *punit : genlist_items<unit>(&game.players[CY].units)) {
    // Cy's units are checked although Ann's turn ended, because her aircraft used their places.
    // Their own fuel field must be back at 0.
    EXPECT_EQ(punit->fuel, 0);
  }
}

// Home is 3 squares from (4, 1), exactly what three moves cover. From (8, 6) it is at least 5 rows
// away, so the same moves can't reach it.
TEST_F(UnitTurnTest, AFighterOnItsLastFuelReturnsWhenItCanElseItIsLost)
{
  unit *near = spawn(ANN, U_FIGHTER, 4, 1);
  near->fuel = 1;
  near->moves_left = 3 * SINGLE_MOVE;
  int near_id = near->id;
  turn_end();
  // Looked up again by id, since the turn end may have removed the fighter and left the old
  // pointer invalid.
  near = unit_lookup_id(near_id);
  ASSERT_NE(near, nullptr);
  EXPECT_EQ(near->x, 1);
  EXPECT_EQ(near->fuel, unit_types[U_FIGHTER].fuel);
  EXPECT_EQ(notices_to(ANN), texts{"Game: Your Fighter has returned to refuel."});

  // The first fighter's notice has to go, as the comparison below expects the list to hold nothing
  // but the second loss.
  kept_notices.clear();
  unit *far = spawn(ANN, U_FIGHTER, 8, 6);
  far->fuel = 1;
  far->moves_left = 3 * SINGLE_MOVE;
  int far_id = far->id;
  turn_end();
  EXPECT_EQ(unit_lookup_id(far_id), nullptr);
  EXPECT_EQ(notices_to(ANN), texts{"Game: Your Fighter has run out of fuel."});
  EXPECT_EQ(event_of("Game: Your Fighter has run out of fuel."), E_UNIT_LOST);
}

// New units go to the head of the owner's list, so the one spawned last is met first. The names
// first and second give that order, not the order of spawning, and with variant 0 the upgrade
// stops after the first.
TEST_F(UnitTurnTest, Wonder53UpgradesOneUnitOrWithVariant1EveryUnit)
{
  know(ANN, T_FEUDAL);
  for (int variant : {0, 1}) {
    world_renew();
    know(ANN, T_FEUDAL);
    wonder_give(ANN, B_WONDER_UPGRADES, variant);
    // The notice quotes the improvement's name, so a known one is set for the expected texts.
    safe_strcpy_array(impr_types[B_WONDER_UPGRADES].name, "Workshop");
    unit *second = spawn(ANN, U_WARRIORS, 5, 5);
    unit *first = spawn(ANN, U_WARRIORS, 1, 1);
    // Set so that the check below can show the upgrade taking veteran status away.
    first->veteran = 1;
    turn_end();
    EXPECT_EQ(first->type, U_PIKEMEN);
    EXPECT_EQ(first->veteran, 0);
    EXPECT_EQ(second->type, variant == 0 ? U_WARRIORS : U_PIKEMEN);
    texts told = {"Game: Workshop has upgraded Warriors to Pikemen, in Home."};
    if (variant == 1) {
      told.push_back("Game: Workshop has upgraded Warriors to Pikemen, near Home.");
    }
    EXPECT_EQ(notices_to(ANN), told) << variant;
  }
}

// Settlers add one unit of work each per turn and the fortress needs three. Three workers give 3
// at once; two give 2, which is too little, and then 4 on the second turn.
TEST_F(UnitTurnTest, ThreeOneMoveWorkersFinishAFortressInOneTurnTwoInTwo)
{
  for (int workers : {3, 2}) {
    world_renew();
    know(ANN, T_FORT);
    std::vector<unit *> crew;
    for (int i = 0; i < workers; i++) {
      crew.push_back(spawn(ANN, U_SETTLERS, 5, 5));
      unit_request_activity(crew.back(), ACTIVITY_FORTRESS);
      ASSERT_EQ(crew.back()->activity, ACTIVITY_FORTRESS);
    }
    int turns = 0;
    // The limit of five turns makes work that never finishes fail the check below instead of
    // looping forever.
    while (!(tile_specials_at(5, 5) & S_FORTRESS) && turns < 5) {
      activity_step();
      turns++;
    }
    EXPECT_EQ(turns, workers == 3 ? 1 : 2);
    for (unit *worker : crew) {
      // Finishing releases the whole crew, not just the worker whose share completed the fortress.
      EXPECT_EQ(worker->activity, ACTIVITY_IDLE);
    }
  }
}

// With a road time of 2, one settler would need two turns. The road is done after one because the
// connecting settler's work counts too: 1 + 1 = 2. He then stays on the railroad, which is still
// to be built.
TEST_F(UnitTurnTest, TheRoadCountsTheWorkOfThoseWhoConnectARailroad)
{
  know(ANN, T_RAIL);
  tile_types[T_GRASSLAND].road_time = 2;
  unit *road = spawn(ANN, U_SETTLERS, 5, 5);
  unit_request_activity(road, ACTIVITY_ROAD);
  unit *rail = spawn(ANN, U_SETTLERS, 5, 5);
  // The order is written into the fields by hand, as the square has no road yet. The goto target
  // is the unit's own square, so the connection ends here.
  rail->activity = ACTIVITY_RAILROAD;
  rail->connecting = 1;
  rail->goto_x = 5;
  rail->goto_y = 5;
  activity_step();
  EXPECT_TRUE(tile_specials_at(5, 5) & S_ROAD);
  EXPECT_EQ(road->activity, ACTIVITY_IDLE);
  EXPECT_EQ(rail->activity, ACTIVITY_RAILROAD);
}

// At two moves a turn, irrigation with time 4 takes two turns (2, then 4), while mining with time
// 1 and transformation with time 2 are finished in one. Mining turns this grassland into forest,
// so that row checks the terrain and expects no mine.
TEST_F(UnitTurnTest, IrrigationMinesAndTransformationsTakeTheirTerrainsTime)
{
  // Engineers work two moves a turn.
  tile_types[T_GRASSLAND].irrigation_time = 4;
  tile_types[T_GRASSLAND].mining_time = 1;
  tile_types[T_GRASSLAND].transform_result = T_HILLS;
  tile_types[T_GRASSLAND].transform_time = 2;
  tile_add_specials(5, 6, S_RIVER);  // water for the irrigation
  const struct {
    int activity;
    int turns;
    int terrain_after;
    int special_after;
  } cases[] = {
    {ACTIVITY_IRRIGATE, 2, T_GRASSLAND, S_IRRIGATION},
    {ACTIVITY_MINE, 1, T_FOREST, 0},
    {ACTIVITY_TRANSFORM, 1, T_HILLS, 0},
  };
  for (const auto &c : cases) {
    // Earlier rows leave irrigation or another terrain behind, so both are put back before the
    // next worker starts.
    tile_set_terrain(5, 5, T_GRASSLAND);
    map_tile_at(5, 5)->special = 0;
    unit *worker = spawn(ANN, U_ENGINEERS, 5, 5);
    unit_request_activity(worker, c.activity);
    ASSERT_EQ(worker->activity, c.activity);
    // Checks the turns before the last, when nothing may show on the square yet. Rows that take
    // one turn skip the loop.
    for (int turn = 1; turn < c.turns; turn++) {
      activity_step();
      EXPECT_EQ(worker->activity, c.activity) << c.activity << " after turn " << turn;
      EXPECT_EQ(map_tile_at(5, 5)->special, 0) << c.activity;
    }
    activity_step();
    EXPECT_EQ(map_get_terrain(5, 5), c.terrain_after) << c.activity;
    EXPECT_EQ(tile_specials_at(5, 5) & c.special_after, c.special_after) << c.activity;
    EXPECT_EQ(worker->activity, ACTIVITY_IDLE) << c.activity;
    // Removed so that the next row's work is done by one engineer alone.
    unit_wipe(worker);
  }
}

TEST_F(UnitTurnTest, PillageTakesTheTargetOrThePreferredPieceFirst)
{
  tile_add_specials(5, 5, S_ROAD | S_MINE | S_IRRIGATION);
  unit *raider = spawn(ANN, U_WARRIORS, 5, 5);
  // What is left after each round: irrigation goes first, then the mine, then the road. One step
  // takes one piece and ends the activity, so the order is given anew each time.
  const int expected[] = {S_ROAD | S_MINE, S_ROAD, 0};
  for (int left : expected) {
    unit_request_activity(raider, ACTIVITY_PILLAGE);
    ASSERT_EQ(raider->activity, ACTIVITY_PILLAGE);
    activity_step();
    EXPECT_EQ(tile_specials_at(5, 5) & S_INFRASTRUCTURE_MASK, left);
    EXPECT_EQ(raider->activity, ACTIVITY_IDLE);
  }

  // A chosen target goes at once, and everybody pillaging it stops.
  game.pillage_select = 1;
  tile_add_specials(6, 5, S_ROAD | S_MINE);
  unit *one = spawn(ANN, U_WARRIORS, 6, 5);
  unit *other = spawn(ANN, U_WARRIORS, 6, 5);
  unit_request_activity_targeted(one, ACTIVITY_PILLAGE, S_ROAD, false);
  unit_request_activity_targeted(other, ACTIVITY_PILLAGE, S_MINE, false);
  // Changed after the request, so both units now aim at the road. The mine must survive the step:
  // the second unit stops with the first and does not move on to another piece.
  other->activity_target = S_ROAD;  // two on one target
  activity_step();
  EXPECT_EQ(tile_specials_at(6, 5) & S_INFRASTRUCTURE_MASK, S_MINE);
  EXPECT_EQ(one->activity, ACTIVITY_IDLE);
  EXPECT_EQ(other->activity, ACTIVITY_IDLE);
}

TEST_F(UnitTurnTest, FortifyingTakesATurnAndMovesAreRefilled)
{
  unit *soldier = spawn(ANN, U_WARRIORS, 5, 5);
  unit_request_activity(soldier, ACTIVITY_FORTIFYING);
  // Emptied so that the refill can be seen. The first step gives the moves back but leaves the
  // unit fortifying; only the second completes it.
  soldier->moves_left = 0;
  activity_step();
  EXPECT_EQ(soldier->activity, ACTIVITY_FORTIFYING);
  EXPECT_EQ(soldier->moves_left, SINGLE_MOVE);
  activity_step();
  EXPECT_EQ(soldier->activity, ACTIVITY_FORTIFIED);
}

TEST_F(UnitTurnTest, AnExplorerGoesOnUntilItFindsNothingMore)
{
  // Static because the lambda captures nothing, yet has to share these with the test. They are set
  // again below in case the test runs more than once in a process.
  static int steps;
  static int findings;
  steps = 0;
  findings = 1;
  ai_steps.unit_explore_step = [](player *, unit *punit) {
    steps++;
    // Uses up the unit's moves, so it explores once per turn. The next activity_step refills them
    // before the hook is called again.
    punit->moves_left = 0;
    return findings;
  };
  unit *scout = spawn(ANN, U_WARRIORS, 5, 5);
  unit_request_activity(scout, ACTIVITY_EXPLORE);
  // The request itself already explores once, before any turn step, so the later counts start from
  // 1.
  ASSERT_EQ(steps, 1);
  activity_step();
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(scout->activity, ACTIVITY_EXPLORE);
  findings = 0;
  activity_step();
  EXPECT_EQ(steps, 3);
}

// A boat and its land passenger by a square of ocean that engineers aboard
// turn into swamp: the boat sails on with whoever sleeps aboard, or docks,
// or is disbanded.
TEST_F(UnitTurnTest, LandMadeFromOceanPushesTheBoatsOff)
{
  // The rows run from the best way out to none: open water at (6, 5), an allied port at (4, 5), or
  // neither. Both squares touch the boat's square only diagonally.
  const struct {
    bool open_water;
    bool allied_port;
    const char *told;
  } cases[] = {
    {true, false, "Game: Moved your Trireme due to changing sea to land at (5, 4)."},
    {false, true, "Game: Docked your Trireme due to changing sea to land at (5, 4)."},
    {false, false, "Game: Disbanded your Trireme due to changing sea to land at (5, 4)."},
  };
  for (const auto &c : cases) {
    world_renew();
    // One unit of work is enough, so a single activity_step both changes the square and pushes the
    // boat off.
    tile_types[T_OCEAN].transform_time = 1;
    tile_types[T_OCEAN].transform_result = T_SWAMP;
    ocean_at(5, 4);
    if (c.open_water) {
      ocean_at(6, 5);
    }
    city *port = c.allied_port ? make_city(CY, 4, 5, 1, "Port") : nullptr;
    // Runs after the ocean squares are placed, because ocean_at leaves the numbering as it was.
    // The new swamp must then get a continent number, where 0 stands for ocean.
    continents_number();
    unit *trireme = spawn(ANN, U_TRIREME, 5, 4);
    unit *engineers = spawn(ANN, U_ENGINEERS, 5, 4);
    unit_request_activity(engineers, ACTIVITY_TRANSFORM);
    ASSERT_EQ(engineers->activity, ACTIVITY_TRANSFORM);
    int boat_id = trireme->id;
    activity_step();
    EXPECT_EQ(map_get_terrain(5, 4), T_SWAMP);
    EXPECT_NE(tile_continent_at(5, 4), 0);
    EXPECT_EQ(notices_to(ANN), texts{c.told});
    unit *boat = unit_lookup_id(boat_id);
    if (c.open_water) {
      ASSERT_NE(boat, nullptr);
      EXPECT_EQ(boat->x, 6);
      EXPECT_EQ(boat->y, 5);
      // The engineers, idle after their work, slept aboard and went along.
      EXPECT_EQ(engineers->x, 6);
    } else if (port) {
      ASSERT_NE(boat, nullptr);
      EXPECT_EQ(boat->x, 4);
    } else {
      EXPECT_EQ(boat, nullptr);
    }
  }
}

TEST_F(UnitTurnTest, OceanMadeFromLandPushesTheLandUnitsOff)
{
  // The square is an island with ocean all around. A land square at (6, 5) is one way off, a boat
  // at (4, 3) the other; with neither, the warriors are disbanded.
  const struct {
    bool dry_land;
    bool boat;
    const char *told;
  } cases[] = {
    {true, false, "Game: Moved your Warriors due to changing land to sea at (5, 4)."},
    {false, true, "Game: Embarked your Warriors due to changing land to sea at (5, 4)."},
    {false, false, "Game: Disbanded your Warriors due to changing land to sea at (5, 4)."},
  };
  for (const auto &c : cases) {
    world_renew();
    tile_types[T_GRASSLAND].transform_time = 1;
    tile_types[T_GRASSLAND].transform_result = T_OCEAN;
    for (int y = 3; y <= 5; y++) {
      for (int x = 4; x <= 6; x++) {
        if (x != 5 || y != 4) {
          ocean_at(x, y);
        }
      }
    }
    if (c.dry_land) {
      tile_set_terrain(6, 5, T_GRASSLAND);
    }
    if (c.boat) {
      spawn(ANN, U_TRIREME, 4, 3);
    }
    continents_number();
    unit *warriors = spawn(ANN, U_WARRIORS, 5, 4);
    // Put to sleep beforehand so that the check at the end can show them awake again.
    unit_set_activity(warriors, ACTIVITY_SENTRY);
    unit *engineers = spawn(ANN, U_ENGINEERS, 5, 4);
    unit_request_activity(engineers, ACTIVITY_TRANSFORM);
    int id = warriors->id;
    kept_notices.clear();
    // The engineers, newest in the list, leave first; the warriors' notice
    // comes last.
    activity_step();
    EXPECT_EQ(map_get_terrain(5, 4), T_OCEAN);
    EXPECT_EQ(tile_continent_at(5, 4), 0);
    texts told = notices_to(ANN);
    // Stops the test here if nothing was told, as back() on an empty list is undefined.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), c.told) << c.told;
    unit *moved = unit_lookup_id(id);
    EXPECT_EQ(moved != nullptr, c.dry_land || c.boat);
    if (moved) {
      EXPECT_EQ(moved->x, c.dry_land ? 6 : 4);
      // Asleep before or asleep aboard, it is woken where it arrives.
      EXPECT_EQ(moved->activity, ACTIVITY_IDLE);
    }
  }
}

// Calls the fixup functions directly instead of letting a worker change the square. The caller
// sets the new terrain first and then passes the old one, which is how the function tells land won
// from ocean from no change.
TEST_F(UnitTurnTest, ASquareMadeFromOceanFixesItsRiverAndLandlocksItsNeighbours)
{
  // Town at (7, 2) has one ocean neighbour, (6, 2), which becomes land.
  ocean_at(6, 2);
  city *town = make_city(ANN, 7, 2, 1, "Town");
  town->improvements[B_HARBOUR] = 1;
  town->improvements[B_COAST_DEFENSE] = 1;
  town->improvements[B_TEMPLE] = 1;
  int gold = ann()->economic.gold;
  // This river touches no other ocean, so it goes on into the new land. The river at (3, 4)
  // further down still has ocean beside it at (2, 4) and therefore does not.
  tile_add_specials(6, 1, S_RIVER);
  tile_add_specials(6, 2, S_RIVER);
  tile_set_terrain(6, 2, T_SWAMP);
  EXPECT_EQ(terrain_land_sea_fixup(6, 2, T_OCEAN), LAND_FROM_OCEAN);
  EXPECT_TRUE(tile_specials_at(6, 2) & S_RIVER);
  EXPECT_FALSE(city_has_impr(town, B_HARBOUR));
  EXPECT_FALSE(city_has_impr(town, B_COAST_DEFENSE));
  EXPECT_TRUE(city_has_impr(town, B_TEMPLE));
  // The two coastal buildings bring 60 gold each, and the temple, which needs no coast, is kept.
  EXPECT_EQ(ann()->economic.gold, gold + 120);
  EXPECT_EQ(notices_to(ANN),
            (texts{"Game: You sell Building 13 in Town (now landlocked) for 60 gold.",
                   "Game: You sell Building 8 in Town (now landlocked) for 60 gold."}));
  EXPECT_EQ(event_of("Game: You sell Building 13 in Town (now landlocked) for 60 gold."),
            E_IMP_SOLD);

  // A river beside ocean does not run into the new land.
  ocean_at(3, 5);
  ocean_at(2, 4);
  tile_add_specials(3, 4, S_RIVER);
  tile_set_terrain(3, 5, T_SWAMP);
  terrain_change_cleanup(3, 5);
  EXPECT_FALSE(tile_specials_at(3, 5) & S_RIVER);
  // Swamp before and swamp now are both land, so nothing is reported although the square was ocean
  // earlier in the test.
  EXPECT_EQ(terrain_land_sea_fixup(3, 5, T_SWAMP), LAND_SEA_UNCHANGED);
}

}  // namespace
