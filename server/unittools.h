// The life of units on the server at the turn's end, and telling players
// about them.
#pragma once

struct player;

// The units that pplayer (every player when null) sees.
void known_units_send(player *pplayer);
// Healing, fuel and the like, then the activities' progress.
void player_units_turn_end(player *pplayer);
void player_units_activity_step(player *pplayer);
