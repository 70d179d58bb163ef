// The computer players' domestic advisor: what every improvement would be
// worth to a city (its food, shields, trade, science, gold, contentment
// and safety in one unit, per shield of its cost), the player-wide wants
// of wonders and the research wants of buildings still out of reach, and
// the advisor's own proposal for a city's production.
#pragma once

#include "city.h"

struct player;

// Fills the city's improvement_want for every id.
void ai_eval_buildings(city *pcity);
// ai_eval_buildings for every city of the player; then the wants that
// serve all cities, and the wants of advances that buildings need.
void building_wants_player(player *pplayer);
// The value of making n citizens content, an entertainer freed being
// worth per_entertainer.
int content_citizens_value(int n, const city *pcity, int per_entertainer);
// What the city would gain from the smaller pollution the improvement
// would leave (the improvement counted as present).
int pollution_improvement_value(const player *pplayer, const city *pcity, int id);

// The advisor's proposal: settlers, founders, caravans for a wonder
// elsewhere, or the most wanted building; a caravan or diplomat at want 1
// when nothing else is wanted. The want is at most 199.
void advisor_domestic_build_choice(player *pplayer, city *pcity, build_choice *choice);
// The most wanted improvement the city can build now, wonders only when
// they do not take the city from its share of the work; choice B_LAST
// and want 0 when none.
void city_best_building(city *pcity, build_choice *choice);
