#include "gotohand.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "city.h"
#include "combat.h"
#include "game.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "packets.h"
#include "packets_generic.h"
#include "player.h"
#include "rand.h"
#include "ruleset.h"
#include "settlers.h"
#include "unit.h"
#include "unithand.h"
#include "unitmove.h"
#include "unittools.h"
#include "unittype.h"

warmap_record warmap;
std::vector<refuel_point> refuel_points;

namespace {

// The ordinary horizon of a warmap, and the shorter one of a settler that
// moves once a turn (about twelve plain moves).
constexpr int WARMAP_MAXCOST = 74;
constexpr int WARMAP_MAXCOST_SLOW_SETTLER = 37;
// What a step into a square the human player has never seen costs.
constexpr int UNKNOWN_STEP_COST = 15;
// A boat's last step onto land beside enemies that would stop its
// passenger there.
constexpr int ZOC_LANDING_COST = 60;
constexpr int TRIREME_OPEN_SEA_COST = 7;
constexpr unsigned CARDINAL_DIRECTIONS =
    1u << DIR8_NORTH | 1u << DIR8_WEST | 1u << DIR8_EAST | 1u << DIR8_SOUTH;

bool direction_is_cardinal(int dir)
{
  return CARDINAL_DIRECTIONS >> dir & 1u;
}

// The directions a search under the restriction may take.
unsigned restriction_directions(int restriction)
{
  return restriction == GOTO_MOVE_CARDINAL_ONLY ? CARDINAL_DIRECTIONS : 0xffu;
}

// The tables' storage behind warmap's column pointers, and the search
// marks of the path search (bit 7 - d: reached by a step in direction d).
enum warmap_table { TABLE_COST, TABLE_SEACOST, TABLE_VECTOR, TABLE_COUNT };
struct warmap_storage {
  std::vector<unsigned char> cells[TABLE_COUNT];
  std::vector<unsigned char *> columns[TABLE_COUNT];
  std::vector<unsigned char> search_marks;
} storage;

void table_fill(int table, unsigned char value)
{
  std::fill(storage.cells[table].begin(), storage.cells[table].end(), value);
}

unsigned char &search_mark(int x, int y)
{
  return storage.search_marks[static_cast<size_t>(x) * warmap.ysize + y];
}

// What a warmap search reads besides the squares' stored step costs: its
// table, origin and horizon and, for a unit's land search, the unit's
// move rate and terrain flag and its owner's units at sea (the boats that
// would carry it on). A copy of the table made under the same key and the
// same count of step-cost changes is the table the search would make
// again: the units of a stack search from one square one after another,
// a player's boats and cities from the same ports.
struct search_key {
  int table = -1;
  uint32_t origin = 0;
  int maxcost = 0;
  int owner = -1;  // -1: a search that no unit's boats enter
  int move_rate = 0;
  bool igter = false;
  std::vector<uint32_t> at_sea;  // square and type of each owner's unit at sea
};

bool search_keys_equal(const search_key &a, const search_key &b)
{
  return a.table == b.table && a.origin == b.origin && a.maxcost == b.maxcost
         && a.owner == b.owner && a.move_rate == b.move_rate && a.igter == b.igter
         && a.at_sea == b.at_sea;
}

struct table_copy {
  search_key key;
  unsigned step_costs = 0;
  unsigned last_use = 0;
  std::vector<unsigned char> costs;  // as the table's storage
};
// At most this many copies, and at most this many bytes of them.
constexpr size_t TABLE_COPIES = 32;
constexpr size_t TABLE_COPY_BYTES = 4u << 20;
struct table_copies_record {
  std::vector<table_copy> copies;
  unsigned uses = 0;
  search_key wanted;  // the key being searched for, kept to reuse its room
} table_copies;

void table_copies_forget()
{
  table_copies.copies.clear();
}

// Fills the key's table from its copy; false when none holds.
bool table_from_copy(const search_key &key)
{
  table_copies.uses++;
  std::vector<unsigned char> &cells = storage.cells[key.table];
  for (table_copy &copy : table_copies.copies) {
    if (copy.step_costs == map_step_costs_changes() && copy.costs.size() == cells.size()
        && search_keys_equal(copy.key, key)) {
      cells = copy.costs;
      copy.last_use = table_copies.uses;
      return true;
    }
  }
  return false;
}

// Keeps the table just searched under its key, in place of the copy least
// recently used once there are as many as may be.
void table_keep(const search_key &key)
{
  const std::vector<unsigned char> &cells = storage.cells[key.table];
  size_t most = std::clamp<size_t>(TABLE_COPY_BYTES / std::max<size_t>(cells.size(), 1), 1,
                                   TABLE_COPIES);
  std::vector<table_copy> &copies = table_copies.copies;
  if (copies.size() < most) {
    copies.emplace_back();
  }
  table_copy *oldest = &copies.front();
  for (table_copy &copy : copies) {
    if (copy.last_use < oldest->last_use) {
      oldest = &copy;
    }
  }
  oldest->key = key;
  oldest->step_costs = map_step_costs_changes();
  oldest->last_use = table_copies.uses;
  oldest->costs = cells;
}

void warmap_tables_ensure()
{
  if (warmap.cost && warmap.xsize == map.xsize && warmap.ysize == map.ysize) {
    return;
  }
  size_t count = static_cast<size_t>(map.xsize) * map.ysize;
  unsigned char ***tables[TABLE_COUNT] = {&warmap.cost, &warmap.seacost, &warmap.vector};
  for (int t = 0; t < TABLE_COUNT; t++) {
    storage.cells[t].assign(count, WARMAP_UNREACHED);
    storage.columns[t].resize(map.xsize);
    for (int x = 0; x < map.xsize; x++) {
      storage.columns[t][x] = storage.cells[t].data() + static_cast<size_t>(x) * map.ysize;
    }
    *tables[t] = storage.columns[t].data();
  }
  storage.search_marks.assign(count, 0);
  table_copies_forget();
  warmap.xsize = map.xsize;
  warmap.ysize = map.ysize;
  warmap_cache_clear();
}

// The work queue: first in, first out, growing by doubling whenever it is
// full, so that a search on any map finishes. Entries are packed squares.
struct warqueue_record {
  std::vector<uint32_t> ring = std::vector<uint32_t>(WARQUEUE_DIM);
  unsigned read = 0;
  unsigned write = 0;
  unsigned high_water = 0;
} warqueue;

void warqueue_clear()
{
  warqueue.read = warqueue.write = 0;
}

void warqueue_grow()
{
  size_t size = warqueue.ring.size();
  std::vector<uint32_t> larger(size * 2);
  for (unsigned i = warqueue.read; i != warqueue.write; i++) {
    larger[i - warqueue.read] = warqueue.ring[i & (size - 1)];
  }
  warqueue.write -= warqueue.read;
  warqueue.read = 0;
  warqueue.ring.swap(larger);
}

uint32_t square_pack(int x, int y)
{
  return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16;
}

void warqueue_push(int x, int y)
{
  unsigned waiting = warqueue.write - warqueue.read;
  if (waiting == warqueue.ring.size()) {
    warqueue_grow();
  }
  warqueue.ring[warqueue.write++ & (warqueue.ring.size() - 1)] = square_pack(x, y);
  warqueue.high_water = std::max(warqueue.high_water, waiting + 1);
}

void square_unpack(uint32_t entry, int *x, int *y)
{
  *x = static_cast<int>(entry & 0xffffu);
  *y = static_cast<int>(entry >> 16);
}

bool warqueue_pop(int *x, int *y)
{
  if (warqueue.read == warqueue.write) {
    return false;
  }
  square_unpack(warqueue.ring[warqueue.read++ & (warqueue.ring.size() - 1)], x, y);
  return true;
}

// The warmap's queue: squares by the cost they were reached at. Taking the
// cheapest first expands every square once; the buckets keep their room
// from one warmap to the next.
struct warbuckets_record {
  std::vector<uint32_t> by_cost[WARMAP_UNREACHED];
  unsigned waiting = 0;
} warbuckets;

void warbuckets_clear()
{
  for (std::vector<uint32_t> &bucket : warbuckets.by_cost) {
    bucket.clear();
  }
  warbuckets.waiting = 0;
}

void warbuckets_push(int cost, int x, int y)
{
  warbuckets.by_cost[cost].push_back(square_pack(x, y));
  warqueue.high_water = std::max(warqueue.high_water, ++warbuckets.waiting);
}

// The neighbour of (x, y) in direction dir; false for a row off the map.
bool neighbour_at(int x, int y, int dir, int *nx, int *ny)
{
  *ny = y + DIR_DY[dir];
  if (!map_row_valid(*ny)) {
    return false;
  }
  *nx = map_wrap_x(x + DIR_DX[dir]);
  return true;
}

int sign(int value)
{
  return (value > 0) - (value < 0);
}

// +1 when x2 lies east of x1 by less than half the map's width, -1 when it
// lies west (or exactly opposite), 0 in the same column.
int wrapped_sign_x(int x1, int x2)
{
  int dx = map_wrap_x(x2) - map_wrap_x(x1);
  if (dx < 0) {
    dx += map.xsize;
  }
  if (dx == 0) {
    return 0;
  }
  return 2 * dx < map.xsize ? 1 : -1;
}

bool tile_is_ocean(const tile *ptile)
{
  return ptile->terrain == T_OCEAN;
}

// Whether a neighbour of (x, y) on the map is land; rows off the map are
// no land.
bool land_beside(int x, int y)
{
  for (int dir = 0; dir < 8; dir++) {
    int nx;
    int ny;
    if (neighbour_at(x, y, dir, &nx, &ny) && !tile_is_ocean(map_tile_at(nx, ny))) {
      return true;
    }
  }
  return false;
}

const char *type_name(const unit *punit)
{
  return unit_type_at(punit->type)->name;
}

unsigned char **table_of_move_type(int move_type)
{
  return move_type == SEA_MOVING ? warmap.seacost : warmap.cost;
}

// The step cost of the land warmap from t to its neighbour n in
// direction dir; -1 when the step is not taken.
int land_warmap_step(const unit *punit, const player *owner, bool igter, int move_rate,
                     const tile *t, const tile *n, int nx, int ny, int dir)
{
  if (tile_is_ocean(n)) {
    // Only an own boat standing there carries a land unit on; most of the
    // sea holds no unit, so the count is asked before the units are.
    if (!punit || genlist_count(&n->units) == 0
        || player_land_transport_room(owner, nx, ny) < 1) {
      return -1;
    }
    return SINGLE_MOVE;
  }
  if (tile_is_ocean(t)) {
    return SINGLE_MOVE;
  }
  int stored = t->move_cost[dir];
  if (igter) {
    return stored == 0 ? 0 : SINGLE_MOVE;
  }
  if (punit) {
    return std::min(stored, move_rate);
  }
  // A city's warmap has no unit to ask: the two ways' costs are averaged,
  // the odd third rounded up when the way out is the dearer.
  int back = n->move_cost[direction_opposite(dir)];
  return stored > back ? (stored + back + 1) / 2 : (stored + back) / 2;
}

}  // namespace

void warmap_cache_clear()
{
  warmap.cached_city_id = 0;
  warmap.cached_unit_id = 0;
}

unsigned warqueue_high_water()
{
  return warqueue.high_water;
}

void warqueue_high_water_reset()
{
  warqueue.high_water = 0;
}

void init_warmap(int x, int y, int move_type)
{
  warmap_tables_ensure();
  int table;
  switch (move_type) {
  case LAND_MOVING:
  case HELI_MOVING:
  case AIR_MOVING:
    table = TABLE_COST;
    break;
  case SEA_MOVING:
    table = TABLE_SEACOST;
    break;
  default:
    log_message(LOG_FATAL, "Bad move_type in init_warmap().");
    return;
  }
  table_fill(table, WARMAP_UNREACHED);
  storage.columns[table][map_wrap_x(x)][map_clip_y(y)] = 0;
}

void warmap_clear_vectors(int x, int y, int move_type)
{
  switch (move_type) {
  case LAND_MOVING:
  case HELI_MOVING:
  case AIR_MOVING:
    init_warmap(x, y, LAND_MOVING);
    break;
  case SEA_MOVING:
    init_warmap(x, y, SEA_MOVING);
    break;
  default:
    init_warmap(x, y, move_type);
    break;
  }
  table_fill(TABLE_VECTOR, 0);
}

void really_generate_warmap(city *pcity, unit *punit, int move_type)
{
  if (move_type != LAND_MOVING && move_type != SEA_MOVING) {
    log_message(LOG_FATAL, "Bad/unimplemented move_type in really_generate_warmap().");
    fatal_exit();
  }
  int ox = pcity ? pcity->x : punit->x;
  int oy = pcity ? pcity->y : punit->y;
  const player *owner = pcity ? city_owner_player(pcity) : unit_owner_player(punit);
  int move_rate = punit ? unit_type_at(punit->type)->move_rate : 0;
  int maxcost = WARMAP_MAXCOST;
  if (punit && unit_has_flag(punit, F_SETTLERS) && move_rate == SINGLE_MOVE) {
    maxcost = WARMAP_MAXCOST_SLOW_SETTLER;
  }
  bool igter = punit && unit_has_flag(punit, F_IGTER);

  warmap_tables_ensure();
  search_key &key = table_copies.wanted;
  key.table = move_type == SEA_MOVING ? TABLE_SEACOST : TABLE_COST;
  key.origin = square_pack(map_wrap_x(ox), map_clip_y(oy));
  key.maxcost = maxcost;
  bool boats_carry = move_type == LAND_MOVING && punit;
  key.owner = boats_carry ? owner->player_no : -1;
  key.move_rate = boats_carry ? move_rate : 0;
  key.igter = boats_carry && igter;
  key.at_sea.clear();
  if (boats_carry) {
    for (const unit *other : genlist_items<unit>(const_cast<genlist *>(&owner->units))) {
      if (tile_is_ocean(map_tile_at(other->x, other->y))) {
        key.at_sea.push_back(square_pack(other->x, other->y));
        key.at_sea.push_back(static_cast<uint32_t>(other->type));
      }
    }
  }
  if (table_from_copy(key)) {
    return;
  }
  init_warmap(ox, oy, move_type);
  unsigned char **table = table_of_move_type(move_type);
  warbuckets_clear();
  warbuckets_push(0, map_wrap_x(ox), oy);
  unsigned pops = 0;
  int x;
  int y;
  for (int cost = 0; cost < maxcost; cost++) {
    // A step of cost 0 adds to the bucket being read: it is read by index.
    std::vector<uint32_t> &bucket = warbuckets.by_cost[cost];
    for (size_t i = 0; i < bucket.size(); i++) {
      square_unpack(bucket[i], &x, &y);
      warbuckets.waiting--;
      if (table[x][y] != cost) {
        continue;  // reached more cheaply since it was queued
      }
      pops++;
      const tile *t = map_tile_at(x, y);
      for (int dir = 0; dir < 8; dir++) {
        int nx;
        int ny;
        if (!neighbour_at(x, y, dir, &nx, &ny)) {
          continue;
        }
        unsigned char &there = table[nx][ny];
        if (cost >= there) {
          continue;
        }
        int next;
        bool onward = true;
        if (move_type == LAND_MOVING) {
          int c = land_warmap_step(punit, owner, igter, move_rate, t, map_tile_at(nx, ny), nx,
                                   ny, dir);
          if (c < 0) {
            continue;
          }
          next = cost + c;
        } else {
          next = cost + SINGLE_MOVE;
          // The coast gets its cost; the search goes on only by sea.
          onward = t->move_cost[dir] == MOVE_COST_SEA;
        }
        if (next < there && next < maxcost) {
          there = static_cast<unsigned char>(next);
          if (onward) {
            warbuckets_push(next, nx, ny);
          }
        }
      }
    }
  }
  if (pops > WARQUEUE_DIM) {
    log_message(LOG_VERBOSE, "Warning: %u nodes in map #%d for (%d, %d)", pops, move_type, ox,
                oy);
  }
  table_keep(key);
}

void warmap_build(city *pcity, unit *punit)
{
  warmap_tables_ensure();
  if (punit) {
    if (pcity && pcity->id == warmap.cached_city_id) {
      return;
    }
    if (punit->id == warmap.cached_unit_id && warmap.cost[punit->x][punit->y] == 0) {
      return;
    }
  }
  warmap.cached_city_id = pcity ? pcity->id : 0;
  warmap.cached_unit_id = punit ? punit->id : 0;
  if (punit) {
    bool sea = unit_is_sea(punit);
    init_warmap(punit->x, punit->y, sea ? LAND_MOVING : SEA_MOVING);
    really_generate_warmap(nullptr, punit, sea ? SEA_MOVING : LAND_MOVING);
    warmap.origin_x = punit->x;
    warmap.origin_y = punit->y;
  } else if (pcity) {
    really_generate_warmap(pcity, nullptr, LAND_MOVING);
    really_generate_warmap(pcity, nullptr, SEA_MOVING);
    warmap.origin_x = pcity->x;
    warmap.origin_y = pcity->y;
  }
}

bool dir_ok(int x1, int y1, int x2, int y2, int dir)
{
  int sx = wrapped_sign_x(x1, x2);
  int sy = sign(y2 - y1);
  switch (dir) {
  case DIR8_NORTHWEST:
    return sx < 0 || sy < 0;
  case DIR8_NORTH:
    return sy <= 0;
  case DIR8_NORTHEAST:
    return sx > 0 || sy < 0;
  case DIR8_WEST:
    return sx <= 0;
  case DIR8_EAST:
    return sx >= 0;
  case DIR8_SOUTHWEST:
    return sx < 0 || sy > 0;
  case DIR8_SOUTH:
    return sy >= 0;
  case DIR8_SOUTHEAST:
    return sx > 0 || sy > 0;
  default:
    log_message(LOG_NORMAL, "Bad dir_ok call: (%d, %d) -> (%d, %d), %d", x1, y1, x2, y2, dir);
    return false;
  }
}

int direction_straightest(int x1, int y1, int x2, int y2)
{
  int sx = wrapped_sign_x(x1, x2);
  bool north = y1 >= y2;
  if (sx == 0) {
    return north ? DIR8_NORTH : DIR8_SOUTH;
  }
  if (y1 == y2) {
    return sx < 0 ? DIR8_WEST : DIR8_EAST;
  }
  if (sx < 0) {
    return north ? DIR8_NORTHWEST : DIR8_SOUTHWEST;
  }
  return north ? DIR8_NORTHEAST : DIR8_SOUTHEAST;
}

bool goto_zoc_allows(const unit *punit, int x1, int y1, int x2, int y2)
{
  const tile *from = map_tile_at(x1, y1);
  const tile *to = map_tile_at(x2, y2);
  return unit_has_flag(punit, F_IGZOC) || tile_has_allied_units(to, punit->owner) || from->city
         || to->city || tile_is_ocean(from) || tile_is_ocean(to)
         || zoc_clear_around(punit, x1, y1) || zoc_clear_around(punit, x2, y2);
}

namespace {

// What a path search asks of a square again and again for one unit: the
// zone of control around it and whether others stand on it. Each answer
// is worked out once per search; a stamp per square tells this search's
// answers from older ones.
enum tile_memo_bit : uint8_t {
  MEMO_ZOC_KNOWN = 1,
  MEMO_ZOC_CLEAR = 2,
  MEMO_UNITS_KNOWN = 4,
  MEMO_UNALLIED_UNITS = 8,
};

struct tile_memo_record {
  std::vector<uint32_t> stamps;
  std::vector<uint8_t> bits;
  uint32_t generation = 0;
} tile_memo;

void tile_memo_renew()
{
  size_t count = static_cast<size_t>(map.xsize) * map.ysize;
  if (tile_memo.stamps.size() != count || ++tile_memo.generation == 0) {
    tile_memo.stamps.assign(count, 0);
    tile_memo.bits.assign(count, 0);
    tile_memo.generation = 1;
  }
}

uint8_t &tile_memo_at(int x, int y)
{
  size_t i = static_cast<size_t>(x) * map.ysize + y;
  if (tile_memo.stamps[i] != tile_memo.generation) {
    tile_memo.stamps[i] = tile_memo.generation;
    tile_memo.bits[i] = 0;
  }
  return tile_memo.bits[i];
}

bool memo_zoc_clear(const unit *punit, int x, int y)
{
  uint8_t &bits = tile_memo_at(x, y);
  if (!(bits & MEMO_ZOC_KNOWN)) {
    bits |= MEMO_ZOC_KNOWN | (zoc_clear_around(punit, x, y) ? MEMO_ZOC_CLEAR : 0);
  }
  return bits & MEMO_ZOC_CLEAR;
}

bool memo_unallied_units(const unit *punit, int x, int y)
{
  uint8_t &bits = tile_memo_at(x, y);
  if (!(bits & MEMO_UNITS_KNOWN)) {
    bool others = tile_has_unallied_units(map_tile_at(x, y), punit->owner);
    bits |= MEMO_UNITS_KNOWN | (others ? MEMO_UNALLIED_UNITS : 0);
  }
  return bits & MEMO_UNALLIED_UNITS;
}

// goto_zoc_allows with the answers of this search.
bool search_zoc_allows(const unit *punit, int x1, int y1, int x2, int y2)
{
  const tile *from = map_tile_at(x1, y1);
  const tile *to = map_tile_at(x2, y2);
  return unit_has_flag(punit, F_IGZOC) || tile_has_allied_units(to, punit->owner) || from->city
         || to->city || tile_is_ocean(from) || tile_is_ocean(to)
         || memo_zoc_clear(punit, x1, y1) || memo_zoc_clear(punit, x2, y2);
}

// One path search: who searches, for what, and the best cost to the
// destination found so far (255: none yet, else one above it, so that
// equally cheap ways in are still marked).
struct path_search {
  player *pplayer;
  unit *punit;
  int dest_x;
  int dest_y;
  int restriction;
  int move_type;
  bool igter;
  bool human;
  int move_rate;
  // A boat's passenger that would land in an enemy zone of control.
  const unit *landing_ground_unit;
  int best;
};

bool search_is_destination(const path_search &s, int x, int y)
{
  return x == s.dest_x && y == s.dest_y;
}

bool human_never_saw(const path_search &s, int x, int y)
{
  return s.human && !tile_known_by(x, y, s.pplayer);
}

int unknown_step_cost(const path_search &s)
{
  return s.restriction == GOTO_MOVE_STRAIGHTEST ? SINGLE_MOVE : UNKNOWN_STEP_COST;
}

// The ground unit on a boat's square whose landing on the destination
// would end in an enemy zone of control, or none.
const unit *landing_ground_unit_of(const unit *boat, int dest_x, int dest_y)
{
  const unit *ground = other_ground_unit_on_tile(boat);
  if (!ground) {
    return nullptr;
  }
  const tile *dest = map_tile_at(dest_x, dest_y);
  if (tile_is_ocean(dest) || !tile_has_unallied_units(dest, ground->owner)
      || tile_has_allied_city(dest, ground->owner) || unit_has_flag(ground, F_MARINES)
      || zoc_clear_around(ground, dest_x, dest_y)) {
    return nullptr;
  }
  return ground;
}

// The cost of a sea step, -1 when it is not taken.
int sea_step(const path_search &s, int x, int y, int nx, int ny, int dir, int straightest)
{
  int here = warmap.seacost[x][y];
  if (here >= warmap.seacost[nx][ny]) {
    return -1;
  }
  bool is_dest = search_is_destination(s, nx, ny);
  if (map_tile_at(x, y)->move_cost[dir] != MOVE_COST_SEA && !is_dest) {
    return -1;
  }
  int c = unit_has_flag(s.punit, F_TRIREME) && !land_beside(nx, ny) ? TRIREME_OPEN_SEA_COST
                                                                        : SINGLE_MOVE;
  if (is_dest && s.landing_ground_unit && c < ZOC_LANDING_COST
      && !zoc_clear_around(s.landing_ground_unit, x, y)) {
    c = ZOC_LANDING_COST;
  }
  if (human_never_saw(s, nx, ny)) {
    c = unknown_step_cost(s);
  }
  if (!is_dest && (memo_unallied_units(s.punit, nx, ny)
                   || tile_has_unallied_city(map_tile_at(nx, ny), s.punit->owner))) {
    return -1;
  }
  if (s.restriction == GOTO_MOVE_STRAIGHTEST && dir == straightest) {
    c /= 3;
  }
  int next = here + c;
  if (s.pplayer->ai.control && here < s.punit->moves_left) {
    if (next >= s.best) {
      return -1;
    }
    // Where this turn's moves run out, a dangerous square costs a turn.
    const unit_type *type = unit_type_at(s.punit->type);
    int threshold = s.punit->moves_left - (type->attack < type->transport_cap ? 3 : 2);
    if (next >= threshold && unit_in_danger(s.punit, nx, ny)) {
      next += type->move_rate;
    }
  }
  return next - here;
}

// The cost of a helicopter's or an aircraft's step, -1 when not taken.
int air_step(const path_search &s, int x, int y, int nx, int ny, int dir, int straightest)
{
  if (warmap.cost[x][y] >= warmap.cost[nx][ny]) {
    return -1;
  }
  const tile *n = map_tile_at(nx, ny);
  if (memo_unallied_units(s.punit, nx, ny)) {
    if (!search_is_destination(s, nx, ny)) {
      return -1;
    }
  } else if (const city *pcity = tile_has_unallied_city(n, s.punit->owner)) {
    // Helicopters may pass over a city at war; aircraft never.
    if (players_no_attack(s.pplayer, city_owner_player(pcity)) || s.move_type == AIR_MOVING) {
      return -1;
    }
  }
  return s.restriction == GOTO_MOVE_STRAIGHTEST && dir == straightest ? 1 : SINGLE_MOVE;
}

// The cost of a land step, -1 when not taken.
int land_step(const path_search &s, int x, int y, int nx, int ny, int dir, int straightest)
{
  if (warmap.cost[x][y] >= warmap.cost[nx][ny]) {
    return -1;
  }
  const tile *t = map_tile_at(x, y);
  const tile *n = map_tile_at(nx, ny);
  int c;
  if (tile_is_ocean(n)) {
    if (player_land_transport_room(s.pplayer, nx, ny) < 1) {
      return -1;
    }
    c = SINGLE_MOVE;
  } else if (tile_is_ocean(t)) {
    c = SINGLE_MOVE;
  } else if (s.igter) {
    c = t->move_cost[dir] == 0 ? 0 : SINGLE_MOVE;
  } else {
    c = std::min<int>(t->move_cost[dir], s.move_rate);
  }
  if (s.pplayer->ai.control || tile_known_by(nx, ny, s.pplayer)) {
    bool is_dest = search_is_destination(s, nx, ny);
    const city *foreign_city = tile_has_unallied_city(n, s.punit->owner);
    if (memo_unallied_units(s.punit, nx, ny)) {
      bool attack_on_the_way = s.pplayer->ai.control
                               && tile_has_enemy_units(n, s.pplayer->player_no)
                               && unit_is_military(s.punit);
      if (!is_dest && !attack_on_the_way && !unit_is_diplomat(s.punit)) {
        return -1;
      }
      c = SINGLE_MOVE;
    } else if (!foreign_city) {
      if (!search_zoc_allows(s.punit, x, y, nx, ny)) {
        return -1;
      }
    } else if (players_no_attack(s.pplayer, city_owner_player(foreign_city))
               || !unit_is_military(s.punit)) {
      if (!unit_is_diplomat(s.punit) && !is_dest) {
        return -1;
      }
      c = SINGLE_MOVE;
    }
  }
  if (human_never_saw(s, nx, ny)) {
    c = unknown_step_cost(s);
  }
  if (s.restriction == GOTO_MOVE_STRAIGHTEST && dir == straightest) {
    c /= 3;
  }
  return c;
}

void search_relax(path_search &s, int x, int y, int nx, int ny, int dir, int c)
{
  unsigned char **table = table_of_move_type(s.move_type);
  int next = table[x][y] + c;
  if (next >= s.best) {
    return;
  }
  unsigned char bit = static_cast<unsigned char>(1u << direction_opposite(dir));
  if (next < table[nx][ny]) {
    table[nx][ny] = static_cast<unsigned char>(next);
    warqueue_push(nx, ny);
    search_mark(nx, ny) = bit;
  } else if (next == table[nx][ny]) {
    search_mark(nx, ny) |= bit;
  }
  if (search_is_destination(s, nx, ny)) {
    s.best = next + 1;
  }
}

// From the destination back to the start along the search marks, each
// step's direction set in the vector table of the square it leaves.
void search_mark_back(const path_search &s)
{
  unsigned allowed = restriction_directions(s.restriction);
  warqueue_clear();
  warqueue_push(s.dest_x, s.dest_y);
  int x;
  int y;
  while (warqueue_pop(&x, &y)) {
    for (int dir = 0; dir < 8; dir++) {
      if (!(allowed >> dir & 1u) || !(search_mark(x, y) >> dir & 1u)) {
        continue;
      }
      int px;
      int py;
      if (!neighbour_at(x, y, dir, &px, &py)) {
        continue;
      }
      if (s.move_type == LAND_MOVING) {
        assert(warmap.cost[px][py] != 255);
      }
      warqueue_push(px, py);
      warmap.vector[px][py] |= static_cast<unsigned char>(1u << direction_opposite(dir));
      search_mark(x, y) &= static_cast<unsigned char>(~(1u << dir));
    }
  }
}

}  // namespace

int find_the_shortest_path(player *pplayer, unit *punit, int x, int y, int restriction)
{
  warmap_tables_ensure();
  // The tables are about to hold this search's costs, not a warmap's.
  warmap_cache_clear();
  if (!map_row_valid(y)) {
    return 0;
  }
  path_search s{};
  s.pplayer = pplayer;
  s.punit = punit;
  s.dest_x = map_wrap_x(x);
  s.dest_y = y;
  s.restriction = restriction;
  s.move_type = unit_type_at(punit->type)->move_type;
  s.igter = unit_has_flag(punit, F_IGTER);
  s.human = !pplayer->ai.control;
  s.move_rate = unit_type_at(punit->type)->move_rate;
  s.best = 255;

  search_mark(punit->x, punit->y) = 0;
  warmap_clear_vectors(punit->x, punit->y, s.move_type);
  tile_memo_renew();
  warqueue_clear();
  warqueue_push(punit->x, punit->y);
  if (s.move_type == SEA_MOVING) {
    s.landing_ground_unit = landing_ground_unit_of(punit, s.dest_x, s.dest_y);
  }
  unsigned allowed = restriction_directions(restriction);
  int tx;
  int ty;
  while (warqueue_pop(&tx, &ty)) {
    int straightest = restriction == GOTO_MOVE_STRAIGHTEST
                          ? direction_straightest(tx, ty, s.dest_x, s.dest_y)
                          : -1;
    for (int dir = 0; dir < 8; dir++) {
      int nx;
      int ny;
      if (!(allowed >> dir & 1u) || !neighbour_at(tx, ty, dir, &nx, &ny)) {
        continue;
      }
      int c;
      switch (s.move_type) {
      case SEA_MOVING:
        c = sea_step(s, tx, ty, nx, ny, dir, straightest);
        break;
      case HELI_MOVING:
      case AIR_MOVING:
        c = air_step(s, tx, ty, nx, ny, dir, straightest);
        break;
      case LAND_MOVING:
        c = land_step(s, tx, ty, nx, ny, dir, straightest);
        break;
      default:
        log_message(LOG_FATAL, "Bad move_type in find_the_shortest_path().");
        fatal_exit();
      }
      if (c >= 0) {
        search_relax(s, tx, ty, nx, ny, dir, c);
      }
    }
  }
  if (s.best == 255) {
    return 0;
  }
  search_mark_back(s);
  return 1;
}

bool goto_is_sensible(player *pplayer, unit *punit, int x, int y, bool omniscient)
{
  if (map_same_tile(punit->x, punit->y, x, y)) {
    return true;
  }
  bool visible = omniscient || tile_known_and_seen_by(x, y, pplayer->player_no);
  if (!visible) {
    return true;
  }
  if (is_ground_unit(punit)) {
    int own_continent = tile_continent_at(punit->x, punit->y);
    if (map_get_terrain(x, y) == T_OCEAN) {
      if (player_land_transport_room(pplayer, x, y) < 1) {
        return false;
      }
      for (int dir = 0; dir < 8; dir++) {
        if (tile_continent_at(x + DIR_DX[dir], y + DIR_DY[dir]) == own_continent) {
          return true;
        }
      }
      return false;
    }
    int target_continent = tile_continent_at(x, y);
    if (target_continent == own_continent) {
      return true;
    }
    for (int dir = 0; dir < 8; dir++) {
      if (tile_continent_at(punit->x + DIR_DX[dir], punit->y + DIR_DY[dir])
          == target_continent) {
        return true;
      }
    }
    return false;
  }
  if (unit_is_sea(punit) && map_get_terrain(x, y) != T_OCEAN) {
    return tile_city_at(x, y) || terrain_adjacent(x, y, T_OCEAN);
  }
  return true;
}

namespace {

// The defence multiplier of the direction score: a city's walls and its
// defences against ships, aircraft and missiles.
int square_defence_multiplier(const tile *ptile)
{
  const city *pcity = ptile->city;
  if (!pcity) {
    return 2;
  }
  int k = city_has_walls_effect(pcity) ? 4 : 2;
  k += city_has_impr(pcity, B_MISSILE_DEFENSE);
  k += city_has_impr(pcity, B_AIR_DEFENSE);
  k += city_has_impr(pcity, B_COAST_DEFENSE);
  return k;
}

// Whether a step onward from (x, y) along its vector directions reaches a
// square with land beside it.
bool path_goes_along_land(int x, int y)
{
  for (int dir = 0; dir < 8; dir++) {
    int nx;
    int ny;
    if ((warmap.vector[x][y] >> dir & 1u) && neighbour_at(x, y, dir, &nx, &ny)
        && land_beside(nx, ny)) {
      return true;
    }
  }
  return false;
}

// How good a step in direction dir is: the defence the unit would have
// there, with the units it would join, weighed against the enemies that
// could reach it. Squares of 64 bits: (defence x hit points)² overflows 32.
long long direction_score(const unit *punit, const player *owner, const unit *ground_passenger,
                          int dir)
{
  int nx = map_wrap_x(punit->x + DIR_DX[dir]);
  int ny = map_clip_y(punit->y + DIR_DY[dir]);
  const tile *here = map_tile_at(punit->x, punit->y);
  const tile *n = map_tile_at(nx, ny);

  int mc = is_ground_unit(punit) ? here->move_cost[dir] : SINGLE_MOVE;
  if (unit_has_flag(punit, F_IGTER) && mc != 0) {
    mc = 1;
  }
  int k = square_defence_multiplier(n);
  long long du = static_cast<long long>(unit_type_terrain_defence(punit->type, nx, ny)) * k / 2;
  long long own_rating = du * punit->hp;

  long long i = 1;
  long long best_allied = 0;
  long long b = 0;
  for (const unit *other : genlist_items<unit>(const_cast<genlist *>(&n->units))) {
    if (players_in_alliance_by_number(other->owner, punit->owner)) {
      i++;
      long long other_defence =
          static_cast<long long>(unit_type_terrain_defence(other->type, nx, ny)) * k / 2;
      if (other_defence * other->hp > best_allied) {
        best_allied = other_defence * other->hp;
        b = other_defence;
      }
    } else {
      b = -1;
    }
  }
  long long score;
  if (i == 1) {
    score = own_rating;
  } else if (n->city || (n->special & S_FORTRESS)) {
    score = std::max(best_allied, own_rating);
  } else if (best_allied < own_rating) {
    score = std::min(own_rating * i,
                     (i - 1) * own_rating * own_rating / std::max(best_allied * i, i));
  } else {
    score = best_allied * (i - 1) / i;
  }
  b = std::max(b, du);

  if (n->special & S_ROAD) {
    score += 10;
  }
  if (n->special & S_RAILROAD) {
    score += 10;
  }

  int nearland = !owner->ai.control && !tile_known_by(nx, ny, owner) ? 1 : 0;
  for (int around = 0; around < 8; around++) {
    int mx;
    int my;
    if (!neighbour_at(nx, ny, around, &mx, &my)) {
      continue;
    }
    const tile *m = map_tile_at(mx, my);
    if (!tile_is_ocean(m)) {
      nearland++;
    }
    if (!tile_known_by(mx, my, owner)) {
      if (punit->moves_left > mc) {
        score += 1;
      } else {
        score -= score / 16;
      }
      continue;
    }
    if (punit->moves_left >= mc + SINGLE_MOVE) {
      continue;  // it can step away again before the enemies move
    }
    for (const unit *enemy : genlist_items<unit>(const_cast<genlist *>(&m->units))) {
      long long a = unit_attack_strength(enemy);
      if (a <= 0 || !players_hostile_by_number(enemy->owner, owner->player_no)) {
        continue;
      }
      if (ground_passenger && !is_ground_unit(enemy)) {
        score = -99;
      } else {
        score -= a * a * enemy->hp / (a * a + b * b) * b;
      }
    }
  }

  if (unit_has_flag(punit, F_TRIREME) && nearland == 0) {
    if (punit->moves_left <= 5) {
      score = -1;
    } else if (punit->moves_left == 6 && !path_goes_along_land(nx, ny)) {
      score = 1;
    }
  }
  if (score <= 0 && !(owner->ai.control && punit->ai.passenger != 0 && punit->moves_left <= 5)) {
    score = 1;
  }
  return score;
}

}  // namespace

int goto_pick_direction(unit *punit, int restriction, int x, int y)
{
  warmap_tables_ensure();
  const player *owner = unit_owner_player(punit);
  const unit *ground_passenger = map_get_terrain(punit->x, punit->y) == T_OCEAN
                                     ? other_ground_unit_on_tile(punit)
                                     : nullptr;
  unsigned dirs = warmap.vector[punit->x][punit->y] & restriction_directions(restriction);
  for (int dir = 0; dir < 8; dir++) {
    if ((dirs >> dir & 1u)
        && map_same_tile(punit->x + DIR_DX[dir], punit->y + DIR_DY[dir], x, y)) {
      return dir;
    }
  }
  long long scores[8] = {};
  long long best = 0;
  for (int dir = 0; dir < 8; dir++) {
    if (dirs >> dir & 1u) {
      scores[dir] = direction_score(punit, owner, ground_passenger, dir);
      best = std::max(best, scores[dir]);
    }
  }
  if (best <= 0) {
    return -1;
  }
  while (true) {
    int dir = static_cast<int>(rand_next(8));
    if (restriction == GOTO_MOVE_CARDINAL_ONLY && !direction_is_cardinal(dir)) {
      continue;
    }
    if ((dirs >> dir & 1u) && scores[dir] == best) {
      return dir;
    }
  }
}

int warmap_move_cost(player *, unit *punit, int x, int y)
{
  if (unit_is_air(punit) || unit_is_heli(punit)) {
    return SINGLE_MOVE * map_step_dist(punit->x, punit->y, x, y);
  }
  if (!map_row_valid(y)) {
    return WARMAP_UNREACHED;
  }
  warmap_build(nullptr, punit);
  unsigned char **table = unit_is_sea(punit) ? warmap.seacost : warmap.cost;
  return table[map_wrap_x(x)][y];
}

namespace {

// The end of a goto order: the unit stands idle and everybody who sees it
// is told.
void goto_order_end(unit *punit)
{
  unit_set_activity(punit, ACTIVITY_IDLE);
  unit_info_send(nullptr, punit);
}

bool connecting_works_here(const unit *punit)
{
  return punit->connecting && unit_activity_allowed(punit, punit->activity);
}

// Steps along the vector table towards (tx, ty). True when the unit stands
// on it; false when the walk ended otherwise (out of moves, blocked, dead,
// or a connecting unit that found work).
bool goto_walk(player *pplayer, unit *&punit, int restriction, int tx, int ty)
{
  int id = punit->id;
  while (punit->moves_left > 0) {
    int dir = goto_pick_direction(punit, restriction, tx, ty);
    if (dir < 0) {
      return false;
    }
    int nx = map_wrap_x(punit->x + DIR_DX[dir]);
    int ny = punit->y + DIR_DY[dir];
    bool against_enemies = tile_has_enemy_units(map_tile_at(nx, ny), pplayer->player_no);
    int taken = unit_move_attempt(pplayer, punit, nx, ny, false);
    punit = player_unit_by_id(pplayer, id);
    if (!punit) {
      return false;
    }
    if (taken || punit->moves_left == 0) {
      if (!pplayer->ai.control && against_enemies) {
        goto_order_end(punit);
        return false;
      }
      if (map_same_tile(punit->x, punit->y, nx, ny)) {
        if (connecting_works_here(punit)) {
          return false;
        }
        if (map_same_tile(nx, ny, tx, ty)) {
          return true;
        }
        continue;
      }
    }
    goto_order_end(punit);
    return false;
  }
  return false;
}

}  // namespace

void unit_goto_run(player *pplayer, unit *punit, int restriction)
{
  int gx = punit->goto_x;
  int gy = punit->goto_y;
  if (map_same_tile(punit->x, punit->y, gx, gy)
      || !goto_is_sensible(pplayer, punit, gx, gy, false)) {
    goto_order_end(punit);
    return;
  }
  if (punit->moves_left == 0) {
    unit_info_send(nullptr, punit);
    return;
  }
  int tx = gx;
  int ty = gy;
  if (unit_is_air(punit) && !air_route_first_stop(punit, &tx, &ty)) {
    log_message(LOG_VERBOSE, "Did not find an airroute for %s's %s at (%d, %d) -> (%d, %d)",
                pplayer->name, type_name(punit), punit->x, punit->y, gx, gy);
    goto_order_end(punit);
    return;
  }
  if (!find_the_shortest_path(pplayer, punit, tx, ty, restriction)) {
    log_message(LOG_VERBOSE,
                "Did not find the shortest path for %s's %s at (%d, %d) -> (%d, %d)",
                pplayer->name, type_name(punit), punit->x, punit->y, tx, ty);
    unit_request_activity(punit, ACTIVITY_IDLE);
  } else if (!goto_walk(pplayer, punit, restriction, tx, ty)) {
    return;
  }
  if (connecting_works_here(punit)) {
    return;
  }
  if (map_same_tile(punit->x, punit->y, gx, gy)) {
    goto_order_end(punit);
    return;
  }
  // Short of the destination: an aircraft at a refuelling stop, or a way
  // that is closed. The client moves its focus on to the next unit.
  if (punit->moves_left > 0) {
    int id = punit->id;
    write_packet_generic_integer(unit_owner_player(punit)->conn, PKT_ADVANCE_FOCUS, &id);
  }
  punit->connecting = 0;
  unit_info_send(nullptr, punit);
}

void refuel_points_free()
{
  refuel_points.clear();
}

namespace {

void refuel_points_append(const player *pplayer)
{
  int player_no = pplayer->player_no;
  for (int x = 0; x < map.xsize; x++) {
    for (int y = 0; y < map.ysize; y++) {
      const tile *ptile = map_tile_at(x, y);
      if (!ptile->city && !(ptile->special & S_AIRBASE)) {
        continue;
      }
      if (tile_has_unallied_units(ptile, player_no)) {
        continue;
      }
      if (tile_has_allied_city(ptile, player_no)) {
        refuel_points.push_back({REFUEL_CITY, x, y, REFUEL_UNREACHED, -1});
      } else if (ptile->special & S_AIRBASE) {
        refuel_points.push_back({REFUEL_AIRBASE, x, y, REFUEL_UNREACHED, -1});
      }
    }
  }
}

// The range in whole moves of a take-off from the point `p` stages after
// the search reached it; -1 when it cannot take off then.
int take_off_range(const refuel_point &point, const unit *punit, int stage, int full_fuel,
                   int moves_per_turn)
{
  if (point.stage == REFUEL_UNREACHED) {
    return -1;
  }
  int p = stage - point.stage;
  if (p < 1 || p > full_fuel) {
    return -1;
  }
  if (point.type == REFUEL_START) {
    if (p > punit->fuel) {
      return -1;
    }
    return punit->moves_left / SINGLE_MOVE + (p - 1) * moves_per_turn;
  }
  return moves_per_turn * p;
}

}  // namespace

void refuel_points_collect(player *pplayer)
{
  refuel_points.clear();
  refuel_points_append(pplayer);
}

int air_route_first_stop(unit *punit, int *x, int *y)
{
  player *owner = unit_owner_player(punit);
  const unit_type *type = unit_type_at(punit->type);
  int moves_per_turn = type->move_rate / SINGLE_MOVE;
  int full_fuel = type->fuel;
  assert(full_fuel <= MAXFUEL);

  refuel_points.clear();
  refuel_points.push_back({REFUEL_START, punit->x, punit->y, 0, -1});
  refuel_points_append(owner);
  refuel_points.push_back({REFUEL_DESTINATION, map_wrap_x(*x), *y, REFUEL_UNREACHED, -1});
  const size_t count = refuel_points.size();
  const size_t dest = count - 1;

  int last_reached = 0;
  // Each stage is one more turn of flight. Stages stay below the mark of
  // an unreached point; a route of that many turns is no route.
  for (int stage = 1; stage < REFUEL_UNREACHED; stage++) {
    for (size_t from = 0; from < count; from++) {
      int range = take_off_range(refuel_points[from], punit, stage, full_fuel, moves_per_turn);
      if (range < 0) {
        continue;
      }
      for (size_t to = 0; to < count; to++) {
        refuel_point &point = refuel_points[to];
        if (point.stage == REFUEL_UNREACHED
            && naive_air_can_move_between(range, refuel_points[from].x, refuel_points[from].y,
                                          point.x, point.y, owner)) {
          point.stage = stage;
          point.from = static_cast<int>(from);
          last_reached = stage;
        }
      }
    }
    if (refuel_points[dest].stage != REFUEL_UNREACHED) {
      size_t stop = dest;
      while (refuel_points[stop].from != 0) {
        stop = static_cast<size_t>(refuel_points[stop].from);
      }
      *x = refuel_points[stop].x;
      *y = refuel_points[stop].y;
      refuel_points_free();
      return 1;
    }
    if (stage - last_reached >= full_fuel) {
      break;
    }
  }
  refuel_points_free();
  return 0;
}

namespace {

bool air_may_enter(const tile *ptile, const player *pplayer)
{
  return !tile_has_unallied_units(ptile, pplayer->player_no);
}

// One step of the straight walk towards (x2, y2): the way ahead first,
// then its neighbours; false when every one is held by others.
bool air_straight_step(int *x, int *y, int x2, int y2, const player *pplayer)
{
  int sx = wrapped_sign_x(*x, x2);
  int sy = sign(y2 - *y);
  map_position tries[3];
  if (sx == 0) {
    tries[0] = {*x - 1, *y + sy};
    tries[1] = {*x, *y + sy};
    tries[2] = {*x + 1, *y + sy};
  } else if (sy == 0) {
    tries[0] = {*x + sx, *y - 1};
    tries[1] = {*x + sx, *y};
    tries[2] = {*x + sx, *y + 1};
  } else {
    tries[0] = {*x + sx, *y + sy};
    tries[1] = {*x + sx, *y};
    tries[2] = {*x, *y + sy};
  }
  for (const map_position &next : tries) {
    if (map_row_valid(next.y) && air_may_enter(map_tile_at(next.x, next.y), pplayer)) {
      *x = map_wrap_x(next.x);
      *y = next.y;
      return true;
    }
  }
  return false;
}

// Steps counted from (x1, y1) over the land table until (x2, y2) is
// reached or the count passes `moves`.
bool air_fill_reaches(int moves, int x1, int y1, int x2, int y2, const player *pplayer)
{
  init_warmap(x1, y1, LAND_MOVING);
  warmap_cache_clear();
  x1 = map_wrap_x(x1);
  x2 = map_wrap_x(x2);
  warqueue_clear();
  warqueue_push(x1, y1);
  int x;
  int y;
  while (warqueue_pop(&x, &y)) {
    int count = warmap.cost[x][y];
    if (count > moves || warmap.cost[x2][y2] != WARMAP_UNREACHED) {
      break;
    }
    // Counts stay below the byte's mark of out of reach.
    if (count + 1 >= WARMAP_UNREACHED) {
      continue;
    }
    for (int dir = 0; dir < 8; dir++) {
      int nx;
      int ny;
      if (!neighbour_at(x, y, dir, &nx, &ny) || warmap.cost[nx][ny] != WARMAP_UNREACHED) {
        continue;
      }
      bool is_target = nx == x2 && ny == y2;
      if (is_target || air_may_enter(map_tile_at(nx, ny), pplayer)) {
        warmap.cost[nx][ny] = static_cast<unsigned char>(count + 1);
        warqueue_push(nx, ny);
      }
    }
  }
  return warmap.cost[x2][y2] <= moves;
}

}  // namespace

bool naive_air_can_move_between(int moves, int x1, int y1, int x2, int y2, player *pplayer)
{
  if (!map_row_valid(y1) || !map_row_valid(y2) || moves < map_step_dist(x1, y1, x2, y2)) {
    return false;
  }
  int x = x1;
  int y = y1;
  int left = moves;
  while (map_step_dist(x, y, x2, y2) > 1 && left > 1) {
    if (!air_straight_step(&x, &y, x2, y2, pplayer)) {
      break;
    }
    left--;
  }
  if (map_step_dist(x, y, x2, y2) <= 1) {
    return true;
  }
  // The straight way is blocked: count the steps around, from the start
  // with the whole range.
  return air_fill_reaches(moves, x1, y1, x2, y2, pplayer);
}
