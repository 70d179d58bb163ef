#include "aicity.h"

#include <algorithm>
#include <vector>

#include "aiops.h"
#include "city.h"
#include "government.h"
#include "log.h"
#include "map.h"
#include "packets_request.h"
#include "player.h"
#include "shared.h"
#include "unit.h"
#include "unittype.h"

namespace {

// A worker worth more than this keeps its square in the arrangement.
constexpr int ELVIS_VALUE_CUTOFF = 23;

bool city_map_corner(int cx, int cy)
{
  return (cx == 0 || cx == CITY_MAP_SIZE - 1) && (cy == 0 || cy == CITY_MAP_SIZE - 1);
}

bool city_map_centre(int cx, int cy)
{
  return cx == CITY_MAP_CENTER && cy == CITY_MAP_CENTER;
}

// The shields the supported units cost beyond the government's free ones,
// less what the city makes: above 0 when the city falls short.
long long city_shield_need(const city *pcity, const government *gov)
{
  long long upkeep = 0;
  for (unit *punit : genlist_items<unit>(const_cast<genlist *>(&pcity->supported_units))) {
    upkeep += unit_type_shield_upkeep(punit->type, gov);
  }
  return upkeep - city_free_shield_units(pcity, gov) - pcity->shield_output;
}

void worker_to_entertainer(city *pcity, int cx, int cy)
{
  city_square_set_state(pcity, cx, cy, C_TILE_EMPTY);
  pcity->nelvis++;
}

// The step of city_disorder_entertainers: the city is out of disorder, or
// no more workers may leave.
void entertainers_against_disorder(city *pcity)
{
  int cx, cy;
  while (city_is_in_disorder_state(pcity) && elvis_square_find(pcity, &cx, &cy) != 0) {
    worker_to_entertainer(pcity, cx, cy);
    city_recompute(pcity);
  }
}

// Entertainers become taxmen one at a time as long as the city stays in
// order; the change that brought disorder is taken back.
void entertainers_to_taxmen(city *pcity)
{
  while (pcity->nelvis > 0 && !city_is_in_disorder_state(pcity)) {
    pcity->nelvis--;
    pcity->ntaxman++;
    city_recompute(pcity);
    if (city_is_in_disorder_state(pcity)) {
      pcity->nelvis++;
      pcity->ntaxman--;
      city_recompute(pcity);
      return;
    }
  }
}

// The cities of the owner that work one of the city's squares give them
// up; each such city once, in the order found.
std::vector<city *> neighbour_squares_take_back(city *pcity)
{
  std::vector<city *> neighbours;
  for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
    for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
      if (city_map_corner(cx, cy)) {
        continue;
      }
      int x = map_wrap_x(pcity->x + cx - CITY_MAP_CENTER);
      int y = map_clip_y(pcity->y + cy - CITY_MAP_CENTER);
      city *other = map_tile_at(x, y)->worked;
      if (!other || other == pcity || other->owner != pcity->owner
          || (other->x == x && other->y == y)) {
        continue;
      }
      city_square_set_state(other, city_square_x(other, x), city_square_y(other, y),
                            C_TILE_EMPTY);
      if (std::find(neighbours.begin(), neighbours.end(), other) == neighbours.end()) {
        neighbours.push_back(other);
      }
    }
  }
  return neighbours;
}

// Supported units that cause unrest go while the city stays in disorder.
void unruly_units_disband(player *pplayer, city *pcity)
{
  genlist_cursor cursor;
  genlist_cursor_at(&cursor, &pcity->supported_units, 0);
  while (city_is_in_disorder_state(pcity)) {
    unit *punit = static_cast<unit *>(genlist_cursor_next(&cursor));
    if (!punit) {
      return;
    }
    if (punit->unhappiness <= 0 || punit->ai.passenger != 0) {
      continue;
    }
    log_message(LOG_VERBOSE, "%s's %s is unhappy and causing unrest, disbanding it",
                pcity->name, unit_type_of(punit->type)->name);
    unit_request_packet request = {};
    request.unit_id = punit->id;
    unit_disband_in_city(pplayer, &request, &cursor);
    city_recompute(pcity);
    entertainers_against_disorder(pcity);
  }
}

void neighbour_rearrange(player *pplayer, city *pcity)
{
  city_recompute(pcity);
  city_squares_recheck(pplayer, pcity);
  city_fill_specialists(pcity);
  city_recompute(pcity);
  entertainers_against_disorder(pcity);
  if (!city_is_in_disorder_state(pcity) && ai_fuzzy_flip(pplayer, true)) {
    city_workers_arrange(pcity);
  }
  city_info_send(pplayer, pcity);
}

}  // namespace

int elvis_square_find(const city *pcity, int *cx, int *cy)
{
  const government *gov = city_government(pcity);
  long long food_need =
      city_unit_food_upkeep(pcity) + 2LL * pcity->size - pcity->food_output;
  long long shield_need = city_shield_need(pcity, gov);
  // Citizens unhappier than happy ask for luxury, which the spared squares'
  // trade would have to bring.
  int e = std::max(1, city_tax_factor_pct(pcity) / 50);
  long long luxury_need =
      (2LL * (pcity->citizens_unhappy[CITY_MOOD_FINAL] - pcity->citizens_happy[CITY_MOOD_FINAL])
       + e - 1)
      / e;
  if (luxury_need > 1) {
    food_need += 2 * luxury_need - 2;
    shield_need += luxury_need - 1;
  }

  city_square_context ctx;
  city_square_context_init(&ctx, pcity);
  int best_x = -1, best_y = -1, best_food = 0, best_shields = 0, best_value = 0;
  for (int y = 0; y < CITY_MAP_SIZE; y++) {
    for (int x = 0; x < CITY_MAP_SIZE; x++) {
      if (city_map_corner(x, y) || city_map_centre(x, y)
          || city_square_state(pcity, x, y) != C_TILE_WORKER) {
        continue;
      }
      int food, shields, trade;
      city_square_outputs_in(&ctx, x, y, &food, &shields, &trade);
      int value = city_tile_value(pcity, x, y, clamp_to_int(food_need + food),
                                  clamp_to_int(shield_need + shields));
      if (best_x < 0 || value < best_value) {
        best_x = x;
        best_y = y;
        best_food = food;
        best_shields = shields;
        best_value = value;
      }
    }
  }
  if (best_x < 0) {
    return 0;
  }

  food_need += best_food;
  shield_need += best_shields;
  if (luxury_need > 1) {
    food_need -= 2 * luxury_need - 2;
    shield_need += 1 - luxury_need;
  }
  if (pcity->food_stock < food_need || shield_need > 0) {
    return 0;
  }
  *cx = best_x;
  *cy = best_y;
  return city_tile_value(pcity, best_x, best_y, clamp_to_int(food_need),
                         clamp_to_int(shield_need));
}

int city_make_entertainer(city *pcity)
{
  int cx, cy;
  int value = elvis_square_find(pcity, &cx, &cy);
  if (value != 0) {
    worker_to_entertainer(pcity, cx, cy);
    city_recompute(pcity);
  }
  return value;
}

int city_disorder_entertainers(city *pcity)
{
  entertainers_against_disorder(pcity);
  return city_is_in_disorder_state(pcity) ? 0 : 1;
}

void city_workers_arrange(city *pcity)
{
  pcity->nelvis += pcity->nscientist + pcity->ntaxman;
  pcity->nscientist = 0;
  pcity->ntaxman = 0;
  for (;;) {
    city_recompute(pcity);
    int cx, cy;
    int value = elvis_square_find(pcity, &cx, &cy);
    if (value == 0 || value > ELVIS_VALUE_CUTOFF) {
      break;
    }
    int food = city_square_food(cx, cy, pcity);
    if (pcity->food_net < food || (pcity->food_net == food && city_is_happy_state(pcity))) {
      break;
    }
    worker_to_entertainer(pcity, cx, cy);
  }

  if (pcity->nelvis == 0 || city_is_in_disorder_state(pcity)) {
    return;
  }
  bool to_taxes = city_tax_factor_pct(pcity) > city_science_factor_pct(pcity)
                  || city_owner_player(pcity)->research.researching == A_NONE;
  entertainers_to_taxmen(pcity);
  if (!to_taxes) {
    pcity->nscientist += pcity->ntaxman;
    pcity->ntaxman = 0;
    city_recompute(pcity);
  }
}

void city_emergency_fix(player *pplayer, city *pcity)
{
  log_message(LOG_VERBOSE, "Emergency in %s! (%d unhap, %d hap, %d food, %d prod)",
              pcity->name, pcity->citizens_unhappy[CITY_MOOD_FINAL],
              pcity->citizens_happy[CITY_MOOD_FINAL], pcity->food_net, pcity->shield_net);
  std::vector<city *> neighbours = neighbour_squares_take_back(pcity);
  city_squares_recheck(pplayer, pcity);
  city_assign_workers(pcity);
  if (city_is_in_disorder_state(pcity)) {
    entertainers_against_disorder(pcity);
    if (!city_is_in_disorder_state(pcity) && ai_fuzzy_flip(pplayer, true)) {
      city_workers_arrange(pcity);
    }
  } else if (ai_fuzzy_flip(pplayer, true)) {
    city_workers_arrange(pcity);
  }
  bool unresolved = pcity->shield_net < 0 || city_is_in_disorder_state(pcity)
                    || static_cast<long long>(pcity->food_net) + pcity->food_stock < 0;
  log_message(LOG_VERBOSE, unresolved ? "Emergency unresolved" : "Emergency resolved");
  unruly_units_disband(pplayer, pcity);
  for (city *neighbour : neighbours) {
    neighbour_rearrange(pplayer, neighbour);
  }
}

// Placeholder until the computer players' city management is built: the
// cities stay as they are.
void ai_cities_turn(player *)
{
}

// Placeholder until the domestic advisor is built: nothing is wanted.
void ai_eval_buildings(city *)
{
}

// Placeholder until the domestic advisor is built: nothing is chosen.
void city_best_building(city *, build_choice *choice)
{
  *choice = {B_LAST, 0, 0};
}

// Placeholder until the computer players' build choice is built: no boat
// is chosen and no advance is wanted for one.
void ferryboat_build_choice(player *, city *, build_choice *)
{
}
