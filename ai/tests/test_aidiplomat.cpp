// The computer players' diplomats on a hand-made map: Ann's city Guard at
// (20, 8), Bo's city Far at (30, 8) on the same land. One diplomat stays in
// each city; the others bribe what stands next to their city when the gold
// allows, and otherwise go for Bo's city and act on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "aidiplomat.h"
#include "ai_units_fixture.h"
#include "player.h"

namespace {

enum { ANN, BO };

using texts = std::vector<std::string>;

class Diplomat : public AiUnitsTest {
protected:
  city *old_home = nullptr;
  city *guard = nullptr;
  city *far = nullptr;

  void world_rules_set() override
  {
    AiUnitsTest::world_rules_set();
    old_home = city_at(ANN, 5, 8, 1, "Old");
    guard = city_at(ANN, 20, 8, 1, "Guard");
    far = city_at(BO, 30, 8, 3, "Far");
    diplstate_both(ANN, BO, DS_WAR);
    game.diplchance = 100;
  }

  unit *diplomat(int x, int y) { return spawn(ANN, U_DIPLOMAT, x, y, old_home->id); }
};

TEST_F(Diplomat, TheOnlyDiplomatInACityStaysThereAsItsGuard)
{
  for (int others : {0, 1}) {
    SCOPED_TRACE(others);
    world_renew();
    if (others) {
      diplomat(20, 8);
    }
    unit *punit = diplomat(20, 8);
    punit->activity = ACTIVITY_FORTIFIED;
    diplomat_step(pl(ANN), punit);
    if (others) {
      // Two moves towards Far.
      EXPECT_EQ(punit->x, 22);
      EXPECT_EQ(punit->goto_x, 30);
      EXPECT_EQ(punit->homecity, old_home->id);
    } else {
      EXPECT_EQ(punit->x, 20);
      EXPECT_EQ(punit->activity, ACTIVITY_IDLE);
      EXPECT_EQ(punit->homecity, guard->id);
      EXPECT_EQ(unit_list_count(&guard->supported_units), 1);
      EXPECT_EQ(unit_list_count(&old_home->supported_units), 0);
    }
  }
}

TEST_F(Diplomat, ASecondDiplomatBribesAUnitNextToItsCityWhenTheGoldAllows)
{
  for (int gold : {1000, 0}) {
    SCOPED_TRACE(gold);
    world_renew();
    pl(ANN)->economic.gold = gold;
    unit *victim = spawn(BO, U_WARRIORS, 21, 9);
    int victim_id = victim->id;
    diplomat(20, 8);
    unit *punit = diplomat(20, 8);
    diplomat_step(pl(ANN), punit);
    genlist *there = &map_tile_at(21, 9)->units;
    if (gold) {
      // The diplomat follows its prize.
      EXPECT_FALSE(exists(victim_id));
      EXPECT_EQ(punit->x, 21);
      EXPECT_EQ(unit_list_count(there), 2);
      for (unit *u : genlist_items<unit>(there)) {
        EXPECT_EQ(u->owner, ANN);
      }
    } else {
      ASSERT_TRUE(exists(victim_id));
      EXPECT_GT(victim->bribe_cost, 0);  // asked and kept, but out of reach
      EXPECT_EQ(punit->goto_x, 30);  // off to Far instead
    }
  }
}

TEST_F(Diplomat, NextToTheTargetAnEmbassyComesFirstThenAnAdvanceThenARevolt)
{
  const struct {
    const char *what;
    bool embassy;
    int steal;
    int gold;
    const char *notice;
  } cases[] = {
    {"no embassy", false, 0, 0, "Game: You have established an embassy in Far."},
    {"an embassy", true, 0, 0, "Game: Your Diplomat stole Bridge Building from Bo."},
    {"an advance stolen before", true, 1, 5000, "Game: Revolt incited in Far, you now rule the city!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    world_renew();
    know(BO, T_BRIDGE);
    pl(ANN)->embassy = c.embassy ? 1u << BO : 0;
    pl(ANN)->economic.gold = c.gold;
    far->steal = c.steal;
    unit *punit = diplomat(29, 8);
    kept_notices.clear();
    diplomat_step(pl(ANN), punit);
    texts told = notices_to(ANN);
    EXPECT_NE(std::find(told.begin(), told.end(), c.notice), told.end())
        << testing::PrintToString(told);
  }
}

TEST_F(Diplomat, WithNothingToGainTheDiplomatStillGoesToACityWithoutDiplomats)
{
  pl(ANN)->embassy = 1u << BO;
  pl(ANN)->economic.gold = 0;
  far->steal = 1;
  city *near = city_at(BO, 25, 4, 1, "Near");
  near->steal = 1;
  spawn(BO, U_DIPLOMAT, 25, 4);
  unit *punit = diplomat(24, 8);
  diplomat_step(pl(ANN), punit);
  EXPECT_EQ(punit->goto_x, 30);
  EXPECT_EQ(punit->x, 26);
}

}  // namespace
