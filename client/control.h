// The unit focus: the own unit that orders act on.
#pragma once

struct generic_integer_packet;
struct tile;
struct unit;
struct unit_info_packet;

unit *unit_focus_get();
void unit_focus_set(unit *punit);
// As unit_focus_set, with the cross mark on the unit's tile.
void unit_focus_set_marked(unit *punit);
// Only sets the focus; nothing else is redrawn.
void unit_focus_set_quiet(unit *punit);
// Keeps a focus unit that can still act, else moves the focus on.
void unit_focus_update();
void unit_focus_advance();
void set_unit_icons_for_focus(unit *punit);
// Moves the unit to the packet's position (with its fuel and hit points)
// and shows the move.
void client_unit_moved(unit *punit, const unit_info_packet *packet);
// A caravan that arrived somewhere, for the caravan dialog; none asks for
// the next one queued.
void caravan_arrivals_process(unit *punit);
void handle_focus_advance_request(const generic_integer_packet *packet);

// The two units that stand for their tiles while a combat is shown; none
// when no combat is.
void combat_units_mark(unit *attacker, unit *defender);
// The unit that stands for the tile's stack: a unit in combat or the focus
// unit, else none on a city; else the own transporter, the first own
// unit, the first foreign transporter the own player sees, the first
// foreign unit it sees.
unit *unit_to_draw_on_tile(tile *ptile);
