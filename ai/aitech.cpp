#include "aitech.h"

// Placeholder until the research advisor is built: the goal stays.
void research_goal_choose(player *)
{
}

// Placeholder until the research advisor is built: no steps are counted.
void research_steps_reset(player *)
{
}

// Placeholder until the research advisor is built: the research stays.
void research_switch_check(player *)
{
}
