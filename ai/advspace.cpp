#include "advspace.h"

#include <cassert>

#include "aiops.h"
#include "game.h"
#include "government.h"
#include "packets_player.h"
#include "player.h"
#include "spaceship.h"

namespace {

constexpr int MODULES_OF_A_KIND = NUM_SS_MODULES / 3;

int modules_placed(const spaceship *ship)
{
  return ship->habitation + ship->life_support + ship->solar_panels;
}

int components_placed(const spaceship *ship)
{
  return ship->fuel + ship->propulsion;
}

// The next module kind: habitation, life support and solar panels kept in
// balance, a peaceful government favouring life support over more crew.
int module_action_next(const spaceship *ship, bool nice)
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

int module_count_of(const spaceship *ship, int action)
{
  switch (action) {
  case SSHIP_ACT_PLACE_HABITATION:
    return ship->habitation;
  case SSHIP_ACT_PLACE_LIFE_SUPPORT:
    return ship->life_support;
  default:
    return ship->solar_panels;
  }
}

// Module i of the layout (i mod 3 its kind, i / 3 its number within it).
bool module_slot_placed(const spaceship *ship, int i)
{
  const int counts[3] = {ship->habitation, ship->life_support, ship->solar_panels};
  return counts[i % 3] > i / 3;
}

// Component i of the layout: fuel i / 2 when even, propulsion i / 2 when odd.
bool component_slot_placed(const spaceship *ship, int i)
{
  return (i % 2 == 0 ? ship->fuel : ship->propulsion) > i / 2;
}

bool structural_free(const spaceship *ship, int i)
{
  return i >= 0 && !ship->structure[i];
}

// The structural to build toward: the one under the first module of each
// kind, then under any placed component, then under any placed module, and
// else the first free place.
int structural_target(const spaceship *ship)
{
  for (int kind = 0; kind < 3; kind++) {
    if (module_slot_placed(ship, kind)) {
      int required = spaceship_module_slots[kind].required;
      if (structural_free(ship, required)) {
        return required;
      }
    }
  }
  for (int i = 0; i < NUM_SS_COMPONENTS; i++) {
    int required = spaceship_component_slots[i].required;
    if (component_slot_placed(ship, i) && structural_free(ship, required)) {
      return required;
    }
  }
  for (int i = 0; i < NUM_SS_MODULES; i++) {
    int required = spaceship_module_slots[i].required;
    if (module_slot_placed(ship, i) && structural_free(ship, required)) {
      return required;
    }
  }
  for (int i = 0; i < NUM_SS_STRUCTURALS; i++) {
    if (!ship->structure[i]) {
      return i;
    }
  }
  return -1;
}

// The first free structural on the way down from the target: the one whose
// own requirement already stands.
int structural_next(const spaceship *ship)
{
  if (!ship->structure[0]) {
    return 0;
  }
  int place = structural_target(ship);
  while (place >= 0 && structural_free(ship, spaceship_structural_slots[place].required)) {
    place = spaceship_structural_slots[place].required;
  }
  return place;
}

}  // namespace

int spaceship_parts_place(player *pplayer, spaceship *ship)
{
  bool nice = government_hint_set(player_government(pplayer), G_IS_NICE);
  int placed = 0;
  // Each loop stops as well when the server refused a request: asking
  // again would change nothing.
  while (modules_placed(ship) < ship->modules) {
    int action = module_action_next(ship, nice);
    int number = module_count_of(ship, action) + 1;
    assert(number <= MODULES_OF_A_KIND);
    int before = modules_placed(ship);
    handle_spaceship_action(pplayer, action, number);
    if (modules_placed(ship) == before) {
      break;
    }
    placed = 1;
  }
  while (components_placed(ship) < ship->components) {
    bool fuel = ship->propulsion >= ship->fuel;
    int action = fuel ? SSHIP_ACT_PLACE_FUEL : SSHIP_ACT_PLACE_PROPULSION;
    int before = components_placed(ship);
    handle_spaceship_action(pplayer, action, (fuel ? ship->fuel : ship->propulsion) + 1);
    if (components_placed(ship) == before) {
      break;
    }
    placed = 1;
  }
  while (spaceship_structurals_count(ship) < ship->structurals) {
    int place = structural_next(ship);
    int before = spaceship_structurals_count(ship);
    if (place < 0) {
      break;
    }
    handle_spaceship_action(pplayer, SSHIP_ACT_PLACE_STRUCTURAL, place);
    if (spaceship_structurals_count(ship) == before) {
      break;
    }
    placed = 1;
  }
  return placed;
}

void ai_spaceship_turn(player *pplayer)
{
  spaceship *ship = &pplayer->spaceship;
  if (!game.spacerace || ship->state != SSHIP_STARTED) {
    return;
  }
  spaceship_parts_place(pplayer, ship);
  if (ship->structurals == NUM_SS_STRUCTURALS && ship->components == NUM_SS_COMPONENTS
      && ship->modules == NUM_SS_MODULES) {
    handle_spaceship_action(pplayer, SSHIP_ACT_LAUNCH, 0);
  }
}
