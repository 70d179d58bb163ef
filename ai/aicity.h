// The computer players' management of cities: which citizens work squares
// and which become specialists; each turn's pass over a computer player's
// cities, the choice of their production and the spending of its gold.
#pragma once

#include "city.h"

struct player;

// The value of the worked square whose worker the city can best spare
// given what it still needs in food and shields, with the square's city-map
// coordinates in *cx, *cy; 0 when no worker may leave (none works a square,
// the city would starve, or its units would lack shields).
int elvis_square_find(const city *pcity, int *cx, int *cy);
// The worker elvis_square_find picks becomes an entertainer and the city
// is recomputed; the freed square's value, 0 when none was freed.
int city_make_entertainer(city *pcity);
// Workers become entertainers while the city is in disorder and one may;
// 1 when it is not in disorder at the end.
int city_disorder_entertainers(city *pcity);
// Specialists all become entertainers, the cheapest workers join them
// while the food allows, and they then turn to taxes or science as far as
// the city stays in order.
void city_workers_arrange(city *pcity);
// The last resort for a city in disorder or deficit: squares its
// neighbours of the same owner work are taken back, workers rearranged,
// and units that cause unrest disbanded while the disorder lasts.
void city_emergency_fix(player *pplayer, city *pcity);

// While one lives, the computer players' advisors only weigh: no unit
// moves, appears, changes or leaves, no city changes its production, its
// work or its size, and no terrain changes. What they read of the world
// they may keep for the whole pass, stamped with its serial. Passes nest.
struct advice_pass {
  advice_pass();
  ~advice_pass();
  advice_pass(const advice_pass &) = delete;
  advice_pass &operator=(const advice_pass &) = delete;
};
// The serial of the pass open now (never the same twice), 0 when none.
unsigned advice_pass_current();

// A computer player's cities at its end of turn: each city prepared, the
// building wants, the advisors' proposals, each city's production, and
// the treasury spent; then the ruleset's research hints.
void ai_cities_turn(player *pplayer);
// The workers placed afresh and what the city does not need sold.
void ai_city_prepare(player *pplayer, city *pcity);
// Sells at most one building that a wonder makes redundant, or a science
// building while the owner researches nothing; never the walls.
void city_sell_unneeded(city *pcity);
// Settles the city's production from the military and domestic advisors'
// proposals (a barbarian's city builds its strongest attacker).
void city_build_choose(player *pplayer, city *pcity);
// Upgrades, disbands for shields and purchases for the most wanted
// productions, while the treasury stays above the reserve; then the
// upgrade of the old boats when nothing was put off.
void player_gold_spend(player *pplayer);
// The city's ai.caravan_reach, and the distance of each of the owner's
// cities on its continent (ai.wonder_distance) when it builds a wonder,
// from the land warmap last built from the city.
void city_caravan_reach(player *pplayer, city *pcity);
// Gold the spending leaves: twice the citizens, or the largest purchase
// put off this turn.
int gold_reserve_amount(const player *pplayer);

// The best type of the flag or role the city can build now goes into the
// choice (unchanged when none); the better types passed over add the want
// to the research wants of their advances.
void role_unit_choose(player *pplayer, city *pcity, build_choice *choice, int role, int want);
// The same walk without a choice: the type found, U_LAST when none.
int role_unit_want_raise(player *pplayer, city *pcity, int role, long long want);
// The best boat for land units that the city can build now into the
// choice at the choice's want; the better boats it passes over raise the
// player's wants of their advances.
void ferryboat_build_choice(player *pplayer, city *pcity, build_choice *choice);
// Takes from's proposal when it is wanted more.
void choice_copy_if_better(const build_choice *from, build_choice *to);
// Raises the player's want of an advance it does not know yet.
void tech_want_add(player *pplayer, int tech, long long want);
// 1 when type a lies on b's chain of obsoleting types, else 0.
int unit_type_is_successor(int a, int b);
