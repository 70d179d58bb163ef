// The map record and its tiles: coordinates (x wraps east-west, y does not),
// tile accessors and setters, distances, step costs, terrain work and the
// neighbourhood tests. The terrain type table and the terrain rules live
// here too.
#pragma once

#include <cstdint>

#include "genlist.h"

struct city;
struct sprite;
struct unit;

// Terrain numbers the rules fix; the terrain ruleset defines exactly these.
enum terrain_number {
  T_ARCTIC = 0,
  T_DESERT = 1,
  T_FOREST = 2,
  T_GRASSLAND = 3,
  T_HILLS = 4,
  T_JUNGLE = 5,
  T_MOUNTAINS = 6,
  T_OCEAN = 7,
  T_PLAINS = 8,
  T_RIVER = 9,
  T_SWAMP = 10,
  T_TUNDRA = 11,
  T_LAST = 12,
};
constexpr int T_VOID = 12;      // no terrain: the blank square
constexpr int T_NO_RESULT = 13; // terrain work that changes nothing

enum tile_special {
  S_NO_SPECIAL = 0,
  S_SPECIAL_1 = 0x1,
  S_ROAD = 0x2,
  S_IRRIGATION = 0x4,
  S_RAILROAD = 0x8,
  S_MINE = 0x10,
  S_POLLUTION = 0x20,
  S_HUT = 0x40,
  S_FORTRESS = 0x80,
  S_SPECIAL_2 = 0x100,
  S_RIVER = 0x200,
  S_FARMLAND = 0x400,
  S_AIRBASE = 0x800,
  S_FALLOUT = 0x1000,
};
constexpr int S_NUM_BITS = 13;
constexpr int S_INFRASTRUCTURE_MASK = 0xc9e;
extern const char *const special_names[S_NUM_BITS];

// Directions 0..7; the opposite of d is 7 - d.
enum direction8 {
  DIR8_NORTHWEST = 0,
  DIR8_NORTH = 1,
  DIR8_NORTHEAST = 2,
  DIR8_WEST = 3,
  DIR8_EAST = 4,
  DIR8_SOUTHWEST = 5,
  DIR8_SOUTH = 6,
  DIR8_SOUTHEAST = 7,
};
inline constexpr int DIR_DX[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
inline constexpr int DIR_DY[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
inline constexpr int direction_opposite(int dir) { return 7 - dir; }

// Costs are counted in thirds of a move.
constexpr int SINGLE_MOVE = 3;
constexpr int MOVE_COST_BLOCKED = 72; // stored: no step this way
constexpr int MOVE_COST_SEA = -3;     // stored: a step by sea

constexpr int MAX_START_POSITIONS = 63;

// The bounds of the map size settings; a saved game is held to them too.
constexpr int MAP_MIN_XSIZE = 40;
constexpr int MAP_MAX_XSIZE = 200;
constexpr int MAP_MIN_YSIZE = 25;
constexpr int MAP_MAX_YSIZE = 100;

// One square. The fields read by the step costs and most rules come first,
// so that they share a cache line; the unit list sits last.
struct tile {
  int terrain;           // 0..11, or T_VOID
  int special;           // bits of tile_special
  int8_t move_cost[8];   // stored cost of a step in each direction
  int16_t continent;
  uint32_t known;        // bit p: player p knows the square
  uint32_t border_sent;  // bit p: sent to p as an unknown border square
  uint32_t assigned;     // bit p: claimed by p's automatic settlers
  struct city *city;     // the city on the square, or none
  struct city *worked;   // the city whose citizen works it, or none
  genlist units;
};

struct map_position {
  int x;
  int y;
};

struct map_record {
  int xsize;
  int ysize;
  int seed;
  int riches;
  int is_earth;
  int huts;
  int landpercent;
  int grasssize;
  int swampsize;
  int deserts;
  int mountains;
  int riverlength;
  int forestsize;
  int generator;
  int num_start_positions;
  int start_positions_fixed;
  int specials_placed;
  int num_continents;
  tile *tiles; // xsize * ysize squares in rows, or none
  map_position start_positions[MAX_START_POSITIONS];
};

extern map_record map;
// What every reader gets for a square whose row lies off the map.
extern tile blank_tile;

struct special_graphic {
  char graphic[32];
  char graphic_alt[32];
  sprite *sprite_ref;
};

struct tile_type {
  char terrain_name[32];
  char terrain_name_orig[32];
  char graphic[32];
  char graphic_alt[32];
  sprite *sprites[16];
  int movement_cost; // whole moves
  int defense_bonus;
  int food;
  int shield;
  int trade;
  char special_1_name[32];
  char special_1_name_orig[32];
  int food_special_1;
  int shield_special_1;
  int trade_special_1;
  char special_2_name[32];
  char special_2_name_orig[32];
  int food_special_2;
  int shield_special_2;
  int trade_special_2;
  special_graphic special[2];
  int road_trade_incr;
  int road_time;
  int irrigation_result; // own terrain: possible; T_NO_RESULT: none
  int irrigation_food_incr;
  int irrigation_time;
  int mining_result;
  int mining_shield_incr;
  int mining_time;
  int transform_result;
  int transform_time;
  char *helptext;
};

// Entries 0..11 come from the terrain ruleset; the entry at T_VOID stays
// zero, so that a reader of the blank square reads defined values.
extern tile_type tile_types[T_LAST + 1];

struct terrain_rules_record {
  int river_style;
  int may_road;
  int may_irrigate;
  int may_mine;
  int may_transform;
  int ocean_reclaim_requirement;
  int land_channel_requirement;
  int river_move_mode;
  int river_defense_bonus;
  int river_trade_incr;
  char *river_help_text;
  int fortress_defense_bonus;
  int road_superhighway_trade_bonus;
  int rail_food_bonus;
  int rail_shield_bonus;
  int rail_trade_bonus;
  int farmland_supermarket_food_bonus;
  int pollution_food_penalty;
  int pollution_shield_penalty;
  int pollution_trade_penalty;
  int fallout_food_penalty;
  int fallout_shield_penalty;
  int fallout_trade_penalty;
};

extern terrain_rules_record terrain_rules;

// Coordinates. Callers keep x within one map width of the map; an x further
// out is still brought onto the map (slowly) rather than read out of bounds.
int map_wrap_x_far(int x);
inline int map_wrap_x(int x)
{
  if (x < 0) {
    x += map.xsize;
  } else if (x >= map.xsize) {
    x -= map.xsize;
  }
  if (static_cast<unsigned>(x) >= static_cast<unsigned>(map.xsize)) [[unlikely]] {
    x = map_wrap_x_far(x);
  }
  return x;
}
inline bool map_row_valid(int y)
{
  return y >= 0 && y < map.ysize;
}
inline int map_clip_y(int y)
{
  return y < 0 ? 0 : (y >= map.ysize ? map.ysize - 1 : y);
}
inline tile *map_tile_at(int x, int y)
{
  if (!map_row_valid(y)) {
    return &blank_tile;
  }
  return &map.tiles[y * map.xsize + map_wrap_x(x)];
}
inline int map_get_terrain(int x, int y)
{
  return map_tile_at(x, y)->terrain;
}
// The shorter way between two columns around the wrap seam.
inline int map_wrapped_dx(int x1, int x2)
{
  int d = map_wrap_x(x1) - map_wrap_x(x2);
  if (d < 0) {
    d += map.xsize;
  }
  int other = map.xsize - d;
  return d < other ? d : other;
}
inline int map_manhattan_dist(int x1, int y1, int x2, int y2)
{
  int dy = y1 > y2 ? y1 - y2 : y2 - y1;
  return dy + map_wrapped_dx(x1, x2);
}
inline int map_step_dist(int x1, int y1, int x2, int y2)
{
  int dx = map_wrapped_dx(x1, x2);
  int dy = y1 > y2 ? y1 - y2 : y2 - y1;
  return dx > dy ? dx : dy;
}
inline int map_sq_dist(int x1, int y1, int x2, int y2)
{
  int dx = map_wrapped_dx(x1, x2);
  int dy = y1 - y2;
  return dx * dx + dy * dy;
}

void map_set_defaults();
void map_allocate();
bool map_has_no_tiles();
bool map_wrap_pos(int *x, int *y);
bool map_same_tile(int x1, int y1, int x2, int y2);
bool tiles_adjacent_or_same(int x1, int y1, int x2, int y2);

// Tile readers (off the map: the blank values) and setters (y clipped).
int tile_specials_at(int x, int y);
int tile_continent_at(int x, int y);
bool tiles_share_continent(int x1, int y1, int x2, int y2);
struct city *tile_city_at(int x, int y);
uint32_t tile_known_mask(int x, int y);
void tile_set_terrain(int x, int y, int terrain);
void tile_set_city(int x, int y, struct city *pcity);
void tile_set_continent(int x, int y, int continent);
void tile_add_specials(int x, int y, int bits);
void tile_remove_specials(int x, int y, int bits);
void tile_set_blank(tile *ptile);

// Terrain types and specials.
tile_type *terrain_type_at(int terrain);
int terrain_by_name(const char *name);
const char *terrain_name_of(int terrain);
int special_by_name(const char *name);
const char *special_name_of(int bits);
const char *infrastructure_text(int bits);
const char *tile_info_text(int x, int y);
int tile_infrastructure_bits(const tile *ptile);
int infrastructure_prerequisites(int bits);
int pillage_target_preferred(int bits);
int terrain_food_base(const tile *ptile);
int terrain_shield_base(const tile *ptile);
int terrain_trade_base(const tile *ptile);
int terrain_road_time_at(int x, int y);
int terrain_irrigation_time_at(int x, int y);
int terrain_mine_time_at(int x, int y);
int terrain_transform_time_at(int x, int y);

// Step costs.
int tile_step_cost(const unit *punit, const tile *tile1, const tile *tile2,
                   int x1, int y1, int x2, int y2);
int unit_step_cost_to(const unit *punit, int x, int y);
void tile_recompute_step_costs(int x, int y);
void map_compute_step_costs();
// Counts the changes of the stored step costs (and the maps made), so that
// a table computed from them can tell whether it still holds.
unsigned map_step_costs_changes();

// Finished terrain work.
void tile_apply_irrigation(int x, int y);
void tile_apply_mine(int x, int y);
void tile_apply_transform(int x, int y);

// Neighbourhood tests; a neighbour off the map reads as T_VOID without
// specials.
bool terrain_adjacent(int x, int y, int terrain);
bool terrain_absent_around(int x, int y, int terrain);
int terrain_adjacent_count(int x, int y, int terrain);
bool special_adjacent(int x, int y, int bits);
int special_adjacent_count(int x, int y, int bits);
bool land_adjacent(int x, int y);
bool tile_on_coast(int x, int y);
bool water_beside_tile(int x, int y);
bool water_within_one(int x, int y);
bool hut_within_three(int x, int y);
bool area_is_flat(int x, int y);
bool resource_in_box(int x, int y);
bool special_in_box(int x, int y, int bits);
bool land_in_city_box(int x, int y);
bool start_site_unfit(int x, int y, int n, int dist);
int start_site_value(int x, int y);
