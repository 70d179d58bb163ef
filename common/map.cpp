/*
 * Holds the map record, the terrain tables and the operations on squares: access by coordinates,
 * step costs, finished terrain work and neighbourhood tests. map_set_defaults prepares the sizes
 * and blank_tile, map_allocate then builds the squares for the current size, and
 * map_compute_step_costs fills their stored costs once terrain, cities and rules are in place.
 * Later changes to one square are carried into the stored costs by tile_recompute_step_costs.
 * Readers built on map_tile_at get blank_tile for a row off the map, whereas functions built on
 * tile_clipped work on the nearest edge row.
 */
#include "map.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "log.h"
#include "mem.h"
#include "support.h"
#include "unit.h"
#include "unittype.h"

map_record map;
tile blank_tile;
tile_type tile_types[T_LAST + 1];
terrain_rules_record terrain_rules;

// Entry i names the bit 1 << i, so the order must follow tile_special: entry 3, "Railroad", is 0x8
// and entry 9, "River", is 0x200.
const char *const special_names[S_NUM_BITS] = {
  "Special1", "Road",     "Irrigation", "Railroad", "Mine",
  "Pollution", "Hut",     "Fortress",   "Special2", "River",
  "Farmland", "Airbase",  "Fallout",
};

namespace {

// Squares in map.tiles: the size it was made for, whatever map.xsize and
// map.ysize have become since.
int tiles_allocated;

// The squares are built by placement new in malloc memory, so they are destroyed one by one before
// the block is freed. Without tiles it does nothing, so repeated calls are harmless.
void map_release_tiles()
{
  if (!map.tiles) {
    return;
  }
  // The units belong to their players; only the list links go here.
  for (int i = 0; i < tiles_allocated; i++) {
    map.tiles[i].~tile();
  }
  free(map.tiles);
  map.tiles = nullptr;
  tiles_allocated = 0;
}

// Square of a setter: y clipped onto the map, x wrapped.
tile *tile_clipped(int x, int *y)
{
  *y = map_clip_y(*y);
  // The clipped row is written back so that a caller can pass it on, for example to
  // tile_recompute_step_costs: with 50 rows, y = 60 becomes 49.
  return &map.tiles[*y * map.xsize + map_wrap_x(x)];
}

bool is_ocean_tile(const tile *ptile)
{
  return ptile->terrain == T_OCEAN;
}

bool has_special(const tile *ptile, int bits)
{
  // True if at least one of the bits is set, not necessarily all of them.
  return (ptile->special & bits) != 0;
}

// The rule values that step costs read, taken once per pass over the map.
struct step_rules {
  int river_move_mode;
  int8_t terrain_cost[T_LAST + 1]; // 3 x movement_cost, kept within int8
};

step_rules step_rules_current()
{
  step_rules rules;
  rules.river_move_mode = terrain_rules.river_move_mode;
  for (int t = 0; t <= T_LAST; t++) {
    // A ruleset with very slow terrain must not wrap into a cheap negative
    // stored cost.
    int cost = SINGLE_MOVE * tile_types[t].movement_cost;
    // A movement cost of 50 makes 150 thirds, which is stored as 127.
    rules.terrain_cost[t] = static_cast<int8_t>(cost > INT8_MAX ? INT8_MAX : cost);
  }
  return rules;
}

// Cost of one land step by the terrain and specials of both squares (no
// unit, or a land unit without IgTer); `to_cost` is the cost of the target
// terrain and `straight` tells the river rule whether the step is diagonal.
inline int land_step_cost(int river_move_mode, int from_terrain, int from_special,
                          const tile *to, bool straight, int to_cost)
{
  // Rail, road and river bits help only when both squares have them. Rail is tested before road,
  // because a square with both must give the free step.
  int both = from_special & to->special;
  if (both & S_RAILROAD) {
    return 0;
  }
  if (both & S_ROAD) {
    return 1;
  }
  if ((from_terrain == T_RIVER && to->terrain == T_RIVER) || (both & S_RIVER)) {
    // In mode 1 a diagonal river step falls through to the terrain cost, in mode 2 it costs 2
    // thirds and in mode 3 it costs 1, like a straight one. Other modes give rivers no advantage.
    switch (river_move_mode) {
    case 1:
      if (straight) {
        return 1;
      }
      break;
    case 2:
      return straight ? 1 : 2;
    case 3:
      return 1;
    default:
      break;
    }
  }
  return to_cost;
}

// The stored cost of the step from a square (given by its terrain, specials
// and whether it has a city) to its neighbour `to`.
inline int8_t stored_step_cost(const step_rules &rules, int from_terrain,
                               int from_special, bool from_city, const tile *to,
                               bool straight)
{
  int to_terrain = to->terrain;
  // Tested before the ocean cases, so that a sea square on the top or bottom row has no step off
  // the map.
  if (from_terrain == T_VOID || to_terrain == T_VOID) {
    return MOVE_COST_BLOCKED;
  }
  // From the ocean a step leads to more ocean or into a city; back out to sea, the next test asks
  // for a city on the starting square. Other steps between land and sea are blocked.
  if (from_terrain == T_OCEAN) {
    return (to->city || to_terrain == T_OCEAN) ? MOVE_COST_SEA : MOVE_COST_BLOCKED;
  }
  if (to_terrain == T_OCEAN) {
    return from_city ? MOVE_COST_SEA : MOVE_COST_BLOCKED;
  }
  return static_cast<int8_t>(land_step_cost(rules.river_move_mode, from_terrain,
                                            from_special, to, straight,
                                            rules.terrain_cost[to_terrain]));
}

inline int8_t stored_step_cost(const step_rules &rules, const tile *from,
                               const tile *to, bool straight)
{
  return stored_step_cost(rules, from->terrain, from->special, from->city != nullptr,
                          to, straight);
}

// The eight stored costs of the square at column x of `row`, between the
// rows above and below (none off the map); all read into locals first, so
// that the stores do not make the compiler read the squares again.
inline void tile_store_step_costs(const step_rules &rules, tile *row, const tile *up,
                                  const tile *down, int x, int xsize)
{
  // Columns wrap: on a map 80 wide, the western neighbour of column 0 is column 79. Rows do not,
  // hence the null checks below.
  int xl = x > 0 ? x - 1 : xsize - 1;
  int xr = x + 1 < xsize ? x + 1 : 0;
  tile *ptile = &row[x];
  int terrain = ptile->terrain;
  int special = ptile->special;
  bool has_city = ptile->city != nullptr;
  int8_t costs[8];
  if (up) {
    costs[DIR8_NORTHWEST] = stored_step_cost(rules, terrain, special, has_city, &up[xl], false);
    costs[DIR8_NORTH] = stored_step_cost(rules, terrain, special, has_city, &up[x], true);
    costs[DIR8_NORTHEAST] = stored_step_cost(rules, terrain, special, has_city, &up[xr], false);
  } else {
    costs[DIR8_NORTHWEST] = costs[DIR8_NORTH] = costs[DIR8_NORTHEAST] = MOVE_COST_BLOCKED;
  }
  costs[DIR8_WEST] = stored_step_cost(rules, terrain, special, has_city, &row[xl], true);
  costs[DIR8_EAST] = stored_step_cost(rules, terrain, special, has_city, &row[xr], true);
  if (down) {
    costs[DIR8_SOUTHWEST] = stored_step_cost(rules, terrain, special, has_city, &down[xl], false);
    costs[DIR8_SOUTH] = stored_step_cost(rules, terrain, special, has_city, &down[x], true);
    costs[DIR8_SOUTHEAST] = stored_step_cost(rules, terrain, special, has_city, &down[xr], false);
  } else {
    costs[DIR8_SOUTHWEST] = costs[DIR8_SOUTH] = costs[DIR8_SOUTHEAST] = MOVE_COST_BLOCKED;
  }
  memcpy(ptile->move_cost, costs, sizeof(costs));
}

inline bool direction_is_straight(int dir)
{
  return DIR_DX[dir] == 0 || DIR_DY[dir] == 0;
}

// Turns the square into terrain `terrain`: the ocean keeps none of the
// works of the land.
void tile_change_terrain(int x, int y, int terrain)
{
  tile *ptile = tile_clipped(x, &y);
  ptile->terrain = terrain;
  if (terrain == T_OCEAN) {
    // Both resource specials and the hut are not in this mask and survive the change.
    ptile->special &= ~(S_ROAD | S_IRRIGATION | S_RAILROAD | S_MINE | S_FORTRESS
                        | S_FARMLAND | S_AIRBASE | S_POLLUTION | S_FALLOUT
                        | S_RIVER);
  }
  // Terrain enters the costs of steps to and from the square, so the stored costs must follow at
  // once.
  tile_recompute_step_costs(x, y);
}

// Work results come from the ruleset; anything but a real terrain changes
// nothing rather than leave a square without a terrain record.
bool terrain_result_valid(int terrain)
{
  // Rejects both T_VOID (12) and T_NO_RESULT (13).
  return terrain >= 0 && terrain < T_LAST;
}

template <typename Test>
int neighbours_matching(int x, int y, Test test)
{
  int count = 0;
  for (int dir = 0; dir < 8; dir++) {
    // Neighbours off the map are passed to the test as blank_tile, so a test for "not X" counts
    // them as matches.
    if (test(map_tile_at(x + DIR_DX[dir], y + DIR_DY[dir]))) {
      count++;
    }
  }
  return count;
}

// Whether a square of the block x+d0..x+d1, y+d0..y+d1 passes the test;
// `no_corners` leaves out the block's four corners.
template <typename Test>
bool block_has(int x, int y, int d0, int d1, bool no_corners, Test test)
{
  for (int dy = d0; dy <= d1; dy++) {
    for (int dx = d0; dx <= d1; dx++) {
      // From -2 to 2 the block has 25 squares, and 21 without the corners. The centre square is
      // tested as well.
      if (no_corners && (dx == d0 || dx == d1) && (dy == d0 || dy == d1)) {
        continue;
      }
      if (test(map_tile_at(x + dx, y + dy))) {
        return true;
      }
    }
  }
  return false;
}

// Any of the bits on a square of the block within `radius` of (x, y).
bool special_block_has(int x, int y, int radius, int bits)
{
  return block_has(x, y, -radius, radius, false,
                   [bits](const tile *t) { return has_special(t, bits); });
}

// River counts both as a terrain and as a special on other terrain. `extra_bits` lets a caller
// accept more sources, such as irrigation.
bool tile_has_water(const tile *ptile, int extra_bits)
{
  return ptile->terrain == T_OCEAN || ptile->terrain == T_RIVER
         || has_special(ptile, S_RIVER | extra_bits);
}

}  // namespace

int map_wrap_x_far(int x)
{
  // Guards the division below while no map size is set.
  if (map.xsize <= 0) {
    return 0;
  }
  int r = x % map.xsize;
  // The remainder keeps the sign of x: with 80 columns, -170 leaves -10, which becomes 70.
  return r < 0 ? r + map.xsize : r;
}

void map_set_defaults()
{
  // Released before the size is reset; map_allocate must run again before squares are used.
  map_release_tiles();
  map.xsize = 80;
  map.ysize = 50;
  map.seed = 0;
  map.riches = 250;
  map.is_earth = 0;
  map.huts = 50;
  map.landpercent = 30;
  map.grasssize = 35;
  map.swampsize = 5;
  map.deserts = 5;
  map.mountains = 30;
  map.riverlength = 50;
  map.forestsize = 20;
  map.generator = 1;
  map.num_start_positions = 0;
  map.start_positions_fixed = 0;
  map.specials_placed = 0;
  map.num_continents = 0;

  // Needed before blank_tile is read: its zero-initialised terrain would be T_ARCTIC, not T_VOID.
  tile_set_blank(&blank_tile);
  // tile_set_blank leaves continent and step costs alone, so both are set here.
  blank_tile.continent = -1;
  memset(blank_tile.move_cost, MOVE_COST_BLOCKED, sizeof(blank_tile.move_cost));
}

namespace {
// Goes up with map_allocate, map_compute_step_costs and tile_recompute_step_costs, even if the
// costs come out unchanged. Users should test for a different value, not a larger one, since it
// can wrap.
unsigned step_costs_changes;
}

unsigned map_step_costs_changes()
{
  return step_costs_changes;
}

// map.xsize and map.ysize must be set beforehand. The old squares are gone even if the size is
// then refused.
void map_allocate()
{
  map_release_tiles();
  step_costs_changes++;
  // The size may come from a saved game or a packet: refuse what cannot be
  // indexed rather than allocate a wrong amount.
  if (map.xsize <= 0 || map.ysize <= 0
      || static_cast<long long>(map.xsize) * map.ysize > INT_MAX) {
    log_message(LOG_FATAL, "Bad map size %d x %d.", map.xsize, map.ysize);
    fatal_exit();
  }
  int count = map.xsize * map.ysize;
  map.tiles = static_cast<tile *>(QEL_MALLOC(count * sizeof(tile)));
  for (int i = 0; i < count; i++) {
    // The parentheses zero the whole square, including continent and move_cost, which
    // tile_set_blank does not touch. A stored cost of 0 means nothing until map_compute_step_costs
    // has run.
    new (&map.tiles[i]) tile();
    tile_set_blank(&map.tiles[i]);
  }
  tiles_allocated = count;
}

bool map_has_no_tiles()
{
  return map.tiles == nullptr;
}

bool map_wrap_pos(int *x, int *y)
{
  // On failure x is left unchanged.
  if (!map_row_valid(*y)) {
    return false;
  }
  *x = map_wrap_x(*x);
  return true;
}

bool map_same_tile(int x1, int y1, int x2, int y2)
{
  // Rows are clipped before comparing, so y = -1 and y = 0 count as the same square.
  return map_wrap_x(x1) == map_wrap_x(x2) && map_clip_y(y1) == map_clip_y(y2);
}

bool tiles_adjacent_or_same(int x1, int y1, int x2, int y2)
{
  // Columns are compared around the seam: on a map 80 wide, columns 0 and 79 are one apart.
  return map_same_tile(x1, y1, x2, y2)
         || (map_wrapped_dx(x1, x2) <= 1 && abs(y1 - y2) <= 1);
}

int tile_specials_at(int x, int y)
{
  return map_tile_at(x, y)->special;
}

int tile_continent_at(int x, int y)
{
  if (!map_row_valid(y)) {
    return -1;
  }
  return map_tile_at(x, y)->continent;
}

bool tiles_share_continent(int x1, int y1, int x2, int y2)
{
  // Two squares off the map both read -1 and therefore count as sharing a continent.
  return static_cast<int16_t>(tile_continent_at(x1, y1))
         == static_cast<int16_t>(tile_continent_at(x2, y2));
}

city *tile_city_at(int x, int y)
{
  // The row is clipped, so a y off the map reads the edge row, unlike tile_specials_at, which
  // reads the blank square. tile_known_mask does the same.
  return tile_clipped(x, &y)->city;
}

uint32_t tile_known_mask(int x, int y)
{
  return tile_clipped(x, &y)->known;
}

void tile_set_terrain(int x, int y, int terrain)
{
  // Changes the field alone. Stored step costs depend on the terrain, so they need
  // tile_recompute_step_costs, or map_compute_step_costs after many changes.
  tile_clipped(x, &y)->terrain = terrain;
}

void tile_set_city(int x, int y, city *pcity)
{
  // A city opens steps between land and sea, but the stored costs are not updated here; that is
  // left to the caller.
  tile_clipped(x, &y)->city = pcity;
}

void tile_set_continent(int x, int y, int continent)
{
  tile_clipped(x, &y)->continent = static_cast<int16_t>(continent);
}

void tile_add_specials(int x, int y, int bits)
{
  tile_clipped(x, &y)->special |= bits;
  // The costs follow only when `bits` is exactly one of these two. After a mask that joins several
  // bits, or S_RIVER, the caller has to recompute them. tile_remove_specials works alike.
  if (bits == S_ROAD || bits == S_RAILROAD) {
    tile_recompute_step_costs(x, y);
  }
}

void tile_remove_specials(int x, int y, int bits)
{
  tile_clipped(x, &y)->special &= ~bits;
  if (bits == S_ROAD || bits == S_RAILROAD) {
    tile_recompute_step_costs(x, y);
  }
}

void tile_set_blank(tile *ptile)
{
  ptile->terrain = T_VOID;
  ptile->special = S_NO_SPECIAL;
  ptile->known = 0;
  ptile->border_sent = 0;
  ptile->city = nullptr;
  genlist_clear(&ptile->units);
  ptile->worked = nullptr;
  ptile->assigned = 0;
}

tile_type *terrain_type_at(int terrain)
{
  return &tile_types[terrain];
}

int terrain_by_name(const char *name)
{
  for (int t = 0; t < T_LAST; t++) {
    if (strcmp(tile_types[t].terrain_name, name) == 0) {
      return t;
    }
  }
  // T_VOID doubles as "not found"; the comparison is exact, including case.
  return T_VOID;
}

const char *terrain_name_of(int terrain)
{
  if (terrain < 0 || terrain >= T_LAST) {
    return nullptr;
  }
  return tile_types[terrain].terrain_name;
}

int special_by_name(const char *name)
{
  for (int i = 0; i < S_NUM_BITS; i++) {
    if (strcmp(special_names[i], name) == 0) {
      return 1 << i;
    }
  }
  return S_NO_SPECIAL;
}

const char *special_name_of(int bits)
{
  // With several bits set, the lowest one gives the name; without a known bit the result is null.
  for (int i = 0; i < S_NUM_BITS; i++) {
    if (bits & (1 << i)) {
      return special_names[i];
    }
  }
  return nullptr;
}

const char *infrastructure_text(int bits)
{
  // Shared by all calls, so the next one overwrites the result. All seven names with their slashes
  // take 55 characters, which fits.
  static char text[64];
  static const int order[] = {S_ROAD, S_RAILROAD, S_IRRIGATION, S_FARMLAND,
                              S_MINE, S_FORTRESS, S_AIRBASE};
  text[0] = '\0';
  for (int bit : order) {
    if (bits & bit) {
      if (text[0] != '\0') {
        safe_strlcat(text, "/", sizeof(text));
      }
      safe_strlcat(text, special_name_of(bit), sizeof(text));
    }
  }
  return text;
}

namespace {

// Appends, when the square has either bit, the opening text and the names
// of the bits present joined by "/", then the closing text.
void append_joined(char *text, size_t size, const tile *ptile, const char *open,
                   int bit_1, const char *name_1, int bit_2, const char *name_2,
                   const char *close)
{
  if (!has_special(ptile, bit_1 | bit_2)) {
    return;
  }
  safe_strlcat(text, open, size);
  if (has_special(ptile, bit_1)) {
    safe_strlcat(text, name_1, size);
  }
  if (has_special(ptile, bit_2)) {
    if (has_special(ptile, bit_1)) {
      safe_strlcat(text, "/", size);
    }
    safe_strlcat(text, name_2, size);
  }
  safe_strlcat(text, close, size);
}

}  // namespace

const char *tile_info_text(int x, int y)
{
  static char text[64];
  const tile *ptile = map_tile_at(x, y);
  // A terrain number outside 0..11 falls back to the T_VOID entry instead of indexing past the
  // table.
  const tile_type *type = &tile_types[ptile->terrain >= 0 && ptile->terrain < T_LAST
                                          ? ptile->terrain : T_VOID];
  safe_strlcpy(text, type->terrain_name, sizeof(text));
  // The second bit is 0, which never matches, so only the river part can appear.
  append_joined(text, sizeof(text), ptile, "/", S_RIVER, special_name_of(S_RIVER), 0, "",
                "");
  append_joined(text, sizeof(text), ptile, " (", S_SPECIAL_1, type->special_1_name,
                S_SPECIAL_2, type->special_2_name, ")");
  append_joined(text, sizeof(text), ptile, " [", S_POLLUTION,
                special_name_of(S_POLLUTION), S_FALLOUT, special_name_of(S_FALLOUT), "]");
  return text;
}

int tile_infrastructure_bits(const tile *ptile)
{
  // The mask covers the seven works that infrastructure_text lists; rivers, huts, resources,
  // pollution and fallout are outside it.
  return ptile->special & S_INFRASTRUCTURE_MASK;
}

int infrastructure_prerequisites(int bits)
{
  int prerequisites = S_NO_SPECIAL;
  if (bits & S_RAILROAD) {
    prerequisites |= S_ROAD;
  }
  if (bits & S_FARMLAND) {
    prerequisites |= S_IRRIGATION;
  }
  return prerequisites;
}

int pillage_target_preferred(int bits)
{
  // Farmland stands before irrigation and railroad before road, so a work goes before the one that
  // infrastructure_prerequisites names as its base.
  static const int order[] = {S_FARMLAND, S_IRRIGATION, S_MINE, S_FORTRESS,
                              S_AIRBASE, S_RAILROAD, S_ROAD};
  for (int bit : order) {
    if (bits & bit) {
      return bit;
    }
  }
  return S_NO_SPECIAL;
}

namespace {

// A square's output by its terrain: with Special1 first, then Special2.
int output_by_special(const tile *ptile, int plain, int with_1, int with_2)
{
  // If a square has both specials, the first decides and the second adds nothing.
  if (has_special(ptile, S_SPECIAL_1)) {
    return with_1;
  }
  return has_special(ptile, S_SPECIAL_2) ? with_2 : plain;
}

}  // namespace

int terrain_food_base(const tile *ptile)
{
  // Indexed without a range check: the terrain must be 0..T_VOID. The blank square reads the zero
  // entry and yields 0.
  const tile_type *type = &tile_types[ptile->terrain];
  return output_by_special(ptile, type->food, type->food_special_1, type->food_special_2);
}

int terrain_shield_base(const tile *ptile)
{
  const tile_type *type = &tile_types[ptile->terrain];
  return output_by_special(ptile, type->shield, type->shield_special_1,
                           type->shield_special_2);
}

int terrain_trade_base(const tile *ptile)
{
  const tile_type *type = &tile_types[ptile->terrain];
  return output_by_special(ptile, type->trade, type->trade_special_1, type->trade_special_2);
}

int terrain_road_time_at(int x, int y)
{
  return tile_types[map_get_terrain(x, y)].road_time;
}

int terrain_irrigation_time_at(int x, int y)
{
  return tile_types[map_get_terrain(x, y)].irrigation_time;
}

int terrain_mine_time_at(int x, int y)
{
  return tile_types[map_get_terrain(x, y)].mining_time;
}

int terrain_transform_time_at(int x, int y)
{
  return tile_types[map_get_terrain(x, y)].transform_time;
}

int tile_step_cost(const unit *punit, const tile *tile1, const tile *tile2,
                   int x1, int y1, int x2, int y2)
{
  // Units that are not land units pay a full move whatever the terrain. A null unit is costed like
  // an ordinary land unit.
  if (punit && !unit_type_is_land(punit->type)) {
    return SINGLE_MOVE;
  }
  // IgTer makes the step cost 1 third, but with rail on both squares the free rail step below is
  // still better.
  if (punit && unit_type_has_flag(punit->type, F_IGTER)
      && (tile1->special & tile2->special & S_RAILROAD) == 0) {
    return 1;
  }
  // Columns are compared after wrapping, so x = -1 and x = 79 on a map 80 wide are the same
  // column.
  bool straight = y1 == y2 || map_wrap_x(x1) == map_wrap_x(x2);
  // The terrain cost is not capped here, unlike in the stored costs, and ocean is treated as any
  // other terrain.
  return land_step_cost(terrain_rules.river_move_mode, tile1->terrain, tile1->special,
                        tile2, straight,
                        SINGLE_MOVE * tile_types[tile2->terrain].movement_cost);
}

int unit_step_cost_to(const unit *punit, int x, int y)
{
  return tile_step_cost(punit, map_tile_at(punit->x, punit->y), map_tile_at(x, y),
                        punit->x, punit->y, x, y);
}

void tile_recompute_step_costs(int x, int y)
{
  if (!map_row_valid(y)) {
    return;
  }
  step_costs_changes++;
  const step_rules rules = step_rules_current();
  tile *ptile = map_tile_at(x, y);
  // A stored cost depends only on the two squares of the step, so a change to one square touches
  // these 16 values: eight steps out and eight in.
  for (int dir = 0; dir < 8; dir++) {
    // Off the map the neighbour is blank_tile, whose costs stay blocked.
    tile *other = map_tile_at(x + DIR_DX[dir], y + DIR_DY[dir]);
    bool straight = direction_is_straight(dir);
    ptile->move_cost[dir] = stored_step_cost(rules, ptile, other, straight);
    // The same step taken backwards: direction 0 out of this square is direction 7 out of the
    // neighbour.
    other->move_cost[direction_opposite(dir)] = stored_step_cost(rules, other, ptile, straight);
  }
}

// Fills the costs of the whole map in one pass. The squares, tile_types and terrain_rules must be
// ready, because the rule values are read once at the start.
void map_compute_step_costs()
{
  step_costs_changes++;
  memset(blank_tile.move_cost, MOVE_COST_BLOCKED, sizeof(blank_tile.move_cost));
  const step_rules rules = step_rules_current();
  const int xsize = map.xsize;
  const int ysize = map.ysize;
  for (int y = 0; y < ysize; y++) {
    tile *row = &map.tiles[y * xsize];
    const tile *up = y > 0 ? row - xsize : nullptr;
    const tile *down = y + 1 < ysize ? row + xsize : nullptr;
    for (int x = 0; x < xsize; x++) {
      tile_store_step_costs(rules, row, up, down, x, xsize);
    }
  }
}

void tile_apply_irrigation(int x, int y)
{
  tile *ptile = tile_clipped(x, &y);
  int result = tile_types[ptile->terrain].irrigation_result;
  // A result equal to the own terrain means the square can be irrigated: the first time gives
  // irrigation, the second farmland. Another valid result converts the terrain instead.
  if (result == ptile->terrain) {
    ptile->special |= has_special(ptile, S_IRRIGATION) ? S_FARMLAND : S_IRRIGATION;
  } else if (terrain_result_valid(result)) {
    tile_change_terrain(x, y, result);
  }
  // A mine and irrigation do not stay together, so the mine goes whichever branch ran.
  ptile->special &= ~S_MINE;
}

void tile_apply_mine(int x, int y)
{
  tile *ptile = tile_clipped(x, &y);
  int result = tile_types[ptile->terrain].mining_result;
  if (result == ptile->terrain) {
    ptile->special |= S_MINE;
  } else if (terrain_result_valid(result)) {
    tile_change_terrain(x, y, result);
  }
  // Farmland is removed along with irrigation, since it builds on it.
  ptile->special &= ~(S_FARMLAND | S_IRRIGATION);
}

void tile_apply_transform(int x, int y)
{
  tile *ptile = tile_clipped(x, &y);
  int result = tile_types[ptile->terrain].transform_result;
  if (!terrain_result_valid(result)) {
    return;
  }
  tile_change_terrain(x, y, result);
  const tile_type *type = &tile_types[result];
  // A mine survives only where the new terrain can itself be mined, that is, where its mining
  // result is itself. Irrigation and farmland follow the same rule below.
  if (type->mining_result != result) {
    ptile->special &= ~S_MINE;
  }
  if (type->irrigation_result != result) {
    ptile->special &= ~(S_FARMLAND | S_IRRIGATION);
  }
}

bool terrain_adjacent(int x, int y, int terrain)
{
  return terrain_adjacent_count(x, y, terrain) > 0;
}

bool terrain_absent_around(int x, int y, int terrain)
{
  return terrain_adjacent_count(x, y, terrain) == 0;
}

int terrain_adjacent_count(int x, int y, int terrain)
{
  return neighbours_matching(x, y, [terrain](const tile *t) { return t->terrain == terrain; });
}

bool special_adjacent(int x, int y, int bits)
{
  return special_adjacent_count(x, y, bits) > 0;
}

int special_adjacent_count(int x, int y, int bits)
{
  return neighbours_matching(x, y, [bits](const tile *t) { return has_special(t, bits); });
}

bool land_adjacent(int x, int y)
{
  // Counts what is not ocean, so neighbours off the map pass as land: on the top row at most five
  // can be ocean and the answer is true.
  return terrain_adjacent_count(x, y, T_OCEAN) < 8;
}

bool tile_on_coast(int x, int y)
{
  // Only the four sides count; ocean that touches just a corner does not make a coast.
  static const int sides[] = {DIR8_NORTH, DIR8_WEST, DIR8_EAST, DIR8_SOUTH};
  for (int dir : sides) {
    if (map_get_terrain(x + DIR_DX[dir], y + DIR_DY[dir]) == T_OCEAN) {
      return true;
    }
  }
  return false;
}

bool water_beside_tile(int x, int y)
{
  // Irrigation counts as water here, on the square itself or on one of its four sides, but not
  // diagonally.
  if (tile_has_water(map_tile_at(x, y), S_IRRIGATION)) {
    return true;
  }
  static const int sides[] = {DIR8_NORTH, DIR8_WEST, DIR8_EAST, DIR8_SOUTH};
  for (int dir : sides) {
    if (tile_has_water(map_tile_at(x + DIR_DX[dir], y + DIR_DY[dir]), S_IRRIGATION)) {
      return true;
    }
  }
  return false;
}

bool water_within_one(int x, int y)
{
  // Covers the square and all eight neighbours, corners included, but irrigation does not count as
  // water.
  return block_has(x, y, -1, 1, false,
                   [](const tile *t) { return tile_has_water(t, S_NO_SPECIAL); });
}

bool hut_within_three(int x, int y)
{
  return special_block_has(x, y, 3, S_HUT);
}

bool area_is_flat(int x, int y)
{
  // The block runs from -3 to 2 both ways, 36 squares in all. Rows off the map read as T_VOID and
  // fail, so on a map of 50 rows y must be 3 to 47.
  for (int dy = -3; dy <= 2; dy++) {
    for (int dx = -3; dx <= 2; dx++) {
      int terrain = map_get_terrain(x + dx, y + dy);
      if (terrain != T_GRASSLAND && terrain != T_PLAINS) {
        return false;
      }
    }
  }
  return true;
}

bool resource_in_box(int x, int y)
{
  return special_in_box(x, y, S_SPECIAL_1 | S_SPECIAL_2);
}

bool special_in_box(int x, int y, int bits)
{
  return special_block_has(x, y, 1, bits);
}

bool land_in_city_box(int x, int y)
{
  // Tests the 21 squares of the 5 x 5 block without its corners. Squares off the map are not ocean
  // and so count as land.
  return block_has(x, y, -2, 2, true, [](const tile *t) { return !is_ocean_tile(t); });
}

bool start_site_unfit(int x, int y, int n, int dist)
{
  const tile *ptile = map_tile_at(x, y);
  if (ptile->terrain != T_GRASSLAND && ptile->terrain != T_PLAINS
      && ptile->terrain != T_RIVER) {
    return true;
  }
  // Continent numbers up to 2 are refused, and so is the -1 of a row off the map.
  if (has_special(ptile, S_HUT) || tile_continent_at(x, y) <= 2) {
    return true;
  }
  // Keeps the loop within start_positions, which has 63 entries.
  if (n > MAX_START_POSITIONS) {
    n = MAX_START_POSITIONS;
  }
  for (int i = 0; i < n; i++) {
    const map_position &start = map.start_positions[i];
    // Earlier starts matter only on the same continent. The distance is the larger of the column
    // and row differences, and exactly `dist` is enough: with dist 10, a start 10 away is
    // accepted.
    if (tiles_share_continent(x, y, start.x, start.y)
        && map_step_dist(x, y, start.x, start.y) < dist) {
      return true;
    }
  }
  return false;
}

int start_site_value(int x, int y)
{
  // Per terrain: the value with any special, the value without.
  static const int values[T_LAST + 1][2] = {
    {1, 0}, {3, 1}, {5, 3}, {4, 2}, {4, 2}, {3, 0}, {3, 0},
    {3, 1}, {4, 2}, {4, 3}, {3, 0}, {1, 0}, {1, 0},
  };
  const tile *ptile = map_tile_at(x, y);
  int terrain = ptile->terrain >= 0 && ptile->terrain <= T_VOID ? ptile->terrain : T_VOID;
  // Any special bit selects the first column, a road as much as a resource: forest gives 5 with
  // one and 3 without.
  return values[terrain][ptile->special != S_NO_SPECIAL ? 0 : 1];
}
