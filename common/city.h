// Cities: the record, the 5 x 5 city map and the typed city lists, with the
// city styles. This holds what the game record, map and players need; the
// improvement rules, build permissions, prices, happiness and trade routes
// come later and extend this module.
#pragma once

#include "genlist.h"
#include "improvement.h"

struct player;
struct tile;
struct worklist;

constexpr int CITY_MAP_SIZE = 5;
constexpr int CITY_MAP_CENTER = 2;
constexpr int NUM_TRADEROUTES = 4;
constexpr int CITY_MOOD_STAGES = 5; // base, luxury, buildings, units, wonders

enum city_tile_state {
  C_TILE_EMPTY = 0,
  C_TILE_WORKER = 1,
  C_TILE_UNAVAILABLE = 2,
};

// Working data of the computer players (and the worker arrangement).
struct city_ai {
  int improvement_want[B_LAST];
  int city_danger;
  int trade_retention; // 12 minus the corruption a trade of 12 would suffer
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

player *city_owner_player(const city *pcity);
bool city_has_impr(const city *pcity, int id);
int city_nominal_population(const city *pcity);
int city_square_state(const city *pcity, int cx, int cy);
tile *city_square_set_state(city *pcity, int cx, int cy, int state);
