// The computer players' spaceship on hand-made ships: where the parts go,
// in which order, and when the ship is launched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advspace.h"
#include "city_turn_fixture.h"
#include "government.h"
#include "spaceship.h"

namespace {

using texts = std::vector<std::string>;

class SpaceshipPlacement : public CityTurnTest {
protected:
  void SetUp() override
  {
    CityTurnTest::SetUp();
    game.spacerace = 1;
    ship_reset();
  }

  static spaceship &ship()
  {
    return game.players[0].spaceship;
  }

  static player &ann()
  {
    return game.players[0];
  }

  static void ship_reset(int structurals = 0, int components = 0, int modules = 0)
  {
    spaceship_clear(&ship());
    ship().state = SSHIP_STARTED;
    ship().structurals = structurals;
    ship().components = components;
    ship().modules = modules;
  }

  static std::vector<int> structure_placed()
  {
    std::vector<int> placed;
    for (int i = 0; i < NUM_SS_STRUCTURALS; i++) {
      if (ship().structure[i]) {
        placed.push_back(i);
      }
    }
    return placed;
  }
};

TEST_F(SpaceshipPlacement, ModulesFirstThenTheStructuralsUnderThem)
{
  ship_reset(0, 0, 3);
  EXPECT_EQ(spaceship_parts_place(&ann(), &ship()), 1);
  EXPECT_EQ(ship().habitation, 1);
  EXPECT_EQ(ship().life_support, 1);
  EXPECT_EQ(ship().solar_panels, 1);
  EXPECT_TRUE(structure_placed().empty());

  // Structural 0 first, then 1 under the first life support, then the
  // chain 2, 4, 6, 10 down to the first solar panel's structural.
  ship().structurals = 6;
  EXPECT_EQ(spaceship_parts_place(&ann(), &ship()), 1);
  EXPECT_EQ(structure_placed(), (std::vector<int>{0, 1, 2, 4, 6, 10}));
  EXPECT_EQ(ship().energy_rate, 1.0);  // every module stands now
  EXPECT_EQ(spaceship_parts_place(&ann(), &ship()), 0);
}

TEST_F(SpaceshipPlacement, ComponentsAlternateFuelFirst)
{
  const struct {
    int components, fuel, propulsion;
  } cases[] = {{1, 1, 0}, {2, 1, 1}, {5, 3, 2}, {16, 8, 8}};
  for (const auto &c : cases) {
    ship_reset(0, c.components, 0);
    spaceship_parts_place(&ann(), &ship());
    EXPECT_EQ(ship().fuel, c.fuel) << c.components;
    EXPECT_EQ(ship().propulsion, c.propulsion) << c.components;
  }
  // Placed components pull in the structurals they hang on: fuel 0 on
  // structural 0, propulsion 0 on 12, reached through 2 and 8; the fifth
  // takes the first free place.
  ship_reset(5, 2, 0);
  spaceship_parts_place(&ann(), &ship());
  EXPECT_EQ(structure_placed(), (std::vector<int>{0, 1, 2, 8, 12}));
}

TEST_F(SpaceshipPlacement, ModulesPlacedByHandAreCompletedWithinTheLimits)
{
  const struct {
    int habitation, life_support, solar_panels;
    bool nice;
  } cases[] = {
    {4, 0, 0, false}, {0, 4, 4, false}, {4, 4, 0, true}, {4, 1, 3, false},
    {3, 4, 1, true},  {2, 2, 4, false}, {0, 0, 0, true}, {4, 4, 3, true},
  };
  for (const auto &c : cases) {
    ship_reset(0, 0, NUM_SS_MODULES);
    ship().habitation = c.habitation;
    ship().life_support = c.life_support;
    ship().solar_panels = c.solar_panels;
    governments[ann().government].hints = c.nice ? 1 << G_IS_NICE : 0;
    spaceship_parts_place(&ann(), &ship());
    EXPECT_EQ(ship().habitation, 4) << c.habitation << c.life_support << c.solar_panels;
    EXPECT_EQ(ship().life_support, 4) << c.habitation << c.life_support << c.solar_panels;
    EXPECT_EQ(ship().solar_panels, 4) << c.habitation << c.life_support << c.solar_panels;
  }
  governments[ann().government].hints = 0;
}

TEST_F(SpaceshipPlacement, NiceGovernmentsPreferLifeSupportToMoreCrew)
{
  // From one of each, a fourth module: habitation for a plain government,
  // life support for a nice one; with two of each solar panels come next.
  for (bool nice : {false, true}) {
    governments[ann().government].hints = nice ? 1 << G_IS_NICE : 0;
    ship_reset(0, 0, 5);
    spaceship_parts_place(&ann(), &ship());
    EXPECT_EQ(ship().habitation, nice ? 1 : 2) << nice;
    EXPECT_EQ(ship().life_support, nice ? 2 : 1) << nice;
    EXPECT_EQ(ship().solar_panels, 2) << nice;
  }
  governments[ann().government].hints = 0;
}

TEST_F(SpaceshipPlacement, ARefusedRequestEndsThePlacing)
{
  // The server refuses every part of a ship that was never started: one
  // refusal per kind, and nothing placed.
  ship_reset(2, 2, 2);
  ship().state = SSHIP_NONE;
  EXPECT_EQ(spaceship_parts_place(&ann(), &ship()), 0);
  EXPECT_EQ(notices_to(0).size(), 3u);
  EXPECT_EQ(ship().habitation, 0);
  EXPECT_EQ(ship().fuel, 0);
  EXPECT_TRUE(structure_placed().empty());
}

TEST_F(SpaceshipPlacement, LaunchedOnlyWithEverySixtyPartsBought)
{
  const struct {
    const char *name;
    int structurals, components, modules;
    bool spacerace;
    int state;
  } cases[] = {
    {"one structural short", 31, 16, 12, true, SSHIP_STARTED},
    {"one module short", 32, 16, 11, true, SSHIP_STARTED},
    {"complete", 32, 16, 12, true, SSHIP_LAUNCHED},
    {"no space race", 32, 16, 12, false, SSHIP_STARTED},
  };
  for (const auto &c : cases) {
    ship_reset(c.structurals, c.components, c.modules);
    game.spacerace = c.spacerace;
    ai_spaceship_turn(&ann());
    EXPECT_EQ(ship().state, c.state) << c.name;
    if (c.spacerace) {
      EXPECT_EQ(spaceship_structurals_count(&ship()), c.structurals) << c.name;
      EXPECT_EQ(ship().fuel + ship().propulsion, c.components) << c.name;
    }
  }
  game.spacerace = 1;
}

}  // namespace
