// Game-wide packets of the server: the client state to enter.
#pragma once

struct player;

// PKT_GAME_STATE with the state to dest, or to every player when null.
void game_state_send(player *dest, int state);
