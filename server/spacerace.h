// The space race: the players' spaceships, sending them, and arrivals.
#pragma once

struct player;

// The ship of src (every player's when null) to dest (every player when
// null).
void spaceship_info_send(player *src, player *dest);
// A ship whose arrival year has come ends the game.
void spaceship_arrivals_check();
