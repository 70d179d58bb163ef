// Placeholder until the worker arrangement is built: citizens the squares
// cannot take become entertainers, and a city with more workers than
// citizens frees its outer squares first. The tile valuation, the
// per-turn square check and the repair of miscounted cities come with it.
#include "cityworkers.h"

#include "city.h"
#include "citytools.h"
#include "cityrefresh.h"
#include "map.h"

namespace {

int city_worker_count(const city *pcity)
{
  int workers = 0;
  for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
    for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
      if (city_square_is_worked(pcity, cx, cy)) {
        workers++;
      }
    }
  }
  // The centre is worked without a citizen.
  return workers - 1;
}

void city_free_outer_worker(city *pcity)
{
  for (int ring = CITY_MAP_CENTER; ring > 0; ring--) {
    for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
      for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
        int dx = cx - CITY_MAP_CENTER;
        int dy = cy - CITY_MAP_CENTER;
        bool on_ring = (dx == ring || dx == -ring || dy == ring || dy == -ring);
        if (on_ring && city_square_is_worked(pcity, cx, cy)) {
          city_square_set_state(pcity, cx, cy, C_TILE_EMPTY);
          return;
        }
      }
    }
  }
}

void specialists_take_one(city *pcity)
{
  if (pcity->nelvis > 0) {
    pcity->nelvis--;
  } else if (pcity->nscientist > 0) {
    pcity->nscientist--;
  } else if (pcity->ntaxman > 0) {
    pcity->ntaxman--;
  }
}

}  // namespace

bool city_tile_free_for_work(const city *pcity, int cx, int cy)
{
  if (city_square_state(pcity, cx, cy) != C_TILE_EMPTY) {
    return false;
  }
  int y = pcity->y + cy - CITY_MAP_CENTER;
  return map_row_valid(y) && !map_tile_at(pcity->x + cx - CITY_MAP_CENTER, y)->worked;
}

int city_fill_specialists(city *pcity)
{
  int specialists = pcity->nelvis + pcity->nscientist + pcity->ntaxman;
  int placed = specialists + city_worker_count(pcity);
  if (pcity->size < placed) {
    return 0;
  }
  pcity->nelvis += pcity->size - placed;
  return 1;
}

void city_assign_workers(city *pcity)
{
  if (!city_square_is_worked(pcity, CITY_MAP_CENTER, CITY_MAP_CENTER)) {
    city_square_set_state(pcity, CITY_MAP_CENTER, CITY_MAP_CENTER, C_TILE_WORKER);
  }
  while (city_worker_count(pcity) > pcity->size) {
    city_free_outer_worker(pcity);
  }
  while (city_worker_count(pcity) + pcity->nelvis + pcity->nscientist + pcity->ntaxman
         > pcity->size) {
    specialists_take_one(pcity);
  }
  city_fill_specialists(pcity);
  city_recompute(pcity);
  city_info_send(city_owner_player(pcity), pcity);
}

void city_squares_recheck(player *, city *)
{
}

void city_sanity_check(city *)
{
}
