/*
 * Holds the fixed ship layout as three slot tables and works out which part to place next. The
 * choice of module or component rests on the part counts alone. The choice of structural starts
 * from a placed part that lacks its support and follows the required links down to one that can be
 * placed now. Apart from spaceship_clear the functions only read the ship, so the caller has to
 * record a placed part before asking for the next.
 */
#include "spaceship.h"

#include "packets_player.h"

// The third value is an index into this same table and into ship->structure, so entries cannot be
// reordered alone. Entry 5 needs 3, which needs 1, which needs 0, the root.
const spaceship_slot spaceship_structural_slots[NUM_SS_STRUCTURALS] = {
  {19, 13, -1}, {19, 15, 0},  {19, 11, 0},  {19, 17, 1},  {19, 9, 2},   {19, 19, 3},
  {17, 9, 4},   {17, 19, 5},  {21, 11, 2},  {21, 17, 3},  {15, 9, 6},   {15, 19, 7},
  {23, 11, 8},  {23, 17, 9},  {13, 9, 10},  {13, 19, 11}, {11, 9, 14},  {11, 19, 15},
  {9, 9, 16},   {9, 19, 17},  {7, 9, 18},   {7, 19, 19},  {19, 7, 4},   {19, 21, 5},
  {19, 5, 22},  {19, 23, 23}, {21, 5, 24},  {21, 23, 25}, {23, 5, 26},  {23, 23, 28},
  {5, 9, 20},   {5, 19, 21},
};

const spaceship_slot spaceship_component_slots[NUM_SS_COMPONENTS] = {
  {21, 13, 0}, {24, 13, 12}, {21, 15, 1},  {24, 15, 13}, {21, 9, 8},   {24, 9, 12},
  {21, 19, 9}, {24, 19, 13}, {21, 7, 22},  {24, 7, 28},  {21, 21, 23}, {24, 21, 29},
  {21, 3, 26}, {24, 3, 28},  {21, 25, 27}, {24, 25, 29},
};

const spaceship_slot spaceship_module_slots[NUM_SS_MODULES] = {
  {16, 12, 0}, {16, 16, 1}, {14, 6, 10}, {12, 16, 15}, {12, 12, 14}, {14, 22, 11},
  {8, 12, 18}, {8, 16, 19}, {6, 6, 20},  {4, 16, 31},  {4, 12, 30},  {6, 22, 21},
};

void spaceship_clear(spaceship *ship)
{
  *ship = spaceship{};
  ship->state = SSHIP_NONE;
  ship->launch_year = 9999;
}

int spaceship_structurals_count(const spaceship *ship)
{
  int count = 0;
  for (unsigned char placed : ship->structure) {
    count += placed ? 1 : 0;
  }
  return count;
}

namespace {

constexpr int MODULE_KINDS = 3;

// Module slot i holds kind i mod 3, number i / 3 of its kind.
bool module_slot_placed(const spaceship *ship, int slot)
{
  const int counts[MODULE_KINDS] = {ship->habitation, ship->life_support, ship->solar_panels};
  // Slot 7 is kind 1, number 2, so it is filled once life_support is at least 3.
  return counts[slot % MODULE_KINDS] > slot / MODULE_KINDS;
}

// Component slot i holds fuel i / 2 when even, propulsion i / 2 when odd.
bool component_slot_placed(const spaceship *ship, int slot)
{
  // Slot 5 is propulsion number 2, filled once propulsion is at least 3.
  return (slot % 2 == 0 ? ship->fuel : ship->propulsion) > slot / 2;
}

// The structural a slot stands on when it is still missing, else -1.
int structural_missing(const spaceship *ship, const spaceship_slot &slot)
{
  int required = slot.required;
  return required >= 0 && required < NUM_SS_STRUCTURALS && !ship->structure[required]
             ? required
             : -1;
}

int structural_wanted(const spaceship *ship)
{
  for (int kind = 0; kind < MODULE_KINDS; kind++) {
    // The first module of each kind sits in the slot with the kind's own number, so kind serves as
    // the slot index here.
    if (module_slot_placed(ship, kind)) {
      int missing = structural_missing(ship, spaceship_module_slots[kind]);
      if (missing >= 0) {
        return missing;
      }
    }
  }
  for (int slot = 0; slot < NUM_SS_COMPONENTS; slot++) {
    if (component_slot_placed(ship, slot)) {
      int missing = structural_missing(ship, spaceship_component_slots[slot]);
      if (missing >= 0) {
        return missing;
      }
    }
  }
  for (int slot = 0; slot < NUM_SS_MODULES; slot++) {
    if (module_slot_placed(ship, slot)) {
      int missing = structural_missing(ship, spaceship_module_slots[slot]);
      if (missing >= 0) {
        return missing;
      }
    }
  }
  for (int i = 0; i < NUM_SS_STRUCTURALS; i++) {
    if (!ship->structure[i]) {
      return i;
    }
  }
  return -1;
}

}  // namespace

// After one module of each kind, balance means one solar panel per pair of habitation and life
// support, hence 2 * s against h + l. Written as h/l/s, 1/1/1 grows without nice through 2/1/1 and
// 2/1/2 to 2/2/2; with nice it goes through 1/1/2 and 1/2/2 to the same end. The order of the
// tests matters, since each relies on the earlier ones having failed.
int spaceship_module_action_next(const spaceship *ship, bool nice)
{
  int h = ship->habitation;
  int l = ship->life_support;
  int s = ship->solar_panels;
  if (h == 0) {
    return SSHIP_ACT_PLACE_HABITATION;
  }
  if (l == 0) {
    return SSHIP_ACT_PLACE_LIFE_SUPPORT;
  }
  if (s == 0) {
    return SSHIP_ACT_PLACE_SOLAR_PANELS;
  }
  if (h < l && 2 * s > h + l) {
    return SSHIP_ACT_PLACE_HABITATION;
  }
  if (2 * s < h + l) {
    return SSHIP_ACT_PLACE_SOLAR_PANELS;
  }
  if (l < h) {
    return SSHIP_ACT_PLACE_LIFE_SUPPORT;
  }
  if (!nice) {
    return SSHIP_ACT_PLACE_HABITATION;
  }
  if (l == h && 2 * s > h + l) {
    return SSHIP_ACT_PLACE_LIFE_SUPPORT;
  }
  return SSHIP_ACT_PLACE_SOLAR_PANELS;
}

int spaceship_modules_of_action(const spaceship *ship, int action)
{
  switch (action) {
  case SSHIP_ACT_PLACE_HABITATION:
    return ship->habitation;
  case SSHIP_ACT_PLACE_LIFE_SUPPORT:
    return ship->life_support;
  // Any action other than the two above is answered with the solar panels.
  default:
    return ship->solar_panels;
  }
}

int spaceship_component_action_next(const spaceship *ship)
{
  return ship->fuel <= ship->propulsion ? SSHIP_ACT_PLACE_FUEL : SSHIP_ACT_PLACE_PROPULSION;
}

int spaceship_structural_next(const spaceship *ship)
{
  if (!ship->structure[0]) {
    return 0;
  }
  int chosen = structural_wanted(ship);
  // The chain of a sound layout ends at structural 0; the bound keeps a
  // malformed one from looping.
  for (int step = 0; chosen >= 0 && step < NUM_SS_STRUCTURALS; step++) {
    // Moves down while the support is itself missing, so the answer always stands on a placed
    // structural in a sound layout. With only structural 0 and one solar panel placed, the wanted
    // 10 leads through 6 and 4 to 2, which rests on 0.
    int below = structural_missing(ship, spaceship_structural_slots[chosen]);
    if (below < 0) {
      break;
    }
    chosen = below;
  }
  return chosen;
}
