#include "mapgen.h"

#include <cassert>
#include <cstdlib>
#include <ctime>

#include "log.h"
#include "map.h"
#include "mapgen_islands.h"
#include "mem.h"

int *height_map;
int height_span;
int forest_count;

namespace {

constexpr int MAPGEN_SIZE_MIN = 8;

int map_area()
{
  return map.xsize * map.ysize;
}

tile *tile_at_index(int index)
{
  return &map.tiles[index];
}

bool terrain_is(int x, int y, int terrain)
{
  return map_get_terrain(x, y) == terrain;
}

bool map_edge_tile(int x, int y)
{
  return x <= 0 || x >= map.xsize - 1 || y <= 0 || y >= map.ysize - 1;
}

// The four cardinal neighbours in the order the passes visit them.
struct offset {
  int dx;
  int dy;
};
constexpr offset WEST_EAST_NORTH_SOUTH[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// Each cardinal neighbour on the map that is not ocean becomes `terrain`
// when its draw in 0..range-1 is above `above`; the draw is made for every
// side, on the map or not.
void spread_to_sides(int x, int y, int range, int above, int terrain)
{
  for (const offset &side : WEST_EAST_NORTH_SOUTH) {
    int nx = x + side.dx;
    int ny = y + side.dy;
    if (mapgen_rand(range) > above && map_row_valid(ny) && !terrain_is(nx, ny, T_OCEAN)) {
      tile_set_terrain(nx, ny, terrain);
    }
  }
}

void height_map_allocate()
{
  free(height_map);
  height_map = static_cast<int *>(QEL_MALLOC(map_area() * sizeof(int)));
}

void height_map_free()
{
  free(height_map);
  height_map = nullptr;
}

// 1500 random hills on a base that rises toward the equator, smoothed.
void height_map_build()
{
  const int xsize = map.xsize;
  const int ysize = map.ysize;
  for (int y = 0; y < ysize; y++) {
    for (int x = 0; x < xsize; x++) {
      height_map[y * xsize + x] = mapgen_rand(40) + (500 - abs(ysize / 2 - y)) / 10;
    }
  }
  for (int i = 0; i < 1500; i++) {
    int index = mapgen_rand(map_area());
    height_map[index] += mapgen_rand(5000);
    if (i % 100 == 0) {
      smooth_height_map();
    }
  }
  for (int i = 0; i < 3; i++) {
    smooth_height_map();
  }
}

// Each tile below the threshold becomes ocean, every other one grassland;
// the result is the number of grassland tiles.
int land_cut(int threshold)
{
  int land = 0;
  const int area = map_area();
  for (int i = 0; i < area; i++) {
    bool low = height_map[i] < threshold;
    tile_at_index(i)->terrain = low ? T_OCEAN : T_GRASSLAND;
    land += low ? 0 : 1;
  }
  return land;
}

int count_tiles_above(int threshold)
{
  int count = 0;
  const int area = map_area();
  for (int i = 0; i < area; i++) {
    count += height_map[i] > threshold ? 1 : 0;
  }
  return count;
}

// Grassland off the map's edge rows and columns: all a forest blob can take.
int count_inner_grassland()
{
  int count = 0;
  for (int y = 1; y < map.ysize - 1; y++) {
    for (int x = 1; x < map.xsize - 1; x++) {
      count += terrain_is(x, y, T_GRASSLAND) ? 1 : 0;
    }
  }
  return count;
}

void forest_blob_try(int x, int y)
{
  if (terrain_is(x, y, T_GRASSLAND)) {
    grow_forest_blob(x, y, height_map_at(x, y), 25);
  }
}

// The polar cap of one row: `always` converts the whole row; otherwise
// grassland converts when the draw is below the bound, which is compared
// as an unsigned number so that a negative bound always passes.
void pole_row(int y, bool always, int bound_base, int terrain)
{
  const int span = height_span;
  for (int x = 0; x < map.xsize; x++) {
    unsigned r = static_cast<unsigned>(mapgen_rand(span));
    unsigned bound = static_cast<unsigned>(bound_base + height_map_at(x, y));
    if (always || (terrain_is(x, y, T_GRASSLAND) && r < bound)) {
      tile_set_terrain(x, y, terrain);
    }
  }
}

constexpr int RIVER_MARK = 16;      // added to a terrain while a river is traced
constexpr int RIVER_UNVISITED = 15; // the highest unmarked terrain value

bool tile_has_river(const tile *ptile)
{
  return ptile->terrain == T_RIVER || (ptile->special & S_RIVER) != 0;
}

// What the trace does on reaching the sea with the rules' river style:
// 1 when the river counts as reaching it.
int river_mouth(tile *ptile)
{
  switch (terrain_rules.river_style) {
  case 1:
    ptile->terrain = T_RIVER;
    return 1;
  case 2:
    ptile->special |= S_RIVER;
    return 1;
  default:
    return 0;
  }
}

// The lowest unvisited cardinal neighbour, with a little noise per side;
// -1 when every side is higher than the bound or visited. Every side
// draws, whatever its test gives.
int river_next_direction(int x, int y)
{
  struct side {
    int dir;
    int range;
  };
  static const side sides[4] = {
    {DIR8_NORTH, 10}, {DIR8_SOUTH, 11}, {DIR8_EAST, 12}, {DIR8_WEST, 13}};
  unsigned best = 10000;
  int direction = -1;
  for (const side &s : sides) {
    int nx = x + DIR_DX[s.dir];
    int ny = y + DIR_DY[s.dir];
    unsigned bound = best + static_cast<unsigned>(mapgen_rand(s.range));
    unsigned height = static_cast<unsigned>(height_map_at(nx, ny));
    if (height < bound && map_get_terrain(nx, ny) <= RIVER_UNVISITED) {
      best = height;
      direction = s.dir;
    }
  }
  return direction;
}

// A growable list of the tiles a river passes, so that a long river costs
// no stack depth.
struct river_path {
  map_position *steps = nullptr;
  int length = 0;
  int capacity = 0;
};

void river_path_push(river_path &path, int x, int y)
{
  if (path.length == path.capacity) {
    path.capacity = path.capacity ? path.capacity * 2 : 64;
    path.steps = static_cast<map_position *>(
        QEL_REALLOC(path.steps, path.capacity * sizeof(map_position)));
  }
  path.steps[path.length++] = {x, y};
}

// Follows the river downhill from (x, y), marking the tiles it passes,
// until it ends; gives the end's result (1: the sea was reached).
int river_follow(river_path &path, int x, int y)
{
  for (;;) {
    if (map_edge_tile(x, y)) {
      return 0;
    }
    tile *ptile = map_tile_at(x, y);
    if (ptile->terrain == T_OCEAN) {
      return 1;
    }
    if (tile_on_coast(x, y)) {
      return river_mouth(ptile);
    }
    if (tile_has_river(ptile)) {
      return 0;
    }
    ptile->terrain += RIVER_MARK;
    int direction = river_next_direction(x, y);
    if (direction < 0) {
      ptile->terrain -= RIVER_MARK;
      return 0;
    }
    river_path_push(path, x, y);
    x += DIR_DX[direction];
    y += DIR_DY[direction];
  }
}

// Walks the path back from the river's end: a river that reached the sea
// is laid down on every tile of it, and the marks go.
void river_lay(const river_path &path, int result)
{
  for (int i = path.length - 1; i >= 0; i--) {
    tile *ptile = map_tile_at(path.steps[i].x, path.steps[i].y);
    if (result && terrain_rules.river_style == 1) {
      ptile->terrain = T_RIVER;
      continue;
    }
    if (result && terrain_rules.river_style == 2) {
      ptile->special |= S_RIVER;
    }
    ptile->terrain -= RIVER_MARK;
  }
}

// A resource of the tile's terrain: the first, or the second when the
// terrain has both and the draw says so, or the second when it is the only.
void resource_place(tile *ptile)
{
  const tile_type *type = terrain_type_at(ptile->terrain);
  bool has_first = type->special_1_name[0] != '\0';
  bool has_second = type->special_2_name[0] != '\0';
  if (has_first) {
    ptile->special |= (has_second && mapgen_rand(100) > 49) ? S_SPECIAL_2 : S_SPECIAL_1;
  } else if (has_second) {
    ptile->special |= S_SPECIAL_2;
  }
}

// A saved game or a script may hold settings that no generator can work
// with.
void world_settings_check()
{
  if (map.generator < 0 || map.generator > 4) {
    log_message(LOG_FATAL, "There is no map generator %d; the generators are 1 to 4.",
                map.generator);
    fatal_exit();
  }
  if (map.generator == 0 && map_has_no_tiles()) {
    log_message(LOG_FATAL, "Map generator 0 keeps the loaded map, but no map was loaded.");
    fatal_exit();
  }
  // The generators keep a margin of rows and columns off the edges.
  if (map.generator != 0 && (map.xsize < MAPGEN_SIZE_MIN || map.ysize < MAPGEN_SIZE_MIN)) {
    log_message(LOG_FATAL, "A map of %d x %d is too small to generate; %d x %d at least.",
                map.xsize, map.ysize, MAPGEN_SIZE_MIN, MAPGEN_SIZE_MIN);
    fatal_exit();
  }
}

}  // namespace

void map_generate_world()
{
  world_settings_check();
  rand_state_record saved = rand_get_state();
  if (map.seed == 0) {
    // Before the game's own seeding there is nothing to draw from: the
    // clock alone chooses.
    uint32_t drawn = rand_is_seeded() ? rand_next(0xffffffff) : 0;
    map.seed = static_cast<int>((drawn ^ static_cast<uint32_t>(time(nullptr))) & 0x7fffffff);
  }
  rand_seed(static_cast<uint32_t>(map.seed));
  height_span = 0;
  forest_count = 0;

  if (map.generator != 0) {
    map_allocate();
    // A generator that cannot work with the settings lowers `generator`,
    // so its fallback runs in this same pass.
    if (map.generator == 4) {
      map_generator_4();
    }
    if (map.generator == 3) {
      map_generator_3();
    }
    if (map.generator == 2) {
      map_generator_2();
    }
    if (map.generator == 1) {
      map_generator_1();
    }
    islands_remove_tiny();
  }
  if (!map.specials_placed) {
    specials_place(map.riches);
  }
  huts_place(map.huts);
  rand_set_state(saved);
}

void terrain_params_adjust()
{
  if (map.generator == 1) {
    return;
  }
  map.riverlength /= 10;
  // Each share is scaled with the sum of the values as they stand by then.
  auto sum = [] {
    return map.mountains + map.riverlength + map.deserts + map.forestsize + map.swampsize
           + map.grasssize;
  };
  if (sum() > 100) {
    int *const scaled[] = {&map.forestsize, &map.riverlength, &map.swampsize,
                           &map.mountains, &map.deserts};
    for (int *share : scaled) {
      int total = sum();
      if (total > 0) {
        *share = *share * 100 / total;
      }
    }
    map.grasssize =
        100 - map.forestsize - map.riverlength - map.swampsize - map.mountains - map.deserts;
  }
  map.riverlength *= 10;
}

void map_generator_1()
{
  height_map_allocate();
  height_map_build();
  int top = 0;
  int bottom = 5000000;
  const int area = map_area();
  for (int i = 0; i < area; i++) {
    top = height_map[i] > top ? height_map[i] : top;
    bottom = height_map[i] < bottom ? height_map[i] : bottom;
  }
  height_span = top - bottom;
  normalise_height_map(bottom);
  terrain_make_land();
  height_map_free();
}

void smooth_height_map()
{
  const int xsize = map.xsize;
  const int ysize = map.ysize;
  for (int y = 0; y < ysize; y++) {
    // The rows above and below are clamped into the map.
    const int *up = &height_map[(y > 0 ? y - 1 : 0) * xsize];
    int *row = &height_map[y * xsize];
    const int *down = &height_map[(y + 1 < ysize ? y + 1 : ysize - 1) * xsize];
    for (int x = 0; x < xsize; x++) {
      int xl = x > 0 ? x - 1 : xsize - 1;
      int xr = x + 1 < xsize ? x + 1 : 0;
      int sum = 2 * row[x] + up[xl] + up[x] + up[xr] + row[xl] + row[xr] + down[xl]
                + down[x] + down[xr];
      sum += mapgen_rand(60) - 30;
      row[x] = sum < 0 ? 0 : sum / 10;
    }
  }
}

void normalise_height_map(int amount)
{
  const int area = map_area();
  for (int i = 0; i < area; i++) {
    height_map[i] -= amount;
  }
}

int height_map_at(int x, int y)
{
  assert(map_row_valid(y));
  return height_map[y * map.xsize + map_wrap_x(x)];
}

void terrain_make_land()
{
  const int target = map_area() * map.landpercent / 100;
  int threshold = height_span * map.landpercent / 100;
  for (int pass = 1; pass <= 50; pass++) {
    int land = land_cut(threshold);
    threshold = land > target ? threshold * 11 / 10 : threshold * 9 / 10;
    if (abs(target - land) <= height_span / 40) {
      break;
    }
  }
  terrain_polar_passages();
  terrain_raise_mountains(height_span * 8 / 10);
  terrain_plant_forests();
  terrain_make_swamps();
  terrain_make_deserts();
  terrain_make_plains();
  terrain_make_poles();
  rivers_create();
  terrain_make_hills();
}

void terrain_polar_passages()
{
  const int ysize = map.ysize;
  for (int x = 0; x < map.xsize; x++) {
    tile_set_terrain(x, 2, T_OCEAN);
    if (mapgen_rand(100) > 50) {
      tile_set_terrain(x, 1, T_OCEAN);
    }
    if (mapgen_rand(100) > 50) {
      tile_set_terrain(x, 3, T_OCEAN);
    }
    tile_set_terrain(x, ysize - 3, T_OCEAN);
    if (mapgen_rand(100) > 50) {
      tile_set_terrain(x, ysize - 2, T_OCEAN);
    }
    if (mapgen_rand(100) > 50) {
      tile_set_terrain(x, ysize - 4, T_OCEAN);
    }
  }
}

void terrain_raise_mountains(int threshold)
{
  const int wanted = map_area() * map.mountains / 1000;
  for (int round = 0; round < 10; round++) {
    threshold = count_tiles_above(threshold) < wanted ? threshold * 95 / 100
                                                       : threshold * 105 / 100;
  }
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      if (terrain_is(x, y, T_OCEAN) || height_map_at(x, y) <= threshold) {
        continue;
      }
      if (mapgen_rand(100) > 75) {
        tile_set_terrain(x, y, T_MOUNTAINS);
      } else if (mapgen_rand(100) > 25) {
        tile_set_terrain(x, y, T_HILLS);
      }
    }
  }
}

void terrain_plant_forests()
{
  const int target = map_area() * map.forestsize / 1000;
  // When the grassland runs out before the target is met there is nothing
  // left to plant: stop rather than draw for ever.
  const int plantable = count_inner_grassland();
  const int start = forest_count;
  do {
    int x = mapgen_rand(map.xsize);
    int y = mapgen_rand(map.ysize);
    forest_blob_try(x, y);
    if (mapgen_rand(100) > 75) {
      y = map.ysize * 4 / 10 + mapgen_rand(map.ysize / 5);
      x = mapgen_rand(map.xsize);
      forest_blob_try(x, y);
    }
  } while (forest_count < target && forest_count - start < plantable);
}

// The depth is bounded: the spread falls by 5 a step from 25.
void grow_forest_blob(int x, int y, int base, int spread)
{
  if (map_edge_tile(x, y) || !terrain_is(x, y, T_GRASSLAND)) {
    return;
  }
  const int ysize = map.ysize;
  bool tropics = y > ysize * 42 / 100 && y < ysize * 58 / 100;
  bool jungle = tropics && mapgen_rand(100) > 50;
  tile_set_terrain(x, y, jungle ? T_JUNGLE : T_FOREST);
  forest_count++;
  if (abs(height_map_at(x, y) - base) < spread) {
    spread -= 5;
    static const int order[4] = {DIR8_WEST, DIR8_NORTH, DIR8_EAST, DIR8_SOUTH};
    for (int dir : order) {
      if (mapgen_rand(10) > 5) {
        grow_forest_blob(x + DIR_DX[dir], y + DIR_DY[dir], base, spread);
      }
    }
  }
}

void terrain_make_swamps()
{
  const int low = height_span * 60 / 100;
  int made = 0;
  for (int tries = 0; made < map.swampsize && tries < 1000; tries++) {
    int y = mapgen_rand(map.ysize);
    int x = mapgen_rand(map.xsize);
    if (!terrain_is(x, y, T_GRASSLAND) || height_map_at(x, y) >= low) {
      continue;
    }
    tile_set_terrain(x, y, T_SWAMP);
    spread_to_sides(x, y, 10, 5, T_SWAMP);
    made++;
  }
}

void terrain_make_deserts()
{
  int made = 0;
  for (int tries = 0; made < map.deserts && tries < 1000; tries++) {
    int y = map.ysize * 45 / 100 + mapgen_rand(map.ysize / 10);
    int x = mapgen_rand(map.xsize);
    if (terrain_is(x, y, T_GRASSLAND)) {
      grow_desert_blob(x, y, height_map_at(x, y), 50);
      made++;
    }
  }
}

// The blob wraps around the east-west seam like the map, and a row off the
// map is not grassland; the depth is bounded by the spread of 50.
void grow_desert_blob(int x, int y, int base, int spread)
{
  if (!terrain_is(x, y, T_GRASSLAND) || abs(height_map_at(x, y) - base) >= spread) {
    return;
  }
  tile_set_terrain(x, y, T_DESERT);
  grow_desert_blob(map_wrap_x(x - 1), y, base, spread - 1);
  grow_desert_blob(x, y - 1, base, spread - 3);
  grow_desert_blob(map_wrap_x(x + 1), y, base, spread - 1);
  grow_desert_blob(x, y + 1, base, spread - 3);
}

void terrain_make_plains()
{
  const int area = map_area();
  for (int i = 0; i < area; i++) {
    tile *ptile = tile_at_index(i);
    if (ptile->terrain == T_GRASSLAND && mapgen_rand(100) > 50) {
      ptile->terrain = T_PLAINS;
    }
  }
}

void terrain_make_poles()
{
  const int ysize = map.ysize;
  for (int i = 0; i < ysize / 10; i++) {
    pole_row(i, i == 0, ysize / 10 - 25 * i, i < 2 ? T_ARCTIC : T_TUNDRA);
  }
  for (int y = ysize * 9 / 10; y < ysize; y++) {
    pole_row(y, y == ysize - 1, ysize / 10 - 25 * (ysize - y),
             y > ysize - 3 ? T_ARCTIC : T_TUNDRA);
  }
}

// The polar rows stay land that no river changes, so a tile to start from
// is always found.
void rivers_create()
{
  int sum = 0;
  while (sum < map.riverlength) {
    int y = mapgen_rand(map.ysize);
    int x = mapgen_rand(map.xsize);
    const tile *ptile = map_tile_at(x, y);
    if (ptile->terrain != T_OCEAN && !tile_has_river(ptile)) {
      sum += river_trace(x, y) + 1;
    }
  }
}

int river_trace(int x, int y)
{
  river_path path;
  int result = river_follow(path, x, y);
  river_lay(path, result);
  free(path.steps);
  return result;
}

void terrain_make_hills()
{
  for (int y = 2; y < map.ysize - 3; y++) {
    for (int x = 0; x < map.xsize; x++) {
      if (area_is_flat(x, y)) {
        tile_set_terrain(x, y, T_HILLS);
        spread_to_sides(x, y, 100, 66, T_HILLS);
      }
    }
  }
}

void islands_remove_tiny()
{
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      tile *ptile = map_tile_at(x, y);
      if (ptile->terrain != T_OCEAN && island_is_tiny(x, y)) {
        ptile->terrain = T_OCEAN;
        ptile->special &= ~S_RIVER;
      }
    }
  }
}

bool island_is_tiny(int x, int y)
{
  for (const offset &side : WEST_EAST_NORTH_SOUTH) {
    if (!terrain_is(x + side.dx, y + side.dy, T_OCEAN)) {
      return false;
    }
  }
  return true;
}

void specials_place(int riches)
{
  for (int y = 1; y < map.ysize - 1; y++) {
    for (int x = 0; x < map.xsize; x++) {
      tile *ptile = map_tile_at(x, y);
      if (ptile->terrain == T_OCEAN && !land_adjacent(x, y)) {
        continue;
      }
      // A hand-made map may hold squares without a terrain record.
      if (mapgen_rand(1000) >= riches || resource_in_box(x, y) || ptile->terrain < 0
          || ptile->terrain >= T_LAST) {
        continue;
      }
      resource_place(ptile);
    }
  }
  map.specials_placed = 1;
}

void huts_place(int huts)
{
  const long area = map_area();
  for (long tries = 0; huts * area / 2000 != 0 && tries < 2 * area; tries++) {
    int x = mapgen_rand(map.xsize);
    int y = mapgen_rand(map.ysize);
    int roll = mapgen_rand(6);
    int terrain = map_get_terrain(x, y);
    if (terrain != T_OCEAN && (terrain != T_ARCTIC || roll <= 2) && !hut_within_three(x, y)) {
      tile_add_specials(x, y, S_HUT);
      huts--;
    }
  }
}
