// The city requests of the players: what they change in their cities.
#pragma once

struct city;
struct player;

// Sets the production; event E_NOEVENT for the player's own change,
// E_WORKLIST from the worklist, E_IMP_AUTO from the advisor.
void city_switch_target(player *pplayer, city *pcity, int target, bool is_unit, int event);
// Removes a building (not a wonder) and credits the owner with its cost.
void city_sell_impr_now(player *pplayer, city *pcity, int id);
// The sale of one building (not a wonder) a turn in the city, with the
// owner's notice and the city and player sent.
void city_sell_impr(player *pplayer, city *pcity, int id);
// Buys the city's production at its completion price, with the owner's
// notice; refused once bought this turn, in a city founded this turn, for
// coinage and for a unit during disorder.
void city_buy_now(player *pplayer, city *pcity);
