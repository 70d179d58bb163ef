#include "settlers.h"

#include <cstdlib>
#include <cstring>

#include "aisteps.h"
#include "aiunit.h"
#include "city.h"
#include "game.h"
#include "log.h"
#include "map.h"
#include "player.h"
#include "shared.h"
#include "timing.h"
#include "unit.h"
#include "unittype.h"

int site_claim_map[SITE_CLAIM_MAP_XSIZE][SITE_CLAIM_MAP_YSIZE];

namespace {

// Squared distances of a city's inner work area and of the ring whose
// cached site values a new claim makes stale.
constexpr int CLAIM_INNER_SQ = 5;
constexpr int CLAIM_OUTER_SQ = 20;
constexpr int CLAIM_REACH = 4;

// A map bigger than the table (a saved game may bring one) has squares
// without an entry.
int *site_claim_at(int x, int y)
{
  if (x < 0 || x >= SITE_CLAIM_MAP_XSIZE || y < 0 || y >= SITE_CLAIM_MAP_YSIZE) {
    return nullptr;
  }
  return &site_claim_map[x][y];
}

bool city_work_square(int dx, int dy)
{
  return abs(dx) <= 2 && abs(dy) <= 2 && !(abs(dx) == 2 && abs(dy) == 2);
}

// The claim walk shared by founding and losing a city: inner squares take
// the step, outer squares lose their cached site values.
void site_claims_around(int x, int y, int (*inner_step)(int value))
{
  for (int j = -CLAIM_REACH; j <= CLAIM_REACH; j++) {
    if (!map_row_valid(y + j)) {
      continue;
    }
    for (int i = -CLAIM_REACH; i <= CLAIM_REACH; i++) {
      int *value = site_claim_at(map_wrap_x(x + i), y + j);
      if (!value) {
        continue;
      }
      int d = i * i + j * j;
      if (d <= CLAIM_INNER_SQ) {
        *value = inner_step(*value);
      } else if (d <= CLAIM_OUTER_SQ && *value > 0) {
        *value = 0;
      }
    }
  }
}

int claim_one_more(int value)
{
  return value < 0 ? value - 1 : -1;
}

int claim_one_less(int value)
{
  return value < 0 ? value + 1 : 0;
}

// How much the player's people, with the warming on its way, fear global
// warming: the player's citizens times the polluted squares counted and
// accumulated, per land square of the map.
int player_warmth(const player *pplayer)
{
  const player_score &score = pplayer->score;
  long long citizens = static_cast<long long>(score.happy) + score.content + score.unhappy
                       + score.taxmen + score.scientists + score.elvis;
  long long land = 2LL * map.xsize * map.ysize * map.landpercent;
  if (land <= 0) {
    return 0;
  }
  long long warming = static_cast<long long>(game.globalwarming) + game.heating;
  return clamp_to_int(citizens * warming * 320 / land);
}

// A settler that sleeps, or walks on with moves to spare, chooses afresh.
void settler_wake_for_work(unit *punit)
{
  if (punit->activity == ACTIVITY_SENTRY
      || (punit->activity == ACTIVITY_GOTO && punit->moves_left > 0)) {
    unit_set_activity(punit, ACTIVITY_IDLE);
  }
}

timer *settlers_timer;
unit_id_snapshot settlers_snapshot;

}  // namespace

void site_claims_init()
{
  memset(site_claim_map, 0, sizeof(site_claim_map));
  for (int p = 0; p < game.nplayers; p++) {
    for (city *pcity : genlist_items<city>(&game.players[p].cities)) {
      for (int dy = -2; dy <= 2; dy++) {
        for (int dx = -2; dx <= 2; dx++) {
          if (!city_work_square(dx, dy)) {
            continue;
          }
          // A work square beyond the map's edge counts on the edge row.
          int *value = site_claim_at(map_wrap_x(pcity->x + dx), map_clip_y(pcity->y + dy));
          if (value) {
            (*value)--;
          }
        }
      }
    }
  }
}

void site_claims_add_city(int x, int y)
{
  site_claims_around(x, y, claim_one_more);
}

void site_claims_remove_city(int x, int y)
{
  site_claims_around(x, y, claim_one_less);
}

// Placeholder until the settlers' square values are built: nothing reads
// the caches yet.
void city_square_values_cache(city *)
{
}

void settlers_turn()
{
  ai_steps.settler_claims_mark_all();
  ai_steps.enemy_reach_build();
  for (int i = 0; i < game.nplayers; i++) {
    settlers_run_player(&game.players[i]);
  }
}

void settlers_run_player(player *pplayer)
{
  settlers_timer = timer_renew_start(settlers_timer, TIMER_KIND_CPU, TIMER_USE_IGNORE);
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    ai_steps.city_square_values_cache(pcity);
  }
  pplayer->ai.warmth = player_warmth(pplayer);
  // Work may found a city or join one, which takes the settler away.
  unit_id_snapshot_take(&settlers_snapshot, &pplayer->units);
  unit_id_snapshot_visit(&settlers_snapshot, pplayer, [pplayer](unit *punit) {
    if (!punit->ai.control || !unit_has_flag(punit, F_SETTLERS)) {
      return;
    }
    settler_wake_for_work(punit);
    if (punit->activity == ACTIVITY_IDLE) {
      ai_steps.settler_choose_work(pplayer, punit);
    }
  });
  if (timer_is_active(settlers_timer)) {
    log_message(LOG_VERBOSE, "%s's autosettlers consumed %g milliseconds.", pplayer->name,
                1000.0 * timer_read_seconds(settlers_timer));
  }
}

void settler_set_auto_mode(player *, unit *punit)
{
  punit->ai.control = 1;
  if (punit->ai.role == AI_NONE) {
    punit->ai.role = AI_AUTO_SETTLER;
  }
}

// Placeholder until the automatic settlers' work is built: no square is
// claimed.
void settler_claims_mark_all()
{
}

// Placeholder until the automatic settlers' work is built: no enemy reach
// is known.
void enemy_reach_build()
{
}

// Placeholder until the automatic settlers' work is built: the settler
// stays as it is.
void settler_choose_work(player *, unit *)
{
}

int city_within_radius_2(int x, int y)
{
  for (int dy = -2; dy <= 2; dy++) {
    if (!map_row_valid(y + dy)) {
      continue;
    }
    for (int dx = -2; dx <= 2; dx++) {
      if (city_work_square(dx, dy) && tile_city_at(map_wrap_x(x + dx), y + dy)) {
        return 1;
      }
    }
  }
  return 0;
}

int hut_nomads_site_ok(int x, int y)
{
  int terrain = map_get_terrain(x, y);
  bool fertile = terrain == T_GRASSLAND || terrain == T_PLAINS || terrain == T_RIVER
                 || (terrain == T_DESERT
                     && (tile_specials_at(x, y) & (S_SPECIAL_1 | S_SPECIAL_2)));
  if (!fertile) {
    return 0;
  }
  for (int p = 0; p < game.nplayers; p++) {
    for (city *pcity : genlist_items<city>(&game.players[p].cities)) {
      if (map_manhattan_dist(x, y, pcity->x, pcity->y) > 8) {
        continue;
      }
      int dx = map_wrapped_dx(x, pcity->x);
      int dy = abs(y - pcity->y);
      if ((dx <= 5 && dy <= 4) || (dx <= 4 && dy <= 5)
          || (dx < game.min_dist_bw_cities && dy < game.min_dist_bw_cities)) {
        return 0;
      }
    }
  }
  return 1;
}

unit *other_ground_unit_on_tile(const unit *punit)
{
  for (unit *other : genlist_items<unit>(&map_tile_at(punit->x, punit->y)->units)) {
    if (other != punit && is_ground_unit(other)) {
      return other;
    }
  }
  return nullptr;
}
