// The unit ratings: of types, by their order of truncations, and of units,
// with veterans at 15 per hit point; and the defence measures of the server
// that the computer players call, so that a swapped pair of arguments
// shows.
#include <gtest/gtest.h>

#include <climits>

#include "aiops.h"
#include "airating.h"
#include "unit_rules_fixture.h"

namespace {

// Attack is strength x 10 (15 for a veteran) x hp x firepower / 30. Defence leaves firepower out
// and squares after dividing: in the second row 2 x 15 x 20 / 30 = 20, squared 400.
TEST(UnitRatings, AttackAndSquaredDefenceInIntegerSteps)
{
  world_reset();
  world_players(1);
  struct rating_case {
    int attack, defense, firepower, hp, veteran, attack_rating, defense_rating;
  } cases[] = {
    {1, 1, 1, 10, 0, 3, 9},             // 100 / 30 = 3, 3 squared
    {4, 2, 2, 20, 1, 80, 400},          // 2400 / 30; (600 / 30)^2
    {6, 4, 1, 7, 0, 14, 81},            // 420 / 30; (280 / 30 = 9)^2, not 87
    {1, 1, 1, 1, 1, 0, 0},              // 15 / 30 before any product
    {0, 0, 1, 10, 1, 0, 0},
    {1000000, 1000000, 1000, 1000, 1, INT_MAX, INT_MAX},  // beyond an int
  };
  unit *punit = world_add_unit(0, 201, 1, 1);
  // One unit serves every row, so each row has to set all five inputs or it would inherit the
  // previous row's. In the last row the defence before squaring is 500000000, which still fits an
  // int; its square does not and must clamp.
  for (const rating_case &c : cases) {
    unit_types[TEST_LAND_UNIT].attack = c.attack;
    unit_types[TEST_LAND_UNIT].defense = c.defense;
    unit_types[TEST_LAND_UNIT].firepower = c.firepower;
    punit->hp = c.hp;
    punit->veteran = c.veteran;
    EXPECT_EQ(unit_attack_rating_basic(punit), c.attack_rating) << c.attack;
    EXPECT_EQ(unit_defense_rating_basic(punit), c.defense_rating) << c.defense;
  }
  world_reset();
}

// An attack strength below the defence rates 0 as an attacker, as in the pikemen row (1 against
// 3), while equal strengths still count. Ignoring terrain triples the attack, 10 x 1 x 3 x 1 = 30
// to 90, and leaves the land defence at 45.
TEST(UnitRatings, TypeRatingsTruncateStepByStep)
{
  world_reset();
  struct type_case {
    const char *what;
    int move_type;
    unsigned flags;
    int hp, firepower, move_rate, attack, defense;
    int defence_rating, attack_rating;
  } cases[] = {
    // 10 x 1 x 3 x 2 = 60, land: 90; 10 x 1 x 3 x 4 = 120.
    {"land", LAND_MOVING, 0, 10, 1, 3, 4, 2, 90, 120},
    // 1 x 3 x 3 = 9, Pikemen 13, land 19 (not 9 x 2.25 = 20).
    {"pikemen", LAND_MOVING, flag_bit(F_PIKEMEN), 1, 1, 3, 1, 3, 19, 0},
    // The defence of a ship ignores its firepower; its attack does not.
    {"sea", SEA_MOVING, 0, 20, 2, 9, 3, 3, 180, 20 * 2 * 9 * 3},
    {"helicopter", HELI_MOVING, 0, 20, 2, 18, 1, 1, 120, 720},
    {"defends better", LAND_MOVING, 0, 10, 1, 3, 1, 2, 90, 0},
    {"ignores terrain", LAND_MOVING, flag_bit(F_IGTER), 10, 1, 3, 1, 1, 45, 90},
  };
  for (const type_case &c : cases) {
    unit_type &type = unit_types[TEST_LAND_UNIT];
    type.move_type = c.move_type;
    type.flags = c.flags;
    type.hitpoints = c.hp;
    type.firepower = c.firepower;
    type.move_rate = c.move_rate;
    type.attack = c.attack;
    type.defense = c.defense;
    // The second argument picks the side: 1 rates the type as a defender, 0 as an attacker.
    EXPECT_EQ(unit_type_rating(TEST_LAND_UNIT, 1), c.defence_rating) << c.what;
    EXPECT_EQ(unit_type_rating(TEST_LAND_UNIT, 0), c.attack_rating) << c.what;
    EXPECT_EQ(unit_type_attack_rating(TEST_LAND_UNIT), c.attack_rating) << c.what;
  }
  world_reset();
}

// One barring flag is enough to reject a type, and so is room for 8 passengers; 7 still passes.
TEST(UnitRatings, CombatCandidatesFightOnLand)
{
  world_reset();
  struct candidate_case {
    unsigned flags;
    int transport_cap;
    int candidate;
  } cases[] = {
    {0, 0, 1},
    {0, 7, 1},
    {0, 8, 0},
    {flag_bit(F_NONMIL), 0, 0},
    {flag_bit(F_MISSILE), 0, 0},
    {flag_bit(F_NO_LAND_ATTACK), 0, 0},
    {flag_bit(F_PIKEMEN) | flag_bit(F_IGTER), 0, 1},
  };
  for (const candidate_case &c : cases) {
    unit_types[TEST_LAND_UNIT].flags = c.flags;
    unit_types[TEST_LAND_UNIT].transport_cap = c.transport_cap;
    EXPECT_EQ(unit_type_is_combat_candidate(TEST_LAND_UNIT), c.candidate)
        << c.flags << " " << c.transport_cap;
  }
  world_reset();
}

class DefenceMeasures : public UnitRulesTest {};

// Both defenders share one tile and face the same attacker, so terrain cancels out and only their
// types can order the results.
TEST_F(DefenceMeasures, AStrongDefenderRatesAboveAWeakOneThroughEveryMeasure)
{
  tile_types[T_GRASSLAND].defense_bonus = 10;
  unit_types[U_WARRIORS].attack = 1;
  unit_types[U_WARRIORS].defense = 1;
  unit_types[U_PIKEMEN].defense = 2;
  unit *attacker = add_unit(1, U_WARRIORS, 4, 4);
  unit *weak = add_unit(0, U_WARRIORS, 5, 4);
  unit *strong = add_unit(0, U_PIKEMEN, 5, 4);
  diplstate_both(0, 1, DS_WAR);
  EXPECT_GT(unit_defence_total(attacker, strong), unit_defence_total(attacker, weak));
  // The attacking type comes first. With the pair swapped, warriors would be the defenders in both
  // calls.
  EXPECT_GT(unit_type_defence_against(U_WARRIORS, U_PIKEMEN, 5, 4),
            unit_type_defence_against(U_WARRIORS, U_WARRIORS, 5, 4));
  // The player passed is the attacker's owner, not the owner of the stack being searched.
  EXPECT_EQ(tile_best_defender(&game.players[1], attacker, 5, 4), strong);
}

}  // namespace
