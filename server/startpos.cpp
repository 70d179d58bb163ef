#include "startpos.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "game.h"
#include "log.h"
#include "map.h"
#include "mapgen.h"
#include "mem.h"

island_record *islands;
int islands_count;

namespace {

// The continent of a tile as an index into `islands`: -1 for a number the
// records do not cover.
int island_index_at(int x, int y)
{
  int continent = tile_continent_at(x, y);
  return continent >= 0 && continent < islands_count ? continent : -1;
}

[[noreturn]] void start_positions_fail(const char *text)
{
  log_message(LOG_FATAL, "%s", text);
  fatal_exit();
}

// The tiles of one flood waiting for their neighbours; each tile enters
// once, since it is numbered on the way in.
struct flood_stack {
  map_position *tiles;
  int length;
};

bool flood_takes(int x, int y)
{
  const tile *ptile = map_tile_at(x, y);
  return ptile->continent == 0 && ptile->terrain != T_OCEAN;
}

void flood_with(flood_stack &stack, int x, int y, int number)
{
  if (!map_wrap_pos(&x, &y) || !flood_takes(x, y)) {
    return;
  }
  tile_set_continent(x, y, number);
  stack.length = 0;
  stack.tiles[stack.length++] = {x, y};
  while (stack.length > 0) {
    map_position at = stack.tiles[--stack.length];
    for (int dir = 0; dir < 8; dir++) {
      int nx = at.x + DIR_DX[dir];
      int ny = at.y + DIR_DY[dir];
      if (map_wrap_pos(&nx, &ny) && flood_takes(nx, ny)) {
        tile_set_continent(nx, ny, number);
        stack.tiles[stack.length++] = {nx, ny};
      }
    }
  }
}

flood_stack flood_stack_new()
{
  return {static_cast<map_position *>(QEL_MALLOC(map.xsize * map.ysize * sizeof(map_position))),
          0};
}

// Continent numbers are 16 bits wide.
void continent_number_check(int number)
{
  if (number > INT16_MAX) {
    log_message(LOG_FATAL, "The map has more than %d continents.", INT16_MAX);
    fatal_exit();
  }
}

// The first isle that may take players: on a generated map the polar strips
// 1 and 2 come first.
int first_start_isle()
{
  return map.generator != 0 ? 3 : 1;
}

// Every land tile adds its value to its continent; an ocean tile adds its
// value once for every tile of its 3 x 3 block on a continent.
void isles_rate()
{
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      int continent = island_index_at(x, y);
      assert(continent >= 0);
      island_record &isle = islands[continent];
      if (isle.x < 0) {
        isle.x = x;
        isle.y = y;
      }
      int value = start_site_value(x, y);
      if (continent > 0) {
        isle.goodies += value;
        continue;
      }
      assert(map_get_terrain(x, y) == T_OCEAN);
      for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -1; dx <= 1; dx++) {
          int near = map_row_valid(y + dy) ? island_index_at(x + dx, y + dy) : -1;
          if (near > 0) {
            islands[near].goodies += value;
          }
        }
      }
    }
  }
}

// The state of the sharing of players over the isles.
struct start_share {
  int players;      // at least 1 where it divides
  int first, last;  // the isles that may take players
  int total;
  int placed;
  int old;
  int good;
  int fudge;
};

// One round: the isles above the average of the last round's good isles
// take players in proportion to their value.
void start_share_round(start_share &s)
{
  const int divisor_players = s.players > 0 ? s.players : 1;
  log_message(LOG_VERBOSE, "goodisles=%i", s.good);
  s.old = s.good;
  const int old = s.old > 0 ? s.old : 1;
  const int threshold = (s.total + old - 1) / old;
  for (int i = 0; i < islands_count; i++) {
    islands[i].starters = 0;
  }
  s.good = 0;
  s.placed = 0;
  int sum = 0;
  int min = s.total;
  int max = 1;
  for (int i = s.first; i <= s.last; i++) {
    int goodies = islands[i].goodies;
    if (goodies > threshold) {
      sum += goodies;
      s.good++;
      min = goodies < min ? goodies : min;
      max = goodies > max ? goodies : max;
    }
  }
  if (min + 1 < max / divisor_players) {
    min = max / divisor_players;
  }
  // With more good isles than players, isles a little below the bar share
  // too.
  const bool near_isles_share = s.good > s.players;
  const int near_bar = 3 * (s.total + old - 1) / old;
  auto near_isle = [&](int goodies) {
    return near_isles_share && goodies * 4 > near_bar && goodies <= threshold;
  };
  if (near_isles_share) {
    for (int i = s.first; i <= s.last; i++) {
      int goodies = islands[i].goodies;
      if (near_isle(goodies)) {
        sum += goodies;
        s.good++;
        min = goodies < min ? goodies : min;
      }
    }
  }
  const int divisor_min = min > 0 ? min : 1;
  for (int i = s.first; i <= s.last; i++) {
    island_record &isle = islands[i];
    if (isle.goodies <= threshold && !near_isle(isle.goodies)) {
      continue;
    }
    assert(!isle.starters);
    log_message(LOG_VERBOSE, "islands[x].goodies=%i", isle.goodies);
    int starters = (isle.goodies + s.fudge) / divisor_min;
    isle.starters = starters < 1 ? 1 : starters;
    s.placed += isle.starters;
  }
  s.total = sum;
  if (s.placed < s.players) {
    s.placed = s.players + 1;
    s.good = s.old;
    s.old++;
    s.total = (4 * s.total + 3) / 3;
    s.fudge += min / divisor_players > 5 ? min / divisor_players : 5;
    log_message(LOG_NORMAL, "Map generator: not enough start positions, fixing.");
  }
}

// An isle worth less than 2 never rises above the bar of a round, so
// without a better one the sharing could never end.
bool start_isles_any_eligible(int first, int last)
{
  for (int i = first; i <= last; i++) {
    if (islands[i].goodies >= 2) {
      return true;
    }
  }
  return false;
}

// Rounds after which the sharing is taken to go in circles.
constexpr int START_SHARE_ROUNDS = 1000;

// The players of the isles that may take them.
int start_isles_starters()
{
  int sum = 0;
  for (int i = 0; i <= map.num_continents && i < islands_count; i++) {
    if (islands[i].starters > 0) {
      log_message(LOG_VERBOSE, "starters on isle %i", i);
      sum += islands[i].starters;
    }
  }
  return sum;
}

constexpr int START_DRAWS_MAX = 1000000;

// The index into `islands` of every tile's continent, -1 for none.
int16_t *isles_of_tiles()
{
  const int area = map.xsize * map.ysize;
  int16_t *isles = static_cast<int16_t *>(QEL_MALLOC(area * sizeof(int16_t)));
  for (int i = 0; i < area; i++) {
    int continent = map.tiles[i].continent;
    bool covered = continent >= 0 && continent <= map.num_continents && continent < islands_count;
    isles[i] = static_cast<int16_t>(covered ? continent : -1);
  }
  return isles;
}

}  // namespace

void islands_allocate(int count)
{
  islands_free();
  islands = static_cast<island_record *>(QEL_CALLOC(count, sizeof(island_record)));
  islands_count = count;
  for (int i = 0; i < count; i++) {
    islands[i].x = -1;
    islands[i].y = -1;
  }
}

void islands_free()
{
  free(islands);
  islands = nullptr;
  islands_count = 0;
}

void continents_number()
{
  // New numbers leave any starters recorded under the old ones meaningless.
  islands_free();
  const int area = map.xsize * map.ysize;
  for (int i = 0; i < area; i++) {
    map.tiles[i].continent = 0;
  }
  flood_stack stack = flood_stack_new();
  int next = 1;
  if (map.generator != 0) {
    flood_with(stack, 0, 0, 1);
    flood_with(stack, 0, map.ysize - 1, 2);
    next = 3;
  }
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      if (flood_takes(x, y)) {
        continent_number_check(next);
        flood_with(stack, x, y, next);
        next++;
      }
    }
  }
  free(stack.tiles);
  map.num_continents = next - 1;
  log_message(LOG_VERBOSE, "Map has %d continents", map.num_continents);
}

void continent_flood(int x, int y, int number)
{
  flood_stack stack = flood_stack_new();
  flood_with(stack, x, y, number);
  free(stack.tiles);
}

void start_isles_setup()
{
  if (map.num_continents <= 0) {
    start_positions_fail("The map has no land: no start positions can be placed.");
  }
  islands_allocate(map.num_continents + 1);
  isles_rate();

  start_share s;
  s.players = game.nplayers;
  s.first = first_start_isle();
  s.last = map.num_continents;
  if (!start_isles_any_eligible(s.first, s.last)) {
    start_positions_fail("No isle of the map can take start positions.");
  }
  s.total = 0;
  for (int i = s.first; i <= s.last; i++) {
    s.total += islands[i].goodies;
  }
  s.placed = 100;
  s.old = s.last + 2;
  s.good = s.last + 1;
  s.fudge = 0;
  int rounds = 0;
  while (s.players < s.placed && s.good < s.old) {
    if (++rounds > START_SHARE_ROUNDS) {
      start_positions_fail("The start positions cannot be shared out among the isles.");
    }
    start_share_round(s);
  }
  log_message(LOG_NORMAL, "The map has %i starting positions on %i isles.", s.placed, s.good);
}

void start_positions_create()
{
  if (!islands) {
    start_isles_setup();
  }
  int dist = 40;
  dist = map.xsize / 2 < dist ? map.xsize / 2 : dist;
  dist = map.ysize / 2 < dist ? map.ysize / 2 : dist;
  const int players = game.nplayers;
  if (start_isles_starters() < players) {
    start_positions_fail("The isles of the map hold fewer start positions than players.");
  }
  // Most draws miss the isles that still take players; the isle of every
  // tile in one small array keeps those misses cheap.
  int16_t *isle_of_tile = isles_of_tiles();
  int placed = 0;
  int tries = 0;
  for (int draws = 0; placed < players; draws++) {
    if (draws >= START_DRAWS_MAX) {
      free(isle_of_tile);
      start_positions_fail(
          "The server is caught in an endless loop while allocating start positions.");
    }
    int x = mapgen_rand(map.xsize);
    int y = mapgen_rand(map.ysize);
    int isle = isle_of_tile[y * map.xsize + x];
    if (isle < 0 || islands[isle].starters <= 0) {
      continue;
    }
    tries++;
    if (!start_site_unfit(x, y, placed, dist)) {
      islands[isle].starters--;
      map.start_positions[placed] = {x, y};
      placed++;
    } else if (tries > 900 - 9 * dist) {
      dist = dist > 1 ? dist - 1 : 1;
      tries = 0;
    }
  }
  free(isle_of_tile);
  map.num_start_positions = players;
  islands_free();
}
