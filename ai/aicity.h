// The computer players' management of cities: entertainers against
// disorder, the arrangement of workers, and the domestic advisor's building
// wants and choice.
#pragma once

struct city;

// A production choice and how much it is wanted.
struct ai_choice {
  int choice; // improvement, or -1 / B_LAST for none
  int want;
};

// 1 when a worker became an entertainer (the city is refreshed), 0 when no
// square's worker may leave it.
int city_make_entertainer(city *pcity);
// 1 when the city is not, or no longer, in disorder.
int city_disorder_entertainers(city *pcity);
void city_workers_arrange(city *pcity);
void ai_eval_buildings(city *pcity);
void city_best_building(city *pcity, ai_choice *choice);
