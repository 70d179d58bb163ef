/*
 * Checks which activities a unit may take up on a tile, and what starting one does to the unit.
 * Most rules go through one table: each row starts from freshly reset rules, places a unit of
 * player 0 on a fixed tile, runs a small setup that bends the map, the rule tables or the unit,
 * then compares the answer with the expected one. Helpers change global game state directly, so
 * rows stay independent only because of that reset. Separate tests cover the map edge, activity
 * numbers that are not known, and the bookkeeping done when an activity is set.
 */
#include <gtest/gtest.h>

#include <functional>

#include "unit_rules_fixture.h"

namespace {

// Adds nothing to the base fixture, but gives the setups one type to take. TEST_F derives a new
// class for each test, and its this pointer converts to UnitActivityTest *.
class UnitActivityTest : public UnitRulesTest {};

// The tile at 4, 3 is away from the top and left edges and its eight neighbours lie on the map,
// which ocean_neighbours and the setups using X + 1 or Y - 1 depend on.
constexpr int X = 4;
constexpr int Y = 3;

// Takes a mask, so several bits can be added in one call, as with S_ROAD | S_RAILROAD.
void specials(int bits)
{
  tile_add_specials(X, Y, bits);
}

void terrain_here(int terrain)
{
  tile_set_terrain(X, Y, terrain);
}

// Ocean on the first n of the eight neighbours.
void ocean_neighbours(int n)
{
  // Keep n between 0 and 8, since it indexes the direction tables directly. With n at 6, two
  // neighbours keep the terrain they had.
  for (int dir = 0; dir < n; dir++) {
    tile_set_terrain(X + DIR_DX[dir], Y + DIR_DY[dir], T_OCEAN);
  }
}

// One row of the table. The fields are filled by position, so a new field must go at the end or
// every row has to change.
struct activity_case {
  const char *what;
  int type;
  int activity;
  // For pillaging, a mask of the specials to destroy. Zero names no target, and also makes the
  // loop check the variant that takes no target.
  int target;
  // Runs after the unit exists and before the question is asked. The test pointer lets it add
  // further units or a city, and the unit pointer lets it alter the unit being asked about.
  std::function<void(UnitActivityTest *, unit *)> setup;
  bool allowed;
};

TEST_F(UnitActivityTest, EveryActivityOnItsTerrain)
{
  auto none = [](UnitActivityTest *, unit *) {};
  // Returns a setup that gives player 0, the owner of the tested unit, the advance. The value is
  // captured by copy because the setup runs long after this call has returned.
  auto knows = [](int tech) {
    return [tech](UnitActivityTest *, unit *) { know(0, tech); };
  };
  // Puts a second unit, owned by player 1, on the same tile and already busy. This tests conflicts
  // between units, as opposed to the rows where the tested unit itself holds the other activity.
  auto other_doing = [](int activity, int target = 0) {
    return [activity, target](UnitActivityTest *t, unit *) {
      unit_set_activity_on(t->add_unit(1, U_WARRIORS, X, Y), activity, target);
    };
  };
  // Many rows come in pairs that differ in one condition, so a failure points at one rule. Unless
  // a setup says otherwise the tile is grassland, which is why setups edit
  // tile_types[T_GRASSLAND]. Thresholds are tested on both sides: with a reclaim requirement of 3,
  // six ocean neighbours leave 8 - 6 = 2 land and refuse, while five leave 3 and pass. A
  // requirement of 9 refuses outright, as eight neighbours can never reach it. Rows expected to be
  // refused should meet the other conditions, as the river does where another unit mines.
  const activity_case cases[] = {
    {"idle", U_FIGHTER, ACTIVITY_IDLE, 0, none, true},
    {"sentry", U_TRIREME, ACTIVITY_SENTRY, 0, none, true},
    {"goto", U_WARRIORS, ACTIVITY_GOTO, 0, none, true},
    {"fortified only through fortifying", U_WARRIORS, ACTIVITY_FORTIFIED, 0, none, false},

    {"pollution", U_SETTLERS, ACTIVITY_POLLUTION, 0, [](auto, auto) { specials(S_POLLUTION); }, true},
    {"pollution needs Settlers", U_WARRIORS, ACTIVITY_POLLUTION, 0, [](auto, auto) { specials(S_POLLUTION); }, false},
    {"no pollution here", U_SETTLERS, ACTIVITY_POLLUTION, 0, none, false},
    {"fallout", U_ENGINEERS, ACTIVITY_FALLOUT, 0, [](auto, auto) { specials(S_FALLOUT); }, true},
    {"no fallout here", U_SETTLERS, ACTIVITY_FALLOUT, 0, [](auto, auto) { specials(S_POLLUTION); }, false},

    {"road", U_SETTLERS, ACTIVITY_ROAD, 0, none, true},
    {"road needs Settlers", U_WARRIORS, ACTIVITY_ROAD, 0, none, false},
    {"road twice", U_SETTLERS, ACTIVITY_ROAD, 0, [](auto, auto) { specials(S_ROAD); }, false},
    {"road with no road time", U_SETTLERS, ACTIVITY_ROAD, 0, [](auto, auto) { tile_types[T_GRASSLAND].road_time = 0; }, false},
    {"roads forbidden", U_SETTLERS, ACTIVITY_ROAD, 0, [](auto, auto) { terrain_rules.may_road = 0; }, false},
    {"road over a river", U_SETTLERS, ACTIVITY_ROAD, 0, [](auto, auto) { specials(S_RIVER); }, false},
    {"road over a river with Bridge", U_SETTLERS, ACTIVITY_ROAD, 0, [](auto, auto) { specials(S_RIVER); know(0, T_BRIDGE); }, true},
    {"road on the river terrain", U_SETTLERS, ACTIVITY_ROAD, 0, [](auto, auto) { terrain_here(T_RIVER); }, false},

    {"railroad", U_SETTLERS, ACTIVITY_RAILROAD, 0, [](auto, auto) { specials(S_ROAD); know(0, T_RAIL); }, true},
    {"railroad needs the advance", U_SETTLERS, ACTIVITY_RAILROAD, 0, [](auto, auto) { specials(S_ROAD); }, false},
    {"railroad twice", U_SETTLERS, ACTIVITY_RAILROAD, 0, [](auto, auto) { specials(S_ROAD | S_RAILROAD); know(0, T_RAIL); }, false},
    {"railroad without a road", U_SETTLERS, ACTIVITY_RAILROAD, 0, knows(T_RAIL), false},
    {"railroad connecting without a road", U_SETTLERS, ACTIVITY_RAILROAD, 0,
     [](auto, unit *u) { u->connecting = 1; know(0, T_RAIL); }, true},
    {"railroad connecting over a river", U_SETTLERS, ACTIVITY_RAILROAD, 0,
     [](auto, unit *u) { u->connecting = 1; know(0, T_RAIL); specials(S_RIVER); }, false},

    {"mine on its own terrain", U_SETTLERS, ACTIVITY_MINE, 0, [](auto, auto) { terrain_here(T_HILLS); }, true},
    {"mine twice", U_SETTLERS, ACTIVITY_MINE, 0, [](auto, auto) { terrain_here(T_HILLS); specials(S_MINE); }, false},
    {"mine into another land", U_SETTLERS, ACTIVITY_MINE, 0, none, true},
    {"mine with no result", U_SETTLERS, ACTIVITY_MINE, 0, [](auto, auto) { tile_types[T_GRASSLAND].mining_result = T_NO_RESULT; }, false},
    {"mine needs Settlers", U_WARRIORS, ACTIVITY_MINE, 0, none, false},
    {"mine while another irrigates", U_SETTLERS, ACTIVITY_MINE, 0, other_doing(ACTIVITY_IRRIGATE), false},
    {"mine while itself irrigating", U_SETTLERS, ACTIVITY_MINE, 0,
     [](auto, unit *u) { u->activity = ACTIVITY_IRRIGATE; }, true},
    {"mine into ocean, channel 2 of 1", U_SETTLERS, ACTIVITY_MINE, 0,
     [](auto, auto) { tile_types[T_GRASSLAND].mining_result = T_OCEAN; terrain_rules.land_channel_requirement = 2; ocean_neighbours(1); }, false},
    {"mine into ocean, channel 2 of 2", U_SETTLERS, ACTIVITY_MINE, 0,
     [](auto, auto) { tile_types[T_GRASSLAND].mining_result = T_OCEAN; terrain_rules.land_channel_requirement = 2; ocean_neighbours(2); }, true},
    {"mine into ocean under a city", U_SETTLERS, ACTIVITY_MINE, 0,
     [](UnitActivityTest *t, auto) { tile_types[T_GRASSLAND].mining_result = T_OCEAN; t->add_city(0, X, Y); }, false},
    {"mine into ocean, channel 9", U_SETTLERS, ACTIVITY_MINE, 0,
     [](auto, auto) { tile_types[T_GRASSLAND].mining_result = T_OCEAN; terrain_rules.land_channel_requirement = 9; ocean_neighbours(8); }, false},

    {"irrigation beside the ocean", U_SETTLERS, ACTIVITY_IRRIGATE, 0, [](auto, auto) { tile_set_terrain(X, Y - 1, T_OCEAN); }, true},
    {"irrigation beside a river", U_SETTLERS, ACTIVITY_IRRIGATE, 0, [](auto, auto) { tile_add_specials(X + 1, Y, S_RIVER); }, true},
    {"irrigation with water only diagonally", U_SETTLERS, ACTIVITY_IRRIGATE, 0, [](auto, auto) { tile_set_terrain(X + 1, Y + 1, T_OCEAN); }, false},
    {"irrigation into another land", U_SETTLERS, ACTIVITY_IRRIGATE, 0, [](auto, auto) { tile_types[T_GRASSLAND].irrigation_result = T_PLAINS; }, true},
    {"irrigation with no result", U_SETTLERS, ACTIVITY_IRRIGATE, 0, [](auto, auto) { tile_types[T_GRASSLAND].irrigation_result = T_NO_RESULT; }, false},
    {"irrigated land without Farmland", U_SETTLERS, ACTIVITY_IRRIGATE, 0, [](auto, auto) { specials(S_IRRIGATION | S_RIVER); }, false},
    {"irrigated land makes farmland", U_SETTLERS, ACTIVITY_IRRIGATE, 0, [](auto, auto) { specials(S_IRRIGATION | S_RIVER); know(0, T_FARM); }, true},
    {"farmland twice", U_SETTLERS, ACTIVITY_IRRIGATE, 0, [](auto, auto) { specials(S_IRRIGATION | S_FARMLAND | S_RIVER); know(0, T_FARM); }, false},
    {"irrigation while another mines", U_SETTLERS, ACTIVITY_IRRIGATE, 0, [=](UnitActivityTest *t, unit *u) { specials(S_RIVER); other_doing(ACTIVITY_MINE)(t, u); }, false},

    {"transform", U_ENGINEERS, ACTIVITY_TRANSFORM, 0, [](auto, auto) { tile_types[T_GRASSLAND].transform_result = T_HILLS; }, true},
    {"transform needs the flag", U_SETTLERS, ACTIVITY_TRANSFORM, 0, [](auto, auto) { tile_types[T_GRASSLAND].transform_result = T_HILLS; }, false},
    {"transform with no result", U_ENGINEERS, ACTIVITY_TRANSFORM, 0, none, false},
    {"transform into itself", U_ENGINEERS, ACTIVITY_TRANSFORM, 0, [](auto, auto) { tile_types[T_GRASSLAND].transform_result = T_GRASSLAND; }, false},
    {"transforms forbidden", U_ENGINEERS, ACTIVITY_TRANSFORM, 0, [](auto, auto) { tile_types[T_GRASSLAND].transform_result = T_HILLS; terrain_rules.may_transform = 0; }, false},
    {"reclaim 9 refuses", U_ENGINEERS, ACTIVITY_TRANSFORM, 0, [](auto, auto) { terrain_here(T_OCEAN); terrain_rules.ocean_reclaim_requirement = 9; }, false},
    {"reclaim 0 passes", U_ENGINEERS, ACTIVITY_TRANSFORM, 0, [](auto, auto) { terrain_here(T_OCEAN); ocean_neighbours(8); }, true},
    {"reclaim 3 with 2 land", U_ENGINEERS, ACTIVITY_TRANSFORM, 0, [](auto, auto) { terrain_here(T_OCEAN); ocean_neighbours(6); terrain_rules.ocean_reclaim_requirement = 3; }, false},
    {"reclaim 3 with 3 land", U_ENGINEERS, ACTIVITY_TRANSFORM, 0, [](auto, auto) { terrain_here(T_OCEAN); ocean_neighbours(5); terrain_rules.ocean_reclaim_requirement = 3; }, true},

    {"fortress", U_SETTLERS, ACTIVITY_FORTRESS, 0, knows(T_FORT), true},
    {"fortress needs the advance", U_SETTLERS, ACTIVITY_FORTRESS, 0, none, false},
    {"fortress twice", U_SETTLERS, ACTIVITY_FORTRESS, 0, [](auto, auto) { know(0, T_FORT); specials(S_FORTRESS); }, false},
    {"fortress at sea", U_SETTLERS, ACTIVITY_FORTRESS, 0, [](auto, auto) { know(0, T_FORT); terrain_here(T_OCEAN); }, false},
    {"airbase", U_ENGINEERS, ACTIVITY_AIRBASE, 0, knows(T_AIR), true},
    {"airbase needs the flag", U_SETTLERS, ACTIVITY_AIRBASE, 0, knows(T_AIR), false},
    {"airbase needs the advance", U_ENGINEERS, ACTIVITY_AIRBASE, 0, none, false},
    {"airbase twice", U_ENGINEERS, ACTIVITY_AIRBASE, 0, [](auto, auto) { know(0, T_AIR); specials(S_AIRBASE); }, false},
    {"airbase at sea", U_ENGINEERS, ACTIVITY_AIRBASE, 0, [](auto, auto) { know(0, T_AIR); terrain_here(T_OCEAN); }, false},

    {"pillage anything", U_WARRIORS, ACTIVITY_PILLAGE, 0, [](auto, auto) { specials(S_ROAD); }, true},
    {"pillage nothing", U_WARRIORS, ACTIVITY_PILLAGE, 0, [](auto, auto) { specials(S_RIVER | S_POLLUTION); }, false},
    {"pillage from the sea", U_TRIREME, ACTIVITY_PILLAGE, 0, [](auto, auto) { specials(S_ROAD); }, false},
    {"pillage the road under a railroad", U_WARRIORS, ACTIVITY_PILLAGE, S_ROAD, [](auto, auto) { specials(S_ROAD | S_RAILROAD); }, false},
    {"pillage the railroad first", U_WARRIORS, ACTIVITY_PILLAGE, S_RAILROAD, [](auto, auto) { specials(S_ROAD | S_RAILROAD); }, true},
    {"pillage the road by choice", U_WARRIORS, ACTIVITY_PILLAGE, S_ROAD, [](auto, auto) { specials(S_ROAD | S_RAILROAD); game.pillage_select = 1; }, true},
    {"pillage what is not there", U_WARRIORS, ACTIVITY_PILLAGE, S_MINE, [](auto, auto) { specials(S_ROAD); game.pillage_select = 1; }, false},
    {"pillage two at once", U_WARRIORS, ACTIVITY_PILLAGE, S_ROAD | S_RAILROAD, [](auto, auto) { specials(S_ROAD | S_RAILROAD); game.pillage_select = 1; }, false},
    {"pillage what another pillages", U_WARRIORS, ACTIVITY_PILLAGE, S_RAILROAD,
     [=](UnitActivityTest *t, unit *u) { specials(S_ROAD | S_RAILROAD); other_doing(ACTIVITY_PILLAGE, S_RAILROAD)(t, u); }, false},
    {"pillage what is left", U_WARRIORS, ACTIVITY_PILLAGE, 0,
     [=](UnitActivityTest *t, unit *u) { specials(S_ROAD | S_RAILROAD); other_doing(ACTIVITY_PILLAGE, S_RAILROAD)(t, u); }, true},
    {"pillage nothing left", U_WARRIORS, ACTIVITY_PILLAGE, 0,
     [=](UnitActivityTest *t, unit *u) { specials(S_MINE); other_doing(ACTIVITY_PILLAGE, S_MINE)(t, u); }, false},

    {"explore on land", U_WARRIORS, ACTIVITY_EXPLORE, 0, none, true},
    {"explore at sea", U_TRIREME, ACTIVITY_EXPLORE, 0, none, true},
    {"explore by air", U_FIGHTER, ACTIVITY_EXPLORE, 0, none, false},
    {"explore by helicopter", U_HELI, ACTIVITY_EXPLORE, 0, none, false},
    {"fortifying", U_WARRIORS, ACTIVITY_FORTIFYING, 0, none, true},
    {"fortifying settlers", U_SETTLERS, ACTIVITY_FORTIFYING, 0, none, false},
    {"fortifying at sea", U_TRIREME, ACTIVITY_FORTIFYING, 0, none, false},
    {"fortifying the fortified", U_WARRIORS, ACTIVITY_FORTIFYING, 0, [](auto, unit *u) { u->activity = ACTIVITY_FORTIFIED; }, false},
  };
  for (const activity_case &c : cases) {
    // Must come first in each round. Setups leave changes in the rule tables, the terrain and the
    // units on the tile; the other player's irrigating unit, for example, would make the next
    // mining row fail.
    rules_reset();
    unit *punit = add_unit(0, c.type, X, Y);
    c.setup(this, punit);
    // The row's label is printed on failure, and EXPECT lets the remaining rows run.
    EXPECT_EQ(unit_activity_allowed_on(punit, c.activity, c.target), c.allowed) << c.what;
    // Without a target both functions must agree. Rows that name one, such as S_RAILROAD, are
    // skipped because the shorter call cannot pass it on.
    if (c.target == 0) {
      EXPECT_EQ(unit_activity_allowed(punit, c.activity), c.allowed) << c.what;
    }
  }
  // Every activity in the table is a known one, so even a refusal should leave no log message.
  EXPECT_TRUE(captured.empty());
}

// The unit stands on the top row, so three of its eight neighbours are off the map. The other
// five, two beside it and three below, are ocean.
TEST_F(UnitActivityTest, OceanReclaimCountsSquaresOffTheMapAsLand)
{
  // Fills both rows completely, so no land on the map can add to the count.
  for (int x = 0; x < map.xsize; x++) {
    tile_set_terrain(x, 0, T_OCEAN);
    tile_set_terrain(x, 1, T_OCEAN);
  }
  unit *punit = add_unit(0, U_ENGINEERS, 4, 0);
  // The three missing squares are the only ones that can count as land, so 3 is just met and 4
  // just missed.
  terrain_rules.ocean_reclaim_requirement = 3;
  EXPECT_TRUE(unit_activity_allowed(punit, ACTIVITY_TRANSFORM));
  terrain_rules.ocean_reclaim_requirement = 4;
  EXPECT_FALSE(unit_activity_allowed(punit, ACTIVITY_TRANSFORM));
}

TEST_F(UnitActivityTest, UnknownActivitiesAreLoggedAndRefused)
{
  unit *punit = add_unit(0, U_SETTLERS, X, Y);
  // A braced list in a range-for needs elements of one type, hence the cast to int.
  for (int activity : {static_cast<int>(ACTIVITY_UNKNOWN), ACTIVITY_LAST, -1}) {
    // Drops the message of the previous round, so the size check below counts only this one.
    captured.clear();
    EXPECT_FALSE(unit_activity_allowed_on(punit, activity, 0));
    // ASSERT stops the test here, because reading captured[0] from an empty list would be
    // undefined.
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0], "1: Unknown activity " + std::to_string(activity) + "\n");
  }
}

TEST_F(UnitActivityTest, SettingAnActivityClearsItsProgress)
{
  unit *punit = add_unit(0, U_SETTLERS, X, Y);
  // Values other than zero, so the zeros expected below prove that setting the activity cleared
  // them.
  punit->activity_count = 5;
  punit->connecting = 1;
  unit_set_activity_on(punit, ACTIVITY_PILLAGE, S_ROAD);
  EXPECT_EQ(punit->activity, ACTIVITY_PILLAGE);
  EXPECT_EQ(punit->activity_target, S_ROAD);
  EXPECT_EQ(punit->activity_count, 0);
  EXPECT_EQ(punit->connecting, 0);
  // Dirties the counter again for the variant without a target, which must also wipe the S_ROAD
  // target left by the call before.
  punit->activity_count = 3;
  unit_set_activity(punit, ACTIVITY_ROAD);
  EXPECT_EQ(punit->activity_target, 0);
  EXPECT_EQ(punit->activity_count, 0);

  // The settlers set to ACTIVITY_ROAD above are still on this tile and supply the match.
  EXPECT_TRUE(tile_has_unit_activity(ACTIVITY_ROAD, X, Y));
  EXPECT_FALSE(tile_has_unit_activity(ACTIVITY_MINE, X, Y));
  unit_set_activity_on(add_unit(1, U_WARRIORS, X, Y), ACTIVITY_PILLAGE, S_MINE);
  unit_set_activity_on(add_unit(1, U_WARRIORS, X, Y), ACTIVITY_PILLAGE, S_ROAD);
  // Has a target but is not pillaging, so S_FORTRESS must stay out of the result. Only the targets
  // of the two pillaging units are combined, giving S_MINE | S_ROAD.
  unit_set_activity_on(add_unit(1, U_WARRIORS, X, Y), ACTIVITY_FORTIFYING, S_FORTRESS);
  EXPECT_EQ(tile_pillage_in_progress(X, Y), S_MINE | S_ROAD);
}

}  // namespace
