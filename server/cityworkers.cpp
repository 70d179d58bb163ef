// Placeholder until the worker arrangement is built: citizens the squares
// cannot take become entertainers, and a city with more workers than
// citizens frees its outer squares first. The per-turn square check and
// the repair of miscounted cities come with it.
#include "cityworkers.h"

#include <algorithm>

#include "city.h"
#include "citytools.h"
#include "cityrefresh.h"
#include "game.h"
#include "government.h"
#include "map.h"
#include "player.h"
#include "shared.h"
#include "unit.h"
#include "unittype.h"

namespace {

// Food weight by city size; sizes beyond the table weigh as its last entry.
constexpr int tile_weights[] = {
  -1, 57, 38, 25, 19, 15, 12, 10, 9, 8, 7, 6, 6, 5, 5, 5, 4, 4, 4, 4,
  3,  3,  3,  3,  3,  3,  2,  2,  2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
  2,  2,  2,  2,  2,  2,  2,  2,  2, 2, 2, 2, 2, 2, 2, 2,
};
constexpr int TILE_WEIGHT_COUNT = sizeof(tile_weights) / sizeof(tile_weights[0]);

// An output with the part that covers a need counted ten times.
long long output_with_need(int output, int need)
{
  return need > 0 ? output + 9LL * std::min(output, need) : output;
}

bool city_map_corner(int cx, int cy)
{
  return (cx == 0 || cx == CITY_MAP_SIZE - 1) && (cy == 0 || cy == CITY_MAP_SIZE - 1);
}

// The running minimum of the worst-square searches, row by row: 0 means
// none yet, so a square worth 0 is passed over by the next one.
template <typename Counts>
int city_worst_tile_value(const city *pcity, Counts counts)
{
  int worst = 0;
  for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
    for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
      if (city_map_corner(cx, cy) || !counts(cx, cy)) {
        continue;
      }
      int value = city_tile_value(pcity, cx, cy, 0, 0);
      if (value < worst || worst == 0) {
        worst = value;
      }
    }
  }
  return worst;
}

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

int city_tile_weight(int size)
{
  return tile_weights[std::clamp(size, 2, TILE_WEIGHT_COUNT - 1)];
}

int city_tile_value(const city *pcity, int cx, int cy, int food_need, int shield_need)
{
  city_square_context ctx;
  city_square_context_init(&ctx, pcity);
  int food, shields, trade;
  city_square_outputs_in(&ctx, cx, cy, &food, &shields, &trade);
  const player_economic &rates = city_owner_player(pcity)->economic;
  long long food_part = output_with_need(food, food_need) * city_tile_weight(pcity->size);
  long long shield_part = output_with_need(shields, shield_need) * 17 * pcity->shield_bonus / 100;
  long long trade_part = static_cast<long long>(trade) * pcity->ai.trade_retention
                         * (static_cast<long long>(pcity->tax_bonus) * (rates.tax + rates.luxury)
                            + static_cast<long long>(pcity->science_bonus) * rates.science)
                         / 10000;
  return clamp_to_int(food_part + shield_part + trade_part);
}

int city_worst_worked_tile_value(const city *pcity)
{
  return city_worst_tile_value(pcity, [pcity](int cx, int cy) {
    bool centre = cx == CITY_MAP_CENTER && cy == CITY_MAP_CENTER;
    return !centre && city_square_is_worked(pcity, cx, cy);
  });
}

int city_worst_possible_tile_value(const city *pcity)
{
  return city_worst_tile_value(pcity, [pcity](int cx, int cy) {
    return city_square_is_worked(pcity, cx, cy) || city_tile_free_for_work(pcity, cx, cy)
           || cx == CITY_MAP_CENTER || cy == CITY_MAP_CENTER;
  });
}

int city_unit_food_upkeep(const city *pcity)
{
  const government *gov = city_government(pcity);
  int free_food = city_free_food_units(pcity, gov);
  long long total = 0;
  for (unit *punit : genlist_items<unit>(const_cast<genlist *>(&pcity->supported_units))) {
    int cost = unit_type_food_upkeep(punit->type, gov);
    reduce_by_common_minimum(&free_food, &cost);
    total += cost;
  }
  return clamp_to_int(total);
}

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
