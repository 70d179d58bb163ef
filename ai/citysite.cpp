#include "citysite.h"

#include <algorithm>
#include <cstdlib>

#include "aiops.h"
#include "city.h"
#include "game.h"
#include "map.h"
#include "packets_request.h"
#include "player.h"
#include "settlers.h"
#include "shared.h"
#include "support.h"
#include "unit.h"
#include "unittype.h"

site_claim_table minimap;
site_value_counts site_value_stats;

namespace {

// Squared distances of a city's inner work area and of the ring whose
// cached site values a new claim makes stale.
constexpr int CLAIM_INNER_SQ = 5;
constexpr int CLAIM_OUTER_SQ = 20;
constexpr int CLAIM_REACH = 4;

// The site value's scales: food in 24ths of a citizen's share, shields
// and trade in their own units, a new city's upkeep and the cost of the
// settler it takes.
constexpr int SITE_FOOD = 24;
constexpr int SITE_SHIELD = 408;
constexpr int SITE_TRADE = 288;
constexpr int SITE_FOOD_WEIGHT = 19;
constexpr int SITE_SQUARES = 21;
constexpr int SITE_MAX_SIZE = 20;

int *minimap_at(int x, int y)
{
  if (x < 0 || x >= minimap.xsize || y < 0 || y >= minimap.ysize) {
    return nullptr;
  }
  return &minimap.values[static_cast<size_t>(x) * minimap.ysize + y];
}

bool city_work_square(int dx, int dy)
{
  return abs(dx) <= 2 && abs(dy) <= 2 && !(abs(dx) == 2 && abs(dy) == 2);
}

// The claim walk shared by founding and losing a city: inner squares take
// the step, outer squares lose their cached site values.
void site_claims_around(int x, int y, int (*inner_step)(int value))
{
  minimap_fit();
  for (int j = -CLAIM_REACH; j <= CLAIM_REACH; j++) {
    if (!map_row_valid(y + j)) {
      continue;
    }
    for (int i = -CLAIM_REACH; i <= CLAIM_REACH; i++) {
      int *value = minimap_at(map_wrap_x(x + i), y + j);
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

// Whether a city stands on a square of the 5 x 5 square around (x, y)
// without its corners, the centre counted or not.
bool city_in_work_area(int x, int y, bool with_centre)
{
  for (int dy = -2; dy <= 2; dy++) {
    if (!map_row_valid(y + dy)) {
      continue;
    }
    for (int dx = -2; dx <= 2; dx++) {
      if (!city_work_square(dx, dy) || (!with_centre && dx == 0 && dy == 0)) {
        continue;
      }
      if (tile_city_at(map_wrap_x(x + dx), y + dy)) {
        return true;
      }
    }
  }
  return false;
}

// What one square would give a city on the site, in the site value's
// scales.
struct site_square {
  int food;
  int irrigation;
  int shields;
  int mine;
  int trade;
  int road;
  bool usable;
  bool worked;
};

struct site_context {
  int continent;
  bool coastal;
};

site_square site_square_fill(int sx, int sy, bool centre, const site_context &site)
{
  const tile *ptile = map_tile_at(sx, sy);
  const tile_type *type = &tile_types[ptile->terrain];
  bool on_continent = ptile->continent == site.continent;
  bool coastal_ocean = ptile->terrain == T_OCEAN && site.coastal;
  site_square s{};
  s.usable = true;
  s.food = SITE_FOOD * terrain_food_base(ptile) - 2 * SITE_FOOD + (centre ? 2 * SITE_FOOD : 0);
  if (type->irrigation_result == ptile->terrain && on_continent) {
    if ((ptile->special & S_IRRIGATION) || centre) {
      s.irrigation = SITE_FOOD * type->irrigation_food_incr;
    } else if (water_beside_tile(sx, sy) && ptile->terrain != T_HILLS) {
      s.irrigation = SITE_FOOD * type->irrigation_food_incr - 9;
    }
  } else if (coastal_ocean) {
    s.food += SITE_FOOD;
  }
  s.shields = SITE_SHIELD * terrain_shield_base(ptile);
  if (centre && s.shields == 0) {
    s.shields = SITE_SHIELD;
  }
  if (coastal_ocean) {
    s.shields += SITE_SHIELD;
  }
  if (ptile->special & S_MINE) {
    s.mine = SITE_SHIELD * type->mining_shield_incr;
  } else if (ptile->terrain == T_HILLS && on_continent) {
    s.mine = SITE_SHIELD * type->mining_shield_incr - 300;
  }
  s.trade = SITE_TRADE * terrain_trade_base(ptile);
  if (type->road_trade_incr > 0) {
    if ((ptile->special & S_ROAD) || centre) {
      s.road = SITE_TRADE * type->road_trade_incr;
    } else if (on_continent) {
      s.road = SITE_TRADE * type->road_trade_incr - 70;
    }
  }
  if (s.trade != 0) {
    s.trade += SITE_TRADE;
  } else if (s.road != 0) {
    s.road += SITE_TRADE;
  }
  return s;
}

// How a city of the size ranks the square among those it could work.
long long site_square_rank(const site_square &s, int size)
{
  return static_cast<long long>(city_tile_weight(size)) * s.food + s.mine + s.shields + s.road
         + s.trade;
}

// What working the square adds to the site's value.
long long site_square_yield(const site_square &s)
{
  return static_cast<long long>(s.mine) + s.shields
         + SITE_FOOD_WEIGHT * (static_cast<long long>(s.irrigation) + s.food) + s.road + s.trade;
}

long long discount_long(long long value, int delay)
{
  return discount_benefit(clamp_to_int(value), delay);
}

// The 21 squares of the site, rows first; squares off the map, claimed
// for a new site or not free for an existing city are left unusable.
void site_squares_fill(int x, int y, const city *existing, const site_context &site,
                       site_square squares[SITE_SQUARES])
{
  int n = 0;
  for (int dy = -2; dy <= 2; dy++) {
    for (int dx = -2; dx <= 2; dx++) {
      if (!city_work_square(dx, dy)) {
        continue;
      }
      site_square &s = squares[n++];
      s = site_square{};
      int sx = map_wrap_x(x + dx);
      int sy = y + dy;
      if (!map_row_valid(sy)) {
        continue;
      }
      bool centre = dx == 0 && dy == 0;
      if (existing) {
        if (city_square_state(existing, dx + CITY_MAP_CENTER, dy + CITY_MAP_CENTER)
            != C_TILE_EMPTY) {
          continue;
        }
      } else if (!centre && minimap_value(sx, sy) < 0) {
        continue;
      }
      s = site_square_fill(sx, sy, centre, site);
    }
  }
}

constexpr int SITE_CENTRE = 10; // the centre's place among the 21 squares

// Joining the city: what the best free square would add, less the
// settler's worth.
int city_join_value(const site_square squares[SITE_SQUARES], const city *pcity)
{
  const site_square *best = nullptr;
  long long best_rank = 0;
  for (int i = 0; i < SITE_SQUARES; i++) {
    if (i == SITE_CENTRE || !squares[i].usable) {
      continue;
    }
    long long rank = site_square_rank(squares[i], pcity->size);
    if (rank > best_rank) {
      best_rank = rank;
      best = &squares[i];
    }
  }
  if (!best) {
    return 0;
  }
  return clamp_to_int(site_square_yield(*best) - discount_benefit(1250, 12));
}

// The picks of one growth step: the best and second best square not yet
// worked, and the worst worked square but the centre.
struct site_pick {
  int best = -1;
  long long best_rank = 0;
  long long second_rank = 0;
  int worst = -1;
  long long worst_rank = 0;
};

site_pick site_pick_squares(const site_square squares[SITE_SQUARES], int size)
{
  site_pick pick;
  for (int i = 0; i < SITE_SQUARES; i++) {
    const site_square &s = squares[i];
    if (!s.usable) {
      continue;
    }
    long long rank = site_square_rank(s, size);
    if (!s.worked) {
      if (rank > pick.best_rank) {
        pick.second_rank = pick.best_rank;
        pick.best_rank = rank;
        pick.best = i;
      } else if (rank > pick.second_rank) {
        pick.second_rank = rank;
      }
    } else if (i != SITE_CENTRE && (pick.worst < 0 || rank < pick.worst_rank)) {
      pick.worst = i;
      pick.worst_rank = rank;
    }
  }
  return pick;
}

// A new city on the site, grown from size 1 to 20 on the best squares,
// each step's yield discounted by the turns it takes to grow there.
long long site_growth_value(site_square squares[SITE_SQUARES], int x, int y)
{
  site_square &centre = squares[SITE_CENTRE];
  long long surplus = static_cast<long long>(centre.food) + centre.irrigation;
  if (surplus <= 0) {
    return 0;
  }
  long long value = SITE_FOOD_WEIGHT * surplus + centre.mine + centre.shields + centre.road
                    + centre.trade;
  centre.worked = true;

  const tile *ptile = map_tile_at(x, y);
  long long defence = tile_types[ptile->terrain].defense_bonus;
  if (ptile->special & S_RIVER) {
    defence += defence * terrain_rules.river_defense_bonus / 100;
  }
  value += 68 * defence - 488;

  int size = 1;
  long long turns = 0;
  long long value_at_4 = 0;
  long long grown_upkeep = 0;
  while (surplus > 0 && size <= SITE_MAX_SIZE) {
    bool full = false;
    while (true) {
      site_pick pick = site_pick_squares(squares, size);
      if (pick.best_rank <= 0) {
        full = true;
        break;
      }
      site_square &best = squares[pick.best];
      long long gain = site_square_yield(best);
      if (gain > 0) {
        value += discount_long(gain, clamp_to_int(turns));
      }
      surplus += best.irrigation + best.food;
      best.worked = true;
      // A square taken earlier that is now worse than the runner-up gives
      // its citizen to a better one.
      if (pick.worst >= 0 && pick.worst_rank >= 0 && pick.worst_rank < pick.second_rank) {
        site_square &worst = squares[pick.worst];
        worst.worked = false;
        value -= discount_long(static_cast<long long>(worst.mine) + worst.shields + worst.road
                                   + worst.trade,
                               clamp_to_int(turns));
        surplus -= worst.irrigation + worst.food;
        continue;
      }
      break;
    }
    if (full) {
      break;
    }
    if (surplus > 0) {
      long long box = static_cast<long long>(size) * SITE_FOOD * game.foodbox;
      turns += (box + surplus - 1) / surplus;
    }
    if (size == 4) {
      value -= discount_long(1250, clamp_to_int(turns));
      grown_upkeep = discount_long(680, clamp_to_int(turns));
      value_at_4 = value;
    }
    size++;
  }
  if (size > 4) {
    value = std::max(value_at_4, value - grown_upkeep);
  }
  return value - 1870;
}

}  // namespace

void minimap_fit()
{
  if (minimap.xsize == map.xsize && minimap.ysize == map.ysize) {
    return;
  }
  minimap.xsize = map.xsize > 0 ? map.xsize : 0;
  minimap.ysize = map.ysize > 0 ? map.ysize : 0;
  minimap.values.assign(static_cast<size_t>(minimap.xsize) * minimap.ysize, 0);
}

int minimap_value(int x, int y)
{
  const int *value = minimap_at(x, y);
  return value ? *value : 0;
}

void site_claims_init()
{
  minimap_fit();
  std::fill(minimap.values.begin(), minimap.values.end(), 0);
  for (int p = 0; p < game.nplayers; p++) {
    for (city *pcity : genlist_items<city>(&game.players[p].cities)) {
      for (int dy = -2; dy <= 2; dy++) {
        for (int dx = -2; dx <= 2; dx++) {
          if (!city_work_square(dx, dy)) {
            continue;
          }
          // A work square beyond the map's edge counts on the edge row.
          int *value = minimap_at(map_wrap_x(pcity->x + dx), map_clip_y(pcity->y + dy));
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

int city_site_value(player *pplayer, int x, int y)
{
  minimap_fit();
  x = map_wrap_x(x);
  if (!map_row_valid(y) || enemy_land_units_near(pplayer, x, y) > 0
      || map_get_terrain(x, y) == T_OCEAN) {
    return 0;
  }
  city *existing = tile_city_at(x, y);
  if (existing) {
    if (existing->size >= game.add_to_size_limit) {
      return 0;
    }
  } else {
    site_value_stats.asked++;
    int cached = minimap_value(x, y);
    if (cached != 0) {
      site_value_stats.cached++;
      return cached > 0 ? cached : 0;
    }
  }
  site_context site{tile_continent_at(x, y), terrain_adjacent(x, y, T_OCEAN)};
  site_square squares[SITE_SQUARES];
  site_squares_fill(x, y, existing, site, squares);
  if (existing) {
    return city_join_value(squares, existing);
  }
  int value = clamp_to_int(site_growth_value(squares, x, y));
  // A poor site is remembered as one claim: it yields 0 from now on like
  // any claimed square, and the worker arrangement, which reads the same
  // table, sees it as shared by one city more rather than by hundreds.
  int *slot = minimap_at(x, y);
  if (slot) {
    *slot = value < 0 ? -1 : value;
  }
  return value;
}

int settler_found_city(player *pplayer, unit *punit)
{
  int x = punit->x;
  int y = punit->y;
  unit_request_packet request{};
  request.unit_id = punit->id;
  // A city's name holds at most 31 characters, as the request does.
  safe_strcpy_array(request.name, settler_city_name(pplayer));
  handle_unit_build_city(pplayer, &request);
  if (!tile_city_at(x, y)) {
    return 0;
  }
  // The new city took squares from its neighbours' work areas.
  for (int dy = -2; dy <= 2; dy++) {
    if (!map_row_valid(y + dy)) {
      continue;
    }
    for (int dx = -2; dx <= 2; dx++) {
      city *near = city_work_square(dx, dy) ? tile_city_at(map_wrap_x(x + dx), y + dy) : nullptr;
      if (near && near->owner == pplayer->player_no) {
        city_square_values_cache(near);
      }
    }
  }
  return 1;
}

const char *settler_city_name(player *pplayer)
{
  static char name[80];
  static int generated;
  safe_strcpy_array(name, city_name_suggest(pplayer));
  if (name[0] == '\0') {
    safe_snprintf(name, sizeof(name), "city%d", generated++);
  }
  return name;
}

namespace {

// A settler of the type that the city would build, rated where the city
// stands; 0 when the city can build none.
int virtual_settler_want(player *pplayer, city *pcity, int type)
{
  if (type == U_LAST || unit_type_at(type)->move_rate <= 0) {
    return 0;
  }
  unit virtual_settler{};
  virtual_settler.id = 0;
  virtual_settler.owner = pplayer->player_no;
  virtual_settler.x = pcity->x;
  virtual_settler.y = pcity->y;
  virtual_settler.type = type;
  virtual_settler.moves_left = unit_type_at(type)->move_rate;
  virtual_settler.hp = unit_type_at(type)->hitpoints;
  virtual_settler.transported_by = -1;
  return settler_choose_work(pplayer, &virtual_settler);
}

}  // namespace

void city_settler_wants(player *pplayer, city *pcity)
{
  int settler_type = role_unit_best_for_city(pcity, F_SETTLERS);
  pcity->ai.settler_want = virtual_settler_want(pplayer, pcity, settler_type);
  if (settler_type != U_LAST && unit_type_has_flag(settler_type, F_CITIES)) {
    pcity->ai.founder_want = pcity->ai.settler_want;
    return;
  }
  int founder_type = role_unit_best_for_city(pcity, F_CITIES);
  pcity->ai.founder_want = virtual_settler_want(pplayer, pcity, founder_type);
}

int city_near_square(int x, int y)
{
  return city_in_work_area(x, y, false) ? 1 : 0;
}

int city_within_radius_2(int x, int y)
{
  return city_in_work_area(x, y, true) ? 1 : 0;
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
