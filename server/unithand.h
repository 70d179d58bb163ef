// The unit requests of the clients.
#pragma once

#include "genlist.h"

struct diplomat_action_packet;
struct move_unit_packet;
struct player;
struct unit;
struct unit_connect_packet;
struct unit_info_packet;
struct unit_request_packet;

// Every handler takes the requests of the player's own units only and
// ignores any other id without an answer.

// PKT_UNIT_INFO: a move when the position differs from the unit's, else a
// new activity (the same one again only with the select flag or to take
// the unit back from automatic control).
void handle_unit_info(player *pplayer, const unit_info_packet *packet);
// PKT_MOVE_UNIT: one step to (x, y).
void handle_unit_move(player *pplayer, const move_unit_packet *packet);
// PKT_UNIT_CHANGE_HOMECITY: the player's city of packet->city_id supports
// the unit from now on.
void handle_unit_change_homecity(player *pplayer, const unit_request_packet *packet);

// The caravan, in the city or next to it, opens a trade route between its
// home city and that city and cashes its revenue; 1 when it did. A
// refused route is explained to the player.
int handle_unit_establish_trade(player *pplayer, int unit_id, int city_id);
// PKT_UNIT_HELP_BUILD_WONDER: the caravan adds 50 shields (at most up to
// the cost) to the wonder its own city builds.
void handle_unit_help_build_wonder(player *pplayer, const unit_request_packet *packet);
// PKT_UNIT_UNLOAD: every sentried unit on the unit's square wakes up.
void handle_unit_unload(player *pplayer, const unit_request_packet *packet);
// PKT_UNIT_UPGRADE_ALL: the player's units of the type that stand on city
// squares, in list order while the gold lasts.
void handle_unit_upgrade_all(player *pplayer, int type);
// PKT_UNIT_UPGRADE: the unit in the city of packet->city_id (any owner's).
void handle_unit_upgrade(player *pplayer, const unit_request_packet *packet);
// PKT_INCITE_BRIBE_INQUIRY: the incite cost of the city or the bribe cost
// of the unit with the id (ids are shared), stored and answered with
// PKT_INCITE_BRIBE_COST; no answer when nothing has the id.
void handle_incite_bribe_inquiry(player *pplayer, int id);
// PKT_UNIT_NUKE: a nuclear unit explodes where it stands; any other unit
// does nothing.
void handle_unit_nuke(player *pplayer, const unit_request_packet *packet);
// PKT_UNIT_PARADROP: the paratroopers jump to (x, y).
void handle_unit_paradrop(player *pplayer, const unit_request_packet *packet);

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
