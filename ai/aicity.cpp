#include "aicity.h"

#include "city.h"

// Placeholders until the computer players' worker arrangement is built:
// no worker leaves its square, so a city in disorder stays in it.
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

// Placeholders until the domestic advisor is built: nothing is wanted.
void ai_eval_buildings(city *)
{
}

void city_best_building(city *, ai_choice *choice)
{
  choice->choice = -1;
  choice->want = 0;
}
