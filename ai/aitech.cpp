#include "aitech.h"

// Placeholders until the research advisor is built: goal and research stay
// as they are.
void research_goal_choose(player *)
{
}

void research_steps_reset(player *)
{
}

void research_switch_check(player *)
{
}
