// The arrangement of a city's citizens on the squares of its map and as
// specialists, and the value of working a square, which the computer
// players' own arrangement shares. After every operation here the worked
// squares (the centre among them) and the specialists add up to the size
// plus one.
#pragma once

struct city;
struct city_square_context;
struct player;

// The weight of food against shields and trade for a city of the size.
int city_tile_weight(int size);
// The value of working city-map square (cx, cy): its food, shields and
// trade weighted by the city's size, bonuses and its owner's rates, with
// the output that covers a need (food_need, shield_need above 0) counted
// ten times. The percentages are those of the city's last refresh.
int city_tile_value(const city *pcity, int cx, int cy, int food_need, int shield_need);
// The same through a context of the city (common/city.h), for callers that
// value many squares of one city.
int city_tile_value_in(const city_square_context *ctx, int cx, int cy, int food_need,
                       int shield_need);
// The lowest value (needs 0) among the worked squares but the centre, and
// among those worked, free for work or on the centre's row or column; 0
// when there is none.
int city_worst_worked_tile_value(const city *pcity);
int city_worst_possible_tile_value(const city *pcity);
// The food the supported units cost beyond the government's free upkeep.
int city_unit_food_upkeep(const city *pcity);

// Some city works the map square.
bool tile_is_worked(int x, int y);
// Free in the city's map, known to its owner and worked by no city.
bool city_tile_free_for_work(const city *pcity, int cx, int cy);
// Places up to *workers citizens, best score first, on the free squares;
// the needs and the count of those not placed come back. Refreshes the
// city once, before it starts.
void city_arrange_by_need(city *pcity, int *food_need, int *shield_need, int *workers);
// After one citizen more or one square less: the missing workers are
// placed, the rest become entertainers. 0 (and nothing changed) when the
// city has more workers than citizens, else 1.
int city_fill_specialists(city *pcity);
// Every citizen placed anew; the taxmen and scientists that have no square
// keep their speciality. Ends with a refresh and sending the city to its
// owner.
void city_assign_workers(city *pcity);
// The square becomes unavailable; a citizen working it is placed again and
// the city refreshed.
void city_square_withdraw(city *pcity, int cx, int cy);
// The squares that enemy units stand on are taken away, those another city
// works or the owner does not know are unavailable, the others free again.
void city_squares_recheck(player *pplayer, city *pcity);
// A city whose counts do not add up is logged and arranged anew.
void city_sanity_check(city *pcity);
