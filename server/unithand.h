// The unit requests of the clients.
#pragma once

struct player;

// The caravan opens a trade route with the city and cashes its revenue;
// 1 when it did.
int handle_unit_establish_trade(player *pplayer, int unit_id, int city_id);
