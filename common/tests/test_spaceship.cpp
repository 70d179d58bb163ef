// The spaceship record's constructor, its count of placed structurals and
// the fixed layout of part positions with the structural each requires.
#include <gtest/gtest.h>

#include "spaceship.h"

namespace {

struct slot_row {
  int x;
  int y;
  int required;
};

// The layout as the rules give it, row by row.
constexpr slot_row structural_rows[NUM_SS_STRUCTURALS] = {
  {19, 13, -1}, {19, 15, 0}, {19, 11, 0}, {19, 17, 1}, {19, 9, 2}, {19, 19, 3}, {17, 9, 4},
  {17, 19, 5}, {21, 11, 2}, {21, 17, 3}, {15, 9, 6}, {15, 19, 7}, {23, 11, 8}, {23, 17, 9},
  {13, 9, 10}, {13, 19, 11}, {11, 9, 14}, {11, 19, 15}, {9, 9, 16}, {9, 19, 17}, {7, 9, 18},
  {7, 19, 19}, {19, 7, 4}, {19, 21, 5}, {19, 5, 22}, {19, 23, 23}, {21, 5, 24}, {21, 23, 25},
  {23, 5, 26}, {23, 23, 28}, {5, 9, 20}, {5, 19, 21},
};
constexpr slot_row component_rows[NUM_SS_COMPONENTS] = {
  {21, 13, 0}, {24, 13, 12}, {21, 15, 1}, {24, 15, 13}, {21, 9, 8}, {24, 9, 12},
  {21, 19, 9}, {24, 19, 13}, {21, 7, 22}, {24, 7, 28}, {21, 21, 23}, {24, 21, 29},
  {21, 3, 26}, {24, 3, 28}, {21, 25, 27}, {24, 25, 29},
};
constexpr slot_row module_rows[NUM_SS_MODULES] = {
  {16, 12, 0}, {16, 16, 1}, {14, 6, 10}, {12, 16, 15}, {12, 12, 14}, {14, 22, 11},
  {8, 12, 18}, {8, 16, 19}, {6, 6, 20}, {4, 16, 31}, {4, 12, 30}, {6, 22, 21},
};

void expect_layout(const char *kind, const spaceship_slot *slots, const slot_row *rows, int n)
{
  for (int i = 0; i < n; i++) {
    EXPECT_EQ(slots[i].x, rows[i].x) << kind << " " << i;
    EXPECT_EQ(slots[i].y, rows[i].y) << kind << " " << i;
    EXPECT_EQ(slots[i].required, rows[i].required) << kind << " " << i;
  }
}

TEST(Spaceship, TheLayoutHoldsEveryPartPositionAndItsRequiredStructural)
{
  expect_layout("structural", spaceship_structural_slots, structural_rows, NUM_SS_STRUCTURALS);
  expect_layout("component", spaceship_component_slots, component_rows, NUM_SS_COMPONENTS);
  expect_layout("module", spaceship_module_slots, module_rows, NUM_SS_MODULES);
  // The two places where the layout breaks its own pattern.
  EXPECT_EQ(spaceship_structural_slots[29].required, 28);
  EXPECT_EQ(spaceship_component_slots[13].required, 28);
  // Every required structural comes before the part in placing order, so
  // that a ship can always be completed.
  for (int i = 1; i < NUM_SS_STRUCTURALS; i++) {
    EXPECT_LT(spaceship_structural_slots[i].required, i) << i;
    EXPECT_GE(spaceship_structural_slots[i].required, 0) << i;
  }
}

TEST(Spaceship, AClearedShipIsEmptyAndUnlaunched)
{
  spaceship ship;
  ship.structurals = 7;
  ship.structure[3] = 1;
  ship.state = SSHIP_LAUNCHED;
  ship.success_rate = 0.5;
  spaceship_clear(&ship);
  EXPECT_EQ(ship.state, SSHIP_NONE);
  EXPECT_EQ(ship.launch_year, 9999);
  EXPECT_EQ(ship.structurals, 0);
  EXPECT_EQ(ship.success_rate, 0.0);
  EXPECT_EQ(spaceship_structurals_count(&ship), 0);

  for (int i : {0, 5, 31}) {
    ship.structure[i] = 1;
  }
  EXPECT_EQ(spaceship_structurals_count(&ship), 3);
}

}  // namespace
