// Unit orders: every order the player gives a unit, from a key, a menu,
// the city dialog or a choice dialog, becomes its request to the server
// here. The client changes nothing of the unit but its focus status and
// waits for the server's unit information. Orders that need a target tile
// only set the pending mode; the next map click completes them.
#pragma once

struct unit;

// Operations on a given unit (dialogs, the focus). Each sends only for an
// own unit.
void request_unit_activity(const unit *punit, int activity);
// The pillage choice: activity 9 with the infrastructure bit to pillage.
void request_unit_activity_targeted(const unit *punit, int activity, int target);
void request_unit_sentry(const unit *punit);
void request_unit_fortify(const unit *punit);
// These two name the city on the unit's tile; nothing without one.
void request_unit_change_homecity(const unit *punit);
void request_unit_upgrade(const unit *punit);
void request_unit_disband(const unit *punit);
void request_unit_nuke(const unit *punit);
void request_unit_paradrop_to(const unit *punit, int x, int y);
void request_unit_goto_tile(const unit *punit, int x, int y);
// Waiting, and the focus moves on when it was the focus unit.
void request_unit_move_done(unit *punit);

// Key commands: each acts on the focus unit and does nothing without one
// or when the unit may not take the order.
void key_unit_airbase();
void key_unit_auto_attack();
void key_unit_auto_explore();
void key_unit_auto_settle();
// Founding asks the server for a name first; a unit that may not found
// here joins the city on its tile.
void key_unit_build_city();
void key_unit_build_wonder();
void key_unit_connect();
void key_unit_disband();
void key_unit_done();
void key_unit_fallout();
void key_unit_fortify();
void key_unit_fortress();
void key_unit_goto();
void key_unit_homecity();
void key_unit_irrigate();
void key_unit_mine();
void key_unit_nuke();
void key_unit_paradrop();
void key_unit_pillage();
void key_unit_pollution();
// Road, else railroad.
void key_unit_road();
void key_unit_sentry();
void key_unit_traderoute();
void key_unit_transform();
void key_unit_unload();
void key_unit_wait();
void key_unit_wakeup_others();

void key_move_north();
void key_move_north_east();
void key_move_east();
void key_move_south_east();
void key_move_south();
void key_move_south_west();
void key_move_west();
void key_move_north_west();

void key_cancel_action();
// Turn done, unless the server has already marked the own turn done.
void key_end_turn();
// The three view options, only while a game runs.
void key_map_grid_toggle();
void key_city_names_toggle();
void key_city_productions_toggle();
