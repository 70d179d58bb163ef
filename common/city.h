// Cities: the record, the 5 x 5 city map and the typed city lists; which
// improvements a city holds and which wonders act for it; what a city and
// a player may build, prices and the stock kept on a change of production;
// the happiness tests, trade routes, free unit upkeep, city styles and the
// output of one square of a city's map.
#pragma once

#include <cstdint>

#include "genlist.h"
#include "improvement.h"

struct government;
struct player;
struct tile;
struct worklist;

constexpr int CITY_MAP_SIZE = 5;
constexpr int CITY_MAP_CENTER = 2;
constexpr int NUM_TRADEROUTES = 4;
constexpr int CITY_MOOD_STAGES = 5; // base, luxury, buildings, units, wonders
constexpr int CITY_MOOD_FINAL = CITY_MOOD_STAGES - 1;

enum city_tile_state {
  C_TILE_EMPTY = 0,
  C_TILE_WORKER = 1,
  C_TILE_UNAVAILABLE = 2,
};

// Option bits of city_options.
enum {
  CITYO_DISBAND = 1 << 4,        // a city of size 1 may become a unit that costs a citizen
  CITYO_NEW_SCIENTIST = 1 << 5,  // new citizens above size 4 become scientists
  CITYO_NEW_TAXMAN = 1 << 6,     // or taxmen
};

// What a computer players' advisor proposes for a city's production: an
// improvement or a unit type, and how much it is wanted (0: nothing).
enum build_choice_kind {
  CHOICE_BUILDING = 0,
  CHOICE_UNIT = 1,
  CHOICE_ATTACKER = 2, // an attacker, or a barbarian's unit
  CHOICE_DEFENDER = 3, // a defender or diplomat for the city's safety
};
struct build_choice {
  int choice; // an improvement id, or a unit type when type is above 0
  int want;
  int type;   // a build_choice_kind
};

// Working data of the computer players (and the worker arrangement).
struct city_ai {
  int improvement_want[B_LAST];
  int city_danger;     // discounted force of other players that can reach it
  int trade_retention; // 12 minus the corruption a trade of 12 would suffer
  // The danger assessment: a diplomat of another player near and none of
  // the owner's inside; threats within three moves (+10 with one within
  // one move); threats within one move; how much walls help (90: fully).
  int diplomat_threat;
  int urgency;
  int grave_danger;
  int wall_value;
  // The production the advisors settled on; the gold spending reads it.
  build_choice choice;
  // How many of the owner's cities a caravan reaches within five turns,
  // weighted; the land distance from the city that builds a wonder.
  int caravan_reach;
  int wonder_distance;
  // The automatic settlers' value of each city-map square [x][y] after one
  // change of its terrain, -1 where that change cannot be made; the
  // corners stay 0.
  int16_t pollution_value[CITY_MAP_SIZE][CITY_MAP_SIZE];
  int16_t fallout_value[CITY_MAP_SIZE][CITY_MAP_SIZE];
  int16_t mine_value[CITY_MAP_SIZE][CITY_MAP_SIZE];
  int16_t irrigate_value[CITY_MAP_SIZE][CITY_MAP_SIZE];
  int16_t road_value[CITY_MAP_SIZE][CITY_MAP_SIZE];
  int16_t railroad_value[CITY_MAP_SIZE][CITY_MAP_SIZE];
  int16_t transform_value[CITY_MAP_SIZE][CITY_MAP_SIZE];
  // How much the city wants a settler for terrain work or a new city, and
  // a founder of cities; negative when the best site lies over the sea.
  int settler_want;
  int founder_want;
  // Filled for another player's city by a computer player's search for
  // targets: the attack ratings and build costs of the searcher's units
  // around it, and bit 1 (land or helicopter units) or bit 2 (others) when
  // one of its attackers heads for it or is close.
  int attack_near;
  int attack_cost_near;
  int invasion;
};

struct city {
  int id;
  int owner; // player number
  int x;
  int y;
  char name[32];
  int size;
  int citizens_happy[CITY_MOOD_STAGES];
  int citizens_content[CITY_MOOD_STAGES];
  int citizens_unhappy[CITY_MOOD_STAGES];
  int nelvis;
  int nscientist;
  int ntaxman;
  int traderoute[NUM_TRADEROUTES]; // partner ids, 0: free
  int route_values[NUM_TRADEROUTES];
  int food_output;
  int food_net;
  int shield_output;
  int shield_net;
  int trade_output;
  int corruption;
  int trade_from_squares;
  int shield_bonus;
  int tax_bonus;
  int science_bonus;
  int luxury_sum;
  int tax_sum;
  int science_sum;
  int food_stock;
  int shield_stock;
  int pollution;
  int incite_cost;
  int is_building_unit;
  int currently_building;
  unsigned char improvements[B_LAST];
  struct worklist *worklist;
  int city_map[CITY_MAP_SIZE][CITY_MAP_SIZE]; // [x][y] of city_tile_state
  genlist supported_units;
  int steal;
  int did_buy;
  int did_sell;
  int turn_last_built;
  int turn_changed_target;
  int changed_from_id;
  int changed_from_is_unit;
  int before_change_shields;
  int anarchy;
  int rapture;
  int was_happy;
  int airlift;
  int original;
  int city_options;
  int updated_this_turn; // set by the city turn
  city_ai ai;
};

struct citystyle {
  char name[32];
  char name_orig[32];
  char graphic[32];
  char graphic_alt[32];
  int techreq;
  int replaced_by; // -1: none
};

// game.city_style_count records, made by the cities ruleset.
extern citystyle *city_styles;

// A new zeroed city record with its list made; game_drop_city frees it.
city *city_alloc();

// Typed wrappers of genlist; the lists never own their cities.
GENLIST_TYPED_WRAPPERS(city_list, city)
city *city_list_by_id(genlist *list, int id);
city *city_list_by_name(genlist *list, const char *name);
// A comparator of two addresses of city pointers, by name without regard
// to case.
int city_compare_by_name(const void *first, const void *second);

player *city_owner_player(const city *pcity);
// The name of the unit type or improvement the city builds.
const char *city_production_name(const city *pcity);

// Holdings and wonder effects.
bool city_has_impr(const city *pcity, int id);
bool city_has_impr_effect(const city *pcity, int id);
bool city_has_walls_effect(const city *pcity);
bool impr_redundant_in_city(const city *pcity, int id);
bool city_gets_wonder_effect(const city *pcity, int id);
// The name with its mark ("(*)", "(w)", "(B)", "(O)") in a static buffer
// that the next call reuses.
const char *impr_name_marked(const city *pcity, int id);

// What a city may build.
bool city_impr_possible_later(const city *pcity, int id);
bool city_impr_buildable_ignoring_tech(const city *pcity, int id);
bool city_impr_buildable(const city *pcity, int id);
bool player_unit_buildable_ignoring_chain(const player *pplayer, int type);
// The last type after `type` along its upgrade chain that the player could
// build (ignoring the chain), or -1.
int player_chain_last_buildable(const player *pplayer, int type);
bool player_unit_possible_later(const player *pplayer, int type);
bool player_unit_buildable_now(const player *pplayer, int type);
bool city_unit_buildable_ignoring_chain(const city *pcity, int type);
bool city_unit_possible_later(const city *pcity, int type);
bool city_unit_buildable_now(const city *pcity, int type);
// The last type along the obsolete_by chain from the type (the type itself
// included) that the city can build ignoring the chain; -1 when the city
// cannot build the type itself.
int unit_latest_buildable_upgrade(const city *pcity, int type);

// Prices and production.
int city_completion_price(const city *pcity);
int city_stock_after_change(city *pcity, int target, bool is_unit, bool commit);
int city_build_turns_left(city *pcity, int target, bool is_unit);
int city_net_gold(const city *pcity);
int city_nominal_population(const city *pcity);

// Happiness, on the final stage of the moods.
bool city_is_happy_state(const city *pcity);
bool city_is_in_disorder_state(const city *pcity);
bool city_is_celebrating(const city *pcity);
bool city_grows_by_rapture(const city *pcity);

// The city map.
int city_square_state(const city *pcity, int cx, int cy);
bool city_square_is_worked(const city *pcity, int cx, int cy);
tile *city_square_set_state(city *pcity, int cx, int cy, int state);
int city_square_x(const city *pcity, int map_x);
int city_square_y(const city *pcity, int map_y);
bool city_site_allowed(int x, int y);

// Trade routes.
bool trade_route_allowed(const city *a, const city *b);
int trade_route_value(const city *a, const city *b);
int city_trade_route_count(const city *pcity);

// Free upkeep under a government; 127 in the ruleset means the city's size.
int city_free_unhappy_units(const city *pcity, const government *pgov);
int city_free_shield_units(const city *pcity, const government *pgov);
int city_free_food_units(const city *pcity, const government *pgov);
int city_free_gold_units(const city *pcity, const government *pgov);

// City styles.
int city_style_for(const city *pcity);
int city_style_by_name(const char *name);

// What one square of the city map (cx, cy in 0..4) yields to the city.
int city_square_food(int cx, int cy, const city *pcity);
int city_square_shields(int cx, int cy, const city *pcity);
int city_square_trade(int cx, int cy, const city *pcity);

// The same for many squares of one city: the city's government, mood and
// buildings read once. A context is valid until the city or its owner
// changes.
struct city_square_context {
  const city *pcity;
  const government *gov;
  bool celebrating;
  bool supermarket;
  bool harbour;
  bool offshore;
  bool superhighway;
  bool wonder_shield;
  bool wonder_trade;
  bool farmland_known;
};
void city_square_context_init(city_square_context *ctx, const city *pcity);
int city_square_food_in(const city_square_context *ctx, int cx, int cy);
int city_square_shields_in(const city_square_context *ctx, int cx, int cy);
int city_square_trade_in(const city_square_context *ctx, int cx, int cy);
// All three, finding the square once.
void city_square_outputs_in(const city_square_context *ctx, int cx, int cy, int *food,
                            int *shields, int *trade);
