// The computer players' research advisor.
#pragma once

struct player;

// Sets the player's research goal (ai.tech_goal).
void research_goal_choose(player *pplayer);
// The advances the player still needs on the way to each one (ai.tech_steps).
void research_steps_reset(player *pplayer);
// Switches research when the goal has moved elsewhere.
void research_switch_check(player *pplayer);
