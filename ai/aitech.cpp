#include "aitech.h"

// Placeholder until the research advisor is built: the goal stays as it is.
void research_goal_choose(player *)
{
}
