// City tools of the server: refreshing a player's cities and sending the
// cities players know.
#pragma once

struct player;

// Refreshes every city of the player and sends each to it.
void player_cities_recompute(player *pplayer);
// The cities that pplayer (every player when null) remembers.
void known_cities_send(player *pplayer);
