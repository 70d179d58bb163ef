// The danger to a computer player's city and its garrison, on hand-made
// maps: another player's units and the units its cities finish this turn,
// their strength against the city, their distance in move thirds, the
// discounted sums and the wants of the defensive buildings.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "advmilitary.h"
#include "aicity.h"
#include "ai_city_fixture.h"

namespace {

using texts = std::vector<std::string>;

constexpr int CITY_X = 10;
constexpr int CITY_Y = 6;

class Danger : public AiCityTest {
protected:
  void SetUp() override
  {
    AiCityTest::SetUp();
    types_arm();
  }

  void case_reset()
  {
    AiCityTest::case_reset();
    types_arm();
  }

  static void types_arm()
  {
    unit_types[U_WARRIORS].attack = 1;
    unit_types[U_WARRIORS].defense = 1;
    unit_types[U_MUSKETEERS].defense = 3;
    unit_types[U_TRIREME].defense = 1;
    unit_types[U_SUBMARINE].attack = 3;
    unit_types[U_FIGHTER].attack = 4;
    unit_types[U_MISSILE].attack = 6;
  }

  city *home(int size = 3)
  {
    return make_city(0, CITY_X, CITY_Y, size);
  }

  static void wants_set(city *pcity, int want)
  {
    for (int id : {B_CITY_WALLS, B_COAST_DEFENSE, B_AIR_DEFENSE, B_MISSILE_DEFENSE}) {
      pcity->ai.improvement_want[id] = want;
    }
  }

  static std::vector<int> defence_wants(const city *pcity)
  {
    const int *want = pcity->ai.improvement_want;
    return {want[B_CITY_WALLS], want[B_COAST_DEFENSE], want[B_AIR_DEFENSE],
            want[B_MISSILE_DEFENSE]};
  }

  static std::vector<int> danger_fields(const city *pcity)
  {
    return {pcity->ai.city_danger, pcity->ai.urgency, pcity->ai.grave_danger,
            pcity->ai.wall_value, pcity->ai.diplomat_threat};
  }
};

TEST_F(Danger, NoOtherPlayersUnitMeansNoDangerAndWantsUnchanged)
{
  city *pcity = home();
  wants_set(pcity, 40);
  add_unit(0, U_WARRIORS, CITY_X + 1, CITY_Y);  // the owner's own
  EXPECT_EQ(city_danger_assess(pcity), 0);
  EXPECT_EQ(danger_fields(pcity), (std::vector<int>{0, 0, 0, 90, 0}));
  EXPECT_EQ(defence_wants(pcity), (std::vector<int>{40, 40, 40, 40}));
}

// An attacker that moves over all terrain at one move a turn: its distance
// is its step distance in thirds, so the edges of three moves and one move
// can be hit exactly.
TEST_F(Danger, UrgencyCountsThreatsWithinThreeMovesAndGraveDangerWithinOne)
{
  struct distance_case {
    int steps;
    std::vector<int> fields; // danger, urgency, grave, wall value, diplomat
  } cases[] = {
    // h = 10 x 10 / 30 = 3, squared 9; after 3 turns of moves 2 x 9 / 8
    // = 2 remains: (2 x 12 + 6) / 12.
    {9, {2, 1, 0, 90, 0}},
    // The third left after them: 4 / 5 of it, (2 x 48 + 30) / 60.
    {10, {2, 0, 0, 90, 0}},
    // One turn: 18 / 2 = 9, (9 x 12 + 6) / 12 = 9; urgency 1 + 10.
    {3, {9, 11, 1, 90, 0}},
  };
  for (const distance_case &c : cases) {
    case_reset();
    unit_types[U_WARRIORS].flags |= flag_bit(F_IGTER);
    city *pcity = home();
    add_unit(1, U_WARRIORS, CITY_X + c.steps, CITY_Y);
    city_danger_assess(pcity);
    EXPECT_EQ(danger_fields(pcity), c.fields) << c.steps << " steps";
  }
}

TEST_F(Danger, ASeaUnitNearAnInlandCityAddsNothing)
{
  ocean(CITY_X + 2, 0, CITY_X + 4, MAP_YSIZE - 1);
  city *pcity = home();
  wants_set(pcity, 40);
  add_unit(1, U_SUBMARINE, CITY_X + 2, CITY_Y);
  EXPECT_EQ(enemy_unit_strength_vs_city(pcity, unit_list_item_at(&game.players[1].units, 0)),
            0);
  EXPECT_EQ(city_danger_assess(pcity), 0);
  EXPECT_EQ(danger_fields(pcity), (std::vector<int>{0, 0, 0, 90, 0}));
  EXPECT_EQ(defence_wants(pcity), (std::vector<int>{40, 40, 40, 40}));
}

TEST_F(Danger, TheAttackStrengthOfAUnitAgainstTheCity)
{
  struct strength_case {
    const char *what;
    int type;
    bool veteran;
    int building; // B_LAST: none
    int strength;
  } cases[] = {
    {"warriors", U_WARRIORS, false, B_LAST, 100 / 30},
    {"veteran warriors", U_WARRIORS, true, B_LAST, 150 / 30},
    {"a submarine at a coast", U_SUBMARINE, false, B_LAST, 300 / 30},
    {"a submarine against coastal defence", U_SUBMARINE, false, B_COAST_DEFENSE, 150 / 30},
    {"a fighter", U_FIGHTER, false, B_LAST, 400 / 30},
    {"a fighter against a SAM battery", U_FIGHTER, false, B_AIR_DEFENSE, 400 / 60},
    {"a unit that cannot attack land", U_GONE, false, B_LAST, 0},
  };
  for (const strength_case &c : cases) {
    case_reset();
    types_arm();
    unit_types[U_GONE].attack = 5;
    unit_types[U_GONE].flags = flag_bit(F_NO_LAND_ATTACK);
    ocean(CITY_X + 1, 0, CITY_X + 3, MAP_YSIZE - 1);
    city *pcity = home();
    if (c.building != B_LAST) {
      pcity->improvements[c.building] = 1;
    }
    unit *punit = add_unit(1, c.type, CITY_X + 2, CITY_Y);
    punit->veteran = c.veteran;
    EXPECT_EQ(enemy_unit_strength_vs_city(pcity, punit), c.strength) << c.what;
  }
}

TEST_F(Danger, TheDiplomatThreatDependsOnAnOwnDiplomatInside)
{
  struct diplomat_case {
    const char *what;
    int steps;       // a diplomat of 2 moves, 3 thirds a step on the warmap
    bool own_inside;
    int threat;
  } cases[] = {
    {"two moves away", 4, false, 1},
    {"two moves away, one of ours inside", 4, true, 0},
    {"beyond two moves", 5, false, 0},
  };
  for (const diplomat_case &c : cases) {
    case_reset();
    city *pcity = home();
    if (c.own_inside) {
      add_unit(0, U_DIPLOMAT, CITY_X, CITY_Y);
    }
    add_unit(1, U_DIPLOMAT, CITY_X + c.steps, CITY_Y);
    city_danger_assess(pcity);
    EXPECT_EQ(pcity->ai.diplomat_threat, c.threat) << c.what;
  }
}

// Every kind of attack against a coastal city without a military unit:
// each defensive building with a want and a threat of its kind is wanted
// at the urgency + 100; one without a want stays as it was.
TEST_F(Danger, WithoutADefenderEachWantedDefenceIsWantedAtUrgencyPlusAHundred)
{
  ocean(CITY_X + 1, 0, CITY_X + 4, MAP_YSIZE - 1);
  city *pcity = home();
  add_unit(0, U_SETTLERS, CITY_X, CITY_Y);  // no defender
  wants_set(pcity, 1);
  pcity->ai.improvement_want[B_MISSILE_DEFENSE] = 0;
  add_unit(1, U_WARRIORS, CITY_X - 1, CITY_Y);
  add_unit(1, U_SUBMARINE, CITY_X + 1, CITY_Y);
  add_unit(1, U_MISSILE, CITY_X + 2, CITY_Y + 1);
  int urgency = city_danger_assess(pcity);
  // Warriors and submarine within one move (the missile carries nobody).
  EXPECT_EQ(urgency, 1 + 10);
  EXPECT_EQ(pcity->ai.grave_danger, 1);
  EXPECT_EQ(defence_wants(pcity), (std::vector<int>{111, 111, 111, 0}));
  // The submarine (160) and the missile (711) ignore walls, the warriors
  // (9) do not: (90 x 880 - 80 x 871) / 880.
  EXPECT_EQ(pcity->ai.city_danger, 880);
  EXPECT_EQ(pcity->ai.wall_value, 10);
}

TEST_F(Danger, TheWallsWantFollowsTheThreatAgainstTheGarrison)
{
  struct walls_case {
    const char *what;
    int attackers;  // warriors next to the city
    int defenders;  // musketeers inside
    int want;
  } cases[] = {
    // Each warrior adds 9 x 3 / 3 = 9; one musketeer defends 15 x 15.
    {"the garrison holds", 1, 1, 9 * 100 / 225},
    {"more than the garrison", 27, 1, 243 * 100 / 225},
    // Beyond twice the garrison: the urgency (51 + 10) + 200.
    {"more than twice the garrison", 51, 1, 61 + 200},
  };
  for (const walls_case &c : cases) {
    case_reset();
    types_arm();
    city *pcity = home();
    pcity->ai.improvement_want[B_CITY_WALLS] = 40;
    for (int i = 0; i < c.defenders; i++) {
      add_unit(0, U_MUSKETEERS, CITY_X, CITY_Y);
    }
    for (int i = 0; i < c.attackers; i++) {
      add_unit(1, U_WARRIORS, CITY_X - 1, CITY_Y);
    }
    city_danger_assess(pcity);
    EXPECT_EQ(pcity->ai.improvement_want[B_CITY_WALLS], c.want) << c.what;
  }
}

TEST_F(Danger, AUnitACityOfAnotherPlayerFinishesThisTurnIsAThreat)
{
  city *pcity = home();
  city *enemy = make_city(1, CITY_X + 3, CITY_Y, 3, "Enemy");
  unit_build_set(enemy, U_WARRIORS);
  enemy->shield_stock = 10;  // all of its cost
  city_recompute(enemy);
  city_danger_assess(pcity);
  // Three squares away: urgency 1, and 9 thirds exceed one move.
  EXPECT_EQ(pcity->ai.urgency, 1);
  EXPECT_GT(pcity->ai.city_danger, 0);

  enemy->shield_stock = 0;
  city_recompute(enemy);
  city_danger_assess(pcity);
  EXPECT_EQ(pcity->ai.urgency, 0);
}

// The assessments of one pass share one reading of the other players'
// units and productions: each city's danger comes out as assessed alone,
// and the next pass reads the units again.
TEST_F(Danger, APassSharesOneReadingOfTheUnitsAndTheNextReadsThemAgain)
{
  city *cities[] = {home(), make_city(0, CITY_X + 10, CITY_Y, 3, "Second")};
  city *enemy = make_city(1, CITY_X + 4, CITY_Y + 3, 3, "Enemy");
  unit_build_set(enemy, U_WARRIORS);
  enemy->shield_stock = 10;
  city_recompute(enemy);
  unit *far = add_unit(1, U_WARRIORS, CITY_X + 6, CITY_Y);
  add_unit(2, U_FIGHTER, CITY_X - 3, CITY_Y + 1);
  add_unit(2, U_DIPLOMAT, CITY_X + 11, CITY_Y + 1);
  auto fields = [&](bool in_pass) {
    std::vector<std::vector<int>> all;
    std::optional<advice_pass> pass;
    if (in_pass) {
      pass.emplace();
    }
    for (city *pcity : cities) {
      city_danger_assess(pcity);
      all.push_back(danger_fields(pcity));
    }
    return all;
  };
  std::vector<std::vector<int>> alone = fields(false);
  EXPECT_GT(alone[0][0], 0);
  EXPECT_GT(alone[1][0], 0);
  EXPECT_EQ(fields(true), alone);

  // Between passes the far warrior came next to the first city.
  far->hp = 1;
  add_unit(1, U_WARRIORS, CITY_X + 1, CITY_Y);
  std::vector<std::vector<int>> in_pass = fields(true);
  std::vector<std::vector<int>> moved = fields(false);
  EXPECT_NE(moved, alone);
  EXPECT_EQ(in_pass, moved);
}

TEST_F(Danger, HorsemenAreHalvedByPikemenOrMakeThePikemenWanted)
{
  unit_types[U_WARRIORS].flags |= flag_bit(F_HORSE);
  unit_types[U_WARRIORS].attack = 10;
  city *pcity = home();
  add_unit(1, U_WARRIORS, CITY_X - 1, CITY_Y);
  city_danger_assess(pcity);
  // h = 1000 / 30 = 33; 3 x 33 / (2 x 3) = 16 for the pikemen's advance.
  EXPECT_EQ(ai_player()->ai.tech_want[T_FEUDAL], 16);
  int unguarded = pcity->ai.city_danger;

  add_unit(0, U_PIKEMEN, CITY_X, CITY_Y);
  city_danger_assess(pcity);
  EXPECT_EQ(ai_player()->ai.tech_want[T_FEUDAL], 16);
  // 16 x 16 against 33 x 33: the danger falls to about a quarter.
  EXPECT_EQ(pcity->ai.city_danger, unguarded * 256 / 1089);
}

// A move rate below one whole move would stop the discount's thirds at 0;
// a rate of 0 adds no discounted term at all.
TEST_F(Danger, SlowThreatsAreDiscountedWithoutHanging)
{
  city *pcity = home();
  unit_types[U_WARRIORS].flags |= flag_bit(F_IGTER);
  unit_types[U_WARRIORS].move_rate = 1;
  add_unit(1, U_WARRIORS, CITY_X + 2, CITY_Y);
  city_danger_assess(pcity);
  EXPECT_GT(pcity->ai.city_danger, 0);

  unit_types[U_WARRIORS].move_rate = 0;
  city_danger_assess(pcity);
  EXPECT_EQ(pcity->ai.city_danger, 0);
}

TEST_F(Danger, HugeSumsAreClampedAndLogged)
{
  unit_types[U_WARRIORS].attack = 100000;
  city *pcity = home();
  add_unit(1, U_WARRIORS, CITY_X - 1, CITY_Y);
  captured.clear();
  city_danger_assess(pcity);
  EXPECT_EQ(pcity->ai.city_danger, INT_MAX);
  EXPECT_EQ(captured, (texts{"1: Dangerous danger (2147483647) in Town.  Beware of overflow.",
                             "1: Dangerous danger2 (2147483647) in Town.  Beware of overflow."}));
}

TEST_F(Danger, TheGarrisonMeasures)
{
  struct garrison_case {
    const char *what;
    int type;
    bool veteran;
    bool walls;
    int quadratic, sum, sum_ignoring_walls;
  } cases[] = {
    // Musketeers: 30 x 10 hit points x 1.5 / 30 = 15.
    {"musketeers", U_MUSKETEERS, false, false, 225, 225, 225},
    // Walls at a wall value of 90: k = 30, 15 x 30 / 10 = 45; 225 x 9.
    {"musketeers behind walls", U_MUSKETEERS, false, true, 2025, 2025, 225},
    {"veteran musketeers", U_MUSKETEERS, true, false, 22 * 22, 22 * 22, 22 * 22},
    // A boat counts no firepower and no land bonus: 10 x 10 / 30 = 3.
    {"a boat", U_TRIREME, false, true, 9, 9, 9},
    {"settlers", U_SETTLERS, false, false, 0, 0, 0},
  };
  for (const garrison_case &c : cases) {
    case_reset();
    types_arm();
    city *pcity = home();
    pcity->ai.wall_value = 90;
    pcity->improvements[B_CITY_WALLS] = c.walls;
    unit *punit = add_unit(0, c.type, CITY_X, CITY_Y);
    punit->veteran = c.veteran;
    EXPECT_EQ(assess_defense_quadratic(pcity), c.quadratic) << c.what;
    EXPECT_EQ(city_defense_sum(pcity, 0), c.sum) << c.what;
    EXPECT_EQ(city_defense_sum(pcity, 1), c.sum_ignoring_walls) << c.what;
    EXPECT_EQ(unit_defense_against(pcity, punit, 0), c.sum) << c.what;
    EXPECT_EQ(city_defense_total(pcity), c.sum) << c.what;
  }
}

// The military advisor's proposals for a city of the computer player.
class MilitaryAdvisor : public Danger {
protected:
  void SetUp() override
  {
    Danger::SetUp();
    diplstate_both(0, 1, DS_WAR);
  }

  void advisor_reset()
  {
    case_reset();
    diplstate_both(0, 1, DS_WAR);
  }

  static build_choice advise(city *pcity)
  {
    build_choice choice = {-1, -1, -1};
    advisor_military_build_choice(ai_player(), pcity, &choice);
    return choice;
  }
};

TEST_F(MilitaryAdvisor, ADiplomatComesFirstAgainstAnotherPlayersDiplomat)
{
  for (bool buildable : {true, false}) {
    advisor_reset();
    if (!buildable) {
      unit_types[U_DIPLOMAT].tech_req = T_GUNPOWDER;
      unit_types[U_SPY].tech_req = T_GUNPOWDER;
    }
    city *pcity = home();
    add_unit(1, U_DIPLOMAT, CITY_X + 4, CITY_Y);  // two of its moves away
    build_choice choice = advise(pcity);
    if (buildable) {
      EXPECT_TRUE(unit_type_has_flag(choice.choice, F_DIPLOMAT)) << choice.choice;
      EXPECT_EQ(choice.want, 16000);
      EXPECT_EQ(choice.type, CHOICE_DEFENDER);
      EXPECT_EQ(pcity->ai.urgency, 1);
    } else {
      EXPECT_EQ(choice.type == CHOICE_DEFENDER && choice.want == 16000, false);
      EXPECT_EQ(ai_player()->ai.tech_want[T_GUNPOWDER], 16000);
    }
  }
}

TEST_F(MilitaryAdvisor, WithoutAShieldSurplusADefendedCityAsksForNoDefender)
{
  const struct {
    const char *name;
    int shield_net;
    bool garrison;
    bool defender;
  } cases[] = {
    {"a surplus and a garrison", 2, true, true},
    {"no surplus but a garrison", 0, true, false},
    {"no surplus and nobody inside", 0, false, true},
  };
  for (const auto &c : cases) {
    // At peace: nothing to attack, only the danger to meet.
    case_reset();
    diplstate_both(0, 1, DS_NEUTRAL);
    city *pcity = home();
    if (c.garrison) {
      add_unit(0, U_WARRIORS, CITY_X, CITY_Y);
    }
    add_unit(1, U_WARRIORS, CITY_X + 2, CITY_Y);
    pcity->shield_net = c.shield_net;
    build_choice choice = advise(pcity);
    ASSERT_GT(pcity->ai.city_danger, 0) << c.name;
    bool defender = choice.type == CHOICE_DEFENDER && choice.want > 0;
    EXPECT_EQ(defender, c.defender) << c.name << ": " << choice.choice << " " << choice.want;
  }
}

TEST_F(MilitaryAdvisor, AttackDesireIsZeroForTargetsThirteenTurnsAwayOrMore)
{
  unit_types[U_WARRIORS].attack = 2;
  attack_terms terms;
  terms.attacker_type = U_WARRIORS;
  terms.power = 100;
  terms.benefit = 50;
  terms.vulnerability = 1;
  for (int turns : {0, 1, 12, 13, 20}) {
    terms.turns = turns;
    int desire = attack_desire(ai_player(), nullptr, terms);
    EXPECT_EQ(desire > 0, turns < 13) << turns << " turns: " << desire;
  }
  // A defenceless attacker type and an empty stack divide by nothing.
  unit_types[U_WARRIORS].attack = 0;
  unit_types[U_WARRIORS].defense = 0;
  terms.turns = 1;
  EXPECT_EQ(attack_desire(ai_player(), nullptr, terms), 0);
  terms.power = 0;
  terms.vulnerability = 0;
  EXPECT_EQ(attack_desire(ai_player(), nullptr, terms), 0);
}

TEST_F(MilitaryAdvisor, ARealAttackerWithoutVeteransAsksForTheBestVeteranBuilding)
{
  const struct {
    const char *name;
    int unknown;  // building ids whose advance the player lacks
    int unknown2;
    int building;
  } cases[] = {
    {"all three known", -1, -1, B_VETERAN_LAND_3},
    {"the best one unknown", B_VETERAN_LAND_3, -1, B_VETERAN_LAND_2},
    {"only the first known", B_VETERAN_LAND_3, B_VETERAN_LAND_2, B_VETERAN_LAND},
  };
  for (const auto &c : cases) {
    advisor_reset();
    for (int id : {c.unknown, c.unknown2}) {
      if (id >= 0) {
        impr_types[id].tech_req = T_GUNPOWDER;
      }
    }
    unit_types[U_WARRIORS].attack = 2;
    city *pcity = home();
    pcity->shield_net = 2;
    add_unit(0, U_WARRIORS, CITY_X, CITY_Y);
    city *target = make_city(1, CITY_X + 3, CITY_Y, 2);
    building_set(target, B_TEMPLE);
    build_choice choice = advise(pcity);
    EXPECT_EQ(choice.type, CHOICE_BUILDING) << c.name;
    EXPECT_EQ(choice.choice, c.building) << c.name;
    EXPECT_GT(choice.want, 0) << c.name;
  }
}

}  // namespace
