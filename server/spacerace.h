// The space race: the players' spaceships, sending them, and arrivals.
#pragma once

struct player;
struct spaceship;
struct spaceship_info_packet;

// Mass, population, the rates and the travel time from the placed parts.
void spaceship_derive_stats(spaceship *ship);
// The ship of src (every player's when null) to dest (every player when
// null).
void spaceship_info_send(player *src, player *dest);
void spaceship_info_pack(int player_no, const spaceship *ship, spaceship_info_packet *packet);
// A ship whose arrival year has come ends the game.
void spaceship_arrivals_check();
