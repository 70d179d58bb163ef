// What the server and the rules call of the computer players and the
// automatic settlers.
#pragma once

struct city;

struct ai_choice {
  int choice; // an improvement, or -1 or B_LAST for none
  int want;
};

// 1 when a worker became an entertainer (the city is refreshed).
int city_make_entertainer(city *pcity);
// 1 when the city is not, or no longer, in disorder.
int city_disorder_entertainers(city *pcity);
void city_workers_arrange(city *pcity);
void ai_eval_buildings(city *pcity);
void city_best_building(city *pcity, ai_choice *choice);
void site_claims_remove_city(int x, int y);
