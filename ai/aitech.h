// The computer players' research advisor: the wants that the other
// advisors put on advances spread over their prerequisites, the research
// picked from them, the long-term goal, and the switch to an advance that
// has become clearly more wanted.
#pragma once

#include "aicity.h"

struct player;

// A tech choice is a build choice: `choice` the advance (A_LAST: none),
// `want` its want, and `type` the want of the current research or goal it
// is weighed against.
using tech_choice = build_choice;

// The advances the player still needs on the way to each one (ai.tech_steps);
// 0 for known ones and advance 0.
void research_steps_reset(player *pplayer);
// Marks (1) the requirements of the advance the player does not know, and
// recursively those of the unreachable ones among them; an advance already
// marked is not walked again, so the walk stays linear in the advances.
void research_missing_count(const player *pplayer, int tech, unsigned char *marks);
// The research pick among the reachable advances and the goal pick among
// all, from the player's wants and the current ai.tech_steps; either out
// pointer may be null.
void research_wants_compute(player *pplayer, tech_choice *research, tech_choice *goal);
// Sets the player's research goal (ai.tech_goal): the most wanted goal, or
// with nothing wanted a default from the nation's preferences.
void research_goal_choose(player *pplayer);
// At the end of a computer player's turn: research and goal move to the
// picks when they are wanted more.
void research_switch_check(player *pplayer);
// The default goal from the nation's preferences (its tech goals, its
// government's advance, its wonder's advance), the fewest steps away, at
// want 1; *out untouched when none applies. Reads ai.tech_steps.
void research_next_step(player *pplayer, tech_choice *out);
// Scales the choice's want by the nation's preference for advisor k (1..5).
void tech_choice_weigh(const player *pplayer, tech_choice *choice, int advisor);

// The advisors' own advance proposals: none of them proposes one yet.
void advisor_military_tech_choice(player *pplayer, tech_choice *choice);
void advisor_space_tech_choice(player *pplayer, tech_choice *choice);
void advisor_trade_tech_choice(player *pplayer, tech_choice *choice);
void advisor_science_tech_choice(player *pplayer, tech_choice *choice);
void advisor_domestic_tech_choice(player *pplayer, tech_choice *choice);
