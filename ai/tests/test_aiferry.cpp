// The computer players' boats on a hand-made map whose first four rows are
// sea: the home port within a day's sail, and the ferry's step.
#include <gtest/gtest.h>

#include <vector>

#include "aiferry.h"
#include "ai_units_fixture.h"
#include "improvement.h"

namespace {

class Ferry : public AiUnitsTest {
protected:
  void world_rules_set() override
  {
    AiUnitsTest::world_rules_set();
    ocean(0, 0, XSIZE - 1, 3);
  }
};

TEST_F(Ferry, TheHomePortIsTheNearestCityBelowADaysSailAPortCountingAThird)
{
  struct port {
    int x;
    bool harbour;
  };
  const struct {
    const char *what;
    std::vector<port> cities;  // on the coast, row 4; the boat at (0, 2)
    int found_x;               // -1: none
  } cases[] = {
    {"24 squares: cost 72", {{24, false}}, 24},
    {"25 squares: cost 75", {{25, false}}, -1},
    {"beyond a day's sail a port is out of reach too", {{25, true}}, -1},
    {"a port at cost 72 before a plain city at 30", {{10, false}, {24, true}}, 24},
    {"the port nearer by a third", {{12, false}, {20, true}}, 20},
    {"the nearer of two plain cities, across the seam", {{20, false}, {50, false}}, 50},
    {"no city", {}, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    world_renew();
    for (const port &p : c.cities) {
      city *pcity = city_at(0, p.x, 4);
      pcity->improvements[B_PORT] = p.harbour ? 1 : 0;
    }
    unit *boat = spawn(0, U_TRIREME, 0, 2);
    boat->goto_x = 7;
    boat->goto_y = 1;
    EXPECT_EQ(boat_home_port(boat), c.found_x >= 0 ? 1 : 0);
    if (c.found_x >= 0) {
      EXPECT_EQ(boat->goto_x, c.found_x);
      EXPECT_EQ(boat->goto_y, 4);
    } else {
      EXPECT_EQ(boat->goto_x, 7);
      EXPECT_EQ(boat->goto_y, 1);
    }
  }
}

}  // namespace
