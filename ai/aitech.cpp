/*
 * Turns the wants for single advances into a research choice and a long-term goal.
 * research_steps_reset must run first, since the other functions read the step counts it stores.
 * research_wants_compute spreads each want over the advances on the way and is shared by
 * research_goal_choose, which also hears the advisors and falls back on the nation's preferences,
 * and by research_switch_check, which changes course only when that pays.
 */
#include "aitech.h"

#include <cstring>
#include <iterator>

#include "aiops.h"
#include "airates.h"
#include "game.h"
#include "genlist.h"
#include "improvement.h"
#include "nation.h"
#include "player.h"
#include "shared.h"
#include "tech.h"

namespace {

int loaded_advances()
{
  return game.num_tech_types < A_LAST ? game.num_tech_types : A_LAST;
}

bool advance_known(const player *pplayer, int tech)
{
  return pplayer->invs[tech] == TECH_KNOWN;
}

// The nation whose preferences steer the player, none before one is chosen.
const nation *nation_preferences(const player *pplayer)
{
  if (pplayer->race < 0 || pplayer->race >= game.nations_loaded) {
    return nullptr;
  }
  return &nations[pplayer->race];
}

// A default goal candidate: an advance the player lacks, fewer steps away
// than the best one so far.
void goal_candidate_offer(const player *pplayer, int tech, int *best, int *best_steps)
{
  if (tech == A_NONE || !tech_is_valid(tech) || advance_known(pplayer, tech)) {
    return;
  }
  // Read from the stored counts, so they must be up to date. An equal distance does not replace
  // the earlier candidate.
  int steps = pplayer->ai.tech_steps[tech];
  if (steps < *best_steps) {
    *best = tech;
    *best_steps = steps;
  }
}

// The advance the nation's preferred wonder needs, while the wonder is
// still to be had; A_NONE otherwise.
int wonder_advance_wanted(const player *pplayer, const nation *pnation)
{
  int wonder = pnation->wonder;
  if (wonder < 0 || wonder >= B_LAST || !impr_is_available(wonder)
      || game.wonder_city_ids[wonder] != 0 || wonder_outdated_for(wonder)) {
    return A_NONE;
  }
  int tech = impr_types[wonder].tech_req;
  return tech_is_valid(tech) && !advance_known(pplayer, tech) ? tech : A_NONE;
}

void tech_choice_clear(tech_choice *choice)
{
  choice->choice = A_NONE;
  choice->want = 0;
}

}  // namespace

void research_steps_reset(player *pplayer)
{
  memset(pplayer->ai.tech_steps, 0, sizeof(pplayer->ai.tech_steps));
  // Entries from this count up stay 0, as does advance 0, and research_wants_compute skips
  // whatever has no steps.
  int n = loaded_advances();
  for (int tech = 1; tech < n; tech++) {
    pplayer->ai.tech_steps[tech] = research_steps_to_goal(pplayer, tech);
  }
}

// Walks the requirements recursively and marks those not yet known; tech itself is not marked by
// its own call. The caller must pass marks already cleared for the loaded advances.
void research_missing_count(const player *pplayer, int tech, unsigned char *marks)
{
  const advance &adv = advances[tech];
  if (adv.req1 < 0 || adv.req1 >= A_LAST || adv.req2 < 0 || adv.req2 >= A_LAST) {
    return;
  }
  for (int req : {adv.req1, adv.req2}) {
    // A requirement reached by two paths is followed once, which also ends the recursion if
    // requirements form a circle.
    if (advance_known(pplayer, req) || marks[req]) {
      continue;
    }
    marks[req] = 1;
    if (tech_state_of(pplayer, req) == TECH_UNKNOWN) {
      research_missing_count(pplayer, req, marks);
    }
  }
}

void research_wants_compute(player *pplayer, tech_choice *research, tech_choice *goal)
{
  int n = loaded_advances();
  long long cities = genlist_count(&pplayer->cities);
  if (cities < 1) {
    cities = 1;
  }
  // Wants add up over many advances: the sums are kept wide and clamped
  // only in the choices.
  long long direct[A_LAST] = {};
  long long spread[A_LAST] = {};
  // missing[i][j]: advance j lies on the way to advance i. One table
  // serves every call (the server runs in one thread) and keeps 40 KB off
  // the stack.
  static unsigned char missing[A_LAST][A_LAST];
  // A count of 0 or less takes an advance out of both loops below. That is also why its old row in
  // the static table does no harm: it is neither cleared nor read.
  const int *steps = pplayer->ai.tech_steps;
  const int *wants = pplayer->ai.tech_want;

  for (int i = 0; i < n; i++) {
    int s = steps[i];
    if (s <= 0) {
      continue;
    }
    direct[i] += wants[i];
    memset(missing[i], 0, n);
    research_missing_count(pplayer, i, missing[i]);
    // An advance wanted 30 and 3 steps away keeps its whole 30 and gives 10 to each advance
    // missing on the way, so a shared requirement gathers shares from everything it leads to.
    long long share = wants[i] / s;
    for (int j = 0; j < n; j++) {
      if (missing[i][j]) {
        direct[j] += share;
      }
    }
  }
  // A separate loop, because direct must be complete before it is summed. In the same example,
  // with no other wants, the far advance gets (30 + 10 + 10) / 3 = 16, while a requirement one
  // step away gets 10, so the far one makes the better goal.
  for (int i = 0; i < n; i++) {
    int s = steps[i];
    if (s <= 0) {
      continue;
    }
    long long sum = direct[i];
    for (int j = 0; j < n; j++) {
      if (missing[i][j]) {
        sum += direct[j];
      }
    }
    spread[i] = sum / s;
  }

  if (research) {
    // A_LAST stands for no reachable advance; of equal wants the lowest number is picked.
    int pick = A_LAST;
    for (int i = 0; i < n; i++) {
      if (pplayer->invs[i] == TECH_REACHABLE && (pick == A_LAST || direct[i] > direct[pick])) {
        pick = i;
      }
    }
    int current = pplayer->research.researching;
    bool current_ok = current >= 0 && current < n;
    research->choice = pick;
    research->want = pick == A_LAST ? 0 : clamp_to_int(direct[pick] / cities);
    // type carries the want of the current research, on the same scale as want, so that the caller
    // can compare the two.
    research->type = current_ok ? clamp_to_int(direct[current] / cities) : 0;
  }
  if (goal) {
    // Advance 0 has no steps and so a spread of 0, which means another advance needs a positive
    // spread to be picked.
    int pick = A_NONE;
    for (int i = 1; i < n; i++) {
      if (spread[i] > spread[pick]) {
        pick = i;
      }
    }
    int current = pplayer->ai.tech_goal;
    bool current_ok = current >= 0 && current < n;
    goal->choice = pick;
    goal->want = clamp_to_int(spread[pick] / cities);
    goal->type = current_ok ? clamp_to_int(spread[current] / cities) : 0;
  }
}

void research_goal_choose(player *pplayer)
{
  research_steps_reset(pplayer);
  tech_choice best = {A_NONE, 0, 0};
  research_wants_compute(pplayer, nullptr, &best);

  static void (*const advisors[])(player *, tech_choice *) = {
    advisor_military_tech_choice, advisor_space_tech_choice, advisor_trade_tech_choice,
    advisor_science_tech_choice,  advisor_domestic_tech_choice,
  };
  for (int k = 0; k < 5; k++) {
    tech_choice proposal = {A_NONE, 0, 0};
    advisors[k](pplayer, &proposal);
    // A proposal without a want is dropped before weighing, and one that only equals the best so
    // far does not replace it.
    if (proposal.want != 0) {
      tech_choice_weigh(pplayer, &proposal, k + 1);
      if (proposal.want > best.want) {
        best = proposal;
      }
    }
  }
  if (best.want == 0) {
    // research_next_step writes nothing when it finds no candidate, so the A_LAST set here tells
    // that case apart and the old goal stays.
    tech_choice fallback = {A_LAST, 0, 0};
    research_next_step(pplayer, &fallback);
    if (fallback.choice == A_LAST) {
      return;
    }
    best = fallback;
  }
  pplayer->ai.tech_goal = best.choice;
}

void research_switch_check(player *pplayer)
{
  player_research &research = pplayer->research;
  // With got_tech set no points count as at stake, and any gain in want is enough. Otherwise a
  // pick wanted 40 against 15 for the current research gains 25, which justifies a switch at 20
  // points but not at 25.
  long long progress = pplayer->got_tech ? 0 : research.researched;
  tech_choice pick = {A_LAST, 0, 0};
  tech_choice goal = {A_NONE, 0, 0};
  research_wants_compute(pplayer, &pick, &goal);

  // Points gathered toward the current research are at stake: the switch
  // must be worth more than they are, and the new research must not be
  // paid for already.
  if (pick.choice != A_LAST && pick.choice != research.researching
      && static_cast<long long>(pick.want) - pick.type > progress
      && progress + research.researched <= research_points_needed(pplayer)) {
    player_set_research(pplayer, pick.choice);
  }
  // Advance 0 is the pick only when nothing is wanted: that is no goal, and
  // the one set (perhaps from the nation's preferences) stays.
  if (goal.choice != A_NONE && goal.choice != pplayer->ai.tech_goal) {
    player_set_tech_goal(pplayer, goal.choice);
  }
}

void research_next_step(player *pplayer, tech_choice *out)
{
  int best = A_LAST;
  // More than any count accepted below, so the first candidate found is taken.
  int best_steps = A_LAST + 1;
  const nation *pnation = nation_preferences(pplayer);
  if (pnation) {
    // The nation's goals are in order of preference: the first one still lacking is taken whatever
    // its distance. The government's and the wonder's advances then replace it only if they are
    // fewer steps away.
    for (int tech : pnation->tech_goals) {
      if (tech != A_NONE && tech_is_valid(tech) && !advance_known(pplayer, tech)
          && pplayer->ai.tech_steps[tech] <= A_LAST) {
        best = tech;
        best_steps = pplayer->ai.tech_steps[tech];
        break;
      }
    }
  }
  goal_candidate_offer(pplayer, get_gov_tech(pplayer), &best, &best_steps);
  if (pnation) {
    goal_candidate_offer(pplayer, wonder_advance_wanted(pplayer, pnation), &best, &best_steps);
  }
  if (best != A_LAST) {
    out->choice = best;
    out->want = 1;
  }
}

void tech_choice_weigh(const player *pplayer, tech_choice *choice, int advisor)
{
  const nation *pnation = nation_preferences(pplayer);
  // Without a nation or a matching advisor entry the want stays as proposed. Otherwise the entry
  // is a percentage: a want of 50 at 120 becomes 60.
  if (!pnation || advisor < 0 || advisor >= static_cast<int>(std::size(pnation->advisors))) {
    return;
  }
  long long want = static_cast<long long>(choice->want) * pnation->advisors[advisor] / 100;
  choice->want = clamp_to_int(want * 100 / 100);
}

void advisor_military_tech_choice(player *, tech_choice *choice)
{
  tech_choice_clear(choice);
}

void advisor_space_tech_choice(player *, tech_choice *choice)
{
  tech_choice_clear(choice);
}

void advisor_trade_tech_choice(player *, tech_choice *choice)
{
  tech_choice_clear(choice);
}

void advisor_science_tech_choice(player *, tech_choice *choice)
{
  tech_choice_clear(choice);
}

void advisor_domestic_tech_choice(player *, tech_choice *choice)
{
  tech_choice_clear(choice);
}
