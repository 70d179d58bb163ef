// The computer players' military units on a hand-made map of grassland
// with the sea in the east, every player at hard skill: the job each unit
// picks, the value of what it may do next door, and what a loaded boat
// leaves alone.
#include <gtest/gtest.h>

#include <vector>

#include "advmilitary.h"
#include "ai_units_fixture.h"
#include "airating.h"
#include "aiunit.h"
#include "barbarian.h"
#include "unitmove.h"

namespace {

// Columns from here on are ocean.
constexpr int SEA_X = 20;

class MilitaryUnits : public AiUnitsTest {
protected:
  void world_rules_set() override
  {
    AiUnitsTest::world_rules_set();
    // A renewed world numbers the fixture's cities and units from 101
    // again: keep them clear of the ids the server issues.
    next_id = 30000;
    tile_types[T_GRASSLAND].defense_bonus = 10;
    tile_types[T_OCEAN].defense_bonus = 10;
    tile_types[T_OCEAN].movement_cost = 1;
    ocean(SEA_X, 0, XSIZE - 1, YSIZE - 1);
    for (int p = 1; p < game.nplayers; p++) {
      game.players[p].ai.control = 1;
      ai_skill_set(&game.players[p], HARD);
    }
    diplstate_both(0, 1, DS_WAR);
    diplstate_both(0, 2, DS_WAR);
    diplstate_both(1, 2, DS_WAR);
    unit_types[U_WARRIORS].attack = 1;
    unit_types[U_WARRIORS].defense = 1;
    unit_types[U_PIKEMEN].attack = 1;
    unit_types[U_PIKEMEN].defense = 2;
    unit_types[U_MUSKETEERS].defense = 3;
    unit_types[U_TRIREME].attack = 4;
    unit_types[U_TRIREME].defense = 1;
  }

  static player *ann() { return &game.players[0]; }

  // A unit of another player that only stands there (no vision to keep).
  unit *enemy(int owner, int type, int x, int y) { return add_unit(owner, type, x, y); }
};

TEST_F(MilitaryUnits, ALoneUnitInAnOwnCityNotItsHomeBecomesItsGarrison)
{
  city *home = make_city(0, 5, 8, 2, "Home");
  city *town = make_city(0, 10, 8, 2, "Town");
  unit *punit = spawn(0, U_WARRIORS, 10, 8, home->id);
  military_job_choose(ann(), punit);
  EXPECT_EQ(punit->homecity, town->id);
  EXPECT_EQ(punit->ai.role, AI_DEFEND_HOME);
  EXPECT_EQ(genlist_count(&home->supported_units), 0);
  EXPECT_EQ(genlist_count(&town->supported_units), 1);
  // Its turn: it stays and fortifies.
  military_unit_step(ann(), punit);
  EXPECT_EQ(punit->x, 10);
  EXPECT_EQ(punit->y, 8);
  EXPECT_EQ(punit->activity, ACTIVITY_FORTIFYING);

  // With another military unit there the city is guarded already.
  unit *visitor = spawn(0, U_WARRIORS, 5, 8, town->id);
  spawn(0, U_WARRIORS, 5, 8, town->id);
  EXPECT_EQ(unit_rehome_to_empty_city(ann(), visitor), 0);
  EXPECT_EQ(visitor->homecity, town->id);
}

TEST_F(MilitaryUnits, BarbariansPillageOnlyAsLandBarbarians)
{
  const struct {
    const char *name;
    int kind;
    bool road;
    int role;
  } cases[] = {
    {"a land barbarian on a road", LAND_BARBARIAN, true, AI_PILLAGE},
    {"a sea barbarian on a road", SEA_BARBARIAN, true, AI_ATTACK},
    {"a land barbarian off the roads", LAND_BARBARIAN, false, AI_ATTACK},
  };
  for (const auto &c : cases) {
    world_renew();
    player *barbarian = &game.players[2];
    barbarian->ai.is_barbarian = c.kind;
    if (c.road) {
      tile_add_specials(8, 8, S_ROAD);
    }
    unit *punit = spawn(2, U_WARRIORS, 8, 8);
    military_job_choose(barbarian, punit);
    EXPECT_EQ(punit->ai.role, c.role) << c.name;
  }
}

TEST_F(MilitaryUnits, AnExistingChargeIsKeptWhileItNeedsTheGuard)
{
  const struct {
    const char *name;
    int charge_type;   // -1: a city is the charge
    int city_urgency;
    bool kept;
  } cases[] = {
    {"a weaker unit that wants a guard", U_SETTLERS, 0, true},
    {"a stronger unit", U_MUSKETEERS, 0, false},
    {"a city in danger", -1, 1, true},
    {"a city out of danger", -1, 0, false},
  };
  for (const auto &c : cases) {
    world_renew();
    unit *punit = spawn(0, U_PIKEMEN, 8, 8);
    if (c.charge_type >= 0) {
      unit *charge = spawn(0, c.charge_type, 9, 8);
      charge->ai.bodyguard = punit->id;
      punit->ai.charge = charge->id;
    } else {
      city *pcity = make_city(0, 12, 8, 2);
      pcity->ai.urgency = c.city_urgency;
      pcity->ai.city_danger = 1000;
      punit->ai.charge = pcity->id;
    }
    int charge_id = punit->ai.charge;
    military_job_choose(ann(), punit);
    EXPECT_EQ(punit->ai.role == AI_ESCORT, c.kept) << c.name;
    EXPECT_EQ(punit->ai.charge, c.kept ? charge_id : 0) << c.name;
  }
}

TEST_F(MilitaryUnits, AdjacentActionsWithoutAFightHaveFixedValues)
{
  const struct {
    const char *name;
    int barbarian; // 0: none, else the owner's kind
    bool city;     // an empty city of the enemy
    bool hut;
    bool road;
    int role;
    int value;
  } cases[] = {
    {"an empty enemy city", 0, true, false, false, AI_NONE, 99999},
    {"a hut", 0, false, true, false, AI_NONE, 99998},
    {"a hut is no errand for a guard", 0, false, true, false, AI_ESCORT, 0},
    {"a barbarian leaves huts alone", LAND_BARBARIAN, false, true, false, AI_NONE, 0},
    {"a land barbarian's pillage", LAND_BARBARIAN, false, false, true, AI_NONE, 1},
    {"a sea barbarian does not pillage", SEA_BARBARIAN, false, false, true, AI_NONE, 0},
  };
  for (const auto &c : cases) {
    world_renew();
    int owner = c.barbarian ? 2 : 0;
    game.players[2].ai.is_barbarian = c.barbarian;
    if (c.city) {
      make_city(1, 9, 8, 2);
    }
    if (c.hut) {
      tile_add_specials(9, 8, S_HUT);
    }
    if (c.road) {
      tile_add_specials(9, 8, S_ROAD);
    }
    unit *punit = spawn(owner, U_WARRIORS, 8, 8);
    punit->ai.role = c.role;
    int x = -1;
    int y = -1;
    EXPECT_EQ(unit_adjacent_target(&game.players[owner], punit, &x, &y), c.value) << c.name;
    bool next_door = x == 9 && y == 8;
    EXPECT_EQ(next_door, c.value > 0) << c.name;
  }
}

TEST_F(MilitaryUnits, ATransportCarryingLandUnitsNeverAttacks)
{
  for (bool loaded : {false, true}) {
    world_renew();
    unit *boat = spawn(0, U_TRIREME, SEA_X + 2, 8);
    enemy(1, U_TRIREME, SEA_X + 3, 8);
    if (loaded) {
      unit *passenger = spawn(0, U_WARRIORS, SEA_X + 2, 8);
      passenger->transported_by = boat->id;
    }
    int x = -1;
    int y = -1;
    int value = unit_adjacent_target(ann(), boat, &x, &y);
    if (loaded) {
      EXPECT_EQ(value, 0);
      EXPECT_EQ(x, SEA_X + 2);
    } else {
      EXPECT_GT(value, 0);
      EXPECT_EQ(x, SEA_X + 3);
    }
    EXPECT_EQ(y, 8);
  }
}

TEST_F(MilitaryUnits, AnAttackerMarchesOnTheEnemyCityAndTakesItWhenEmpty)
{
  unit_types[U_WARRIORS].attack = 2;
  city *target = city_at(1, 12, 8, 2, "Target");
  int target_id = target->id;
  unit *punit = spawn(0, U_WARRIORS, 8, 8);
  int x = -1;
  int y = -1;
  EXPECT_GT(unit_attack_target_find(ann(), punit, &x, &y), 0);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 8);
  // One step a turn until next door, then the empty city falls.
  int id = punit->id;
  for (int turn = 0; turn < 4 && (punit = unit_lookup_id(id)); turn++) {
    punit->moves_left = unit_types[U_WARRIORS].move_rate;
    military_unit_step(ann(), punit);
  }
  EXPECT_EQ(city_lookup_id(target_id), nullptr);
  city *taken = tile_city_at(12, 8);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->owner, 0);
}

}  // namespace

// The marks a search leaves on the other players' cities follow the own
// units from one search to the next: each foreign city holds what its own
// square scan would give and what the attackers around mark, never what
// an earlier search left, and the player's own cities keep theirs.
TEST_F(MilitaryUnits, TheTargetMarksFollowTheOwnUnitsFromSearchToSearch)
{
  unit_types[U_WARRIORS].attack = 2;
  city *target = city_at(1, 12, 8, 2, "Target");
  city *far = city_at(2, 4, 3, 1, "Far");
  city *own = city_at(0, 8, 12, 1, "Own");
  own->ai.attack_near = 1234;
  own->ai.invasion = 3;
  unit *searcher = spawn(0, U_WARRIORS, 11, 7);
  unit *west = spawn(0, U_WARRIORS, 11, 8);
  unit *south = spawn(0, U_WARRIORS, 13, 9);
  spawn(0, U_WARRIORS, 8, 11);
  auto search_marks = [&](const char *when) {
    SCOPED_TRACE(when);
    int x;
    int y;
    unit_attack_target_find(ann(), searcher, &x, &y);
    for (city *pcity : {target, far}) {
      int near = pcity->ai.attack_near;
      int cost = pcity->ai.attack_cost_near;
      city_attack_stack_store(pcity, searcher);
      EXPECT_EQ(near, pcity->ai.attack_near) << pcity->name;
      EXPECT_EQ(cost, pcity->ai.attack_cost_near) << pcity->name;
    }
    EXPECT_EQ(own->ai.attack_near, 1234);
    EXPECT_EQ(own->ai.invasion, 3);
    EXPECT_EQ(far->ai.attack_near, 0);
    EXPECT_EQ(far->ai.invasion, 0);
  };
  int rating = unit_attack_rating_basic(west);
  ASSERT_GT(rating, 0);

  search_marks("two attackers next to the target");
  EXPECT_EQ(target->ai.attack_near, 2 * rating);
  EXPECT_EQ(target->ai.invasion, 1);

  unit_wipe(west);
  search_marks("one of them gone");
  EXPECT_EQ(target->ai.attack_near, rating);
  EXPECT_EQ(target->ai.invasion, 1);

  // Three squares off the target: out of its square and out of the
  // attacker's own radius (its moves / 3).
  ASSERT_LT(unit_types[U_WARRIORS].move_rate / 3, 3);
  south->moves_left = unit_types[U_WARRIORS].move_rate;
  unit_move_attempt(ann(), south, 14, 10, false);
  south->moves_left = unit_types[U_WARRIORS].move_rate;
  unit_move_attempt(ann(), south, 15, 11, false);
  ASSERT_EQ(south->x, 15);
  search_marks("the other moved away");
  EXPECT_EQ(target->ai.attack_near, 0);
  EXPECT_EQ(target->ai.invasion, 0);
}

// The search reuses a boat's sea table while nothing it depends on has
// changed: the table it leaves is always the one the boat's own search
// gives, also after the sea is cut in two.
TEST_F(MilitaryUnits, TheBoatsSeaTableIsAlwaysTheBoatsOwnSearch)
{
  unit_types[U_WARRIORS].attack = 2;
  city_at(1, SEA_X + 20, 8, 2, "Beyond");
  unit *soldier = spawn(0, U_WARRIORS, SEA_X - 1, 8);
  unit *boat = spawn(0, U_TRIREME, SEA_X, 8);
  auto sea_table = [] {
    std::vector<unsigned char> costs;
    for (int x = 0; x < map.xsize; x++) {
      costs.insert(costs.end(), warmap.seacost[x], warmap.seacost[x] + map.ysize);
    }
    return costs;
  };
  auto search_leaves_boats_table = [&](const char *when) {
    SCOPED_TRACE(when);
    int x;
    int y;
    unit_attack_target_find(ann(), soldier, &x, &y);
    std::vector<unsigned char> left = sea_table();
    warmap_sea_from_boat(boat);
    EXPECT_TRUE(left == sea_table());
    return left;
  };
  std::vector<unsigned char> open_sea = search_leaves_boats_table("first search");
  EXPECT_LT(warmap.seacost[SEA_X + 10][8], WARMAP_UNREACHED);
  EXPECT_TRUE(open_sea == search_leaves_boats_table("the same again"));

  for (int y = 0; y < YSIZE; y++) {
    tile_set_terrain(SEA_X + 5, y, T_GRASSLAND);
  }
  map_compute_step_costs();
  std::vector<unsigned char> cut = search_leaves_boats_table("the sea cut in two");
  EXPECT_FALSE(cut == open_sea);
  EXPECT_EQ(warmap.seacost[SEA_X + 10][8], WARMAP_UNREACHED);
}
