// The explorer on a running game's hand-made map, where nobody knows any
// square at first: huts within three rings for a human's unit and 24 for
// a computer's, unknown land next door, and an explorer with nothing left
// to find.
#include <gtest/gtest.h>

#include "ai_units_fixture.h"
#include "aiunit.h"

namespace {

class Explorer : public AiUnitsTest {
protected:
  // Ann (player 0) is a human player here and Bo (player 1) the computer
  // player; nobody knows any square at first.
  void world_rules_set() override
  {
    AiUnitsTest::world_rules_set();
    next_id = 30000;
    map_known_to(0);
    game.players[0].ai.control = 0;
    game.players[1].ai.control = 1;
    ai_skill_set(&game.players[1], HARD);
  }

  static unit *explorer(int owner, int x, int y, int homecity = 0)
  {
    return unit_spawn(&game.players[owner], x, y, U_WARRIORS, false, homecity, -1);
  }

  static void hut_at(int x, int y)
  {
    tile_add_specials(x, y, S_HUT);
    map_tile_at(x, y)->known = ~0u;
  }
};

TEST_F(Explorer, HutsAreSoughtThreeRingsOutForHumansAnd24ForComputers)
{
  const struct {
    const char *name;
    int owner;  // 0 human, 1 computer
    int hut_dx;
    bool goes_for_it;
  } cases[] = {
    {"a human's hut three rings out", 0, 3, true},
    {"a human's hut four rings out", 0, 4, false},
    {"a computer's hut four rings out", 1, 4, true},
    {"a computer's hut 24 rings out", 1, 24, true},
    {"a computer's hut 25 rings out", 1, 25, false},
  };
  for (const auto &c : cases) {
    world_renew();
    unit *punit = explorer(c.owner, 5, 8);
    hut_at(5 + c.hut_dx, 8);
    EXPECT_EQ(unit_explore_step(&game.players[c.owner], punit), 1) << c.name;
    bool hut_target = punit->activity == ACTIVITY_GOTO && punit->goto_x == 5 + c.hut_dx
                      && punit->goto_y == 8;
    EXPECT_EQ(hut_target, c.goes_for_it) << c.name << " at " << punit->x << "," << punit->y
                                         << " activity " << punit->activity << " goto "
                                         << punit->goto_x << "," << punit->goto_y;
  }
}

TEST_F(Explorer, StepsTowardsTheUnknownThenStopsWhenNothingIsLeft)
{
  player *ann = &game.players[0];
  unit *punit = explorer(0, 5, 8);
  int id = punit->id;
  // Everything known but the land from column 7 east.
  for (int y = 0; y < YSIZE; y++) {
    for (int x = 0; x < XSIZE; x++) {
      map_tile_at(x, y)->known = x < 7 ? ~0u : 0;
    }
  }
  EXPECT_EQ(unit_explore_step(ann, punit), 1);
  EXPECT_EQ(punit->x, 6);  // one move: one step east
  EXPECT_EQ(punit->moves_left, 0);

  map_known_to(~0u);
  punit = unit_lookup_id(id);
  punit->moves_left = 3;
  EXPECT_EQ(unit_explore_step(ann, punit), 0);
  EXPECT_EQ(punit->activity, ACTIVITY_IDLE);
  EXPECT_EQ(punit->x, 6);
}

TEST_F(Explorer, WithNothingLeftAComputersSoldierGoesHomeAndOthersStayIdle)
{
  const struct {
    const char *name;
    int owner;
    bool home;
    bool goes_home;
  } cases[] = {
    {"a computer's soldier with a home", 1, true, true},
    {"a computer's soldier without one", 1, false, false},
    {"a human's soldier with a home", 0, true, false},
  };
  for (const auto &c : cases) {
    world_renew();
    map_known_to(~0u);
    city *home = c.home ? make_city(c.owner, 20, 8, 2, "Home") : nullptr;
    unit *punit = explorer(c.owner, 5, 8, home ? home->id : 0);
    EXPECT_EQ(unit_explore_step(&game.players[c.owner], punit), 0) << c.name;
    bool homeward = punit->activity == ACTIVITY_GOTO && punit->goto_x == 20 && punit->x == 6;
    EXPECT_EQ(homeward, c.goes_home) << c.name;
    if (!c.goes_home) {
      EXPECT_EQ(punit->activity, ACTIVITY_IDLE) << c.name;
      EXPECT_EQ(punit->x, 5) << c.name;
    }
  }
}

TEST_F(Explorer, TheMapSearchGoesForTheNearestUnknownCorner)
{
  player *bo = &game.players[1];
  map_known_to(~0u);
  unit *punit = explorer(1, 5, 8);
  map_tile_at(15, 8)->known = 0;
  EXPECT_EQ(unit_explore_step(bo, punit), 1);
  EXPECT_EQ(punit->activity, ACTIVITY_GOTO);
  EXPECT_EQ(map_step_dist(punit->goto_x, punit->goto_y, 15, 8), 1);
}

}  // namespace
