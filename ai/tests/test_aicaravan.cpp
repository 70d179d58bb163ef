// The computer players' caravans on a hand-made map: a wonder that still
// needs help gets it, one that finishes soon on its own does not, and the
// caravan goes for the trade route worth most.
#include <gtest/gtest.h>

#include <algorithm>

#include "aicaravan.h"
#include "ai_units_fixture.h"
#include "improvement.h"

namespace {

constexpr int WONDER = B_WONDER_SPACE;

class Caravan : public AiUnitsTest {
protected:
  city *home = nullptr;      // the caravan's home, far in the east
  city *builder = nullptr;   // builds the wonder (200 shields), 10 a turn
  city *partner = nullptr;   // the best trade partner, in the west

  void world_rules_set() override
  {
    AiUnitsTest::world_rules_set();
    home = city_at(0, 40, 8, 3, "Home");
    builder = city_at(0, 20, 8, 3, "Builder");
    partner = city_at(0, 10, 8, 3, "Partner");
    city *poor = city_at(0, 30, 2, 3, "Poor");
    building_set(builder, WONDER);
    builder->shield_net = 10;
    home->trade_from_squares = 20;
    builder->trade_from_squares = 4;
    partner->trade_from_squares = 60;
    poor->trade_from_squares = 0;
  }

  unit *caravan(int x, int y) { return spawn(0, U_CARAVAN, x, y, home->id); }
};

TEST_F(Caravan, HelpsAWonderThatNeedsMoreThanTwoTurnsOfItsOwnShields)
{
  const struct {
    const char *what;
    int stock;
    int x;
    bool helps;      // used up on the wonder
    int goto_x;      // where it walks otherwise
  } cases[] = {
    {"81 to go, in the city", 119, 20, true, 0},
    {"21 to go, in the city", 179, 20, true, 0},
    // Two turns of its own shields finish it: the trade route instead.
    {"20 to go, in the city", 180, 20, false, 10},
    {"20 to go, next to the city", 180, 21, false, 10},
    {"81 to go, away from the city", 119, 24, false, 20},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    world_renew();
    builder->shield_stock = c.stock;
    unit *punit = caravan(c.x, 8);
    int id = punit->id;
    caravan_step(pl(0), punit);
    EXPECT_EQ(builder->shield_stock, c.helps ? std::min(c.stock + 50, 200) : c.stock);
    punit = unit_lookup_id(id);
    ASSERT_EQ(punit == nullptr, c.helps);
    if (!c.helps) {
      EXPECT_EQ(punit->x, c.x - 1);  // one move, west
      EXPECT_EQ(punit->goto_x, c.goto_x);
      // On the way to help, it chooses afresh each turn; to trade, it walks on.
      EXPECT_EQ(punit->activity, c.goto_x == 20 ? ACTIVITY_IDLE : ACTIVITY_GOTO);
    }
  }
}

TEST_F(Caravan, OpensTheRouteInThePartnerCity)
{
  building_set(builder, B_TEMPLE);
  unit *punit = caravan(10, 8);
  int id = punit->id;
  caravan_step(pl(0), punit);
  EXPECT_FALSE(exists(id));
  EXPECT_EQ(home->traderoute[0], partner->id);
}

TEST_F(Caravan, OnlyAnIdleCaravanWithoutATaskWithAHomeActs)
{
  building_set(builder, B_TEMPLE);
  const struct {
    const char *what;
    int activity;
    int role;
    bool homed;
  } cases[] = {
    {"sentried", ACTIVITY_SENTRY, 0, true},
    {"with a task", ACTIVITY_IDLE, 4, true},
    {"without a home", ACTIVITY_IDLE, 0, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    unit *punit = spawn(0, U_CARAVAN, 30, 8, c.homed ? home->id : 0);
    punit->activity = c.activity;
    punit->ai.role = c.role;
    caravan_step(pl(0), punit);
    EXPECT_EQ(punit->x, 30);
    EXPECT_EQ(punit->activity, c.activity);
    unit_wipe(punit);
  }
}

}  // namespace
