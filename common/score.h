// The score record of a player: citizens, land, advances, wonders and the
// rest that the score, the reports and the score log read.
#pragma once

struct player;

void player_score_fill(player *pplayer);
// The citizens of the score record, specialists included.
int player_citizen_sum(const player *pplayer);
