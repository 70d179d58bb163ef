// Unit types: the ruleset's kinds of unit, with their flags, roles and move
// types. This holds the record and the tests the map and players need; name
// lookups, upkeep, upgrades, role caches and texts come with the rest of the
// unit rules.
#pragma once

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

unit_type *unit_type_at(int type);
bool unit_type_is_valid(int type);
bool unit_type_has_flag(int type, int flag);
bool unit_type_is_land(int type);
