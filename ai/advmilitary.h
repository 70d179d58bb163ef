// The computer players' military advisor: the danger to their cities.
#pragma once

struct player;

// Recomputes the danger estimate of every city of the player.
void player_danger_assess(player *pplayer);
