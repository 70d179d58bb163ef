// A small rule table for the unit tests: a map of grassland, the advances
// that carry the tech flags, and a few unit types with the flags and roles
// the unit rules test.
#pragma once

#include <cstring>

#include "government.h"
#include "improvement.h"
#include "tech.h"
#include "test_log_capture.h"
#include "test_world.h"

// The values index both advances[] and the rows in advances_reset, so an advance added here needs
// its row at the same position there.
enum test_advance {
  T_NONE, T_BRIDGE, T_RAIL, T_FORT, T_FARM, T_AIR, T_BOAT, T_BOAT2, T_FEUDAL, T_GUNPOWDER,
  NUM_TEST_ADVANCES,
};

// The values index test_type_rows and unit_types[]. The table's size is fixed by NUM_TEST_TYPES,
// so a forgotten row at the end would still compile, as a zeroed row with a null name.
enum test_unit_type {
  U_SETTLERS, U_WARRIORS, U_PIKEMEN, U_MUSKETEERS, U_ENGINEERS, U_TRIREME, U_CARRIER,
  U_FIGHTER, U_MISSILE, U_SUBMARINE, U_DIPLOMAT, U_SPY, U_CARAVAN, U_PARATROOPERS,
  U_NUCLEAR, U_GONE, U_HELI, U_LAND_TRANSPORT, NUM_TEST_TYPES,
};

// One row of the type table. The rows are initialised by position, so reordering these fields
// would put numbers into the wrong ones; values shared by all test types are set in
// unit_types_reset instead.
struct test_type_row {
  const char *name;
  int move_type;
  unsigned flags;
  int move_rate;
  int build_cost;
  int tech_req;
  int transport_cap;
  int fuel;
};

// Turns a flag number into its mask, for example 3 into 8. The number must be smaller than the bit
// width of unsigned.
constexpr unsigned flag_bit(int flag)
{
  return 1u << flag;
}

// Rows stand in the order of test_unit_type. "Gone" has the settlers flag like Settlers and
// Engineers, but asks for A_LAST, which is a bound and not an advance.
inline const test_type_row test_type_rows[NUM_TEST_TYPES] = {
  {"Settlers", LAND_MOVING, flag_bit(F_SETTLERS) | flag_bit(F_NONMIL) | flag_bit(F_CITIES), 3, 30, T_NONE, 0, 0},
  {"Warriors", LAND_MOVING, 0, 3, 10, T_NONE, 0, 0},
  {"Pikemen", LAND_MOVING, flag_bit(F_PIKEMEN), 3, 20, T_FEUDAL, 0, 0},
  {"Musketeers", LAND_MOVING, 0, 3, 30, T_GUNPOWDER, 0, 0},
  {"Engineers", LAND_MOVING,
   flag_bit(F_SETTLERS) | flag_bit(F_NONMIL) | flag_bit(F_TRANSFORM) | flag_bit(F_AIRBASE), 6, 40, T_NONE, 0, 0},
  {"Trireme", SEA_MOVING, flag_bit(F_TRIREME), 9, 40, T_NONE, 2, 0},
  {"Carrier", SEA_MOVING, flag_bit(F_CARRIER), 15, 160, T_NONE, 4, 0},
  {"Fighter", AIR_MOVING, flag_bit(F_FIGHTER), 30, 60, T_NONE, 0, 1},
  {"Cruise Missile", AIR_MOVING, flag_bit(F_MISSILE) | flag_bit(F_ONEATTACK), 36, 60, T_NONE, 0, 1},
  {"Submarine", SEA_MOVING, flag_bit(F_MISSILE_CARRIER) | flag_bit(F_PARTIAL_INVIS), 9, 60, T_NONE, 8, 0},
  {"Diplomat", LAND_MOVING, flag_bit(F_DIPLOMAT) | flag_bit(F_NONMIL), 6, 30, T_NONE, 0, 0},
  {"Spy", LAND_MOVING, flag_bit(F_DIPLOMAT) | flag_bit(F_SPY) | flag_bit(F_NONMIL), 9, 30, T_NONE, 0, 0},
  {"Caravan", LAND_MOVING, flag_bit(F_CARAVAN) | flag_bit(F_NONMIL), 3, 50, T_NONE, 0, 0},
  {"Paratroopers", LAND_MOVING, flag_bit(F_PARATROOPERS), 3, 60, T_NONE, 0, 0},
  {"Nuclear", AIR_MOVING, flag_bit(F_NUCLEAR) | flag_bit(F_MISSILE), 48, 160, T_NONE, 0, 1},
  {"Gone", LAND_MOVING, flag_bit(F_SETTLERS), 3, 10, A_LAST, 0, 0},
  {"Helicopter", HELI_MOVING, 0, 18, 100, T_NONE, 0, 0},
  {"Land Transport", LAND_MOVING, 0, 3, 50, T_NONE, 2, 0},
};

// Rebuilds the global rule tables and the world before each test. The helpers write into those
// same globals, so whatever a test changes lasts until the next rules_reset.
class UnitRulesTest : public LogCaptureTest {
public:
  // Units and cities draw from this one counter, so the ids handed out between two resets are
  // distinct across both kinds.
  int next_id = 101;
  // The size of the map that rules_reset makes.
  int world_xsize = 10;
  // wonder_give places its city in row 7, so a test that uses it needs at least 8 rows.
  int world_ysize = 8;

  void SetUp() override
  {
    LogCaptureTest::SetUp();
    rules_reset();
  }

  // Everything back to the fixture's tables; tests with a table of cases
  // call it before each case.
  void rules_reset()
  {
    // Has to come first: it blanks the terrain types and installs its own two unit types and a
    // single advance, which the steps below replace.
    world_reset(world_xsize, world_ysize, T_GRASSLAND);
    world_players(3);
    next_id = 101;
    advances_reset();
    unit_types_reset();
    for (impr_type &type : impr_types) {
      type = impr_type{};
      type.tech_req = A_LAST;
    }
    // A result equal to the terrain itself, as for irrigated grassland or mined hills, keeps the
    // terrain type, while mining grassland names a different one, forest.
    tile_type &grass = tile_types[T_GRASSLAND];
    grass.road_time = 2;
    grass.irrigation_result = T_GRASSLAND;
    grass.mining_result = T_FOREST;
    tile_types[T_HILLS].road_time = 4;
    tile_types[T_HILLS].mining_result = T_HILLS;
    tile_types[T_RIVER].road_time = 2;
    tile_types[T_OCEAN].transform_result = T_SWAMP;
    terrain_rules.may_road = 1;
    terrain_rules.may_irrigate = 1;
    terrain_rules.may_mine = 1;
    terrain_rules.may_transform = 1;
    game.pillage_select = 0;
    // Comes last so that the cache is built from the finished tables and not from those of the
    // case before.
    role_cache_rebuild();
  }

  void advances_reset()
  {
    const struct {
      const char *name;
      int flag; // -1: none
    } rows[NUM_TEST_ADVANCES] = {
      {"None", -1}, {"Bridge Building", TF_BRIDGE}, {"Railroad", TF_RAILROAD},
      {"Construction", TF_FORTRESS}, {"Refrigeration", TF_FARMLAND}, {"Radio", TF_AIRBASE},
      {"Magnetism", TF_BOAT_FAST}, {"Nuclear Power", TF_BOAT_FAST}, {"Feudalism", -1},
      {"Gunpowder", -1},
    };
    for (int tech = 0; tech < NUM_TEST_ADVANCES; tech++) {
      advances[tech] = advance{};
      safe_strcpy_array(advances[tech].name, rows[tech].name);
      // A row with -1 gets no flags, as shifting by a negative count is undefined; the other rows
      // get a single bit.
      advances[tech].flags = rows[tech].flag < 0 ? 0 : 1 << rows[tech].flag;
    }
    game.num_tech_types = NUM_TEST_ADVANCES;
    // Covers every player slot and not just the three in play, so a test can raise the player
    // count and still find T_NONE known and the rest unknown.
    for (player &slot : game.players) {
      memset(slot.invs, TECH_UNKNOWN, sizeof(slot.invs));
      slot.invs[T_NONE] = TECH_KNOWN;
    }
  }

  void unit_types_reset()
  {
    for (int type = 0; type < NUM_TEST_TYPES; type++) {
      const test_type_row &row = test_type_rows[type];
      unit_type &entry = unit_types[type];
      entry = unit_type{};
      safe_strcpy_array(entry.name, row.name);
      entry.move_type = row.move_type;
      entry.flags = row.flags;
      entry.move_rate = row.move_rate;
      entry.build_cost = row.build_cost;
      entry.tech_req = row.tech_req;
      entry.transport_cap = row.transport_cap;
      entry.fuel = row.fuel;
      entry.hitpoints = 10;
      entry.firepower = 1;
      // -1 stands for no successor; the zero left by the clearing above would name U_SETTLERS.
      entry.obsolete_by = -1;
      entry.paratroopers_mr_req = 3;
    }
    // Builds the chain Warriors, Pikemen, Musketeers. The last two require T_FEUDAL and
    // T_GUNPOWDER, so a test can open the steps one at a time with know().
    unit_types[U_WARRIORS].obsolete_by = U_PIKEMEN;
    unit_types[U_PIKEMEN].obsolete_by = U_MUSKETEERS;
    game.num_unit_types = NUM_TEST_TYPES;
  }

  // world_add_unit hands back a zeroed record without hitpoints or moves, so both are filled up
  // from the type here: a Trireme starts with 10 and 9.
  unit *add_unit(int owner, int type, int x, int y)
  {
    unit *punit = world_add_unit(owner, next_id++, x, y, type);
    punit->hp = unit_types[type].hitpoints;
    punit->moves_left = unit_types[type].move_rate;
    return punit;
  }

  city *add_city(int owner, int x, int y, const char *name = "Town")
  {
    return world_add_city(owner, next_id++, x, y, name);
  }

  // Marks this one advance only; nothing it might depend on is granted with it.
  static void know(int player_no, int tech)
  {
    game.players[player_no].invs[tech] = TECH_KNOWN;
  }

  // Each player keeps its own record of the relation, so both are written to keep the two sides in
  // agreement.
  static void diplstate_both(int p1, int p2, int type)
  {
    game.players[p1].diplstates[p2].type = type;
    game.players[p2].diplstates[p1].type = type;
  }

  // A wonder held in a city of the player.
  void wonder_give(int player_no, int wonder, int variant = 0)
  {
    // rules_reset leaves each improvement asking for A_LAST, so the wonder's own rules are changed
    // along with its placement.
    impr_types[wonder].tech_req = T_NONE;
    impr_types[wonder].is_wonder = 1;
    impr_types[wonder].variant = variant;
    city *holder = add_city(player_no, 0, 7, "Wonder");
    // The city's own mark and the game-wide table of wonder cities have to name the same holder.
    holder->improvements[wonder] = 1;
    game.wonder_city_ids[wonder] = holder->id;
  }
};
