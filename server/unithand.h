// The unit requests of the clients.
#pragma once

struct player;
struct unit;

// The caravan opens a trade route with the city and cashes its revenue;
// 1 when it did.
int handle_unit_establish_trade(player *pplayer, int unit_id, int city_id);

// A new activity for the unit, refused silently where it is not allowed;
// the unit is sent to whoever sees it (with the select flag) and the
// activity begins.
void unit_request_activity_targeted(unit *punit, int activity, int target, bool select);
void unit_request_activity(unit *punit, int activity);
// What starting the activity sets off: an explorer sets out at once; a
// pillager that stops frees the units pillaging what its target needed.
void unit_activity_begin(unit *punit, int old_activity, int old_target);
