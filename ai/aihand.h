// A computer player's turn: its step, in which its units act (twice a
// turn), and its end of turn (cities, rates, government, research and
// spaceship).
#pragma once

struct player;

void ai_turn_begin(player *pplayer);
void ai_turn_end(player *pplayer);
