// The space race: the figures a ship's placed parts give, placing parts
// and launching on the owner's request, sending ships to the players, the
// arrival that wins the game, and the ship lost with its owner's capital.
#pragma once

struct player;
struct spaceship;
struct spaceship_info_packet;

// Mass, population, the support, energy and success rates and the travel
// time from the parts placed; a part counts only when the structural it
// requires is placed. More parts than the limits is an internal fault.
void spaceship_derive_stats(spaceship *ship);

// PKT_SPACESHIP_ACTION: 0 launches, 1 places structural `number`, 2..6
// place fuel, propulsion, habitation, life support or solar panels, where
// `number` is the count after placing. Numbers out of sequence are ignored
// without a notice.
void handle_spaceship_action(player *pplayer, int action, int number);
// Also the computer players' launch.
void handle_spaceship_launch(player *pplayer);

// The ship of src (every player's when null) to dest (every player when
// null).
void spaceship_info_send(player *src, player *dest);
void spaceship_info_pack(int player_no, const spaceship *ship, spaceship_info_packet *packet);
// Once a turn after the year has moved on: the earliest launched ship whose
// arrival has come ends the game.
void spaceship_arrivals_check();
// The owner's capital was captured: the ship, built or in flight, is gone.
void spaceship_lost(player *pplayer);
