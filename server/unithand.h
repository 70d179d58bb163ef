// The unit requests of the clients.
#pragma once

#include "genlist.h"

struct player;
struct unit_request_packet;

// The caravan opens a trade route with the city and cashes its revenue;
// 1 when it did.
int handle_unit_establish_trade(player *pplayer, int unit_id, int city_id);

// PKT_UNIT_DISBAND: the player's unit is disbanded; in a city half its
// cost goes into the city's stock. A walk of a list that may hold the unit
// passes its cursor (none otherwise).
void unit_disband_in_city(player *pplayer, const unit_request_packet *packet,
                          genlist_cursor *cursor);
void handle_unit_disband(player *pplayer, const unit_request_packet *packet);
