/*
 * Turns the spaceship parts a player has bought into placed ones through spaceship requests, and
 * asks for the launch once the purchase is complete. The ship keeps two sets of counts, parts
 * bought and parts placed, and placing goes on while the second lags behind the first. The turn
 * function acts only on a ship in the state SSHIP_STARTED, and it places before it asks for the
 * launch.
 */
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

}  // namespace

int spaceship_parts_place(player *pplayer, spaceship *ship)
{
  bool nice = government_hint_set(player_government(pplayer), G_IS_NICE);
  int placed = 0;
  // Each loop stops as well when the server refused a request: asking
  // again would change nothing.
  while (modules_placed(ship) < ship->modules) {
    int action = spaceship_module_action_next(ship, nice);
    // Parts of a kind are numbered from 1, so the request names the count already standing plus
    // one: with 2 of the kind placed, the next is number 3.
    int number = spaceship_modules_of_action(ship, action) + 1;
    assert(number <= MODULES_OF_A_KIND);
    int before = modules_placed(ship);
    handle_spaceship_action(pplayer, action, number);
    if (modules_placed(ship) == before) {
      break;
    }
    placed = 1;
  }
  while (components_placed(ship) < ship->components) {
    int action = spaceship_component_action_next(ship);
    int before = components_placed(ship);
    handle_spaceship_action(
        pplayer, action, (action == SSHIP_ACT_PLACE_FUEL ? ship->fuel : ship->propulsion) + 1);
    if (components_placed(ship) == before) {
      break;
    }
    placed = 1;
  }
  while (spaceship_structurals_count(ship) < ship->structurals) {
    int place = spaceship_structural_next(ship);
    int before = spaceship_structurals_count(ship);
    // A negative place means there is no structural to place next, so the loop ends even when
    // bought ones are left over.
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
