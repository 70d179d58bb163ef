// Game-wide packets of the server (the client state to enter, the game
// information and the year), the starting units of a new game, and the
// order of the unit lists across a save and a load.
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

// Before a save: each unit's place in its home city's list (ord_city, 0
// without a home) and in its tile's list (ord_map).
void unit_lists_number_for_save();
// After a load that put every unit at the front of its lists: the tile and
// home-city lists sorted back into their saved order.
void unit_lists_restore_order();
