// Computer players at the start of a new game: a nation for every player
// still without one, new computer players in the empty seats up to
// `aifill`, their names and their announcement.
#pragma once

#include "player.h"

struct player;

void ai_fill_empty_seats();
// A free name for a new computer player of the nation: one of its leaders
// if any is free, else "Player %d" with the smallest free number.
void ai_player_name_pick(int nation, char (&name)[MAX_LEN_NAME]);
// 1 and the name copied when no player has it (in any case), else 0.
int ai_name_try(const char *candidate, char (&name)[MAX_LEN_NAME]);
void ai_player_announce(player *pplayer);
