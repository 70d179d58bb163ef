// The packets of the rules, server to client before a game: the control
// values, one advance, unit type, improvement, terrain, government, ruler
// title, nation or city style each, the terrain rules and the game values.
// Several end in a help text that is the rest of the packet: none when the
// record has none. Terrain control changes with "land_channel_requirement"
// and "nuclear_fallout", the game values with "nuclear_fallout" and
// "game_ruleset" (without it nothing is written).
//
// The decoders drop a record whose id names no entry of the receiver's
// table (with a log line) and return null. Decoded records own their help
// text, lists and effects; packet_record_free releases them.
#pragma once

#include "connection.h"
#include "game.h"
#include "improvement.h"
#include "map.h"
#include "nation.h"

constexpr int MAX_LEN_RULESET_NAME = 32;

// Type 71. partisan_req ends at its first A_LAST; a reader fills the slots
// behind it with A_LAST.
struct ruleset_control_packet {
  int aqueduct_size;
  int sewer_size;
  int add_to_size_limit;
  int bonus_tech;  // the first advance with Bonus_Tech, A_LAST for none
  int cathedral_plus;
  int cathedral_minus;
  int colosseum_plus;
  int temple_plus;
  int anarchy_government;
  int default_government;
  int government_count;
  int num_unit_types;
  int num_tech_types;
  int nations_loaded;
  int nations_playable;
  int city_style_count;
  int partisan_req[MAX_LEN_PARTISAN_REQ];
};

// Type 60.
struct ruleset_tech_packet {
  int id;
  int req1;
  int req2;
  int flags;  // bit n: tech_flag_number n
  char name[MAX_LEN_RULESET_NAME];
  char *helptext;
};

// Type 61. The paratroopers fields travel only for a type whose flags
// hold F_PARATROOPERS; otherwise they read back as 0.
struct ruleset_unit_packet {
  int id;
  int move_type;
  int build_cost;
  int attack_strength;
  int defense_strength;
  int move_rate;  // thirds of a move
  int tech_requirement;
  int vision_range;
  int transport_capacity;
  int hp;  // divided by the firepower factor
  int firepower;
  int obsoleted_by;  // -1: none
  int fuel;
  int flags;  // bit n: unit_flag_number n
  int roles;  // bit n: role L_FIRST + n
  int happy_cost;
  int shield_cost;
  int food_cost;
  int gold_cost;
  char name[MAX_LEN_RULESET_NAME];
  char graphic_str[MAX_LEN_RULESET_NAME];
  char graphic_alt[MAX_LEN_RULESET_NAME];
  int paratroopers_range;
  int paratroopers_mr_req;
  int paratroopers_mr_sub;
  char *helptext;
};

// Type 62. The lists end at their sentinels (T_NO_RESULT, 0, B_LAST,
// B_LAST) and the effects at an entry of type EFT_LAST; a writer sends a
// null list as empty. A sender passes the tables' own arrays.
struct ruleset_building_packet {
  int id;
  int tech_req;
  int bldg_req;
  int *terr_gate;
  int *spec_gate;
  int equiv_range;
  int *equiv_dupl;
  int *equiv_repl;
  int obsolete_by;
  int is_wonder;
  int build_cost;
  int upkeep;
  int sabotage;
  impr_effect_entry *effect;
  int variant;
  char name[MAX_LEN_RULESET_NAME];
  char *helptext;
};

struct ruleset_special_graphic {
  char graphic_str[MAX_LEN_RULESET_NAME];
  char graphic_alt[MAX_LEN_RULESET_NAME];
};

// Type 67.
struct ruleset_terrain_packet {
  int id;
  char terrain_name[MAX_LEN_RULESET_NAME];
  int movement_cost;
  int defense_bonus;
  int food;
  int shield;
  int trade;
  char special_1_name[MAX_LEN_RULESET_NAME];
  int food_special_1;
  int shield_special_1;
  int trade_special_1;
  char special_2_name[MAX_LEN_RULESET_NAME];
  int food_special_2;
  int shield_special_2;
  int trade_special_2;
  int road_trade_incr;
  int road_time;
  int irrigation_result;
  int irrigation_food_incr;
  int irrigation_time;
  int mining_result;
  int mining_shield_incr;
  int mining_time;
  int transform_result;
  int transform_time;
  char graphic_str[MAX_LEN_RULESET_NAME];
  char graphic_alt[MAX_LEN_RULESET_NAME];
  ruleset_special_graphic special[2];
  char *helptext;
};

// Type 68: the terrain rules record itself, river help text included.
using ruleset_terrain_control_packet = terrain_rules_record;

// Type 69. flags and hints travel as one byte each.
struct ruleset_government_packet {
  int id;
  int tech_req;
  int max_single_rate;
  int civil_war_chance;
  int martial_law_max;
  int martial_law_per;
  int empire_size_mod;  // signed
  int empire_size_inc;
  int rapture_size;
  int unit_unhappy_factor;
  int unit_shield_factor;
  int unit_food_factor;
  int unit_gold_factor;
  int unit_free_unhappy;
  int unit_free_shield;
  int unit_free_food;
  int unit_free_gold;
  int production_trade_penalty;
  int production_shield_penalty;
  int production_food_penalty;
  int celeb_production_trade_penalty;
  int celeb_production_shield_penalty;
  int celeb_production_food_penalty;
  int production_trade_bonus;
  int production_shield_bonus;
  int production_food_bonus;
  int celeb_production_trade_bonus;
  int celeb_production_shield_bonus;
  int celeb_production_food_bonus;
  int corruption_level;
  int corruption_modifier;
  int corruption_fixed_distance;
  int corruption_distance_factor;
  int corruption_extra_distance;
  int flags;
  int hints;
  int num_ruler_titles;
  char name[MAX_LEN_RULESET_NAME];
  char graphic_str[MAX_LEN_RULESET_NAME];
  char graphic_alt[MAX_LEN_RULESET_NAME];
  char *helptext;
};

// Type 70. id is the title's number within its government.
struct ruleset_ruler_title_packet {
  int gov;
  int id;
  int nation;  // RULER_TITLE_ALL_NATIONS: every nation
  char male_title[MAX_LEN_RULESET_NAME];
  char female_title[MAX_LEN_RULESET_NAME];
};

struct ruleset_leader {
  char name[MAX_LEN_RULESET_NAME];
  int is_male;
};

// Type 74. A reader keeps the first MAX_NUM_LEADERS leaders of a longer
// list and reads past the others.
struct ruleset_nation_packet {
  int id;
  char name[MAX_LEN_RULESET_NAME];
  char name_plural[MAX_LEN_RULESET_NAME];
  char graphic_str[MAX_LEN_RULESET_NAME];
  char graphic_alt[MAX_LEN_RULESET_NAME];
  int leader_count;
  ruleset_leader leaders[MAX_NUM_LEADERS];
  int city_style;
};

// Type 76.
struct ruleset_city_packet {
  int style_id;
  int techreq;
  int replaced_by;  // -1: none
  char name[MAX_LEN_RULESET_NAME];
  char graphic_str[MAX_LEN_RULESET_NAME];
  char graphic_alt[MAX_LEN_RULESET_NAME];
};

// Type 80. nuke_contamination travels only with "nuclear_fallout"; a reader
// takes 1 (pollution) without it.
struct ruleset_game_packet {
  int min_city_center_food;
  int min_city_center_shield;
  int min_city_center_trade;
  int min_dist_bw_cities;
  int init_vis_radius_sq;
  int hut_overflight;
  int pillage_select;
  int nuke_contamination;
};

int write_packet_ruleset_control(connection *pc, const ruleset_control_packet *packet);
void *read_packet_ruleset_control(connection *pc);

int write_packet_ruleset_tech(connection *pc, const ruleset_tech_packet *packet);
void *read_packet_ruleset_tech(connection *pc);

int write_packet_ruleset_unit(connection *pc, const ruleset_unit_packet *packet);
void *read_packet_ruleset_unit(connection *pc);

// Effects beyond what fits before the name are left out.
int write_packet_ruleset_building(connection *pc, const ruleset_building_packet *packet);
void *read_packet_ruleset_building(connection *pc);

int write_packet_ruleset_terrain(connection *pc, const ruleset_terrain_packet *packet);
void *read_packet_ruleset_terrain(connection *pc);

int write_packet_ruleset_terrain_control(connection *pc,
                                         const ruleset_terrain_control_packet *packet);
void *read_packet_ruleset_terrain_control(connection *pc);

int write_packet_ruleset_government(connection *pc, const ruleset_government_packet *packet);
void *read_packet_ruleset_government(connection *pc);

int write_packet_ruleset_ruler_title(connection *pc,
                                     const ruleset_ruler_title_packet *packet);
void *read_packet_ruleset_ruler_title(connection *pc);

int write_packet_ruleset_nation(connection *pc, const ruleset_nation_packet *packet);
void *read_packet_ruleset_nation(connection *pc);

int write_packet_ruleset_city(connection *pc, const ruleset_city_packet *packet);
void *read_packet_ruleset_city(connection *pc);

int write_packet_ruleset_game(connection *pc, const ruleset_game_packet *packet);
void *read_packet_ruleset_game(connection *pc);

// Frees a decoded record of the type with what it owns; a record of a type
// outside the rulesets owns nothing and is freed plainly.
void ruleset_packet_free(int type, void *record);
