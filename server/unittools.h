// The life of units on the server: creation, removal, the turn's end and
// telling players about them.
#pragma once

struct player;
struct unit;

// moves -1: the full move rate; hp -1: the type's hit points.
unit *unit_spawn_full(player *pplayer, int x, int y, int type, bool veteran, int homecity_id,
                      int moves, int hp);
unit *unit_spawn(player *pplayer, int x, int y, int type, bool veteran, int homecity_id,
                 int moves);
// Removes the unit; its home city and the city it stood in are refreshed.
void unit_wipe(unit *punit);
// To dest, or to everybody who sees the unit when dest is null.
void unit_info_send(player *dest, unit *punit);
// The units that pplayer (every player when null) sees.
void known_units_send(player *pplayer);
// Healing, fuel and the like, then the activities' progress.
void player_units_turn_end(player *pplayer);
void player_units_activity_step(player *pplayer);
