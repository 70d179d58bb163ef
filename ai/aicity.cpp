#include "aicity.h"

#include "improvement.h"

// Placeholders until the computer players' worker arrangement is built:
// every city keeps its workers, and is taken as it is.
int city_make_entertainer(city *)
{
  return 0;
}

int city_disorder_entertainers(city *)
{
  return 1;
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
  choice->choice = B_LAST;
  choice->want = 0;
}
