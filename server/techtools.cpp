/*
 * Carries a player's research from gathered bulbs to a learned advance and on to the next target.
 * Once the bulbs cover the price, player_research_done passes the advance to player_gain_tech,
 * which records it and picks the next one, first by the goal and otherwise by a random draw.
 * Advances from the Great Library enter at player_gain_tech as well. A_NONE as the current
 * research means a future advance, but as a result it means that nothing was found. Draws read the
 * states in invs, so these are recomputed first.
 */
#include "techtools.h"

#include "aitech.h"
#include "city.h"
#include "cityturn.h"
#include "events.h"
#include "game.h"
#include "gamelog.h"
#include "improvement.h"
#include "maphand.h"
#include "nation.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "shared.h"
#include "tech.h"

namespace {

int loaded_tech_count()
{
  return game.num_tech_types < A_LAST ? game.num_tech_types : A_LAST;
}

const char *nation_plural_of(const player *pplayer)
{
  return get_nation_name_plural(pplayer->race);
}

// Surplus bulbs are lost when the next research is chosen; a debt that a
// penalty left stays.
void research_surplus_drop(player *pplayer)
{
  if (pplayer->research.researched > 0) {
    pplayer->research.researched = 0;
  }
}

// One of the reachable advances, drawn evenly; A_NONE without a draw when
// none is reachable.
int reachable_tech_draw(const player *pplayer)
{
  int reachable = 0;
  for (int tech = 0; tech < loaded_tech_count(); tech++) {
    reachable += pplayer->invs[tech] == TECH_REACHABLE;
  }
  if (reachable == 0) {
    return A_NONE;
  }
  // n runs from 1 to the number reachable, and the second pass counts it down. With advances 4, 9
  // and 12 reachable and n = 2, the pass skips 4 and returns 9.
  int n = static_cast<int>(rand_next(static_cast<uint32_t>(reachable))) + 1;
  for (int tech = 0; tech < loaded_tech_count(); tech++) {
    if (pplayer->invs[tech] == TECH_REACHABLE && --n == 0) {
      return tech;
    }
  }
  return A_NONE;
}

// The share of the next advance's price, in percent, taken off the bulbs.
int research_penalty(player *pplayer, int percent)
{
  // The product is formed as long long so that it cannot overflow an int. With a price of 500 and
  // 20 percent, 100 bulbs go; a player holding 30 ends at -70, a debt that later bulbs must first
  // pay off.
  long long cost = static_cast<long long>(research_points_needed(pplayer)) * percent / 100;
  pplayer->research.researched = clamp_to_int(pplayer->research.researched - cost);
  return clamp_to_int(cost);
}

// What the player is told when the current research was learned, and the
// next one chosen.
void next_research_choose(player *pplayer, int learned)
{
  if (learned == A_NONE) {
    pplayer->futuretech++;
  }
  if (player_research_by_goal(pplayer) != A_NONE) {
    player_notify(pplayer, "Game: Learned %s.  Our scientists focus on %s, goal is %s.",
                  advances[learned].name, advances[pplayer->research.researching].name,
                  advances[pplayer->ai.tech_goal].name);
    return;
  }
  player_research_random(pplayer);
  if (learned == A_NONE) {
    player_notify(pplayer, "Game: Learned Future Tech. %d.  Researching Future Tech. %d.",
                  pplayer->futuretech, pplayer->futuretech + 1);
  } else if (pplayer->research.researching != A_NONE) {
    player_notify(pplayer, "Game: Learned %s.  Scientists choose to research %s.",
                  advances[learned].name, advances[pplayer->research.researching].name);
  } else {
    player_notify(pplayer, "Game: Learned %s.  Scientists choose to research Future Tech. 1.",
                  advances[learned].name);
  }
}

}  // namespace

// Returns 1 when the points completed the current research. With a price of 100, 90 bulbs plus 40
// points learn it, and the 30 left over are dropped when the next research is chosen.
int player_research_add(player *pplayer, int points)
{
  player_research &research = pplayer->research;
  research.researched = clamp_to_int(static_cast<long long>(research.researched) + points);
  if (research.researched < research_points_needed(pplayer)) {
    return 0;
  }
  player_research_done(pplayer);
  return 1;
}

void player_research_done(player *pplayer)
{
  int tech = pplayer->research.researching;
  const char *plural = nation_plural_of(pplayer);
  if (tech != A_NONE) {
    embassy_holders_notify(pplayer, nullptr, "Game: The %s have researched %s.", plural,
                           advances[tech].name);
    gamelog_write(7, "%s discover %s", plural, advances[tech].name);
  } else {
    int number = pplayer->futuretech + 1;
    embassy_holders_notify(pplayer, nullptr, "Game: The %s have researched Future Tech. %d.",
                           plural, number);
    gamelog_write(7, "%s discover Future Tech %d", plural, number);
  }
  player_gain_tech(pplayer, tech, true, false);
}

void player_gain_tech(player *pplayer, int tech, bool railroad_notices, bool keep_points)
{
  pplayer->got_tech = 1;
  pplayer->research.researchpoints++;
  // Read before tech_state_set, so the player's own gain cannot be in the count. Future advances
  // are excluded, since they all share A_NONE.
  bool first = tech != A_NONE && game.tech_holder_counts[tech] == 0;
  if (first) {
    gamelog_write(7, "%s are first to learn %s", nation_plural_of(pplayer), advances[tech].name);
  }
  tech_state_set(pplayer, tech, TECH_KNOWN);
  research_recompute_states(pplayer);
  player_sell_outdated(pplayer);
  if (tech_has_flag(tech, TF_RAILROAD)) {
    city_rails_upgrade(pplayer, railroad_notices);
  }
  if (pplayer->ai.tech_goal == tech) {
    pplayer->ai.tech_goal = A_NONE;
  }
  // An advance from elsewhere leaves other research running; if it is the one being researched, a
  // new target is needed. Choosing it zeroes a surplus, which keep_points puts back.
  if (pplayer->research.researching == tech) {
    int researched = pplayer->research.researched;
    next_research_choose(pplayer, tech);
    if (keep_points) {
      pplayer->research.researched = researched;
    }
  }
  // Comes last because player_research_done completes whatever is being researched now, and the
  // block above has by then moved the research off this advance.
  if (first && tech == game.bonus_tech) {
    player_notify(pplayer, "Game: Great philosophers from all the world join your civilization; "
                           "you get an immediate advance.");
    player_research_done(pplayer);
  }
}

// Returns A_NONE and leaves the current research as it was when the goal yields no step; the
// callers here then draw at random.
int player_research_by_goal(player *pplayer)
{
  research_surplus_drop(pplayer);
  research_recompute_states(pplayer);
  if (pplayer->ai.control) {
    research_goal_choose(pplayer);
  }
  int next = research_goal_next_tech(pplayer, pplayer->ai.tech_goal);
  if (next == A_NONE) {
    // player_give_initial_techs sets researchpoints to 1, so at the start a player without
    // ai.control gets a goal chosen too; later, a goal without a next step is cleared.
    if (pplayer->ai.control || pplayer->research.researchpoints == 1) {
      research_goal_choose(pplayer);
      next = research_goal_next_tech(pplayer, pplayer->ai.tech_goal);
    } else {
      pplayer->ai.tech_goal = A_NONE;
    }
  }
  if (next != A_NONE) {
    pplayer->research.researching = next;
  }
  return next;
}

void player_research_random(player *pplayer)
{
  research_surplus_drop(pplayer);
  research_recompute_states(pplayer);
  pplayer->research.researching = reachable_tech_draw(pplayer);
}

int player_tech_random_reachable(player *pplayer)
{
  research_recompute_states(pplayer);
  return reachable_tech_draw(pplayer);
}

void player_set_research(player *pplayer, int tech)
{
  player_research &research = pplayer->research;
  if (tech == research.researching || tech_state_of(pplayer, tech) != TECH_REACHABLE) {
    return;
  }
  // The first change away costs techpenalty percent, and the old state is remembered. With 200
  // bulbs and 50 percent, 100 remain; going back to the old research restores 200, while moving on
  // to a third costs nothing more.
  if (!pplayer->got_tech && research.changed_from == -1) {
    research.bulbs_before_change = research.researched;
    research.changed_from = research.researching;
    // A debt is left alone, since taking off a percentage of a negative number would reduce it.
    if (research.researched > 0) {
      long long lost = static_cast<long long>(research.researched) * game.techpenalty / 100;
      research.researched = clamp_to_int(research.researched - lost);
    }
  } else if (tech == research.changed_from) {
    research.researched = research.bulbs_before_change;
    research.changed_from = -1;
  }
  research.researching = tech;
}

void player_set_tech_goal(player *pplayer, int tech)
{
  player_notify(pplayer, "Game: Technology goal is %s.", advances[tech].name);
  pplayer->ai.tech_goal = tech;
}

void player_give_initial_techs(player *pplayer, int count)
{
  for (int tech = 0; tech < A_LAST; tech++) {
    // A slot used before gives its advances back to the counts.
    if (pplayer->invs[tech] == TECH_KNOWN && game.tech_holder_counts[tech] > 0) {
      game.tech_holder_counts[tech]--;
    }
    pplayer->invs[tech] = TECH_UNKNOWN;
  }
  tech_state_set(pplayer, A_NONE, TECH_KNOWN);
  pplayer->research.researchpoints = 1;
  research_recompute_states(pplayer);
  for (int i = 0; i < count; i++) {
    int tech = reachable_tech_draw(pplayer);
    if (tech == A_NONE) {
      break;
    }
    tech_state_set(pplayer, tech, TECH_KNOWN);
    // Done after each gift, so the next draw can include advances that this one opened.
    research_recompute_states(pplayer);
  }
  // Without a goal the research would stay on an advance now known (or on
  // the future advance while advances remain): draw one instead.
  if (player_research_by_goal(pplayer) == A_NONE) {
    player_research_random(pplayer);
  }
  research_recompute_states(pplayer);
}

void research_penalty_diplomacy(player *pplayer)
{
  research_penalty(pplayer, game.diplcost);
}

int research_penalty_free(player *pplayer)
{
  return research_penalty(pplayer, game.freecost);
}

void research_penalty_conquest(player *pplayer)
{
  research_penalty(pplayer, game.conquercost);
}

// Gives at most one advance per call, the lowest-numbered that fits. Two holders are required, and
// as the player lacks the advance, both are others.
void great_library_step(player *pplayer)
{
  if (wonder_outdated_for(B_WONDER_LIBRARY)) {
    return;
  }
  city *holder = city_lookup_id(game.wonder_city_ids[B_WONDER_LIBRARY]);
  if (!holder || holder->owner != pplayer->player_no) {
    return;
  }
  for (int tech = 0; tech < loaded_tech_count(); tech++) {
    if (!tech_is_valid(tech) || pplayer->invs[tech] == TECH_KNOWN
        || game.tech_holder_counts[tech] < 2) {
      continue;
    }
    const char *name = advances[tech].name;
    player_notify_at(pplayer, 0, 0, E_TECH_GAIN, "Game: %s acquired from The Great Library!",
                     name);
    gamelog_write(7, "%s discover %s (Library)", nation_plural_of(pplayer), name);
    embassy_holders_notify(pplayer, nullptr, "Game: The %s have aquired %s from the Great Library",
                           nation_plural_of(pplayer), name);
    // Charged before the gain, which raises researchpoints and may move the research, and so at
    // the price in force until then.
    research_penalty_free(pplayer);
    player_gain_tech(pplayer, tech, false, false);
    return;
  }
}
