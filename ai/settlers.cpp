#include "settlers.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdlib>

#include "advmilitary.h"
#include "aicity.h"
#include "aiops.h"
#include "aisteps.h"
#include "aiunit.h"
#include "city.h"
#include "game.h"
#include "government.h"
#include "log.h"
#include "map.h"
#include "player.h"
#include "shared.h"
#include "tech.h"
#include "timing.h"
#include "unit.h"
#include "unittype.h"

enemy_reach_table enemy_reach;

namespace {

// The city-map order in which the work choice visits a city's squares.
constexpr int WORK_SQUARES = 21;
constexpr int work_order[WORK_SQUARES][2] = {
  {2, 2}, {1, 2}, {2, 1}, {3, 2}, {2, 3}, {1, 3}, {1, 1}, {3, 1}, {3, 3}, {0, 2}, {2, 0},
  {4, 2}, {2, 4}, {0, 3}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 3}, {3, 4}, {1, 4},
};

// How far a settler looks: terrain work up to twelve moves away, city
// sites in the 23 x 23 square around it, those on its own continent
// within 7 squares.
constexpr int WORK_REACH_MOVES = 12;
constexpr int SITE_REACH = 11;
constexpr int SITE_REACH_HOME = 7;
// A travel cost that no discount survives.
constexpr int TRAVEL_NEVER = 9999;
// A boat is worth taking only when it is this close on the warmap.
constexpr int BOAT_REACH = 22;

bool city_map_corner(int cx, int cy)
{
  return (cx == 0 || cx == CITY_MAP_SIZE - 1) && (cy == 0 || cy == CITY_MAP_SIZE - 1);
}

bool tile_next_to_ocean(int x, int y)
{
  return terrain_adjacent(x, y, T_OCEAN);
}

uint32_t player_bit(int player_no)
{
  return 1u << player_no;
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

// The square of a city's map on the world map; false off the map's rows.
bool city_map_square(const city *pcity, int cx, int cy, int *x, int *y)
{
  *y = pcity->y + cy - CITY_MAP_CENTER;
  *x = map_wrap_x(pcity->x + cx - CITY_MAP_CENTER);
  return map_row_valid(*y);
}

// The square's value to the city with its terrain and specials changed
// for a moment; the tile is put back exactly as it was.
int square_value_with(const city *pcity, int cx, int cy, tile *ptile, int terrain, int special)
{
  int saved_terrain = ptile->terrain;
  int saved_special = ptile->special;
  ptile->terrain = terrain;
  ptile->special = special;
  int value = city_tile_value(pcity, cx, cy, 0, 0);
  ptile->terrain = saved_terrain;
  ptile->special = saved_special;
  return value;
}

// The tile of a city-map square that a trial may change, or null off the
// map (the blank square that readers share is never changed).
tile *city_map_tile(const city *pcity, int cx, int cy)
{
  int x;
  int y;
  return city_map_square(pcity, cx, cy, &x, &y) ? map_tile_at(x, y) : nullptr;
}

bool terrain_valid(int terrain)
{
  return terrain >= 0 && terrain < T_LAST;
}

// Cleaning a square is worth double its worth above the city's poorest.
int cleaned_value(int worst, int value)
{
  return 2 * (worst + value + 50);
}

int16_t cache_value(int value)
{
  return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

// Water for irrigation on the square or one of its four sides.
bool irrigation_water_near(const player *pplayer, int x, int y)
{
  static const int sides[5][2] = {{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  for (const auto &side : sides) {
    if (square_has_water_access(pplayer, x + side[0], y + side[1])) {
      return true;
    }
  }
  return false;
}

}  // namespace

uint32_t enemy_reach_value(int x, int y)
{
  if (x < 0 || x >= enemy_reach.xsize || y < 0 || y >= enemy_reach.ysize) {
    return ~0u;
  }
  return enemy_reach.bits[static_cast<size_t>(y) * enemy_reach.xsize + x];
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

void settler_claims_mark_all()
{
  if (map.tiles) {
    for (int i = 0; i < map.xsize * map.ysize; i++) {
      map.tiles[i].assigned = 0;
    }
  }
  for (int p = 0; p < game.nplayers; p++) {
    settler_claims_mark_player(&game.players[p]);
  }
}

void settler_claims_mark_player(player *pplayer)
{
  uint32_t own = player_bit(pplayer->player_no);
  for (unit *punit : genlist_items<unit>(&pplayer->units)) {
    if (!unit_has_flag(punit, F_SETTLERS)) {
      // Where anybody else's unit stands, no other player's settler goes.
      map_tile_at(punit->x, punit->y)->assigned |= ~own;
    } else if (punit->activity == ACTIVITY_GOTO) {
      if (map_row_valid(punit->goto_y)) {
        map_tile_at(punit->goto_x, punit->goto_y)->assigned |= own;
      }
    } else {
      map_tile_at(punit->x, punit->y)->assigned = ~0u;
    }
  }
}

int square_taken_by_settler(const unit *punit, const player *pplayer, int x, int y)
{
  x = map_wrap_x(x);
  y = map_clip_y(y);
  tile *ptile = map_tile_at(x, y);
  bool own_or_goal = map_same_tile(x, y, punit->x, punit->y)
                     || map_same_tile(x, y, punit->goto_x, punit->goto_y);
  if (!own_or_goal) {
    return (ptile->assigned & player_bit(pplayer->player_no)) ? 1 : 0;
  }
  bool settler = unit_has_flag(punit, F_SETTLERS);
  for (const unit *other : genlist_items<unit>(&ptile->units)) {
    if (other == punit) {
      continue;
    }
    if (other->owner != pplayer->player_no || (settler && unit_has_flag(other, F_SETTLERS))) {
      return 1;
    }
  }
  return 0;
}

void enemy_reach_build()
{
  if (enemy_reach.xsize != map.xsize || enemy_reach.ysize != map.ysize) {
    enemy_reach.xsize = std::max(map.xsize, 0);
    enemy_reach.ysize = std::max(map.ysize, 0);
  }
  enemy_reach.bits.assign(static_cast<size_t>(enemy_reach.xsize) * enemy_reach.ysize, ~0u);
  for (int p = 0; p < game.nplayers; p++) {
    enemy_reach_mark_player(&game.players[p]);
  }
}

void enemy_reach_mark_player(player *pplayer)
{
  int player_no = pplayer->player_no;
  for (const unit *punit : genlist_items<unit>(&pplayer->units)) {
    const unit_type *type = unit_type_at(punit->type);
    if (type->attack <= 0) {
      continue;
    }
    int radius = type->move_rate / SINGLE_MOVE + 1;
    bool coast_only = false;
    if (unit_is_sea(punit)) {
      coast_only = true;
    } else if (is_ground_unit(punit) && unit_has_flag(punit, F_IGTER)) {
      // Every step costs a third of a move.
      radius = type->move_rate + 1;
    }
    enemy_reach_mark_area(punit->x, punit->y, player_no, radius, coast_only);
  }
  for (const city *pcity : genlist_items<city>(&pplayer->cities)) {
    enemy_reach_mark_area(pcity->x, pcity->y, player_no, 3, false);
  }
}

void enemy_reach_mark_area(int x, int y, int player_no, int radius, bool coast_only)
{
  if (enemy_reach.bits.empty() || radius < 0) {
    return;
  }
  uint32_t keep = player_bit(player_no);
  int y0 = std::max(0, y - radius);
  int y1 = std::min(enemy_reach.ysize - 1, y + radius);
  // A radius wider than the map marks every column once.
  int x0 = x - radius;
  int width = std::min(2 * radius + 1, enemy_reach.xsize);
  for (int yy = y0; yy <= y1; yy++) {
    uint32_t *row = &enemy_reach.bits[static_cast<size_t>(yy) * enemy_reach.xsize];
    for (int i = 0; i < width; i++) {
      int xx = map_wrap_x(x0 + i);
      if (coast_only && !tile_next_to_ocean(xx, yy)) {
        continue;
      }
      row[xx] &= keep;
    }
  }
}

int discount_benefit(int value, int delay)
{
  assert(delay >= 0);
  long long v = value < 0 ? -static_cast<long long>(value) : value;
  int d = delay;
  while (d > 0 && v != 0) {
    long long k = 1;
    // Twelve turns at once are close to (23/24)^12, which is about 3/5.
    while (d > 11 && v < (1LL << 28) && k < (1LL << 27)) {
      v *= 3;
      k *= 5;
      d -= 12;
    }
    while (v < (1LL << 25) && d > 0 && k < (1LL << 25)) {
      v *= 23;
      k *= 24;
      d--;
    }
    if (k > 1) {
      v = (v + k / 2) / k;
    } else {
      // A value too large to scale up takes its turn as it is.
      v = (v * 23 + 12) / 24;
      d--;
    }
  }
  return clamp_to_int(value < 0 ? -v : v);
}

void settler_gain_compare(const player *, int kind, int extra, int new_value, int old_value,
                          bool in_use, int delay, settler_best *best, int x, int y)
{
  long long gain = 0;
  bool qualifies = extra >= 0 ? new_value >= 0 : new_value >= old_value;
  if (qualifies) {
    long long after = new_value;
    if (extra >= 0) {
      after = static_cast<long long>(extra) + std::max(old_value, new_value);
    }
    // With g and its discount both in the int range, neither product
    // below leaves 64 bits.
    long long g = clamp_to_int((after - old_value) * (in_use ? 64 : 32));
    if (g <= 24) {
      g = 24;
    }
    long long dd = discount_benefit(static_cast<int>(g), delay);
    gain = g > dd ? g * dd / (g - dd) : g * dd;
    gain = clamp_to_int(gain) / 64;
  }
  if (gain > best->value || (gain == best->value && best->old_value < old_value)) {
    best->value = static_cast<int>(gain);
    best->old_value = old_value;
    best->kind = kind;
    best->x = x;
    best->y = y;
  }
}

bool square_has_water_access(const player *pplayer, int x, int y)
{
  if (!map_row_valid(y)) {
    return false;
  }
  if (!pplayer->ai.control && !(tile_known_mask(x, y) & player_bit(pplayer->player_no))) {
    return false;
  }
  const tile *ptile = map_tile_at(x, y);
  return ptile->terrain == T_OCEAN || ptile->terrain == T_RIVER
         || (ptile->special & (S_IRRIGATION | S_RIVER));
}

int square_value_cleaned_pollution(const city *pcity, const player *, int cx, int cy, int worst)
{
  tile *ptile = city_map_tile(pcity, cx, cy);
  if (!ptile || !(ptile->special & S_POLLUTION)) {
    return -1;
  }
  int value = square_value_with(pcity, cx, cy, ptile, ptile->terrain,
                                ptile->special & ~S_POLLUTION);
  return cleaned_value(worst, value);
}

int square_value_cleaned_fallout(const city *pcity, const player *pplayer, int cx, int cy,
                                 int worst)
{
  tile *ptile = city_map_tile(pcity, cx, cy);
  if (!ptile || !(ptile->special & S_FALLOUT)) {
    return -1;
  }
  int value = square_value_with(pcity, cx, cy, ptile, ptile->terrain,
                                ptile->special & ~S_FALLOUT);
  return pplayer->ai.control ? value : cleaned_value(worst, value);
}

int square_value_mined(const city *pcity, const player *, int cx, int cy)
{
  tile *ptile = city_map_tile(pcity, cx, cy);
  if (!ptile || (ptile->terrain != T_HILLS && ptile->terrain != T_MOUNTAINS)
      || (ptile->special & (S_MINE | S_IRRIGATION))) {
    return -1;
  }
  return square_value_with(pcity, cx, cy, ptile, ptile->terrain, ptile->special | S_MINE);
}

int square_value_irrigated(const city *pcity, const player *pplayer, int cx, int cy)
{
  int x;
  int y;
  if (!city_map_square(pcity, cx, cy, &x, &y)) {
    return -1;
  }
  tile *ptile = map_tile_at(x, y);
  int result = tile_types[ptile->terrain].irrigation_result;
  if (result != ptile->terrain) {
    if (!terrain_valid(result) || (result == T_OCEAN && ptile->city)) {
      return -1;
    }
    return square_value_with(pcity, cx, cy, ptile, result, ptile->special & ~S_MINE);
  }
  if (ptile->city || (ptile->special & S_MINE)) {
    return -1;
  }
  if (!(ptile->special & S_IRRIGATION)) {
    if (!irrigation_water_near(pplayer, x, y)) {
      return -1;
    }
    return square_value_with(pcity, cx, cy, ptile, ptile->terrain,
                             ptile->special | S_IRRIGATION);
  }
  if ((ptile->special & S_FARMLAND) || !tech_flag_known_by(pplayer, TF_FARMLAND)
      || !irrigation_water_near(pplayer, x, y)) {
    return -1;
  }
  return square_value_with(pcity, cx, cy, ptile, ptile->terrain, ptile->special | S_FARMLAND);
}

int square_value_transformed(const city *pcity, const player *, int cx, int cy)
{
  tile *ptile = city_map_tile(pcity, cx, cy);
  if (!ptile) {
    return -1;
  }
  switch (ptile->terrain) {
  case T_ARCTIC:
  case T_DESERT:
  case T_JUNGLE:
  case T_MOUNTAINS:
  case T_SWAMP:
  case T_TUNDRA:
    break;
  default:
    return -1;
  }
  int result = tile_types[ptile->terrain].transform_result;
  if (!terrain_valid(result) || (result == T_OCEAN && ptile->city)) {
    return -1;
  }
  int special = ptile->special;
  if (tile_types[result].mining_result != result) {
    special &= ~S_MINE;
  }
  if (tile_types[result].irrigation_result != result) {
    special &= ~(S_IRRIGATION | S_FARMLAND);
  }
  return square_value_with(pcity, cx, cy, ptile, result, special);
}

int square_value_road(const city *pcity, const player *pplayer, int cx, int cy)
{
  tile *ptile = city_map_tile(pcity, cx, cy);
  if (!ptile || ptile->terrain == T_OCEAN || (ptile->special & S_ROAD)) {
    return -1;
  }
  bool river = ptile->terrain == T_RIVER || (ptile->special & S_RIVER);
  if (river && !tech_flag_known_by(pplayer, TF_BRIDGE)) {
    return -1;
  }
  return square_value_with(pcity, cx, cy, ptile, ptile->terrain, ptile->special | S_ROAD);
}

int square_value_railroad(const city *pcity, const player *pplayer, int cx, int cy)
{
  tile *ptile = city_map_tile(pcity, cx, cy);
  if (!ptile || ptile->terrain == T_OCEAN || (ptile->special & S_RAILROAD)
      || !tech_flag_known_by(pplayer, TF_RAILROAD)) {
    return -1;
  }
  return square_value_with(pcity, cx, cy, ptile, ptile->terrain,
                           ptile->special | S_ROAD | S_RAILROAD);
}

void city_square_values_cache(city *pcity)
{
  const player *owner = city_owner_player(pcity);
  int worst = city_worst_possible_tile_value(pcity);
  city_ai &ai = pcity->ai;
  for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
    for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
      if (city_map_corner(cx, cy)) {
        continue;
      }
      ai.pollution_value[cx][cy] =
          cache_value(square_value_cleaned_pollution(pcity, owner, cx, cy, worst));
      ai.fallout_value[cx][cy] =
          cache_value(square_value_cleaned_fallout(pcity, owner, cx, cy, worst));
      ai.mine_value[cx][cy] = cache_value(square_value_mined(pcity, owner, cx, cy));
      ai.irrigate_value[cx][cy] = cache_value(square_value_irrigated(pcity, owner, cx, cy));
      ai.road_value[cx][cy] = cache_value(square_value_road(pcity, owner, cx, cy));
      ai.railroad_value[cx][cy] = cache_value(square_value_railroad(pcity, owner, cx, cy));
      ai.transform_value[cx][cy] = cache_value(square_value_transformed(pcity, owner, cx, cy));
    }
  }
}

int road_network_bonus(int x, int y, int special)
{
  static const int offsets[12][2] = {
    {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1},
    {0, 1},   {1, 1},  {0, -2}, {-2, 0}, {2, 0}, {0, 2},
  };
  bool r[12];
  bool m[12];
  for (int k = 0; k < 12; k++) {
    tile *ptile = map_tile_at(x + offsets[k][0], y + offsets[k][1]);
    r[k] = (ptile->special & special) != 0;
    for (const unit *punit : genlist_items<unit>(&ptile->units)) {
      if (punit->activity == ACTIVITY_ROAD || punit->activity == ACTIVITY_RAILROAD) {
        r[k] = true;
        break;
      }
    }
    m[k] = ptile->terrain == T_MOUNTAINS || ptile->terrain == T_OCEAN;
  }
  // A road here would join road k to the network where no shorter link
  // exists and the far side is not all mountains or sea.
  bool rules[8] = {
    r[0] && !r[1] && !r[3] && !(r[2] && r[8]) && !(m[2] && m[4] && m[7] && m[6] && m[5]),
    r[2] && !r[1] && !r[4] && !(r[7] && r[10]) && !(m[0] && m[3] && m[7] && m[6] && m[5]),
    r[5] && !r[6] && !r[3] && !r[11] && !(m[2] && m[4] && m[7] && m[1] && m[0]),
    r[7] && !r[6] && !r[4] && !(r[0] && r[9]) && !(m[2] && m[3] && m[0] && m[1] && m[5]),
    r[1] && !r[4] && !r[3] && !(m[5] && m[6] && m[7]),
    r[3] && !r[1] && !r[6] && !(m[2] && m[4] && m[7]),
    r[4] && !r[1] && !r[6] && !(m[0] && m[3] && m[5]),
    r[6] && !r[4] && !r[3] && !(m[0] && m[1] && m[2]),
  };
  return static_cast<int>(std::count(rules, rules + 8, true));
}

namespace {

// What a work choice knows of the settler and its setting.
struct work_setup {
  player *pplayer;
  unit *punit;
  bool is_virtual;
  city *home;         // the city a virtual settler stands in
  int move_rate;      // M, thirds of a move
  int growth;         // F
  int upkeep;         // U, food
  int continent;
  uint32_t own_bit;
};

work_setup work_setup_make(player *pplayer, unit *punit)
{
  work_setup w{};
  w.pplayer = pplayer;
  w.punit = punit;
  w.is_virtual = punit->id == 0;
  w.move_rate = unit_type_at(punit->type)->move_rate;
  w.continent = tile_continent_at(punit->x, punit->y);
  w.own_bit = player_bit(pplayer->player_no);
  w.growth = 30;
  if (w.is_virtual) {
    w.home = tile_city_at(punit->x, punit->y);
    if (w.home) {
      int size = w.home->size;
      w.growth = size <= 1 ? 20 : (size - 1) * 40 / size;
      if (city_has_impr(w.home, B_GRANARY)) {
        w.growth -= 20;
      }
    }
  }
  if (!w.is_virtual && punit->homecity == 0) {
    w.upkeep = 0;
  } else {
    w.upkeep = unit_type_food_upkeep(punit->type, player_government(pplayer));
  }
  return w;
}

// What a square of one of the player's cities offers every settler
// alike: its value to the city as worked now, and what a road or a
// railroad there would add to the network. Within an advice pass no city,
// square or unit changes, so each is worked out once for the pass, when
// first asked; outside a pass, afresh for each settler.
struct square_work_terms {
  static constexpr int UNKNOWN = INT_MIN;
  int old_value = UNKNOWN;
  int road_bonus = UNKNOWN;
  int rail_bonus = UNKNOWN;
};

struct city_work_terms {
  unsigned pass = 0;
  int city_id = 0;
  square_work_terms squares[CITY_MAP_SIZE][CITY_MAP_SIZE];
};

// By the city's place in its owner's list.
std::vector<city_work_terms> work_terms;

city_work_terms *city_work_terms_at(size_t index, const city *pcity)
{
  static city_work_terms fresh;
  unsigned pass = advice_pass_current();
  city_work_terms *terms = &fresh;
  if (pass != 0) {
    if (work_terms.size() <= index) {
      work_terms.resize(index + 1);
    }
    terms = &work_terms[index];
    if (terms->pass == pass && terms->city_id == pcity->id) {
      return terms;
    }
  }
  *terms = city_work_terms{};
  terms->pass = pass;
  terms->city_id = pcity->id;
  return terms;
}

// The term, worked out when still unknown.
template <typename Work>
int term_known(int *term, Work work)
{
  if (*term == square_work_terms::UNKNOWN) {
    *term = work();
  }
  return *term;
}

// Every terrain work on the squares of the player's cities that the
// settler can reach safely and nobody else has taken.
void terrain_work_offer(const work_setup &w, settler_best *best)
{
  int m = w.move_rate;
  unit_type *type = unit_type_at(w.punit->type);
  bool transforms = (type->flags & (1u << F_TRANSFORM)) != 0;
  int warmth = w.pplayer->ai.warmth;
  size_t index = 0;
  for (city *pcity : genlist_items<city>(&w.pplayer->cities)) {
    const city_ai &ai = pcity->ai;
    city_work_terms *terms = city_work_terms_at(index++, pcity);
    for (const auto &square : work_order) {
      int cx = square[0];
      int cy = square[1];
      int state = city_square_state(pcity, cx, cy);
      if (state == C_TILE_UNAVAILABLE) {
        continue;
      }
      int x;
      int y;
      if (!city_map_square(pcity, cx, cy, &x, &y)) {
        continue;
      }
      const tile *ptile = map_tile_at(x, y);
      if (ptile->continent != w.continent) {
        continue;
      }
      int cost = warmap.cost[x][y];
      if (cost > WORK_REACH_MOVES * m || !(enemy_reach_value(x, y) & w.own_bit)
          || square_taken_by_settler(w.punit, w.pplayer, x, y)) {
        continue;
      }
      square_work_terms &known = terms->squares[cx][cy];
      bool in_use = state == C_TILE_WORKER;
      int old_value = term_known(&known.old_value,
                                 [pcity, cx, cy] { return city_tile_value(pcity, cx, cy, 0, 0); });
      auto network_bonus = [x, y](int *term, int special) {
        return term_known(term, [x, y, special] { return road_network_bonus(x, y, special); });
      };
      int t = cost / m;
      auto offer = [&](int kind, int extra, int new_value, int delay) {
        settler_gain_compare(w.pplayer, kind, extra, new_value, old_value, in_use, delay, best,
                             x, y);
      };
      offer(ACTIVITY_IRRIGATE, -1, ai.irrigate_value[cx][cy],
            t + (m + 3 * terrain_irrigation_time_at(x, y) - 1) / m);
      if (transforms) {
        offer(ACTIVITY_TRANSFORM, -1, ai.transform_value[cx][cy],
              t + (m + 3 * terrain_transform_time_at(x, y) - 1) / m);
      }
      offer(ACTIVITY_MINE, -1, ai.mine_value[cx][cy],
            t + (m + 3 * terrain_mine_time_at(x, y) - 1) / m);
      if (ptile->special & S_ROAD) {
        offer(ACTIVITY_RAILROAD, 4 * network_bonus(&known.rail_bonus, S_RAILROAD),
              ai.railroad_value[cx][cy], t + (m + 8) / m);
      } else {
        int road_time = terrain_road_time_at(x, y);
        offer(ACTIVITY_ROAD, 8 * network_bonus(&known.road_bonus, S_ROAD),
              ai.road_value[cx][cy], t + (3 * road_time + m + 2) / m);
        offer(ACTIVITY_ROAD, 4 * network_bonus(&known.rail_bonus, S_RAILROAD),
              ai.railroad_value[cx][cy], t + (3 * road_time + m + 11) / m);
      }
      offer(ACTIVITY_POLLUTION, warmth, ai.pollution_value[cx][cy], t + (m + 8) / m);
      offer(ACTIVITY_FALLOUT, warmth, ai.fallout_value[cx][cy], t + (m + 8) / m);
    }
  }
}

// The boat a computer player's settler might take, found on the settler's
// warmap.
struct boat_at {
  unit *boat = nullptr;
  int x = 0;
  int y = 0;
  bool here = false; // on the settler's square
};

// The best city site in reach, offered against the terrain work; a
// virtual settler also notes the best site beyond its reach over the sea.
struct site_search_result {
  bool needs_boat = false;
  int overseas = 0;
};

// Whether the cities around leave room for a city on the square: none
// too close, none whose work area holds it. Within an advice pass no city
// is founded or lost, so each square is asked once for the pass.
struct site_room_table {
  unsigned pass = 0;
  std::vector<unsigned char> known; // by x * ysize + y: 0 not yet, 1 room, 2 none
};
site_room_table site_rooms;

bool site_has_room(int x, int y)
{
  unsigned pass = advice_pass_current();
  if (pass == 0) {
    return city_site_allowed(x, y) && !city_near_square(x, y);
  }
  size_t squares = static_cast<size_t>(map.xsize) * map.ysize;
  if (site_rooms.pass != pass || site_rooms.known.size() != squares) {
    site_rooms.pass = pass;
    site_rooms.known.assign(squares, 0);
  }
  unsigned char &known = site_rooms.known[static_cast<size_t>(x) * map.ysize + y];
  if (known == 0) {
    known = city_site_allowed(x, y) && !city_near_square(x, y) ? 1 : 2;
  }
  return known == 1;
}

site_search_result city_site_offer(const work_setup &w, const boat_at &boat, settler_best *best)
{
  site_search_result result;
  player *pplayer = w.pplayer;
  unit *punit = w.punit;
  int m = w.move_rate;
  bool ferry_known = tech_state_of(pplayer, game.ferry_tech) == TECH_KNOWN;
  int boat_type = role_unit_count(L_FERRYBOAT) > 0 ? role_unit_at(L_FERRYBOAT, -1) : U_LAST;
  int boat_rate = boat_type != U_LAST ? unit_type_at(boat_type)->move_rate : 0;
  if (boat_rate <= 0 && boat.boat) {
    boat_rate = unit_type_at(boat.boat->type)->move_rate;
  }
  boat_rate = std::max(boat_rate, 1);
  bool home_coastal = w.home && tile_next_to_ocean(w.home->x, w.home->y);
  if (w.is_virtual && home_coastal && !boat.here) {
    // The sea costs a boat from the city would take.
    really_generate_warmap(w.home, nullptr, SEA_MOVING);
  }
  // On a narrow map the square around the settler meets itself.
  int reach_x = std::min(SITE_REACH, (map.xsize - 1) / 2);
  for (int j = -SITE_REACH; j <= SITE_REACH; j++) {
    int y = punit->y + j;
    if (!map_row_valid(y)) {
      continue;
    }
    for (int i = -reach_x; i <= reach_x; i++) {
      int x = map_wrap_x(punit->x + i);
      int distance = std::max(abs(i), abs(j));
      const tile *ptile = map_tile_at(x, y);
      bool home_continent = ptile->continent == w.continent;
      if (ptile->terrain == T_OCEAN || (distance > SITE_REACH_HOME && home_continent)
          || !(enemy_reach_value(x, y) & w.own_bit)
          || square_taken_by_settler(punit, pplayer, x, y) || !site_has_room(x, y)) {
        continue;
      }
      bool coastal = tile_next_to_ocean(x, y);
      bool needs_boat = false;
      long long travel;
      if (boat.here) {
        travel = coastal ? static_cast<long long>(warmap.seacost[x][y]) * m / boat_rate
                         : TRAVEL_NEVER;
      } else if (goto_is_sensible(pplayer, punit, x, y, true)
                 && warmap.cost[x][y] <= WORK_REACH_MOVES * m) {
        travel = warmap.cost[x][y];
      } else if (coastal) {
        if (boat.boat) {
          travel = map_step_dist(boat.x, boat.y, x, y) + warmap.cost[boat.x][boat.y] + m;
        } else if (!w.is_virtual || !home_coastal) {
          travel = TRAVEL_NEVER;
        } else {
          travel = static_cast<long long>(warmap.seacost[x][y]) * m / 9;
          needs_boat = true;
        }
      } else {
        travel = TRAVEL_NEVER;
      }
      int turns = clamp_to_int(2 * (travel / m));
      // No value survives the discount of a site out of reach: it is
      // not worked out.
      int site = travel < TRAVEL_NEVER ? city_site_value(pplayer, x, y) : 0;
      int slip = ai_fuzzy_flip(pplayer, true) ? 1 : 0;
      long long v = discount_benefit(site * slip, turns);
      long long h = static_cast<long long>(w.upkeep) * 456 + (home_continent ? 0 : 408);
      long long want = (v + discount_benefit(clamp_to_int(h), turns) - h) * 100 / 24
                       / (w.growth + 40 + (needs_boat ? 40 : 0));
      if (best->value > 0 && ptile->city) {
        want = 0;
      }
      if (want > 0 && pplayer->ai.expand != 100) {
        want = want * pplayer->ai.expand / 100;
      }
      if (home_continent || ferry_known || distance <= SITE_REACH_HOME) {
        if (want > best->value) {
          best->value = clamp_to_int(want);
          best->kind = SETTLER_WORK_CITY;
          best->x = needs_boat ? -1 : x;
          best->y = needs_boat ? -1 : y;
          result.needs_boat = needs_boat;
        }
      } else if (w.is_virtual) {
        result.overseas = std::max(result.overseas, clamp_to_int(want));
      }
    }
  }
  return result;
}

// A settler that cannot walk to its target goes by boat: first to the
// boat, then aboard it as its passenger. False when the settler died.
bool settler_take_boat(player *pplayer, unit *punit, int gx, int gy)
{
  int id = punit->id;
  int bx;
  int by;
  punit->ai.ferryboat = boat_nearest_free(pplayer, &bx, &by, 1);
  if (punit->ai.ferryboat == 0) {
    return true;
  }
  if (!map_same_tile(bx, by, punit->x, punit->y)) {
    set_unit_goto(pplayer, punit, bx, by);
    punit = unit_lookup_id(id);
    if (!punit) {
      return false;
    }
  }
  unit *boat = unit_lookup_id(punit->ai.ferryboat);
  if (!boat || !map_same_tile(boat->x, boat->y, punit->x, punit->y)) {
    return true;
  }
  punit->goto_x = gx;
  punit->goto_y = gy;
  if (boat->ai.passenger != 0 && boat->ai.passenger != id) {
    return true;
  }
  unit_request_activity(punit, ACTIVITY_SENTRY);
  boat->ai.passenger = id;
  set_unit_goto(pplayer, boat, gx, gy);
  punit = unit_lookup_id(id);
  if (!punit) {
    return false;
  }
  unit_request_activity(punit, ACTIVITY_IDLE);
  return true;
}

// A real settler sets off for its target; false when it died on the way.
bool settler_set_off(player *pplayer, unit *punit, const boat_at &boat, int gx, int gy)
{
  int id = punit->id;
  bool can_go = goto_is_sensible(pplayer, punit, gx, gy, true);
  bool step_ok = tiles_adjacent_or_same(punit->x, punit->y, gx, gy)
                 && unit_move_test(punit, punit->x, punit->y, gx, gy) != 0;
  bool boat_can_go = boat.here && goto_is_sensible(pplayer, boat.boat, gx, gy, true);
  if (!can_go || (boat_can_go && !step_ok)) {
    return settler_take_boat(pplayer, punit, gx, gy);
  }
  if (punit->moves_left > 0 && (!boat.here || step_ok)) {
    set_unit_goto(pplayer, punit, gx, gy);
    punit = unit_lookup_id(id);
    if (!punit) {
      return false;
    }
    punit->ai.ferryboat = 0;
  }
  return true;
}

}  // namespace

int settler_choose_work(player *pplayer, unit *punit)
{
  work_setup w = work_setup_make(pplayer, punit);
  if (w.move_rate <= 0) {
    return 0;
  }
  if (w.is_virtual) {
    // A rated settler has no id of its own for the warmap to remember it
    // by: the last one rated may have been another type on this square.
    warmap_cache_clear();
  }
  warmap_build(nullptr, punit);

  settler_best best;
  terrain_work_offer(w, &best);
  best.value = clamp_to_int(std::max(
      0LL, (static_cast<long long>(best.value) - 19LL * w.upkeep) * 100 / (w.growth + 40)));

  boat_at boat;
  if (pplayer->ai.control) {
    int boat_id = boat_nearest_free(pplayer, &boat.x, &boat.y, 1);
    boat.boat = boat_id ? unit_lookup_id(boat_id) : nullptr;
    boat.here = boat.boat && map_same_tile(boat.x, boat.y, punit->x, punit->y);
    if (boat.here) {
      // Only the sea table: the settler's own land costs stay.
      really_generate_warmap(nullptr, boat.boat, SEA_MOVING);
    }
  }

  // A settler choosing afresh gives up the site it was heading for.
  if (punit->ai.role == AI_SETTLER_FOUND) {
    site_claims_remove_city(punit->goto_x, punit->goto_y);
    punit->ai.role = AI_AUTO_SETTLER;
  }
  site_search_result sites;
  if (unit_has_flag(punit, F_CITIES) && pplayer->ai.control && ai_fuzzy_flip(pplayer, true)) {
    punit->ai.role = AI_AUTO_SETTLER;
    sites = city_site_offer(w, boat, &best);
  }
  if (sites.overseas > best.value && w.home) {
    build_choice ferry = {B_LAST, sites.overseas - best.value, 1};
    ferryboat_build_choice(pplayer, w.home, &ferry);
  }
  if (best.x >= 0) {
    map_tile_at(best.x, best.y)->assigned |= w.own_bit;
  }
  if (w.is_virtual) {
    return sites.needs_boat && best.kind == SETTLER_WORK_CITY ? -best.value : best.value;
  }
  if (best.x < 0) {
    // Nothing to do: the settler is the owner's to command again.
    punit->ai.control = 0;
    unit_info_send(nullptr, punit);
    return 0;
  }

  int id = punit->id;
  bool founds = best.kind == SETTLER_WORK_CITY && unit_has_flag(punit, F_CITIES);
  punit->ai.role = founds ? AI_SETTLER_FOUND : AI_AUTO_SETTLER;
  if (founds) {
    site_claims_add_city(best.x, best.y);
    // The claim is released where the goto points when the settler
    // chooses again, even if it never has to walk.
    punit->goto_x = best.x;
    punit->goto_y = best.y;
  }
  if (!map_same_tile(best.x, best.y, punit->x, punit->y)) {
    if (!settler_set_off(pplayer, punit, boat, best.x, best.y)) {
      return 0;
    }
    punit = unit_lookup_id(id);
  }
  if (punit && punit->ai.control && punit->moves_left > 0 && punit->activity == ACTIVITY_IDLE
      && map_same_tile(best.x, best.y, punit->x, punit->y)) {
    if (best.kind == SETTLER_WORK_CITY) {
      site_claims_remove_city(best.x, best.y);
      if (!settler_found_city(pplayer, punit) && (punit = unit_lookup_id(id))) {
        // Refused: the claim is gone, so is the errand.
        punit->ai.role = AI_AUTO_SETTLER;
      }
    } else {
      unit_request_activity(punit, best.kind);
    }
  }
  return 0;
}

int set_unit_goto(player *pplayer, unit *punit, int x, int y)
{
  punit->goto_x = map_wrap_x(x);
  punit->goto_y = map_clip_y(y);
  unit_set_activity(punit, ACTIVITY_GOTO);
  unit_info_send(nullptr, punit);
  unit_goto_run(pplayer, punit, GOTO_MOVE_ANY);
  return 1;
}

namespace {

bool warmap_fits_map()
{
  return warmap.cost && warmap.xsize == map.xsize && warmap.ysize == map.ysize;
}

// The nearest boat so far, by the warmap last built.
struct boat_nearest {
  int id = 0;
  int cost = BOAT_REACH;
};

void boat_nearest_consider(player *pplayer, const unit *punit, int places, boat_nearest *best,
                           int *x, int *y)
{
  int cost = warmap.cost[punit->x][punit->y];
  if (cost >= best->cost
      || (cost > 0 && player_land_transport_room(pplayer, punit->x, punit->y) < places)) {
    return;
  }
  best->cost = cost;
  best->id = punit->id;
  *x = punit->x;
  *y = punit->y;
}

}  // namespace

int boat_nearest_free(player *pplayer, int *x, int *y, int places)
{
  if (!warmap_fits_map()) {
    return 0;
  }
  boat_nearest best;
  for (const unit *punit : genlist_items<unit>(&pplayer->units)) {
    if (unit_type_carries_land(punit->type)) {
      boat_nearest_consider(pplayer, punit, places, &best, x, y);
    }
  }
  return best.id;
}

int boat_nearest_free_among(player *pplayer, const unit *const *boats, size_t count, int *x,
                            int *y, int places)
{
  if (!warmap_fits_map()) {
    return 0;
  }
  boat_nearest best;
  for (size_t i = 0; i < count; i++) {
    boat_nearest_consider(pplayer, boats[i], places, &best, x, y);
  }
  return best.id;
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
