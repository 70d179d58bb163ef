// The computer players' research advisor.
#pragma once

struct player;

// Sets the player's research goal (ai.tech_goal).
void research_goal_choose(player *pplayer);
