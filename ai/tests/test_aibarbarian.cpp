// The barbarians' leaders on a hand-made map (Cy, player 2, the land
// barbarians): a leader keeps to its own units, flees from the nearest
// enemy, and with nobody around stays idle or escapes from the coast.
#include <gtest/gtest.h>

#include "aibarbarian.h"
#include "ai_units_fixture.h"
#include "barbarian.h"
#include "rand_script.h"

namespace {

enum { ANN, BO, CY };
constexpr int U_LEADER = U_PARATROOPERS;

class Leader : public AiUnitsTest {
protected:
  void world_rules_set() override
  {
    AiUnitsTest::world_rules_set();
    // The first two rows are sea: row 2 is the coast.
    ocean(0, 0, XSIZE - 1, 1);
    unit_types[U_LEADER].flags = flag_bit(F_NONMIL);
    unit_types[U_LEADER].roles = 1u << (L_BARBARIAN_LEADER - L_FIRST);
    player *barbarians = pl(CY);
    barbarians->ai.control = 1;
    barbarians->ai.is_barbarian = LAND_BARBARIAN;
    ai_skill_set(barbarians, HARD);
  }

  static unit *leader(int x, int y) { return spawn(CY, U_LEADER, x, y); }
};

TEST_F(Leader, WithNoEnemyOnItsContinentItStaysIdle)
{
  const struct {
    const char *what;
    int y;
    int fuel;
    bool enemy_overseas;
  } cases[] = {
    {"inland", 8, 0, false},
    {"inland, an enemy across the sea", 8, 0, true},
    {"on the coast, in its first turns", 2, 3, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    world_renew();
    if (c.enemy_overseas) {
      ocean(0, 12, XSIZE - 1, 12);
      spawn(BO, U_WARRIORS, 30, 14);
    }
    unit *punit = leader(30, c.y);
    punit->fuel = c.fuel;
    punit->activity = ACTIVITY_FORTIFIED;
    int id = punit->id;
    barbarian_leader_step(pl(CY), punit);
    ASSERT_TRUE(exists(id));
    EXPECT_EQ(punit->x, 30);
    EXPECT_EQ(punit->y, c.y);
    EXPECT_EQ(punit->activity, ACTIVITY_IDLE);
  }
}

TEST_F(Leader, AloneOnTheCoastItEscapesAtOneDrawInThree)
{
  for (uint32_t draw : {0u, 1u, 2u}) {
    SCOPED_TRACE(draw);
    world_renew();
    unit *punit = leader(30, 2);
    punit->fuel = 0;
    int id = punit->id;
    rand_script({draw});
    barbarian_leader_step(pl(CY), punit);
    EXPECT_EQ(exists(id), draw != 0);
  }
}

TEST_F(Leader, KeepsToItsOwnUnitsAndFleesFromTheNearestEnemy)
{
  const struct {
    const char *what;
    int own_x;       // -1: none
    int enemy_x;     // -1: none
    int moves;       // the leader's, in whole moves
    int x;           // where the leader ends, from 30
    int activity;
  } cases[] = {
    {"company on its square", 30, 27, 1, 30, ACTIVITY_SENTRY},
    {"company to the east", 34, 27, 1, 31, ACTIVITY_IDLE},
    {"an enemy to the west", -1, 27, 1, 31, ACTIVITY_IDLE},
    {"an enemy to the east", -1, 33, 1, 29, ACTIVITY_IDLE},
    {"an enemy to the west, two moves", -1, 27, 2, 32, ACTIVITY_IDLE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    world_renew();
    if (c.own_x >= 0) {
      spawn(CY, U_WARRIORS, c.own_x, 8);
    }
    if (c.enemy_x >= 0) {
      spawn(BO, U_WARRIORS, c.enemy_x, 8);
    }
    unit *punit = leader(30, 8);
    punit->moves_left = 3 * c.moves;
    barbarian_leader_step(pl(CY), punit);
    EXPECT_EQ(punit->x, c.x);
    EXPECT_EQ(punit->activity, c.activity);
  }
}

}  // namespace
