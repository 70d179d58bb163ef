// The city turn: once per turn each city is refreshed, its production
// advances and completes, it grows, starves or shrinks, pays for its
// buildings, gives its research and taxes to its owner, moves its disorder
// and celebration counters, may pollute, and gets a new incite cost. Also
// the growth advice and the sale of buildings an advance made obsolete.
#pragma once

struct city;
struct player;

// At the start of each turn: what every city builds and its stock.
void player_cities_remember_production(player *pplayer);
// The city turn of every city of the player, then the funds warning.
void player_cities_end_turn(player *pplayer);
// 1 when the city's science completed an advance; 0 otherwise, also when
// the city disappeared during its turn.
int city_end_of_turn(player *pplayer, city *pcity);
// 0 only when the city disbanded itself into a unit.
int city_production_step(player *pplayer, city *pcity);

void city_food_step(city *pcity);
void city_grow(city *pcity);
void city_famine(city *pcity);
// After the caller lowered the size by one; at size 0 the city is gone.
void city_shrink(city *pcity);

void city_impr_upkeep_pay(player *pplayer, city *pcity);
void city_pollution_step(city *pcity);
int city_incite_price(const city *pcity);

// 1 when an entry became the production.
int city_worklist_next(player *pplayer, city *pcity);
int advisor_choose_build(player *pplayer, city *pcity);
void city_turn_into_unit(player *pplayer, city *pcity);
int city_upgrade_improvement_target(const city *pcity, int id);
int city_upgrade_target(const city *pcity, int type);

void city_growth_advice(city *pcity);
// Every player's cities when pplayer is null.
void player_cities_growth_advice(player *pplayer);
void player_sell_outdated(player *pplayer);
