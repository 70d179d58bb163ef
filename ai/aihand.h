// A computer player's turn: its step, in which its units act (twice a
// turn), and its end of turn (cities, rates, government, research and
// spaceship).
#pragma once

struct player;

void ai_turn_begin(player *pplayer);
void ai_turn_end(player *pplayer);
// Each of the player's units takes its step: those that still exist and
// belong to the player when their turn comes, none made during the pass.
void ai_units_turn(player *pplayer);

// Room for the computer players' own moments of the turn; nothing happens
// in them.
void ai_turn_begin_hook();
void ai_diplomacy_hook();
void ai_turn_end_hook();
