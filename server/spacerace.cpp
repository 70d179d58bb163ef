#include "spacerace.h"

#include <algorithm>
#include <cassert>

#include "game.h"
#include "packets_player.h"
#include "player.h"
#include "plrhand.h"
#include "spaceship.h"

namespace {

// Placed parts of one kind count only where the structural they need is
// placed: part `first + step * i` of the layout for i below the placed
// number.
int parts_connected(const spaceship *ship, const sship_part_info *layout, int layout_size,
                    int placed, int first, int step)
{
  int count = 0;
  for (int i = 0; i < placed; i++) {
    int part = first + step * i;
    if (part >= layout_size) {
      break;
    }
    int required = layout[part].required;
    if (required < 0 || ship->structure[required]) {
      count++;
    }
  }
  return count;
}

}  // namespace

void spaceship_derive_stats(spaceship *ship)
{
  assert(ship->structurals <= NUM_SS_STRUCTURALS);
  assert(ship->components <= NUM_SS_COMPONENTS);
  assert(ship->modules <= NUM_SS_MODULES);
  ship->mass = 0;
  for (int i = 0; i < NUM_SS_STRUCTURALS; i++) {
    if (ship->structure[i]) {
      ship->mass += i < 6 ? 200 : 100;
    }
  }
  int fuel = parts_connected(ship, components_info, NUM_SS_COMPONENTS, ship->fuel, 0, 2);
  int propulsion =
      parts_connected(ship, components_info, NUM_SS_COMPONENTS, ship->propulsion, 1, 2);
  int habitation =
      parts_connected(ship, modules_info, NUM_SS_MODULES, ship->habitation, 0, 3);
  int life_support =
      parts_connected(ship, modules_info, NUM_SS_MODULES, ship->life_support, 1, 3);
  int solar_panels =
      parts_connected(ship, modules_info, NUM_SS_MODULES, ship->solar_panels, 2, 3);
  ship->mass += 1600 * (habitation + life_support) + 400 * (fuel + propulsion + solar_panels);
  ship->population = 10000 * habitation;
  ship->support_rate =
      habitation > 0 ? static_cast<double>(life_support) / habitation : 0.0;
  ship->energy_rate = habitation + life_support > 0
                          ? 2.0 * solar_panels / (habitation + life_support)
                          : 0.0;
  ship->success_rate = fuel >= 1 && propulsion >= 1
                           ? std::min(ship->support_rate, 1.0) * std::min(ship->energy_rate, 1.0)
                           : 0.0;
  ship->travel_time = ship->mass / (200.0 * std::min(fuel, propulsion) + 20.0);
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

// Placeholder until the space race is built: no ship is under way.
void spaceship_arrivals_check()
{
}
