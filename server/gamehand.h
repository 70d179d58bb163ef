// Game-wide packets of the server (the client state to enter, the game
// information and the year) and the starting units of a new game.
#pragma once

struct player;

// PKT_GAME_STATE with the state to dest, or to every player when null.
void game_state_send(player *dest, int state);
// The game information to dest, or to every player when null.
void game_info_send(player *dest);
// The new year to every player.
void year_notice_send(int year);
// The starting units of a new game, at the players' start positions.
void new_game_place_units();
