// The computer players' management of cities: which citizens work squares
// and which become specialists, and the domestic advisor's building wants
// and choice.
#pragma once

struct city;
struct player;

// What an advisor proposes for a city's production: an improvement, or a
// unit type, and how much it is wanted. choice B_LAST: nothing.
struct build_choice {
  int choice;
  int want;
  int type; // 0 improvement, else the kind of unit
};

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

// A computer player's cities at its end of turn.
void ai_cities_turn(player *pplayer);
void ai_eval_buildings(city *pcity);
void city_best_building(city *pcity, build_choice *choice);
// The best boat for land units that the city can build now into the
// choice at the choice's want; the better boats it passes over raise the
// player's wants of their advances.
void ferryboat_build_choice(player *pplayer, city *pcity, build_choice *choice);
