// The life of units on the server: creation, removal, the turn's end and
// telling players about them.
#pragma once

struct player;
struct unit;
struct unit_info_packet;

// moves -1: the full move rate; hp -1: the type's hit points.
unit *unit_spawn_full(player *pplayer, int x, int y, int type, bool veteran, int homecity_id,
                      int moves, int hp);
unit *unit_spawn(player *pplayer, int x, int y, int type, bool veteran, int homecity_id,
                 int moves);
// Removes the unit; its home city and the city it stood in are refreshed.
void unit_wipe(unit *punit);
// To dest, or to everybody who sees the unit when dest is null.
void unit_info_send(player *dest, unit *punit);
// The same, to whoever sees the unit's square or (x0, y0), where it came
// from; carried and select travel as given.
void unit_info_send_to(player *dest, unit *punit, int x0, int y0, bool carried, bool select);
// Every unit on a square that dest (each player when null) sees.
void known_units_send(player *dest);
// new_serial starts a new investigation: the serial counts on, 0 never
// used.
void unit_info_pack(const unit *punit, unit_info_packet *packet, bool carried, bool select,
                    int packet_use, int info_city_id, bool new_serial);
// Healing, fuel and the like, then the activities' progress.
void player_units_turn_end(player *pplayer);
void player_units_activity_step(player *pplayer);
