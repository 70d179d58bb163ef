// Units: the record and the typed unit lists. This holds what the game
// record, map and players need; the unit rules (move rates, activities,
// diplomat and caravan tests, transport room, texts) come later and extend
// this module.
#pragma once

#include "genlist.h"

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

enum unit_focus_status {
  FOCUS_AVAIL = 0,
  FOCUS_DONE = 1,
  FOCUS_WAIT = 2,
};

// Working data of the computer players.
struct unit_ai {
  int control; // 1: under automatic control
  int ai_role;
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

player *unit_owner_player(const unit *punit);
bool is_ground_unit(const unit *punit);
bool unit_has_flag(const unit *punit, int flag);
bool unit_is_hidden(const unit *punit);
