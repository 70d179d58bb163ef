// The unit requests of the clients.
#pragma once

#include "genlist.h"

struct diplomat_action_packet;
struct player;
struct unit;
struct unit_connect_packet;
struct unit_request_packet;

// The caravan opens a trade route with the city and cashes its revenue;
// 1 when it did.
int handle_unit_establish_trade(player *pplayer, int unit_id, int city_id);

// PKT_UNIT_BUILD_CITY: the settler founds a city named packet->name on
// its square, or joins the city standing there; refusals are told.
void handle_unit_build_city(player *pplayer, const unit_request_packet *packet);
// PKT_UNIT_AUTO: a settler, or a soldier in a city, comes under automatic
// control.
void handle_unit_auto(player *pplayer, const unit_request_packet *packet);

// A new activity for the unit, refused silently where it is not allowed;
// the unit is sent to whoever sees it (with the select flag) and the
// activity begins.
void unit_request_activity_targeted(unit *punit, int activity, int target, bool select);
void unit_request_activity(unit *punit, int activity);
// What starting the activity sets off: an explorer sets out at once; a
// pillager that stops frees the units pillaging what its target needed.
void unit_activity_begin(unit *punit, int old_activity, int old_target);
// PKT_UNIT_DISBAND: the player's unit is disbanded; in a city half its
// cost goes into the city's stock. A walk of a list that may hold the unit
// passes its cursor (none otherwise).
void unit_disband_in_city(player *pplayer, const unit_request_packet *packet,
                          genlist_cursor *cursor);
void handle_unit_disband(player *pplayer, const unit_request_packet *packet);

// PKT_UNIT_GOTO_TILE: the unit's goto destination, run at once.
void handle_unit_goto_tile(player *pplayer, const unit_request_packet *packet);
// PKT_UNIT_CONNECT: a goto doing the activity on every square of the way
// where it is allowed.
void handle_unit_connect(player *pplayer, const unit_connect_packet *packet);
// The path restriction of a connect order's activity.
int connect_goto_restriction(int activity);
// PKT_DIPLOMAT_ACTION: the player's diplomat performs the action on the
// city or unit of the target id when the action is possible there.
void handle_diplomat_request(player *pplayer, const diplomat_action_packet *packet);
