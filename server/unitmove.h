// One step of one unit to a neighbouring square: what the step means
// (attack, trade route, diplomat action, airlift, plain move), the checks
// that refuse it, the random partial move, the move itself with what a
// transporter carries, and what the move wakes, meets and conquers.
#pragma once

struct player;
struct unit;

// 1 when the step was taken or became an attack, airlift or trade route;
// 0 when refused.
int unit_move_attempt(player *pplayer, unit *punit, int x, int y, bool ignore_zoc);
// The plain move test with its notices.
bool unit_can_move_with_notify(unit *punit, int x, int y, bool ignore_zoc);
// The partial move: a unit short of the step's cost may lose all its moves
// instead. The moves left afterwards; 0 refuses the step.
int unit_spend_move(unit *punit, int x, int y);
// The step itself, with the passengers when carry is set. 0 only when the
// unit died in a hut on the target.
int unit_move_apply(unit *punit, int x, int y, bool carry, bool take_from_land, int cost);
// Marks the units that travel with the transporter (their transported_by).
void transporter_collect_passengers(unit *transporter, bool take_from_land);
void unit_move_consequences(unit *punit, int old_x, int old_y, int new_x, int new_y);
// Sentried units of others around (x, y), not on it, become idle.
void wake_sentries_near(player *pplayer, int x, int y);
