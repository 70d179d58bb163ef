#include "spacerace.h"

#include "game.h"
#include "packets_player.h"
#include "player.h"
#include "plrhand.h"
#include "spaceship.h"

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
