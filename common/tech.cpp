/*
 * Answers questions about the graph of advances, linked by req1 and req2, and maintains each
 * player's advance states in invs. research_recompute_states derives the reachable advances from
 * the known ones, and the goal search relies on those states being current. Counting the steps to
 * a goal borrows the same array for temporary marks and then recomputes it. Lookups that find
 * nothing return the table's end value, A_LAST or TF_LAST, while the goal search returns A_NONE.
 */
#include "tech.h"

#include <cassert>
#include <cstring>

#include "city.h"
#include "game.h"
#include "shared.h"

advance advances[A_LAST];

const char *const tech_flag_names[TF_LAST] = {
  "Bonus_Tech", "Boat_Fast", "Bridge", "Railroad", "Fortress",
  "Population_Pollution_Inc", "Trade_Revenue_Reduce", "Airbase", "Farmland",
};

namespace {

// One mark per advance for the goal walk: an advance whose mark equals the
// current stamp has been searched in this walk and gave nothing. Shared
// requirements are then searched once, and a looping graph ends.
unsigned goal_walk_marks[A_LAST];
unsigned goal_walk_stamp;

void goal_walk_begin()
{
  // A new stamp voids all old marks without clearing them. When the counter wraps to 0, old marks
  // could equal coming stamps, so they are cleared, and the stamp restarts at 1 because 0 now
  // means unmarked.
  if (++goal_walk_stamp == 0) {
    memset(goal_walk_marks, 0, sizeof(goal_walk_marks));
    goal_walk_stamp = 1;
  }
}

bool tech_known(const player *pplayer, int tech)
{
  return tech_is_valid(tech) && pplayer->invs[tech] == TECH_KNOWN;
}

// Depth first: req1 before req2, the first reachable advance wins.
int goal_walk(const player *pplayer, int tech)
{
  while (tech_is_valid(tech) && pplayer->invs[tech] != TECH_KNOWN) {
    if (goal_walk_marks[tech] == goal_walk_stamp) {
      return A_NONE;
    }
    // Marked before descending, so that a path leading back here stops.
    goal_walk_marks[tech] = goal_walk_stamp;
    if (pplayer->invs[tech] == TECH_REACHABLE) {
      return tech;
    }
    int found = goal_walk(pplayer, advances[tech].req1);
    if (found != A_NONE) {
      return found;
    }
    // req2 is followed by the loop instead of a second recursive call.
    tech = advances[tech].req2;
  }
  return A_NONE;
}

// Marks each missing advance before descending, so a shared requirement counts once. If C needs A
// and B, B needs A, and none is known, the sum is 1 for C, 1 for A and 1 for B, so 3. The marks
// stay in invs for the caller to remove.
int steps_count(player *pplayer, int tech)
{
  if (tech == A_NONE || !tech_is_valid(tech)) {
    return 0;
  }
  int state = pplayer->invs[tech];
  if (state == TECH_KNOWN || state == TECH_MARKED) {
    return 0;
  }
  pplayer->invs[tech] = TECH_MARKED;
  return 1 + steps_count(pplayer, advances[tech].req1)
         + steps_count(pplayer, advances[tech].req2);
}

int loaded_tech_count()
{
  return game.num_tech_types < A_LAST ? game.num_tech_types : A_LAST;
}

}  // namespace

bool tech_is_valid(int tech)
{
  // A_LAST as either requirement makes an advance invalid even when its number is in range.
  return tech >= 0 && tech < game.num_tech_types && tech < A_LAST
         && advances[tech].req1 != A_LAST && advances[tech].req2 != A_LAST;
}

int tech_state_of(const player *pplayer, int tech)
{
  if (!tech_is_valid(tech)) {
    return TECH_UNKNOWN;
  }
  return pplayer->invs[tech];
}

int tech_state_set(player *pplayer, int tech, int state)
{
  assert(tech >= 0 && tech < A_LAST);
  int old = pplayer->invs[tech];
  pplayer->invs[tech] = static_cast<unsigned char>(state);
  // Only a change into TECH_KNOWN is counted, so setting it twice does not count the player twice.
  if (old != state && state == TECH_KNOWN) {
    game.tech_holder_counts[tech]++;
  }
  return old;
}

bool tech_has_flag(int tech, int flag)
{
  assert(flag>=0 && flag<TF_LAST);
  if (tech < 0 || tech >= A_LAST) {
    return false;
  }
  return (advances[tech].flags & (1 << flag)) != 0;
}

int tech_by_name(const char *name)
{
  for (int tech = 0; tech < loaded_tech_count(); tech++) {
    if (strcmp(advances[tech].name, name) == 0) {
      return tech;
    }
  }
  return A_LAST;
}

int tech_flag_by_name(const char *name)
{
  return name_table_index(tech_flag_names, TF_LAST, name);
}

int tech_first_with_flag(int start, int flag)
{
  assert(flag>=0 && flag<TF_LAST);
  // Passing the previous result plus 1 as start walks through all advances with the flag.
  for (int tech = start < 0 ? 0 : start; tech < loaded_tech_count(); tech++) {
    if (tech_has_flag(tech, flag)) {
      return tech;
    }
  }
  return A_LAST;
}

bool tech_flag_known_by(const player *pplayer, int flag)
{
  assert(flag>=0 && flag<TF_LAST);
  int bit = 1 << flag;
  // Advance 0 is left out, as player_flagged_tech_count does.
  for (int tech = A_NONE + 1; tech < loaded_tech_count(); tech++) {
    if ((advances[tech].flags & bit) && tech_known(pplayer, tech)) {
      return true;
    }
  }
  return false;
}

// One pass in any order is enough: reachability looks only at known requirements, and the pass
// never makes an advance known or takes that state from a valid one.
void research_recompute_states(player *pplayer)
{
  for (int tech = 0; tech < loaded_tech_count(); tech++) {
    unsigned char &state = pplayer->invs[tech];
    if (!tech_is_valid(tech)) {
      state = TECH_UNKNOWN;
    } else if (state != TECH_KNOWN) {
      bool reachable = tech_known(pplayer, advances[tech].req1)
                       && tech_known(pplayer, advances[tech].req2);
      state = reachable ? TECH_REACHABLE : TECH_UNKNOWN;
    }
  }
}

int research_goal_next_tech(const player *pplayer, int goal)
{
  if (goal == A_NONE || !tech_is_valid(goal) || pplayer->invs[goal] == TECH_KNOWN) {
    return A_NONE;
  }
  goal_walk_begin();
  return goal_walk(pplayer, goal);
}

int research_steps_to_goal(player *pplayer, int goal)
{
  int steps = steps_count(pplayer, goal);
  // Must follow the count: it replaces the TECH_MARKED states that steps_count left behind.
  research_recompute_states(pplayer);
  return steps;
}

int research_turns_per_tech(const player *pplayer)
{
  long long science = 0;
  // The list walk needs a non-const list; walking changes nothing.
  genlist *cities = const_cast<genlist *>(&pplayer->cities);
  for (const city *pcity : genlist_items<city>(cities)) {
    science += pcity->science_sum;
  }
  // Without science there is no finite answer, so 999 is returned; this also keeps zero out of the
  // division.
  if (science <= 0) {
    return 999;
  }
  long long needed = research_points_needed(pplayer);
  // Rounds up: 100 points at 30 a turn give 129 / 30, so 4 turns.
  return static_cast<int>((needed + science - 1) / science);
}
