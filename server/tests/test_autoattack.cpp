// Automatic attacks from cities on hand-made maps: how far a unit looks,
// which enemies each option bit names, the value that picks the target,
// the enemy too tough to attack, the attack with its notices, the way back
// into the city, the cities and units that stay out, and the timed pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoattack.h"
#include "city_turn_fixture.h"
#include "events.h"
#include "game.h"
#include "held_output.h"
#include "map.h"
#include "maphand.h"
#include "rand.h"
#include "srv_main.h"
#include "srv_turn.h"
#include "unit.h"
#include "unittools.h"

namespace {

using texts = std::vector<std::string>;

struct type_strength {
  int type;
  int attack;
  int defense;
  int hitpoints;
  int move_rate;
};

constexpr type_strength strengths[] = {
  {U_WARRIORS, 2, 1, 10, 3},  {U_MUSKETEERS, 3, 3, 20, 12}, {U_PIKEMEN, 1, 4, 10, 3},
  {U_SETTLERS, 0, 0, 20, 3},  {U_TRIREME, 1, 1, 10, 9},     {U_HELI, 10, 3, 20, 18},
  {U_FIGHTER, 4, 2, 20, 30},  {U_ENGINEERS, 0, 2, 20, 6},
};

class AutoAttackTest : public CityTurnTest {
protected:
  held_peers peers;
  city *home = nullptr;

  void SetUp() override
  {
    CityTurnTest::SetUp();
    log_setup(nullptr, LOG_VERBOSE, capture);
    world_make();
  }

  void TearDown() override
  {
    world_release();
    CityTurnTest::TearDown();
  }

  void world_make()
  {
    for (const type_strength &row : strengths) {
      unit_type &type = unit_types[row.type];
      type.attack = row.attack;
      type.defense = row.defense;
      type.hitpoints = row.hitpoints;
      type.move_rate = row.move_rate;
      type.vision_range = 1;
    }
    for (tile_type &type : tile_types) {
      type.defense_bonus = 10;
    }
    game.firepower_factor = 1;
    game.occupychance = 0;
    role_cache_rebuild();
    safe_strcpy_array(game.players[0].name, "Anna");
    safe_strcpy_array(game.players[1].name, "Boris");
    safe_strcpy_array(game.players[2].name, "Carla");
    for (int i = 0; i < game.nplayers; i++) {
      player_map_create(&game.players[i]);
      shuffled_players[i] = &game.players[i];
    }
    diplstate_both(0, 1, DS_WAR);
    diplstate_both(0, 2, DS_ALLIANCE);
    diplstate_both(1, 2, DS_WAR);
    home = make_city(0, 4, 4, 1, "Home");
    home->city_options = 0xf;
    server_state = RUN_GAME_STATE;
    peers.open();
  }

  void world_release()
  {
    peers.close();
    server_state = PRE_GAME_STATE;
    for (player &slot : game.players) {
      player_map_free(&slot);
    }
    for (player *&entry : shuffled_players) {
      entry = nullptr;
    }
  }

  // A fresh world for the next case of a table of cases.
  void world_renew()
  {
    world_release();
    case_reset();
    world_make();
  }

  static unit *spawn(int owner, int type, int x, int y)
  {
    return unit_spawn(&game.players[owner], x, y, type, false, 0, -1);
  }

  // An idle military unit of Anna's in Home under automatic control.
  unit *guard(int type = U_WARRIORS)
  {
    unit *punit = spawn(0, type, home->x, home->y);
    punit->ai.control = 1;
    return punit;
  }

  static bool alive(int id)
  {
    return unit_lookup_id(id) != nullptr;
  }

  static bool logged_prefix(const std::string &prefix)
  {
    for (const std::string &line : captured) {
      if (line.rfind(prefix, 0) == 0) {
        return true;
      }
    }
    return false;
  }
};

TEST_F(AutoAttackTest, AUnitLooksAsFarAsItsMovesAndAttackRule)
{
  const struct {
    int moves_left;
    bool one_attack;
    int reach;
  } cases[] = {
    {3, false, 3},   // one move: at least three squares
    {1, true, 3},
    {9, false, 4},   // half the moves, truncated
    {12, false, 6},
    {9, true, 9},    // a unit that attacks once goes all the way
  };
  unit *punit = guard();
  for (const auto &c : cases) {
    punit->moves_left = c.moves_left;
    unit_types[U_WARRIORS].flags = c.one_attack ? flag_bit(F_ONEATTACK) : 0;
    EXPECT_EQ(auto_attack_reach(punit), c.reach) << c.moves_left << " " << c.one_attack;
  }

  // Within the reach, what the way there costs decides: one move reaches
  // the next square only.
  unit_types[U_WARRIORS].flags = 0;
  punit->moves_left = 3;
  unit *near = spawn(1, U_SETTLERS, 5, 4);
  unit *far = spawn(1, U_SETTLERS, 2, 4);
  EXPECT_EQ(auto_attack_choose_target(&game.players[0], home, punit), near);
  unit_wipe(near);  // out of the way without a fight
  EXPECT_EQ(auto_attack_choose_target(&game.players[0], home, punit), nullptr);
  EXPECT_TRUE(alive(far->id));
}

TEST_F(AutoAttackTest, EachOptionBitNamesOneKindOfEnemy)
{
  // The enemy alone next to Home; Home's options with one bit cleared. A
  // ship at sea is in reach of the city's boats only.
  const struct {
    const char *name;
    int enemy_type;
    bool at_sea;
    int guard_type;
  } enemies[] = {
    {"land", U_SETTLERS, false, U_MUSKETEERS},
    {"sea", U_TRIREME, true, U_TRIREME},
    {"helicopter", U_HELI, false, U_MUSKETEERS},
    {"air", U_FIGHTER, false, U_MUSKETEERS},
  };
  for (int cleared = -1; cleared < 4; cleared++) {
    for (int kind = 0; kind < 4; kind++) {
      world_renew();
      if (enemies[kind].at_sea) {
        tile_set_terrain(5, 5, T_OCEAN);
        tile_recompute_step_costs(5, 5);
      }
      home->city_options = cleared < 0 ? 0xf : 0xf & ~(1 << cleared);
      unit *punit = guard(enemies[kind].guard_type);
      punit->moves_left = 3;
      unit *enemy = spawn(1, enemies[kind].enemy_type, 5, 5);
      unit *chosen = auto_attack_choose_target(&game.players[0], home, punit);
      EXPECT_EQ(chosen, kind == cleared ? nullptr : enemy)
          << enemies[kind].name << " with bit " << cleared << " cleared";
    }
  }
}

TEST_F(AutoAttackTest, TheMostValuableTargetWinsAndTheLaterOnATie)
{
  unit *punit = guard(U_MUSKETEERS);
  punit->moves_left = 3;
  // Values: defence + hp / 2 (+ 1 for a transport).
  unit *settlers = spawn(1, U_SETTLERS, 3, 3);  // 0 + 10
  unit *engineers = spawn(1, U_ENGINEERS, 5, 5);  // 2 + 10
  settlers->hp = 20;
  engineers->hp = 17;  // 2 + 8 = 10: a tie, later in the scan (x outer)
  EXPECT_EQ(auto_attack_choose_target(&game.players[0], home, punit), engineers);
  engineers->hp = 15;  // 2 + 7 = 9
  EXPECT_EQ(auto_attack_choose_target(&game.players[0], home, punit), settlers);
  // An allied unit or an enemy inside a city is no target.
  spawn(2, U_SETTLERS, 3, 4)->hp = 40;
  make_city(1, 5, 3, 1, "Enemy");
  spawn(1, U_ENGINEERS, 5, 3)->hp = 40;
  EXPECT_EQ(auto_attack_choose_target(&game.players[0], home, punit), settlers);
}

TEST_F(AutoAttackTest, AnEnemyTooToughSendsTheUnitOutOfAutomaticControl)
{
  const struct {
    int attack;
    int defense;
    bool too_tough;
  } cases[] = {{2, 4, true}, {2, 3, false}, {1, 2, true}, {4, 6, false}};
  for (const auto &c : cases) {
    world_renew();
    unit_types[U_WARRIORS].attack = c.attack;
    unit_types[U_PIKEMEN].defense = c.defense;
    unit *punit = guard();
    unit *enemy = spawn(1, U_PIKEMEN, 5, 4);
    kept_notices.clear();
    unit *chosen = auto_attack_choose_target(&game.players[0], home, punit);
    const std::string tough = "Game: Auto-Attack: Home's Warriors found a too tough enemy (Pikemen)";
    if (c.too_tough) {
      EXPECT_EQ(chosen, nullptr) << c.attack << " " << c.defense;
      EXPECT_EQ(notices_to(0), texts{tough});
      EXPECT_EQ(kept_notices[0].x, home->x);
      EXPECT_EQ(kept_notices[0].event, E_NOEVENT);
      EXPECT_EQ(punit->ai.control, 0);
      EXPECT_EQ(punit->activity, ACTIVITY_IDLE);
    } else {
      EXPECT_EQ(chosen, enemy) << c.attack << " " << c.defense;
      EXPECT_EQ(punit->ai.control, 1);
    }
  }
}

TEST_F(AutoAttackTest, TheUnitAttacksAndComesBackIntoTheCity)
{
  // Four moves: the settlers two squares off are in reach; one step
  // there, the attack, one step back.
  unit *punit = guard(U_MUSKETEERS);
  unit *enemy = spawn(1, U_SETTLERS, 6, 4);
  int enemy_id = enemy->id;
  kept_notices.clear();
  auto_attack_all_players();
  EXPECT_FALSE(alive(enemy_id));
  ASSERT_TRUE(alive(punit->id));
  EXPECT_EQ(punit->x, home->x);
  EXPECT_EQ(punit->y, home->y);
  EXPECT_EQ(punit->activity, ACTIVITY_IDLE);
  EXPECT_EQ(punit->ai.control, 1);
  EXPECT_EQ(punit->moves_left, 3);
  texts told = notices_to(0);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told[0], "Game: Auto-Attack: Home's Musketeers attacking Boris's Settlers");
  EXPECT_EQ(kept_notices[0].x, 6);
  EXPECT_TRUE(logged_prefix("2: autoattack consumed "));
  const std::string &line = captured.back();
  EXPECT_EQ(line.substr(line.size() - std::string(" milliseconds.").size()), " milliseconds.");
}

TEST_F(AutoAttackTest, AnAttackerThatDiesIsNotBroughtBack)
{
  unit_types[U_PIKEMEN].defense = 1;  // not too tough on paper
  tile_types[T_HILLS].defense_bonus = 30;
  tile_set_terrain(5, 4, T_HILLS);
  unit *punit = guard();
  punit->hp = 1;
  unit *enemy = spawn(1, U_PIKEMEN, 5, 4);
  enemy->hp = 200;
  enemy->veteran = 1;
  int id = punit->id;
  auto_attack_all_players();
  EXPECT_FALSE(alive(id));
  EXPECT_TRUE(alive(enemy->id));
  EXPECT_EQ(unit_list_count(&map_tile_at(home->x, home->y)->units), 0);
}

TEST_F(AutoAttackTest, CitiesInDisorderAndUnitsOffDutyStayOut)
{
  const struct {
    const char *name;
    bool disorder;
    int options;
    int owner;
    bool automatic;
    int activity;
    int type;
  } cases[] = {
    {"city in disorder", true, 0xf, 0, true, ACTIVITY_IDLE, U_WARRIORS},
    {"no option bit", false, 0x10, 0, true, ACTIVITY_IDLE, U_WARRIORS},
    {"not automatic", false, 0xf, 0, false, ACTIVITY_IDLE, U_WARRIORS},
    {"fortified", false, 0xf, 0, true, ACTIVITY_FORTIFIED, U_WARRIORS},
    {"not military", false, 0xf, 0, true, ACTIVITY_IDLE, U_ENGINEERS},
    {"an ally's unit", false, 0xf, 2, true, ACTIVITY_IDLE, U_WARRIORS},
  };
  for (const auto &c : cases) {
    world_renew();
    home->anarchy = c.disorder ? 1 : 0;
    home->city_options = c.options;
    unit *punit = spawn(c.owner, c.type, home->x, home->y);
    punit->ai.control = c.automatic ? 1 : 0;
    punit->activity = c.activity;
    unit *enemy = spawn(1, U_SETTLERS, 5, 4);
    kept_notices.clear();
    auto_attack_all_players();
    EXPECT_TRUE(alive(enemy->id)) << c.name;
    EXPECT_EQ(punit->moves_left, unit_types[c.type].move_rate) << c.name;
    EXPECT_TRUE(kept_notices.empty()) << c.name;
  }
}

TEST_F(AutoAttackTest, AutomaticUnitsOnTheirWayGoOnWithAFullTurn)
{
  unit *punit = spawn(0, U_WARRIORS, 7, 4);
  punit->ai.control = 1;
  unit_set_activity(punit, ACTIVITY_GOTO);
  punit->goto_x = home->x;
  punit->goto_y = home->y;
  unit *tired = spawn(0, U_WARRIORS, 7, 6);
  tired->ai.control = 1;
  unit_set_activity(tired, ACTIVITY_GOTO);
  tired->goto_x = home->x;
  tired->goto_y = home->y;
  tired->moves_left = 2;
  auto_attack_all_players();
  EXPECT_EQ(punit->x, 6);  // one move a turn
  EXPECT_EQ(punit->activity, ACTIVITY_GOTO);
  EXPECT_EQ(tired->x, 7);
  EXPECT_EQ(tired->moves_left, 2);
}

}  // namespace
