// Combat on hand-made maps: the strength multipliers, the rounds with
// firepower and promotion, the defender choice, the losses of single units
// and stacks, city population, occupation, the messages and the combat
// packet to the players who see the fight, nuclear attacks with their
// interception, and the internal faults that end the program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "city_turn_fixture.h"
#include "combat.h"
#include "events.h"
#include "game.h"
#include "held_output.h"
#include "map.h"
#include "maphand.h"
#include "plrhand.h"
#include "rand.h"
#include "rand_script.h"
#include "srv_ids.h"
#include "srv_main.h"
#include "test_fatal_capture.h"
#include "unittools.h"

namespace {

// Attack / defence of the fixture's types; every type sees two squares.
struct type_strength {
  int type;
  int attack;
  int defense;
  int hitpoints;
};

// Combat counts strength in tenths, so an attack of 3 starts as 30. The zeros matter too: settlers
// have no attack and missiles no defence, which the tests use for fights that end without a round.
constexpr type_strength strengths[] = {
  {U_SETTLERS, 0, 1, 20},  {U_WARRIORS, 1, 1, 10},     {U_PIKEMEN, 1, 2, 10},
  {U_MUSKETEERS, 3, 3, 20}, {U_ENGINEERS, 0, 2, 20},   {U_TRIREME, 1, 1, 10},
  {U_CARRIER, 1, 9, 40},   {U_FIGHTER, 4, 2, 20},      {U_MISSILE, 18, 0, 10},
  {U_SUBMARINE, 12, 2, 30}, {U_NUCLEAR, 99, 0, 10},    {U_HELI, 10, 3, 20},
  {U_LAND_TRANSPORT, 0, 1, 10},
};

// Three players at war with one another on the city fixture's map, with fixed strengths, a fixed
// seed and captured output. Tests change types or rules after SetUp, and those that run through a
// table call fresh_world so that one case does not leak into the next.
class CombatTest : public CityTurnTest {
protected:
  using sent_log = held_output::sent_log;

  // Opened last in SetUp, after the player maps, and closed first in TearDown.
  held_peers peers;

  void SetUp() override
  {
    CityTurnTest::SetUp();
    combat_rules_set();
    for (int i = 0; i < game.nplayers; i++) {
      player_map_create(&game.players[i]);
    }
    // These names appear in the expected messages, so changing one breaks many texts.
    safe_strcpy_array(game.players[0].name, "Anna");
    safe_strcpy_array(game.players[1].name, "Boris");
    safe_strcpy_array(game.players[2].name, "Carla");
    // War between each pair is the starting point. Tests that need peace or an alliance overwrite
    // the pair they use.
    diplstate_both(0, 1, DS_WAR);
    diplstate_both(0, 2, DS_WAR);
    diplstate_both(1, 2, DS_WAR);
    server_state = RUN_GAME_STATE;
    // A fixed seed makes the fights repeatable. Some tests depend on it, such as those expecting a
    // strong attacker to win without losing a round.
    rand_seed(1234);
    peers.open();
  }

  // Also called in the middle of a test by fresh_world, so it must leave a state from which SetUp
  // can start again.
  void TearDown() override
  {
    peers.close();
    server_state = PRE_GAME_STATE;
    for (player &slot : game.players) {
      player_map_free(&slot);
    }
    world_reset();
    CityTurnTest::TearDown();
  }

  static void combat_rules_set()
  {
    for (tile_type &type : tile_types) {
      // Ten is the neutral value: the strength is multiplied by the bonus and divided by ten.
      // Hills with 20 therefore double it, so 30 becomes 60.
      type.defense_bonus = 10;
    }
    tile_types[T_HILLS].defense_bonus = 20;
    tile_types[T_VOID].defense_bonus = 0;
    // These two are percentages on top: a river turns 60 into 90, a fortress 30 into 60.
    terrain_rules.river_defense_bonus = 50;
    terrain_rules.fortress_defense_bonus = 100;
    for (const type_strength &row : strengths) {
      unit_type &type = unit_types[row.type];
      type.attack = row.attack;
      type.defense = row.defense;
      type.hitpoints = row.hitpoints;
      type.vision_range = 2;
    }
    game.firepower_factor = 1;
    // Winners stay where they are unless a test raises this chance.
    game.occupychance = 0;
    game.killcitizen = 1;
    game.nuke_contamination = 2;
    // The role lookup is built from the unit types, so it has to be renewed after they change.
    role_cache_rebuild();
  }

  static unit *spawn(int owner, int type, int x, int y)
  {
    // Creates the unit through the server's own function, while add_unit comes from the fixture.
    // The tests that look at packets and vision use this one.
    return unit_spawn(&game.players[owner], x, y, type, false, 0, -1);
  }

  // A table's next case starts from the fixture's world.
  void fresh_world()
  {
    // Both calls are virtual, so a derived fixture runs its own versions. Units and cities of the
    // previous case are gone afterwards, so old pointers must not be used again.
    TearDown();
    SetUp();
  }

  sent_log take(int player_no)
  {
    return peers.take(player_no);
  }

  // Output and notices so far are of no interest.
  void forget_output()
  {
    // Leaves the captured log lines alone; only packets and notices are dropped.
    for (int i = 0; i < game.nplayers; i++) {
      take(i);
    }
    kept_notices.clear();
  }

  static bool alive(int id)
  {
    // Asks by id because a killed unit's pointer is no longer valid. Tests therefore save the id
    // before the fight.
    return unit_lookup_id(id) != nullptr;
  }

  static std::vector<std::string> only(const sent_log &log, const std::string &prefix)
  {
    std::vector<std::string> picked;
    for (const std::string &text : log.order) {
      // Matches at the start of the text only, and the picked texts keep the order in which they
      // were sent.
      if (text.rfind(prefix, 0) == 0) {
        picked.push_back(text);
      }
    }
    return picked;
  }
};

using strings = std::vector<std::string>;

// Three moves count as rested. A veteran has 30 x 1.5 = 45; with two moves left that becomes 45 x
// 2 / 3 = 30, with one 15. With no moves left the strength is not reduced, and units that ignore
// tiredness always keep 45.
TEST_F(CombatTest, AttackStrengthFollowsVeteranAndTiredMoves)
{
  struct {
    bool veteran;
    int moves;
    bool ig_tired;
    int strength;
  } cases[] = {
    {false, 3, false, 30}, {true, 3, false, 45}, {true, 2, false, 30},
    {true, 1, false, 15},  {true, 1, true, 45},  {true, 2, true, 45},
    {true, 0, false, 45},
  };
  unit *musketeers = spawn(0, U_MUSKETEERS, 2, 2);
  for (const auto &c : cases) {
    musketeers->veteran = c.veteran;
    musketeers->moves_left = c.moves;
    unit_types[U_MUSKETEERS].flags = c.ig_tired ? flag_bit(F_IGTIRED) : 0;
    EXPECT_EQ(unit_attack_strength(musketeers), c.strength)
        << c.veteran << " " << c.moves << " " << c.ig_tired;
  }
}

TEST_F(CombatTest, DefenceTotalAppliesEachMultiplier)
{
  struct {
    const char *name;
    int attacker_type;
    unsigned attacker_flags;
    int defender_type;
    unsigned defender_flags;
    int terrain;
    int specials;
    int city_building; // -1: no city, B_LAST: a city without buildings
    int walls_variant;
    bool fortified;
    bool veteran;
    // Worked from defence x 10. Veteran musketeers on hills: 30 x 1.5 x 2 = 90. Land units in a
    // city get half as much again, so 45, and walls triple that to 135. Air or coastal defence
    // doubles it to 90 against its own kind of attacker. A fortress gives 60, but counts for
    // nothing inside a city, and a ship gets no city bonus.
    int defence;
  } cases[] = {
    {"plain", U_WARRIORS, 0, U_PIKEMEN, 0, T_GRASSLAND, 0, -1, 0, false, false, 20},
    {"veteran on hills", U_WARRIORS, 0, U_MUSKETEERS, 0, T_HILLS, 0, -1, 0, false, true, 90},
    {"river", U_WARRIORS, 0, U_MUSKETEERS, 0, T_HILLS, S_RIVER, -1, 0, false, false, 90},
    {"pikemen fortified against horse", U_WARRIORS, flag_bit(F_HORSE), U_PIKEMEN,
     flag_bit(F_PIKEMEN), T_GRASSLAND, 0, -1, 0, true, false, 60},
    {"aegis against air", U_FIGHTER, 0, U_MUSKETEERS, flag_bit(F_AEGIS), T_GRASSLAND, 0, -1,
     0, false, false, 150},
    {"aegis against heli", U_HELI, 0, U_MUSKETEERS, flag_bit(F_AEGIS), T_GRASSLAND, 0, -1, 0,
     false, false, 150},
    {"air defence", U_FIGHTER, 0, U_MUSKETEERS, 0, T_GRASSLAND, 0, B_AIR_DEFENSE, 0, false,
     false, 90},
    {"missile defence against a plane", U_FIGHTER, 0, U_MUSKETEERS, 0, T_GRASSLAND, 0,
     B_MISSILE_DEFENSE, 0, false, false, 45},
    {"missile defence against a missile", U_MISSILE, flag_bit(F_MISSILE), U_MUSKETEERS, 0,
     T_GRASSLAND, 0, B_MISSILE_DEFENSE, 0, false, false, 90},
    {"coastal defence", U_TRIREME, 0, U_MUSKETEERS, 0, T_GRASSLAND, 0, B_COAST_DEFENSE, 0,
     false, false, 90},
    {"walls", U_WARRIORS, 0, U_MUSKETEERS, 0, T_GRASSLAND, 0, B_CITY_WALLS, 0, false, false,
     135},
    {"walls against heli", U_HELI, 0, U_MUSKETEERS, 0, T_GRASSLAND, 0, B_CITY_WALLS, 0, false,
     false, 135},
    {"walls ignored", U_WARRIORS, flag_bit(F_IGWALL), U_MUSKETEERS, 0, T_GRASSLAND, 0,
     B_CITY_WALLS, 0, false, false, 45},
    {"walls ignored by air", U_FIGHTER, 0, U_MUSKETEERS, 0, T_GRASSLAND, 0, B_CITY_WALLS, 0,
     false, false, 45},
    {"walls ignored by ships", U_TRIREME, 0, U_MUSKETEERS, 0, T_GRASSLAND, 0, B_CITY_WALLS, 0,
     false, false, 45},
    {"walls reaching out to sea", U_TRIREME, 0, U_MUSKETEERS, 0, T_GRASSLAND, 0, B_CITY_WALLS,
     1, false, false, 135},
    {"fortress", U_WARRIORS, 0, U_MUSKETEERS, 0, T_GRASSLAND, S_FORTRESS, -1, 0, false, false,
     60},
    {"fortress fortified", U_WARRIORS, 0, U_MUSKETEERS, 0, T_GRASSLAND, S_FORTRESS, -1, 0,
     true, false, 90},
    {"fortress in a city", U_WARRIORS, 0, U_MUSKETEERS, 0, T_GRASSLAND, S_FORTRESS, B_LAST, 0,
     false, false, 45},
    {"ship in a city", U_WARRIORS, 0, U_TRIREME, 0, T_GRASSLAND, 0, B_LAST, 0, false, false,
     10},
  };
  for (const auto &c : cases) {
    fresh_world();
    // The flags are assigned and not added, so each row fights with exactly the abilities it
    // names.
    unit_types[c.attacker_type].flags = c.attacker_flags;
    unit_types[c.defender_type].flags = c.defender_flags;
    // With variant 1 the walls also work against ships: the trireme row goes from 45 to 135.
    impr_types[B_CITY_WALLS].variant = c.walls_variant;
    tile_set_terrain(4, 4, c.terrain);
    tile_add_specials(4, 4, c.specials);
    unit *attacker = add_unit(0, c.attacker_type, 3, 4);
    unit *defender = add_unit(1, c.defender_type, 4, 4);
    defender->veteran = c.veteran;
    defender->activity = c.fortified ? ACTIVITY_FORTIFIED : ACTIVITY_IDLE;
    if (c.city_building >= 0) {
      city *pcity = make_city(1, 4, 4);
      // B_LAST is one past the last building, so it must not be used as an index; it only asks for
      // a city.
      if (c.city_building < B_LAST) {
        pcity->improvements[c.city_building] = 1;
      }
    }
    EXPECT_EQ(unit_defence_total(attacker, defender), c.defence) << c.name;
  }
}

TEST_F(CombatTest, TypeEstimatesStayInTenths)
{
  unit_types[U_WARRIORS].flags = flag_bit(F_HORSE);
  unit_types[U_PIKEMEN].flags = flag_bit(F_PIKEMEN);
  tile_set_terrain(4, 4, T_HILLS);
  tile_add_specials(4, 4, S_RIVER);
  tile_set_terrain(6, 4, T_OCEAN);
  tile_add_specials(2, 2, S_FORTRESS);
  city *pcity = make_city(1, 7, 2);
  pcity->improvements[B_CITY_WALLS] = 1;
  // For pikemen on hills with a river: 20 x 2 = 40, and half of that on top gives 60. On the ocean
  // a land unit has no defence at all, while a ship keeps its plain 10.
  EXPECT_EQ(unit_type_terrain_defence(U_PIKEMEN, 4, 4), 60);
  EXPECT_EQ(unit_type_terrain_defence(U_PIKEMEN, 6, 4), 0);
  EXPECT_EQ(unit_type_terrain_defence(U_TRIREME, 6, 4), 10);
  EXPECT_EQ(unit_type_terrain_defence(U_PIKEMEN, 2, 2), 40);
  EXPECT_EQ(unit_type_terrain_defence(U_PIKEMEN, 7, 2), 30);
  // The estimates from above, doubled because pikemen face a horse unit: 60 becomes 120, 40
  // becomes 80.
  EXPECT_EQ(unit_type_defence_against(U_WARRIORS, U_PIKEMEN, 4, 4), 120);
  EXPECT_EQ(unit_type_defence_against(U_WARRIORS, U_PIKEMEN, 2, 2), 80);
  // In the city 20 x 1.5 = 30, tripled by the walls to 90, doubled against horses to 180. The
  // fighter and the ship below are held up by neither, so 30 remains.
  EXPECT_EQ(unit_type_defence_against(U_WARRIORS, U_PIKEMEN, 7, 2), 180);
  EXPECT_EQ(unit_type_defence_against(U_FIGHTER, U_PIKEMEN, 7, 2), 30);
  EXPECT_EQ(unit_type_defence_against(U_TRIREME, U_PIKEMEN, 7, 2), 30);
}

// Each row differs from an allowed attack in the rule it names. The list pairs a refusal with the
// exception that lifts it, such as the plane on an airbase or marines leaving a boat.
TEST_F(CombatTest, AttackRulesRefuseAtTheFirstFailingTest)
{
  struct {
    const char *name;
    int attacker_type;
    unsigned attacker_flags;
    int attacker_terrain;
    int defender_type;
    int target_terrain;
    int target_specials;
    int diplstate;
    bool allowed;
  } cases[] = {
    {"plain", U_WARRIORS, 0, T_GRASSLAND, U_WARRIORS, T_GRASSLAND, 0, DS_WAR, true},
    {"non-military", U_WARRIORS, flag_bit(F_NONMIL), T_GRASSLAND, U_WARRIORS, T_GRASSLAND, 0,
     DS_WAR, false},
    {"plane in the open", U_WARRIORS, 0, T_GRASSLAND, U_FIGHTER, T_GRASSLAND, 0, DS_WAR, false},
    {"plane on an airbase", U_WARRIORS, 0, T_GRASSLAND, U_FIGHTER, T_GRASSLAND, S_AIRBASE,
     DS_WAR, true},
    {"fighter against a plane", U_FIGHTER, flag_bit(F_FIGHTER), T_GRASSLAND, U_FIGHTER,
     T_GRASSLAND, 0, DS_WAR, true},
    {"from a boat", U_WARRIORS, 0, T_OCEAN, U_WARRIORS, T_GRASSLAND, 0, DS_WAR, false},
    {"marines from a boat", U_WARRIORS, flag_bit(F_MARINES), T_OCEAN, U_WARRIORS, T_GRASSLAND,
     0, DS_WAR, true},
    {"land unit at sea", U_WARRIORS, 0, T_GRASSLAND, U_TRIREME, T_OCEAN, 0, DS_WAR, false},
    {"no land attack", U_SUBMARINE, flag_bit(F_NO_LAND_ATTACK), T_OCEAN, U_WARRIORS,
     T_GRASSLAND, 0, DS_WAR, false},
    {"no land attack at sea", U_SUBMARINE, flag_bit(F_NO_LAND_ATTACK), T_OCEAN, U_TRIREME,
     T_OCEAN, 0, DS_WAR, true},
    {"not at war", U_WARRIORS, 0, T_GRASSLAND, U_WARRIORS, T_GRASSLAND, 0, DS_PEACE, false},
    {"no contact counts as war", U_WARRIORS, 0, T_GRASSLAND, U_WARRIORS, T_GRASSLAND, 0,
     DS_NO_CONTACT, true},
    {"ship shelling the shore", U_TRIREME, 0, T_OCEAN, U_WARRIORS, T_GRASSLAND, 0, DS_WAR, true},
    {"ship without attack", U_LAND_TRANSPORT, 0, T_OCEAN, U_WARRIORS, T_GRASSLAND, 0, DS_WAR,
     false},
  };
  for (const auto &c : cases) {
    fresh_world();
    unit_types[c.attacker_type].flags = c.attacker_flags;
    // Set for every row, though only the last one uses it: a ship whose attack is 0 may not attack
    // even at war.
    unit_types[U_LAND_TRANSPORT].move_type = SEA_MOVING;
    tile_set_terrain(3, 4, c.attacker_terrain);
    tile_set_terrain(4, 4, c.target_terrain);
    tile_add_specials(4, 4, c.target_specials);
    diplstate_both(0, 1, c.diplstate);
    unit *attacker = add_unit(0, c.attacker_type, 3, 4);
    unit *defender = add_unit(1, c.defender_type, 4, 4);
    EXPECT_EQ(unit_can_attack_unit(attacker, defender, 4, 4), c.allowed) << c.name;
    // With a single unit on the square, the question about the square must have the same answer as
    // the one about the unit.
    EXPECT_EQ(unit_can_attack_tile(attacker, 4, 4), c.allowed) << c.name;
  }
}

TEST_F(CombatTest, BestDefenderRatesStrengthAndHealthPerShield)
{
  unit *warriors = add_unit(1, U_WARRIORS, 4, 4);
  unit *musketeers = add_unit(1, U_MUSKETEERS, 4, 4);
  unit *pikemen = add_unit(2, U_PIKEMEN, 4, 4);
  unit *attacker = add_unit(0, U_WARRIORS, 3, 4);
  // (30 x 20)^2 / 30 = 12000 beats (20 x 10)^2 / 20 = 2000 and 1000.
  EXPECT_EQ(unit_defence_rating(musketeers, attacker), 12000);
  EXPECT_EQ(tile_best_defender(&game.players[0], attacker, 4, 4), musketeers);
  // Damage and a rating tie: the first one stays.
  musketeers->hp = 5;
  unit_types[U_WARRIORS].build_cost = 20;
  warriors->hp = 20;
  EXPECT_EQ(unit_defence_rating(warriors, attacker), unit_defence_rating(pikemen, attacker));
  EXPECT_EQ(tile_best_defender(&game.players[0], attacker, 4, 4), warriors);
  // Allies of the attacker never defend.
  diplstate_both(0, 1, DS_ALLIANCE);
  EXPECT_EQ(tile_best_defender(&game.players[0], attacker, 4, 4), pikemen);
  // A player's own units do not count either. For player 1 only the pikemen are left, and for
  // player 2 the warriors with 2000 beat the musketeers with 750.
  EXPECT_EQ(tile_best_defender(&game.players[1], attacker, 4, 4), pikemen);
  EXPECT_EQ(tile_best_defender(&game.players[2], attacker, 4, 4), warriors);
  EXPECT_TRUE(captured.empty());
}

TEST_F(CombatTest, LandUnitAdriftIsNoDefender)
{
  tile_set_terrain(4, 4, T_OCEAN);
  unit *attacker = add_unit(0, U_TRIREME, 3, 4);
  add_unit(1, U_WARRIORS, 4, 4);
  // The stranded unit is passed over and the owner named in the log; with nobody left to defend,
  // the square cannot be attacked either.
  EXPECT_EQ(tile_best_defender(&game.players[0], attacker, 4, 4), nullptr);
  EXPECT_EQ(captured, strings{"1: Get_def bugged at (4,4). The most likely course is a unit on "
                              "an ocean square without a transport. The owner of the unit is "
                              "Boris"});
  EXPECT_FALSE(unit_can_attack_tile(attacker, 4, 4));
}

TEST_F(CombatTest, BestAttackerIsNoneBesideAnAlly)
{
  unit *defender = add_unit(0, U_WARRIORS, 3, 4);
  add_unit(1, U_WARRIORS, 4, 4);
  unit *musketeers = add_unit(1, U_MUSKETEERS, 4, 4);
  // Same formula as for defence: (30 x 20)^2 / 30 = 12000.
  EXPECT_EQ(unit_attack_rating(musketeers), 12000);
  EXPECT_EQ(tile_best_attacker(&game.players[0], defender, 4, 4), musketeers);
  add_unit(2, U_MUSKETEERS, 4, 4);
  diplstate_both(0, 2, DS_ALLIANCE);
  // One ally on the square is enough for no attacker at all, although the enemy musketeers still
  // stand there.
  EXPECT_EQ(tile_best_attacker(&game.players[0], defender, 4, 4), nullptr);
}

TEST_F(CombatTest, RoundsUseFirepowerAndTheFactor)
{
  // The defender hardly ever wins a round: 10 hit points go in rounds of
  // 4 x 2 (the attacker's firepower times the factor), unless a ship
  // shells the shore, when every side fights with firepower 1.
  struct {
    int attacker_type;
    int attacker_terrain;
    int firepower_factor;
    int rounds;
  } cases[] = {
    {U_MUSKETEERS, T_GRASSLAND, 2, 2},
    {U_MUSKETEERS, T_GRASSLAND, 1, 3},
    {U_TRIREME, T_OCEAN, 2, 5},
  };
  for (const auto &c : cases) {
    fresh_world();
    game.firepower_factor = c.firepower_factor;
    // 99 x 10 x 1.5 = 1485 against 10 wins about 1485 rounds in 1495, and the fixed seed makes the
    // result the same on each run.
    unit_types[c.attacker_type].attack = 99;
    unit_types[c.attacker_type].firepower = 4;
    unit_types[U_WARRIORS].defense = 1;
    tile_set_terrain(3, 4, c.attacker_terrain);
    unit *attacker = add_unit(0, c.attacker_type, 3, 4);
    unit *defender = add_unit(1, U_WARRIORS, 4, 4);
    // A veteran cannot be promoted, so no extra draw is made after the fight and the draws equal
    // the rounds.
    attacker->veteran = 1;
    rand_state_record before = rand_get_state();
    combat_resolve(attacker, defender);
    // Hit points stop at zero: with firepower 4 and factor 1 the third round takes 12 off 10.
    EXPECT_EQ(defender->hp, 0);
    // Full hit points show that the attacker did not lose a round, which the expected draw counts
    // rely on.
    EXPECT_EQ(attacker->hp, unit_types[c.attacker_type].hitpoints);
    EXPECT_EQ(rand_draws_since(before), c.rounds) << c.attacker_type << " " << c.firepower_factor;
  }
}

TEST_F(CombatTest, ShipInHarbourDefendsWithFirepowerOne)
{
  // Each round the attacker loses costs it the ship's firepower: 1 in the
  // harbour, 5 outside.
  unit_types[U_TRIREME].defense = 99;
  unit_types[U_TRIREME].firepower = 5;
  make_city(1, 4, 4);
  unit *attacker = add_unit(0, U_MUSKETEERS, 3, 4);
  unit *ship = add_unit(1, U_TRIREME, 4, 4);
  // Already a veteran, so winning adds no draw for a promotion.
  ship->veteran = 1;
  // Twenty hit points last 20 rounds at firepower 1 and 4 rounds at firepower 5.
  for (int rounds_lost : {20, 4}) {
    // combat_resolve only changes hit points and does not remove the loser, so the same attacker
    // can be restored for the second fight.
    attacker->hp = 20;
    int ship_hp = ship->hp;
    rand_state_record before = rand_get_state();
    combat_resolve(attacker, ship);
    ASSERT_EQ(attacker->hp, 0);
    // One draw per round. The rounds the attacker won cost the ship one hit point each, so they
    // are counted by what the ship lost.
    EXPECT_EQ(rand_draws_since(before), rounds_lost + ship_hp - ship->hp);
    // Moves the ship out of the city by hand for the second pass. The lists of both squares and
    // the ship's x change together, so that the map and the unit still agree.
    unit_list_drop(&map_tile_at(4, 4)->units, ship);
    ship->x = 5;
    unit_list_put_back(&map_tile_at(5, 4)->units, ship);
  }
}

TEST_F(CombatTest, ZeroStrengthEndsTheFightWithoutRounds)
{
  unit *settlers = add_unit(0, U_SETTLERS, 3, 4);
  unit *warriors = add_unit(1, U_WARRIORS, 4, 4);
  // Prevents the promotion draw, which would otherwise spoil the count of zero.
  warriors->veteran = 1;
  rand_state_record before = rand_get_state();
  combat_resolve(settlers, warriors);
  EXPECT_EQ(settlers->hp, 0);
  EXPECT_EQ(warriors->hp, 10);
  EXPECT_EQ(rand_draws_since(before), 0);

  // The opposite case: now the defender has no strength, and the attacker wins untouched.
  unit *missile = add_unit(1, U_MISSILE, 4, 4);
  unit *musketeers = add_unit(0, U_MUSKETEERS, 3, 4);
  musketeers->veteran = 1;
  combat_resolve(musketeers, missile);
  EXPECT_EQ(missile->hp, 0);
  EXPECT_EQ(musketeers->hp, 20);
}

TEST_F(CombatTest, SurvivorsBecomeVeterans)
{
  // Without the wonder half of the survivors are promoted; with it every
  // one, without a draw.
  unit_types[U_WARRIORS].defense = 0;
  int promoted = 0;
  for (int i = 0; i < 40; i++) {
    unit *attacker = add_unit(0, U_MUSKETEERS, 3, 4);
    unit *defender = add_unit(1, U_WARRIORS, 4, 4);
    combat_resolve(attacker, defender);
    promoted += attacker->veteran;
  }
  // About 20 of 40 are expected. The limits lie more than four standard deviations away, so they
  // reject only a rule that is clearly different.
  EXPECT_GT(promoted, 5);
  EXPECT_LT(promoted, 35);
  wonder_give(0, B_WONDER_VETERANS);
  unit *attacker = add_unit(0, U_MUSKETEERS, 3, 4);
  unit *defender = add_unit(1, U_WARRIORS, 4, 4);
  rand_state_record before = rand_get_state();
  combat_resolve(attacker, defender);
  EXPECT_EQ(attacker->veteran, 1);
  // With no rounds and a certain promotion, the generator must not move at all.
  EXPECT_EQ(rand_draws_since(before), 0);
}

TEST_F(CombatTest, FailedAttackTellsBothSidesAndRemovesTheAttacker)
{
  make_city(1, 4, 4, 1, "Bree");
  unit *attacker = spawn(0, U_MUSKETEERS, 3, 4);
  unit *defender = spawn(1, U_WARRIORS, 4, 4);
  // Gives player 2 a unit on the map, but too far from the fight to see it with a vision of two
  // squares.
  spawn(2, U_WARRIORS, 9, 7);
  // No attack strength means the attack is sure to fail, and without a round the defender keeps
  // its 10 hit points.
  unit_types[U_MUSKETEERS].attack = 0;
  defender->veteran = 1;
  forget_output();
  int attacker_id = attacker->id;
  unit_attack_resolve(&game.players[0], attacker, defender);
  EXPECT_FALSE(alive(attacker_id));
  EXPECT_EQ(notices_to(1), strings{"Game: Your Warriors in Bree survived the pathetic attack "
                                     "from Anna's Musketeers."});
  EXPECT_EQ(notices_to(0),
            strings{"Game: Your attacking Musketeers failed against Boris's Warriors at Bree!"});
  // The winner's notice is sent before the loser's.
  EXPECT_EQ(kept_notices[0].event, E_UNIT_WIN);
  EXPECT_EQ(kept_notices[1].event, E_UNIT_LOST_ATT);
  std::string combat = "combat " + std::to_string(attacker_id) + " " +
                       std::to_string(defender->id) + " hp 0 10 vet 1";
  std::string removed = "remove unit " + std::to_string(attacker_id);
  std::string defender_sent = "unit " + std::to_string(defender->id);
  // The player number doubles as the expected count below: player 0 gets no update of the
  // defender, player 1 gets one.
  for (int p : {0, 1}) {
    sent_log log = take(p);
    EXPECT_EQ(only(log, "combat"), strings{combat}) << p;
    EXPECT_EQ(log.count(removed), 1) << p;
    // The attacker's owner saw the square through the attacker only.
    EXPECT_EQ(log.count(defender_sent), p) << p;
  }
  // Far away, player 2 sees nothing of the fight.
  EXPECT_TRUE(only(take(2), "combat").empty());
}

TEST_F(CombatTest, WonAttackCostsAMoveAndKillsTheLoneDefender)
{
  // A third player's city four squares away. Its square is made known to both sides below, and
  // both messages then name it as the nearest place.
  make_city(2, 8, 4, 1, "Cairn");
  unit_types[U_WARRIORS].defense = 0;
  unit *attacker = spawn(0, U_MUSKETEERS, 3, 4);
  unit *defender = spawn(1, U_WARRIORS, 4, 4);
  attacker->veteran = 1;
  forget_output();
  int defender_id = defender->id;
  tile_mark_known(8, 4, &game.players[0]);
  tile_mark_known(8, 4, &game.players[1]);
  unit_attack_resolve(&game.players[0], attacker, defender);
  EXPECT_FALSE(alive(defender_id));
  // The attack used up all the moves the unit had; the occupation test shows the cost as 3.
  EXPECT_EQ(attacker->moves_left, 0);
  EXPECT_EQ(attacker->moved, 1);
  // The occupation chance is 0, so the winner stays on its own square even though the other is now
  // empty.
  EXPECT_EQ(attacker->x, 3);
  EXPECT_EQ(notices_to(0), strings{"Game: Your attacking Musketeers succeeded against "
                                     "Boris's Warriors near Cairn!"});
  EXPECT_EQ(notices_to(1), strings{"Game: You lost a Warriors under an attack from Anna's "
                                     "Musketeers, near Cairn."});
  EXPECT_EQ(kept_notices[0].event, E_UNIT_WIN_ATT);
  EXPECT_EQ(kept_notices[1].event, E_UNIT_LOST);
  sent_log log = take(0);
  EXPECT_EQ(only(log, "combat"),
            strings{"combat " + std::to_string(attacker->id) + " " + std::to_string(defender_id) +
                    " hp 20 0 vet 1"});
  EXPECT_EQ(log.count("unit " + std::to_string(attacker->id)), 1);
}

TEST_F(CombatTest, StackInTheOpenDiesWholeButShelteredOnlyTheDefender)
{
  struct {
    const char *name;
    int specials;
    bool city;
    bool whole_stack;
  } cases[] = {
    {"open", 0, false, true},
    {"fortress", S_FORTRESS, false, false},
    {"airbase", S_AIRBASE, false, false},
    {"city", 0, true, false},
  };
  for (const auto &c : cases) {
    fresh_world();
    tile_add_specials(4, 4, c.specials);
    if (c.city) {
      make_city(1, 4, 4, 1, "Bree");
    }
    unit_types[U_WARRIORS].defense = 0;
    unit_types[U_PIKEMEN].defense = 0;
    unit *attacker = spawn(0, U_MUSKETEERS, 3, 4);
    unit *first = spawn(1, U_WARRIORS, 4, 4);
    unit *second = spawn(1, U_WARRIORS, 4, 4);
    unit *third = spawn(2, U_PIKEMEN, 4, 4);
    // A unit of the winner's owner on the square survives any loss.
    unit *friend_unit = spawn(0, U_ENGINEERS, 4, 4);
    forget_output();
    unit *defender = tile_best_defender(&game.players[0], attacker, 4, 4);
    ASSERT_NE(defender, nullptr);
    // Saved before the fight, since the losers can no longer be read afterwards.
    int ids[] = {first->id, second->id, third->id};
    int defender_id = defender->id;
    unit_attack_resolve(&game.players[0], attacker, defender);
    for (int id : ids) {
      // In the open nobody of the three may live. In shelter everyone but the chosen defender
      // must.
      EXPECT_EQ(alive(id), !c.whole_stack && id != defender_id) << c.name << " " << id;
    }
    EXPECT_TRUE(alive(friend_unit->id)) << c.name;
    if (c.whole_stack) {
      // Each owner is first told how many units were lost and then gets a line for each. The
      // counts are per owner: two for player 1, one for player 2.
      EXPECT_EQ(notices_to(1),
                (strings{"Game: You lost 2 units under an attack from Anna's Musketeers.",
                         "Game: You lost a Warriors under an attack from Anna's Musketeers.",
                         "Game: You lost a Warriors under an attack from Anna's Musketeers."}))
          << c.name;
      EXPECT_EQ(notices_to(2),
                (strings{"Game: You lost 1 units under an attack from Anna's Musketeers.",
                         "Game: You lost a Pikemen under an attack from Anna's Musketeers."}))
          << c.name;
    } else {
      std::string where = c.city ? ", in Bree" : "";
      EXPECT_EQ(notices_to(2), strings{"Game: You lost a Pikemen under an attack from Anna's "
                                         "Musketeers" + where + "."})
          << c.name;
      // In shelter the owner of the surviving units has lost nothing and is not told anything.
      EXPECT_TRUE(notices_to(1).empty()) << c.name;
    }
  }
}

TEST_F(CombatTest, BoatsSunkAtSeaTakeThePassengersLeftWithoutRoom)
{
  // The first boat's loss leaves room on the second; the second's strands
  // the passenger, who is removed ahead of the walk over the stack.
  tile_set_terrain(3, 4, T_OCEAN);
  tile_set_terrain(4, 4, T_OCEAN);
  unit_types[U_TRIREME].defense = 0;
  unit *attacker = spawn(0, U_TRIREME, 3, 4);
  unit *passenger = spawn(1, U_WARRIORS, 4, 4);
  unit *second = spawn(1, U_TRIREME, 4, 4);
  unit *first = spawn(1, U_TRIREME, 4, 4);
  int ids[] = {first->id, second->id, passenger->id};
  kept_notices.clear();
  unit_attack_resolve(&game.players[0], attacker,
                      tile_best_defender(&game.players[0], attacker, 4, 4));
  for (int id : ids) {
    EXPECT_FALSE(alive(id)) << id;
  }
  // The passenger leaves the list while the stack is being worked through, so the empty list shows
  // that no entry was left behind.
  EXPECT_EQ(unit_list_count(&map_tile_at(4, 4)->units), 0);
  // The total of three includes the passenger, whose own line comes last and gives the lost boat
  // as the reason.
  EXPECT_EQ(notices_to(1),
            (strings{"Game: You lost 3 units under an attack from Anna's Trireme.",
                     "Game: You lost a Trireme under an attack from Anna's Trireme.",
                     "Game: You lost a Trireme under an attack from Anna's Trireme.",
                     "Game: You lost a Warriors when Trireme lost."}));
}

TEST_F(CombatTest, WonAttackOnACityCostsAPopulation)
{
  struct {
    const char *name;
    // Decides which attackers cost the city people: land units do with 1 but not with 2.
    int killcitizen;
    bool walls;
    int size;
    int size_after;
  } cases[] = {
    {"land attack", 1, false, 3, 2},
    {"walls", 1, true, 3, 3},
    {"not for land units", 2, false, 3, 3},
    {"size 1", 1, false, 1, 1},
  };
  for (const auto &c : cases) {
    fresh_world();
    game.killcitizen = c.killcitizen;
    city *pcity = make_city(1, 4, 4, c.size, "Bree");
    // Walls save the population, and a city of size 1 is not reduced either, so an attack cannot
    // wipe it out this way.
    pcity->improvements[B_CITY_WALLS] = c.walls;
    unit_types[U_WARRIORS].defense = 0;
    unit *attacker = spawn(0, U_MUSKETEERS, 3, 4);
    spawn(1, U_WARRIORS, 4, 4);
    spawn(1, U_WARRIORS, 4, 4);
    unit_attack_resolve(&game.players[0], attacker,
                        tile_best_defender(&game.players[0], attacker, 4, 4));
    EXPECT_EQ(pcity->size, c.size_after) << c.name;
  }
}

TEST_F(CombatTest, WinnerOccupiesTheEmptiedSquareByChance)
{
  struct {
    const char *name;
    int occupychance;
    bool second_defender;
    int x_after;
    int moves_after;
  } cases[] = {
    {"never", 0, false, 3, 3},
    {"always", 100, false, 4, 0},
    {"an enemy stays", 100, true, 3, 3},
  };
  for (const auto &c : cases) {
    fresh_world();
    game.occupychance = c.occupychance;
    unit_types[U_WARRIORS].defense = 0;
    // Set before the unit is created, so that it starts with 6 moves. The attack costs 3, and
    // stepping onto the emptied square takes the other 3.
    unit_types[U_MUSKETEERS].move_rate = 6;
    // The fortress keeps the second defender alive, because in the open the whole stack would die
    // and leave the square empty in every case.
    tile_add_specials(4, 4, S_FORTRESS);
    unit *attacker = spawn(0, U_MUSKETEERS, 3, 4);
    unit *defender = spawn(1, U_WARRIORS, 4, 4);
    if (c.second_defender) {
      spawn(1, U_WARRIORS, 4, 4);
    }
    unit_attack_resolve(&game.players[0], attacker, defender);
    // The winner moves in only when no enemy is left, even with a chance of 100.
    EXPECT_EQ(attacker->x, c.x_after) << c.name;
    EXPECT_EQ(attacker->moves_left, c.moves_after) << c.name;
  }
}

TEST_F(CombatTest, MissilesAndOneAttackUnitsSpendEverything)
{
  unit_types[U_WARRIORS].defense = 0;
  unit_types[U_SUBMARINE].flags = flag_bit(F_ONEATTACK);
  tile_set_terrain(3, 4, T_OCEAN);
  unit *submarine = spawn(0, U_SUBMARINE, 3, 4);
  spawn(1, U_WARRIORS, 4, 4);
  unit_attack_resolve(&game.players[0], submarine,
                      tile_best_defender(&game.players[0], submarine, 4, 4));
  // A unit with a single attack loses all its remaining moves after it.
  EXPECT_EQ(submarine->moves_left, 0);

  unit *missile = spawn(0, U_MISSILE, 4, 3);
  unit *target = spawn(1, U_WARRIORS, 5, 4);
  int missile_id = missile->id;
  forget_output();
  unit_attack_resolve(&game.players[0], missile, target);
  // The missile is removed although its attack succeeded.
  EXPECT_FALSE(alive(missile_id));
  sent_log log = take(0);
  // Only the removal is sent; an update for a unit about to vanish must not go out.
  EXPECT_EQ(log.count("unit " + std::to_string(missile_id)), 0);
  EXPECT_EQ(log.count("remove unit " + std::to_string(missile_id)), 1);
}

TEST_F(CombatTest, DamagedShipLosesMovesWithItsHitPoints)
{
  // 500 against 50 wins ten rounds in eleven, so the ship should survive but may take some damage.
  unit_types[U_TRIREME].attack = 50;
  unit_types[U_WARRIORS].defense = 5;
  tile_set_terrain(3, 4, T_OCEAN);
  unit *ship = spawn(0, U_TRIREME, 3, 4);
  ship->moves_left = 6;
  spawn(1, U_WARRIORS, 4, 4);
  unit_attack_resolve(&game.players[0], ship, tile_best_defender(&game.players[0], ship, 4, 4));
  // The calculation below is meant for a ship that survived.
  ASSERT_GT(ship->hp, 0);
  // The full rate of 9 shrinks with the hit points left, out of 10. From that go the 3 moves
  // missing before the fight and the 3 for the attack. An undamaged ship keeps 9 - 3 - 3 = 3; with
  // 7 hit points the rate is 6 and nothing remains.
  int rate_after = 9 * ship->hp / 10;
  int expected = rate_after - 3 - 3;
  EXPECT_EQ(ship->moves_left, expected < 0 ? 0 : expected);
}

TEST_F(CombatTest, NuclearAttackIsShotDownNearAnotherPlayersMissileDefence)
{
  // A third player's missile defence two squares from the target stops
  // the attack on the second player.
  city *shield = make_city(2, 6, 6, 3, "Cairn");
  shield->improvements[B_MISSILE_DEFENSE] = 1;
  unit *nuke = spawn(0, U_NUCLEAR, 3, 4);
  unit *target = spawn(1, U_WARRIORS, 4, 4);
  int nuke_id = nuke->id;
  forget_output();
  unit_attack_resolve(&game.players[0], nuke, target);
  EXPECT_FALSE(alive(nuke_id));
  // An intercepted attack harms nobody but the attacker's own missile.
  EXPECT_TRUE(alive(target->id));
  EXPECT_EQ(notices_to(0),
            strings{"Game: Your Nuclear missile was shot down by SDI defences, what a waste."});
  EXPECT_EQ(notices_to(2),
            strings{"Game: The nuclear attack on Cairn was avoided by your SDI defense."});
  EXPECT_EQ(kept_notices[0].event, E_UNIT_LOST_ATT);
  EXPECT_EQ(kept_notices[1].event, E_UNIT_WIN);
  // The notice points at the square under attack, not at the city whose defence stopped it, which
  // is at x 6.
  EXPECT_EQ(kept_notices[1].x, 4);
  // The attacker's own defence or one three squares away protects nothing.
  shield->owner = 0;
  EXPECT_EQ(sdi_city_near(&game.players[0], 4, 4), nullptr);
  shield->owner = 2;
  // Row 3 is three rows from the city at row 6, so it is just out of reach, while row 4 is within
  // the two squares covered.
  EXPECT_EQ(sdi_city_near(&game.players[0], 4, 3), nullptr);
  EXPECT_EQ(sdi_city_near(&game.players[0], 4, 4), shield);
}

TEST_F(CombatTest, NuclearBlastClearsTheSquaresAroundTheTarget)
{
  city *pcity = make_city(1, 4, 4, 5, "Bree");
  unit *nuke = spawn(0, U_NUCLEAR, 3, 3);
  unit *target = spawn(1, U_WARRIORS, 4, 4);
  // One unit of each player around the target, and the nuclear unit itself: the blast spares
  // neither the attacker's own units nor third parties.
  int near_ids[] = {nuke->id, target->id, spawn(2, U_WARRIORS, 5, 5)->id,
                    spawn(0, U_WARRIORS, 3, 5)->id};
  // Two columns from the centre, just outside the three by three squares that are hit.
  unit *far = spawn(1, U_WARRIORS, 6, 4);
  forget_output();
  unit_attack_resolve(&game.players[0], nuke, target);
  for (int id : near_ids) {
    EXPECT_FALSE(alive(id)) << id;
  }
  EXPECT_TRUE(alive(far->id));
  // Half of 5, rounded down.
  EXPECT_EQ(pcity->size, 2);
  EXPECT_EQ(tile_specials_at(4, 4) & S_FALLOUT, 0);
  int contaminated = 0;
  for (int x = 3; x <= 5; x++) {
    for (int y = 3; y <= 5; y++) {
      EXPECT_EQ(tile_specials_at(x, y) & S_POLLUTION, 0);
      // Counts the squares with fallout. Which ones get it is left to chance, so only some fallout
      // is required, though never on the city's own square.
      contaminated += (tile_specials_at(x, y) & S_FALLOUT) != 0;
    }
  }
  EXPECT_GT(contaminated, 0);
  EXPECT_EQ(tile_specials_at(6, 4), 0);
  for (int p = 0; p < 3; p++) {
    // One report of the blast for each player, naming the target square.
    EXPECT_EQ(only(take(p), "nuke"), strings{"nuke 4,4"}) << p;
  }
}

TEST_F(CombatTest, NuclearDetonationInPlaceAndAtTheMapEdge)
{
  // A nuclear unit that is its own defender goes off where it stands;
  // the edge row is treated twice, which leaves it as treated once.
  game.nuke_contamination = 1;
  unit *nuke = spawn(0, U_NUCLEAR, 0, 0);
  // Column 9 is next to column 0 because the map wraps in x, so this unit is within the blast.
  unit *neighbour = spawn(1, U_WARRIORS, 9, 1);
  int ids[] = {nuke->id, neighbour->id};
  unit_attack_resolve(&game.players[0], nuke, nuke);
  for (int id : ids) {
    EXPECT_FALSE(alive(id));
  }
  // Only rows 0 and 1 exist this close to the edge, and the columns run across the wrap.
  for (int x : {9, 0, 1}) {
    for (int y : {0, 1}) {
      EXPECT_EQ(tile_specials_at(x, y) & S_FALLOUT, 0);
    }
  }
}

TEST_F(CombatTest, BarbarianLeaderPaysRansom)
{
  // Up to 100 gold; a barbarian in debt pays nothing.
  struct {
    int gold;
    int ransom;
  } cases[] = {{250, 100}, {40, 40}, {-5, 0}};
  for (const auto &c : cases) {
    fresh_world();
    game.players[1].ai.is_barbarian = 1;
    game.players[1].economic.gold = c.gold;
    game.players[0].economic.gold = 10;
    // Roles are kept as bits counted from L_FIRST, so the role number is shifted down by it first.
    unit_types[U_SETTLERS].roles = 1u << (L_BARBARIAN_LEADER - L_FIRST);
    unit_types[U_SETTLERS].defense = 0;
    // The role was added after SetUp built the cache, so the cache must be renewed before the role
    // can be found.
    role_cache_rebuild();
    unit *attacker = spawn(0, U_MUSKETEERS, 3, 4);
    unit *leader = spawn(1, U_SETTLERS, 4, 4);
    int leader_id = leader->id;
    kept_notices.clear();
    unit_attack_resolve(&game.players[0], attacker, leader);
    EXPECT_FALSE(alive(leader_id));
    // What the winner gains is exactly what the barbarian loses: with 250 gold they end at 110 and
    // 150, and with a debt of 5 neither changes.
    EXPECT_EQ(game.players[0].economic.gold, 10 + c.ransom);
    EXPECT_EQ(game.players[1].economic.gold, c.gold - c.ransom);
    EXPECT_EQ(notices_to(0),
              (strings{"Game: Your attacking Musketeers succeeded against Boris's Settlers!",
                       "Game: Barbarian leader captured, " + std::to_string(c.ransom) +
                           " gold ransom paid."}));
  }
}

TEST_F(CombatTest, LoserThatIsNoEnemyOfTheWinnerDiesAlone)
{
  // Counted by war with the winner's owner, the stack holds no enemy; the
  // loser still goes, its companion stays.
  unit *winner = spawn(0, U_MUSKETEERS, 3, 4);
  unit *loser = spawn(1, U_WARRIORS, 4, 4);
  unit *companion = spawn(1, U_WARRIORS, 4, 4);
  int loser_id = loser->id;
  // Set after the units are placed. At war in the open, the companion would die with the loser.
  diplstate_both(0, 1, DS_PEACE);
  // Called directly because a normal attack between players at peace is refused before it gets
  // this far.
  kill_unit(winner, loser);
  EXPECT_FALSE(alive(loser_id));
  EXPECT_TRUE(alive(companion->id));
}

// Turns a fatal stop into an exception, so a test can see that the server would have ended and
// then look at the state left behind.
class CombatFaultTest : public CombatTest {
protected:
  void SetUp() override
  {
    CombatTest::SetUp();
    // Installed after the base set-up and taken out before the base clean-up, so neither of those
    // runs with the throwing hook.
    fatal_hook_set(throw_fatal_stop);
  }
  void TearDown() override
  {
    fatal_hook_set(nullptr);
    CombatTest::TearDown();
  }
};

TEST_F(CombatFaultTest, AttackBetweenPlayersThatMayNotFightIsFatal)
{
  struct {
    int diplstate;
    const char *line;
  } cases[] = {
    {DS_PEACE, "0: Trying to attack a unit with which you have peace or cease-fire at 4, 4"},
    {DS_CEASEFIRE, "0: Trying to attack a unit with which you have peace or cease-fire at 4, 4"},
    {DS_NEUTRAL, "0: Trying to attack a unit with which you have peace or cease-fire at 4, 4"},
    {DS_ALLIANCE, "0: Trying to attack a unit with which you have alliance at 4, 4"},
  };
  unit *attacker = spawn(0, U_MUSKETEERS, 3, 4);
  unit *defender = spawn(1, U_WARRIORS, 4, 4);
  for (const auto &c : cases) {
    diplstate_both(0, 1, c.diplstate);
    // A fresh log, so that a repeat is not folded away.
    LogCaptureTest::SetUp();
    EXPECT_THROW(unit_attack_resolve(&game.players[0], attacker, defender), fatal_stop);
    EXPECT_EQ(captured, strings{c.line});
    // The check comes before any round is fought. Both units keep their full hit points, which is
    // also why one pair serves all cases.
    EXPECT_EQ(attacker->hp, 20);
    EXPECT_EQ(defender->hp, 10);
  }
  // A plain unit given as its own defender is no nuclear detonation.
  EXPECT_THROW(unit_attack_resolve(&game.players[0], attacker, attacker), fatal_stop);
}

TEST_F(CombatFaultTest, DefenceOfAUnitOfNoKnownTypeIsFatal)
{
  unit *defender = add_unit(1, U_WARRIORS, 4, 4);
  // One below the range, the first number past the types these rules define, and the upper limit
  // of the numbering.
  for (int type : {-1, static_cast<int>(NUM_TEST_TYPES), U_LAST}) {
    defender->type = type;
    captured.clear();
    EXPECT_THROW(unit_defence_strength(defender), fatal_stop) << type;
    EXPECT_EQ(captured, strings{"0: Unit " + std::to_string(defender->id) + " has the unit type " +
                                std::to_string(type) + ", which the rules do not hold"});
  }
  // Restored so that the clean-up after the test meets a unit with a valid type.
  defender->type = U_WARRIORS;
}

}  // namespace
