// Goto: a unit's walk to its goto square, and what reaching a square
// costs it.
#pragma once

struct player;
struct unit;

// Runs the unit's goto order toward (goto_x, goto_y); restriction 0 none,
// 1 straight steps only, 2 the straightest way first. The unit may die on
// the way: callers look it up again by id.
void unit_goto_run(player *pplayer, unit *punit, int restriction);
// What reaching (x, y) would cost the unit, in thirds of a move.
int warmap_move_cost(player *pplayer, unit *punit, int x, int y);
