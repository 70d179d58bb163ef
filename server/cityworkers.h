// The arrangement of a city's citizens on the squares of its map and as
// specialists, and the value of working a square, which the computer
// players' own arrangement shares.
#pragma once

struct city;
struct player;

// The weight of food against shields and trade for a city of the size.
int city_tile_weight(int size);
// The value of working city-map square (cx, cy): its food, shields and
// trade weighted by the city's size, bonuses and its owner's rates, with
// the output that covers a need (food_need, shield_need above 0) counted
// ten times.
int city_tile_value(const city *pcity, int cx, int cy, int food_need, int shield_need);
// The lowest value (needs 0) among the worked squares but the centre, and
// among those worked, free for work or on the centre's row or column; 0
// when there is none.
int city_worst_worked_tile_value(const city *pcity);
int city_worst_possible_tile_value(const city *pcity);
// The food the supported units cost beyond the government's free upkeep.
int city_unit_food_upkeep(const city *pcity);

bool city_tile_free_for_work(const city *pcity, int cx, int cy);
// 0 when the city has more workers than citizens, else 1.
int city_fill_specialists(city *pcity);
// Ends with a refresh and sending the city to its owner.
void city_assign_workers(city *pcity);
void city_squares_recheck(player *pplayer, city *pcity);
void city_sanity_check(city *pcity);
