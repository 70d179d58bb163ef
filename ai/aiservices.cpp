// Placeholder until the computer players are built: no square is given up,
// no building is wanted and no site is claimed.
#include "aiservices.h"

#include "city.h"

int city_make_entertainer(city *)
{
  return 0;
}

int city_disorder_entertainers(city *pcity)
{
  return city_is_in_disorder_state(pcity) ? 0 : 1;
}

void city_workers_arrange(city *)
{
}

void ai_eval_buildings(city *)
{
}

void city_best_building(city *, ai_choice *choice)
{
  choice->choice = -1;
  choice->want = 0;
}

void site_claims_remove_city(int, int)
{
}
