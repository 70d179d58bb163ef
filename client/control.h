// The unit focus: the own unit that orders act on, chosen nearest first
// and moved on when it has finished; the pending target modes that the
// next map click completes; the unit that stands for a tile's stack; units
// moving between tiles; and the caravans and diplomats that wait for their
// dialogs.
#pragma once

struct generic_integer_packet;
struct tile;
struct unit;
struct unit_info_packet;

// The own unit waiting for a target tile, 0 when none. Without a mode flag
// it waits for a goto target.
extern int pending_order_unit;
extern int pending_nuke_mode;
extern int pending_paradrop_mode;
extern int pending_connect_mode;

unit *unit_focus_get();
void unit_focus_set(unit *punit);
// As unit_focus_set, with the cross mark on the unit's tile.
void unit_focus_set_marked(unit *punit);
// Only sets the focus (and, for a unit, its status and its tile).
void unit_focus_set_quiet(unit *punit);
// Keeps a focus unit that can still act, else moves the focus on.
void unit_focus_update();
void unit_focus_advance();
// The selectable unit nearest to the focus unit (or to the view's centre
// without one); the earlier unit of the own list wins a tie.
unit *unit_focus_candidate();
void handle_focus_advance_request(const generic_integer_packet *packet);
void focus_unit_center();
// Centres on the focus unit when the options ask for it and the unit is
// not well inside the view.
void center_on_focus_if_hidden();
// One step of the focus unit's blinking (every 500 ms).
void focus_unit_blink();

// The two units that stand for their tiles while a combat is shown; none
// when no combat is.
void combat_units_mark(unit *attacker, unit *defender);
// The unit that stands for the tile's stack: a unit in combat or the focus
// unit, else none on a city; else the own transporter, the first own
// unit, the first foreign transporter the own player sees, the first
// foreign unit it sees.
unit *unit_to_draw_on_tile(tile *ptile);
// The focus unit's picture and the other units of its tile below it.
void set_unit_icons_for_focus(unit *punit);
// Moves the unit to the packet's position (with its fuel and hit points)
// and shows the move.
void client_unit_moved(unit *punit, const unit_info_packet *packet);

// Button 1 on a map tile: completes a pending order, else opens the own
// city, selects a lone own unit or offers the units of a stack.
void map_tile_click(int x, int y);
// Sends the pending unit to the tile whatever its mode; 1 when one was
// sent.
int hover_goto_send(int x, int y);
void pending_order_clear();

// A caravan that arrived somewhere, for the caravan dialog; none asks for
// the next one queued.
void caravan_arrivals_process(unit *punit);
// A diplomat next to its target (a unit or a city id), for the action
// dialog; none asks for the next one queued.
void diplomat_arrivals_process(unit *punit, int target_id);
void tile_sentried_units_wake(int x, int y);

// The model has dropped the unit of the id: nothing here may keep it.
void control_unit_removed(int id);
