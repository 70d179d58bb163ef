// Research on the server: points gathered toward the current advance, the
// advance learned and what it brings, the choice of the next research (by
// the goal or at random), changing research at the penalty's price, the
// goal, the starting advances, the bulbs that advances from other sources
// cost, and the advance the Great Library hands out.
#pragma once

struct player;

// Adds the points; 1 when they completed the current research (which is
// then learned), else 0. Points a penalty made negative stay negative.
int player_research_add(player *pplayer, int points);
// The current research is learned, with the embassies told.
void player_research_done(player *pplayer);
// The advance becomes known, with everything it brings. railroad_notices:
// the player learned it first-hand (the discovery texts of railroads);
// keep_points: the bulbs gathered toward the current research stay.
void player_gain_tech(player *pplayer, int tech, bool railroad_notices, bool keep_points);

// The next research on the way to the goal: the advance, or 0 (A_NONE)
// when the goal leads nowhere; the research then stays.
int player_research_by_goal(player *pplayer);
// A reachable advance drawn at random, or the future advance (0) when none
// is left.
void player_research_random(player *pplayer);
// The advance that a random choice of research would draw now, or A_NONE;
// the research itself and its bulbs stay.
int player_tech_random_reachable(player *pplayer);

// Switches research to a reachable advance. The first change of a turn
// costs the techpenalty share of the bulbs, changing back to the turn's
// first research restores them, and after an advance was gained this turn
// changes are free.
void player_set_research(player *pplayer, int tech);
// Sets the goal and tells the player.
void player_set_tech_goal(player *pplayer, int tech);

// A new player's count of advances, each drawn among the reachable ones,
// at the cost of the first advance; then the research by the goal.
void player_give_initial_techs(player *pplayer, int count);

// The bulbs an advance from elsewhere costs: a share of the next advance's
// price (diplcost for a treaty, freecost for a hut or the Great Library,
// conquercost for a conquered or stolen one). The free one returns it.
void research_penalty_diplomacy(player *pplayer);
int research_penalty_free(player *pplayer);
void research_penalty_conquest(player *pplayer);

// The holder of the Great Library gets, once a turn, the first advance it
// lacks that at least two players know.
void great_library_step(player *pplayer);
