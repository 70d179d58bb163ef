// Path finding on the server: the warmap of movement costs from one origin
// (a city or a unit) to every square, the shortest path to a destination
// with the directions that lie on it, the step-by-step walk of a goto
// order with its choice among equally short directions, and the routes of
// aircraft over refuelling points.
//
// The computer players read the warmap's tables directly, so their
// encoding is fixed: one byte per square in thirds of a move, 255 for out
// of reach, and in the vector table bit d (1 << d) for a step in
// direction d that lies on a cheapest path.
#pragma once

#include <vector>

struct city;
struct player;
struct unit;

// A cost of this means the square is out of reach.
constexpr int WARMAP_UNREACHED = 255;
// A search that pops more squares than this is logged as unusually large.
// The queue itself grows with the search: it never fills.
constexpr unsigned WARQUEUE_DIM = 16384;

// The restrictions of a path search.
enum goto_restriction {
  GOTO_MOVE_ANY = 0,
  // Straight steps only: irrigation connects squares side by side.
  GOTO_MOVE_CARDINAL_ONLY = 1,
  // The straightest way first, and squares never seen cost one move: road
  // and similar connect orders.
  GOTO_MOVE_STRAIGHTEST = 2,
};

struct warmap_record {
  // Indexed [x][y]; made for the map's size on first use and made again
  // when the size changes.
  unsigned char **cost = nullptr;     // land (and air) costs from the origin
  unsigned char **seacost = nullptr;  // sea costs from the origin
  unsigned char **vector = nullptr;   // directions of the found path
  int xsize = 0;
  int ysize = 0;
  // The origin of the last warmap_build, by id (0: none), so that a removed
  // city or unit can never be taken for a new one at the same address.
  int cached_city_id = 0;
  int cached_unit_id = 0;
  int origin_x = 0;
  int origin_y = 0;
};

extern warmap_record warmap;

// The warmap of a city (both tables) or of a unit (its own table), unless
// the tables still hold that origin's costs.
void warmap_build(city *pcity, unit *punit);
// move_type 1 land or 2 sea; another one is an internal fault (fatal).
void really_generate_warmap(city *pcity, unit *punit, int move_type);
// The table of the move type all out of reach but (x, y) at 0.
void init_warmap(int x, int y, int move_type);
// init_warmap of the table the move type searches (land for 1, 3 and 4,
// sea for 2), and no direction marked anywhere.
void warmap_clear_vectors(int x, int y, int move_type);
// Forgets the cached origin: the next warmap_build computes afresh.
void warmap_cache_clear();

// 1 when (x, y) can be reached; the vector table then holds the
// directions of every cheapest path.
int find_the_shortest_path(player *pplayer, unit *punit, int x, int y, int restriction);
// Whether direction dir from (x1, y1) does not lead away from (x2, y2).
bool dir_ok(int x1, int y1, int x2, int y2, int dir);
// The direction of the straightest way from (x1, y1) towards (x2, y2).
int direction_straightest(int x1, int y1, int x2, int y2);
// The zone-of-control rule of the path search for a step from (x1, y1) to
// (x2, y2).
bool goto_zoc_allows(const unit *punit, int x1, int y1, int x2, int y2);

// The largest number of squares that waited in the queue at once since the
// last reset, and the reset.
unsigned warqueue_high_water();
void warqueue_high_water_reset();

// Runs the unit's goto order towards (goto_x, goto_y) while it has moves;
// restriction as for the path search. The unit may die on the way:
// callers look it up again by id.
void unit_goto_run(player *pplayer, unit *punit, int restriction);
// False when (x, y) clearly cannot be reached by the unit.
bool goto_is_sensible(player *pplayer, unit *punit, int x, int y, bool omniscient);
// The next step's direction 0..7 along the vector table, or -1.
int goto_pick_direction(unit *punit, int restriction, int x, int y);
// What reaching (x, y) costs the unit, in thirds of a move.
int warmap_move_cost(player *pplayer, unit *punit, int x, int y);

// Refuelling points of an air-route search.
enum refuel_point_type {
  REFUEL_START = 0,
  REFUEL_DESTINATION = 1,
  REFUEL_CITY = 2,
  REFUEL_AIRBASE = 3,
};
constexpr int REFUEL_UNREACHED = 255;

struct refuel_point {
  int type;    // refuel_point_type
  int x;
  int y;
  int stage;   // the stage in which the search reached it; 255: not yet
  int from;    // index of the point it was reached from, -1: none
};

// The points of the search under way.
extern std::vector<refuel_point> refuel_points;
// The player's allied cities and airbases without units of others that
// are not allied, for x outer and y inner, all unreached.
void refuel_points_collect(player *pplayer);
void refuel_points_free();
// 1 when a route over refuelling points leads to (*x, *y); *x, *y are then
// the route's first stop. 0 leaves them as they were.
int air_route_first_stop(unit *punit, int *x, int *y);
// Whether an aircraft with `moves` whole moves gets from (x1, y1) to
// (x2, y2) past the squares where units not allied with the player stand.
bool naive_air_can_move_between(int moves, int x1, int y1, int x2, int y2, player *pplayer);
