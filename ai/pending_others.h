// TEMPORARY: interfaces other helpers are building (settlers);
// removed before landing.
#pragma once
struct city;
struct player;
int discount_benefit(int value, int delay);
int boat_nearest_free(player *pplayer, int *x, int *y, int places);
void city_settler_wants(player *pplayer, city *pcity);
