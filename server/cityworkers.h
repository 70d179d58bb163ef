// The arrangement of a city's citizens on the squares of its map and as
// specialists.
#pragma once

struct city;
struct player;

bool city_tile_free_for_work(const city *pcity, int cx, int cy);
// 0 when the city has more workers than citizens, else 1.
int city_fill_specialists(city *pcity);
// Ends with a refresh and sending the city to its owner.
void city_assign_workers(city *pcity);
void city_squares_recheck(player *pplayer, city *pcity);
void city_sanity_check(city *pcity);
