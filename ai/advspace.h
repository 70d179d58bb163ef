// The computer players' spaceship: the parts placed and the launch.
#pragma once

struct player;

void ai_spaceship_turn(player *pplayer);
