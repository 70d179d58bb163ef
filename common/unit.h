// Units: the record, the typed unit lists, move rates, the rules for
// starting an activity, the diplomat and caravan tests, transport room,
// the per-flag and per-role caches of unit types, and the unit texts.
#pragma once

#include "genlist.h"
#include "unittype.h"

struct city;
struct player;

enum unit_activity {
  ACTIVITY_IDLE = 0,
  ACTIVITY_POLLUTION = 1,
  ACTIVITY_ROAD = 2,
  ACTIVITY_MINE = 3,
  ACTIVITY_IRRIGATE = 4,
  ACTIVITY_FORTIFIED = 5,
  ACTIVITY_FORTRESS = 6,
  ACTIVITY_SENTRY = 7,
  ACTIVITY_RAILROAD = 8,
  ACTIVITY_PILLAGE = 9,
  ACTIVITY_GOTO = 10,
  ACTIVITY_EXPLORE = 11,
  ACTIVITY_TRANSFORM = 12,
  ACTIVITY_UNKNOWN = 13, // no activity; refused everywhere
  ACTIVITY_AIRBASE = 14,
  ACTIVITY_FORTIFYING = 15,
  ACTIVITY_FALLOUT = 16,
};

constexpr int ACTIVITY_LAST = 17;

// diplomat_action_legal takes the actions of the diplomat action packet
// (0..8) or this one for any of them.
constexpr int DIPLOMAT_ANY_ACTION = 9;

// Client only: whether the focus may pick the unit this turn.
enum unit_focus_status {
  FOCUS_AVAIL = 0,
  FOCUS_WAIT = 1,  // passed over; selectable once every other unit was visited
  FOCUS_DONE = 2,  // done for this turn
};

// Working data of the computer players.
struct unit_ai {
  int control; // 1: under automatic control
  int role; // an ai_role
  int ferryboat;
  int passenger;
  int bodyguard;
  int charge;
};

struct unit {
  int type;
  int id;
  int owner; // player number
  int x;
  int y;
  int veteran;
  int homecity; // id of the supporting city, 0: none
  int moves_left; // thirds of a move
  int hp;
  int unhappiness;
  int upkeep;
  int upkeep_food;
  int upkeep_gold;
  int foul;
  int fuel;
  int bribe_cost; // -1: not computed
  unit_ai ai;
  int activity;
  int goto_x;
  int goto_y;
  int activity_count;
  int activity_target; // infrastructure bit being pillaged, 0: any
  int focus_state;
  int ord_map;
  int ord_city;
  int moved;
  int paradropped;
  int connecting;
  int transported_by; // id of the carrying unit, -1: none
};

// Typed wrappers of genlist; the lists never own their units. Unit records
// are plain allocations (QEL_CALLOC), freed by game_drop_unit.
GENLIST_TYPED_WRAPPERS(unit_list, unit)
unit *unit_list_by_id(genlist *list, int id);
// Sorts by ord_map or ord_city, ascending; the comparators take addresses
// of unit pointers.
int unit_compare_map_order(const void *first, const void *second);
int unit_compare_city_order(const void *first, const void *second);
void unit_list_order_for_map(genlist *list);
void unit_list_order_for_city(genlist *list);

player *unit_owner_player(const unit *punit);
bool is_ground_unit(const unit *punit);
bool unit_is_sea(const unit *punit);
bool unit_is_heli(const unit *punit);
bool unit_is_air(const unit *punit);
bool unit_has_flag(const unit *punit, int flag);
bool unit_is_military(const unit *punit);
bool unit_is_diplomat(const unit *punit);
bool unit_is_field(const unit *punit);
bool unit_is_hidden(const unit *punit);
bool unit_threatens_player(const unit *punit, const player *pplayer);
int unit_transport_capacity(const unit *punit);
bool attack_reduces_city(const unit *punit);
bool unit_inside_own_city(const unit *punit);
bool unit_may_defend_here(const unit *punit);

// Thirds of a move.
int unit_moves_per_turn(const unit *punit);

void unit_set_activity(unit *punit, int activity);
void unit_set_activity_on(unit *punit, int activity, int target);
// Whether the unit may start the activity on its square; target is the
// infrastructure bit to pillage, 0 for any.
bool unit_activity_allowed_on(const unit *punit, int activity, int target);
bool unit_activity_allowed(const unit *punit, int activity);
bool tile_has_unit_activity(int activity, int x, int y);
int tile_pillage_in_progress(int x, int y);

bool diplomat_action_legal(const unit *punit, int action, int x, int y);
bool diplomat_action_possible(const unit *punit, int action, int x, int y);

bool unit_may_help_wonder(const unit *punit, const city *pcity);
bool unit_may_help_wonder_here(const unit *punit);
bool unit_may_open_route_here(const unit *punit);
bool unit_may_join_city(const unit *punit);
bool unit_may_found_city(const unit *punit);
bool unit_may_paradrop(const unit *punit);
bool unit_may_airlift_to(const unit *punit, const city *target);
bool unit_may_automate(const unit *punit);
bool unit_may_connect(const unit *punit, int activity);

int enemy_land_units_near(const player *pplayer, int x, int y);
// Free places for the player's units on the square.
int carrier_missile_room(const player *pplayer, int x, int y);
int carrier_air_room(const player *pplayer, int x, int y);
int player_land_transport_room(const player *pplayer, int x, int y);

// Per flag (0..F_LAST-1) and per role (L_FIRST..L_LAST-1): the existing
// unit types that have it, in type order. role_cache_rebuild runs after the
// unit types are loaded.
extern int n_with_role[L_LAST];
extern int *role_unit_table[L_LAST];
using unit_type_test_fn = bool (*)(int type, int flag_or_role);
void role_cache_rebuild();
void role_cache_count(int index, unit_type_test_fn test);
int role_unit_count(int role);
// index -1 is the last entry.
int role_unit_at(int role, int index);
// The last type with the flag or role that the city may build now; U_LAST
// when none.
int role_unit_best_for_city(const city *pcity, int role);
// "C, B and A" for the types A, B, C in type order; a new text the caller
// frees, none when no type has it.
char *role_unit_names_text(int role);

// Texts in static buffers that the next call of the same function reuses.
const char *activity_name_text(int activity);
const char *unit_activity_text(const unit *punit);
const char *unit_info_text(const unit *punit);
