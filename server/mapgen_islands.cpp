#include "mapgen_islands.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game.h"
#include "log.h"
#include "map.h"
#include "mapgen.h"
#include "mem.h"
#include "startpos.h"

namespace {

// Records of `islands` made by the set-up: one per continent number.
constexpr int ISLAND_RECORDS = 256;
constexpr int FIRST_ISLE = 3; // 0 is the ocean, 1 and 2 the polar strips

// The scratch of one run: the mask of the island being grown (1: land),
// with a border of empty cells around the map's size so that the growth
// reads its neighbours without tests; the cells of the finished island in
// row order; and per map tile whether an island cell may not go there (the
// tile or a neighbour is land, or a neighbour row lies off the map).
struct island_scratch {
  uint8_t *mask;
  int mask_width;
  map_position *cells;
  int cell_count;
  uint8_t *blocked;
  // The mask's holes (empty cells with land on all four sides) by mask
  // index, smallest first, so that filling them needs no scan of the box;
  // and the holes a fill opens behind the fill's own place, which wait for
  // the next fill pass.
  int *holes;
  int hole_count;
  int *holes_later;
  int holes_later_count;
};
island_scratch scratch;

// The bookkeeping of one run of an island generator.
struct island_generator_state {
  int isle;                 // continent number of the next island
  int min_y, min_x;         // the island's box; upper bounds exclusive
  int max_y, max_x;
  long tot;                 // land the generator means to place
  long mass_left;
  long balance;             // carried from a short island to the next
  int last_size;
  long factor;              // terrain budget per tile and share point
  int share_sum;            // generators 2 and 4
  long river_budget;
  long mountain_budget;
  long desert_budget;
  long forest_budget;
  long swamp_budget;
};
island_generator_state gen;

int mask_index(int x, int y)
{
  return (y + 1) * scratch.mask_width + x + 1;
}

uint8_t &mask_at(int x, int y)
{
  return scratch.mask[mask_index(x, y)];
}

bool mask_touches_land(int x, int y)
{
  return mask_at(x + 1, y) || mask_at(x - 1, y) || mask_at(x, y + 1) || mask_at(x, y - 1);
}

bool mask_index_is_hole(int index)
{
  const uint8_t *m = scratch.mask;
  const int w = scratch.mask_width;
  return !m[index] && m[index - 1] && m[index + 1] && m[index - w] && m[index + w];
}

void holes_push(int index)
{
  int *heap = scratch.holes;
  int at = scratch.hole_count++;
  while (at > 0 && heap[(at - 1) / 2] > index) {
    heap[at] = heap[(at - 1) / 2];
    at = (at - 1) / 2;
  }
  heap[at] = index;
}

int holes_pop()
{
  int *heap = scratch.holes;
  int top = heap[0];
  int last = heap[--scratch.hole_count];
  int at = 0;
  for (;;) {
    int child = 2 * at + 1;
    if (child >= scratch.hole_count) {
      break;
    }
    if (child + 1 < scratch.hole_count && heap[child + 1] < heap[child]) {
      child++;
    }
    if (heap[child] >= last) {
      break;
    }
    heap[at] = heap[child];
    at = child;
  }
  heap[at] = last;
  return top;
}

// A cell of the mask becomes land. A side of it that is now a hole is
// noted: to be filled in this fill pass when it lies after `pass_at` in row
// order, in the next pass when before it (a scan of the box would have
// passed it already).
void mask_set_land(int index, int pass_at)
{
  scratch.mask[index] = 1;
  const int sides[4] = {index - scratch.mask_width, index - 1, index + 1,
                        index + scratch.mask_width};
  for (int side : sides) {
    if (!mask_index_is_hole(side)) {
      continue;
    }
    if (side > pass_at) {
      holes_push(side);
    } else {
      scratch.holes_later[scratch.holes_later_count++] = side;
    }
  }
}

void island_scratch_free()
{
  free(scratch.mask);
  free(scratch.cells);
  free(scratch.blocked);
  free(scratch.holes);
  free(scratch.holes_later);
  scratch = island_scratch{};
}

void island_scratch_allocate()
{
  island_scratch_free();
  const int area = map.xsize * map.ysize;
  scratch.mask_width = map.xsize + 2;
  scratch.mask = static_cast<uint8_t *>(QEL_CALLOC(scratch.mask_width * (map.ysize + 2), 1));
  scratch.cells = static_cast<map_position *>(QEL_MALLOC(area * sizeof(map_position)));
  scratch.blocked = static_cast<uint8_t *>(QEL_CALLOC(area, 1));
  // Each cell is a hole at most once.
  const int cells = scratch.mask_width * (map.ysize + 2);
  scratch.holes = static_cast<int *>(QEL_MALLOC(cells * sizeof(int)));
  scratch.holes_later = static_cast<int *>(QEL_MALLOC(cells * sizeof(int)));
}

// Land at (x, y): no island cell may go on it or beside it.
void island_block_around(int x, int y)
{
  for (int dy = -1; dy <= 1; dy++) {
    if (!map_row_valid(y + dy)) {
      continue;
    }
    for (int dx = -1; dx <= 1; dx++) {
      scratch.blocked[(y + dy) * map.xsize + map_wrap_x(x + dx)] = 1;
    }
  }
}

// The first and last rows have a neighbour row off the map, which counts
// as land.
void island_block_edges_and_land()
{
  for (int x = 0; x < map.xsize; x++) {
    scratch.blocked[x] = 1;
    scratch.blocked[(map.ysize - 1) * map.xsize + x] = 1;
  }
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      if (map_get_terrain(x, y) != T_OCEAN) {
        island_block_around(x, y);
      }
    }
  }
}

// The polar strip of one edge: the edge row all land, the row inside it in
// places.
void polar_strip(int x, int edge_row, int inner_row, int continent)
{
  int terrain = mapgen_rand(9) == 0 ? T_TUNDRA : T_ARCTIC;
  tile_set_terrain(x, edge_row, terrain);
  tile_set_continent(x, edge_row, continent);
  if (mapgen_rand(9) == 0) {
    terrain = mapgen_rand(9) != 0 ? T_TUNDRA : T_ARCTIC;
    tile_set_terrain(x, inner_row, terrain);
    tile_set_continent(x, inner_row, continent);
  }
}

// The mass bookkeeping at the start of a generator.
void island_build_init()
{
  gen.balance = 0;
  gen.isle = FIRST_ISLE;
  gen.mass_left = gen.tot;
  if (gen.tot > 3000) {
    log_message(LOG_NORMAL, "High landmass - this may take a few seconds.");
  }
  int shares = map.riverlength / 10 + map.mountains + map.deserts + map.forestsize
               + map.swampsize;
  gen.factor = gen.tot / (shares < 91 ? 100 : shares * 11 / 10);
  const int tot = static_cast<int>(gen.tot);
  gen.river_budget = -mapgen_rand(tot);
  gen.mountain_budget = -mapgen_rand(tot);
  gen.desert_budget = -mapgen_rand(tot);
  gen.forest_budget = -mapgen_rand(tot);
  gen.swamp_budget = -mapgen_rand(tot);
  gen.last_size = tot;
}

int box_height()
{
  return gen.max_y - gen.min_y;
}

int box_width()
{
  return gen.max_x - gen.min_x;
}

// After a tile joins the island in its box, the box grows past it, within
// the map's inner rows and columns.
void box_grow_past(int x, int y)
{
  if (y >= gen.max_y - 1 && gen.max_y < map.ysize - 2) {
    gen.max_y++;
  }
  if (x >= gen.max_x - 1 && gen.max_x < map.xsize - 2) {
    gen.max_x++;
  }
  if (y <= gen.min_y && gen.min_y > 2) {
    gen.min_y--;
  }
  if (x <= gen.min_x && gen.min_x > 2) {
    gen.min_x--;
  }
}

// Fills the holes of the box in row order, as long as any of the island is
// left to grow; gives what is left. A hole the fills open further on is
// filled in the same pass.
int box_fill_holes(int left)
{
  while (left > 0 && scratch.hole_count > 0) {
    int index = holes_pop();
    // The growth may have taken the hole meanwhile.
    if (scratch.mask[index]) {
      continue;
    }
    mask_set_land(index, index);
    left--;
  }
  for (int i = 0; i < scratch.holes_later_count; i++) {
    holes_push(scratch.holes_later[i]);
  }
  scratch.holes_later_count = 0;
  return left;
}

// Whether the island's cell may lie at (x, y) of the map: on ocean with only
// ocean around it.
bool island_cell_fits(int x, int y)
{
  return map_row_valid(y) && !scratch.blocked[y * map.xsize + map_wrap_x(x)];
}

bool island_fits_at(int dx, int dy)
{
  // Whether the island fits does not hang on the order of the tests: the
  // rows first, since the first and last rows never take island land.
  int top = scratch.cells[0].y + dy;
  int bottom = scratch.cells[scratch.cell_count - 1].y + dy;
  if (top < 1 || bottom > map.ysize - 2) {
    return false;
  }
  // The box's diagonal next: most bad spots fail on it quickly.
  for (int i = 0; gen.min_y + i < gen.max_y && gen.min_x + i < gen.max_x; i++) {
    int x = gen.min_x + i;
    int y = gen.min_y + i;
    if (mask_at(x, y) && !island_cell_fits(x + dx, y + dy)) {
      return false;
    }
  }
  for (int i = 0; i < scratch.cell_count; i++) {
    if (!island_cell_fits(scratch.cells[i].x + dx, scratch.cells[i].y + dy)) {
      return false;
    }
  }
  return true;
}

// The island's cells in row order, for its placement.
void island_cells_collect()
{
  scratch.cell_count = 0;
  for (int y = gen.min_y; y < gen.max_y; y++) {
    for (int x = gen.min_x; x < gen.max_x; x++) {
      if (mask_at(x, y)) {
        scratch.cells[scratch.cell_count++] = {x, y};
      }
    }
  }
}

void box_move(int dx, int dy)
{
  gen.min_y += dy;
  gen.max_y += dy;
  gen.min_x += dx;
  gen.max_x += dx;
}

// A tile of the box drawn at random: row first, then column.
map_position box_random_tile()
{
  int y = gen.min_y + mapgen_rand(box_height());
  int x = gen.min_x + mapgen_rand(box_width());
  return {x, y};
}

bool tile_of_isle_is_grassland(int x, int y)
{
  const tile *ptile = map_tile_at(x, y);
  return ptile->terrain == T_GRASSLAND && ptile->continent == gen.isle;
}

// A coastal tile is taken only by the coast chance.
bool coast_allows(int x, int y, int coast_chance)
{
  return !tile_on_coast(x, y) || mapgen_rand(100) < coast_chance;
}

// The number of tiles a budget pays for; the budget is charged for them.
// 0 when it pays for none.
long budget_spend(long *budget)
{
  if (*budget < 1) {
    return 0;
  }
  long tot = gen.tot > 0 ? gen.tot : 1;
  long count = *budget / tot + 1;
  *budget -= count * tot;
  return count;
}

bool river_may_run(int x, int y, int river_neighbours)
{
  return water_beside_tile(x, y) && terrain_adjacent_count(x, y, T_OCEAN) <= 3
         && river_neighbours <= 2;
}

// Draws tiles of the island's box until the tiles paid for are done or the
// tries run out. Only the island's grassland is a candidate; the first third
// is taken as it comes, the rest when `accepts` says so; a coastal tile
// further needs the coast chance. `change` changes a tile and tells whether
// it counts as done.
template <typename Accepts, typename Change>
void island_fill(int coast_chance, long count, Accepts accepts, Change change)
{
  long tries = labs(count * box_height() * box_width());
  const long wanted = count;
  while (count > 0 && tries-- > 0) {
    map_position pos = box_random_tile();
    const int x = pos.x;
    const int y = pos.y;
    if (!tile_of_isle_is_grassland(x, y)) {
      continue;
    }
    bool accepted = 3 * count > 2 * wanted || accepts(x, y);
    if (accepted && coast_allows(x, y, coast_chance) && change(x, y)) {
      count--;
    }
  }
}

// Turns grassland of the island into the four terrains by their weights
// (tf, tg away from the poles, th, tl near them); with tl the river, into
// river where water is beside it.
void fill_island_terrain(int coast_chance, long *budget, int wf, int wg, int wh, int wl,
                         int tf, int tg, int th, int tl)
{
  long count = budget_spend(budget);
  if (count == 0 || wf + wg + wh + wl <= 0) {
    return;
  }
  auto accepts = [=](int x, int y) {
    return terrain_adjacent(x, y, tf) || terrain_adjacent(x, y, tg) || mapgen_rand(100) <= 49
           || terrain_adjacent(x, y, th) || terrain_adjacent(x, y, tl);
  };
  auto change = [=](int x, int y) {
    if (tl == T_RIVER) {
      if (river_may_run(x, y, terrain_adjacent_count(x, y, T_RIVER))) {
        tile_set_terrain(x, y, T_RIVER);
      }
    } else if (tile_near_pole(x, y)) {
      tile_set_terrain(x, y, mapgen_rand(wh + wl) < wh ? th : tl);
    } else {
      tile_set_terrain(x, y, mapgen_rand(wf + wg) < wf ? tf : tg);
    }
    return map_get_terrain(x, y) != T_GRASSLAND;
  };
  island_fill(coast_chance, count, accepts, change);
}

// Rivers as the River special, grown from the coast and from rivers already
// laid.
void fill_island_rivers(int coast_chance, long *budget)
{
  long count = budget_spend(budget);
  if (count == 0) {
    return;
  }
  auto accepts = [](int x, int y) {
    return special_in_box(x, y, S_RIVER) || mapgen_rand(100) <= 49;
  };
  auto change = [](int x, int y) {
    if (!river_may_run(x, y, special_adjacent_count(x, y, S_RIVER))) {
      return false;
    }
    tile_add_specials(x, y, S_RIVER);
    return true;
  };
  island_fill(coast_chance, count, accepts, change);
}

// The terrain of the island just placed, from its share of each budget.
void island_terrain_fill(int size)
{
  const long w = size * gen.factor;
  if (terrain_rules.river_style == 1) {
    gen.river_budget += w * (map.riverlength / 10);
    fill_island_terrain(1, &gen.river_budget, 1, 1, 1, 1, T_RIVER, T_RIVER, T_RIVER,
                        T_RIVER);
  } else if (terrain_rules.river_style == 2) {
    gen.river_budget += w * (map.riverlength / 10);
    fill_island_rivers(1, &gen.river_budget);
  }
  gen.mountain_budget += w * map.mountains;
  fill_island_terrain(20, &gen.mountain_budget, 3, 1, 3, 1, T_HILLS, T_MOUNTAINS, T_HILLS,
                      T_MOUNTAINS);
  gen.desert_budget += w * map.deserts;
  fill_island_terrain(40, &gen.desert_budget, map.deserts, map.deserts, map.deserts,
                      map.deserts, T_DESERT, T_DESERT, T_DESERT, T_TUNDRA);
  gen.forest_budget += w * map.forestsize;
  fill_island_terrain(60, &gen.forest_budget, map.forestsize, map.swampsize, map.forestsize,
                      map.swampsize, T_FOREST, T_JUNGLE, T_FOREST, T_TUNDRA);
  gen.swamp_budget += w * map.swampsize;
  fill_island_terrain(80, &gen.swamp_budget, map.swampsize, map.swampsize, map.swampsize,
                      map.swampsize, T_SWAMP, T_SWAMP, T_SWAMP, T_SWAMP);
}

// The land an island generator means to place: its share of the map less
// the rows and columns it keeps free.
long island_mass_total(int rows_off, int columns_off)
{
  return static_cast<long>(map.ysize - rows_off) * map.landpercent
         * (map.xsize - columns_off) / 100;
}

void islands_finish(long unplaced_limit)
{
  terrain_make_plains();
  island_scratch_free();
  if (gen.mass_left > unplaced_limit) {
    log_message(LOG_VERBOSE, "%ld mass left unplaced", gen.mass_left);
  }
}

int players_at_least_one()
{
  return game.nplayers > 0 ? game.nplayers : 1;
}

// The start of generators 2 and 3: more land than `land_limit` percent
// hands the map to the `fallback` generator.
bool island_generator_begins(int land_limit, int fallback)
{
  if (map.landpercent > land_limit) {
    map.generator = fallback;
    return false;
  }
  terrain_params_adjust();
  gen.tot = island_mass_total(7, 1);
  return true;
}

// One island per player of `share` parts of the mass in `sum`.
void islands_build_per_player(int share, long sum, int starters)
{
  for (int i = 0; i < game.nplayers; i++) {
    island_build(static_cast<int>(gen.tot * share / sum), starters);
  }
}

// Islands made beyond the polar strips.
int islands_made()
{
  return gen.isle - FIRST_ISLE;
}

}  // namespace

void island_generator_setup()
{
  island_scratch_allocate();
  islands_allocate(ISLAND_RECORDS);
  const int area = map.xsize * map.ysize;
  for (int i = 0; i < area; i++) {
    map.tiles[i].terrain = T_OCEAN;
    map.tiles[i].continent = 0;
  }
  for (int x = 0; x < map.xsize; x++) {
    polar_strip(x, 0, 1, 1);
    polar_strip(x, map.ysize - 1, map.ysize - 2, 2);
  }
  island_block_edges_and_land();
  map.num_continents = 2;
  island_build_init();
}

int island_build(int size, int starters)
{
  if (gen.isle >= islands_count) {
    return 0;
  }
  size -= static_cast<int>(gen.balance);
  const int limits[] = {gen.last_size + gen.last_size / 50 + 1,
                        (map.ysize - 6) * (map.ysize - 6), (map.xsize - 2) * (map.xsize - 2)};
  for (int limit : limits) {
    size = size < limit ? size : limit;
  }
  if (size < 1) {
    return 0;
  }
  islands[gen.isle].starters = starters;
  log_message(LOG_VERBOSE, "island %i", gen.isle);

  int trying = size;
  int made = createisland(trying);
  while (made == 0 && size < 10 * (trying - 1)) {
    trying--;
    made = createisland(trying);
  }
  gen.last_size = made;
  gen.balance = size < 10 * made ? made - size : 0;
  log_message(LOG_VERBOSE, "ini=%d, plc=%d, bal=%ld, tot=%ld", size, made, gen.balance,
              gen.tot);
  if (made == 0) {
    // Nowhere to put it: it takes neither a continent number nor players.
    islands[gen.isle].starters = 0;
    return 0;
  }
  island_terrain_fill(made);
  gen.isle++;
  map.num_continents++;
  return made;
}

int createisland(int size)
{
  memset(scratch.mask, 0, scratch.mask_width * (map.ysize + 2));
  scratch.hole_count = 0;
  scratch.holes_later_count = 0;
  const int cx = map.xsize / 2;
  const int cy = map.ysize / 2;
  mask_set_land(mask_index(cx, cy), -1);
  gen.min_y = cy - 1;
  gen.min_x = cx - 1;
  gen.max_y = cy + 2;
  gen.max_x = cx + 2;
  int left = size - 1;
  int tries = size * (size / 20 + 2) + 99;
  while (left > 0 && tries > 0) {
    tries--;
    map_position pos = box_random_tile();
    if (!mask_at(pos.x, pos.y) && mask_touches_land(pos.x, pos.y)) {
      // Outside a fill pass every new hole waits for the next one.
      mask_set_land(mask_index(pos.x, pos.y), -1);
      left--;
      box_grow_past(pos.x, pos.y);
    }
    if (left < size / 10) {
      left = box_fill_holes(left);
    }
  }
  if (left > 0) {
    log_message(LOG_NORMAL, "createisland ended early with %d/%d.", size - left, size);
  }
  island_cells_collect();
  const int placements = map.xsize * map.ysize / 4;
  for (int i = 0; i < placements; i++) {
    int placed = island_place();
    if (placed > 0) {
      return placed;
    }
  }
  return 0;
}

int island_place()
{
  if (scratch.cell_count == 0) {
    return 0;
  }
  int dy = mapgen_rand(map.ysize) + gen.min_y - gen.max_y;
  int dx = mapgen_rand(map.xsize) + gen.min_x - gen.max_x;
  if (!island_fits_at(dx, dy)) {
    return 0;
  }
  int placed = 0;
  for (int i = 0; i < scratch.cell_count; i++) {
    gen.mass_left--;
    if (gen.mass_left < 1) {
      log_message(LOG_NORMAL, "mapgen.c: mass doesn't sum up.");
      // The box follows what was placed, so that its terrain lands on it.
      break;
    }
    int x = scratch.cells[i].x + dx;
    int y = scratch.cells[i].y + dy;
    tile_set_terrain(x, y, T_GRASSLAND);
    tile_set_continent(x, y, gen.isle);
    island_block_around(x, y);
    placed++;
  }
  box_move(dx, dy);
  return placed;
}

bool tile_near_pole(int x, int y)
{
  (void)x;
  return y * 5 < map.ysize || 4 * map.ysize < 5 * y;
}

void map_generator_2()
{
  if (!island_generator_begins(85, 1)) {
    return;
  }
  gen.share_sum = (70 + 20 + 10) * players_at_least_one();
  const long share = gen.share_sum;
  island_generator_setup();
  islands_build_per_player(70, share, 1);
  islands_build_per_player(20, share, 0);
  islands_build_per_player(10, share, 0);
  islands_finish(map.ysize + map.xsize + share);
}

void map_generator_3()
{
  if (!island_generator_begins(80, 2)) {
    return;
  }
  const int players = game.nplayers;
  const int n = players_at_least_one();
  int land = (map.ysize - 6) * map.xsize * map.landpercent / 100;
  if (land > 3 * (players + map.ysize)) {
    land -= 3 * map.ysize;
  }
  int big = land / (3 * n);
  if (big < 80) {
    big = land / (2 * n);
  }
  if (big < 60 && 2 * n < land) {
    big = land / n;
  }
  if (map.xsize < 40 || map.ysize < 40 || map.landpercent > 80) {
    log_message(LOG_NORMAL, "Falling back to generator 2.");
    map_generator_2();
    return;
  }
  big = big < 2 ? 2 : (big > 120 ? 120 : big);
  gen.share_sum = 0;
  island_generator_setup();

  int tries = 0;
  while (islands_made() < players && gen.mass_left > big && tries < 500) {
    island_build(big, 1);
    tries++;
  }
  if (tries >= 500) {
    log_message(LOG_NORMAL, "Generator 3 didn't place all big islands.");
  }
  int small = big * 11 / 8;
  small = small < 2 ? 2 : small;
  while (gen.isle <= 235 && gen.mass_left > small && tries < 1500) {
    int size = mapgen_rand((small + 1) / 2 + 1);
    if (tries < 1000) {
      size += small / 2;
    }
    size = size < 2 ? 2 : size;
    island_build(size, islands_made() < players ? 1 : 0);
    tries++;
  }
  terrain_make_plains();
  island_scratch_free();
  if (tries >= 1500) {
    log_message(LOG_NORMAL, "Generator 3 left %li landmass unplaced.", gen.mass_left);
  } else if (gen.mass_left > map.ysize + map.xsize + gen.share_sum) {
    log_message(LOG_VERBOSE, "%ld mass left unplaced", gen.mass_left);
  }
}

void map_generator_4()
{
  const int players = game.nplayers;
  if (players < 2 || map.landpercent > 80) {
    map.generator = 3;
    return;
  }
  const int share = map.landpercent > 60 ? 30 : (map.landpercent > 40 ? 50 : 70);
  const int margin = (map.landpercent - 5) / 30;
  terrain_params_adjust();
  gen.tot = island_mass_total(6 + margin, margin);
  gen.share_sum = share * players + 20 * players + 10 * players;
  const long sum = gen.share_sum;
  island_generator_setup();
  int paired = players;
  if (players % 2 == 1) {
    island_build(static_cast<int>(gen.tot * 3 * share / sum), 3);
    paired -= 3;
  }
  for (int i = 0; i < paired / 2; i++) {
    island_build(static_cast<int>(gen.tot * 2 * share / sum), 2);
  }
  islands_build_per_player(20, sum, 0);
  islands_build_per_player(10, sum, 0);
  islands_finish(map.ysize + map.xsize + sum);
}
