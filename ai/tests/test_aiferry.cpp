// The computer players' boats on a hand-made map whose first four rows are
// sea: the home port within a day's sail; the ferry's step, with the
// explorer and the military step recorded: barbarian boats left alone go,
// passengers sail once ready and wait in port otherwise, and an empty boat
// fetches a unit that waits for one, or goes home or explores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aiferry.h"
#include "aisteps.h"
#include "ai_units_fixture.h"
#include "barbarian.h"
#include "improvement.h"

namespace {

enum { ANN, BO, CY };

class Ferry : public AiUnitsTest {
protected:
  void world_rules_set() override
  {
    AiUnitsTest::world_rules_set();
    ocean(0, 0, XSIZE - 1, 3);
    // A plain transport, free of the coast.
    unit_types[U_TRIREME].flags = 0;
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

// The boats' steps with the explorer and the military step recorded.
class FerryStep : public Ferry {
protected:
  static inline std::vector<std::string> calls;
  city *port = nullptr;  // Ann's, on the coast at (3, 4)

  void world_rules_set() override
  {
    Ferry::world_rules_set();
    port = city_at(ANN, 3, 4, 1, "Port");
    player *barbarians = pl(CY);
    barbarians->ai.control = 1;
    barbarians->ai.is_barbarian = SEA_BARBARIAN;
    ai_skill_set(barbarians, HARD);
    calls.clear();
    ai_steps.unit_explore_step = [](player *, unit *punit) {
      calls.push_back("explore " + std::to_string(punit->id));
      return 0;
    };
    ai_steps.military_unit_step = [](player *, unit *punit) {
      calls.push_back("military " + std::to_string(punit->id));
    };
  }

  void TearDown() override
  {
    ai_steps_reset();
    Ferry::TearDown();
  }

  static unit *boat(int owner, int x, int home = 0)
  {
    unit *punit = spawn(owner, U_TRIREME, x, 2, home);
    punit->fuel = 0;
    return punit;
  }

  // A land unit aboard the boat that waits for it.
  static unit *passenger(unit *ship, int bodyguard = 0)
  {
    unit *punit = spawn(ship->owner, U_WARRIORS, ship->x, ship->y);
    punit->ai.ferryboat = ship->id;
    punit->ai.bodyguard = bodyguard;
    return punit;
  }
};

TEST_F(FerryStep, ABarbarianBoatLeftAloneDisappears)
{
  const struct {
    const char *what;
    int owner;
    bool company;  // a unit aboard that does not wait for this boat
    bool stays;
  } cases[] = {
    {"a barbarian boat alone", CY, false, false},
    {"a barbarian boat with company", CY, true, true},
    {"a computer player's boat alone", ANN, false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    world_renew();
    unit *ship = boat(c.owner, 20);
    ship->activity = ACTIVITY_SENTRY;
    int id = ship->id;
    if (c.company) {
      spawn(c.owner, U_WARRIORS, 20, 2);
    }
    ferry_step(pl(c.owner), ship);
    ASSERT_EQ(exists(id), c.stays);
    if (c.stays) {
      EXPECT_EQ(ship->activity, ACTIVITY_IDLE);
      EXPECT_EQ(ship->goto_x, 20);
      EXPECT_EQ(ship->goto_y, 2);
      EXPECT_EQ(ship->ai.passenger, 0);
    }
  }
}

TEST_F(FerryStep, PassengersSailOnceReadyAndWaitInPortOtherwise)
{
  const struct {
    const char *what;
    int bodyguard;         // 0: none wanted, -1: wanted, 1: one aboard
    int invasion;          // of the city the passenger goes for
    bool ready;            // sails east for the target, else west for port
  } cases[] = {
    {"no bodyguard wanted", 0, 0, true},
    {"the bodyguard aboard", 1, 0, true},
    {"a bodyguard missing", -1, 0, false},
    {"a bodyguard missing, the target under invasion", -1, 2, true},
    {"a bodyguard missing, the target hardly invaded", -1, 1, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    world_renew();
    city *target = city_at(BO, 18, 4, 1, "Target");
    target->ai.invasion = c.invasion;
    unit *ship = boat(ANN, 9);
    ship->goto_x = 18;
    ship->goto_y = 2;
    unit *guard = c.bodyguard > 0 ? spawn(ANN, U_WARRIORS, 9, 2) : nullptr;
    unit *rider = passenger(ship, guard ? guard->id : c.bodyguard);
    rider->goto_x = 18;
    rider->goto_y = 4;
    ferry_step(pl(ANN), ship);
    EXPECT_EQ(ship->ai.passenger, rider->id);
    if (c.ready) {
      EXPECT_GT(ship->x, 9);
    } else {
      EXPECT_LT(ship->x, 9);
    }
    // Waiting in port, the boat keeps the passenger's destination.
    EXPECT_EQ(ship->goto_x, 18);
    EXPECT_EQ(rider->x, ship->x);
    EXPECT_EQ(rider->activity, c.ready ? ACTIVITY_SENTRY : ACTIVITY_IDLE);
    if (guard) {
      EXPECT_EQ(guard->activity, ACTIVITY_SENTRY);
    }
    EXPECT_EQ(calls, std::vector<std::string>{});
  }
}

TEST_F(FerryStep, AnEmptyBoatFetchesAUnitWaitingWithinFourDaysSailOrGoesHome)
{
  const struct {
    const char *what;
    int waiting_x;     // on the coast, -1: none
    bool other_boat;   // a boat with room stands by the waiting unit
    bool homed;
    bool handicapped;  // sees only what it knows
    std::string ends;  // "fetch", "home", "explore"
  } cases[] = {
    {"four squares away", 24, false, false, false, "fetch"},
    {"eleven squares away", 31, false, false, false, "fetch"},
    {"twelve squares away, no home", 32, false, false, false, "explore"},
    {"twelve squares away, a home", 32, false, true, false, "home"},
    {"a boat already with it", 24, true, true, false, "home"},
    {"nobody waits, a handicapped player far from home", -1, false, true, true, "explore"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    world_renew();
    if (c.waiting_x >= 0) {
      unit *waiting = spawn(ANN, U_WARRIORS, c.waiting_x, 4);
      waiting->ai.ferryboat = -1;
      if (c.other_boat) {
        city_at(ANN, c.waiting_x, 4);
        spawn(ANN, U_TRIREME, c.waiting_x, 4);
      }
    }
    if (c.handicapped) {
      ai_skill_set(pl(ANN), 5);
    }
    unit *ship = boat(ANN, 20, c.homed ? port->id : 0);
    ship->moves_left = 3;  // one move: far from anything in one turn
    int id = ship->id;
    ferry_step(pl(ANN), ship);
    ASSERT_TRUE(exists(id));
    if (c.ends == "fetch") {
      EXPECT_EQ(ship->x, 21);
      EXPECT_EQ(ship->activity, ACTIVITY_IDLE);
      EXPECT_EQ(calls, std::vector<std::string>{});
    } else if (c.ends == "home") {
      EXPECT_EQ(ship->x, 19);
      EXPECT_EQ(ship->goto_x, 3);
      EXPECT_EQ(calls, std::vector<std::string>{});
    } else {
      EXPECT_EQ(ship->x, 20);
      EXPECT_EQ(calls, std::vector<std::string>{"explore " + std::to_string(id)});
    }
  }
}

TEST_F(FerryStep, AnEmptyWarshipFightsInstead)
{
  unit_types[U_TRIREME].attack = 3;
  unit *ship = boat(ANN, 20);
  ferry_step(pl(ANN), ship);
  EXPECT_EQ(calls, std::vector<std::string>{"military " + std::to_string(ship->id)});
}

}  // namespace
