// What players know of the map, and sending it to them.
#pragma once

struct player;

// To dest, or to everybody who knows the square when dest is null.
void tile_info_send(player *dest, int x, int y);
