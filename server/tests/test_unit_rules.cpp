// The shared unit rules of the server on hand-made maps: zones of control,
// the bribe price, the danger test, random types for a role and the
// clean-up of squares whose units may no longer stand together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cityrefresh.h"
#include "citytools.h"
#include "government.h"
#include "improvement.h"
#include "rand_script.h"
#include "units_fixture.h"

namespace {

class UnitRulesServerTest : public UnitsTest {};

TEST_F(UnitRulesServerTest, ZonesOfControlHoldGroundUnitsBetweenEnemiesOnLand)
{
  // Ann's unit stands at (4,4) beside Bo's unit at (4,3); the step goes
  // east to (5,4), which (4,3) and a second enemy at (5,5) also touch.
  enum what { EMPTY, OWN_CITY, OWN_UNIT, ENEMIES_AT_SEA, IGNORES_ZOC, FAR_TARGET };
  const struct {
    const char *name;
    what setup;
    bool allowed;
  } cases[] = {
    {"an empty square between enemies", EMPTY, false},
    {"into an own city", OWN_CITY, true},
    {"onto an own unit", OWN_UNIT, true},
    {"enemy ships never block", ENEMIES_AT_SEA, true},
    {"a unit that ignores zones", IGNORES_ZOC, true},
    {"a target next to no enemy", FAR_TARGET, true},
  };
  for (const auto &c : cases) {
    world_renew();
    unit *mover = spawn(0, c.setup == IGNORES_ZOC ? UW_SCOUT : UW_FOOT, 4, 4);
    int tx = c.setup == FAR_TARGET ? 3 : 5;
    int ty = c.setup == FAR_TARGET ? 5 : 4;
    if (c.setup == ENEMIES_AT_SEA) {
      ocean_at(4, 3);
      ocean_at(5, 5);
      spawn(1, UW_BARGE, 4, 3);
      spawn(1, UW_BARGE, 5, 5);
    } else {
      spawn(1, UW_FOOT, 4, 3);
      if (c.setup != FAR_TARGET) {
        spawn(1, UW_FOOT, 5, 5);
      }
    }
    if (c.setup == OWN_CITY) {
      make_city(0, 5, 4);
    } else if (c.setup == OWN_UNIT) {
      spawn(0, UW_FOOT, 5, 4);
    }
    EXPECT_EQ(zoc_allows_step(mover, 4, 4, tx, ty), c.allowed) << c.name;
    EXPECT_EQ(zoc_allows_move(mover, tx, ty), c.allowed) << c.name;
  }
  // Out of a city the step is free, and a peaceful neighbour blocks as an
  // enemy does: only allies let a unit pass.
  world_renew();
  make_city(0, 4, 4);
  unit *mover = spawn(0, UW_FOOT, 4, 4);
  spawn(2, UW_FOOT, 4, 3);
  spawn(2, UW_FOOT, 5, 5);
  EXPECT_TRUE(zoc_allows_step(mover, 4, 4, 5, 4));
  EXPECT_FALSE(zoc_clear_around(mover, 4, 4));
  diplstate_both(0, 2, DS_ALLIANCE);
  EXPECT_TRUE(zoc_clear_around(mover, 4, 4));
}

TEST_F(UnitRulesServerTest, AUnitIsInDangerWhenItsEnemiesAroundCouldBeatIt)
{
  // Ann's foot soldier at (4,4) has a basic defence of 9 on grassland of
  // bonus 100: 900 against riders of basic attack 6 each, 360 for one and
  // 1440 for two.
  tile_types[T_GRASSLAND].defense_bonus = 100;
  enum what { NOTHING, ONE_RIDER, TWO_RIDERS, PEACEFUL_RIDERS, ENEMY_CITY, OWN_CITY, UNSEEN };
  const struct {
    const char *name;
    what setup;
    bool danger;
  } cases[] = {
    {"nobody around", NOTHING, false},
    {"one rider is not enough", ONE_RIDER, false},
    {"two riders are", TWO_RIDERS, true},
    {"peaceful riders do not count", PEACEFUL_RIDERS, false},
    {"an enemy city next door", ENEMY_CITY, true},
    {"an own city is always safe", OWN_CITY, false},
    {"a human counts only what it sees", UNSEEN, false},
  };
  for (const auto &c : cases) {
    world_renew();
    tile_types[T_GRASSLAND].defense_bonus = 100;
    unit_types[UW_RIDER].attack = 2;
    if (c.setup == OWN_CITY) {
      make_city(0, 4, 4);
    }
    unit *punit = spawn(0, UW_FOOT, 4, 4);
    int enemy = c.setup == PEACEFUL_RIDERS ? 2 : 1;
    int riders = c.setup == ONE_RIDER ? 1 : c.setup == NOTHING || c.setup == ENEMY_CITY ? 0 : 2;
    for (int i = 0; i < riders; i++) {
      spawn(enemy, UW_RIDER, 3 + 2 * i, 3);
    }
    if (c.setup == ENEMY_CITY) {
      make_city(1, 5, 5);
    }
    if (c.setup == UNSEEN) {
      unit_vision_remove(punit);
    }
    EXPECT_EQ(unit_in_danger(punit, 4, 4), c.danger) << c.name;
  }
}

class BribeTest : public CityTurnTest {};

TEST_F(BribeTest, TheBribePriceFollowsGoldDistanceCostAndHealth)
{
  // A wide map, so that a capital may stand 40 squares away.
  world_reset(90, 8, T_GRASSLAND);
  world_players(3);
  city_rules_reset();
  units_world_types_set();
  unit_types[UW_GUARD].build_cost = 30;
  unit_types[UW_GUARD].hitpoints = 10;
  player *bo = &game.players[1];
  bo->economic.gold = 250;
  // (250 + 750) / (d + 2), times 3 for the build cost of 30.
  const struct {
    const char *name;
    int capital_x;  // -1: no capital
    int fixed_distance;
    int hp;
    unsigned flags;
    int price;
  } cases[] = {
    {"a capital 40 away counts 32", 0, 0, 10, 0, 87},
    {"no capital counts 32", -1, 0, 10, 0, 87},
    {"a fixed corruption distance of 10", 0, 10, 10, 0, 249},
    {"a capital 3 away", 37, 0, 10, 0, 600},
    {"half the hit points cost three quarters", 0, 0, 5, 0, 65},
    {"city founders cost half", 0, 0, 10, 1u << F_CITIES, 43},
  };
  for (const auto &c : cases) {
    test_governments[bo->government].corruption_fixed_distance = c.fixed_distance;
    unit_types[UW_GUARD].flags = c.flags;
    city *capital = nullptr;
    if (c.capital_x >= 0) {
      capital = add_city(1, c.capital_x, 2, "Capital");
      capital->improvements[B_CAPITAL] = 1;
    }
    capital_cache_forget(bo);
    unit *punit = add_unit(1, UW_GUARD, 40, 2);
    punit->hp = c.hp;
    EXPECT_EQ(unit_bribe_price(punit), c.price) << c.name;
    game_drop_unit(punit->id);
    if (capital) {
      game_drop_city(capital);
    }
  }
  test_governments[bo->government].corruption_fixed_distance = 0;
  capital_cache_forget(bo);
}

TEST_F(UnitRulesServerTest, ARandomTypeForARolePrefersWidelyKnownAdvances)
{
  const unsigned hut = 1u << (L_HUT - L_FIRST);
  const unsigned hut_tech = 1u << (L_HUT_TECH - L_FIRST);
  EXPECT_EQ(random_unit_type_for_role(L_HUT, L_HUT_TECH), U_LAST) << "no type has the role";
  unit_types[UW_RIDER].roles = hut;
  unit_types[UW_GUARD].roles = hut_tech;
  unit_types[UW_GUARD].tech_req = T_RAIL;
  role_cache_rebuild();
  // Only one player knows the Guard's advance: the plain role decides.
  game.tech_holder_counts[T_RAIL] = 1;
  EXPECT_EQ(random_unit_type_for_role(L_HUT, L_HUT_TECH), UW_RIDER);
  game.tech_holder_counts[T_RAIL] = 2;
  EXPECT_EQ(random_unit_type_for_role(L_HUT, L_HUT_TECH), UW_GUARD);
  EXPECT_EQ(random_unit_type_for_role(L_HUT, -1), UW_RIDER);
  game.tech_holder_counts[T_RAIL] = 0;
}

class StackResolveTest : public UnitsTest {
public:
  // Cy's unit stands in Ann's city at (4,4) while they are allied.
  city *ann_city = nullptr;

  void SetUp() override
  {
    UnitsTest::SetUp();
    ann_city = city_with_vision(0, 4, 4, "Annburg");
    diplstate_both(0, 2, DS_ALLIANCE);
  }

  city *city_with_vision(int owner, int x, int y, const char *name)
  {
    city *pcity = make_city(owner, x, y, 1, name);
    city_vision_add(pcity);
    return pcity;
  }
};

TEST_F(StackResolveTest, AfterAnAllianceEndsForeignersLeaveTheCity)
{
  for (bool cy_has_city : {true, false}) {
    SCOPED_TRACE(cy_has_city ? "to Cy's nearest city" : "disbanded");
    world_renew();
    ann_city = city_with_vision(0, 4, 4, "Annburg");
    diplstate_both(0, 2, DS_ALLIANCE);
    city *cy_near = nullptr;
    if (cy_has_city) {
      city_with_vision(2, 9, 4, "Cyfar");
      cy_near = city_with_vision(2, 7, 4, "Cynear");
    }
    unit *guest = spawn(2, UW_FOOT, 4, 4);
    int guest_id = guest->id;
    unit *host = spawn(0, UW_FOOT, 4, 4);
    diplstate_both(0, 2, DS_WAR);
    kept_notices.clear();
    unit_stack_resolve(4, 4, true);
    EXPECT_EQ(unit_lookup_id(host->id), host);
    if (cy_has_city) {
      ASSERT_EQ(unit_lookup_id(guest_id), guest);
      EXPECT_EQ(guest->x, cy_near->x);
      EXPECT_EQ(notices_to(2),
                std::vector<std::string>{"Game: Teleported your Footman from (4, 4) to Cynear."});
    } else {
      EXPECT_EQ(unit_lookup_id(guest_id), nullptr);
      EXPECT_EQ(notices_to(2),
                std::vector<std::string>{"Game: Disbanded your Footman at (4, 4)."});
    }
    EXPECT_TRUE(notices_to(0).empty());
  }
}

TEST_F(StackResolveTest, TwoPlayersOnOneSquareTheOneFartherFromHomeLeaves)
{
  // Ann's and Cy's units share (5,2); Ann's city is 3 away, Cy's 2 (the
  // nearer one stays), then the other way round. Without notices.
  for (int cy_x : {7, 9}) {
    world_renew();
    city_with_vision(0, 2, 2, "Annburg");
    city_with_vision(2, cy_x, 2, "Cyburg");
    diplstate_both(0, 2, DS_ALLIANCE);
    unit *ann = spawn(0, UW_FOOT, 5, 2);
    unit *cy = spawn(2, UW_FOOT, 5, 2);
    diplstate_both(0, 2, DS_WAR);
    kept_notices.clear();
    unit_stack_resolve(5, 2, false);
    bool cy_nearer = cy_x == 7;
    EXPECT_EQ(ann->x, cy_nearer ? 2 : 5) << cy_x;
    EXPECT_EQ(cy->x, cy_nearer ? 5 : cy_x) << cy_x;
    EXPECT_TRUE(kept_notices.empty());
  }
}

TEST_F(StackResolveTest, LandUnitsTheBoatsCannotHoldAreTakenHome)
{
  ocean_at(6, 4);
  unit *raft = spawn(0, UW_RAFT, 6, 4);
  unit *first = spawn(0, UW_FOOT, 6, 4);
  unit *second = spawn(0, UW_FOOT, 6, 4);
  // The raft holds one; the other goes to Annburg.
  unit_stack_resolve(6, 4, true);
  EXPECT_EQ(raft->x, 6);
  int home = (first->x == 4) + (second->x == 4);
  EXPECT_EQ(home, 1);
  EXPECT_EQ(notices_to(0).size(), 1u);
}

TEST_F(StackResolveTest, AHundredUnitsOfTwoPlayersSettle)
{
  // Ann's and Cy's units mixed on one square; Cy has no city, so Ann's go
  // home to Annburg one by one until only Cy's stand there. Nobody is
  // disbanded, and the bound of rounds holds.
  for (int i = 0; i < 50; i++) {
    spawn(0, UW_FOOT, 7, 6);
    spawn(2, UW_FOOT, 7, 6);
  }
  diplstate_both(0, 2, DS_WAR);
  unit_stack_resolve(7, 6, false);
  genlist *square = &map_tile_at(7, 6)->units;
  EXPECT_EQ(unit_list_count(square), 50);
  EXPECT_TRUE(tile_has_allied_units(map_tile_at(7, 6), 2));
  EXPECT_EQ(unit_list_count(&map_tile_at(4, 4)->units), 50);
}

}  // namespace
