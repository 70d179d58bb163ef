/*
 * Takes a ship from its first placed part to its arrival or loss. A request is checked against the
 * ship's state, then goes to the code for a launch, for a structural or for one of the five other
 * kinds of part. An accepted part changes the stored counts, after which the figures are worked
 * out afresh and the ship is sent out. The launch relies on the success rate of that last
 * calculation, and the arrival is the launch year plus the travel time, so code that changes parts
 * must derive the figures before either is read.
 */
#include "spacerace.h"

#include <algorithm>
#include <cassert>

#include "events.h"
#include "game.h"
#include "log.h"
#include "nation.h"
#include "packets_player.h"
#include "player.h"
#include "plrhand.h"
#include "shared.h"
#include "spaceship.h"
#include "srv_main.h"
#include "srv_turn.h"

namespace {

// Fuel and propulsion take turns in the component slots, so each kind has half of them; the three
// kinds of module share theirs in the same way.
constexpr int MAX_FUEL = NUM_SS_COMPONENTS / 2;
constexpr int MAX_PROPULSION = NUM_SS_COMPONENTS / 2;
constexpr int MAX_MODULES_OF_A_KIND = NUM_SS_MODULES / 3;

// The first six structurals carry the ship and weigh double.
constexpr int HEAVY_STRUCTURALS = 6;
constexpr int HEAVY_STRUCTURAL_MASS = 200;
constexpr int STRUCTURAL_MASS = 100;
constexpr int MODULE_MASS = 1600;  // habitation and life support
constexpr int LIGHT_PART_MASS = 400;  // components and solar panels
constexpr int PASSENGERS_PER_HABITATION = 10000;

// A negative requirement marks a slot that needs no structural. Any other value is used directly
// as an index into the structure array.
bool slot_connected(const spaceship *ship, const spaceship_slot &slot)
{
  return slot.required < 0 || ship->structure[slot.required];
}

// Of the first `placed` parts of one kind (slot stride * i + offset), those
// whose structural is in place.
int parts_connected(const spaceship *ship, const spaceship_slot *slots, int placed, int stride,
                    int offset)
{
  int count = 0;
  // With stride 3 and offset 1, two placed parts look at slots 1 and 4, the first two for life
  // support.
  for (int i = 0; i < placed; i++) {
    count += slot_connected(ship, slots[stride * i + offset]) ? 1 : 0;
  }
  return count;
}

// The figures come first because the packet carries them; sending before deriving would show the
// clients the old ones.
void ship_changed(player *pplayer)
{
  spaceship_derive_stats(&pplayer->spaceship);
  spaceship_info_send(pplayer, nullptr);
}

void structural_place(player *pplayer, int number)
{
  spaceship *ship = &pplayer->spaceship;
  // The range test must stand before the array access, since the number comes from the request. A
  // structural already in place is passed over without a notice.
  if (number < 0 || number >= NUM_SS_STRUCTURALS || ship->structure[number]) {
    return;
  }
  if (spaceship_structurals_count(ship) >= ship->structurals) {
    player_notify(pplayer, "Game: You don't have any unplaced Space Structurals!");
    return;
  }
  // Structural 0 is exempt, which gives a ship a place to begin; the others need the structural
  // their slot names, if it names one.
  if (number != 0 && !slot_connected(ship, spaceship_structural_slots[number])) {
    player_notify(pplayer, "Game: That Space Structural would not be connected!");
    return;
  }
  ship->structure[number] = 1;
  ship_changed(pplayer);
}

// One kind of component or module: its placed count, the parts of its
// family built and placed, its maximum and the texts.
struct part_kind {
  // A pointer to the member, so that part_place can test and raise whichever count the action
  // chose.
  int spaceship::*count;
  int maximum;
  // Selects the stock that the part is drawn from: the built modules when true, the built
  // components when false.
  bool module;
  const char *maximum_text;
};

// The table must keep the order of the action numbers, because the action less the fuel action is
// the index: action 4 gives entry 2, habitation. Any action outside the five gives null, which the
// caller logs as unknown.
const part_kind *part_kind_of(int action)
{
  static const part_kind kinds[] = {
    {&spaceship::fuel, MAX_FUEL, false,
     "Game: Your spaceship already has the maximum number of Fuel Components!"},
    {&spaceship::propulsion, MAX_PROPULSION, false,
     "Game: Your spaceship already has the maximum number of Propulsion Components!"},
    {&spaceship::habitation, MAX_MODULES_OF_A_KIND, true,
     "Game: Your spaceship already has the maximum number of Habitation Modules!"},
    {&spaceship::life_support, MAX_MODULES_OF_A_KIND, true,
     "Game: Your spaceship already has the maximum number of Life Support Modules!"},
    {&spaceship::solar_panels, MAX_MODULES_OF_A_KIND, true,
     "Game: Your spaceship already has the maximum number of Solar Panel Modules!"},
  };
  if (action < SSHIP_ACT_PLACE_FUEL || action > SSHIP_ACT_PLACE_SOLAR_PANELS) {
    return nullptr;
  }
  return &kinds[action - SSHIP_ACT_PLACE_FUEL];
}

void part_place(player *pplayer, const part_kind &kind, int number)
{
  spaceship *ship = &pplayer->spaceship;
  // A reference into the ship itself, so raising it below places the part.
  int &count = ship->*kind.count;
  // The client names the count it expects; anything else is a stale or
  // repeated request.
  if (number != count + 1) {
    return;
  }
  if (kind.module) {
    // The three kinds draw on one stock: with 4 modules built and 2 habitation, 1 life support and
    // 1 solar panel placed, the sum is 4 and a fifth is refused.
    if (ship->habitation + ship->life_support + ship->solar_panels >= ship->modules) {
      player_notify(pplayer, "Game: You don't have any unplaced Space Modules!");
      return;
    }
  } else if (ship->fuel + ship->propulsion >= ship->components) {
    player_notify(pplayer, "Game: You don't have any unplaced Space Components!");
    return;
  }
  // The number is one above the current count here, so this stops the count from passing the
  // maximum that spaceship_derive_stats asserts.
  if (number > kind.maximum) {
    player_notify(pplayer, "%s", kind.maximum_text);
    return;
  }
  // The slot's structural is not asked for. A part without it uses up stock but adds no mass and
  // no effect until that structural is placed.
  count++;
  ship_changed(pplayer);
}

// Meaningful only after the launch has set the year. The result may have a fraction: 1900 plus
// 12.5 is 1912.5, which has not come in 1912 but has in 1913.
double ship_arrival(const spaceship *ship)
{
  return ship->launch_year + ship->travel_time;
}

}  // namespace

void spaceship_derive_stats(spaceship *ship)
{
  assert(ship->structurals <= NUM_SS_STRUCTURALS);
  assert(ship->components <= NUM_SS_COMPONENTS);
  assert(ship->modules <= NUM_SS_MODULES);
  // The placed counts index the slot tables.
  assert(ship->fuel <= MAX_FUEL && ship->propulsion <= MAX_PROPULSION);
  assert(ship->habitation <= MAX_MODULES_OF_A_KIND && ship->life_support <= MAX_MODULES_OF_A_KIND
         && ship->solar_panels <= MAX_MODULES_OF_A_KIND);

  // Everything is worked out from zero rather than adjusted, so calling this again without a
  // change gives the same figures.
  ship->mass = 0;
  for (int i = 0; i < NUM_SS_STRUCTURALS; i++) {
    if (ship->structure[i]) {
      ship->mass += i < HEAVY_STRUCTURALS ? HEAVY_STRUCTURAL_MASS : STRUCTURAL_MASS;
    }
  }
  int fuel = parts_connected(ship, spaceship_component_slots, ship->fuel, 2, 0);
  int propulsion = parts_connected(ship, spaceship_component_slots, ship->propulsion, 2, 1);
  int habitation = parts_connected(ship, spaceship_module_slots, ship->habitation, 3, 0);
  int life_support = parts_connected(ship, spaceship_module_slots, ship->life_support, 3, 1);
  int solar_panels = parts_connected(ship, spaceship_module_slots, ship->solar_panels, 3, 2);

  // One connected part of each of the five kinds adds 1600 * 2 + 400 * 3 = 4400 to the mass of the
  // structurals.
  ship->mass += MODULE_MASS * (habitation + life_support)
                + LIGHT_PART_MASS * (fuel + propulsion + solar_panels);
  ship->population = PASSENGERS_PER_HABITATION * habitation;
  // Without habitation there is nobody to support, and the test also avoids a division by zero.
  ship->support_rate = habitation > 0 ? static_cast<double>(life_support) / habitation : 0.0;
  // One solar panel is enough for two modules: one panel with one habitation and one life support
  // gives 2.0 * 1 / 2 = 1.0.
  ship->energy_rate = habitation + life_support > 0
                          ? 2.0 * solar_panels / (habitation + life_support)
                          : 0.0;
  if (fuel >= 1 && propulsion >= 1) {
    // Each rate is capped at 1, so a surplus of one cannot make up for a lack of the other. Two
    // habitations, one life support and one panel give 0.5 * 2/3, about 0.33.
    ship->success_rate = std::min(ship->support_rate, 1.0) * std::min(ship->energy_rate, 1.0);
  } else {
    ship->success_rate = 0.0;
  }
  // Engines work in pairs, so the scarcer kind decides. A mass of 4400 takes 4400 / 220 = 20 years
  // with one pair; with none, the 20.0 keeps the divisor above zero and the time is 220.
  ship->travel_time = ship->mass / (200.0 * std::min(fuel, propulsion) + 20.0);
}

void handle_spaceship_action(player *pplayer, int action, int number)
{
  spaceship *ship = &pplayer->spaceship;
  if (ship->state == SSHIP_NONE) {
    player_notify(pplayer, "Game: Spaceship action received, but you don't have a spaceship!");
    return;
  }
  // Passed on ahead of the check below, because the launch has its own notice for a ship that has
  // already left.
  if (action == SSHIP_ACT_LAUNCH) {
    handle_spaceship_launch(pplayer);
    return;
  }
  // The comparison relies on the order of the state numbers: the launched state and those above it
  // refuse changes.
  if (ship->state >= SSHIP_LAUNCHED) {
    player_notify(pplayer, "Game: You can't modify your spaceship after launch!");
    return;
  }
  if (action == SSHIP_ACT_PLACE_STRUCTURAL) {
    structural_place(pplayer, number);
  } else if (const part_kind *kind = part_kind_of(action)) {
    part_place(pplayer, *kind, number);
  } else {
    log_message(LOG_NORMAL, "Received unknown spaceship action %d from %s", action,
                pplayer->name);
  }
}

// Checks the state itself, since a call need not come through handle_spaceship_action.
void handle_spaceship_launch(player *pplayer)
{
  spaceship *ship = &pplayer->spaceship;
  if (ship->state >= SSHIP_LAUNCHED) {
    player_notify(pplayer, "Game: Your spaceship is already launched!");
    return;
  }
  // The rate is exactly zero without a connected pair of fuel and propulsion, and also when life
  // support or solar panels are lacking, as both rates are factors of it.
  if (ship->state != SSHIP_STARTED || ship->success_rate == 0.0) {
    player_notify(pplayer, "Game: Your spaceship can't be launched yet!");
    return;
  }
  ship->state = SSHIP_LAUNCHED;
  // Must be set before the notice below, which works out the arrival from it.
  ship->launch_year = game.year;
  player_notify_at(nullptr, 0, 0, E_SPACESHIP,
                   "Game: The %s have launched a spaceship!  It is estimated to arrive on "
                   "Alpha Centauri in %s.",
                   get_nation_name(pplayer->race),
                   year_text(static_cast<int>(ship_arrival(ship))));
  spaceship_info_send(pplayer, nullptr);
}

void spaceship_info_pack(int player_no, const spaceship *ship, spaceship_info_packet *packet)
{
  packet->player_num = player_no;
  packet->sship_state = ship->state;
  packet->structurals = ship->structurals;
  packet->components = ship->components;
  packet->modules = ship->modules;
  packet->fuel = ship->fuel;
  packet->propulsion = ship->propulsion;
  packet->habitation = ship->habitation;
  packet->life_support = ship->life_support;
  packet->solar_panels = ship->solar_panels;
  packet->launch_year = ship->launch_year;
  packet->population = ship->population;
  packet->mass = ship->mass;
  packet->support_rate = static_cast<float>(ship->support_rate);
  packet->energy_rate = static_cast<float>(ship->energy_rate);
  packet->success_rate = static_cast<float>(ship->success_rate);
  packet->travel_time = static_cast<float>(ship->travel_time);
  for (int i = 0; i < NUM_SS_STRUCTURALS; i++) {
    // The structurals travel as a text of '1' and '0', so the packet's array needs one more place
    // than there are structurals for the closing zero.
    packet->structure[i] = ship->structure[i] ? '1' : '0';
  }
  packet->structure[NUM_SS_STRUCTURALS] = '\0';
}

void spaceship_info_send(player *src, player *dest)
{
  player_pairs_visit(src, dest, [](player *owner, player *receiver) {
    spaceship_info_packet packet;
    spaceship_info_pack(owner->player_no, &owner->spaceship, &packet);
    write_packet_spaceship_info(receiver->conn, &packet);
  });
}

void spaceship_arrivals_check()
{
  player *winner = nullptr;
  double earliest = 0.0;
  for (int i = 0; i < game.nplayers; i++) {
    // A null place in the turn's order, as for a player who joined after the shuffle, falls back
    // to the player with that index.
    player *pplayer = shuffled_players[i] ? shuffled_players[i] : &game.players[i];
    const spaceship *ship = &pplayer->spaceship;
    if (ship->state != SSHIP_LAUNCHED) {
      continue;
    }
    double arrival = ship_arrival(ship);
    // A strict comparison: on equal arrival the first in the turn's order
    // wins.
    if (arrival <= game.year && (!winner || arrival < earliest)) {
      winner = pplayer;
      earliest = arrival;
    }
  }
  if (!winner) {
    return;
  }
  winner->spaceship.state = SSHIP_ARRIVED;
  // The main loop looks at this state between turns, so the turn in progress still runs to its
  // end.
  server_state = GAME_OVER_STATE;
  player_notify_at(nullptr, 0, 0, E_SPACESHIP, "Game: The %s spaceship has arrived at Alpha Centauri.",
                   get_nation_name(winner->race));
}

void spaceship_lost(player *pplayer)
{
  player_notify_at(nullptr, 0, 0, E_SPACESHIP,
                   "Game: With the capture of %s's capital, the %s spaceship is lost!",
                   pplayer->name, get_nation_name(pplayer->race));
  spaceship_clear(&pplayer->spaceship);
  // Sent after the clearing, so that the clients receive the empty ship.
  spaceship_info_send(pplayer, nullptr);
}
