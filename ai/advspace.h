// The computer players' spaceship: every part bought is placed on the
// ship's layout, and the ship is launched once all its parts are bought.
// Both go through the same requests a human player's client sends.
#pragma once

struct player;
struct spaceship;

void ai_spaceship_turn(player *pplayer);
// Places the modules, then the components, then the structurals, the ones
// that make placed parts count first; 1 when anything was placed.
int spaceship_parts_place(player *pplayer, spaceship *ship);
