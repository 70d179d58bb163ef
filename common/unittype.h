// Unit types: the ruleset's kinds of unit, with their flags, roles, move
// types and classes; the type tests, name lookups, upkeep under a
// government, upgrades and the type summary. The per-flag and per-role
// caches live with the units (unit.h).
#pragma once

struct government;
struct player;
struct sprite;

constexpr int U_LAST = 200; // no unit type in lookups

enum unit_flag_number {
  F_CARAVAN = 0,
  F_MISSILE,
  F_IGZOC,
  F_NONMIL,
  F_IGTER,
  F_CARRIER,
  F_ONEATTACK,
  F_PIKEMEN,
  F_HORSE,
  F_IGWALL,
  F_FIELDUNIT,
  F_AEGIS,
  F_FIGHTER,
  F_MARINES,
  F_PARTIAL_INVIS,
  F_SETTLERS,
  F_DIPLOMAT,
  F_TRIREME,
  F_NUCLEAR,
  F_SPY,
  F_TRANSFORM,
  F_PARATROOPERS,
  F_AIRBASE,
  F_CITIES,
  F_IGTIRED,
  F_MISSILE_CARRIER,
  F_NO_LAND_ATTACK,
  F_LAST, // 27
};

enum unit_role_number {
  L_FIRST = 64,
  L_FIRSTBUILD = 64,
  L_EXPLORER,
  L_HUT,
  L_HUT_TECH,
  L_PARTISAN,
  L_DEFEND_OK,
  L_DEFEND_GOOD,
  L_ATTACK_FAST,
  L_ATTACK_STRONG,
  L_FERRYBOAT,
  L_BARBARIAN,
  L_BARBARIAN_TECH,
  L_BARBARIAN_BOAT,
  L_BARBARIAN_BUILD,
  L_BARBARIAN_BUILD_TECH,
  L_BARBARIAN_LEADER,
  L_BARBARIAN_SEA,
  L_BARBARIAN_SEA_TECH,
  L_LAST, // 82
};

enum move_type {
  MOVETYPE_NONE = 0,
  LAND_MOVING = 1,
  SEA_MOVING = 2,
  HELI_MOVING = 3,
  AIR_MOVING = 4,
  MOVETYPE_LAST = 5,
};

// The classes that building effects name.
enum unit_class {
  UCL_AIR = 0,
  UCL_HELICOPTER = 1,
  UCL_LAND = 2,
  UCL_MISSILE = 3,
  UCL_NUCLEAR = 4,
  UCL_SEA = 5,
  UCL_LAST = 6,
};

struct unit_type {
  char name[32];
  char name_orig[32];
  char graphic[32];
  char graphic_alt[32];
  sprite *sprite_ref;
  int move_type;
  int build_cost;
  int attack;
  int defense;
  int move_rate; // thirds of a move
  int tech_req;  // A_LAST: the type does not exist
  int vision_range;
  int transport_cap;
  int hitpoints;
  int firepower;
  int obsolete_by; // -1: none
  int fuel;        // 0: no limit
  unsigned flags;  // bit = unit_flag_number
  unsigned roles;  // bit = role - L_FIRST
  int uk_happy;
  int uk_shield;
  int uk_food;
  int uk_gold;
  int paratroopers_range;
  int paratroopers_mr_req;
  int paratroopers_mr_sub;
  char *helptext;
};

// Filled by the units ruleset; game.num_unit_types entries are loaded.
extern unit_type unit_types[U_LAST];

extern const char *const unit_flag_names[F_LAST];
extern const char *const unit_role_names[L_LAST - L_FIRST];
extern const char *const move_type_names[MOVETYPE_LAST]; // entry 0 is no name
extern const char *const unit_class_names[UCL_LAST];

// No range checks: callers pass valid type ids.
unit_type *unit_type_at(int type);
unit_type *unit_type_of(int type);
bool unit_type_is_valid(int type);
bool unit_type_has_flag(int type, int flag);
bool unit_type_has_role(int type, int role);
bool unit_type_is_land(int type);
bool unit_type_is_sea(int type);
bool unit_type_is_heli(int type);
bool unit_type_is_air(int type);
bool unit_type_carries_land(int type);
bool unit_type_carries_air(int type);
int unit_type_shield_price(int type);

// Base upkeep times the government's factor.
int unit_type_shield_upkeep(int type, const government *pgov);
int unit_type_food_upkeep(int type, const government *pgov);
int unit_type_unhappy_upkeep(int type, const government *pgov);
int unit_type_gold_upkeep(int type, const government *pgov);

// Exact match over the loaded types; U_LAST when none.
int unit_type_by_name(const char *name);
// Case-insensitive; MOVETYPE_NONE, UCL_LAST, F_LAST and L_LAST when none.
int move_type_by_name(const char *name);
int unit_class_by_name(const char *name);
int unit_flag_by_name(const char *name);
int unit_role_by_name(const char *name);
// The class name; "" outside the classes.
const char *unit_class_text(int uclass);

// The last type along the obsolete_by chain that the player can build;
// -1 when there is none or the player cannot build the type itself.
int unit_type_upgrade_target(const player *pplayer, int type);
int unit_upgrade_gold(const player *pplayer, int from, int to);

// "name [attack/defense/moves]" in a static buffer the next call reuses.
const char *unit_type_summary(int type);
