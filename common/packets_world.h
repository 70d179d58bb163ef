// The packets of the visible world: one tile, the map size, one unit (also
// a client's order), a move order, a fight, a nuclear blast, one city, the
// improvements a diplomat may sabotage and a suggested city name. Unit info
// and city info change with the peer's capability words; tile info with
// "nuclear_fallout" too. Each record holds one int per scalar field.
#pragma once

#include "city.h"
#include "connection.h"
#include "improvement.h"
#include "worklist.h"

constexpr int MAX_LEN_CITY_NAME = 32;

// Type 7. known: 0 never seen, 1 seen before but not in sight, 2 in sight.
struct tile_info_packet {
  int x;
  int y;
  int type;     // terrain
  int special;  // tile_special bits
  int known;
};

enum tile_known_state {
  TILE_UNKNOWN = 0,
  TILE_KNOWN_FOGGED = 1,
  TILE_KNOWN_SEEN = 2,
};

// Type 13.
struct map_info_packet {
  int xsize;
  int ysize;
  int is_earth;
};

// What a unit-info packet answers (packet_use).
enum unit_info_use {
  UNIT_INFO_IDENTITY = 0,        // an ordinary update
  UNIT_INFO_CITY_SUPPORTED = 1,  // supported by an investigated city
  UNIT_INFO_CITY_PRESENT = 2,    // present in an investigated city
};

// Type 3, from the server and from a client as an order. packet_use,
// info_city_id and serial_num travel only with "diplomat_investigate_fix";
// fuel is trailing and left out when 0.
struct unit_info_packet {
  int id;
  int owner;
  int select_it;  // the receiving client should select the unit
  int carried;    // moved along inside a transporter
  int veteran;
  int ai;         // under automatic control
  int paradropped;
  int connecting;
  int x;
  int y;
  int homecity;
  int type;
  int movesleft;
  int hp;  // divided by the firepower factor
  int upkeep;
  int upkeep_food;
  int upkeep_gold;
  int unhappiness;
  int activity;
  int activity_count;
  int goto_dest_x;
  int goto_dest_y;
  int activity_target;
  int packet_use;
  int info_city_id;
  int serial_num;
  int fuel;
};

// Type 4: move the unit to (x, y).
struct move_unit_packet {
  int x;
  int y;
  int unit_id;
};

// Type 34: hit points left after the fight, divided by the firepower
// factor.
struct unit_combat_packet {
  int attacker_unit_id;
  int defender_unit_id;
  int attacker_hp;
  int defender_hp;
  int winner_veteran;
};

// Type 39: the centre of the explosion.
struct nuke_tile_packet {
  int x;
  int y;
};

// Type 15. The four production-change fields and changed_from_is_unit
// travel only with "production_change_fix"; without it the reader fills
// them from the production. Trade routes arrive packed into the first
// slots.
struct city_info_packet {
  int id;
  int owner;
  int x;
  int y;
  char name[MAX_LEN_CITY_NAME];
  int size;
  int ppl_happy;
  int ppl_content;
  int ppl_unhappy;
  int ppl_elvis;
  int ppl_scientist;
  int ppl_taxman;
  int food_prod;
  int food_surplus;
  int shield_prod;
  int shield_surplus;
  int trade_prod;
  int corruption;
  int luxury_total;
  int tax_total;
  int science_total;
  int food_stock;
  int shield_stock;
  int pollution;
  int currently_building;
  int turn_last_built;
  int turn_changed_target;
  int changed_from_id;
  int before_change_shields;
  struct worklist worklist;
  int is_building_unit;
  int did_buy;
  int did_sell;
  int was_happy;
  int airlift;
  int diplomat_investigate;  // answers a diplomat's investigation
  int changed_from_is_unit;
  char city_map[CITY_MAP_SIZE * CITY_MAP_SIZE + 1];  // '0' + state, y * 5 + x
  char improvements[B_LAST + 1];                     // '1' where the city has it
  int city_options;
  int trade[NUM_TRADEROUTES];  // partner city ids, 0: none
  int trade_value[NUM_TRADEROUTES];
};

// What a reader without "production_change_fix" takes for the turns.
constexpr int CITY_INFO_TURN_UNKNOWN = -4000;

// Type 78: '1' for each improvement the diplomat may sabotage.
struct sabotage_list_packet {
  int diplomat_id;
  int city_id;
  char improvements[B_LAST + 1];
};

// Type 73: the unit that would found the city.
struct city_name_suggestion_packet {
  int id;
  char name[MAX_LEN_CITY_NAME];
};

int write_packet_tile_info(connection *pc, const tile_info_packet *packet);
void *read_packet_tile_info(connection *pc);

int write_packet_map_info(connection *pc, const map_info_packet *packet);
void *read_packet_map_info(connection *pc);

// A peer without "diplomat_investigate_fix" gets no packet whose
// packet_use is not 0.
int write_packet_unit_info(connection *pc, const unit_info_packet *packet);
// From a peer without "nuclear_fallout", an order to clean pollution on an
// on-map tile with fallout becomes an order to clean fallout; the tile is
// read only after its coordinates were checked.
void *read_packet_unit_info(connection *pc);

int write_packet_move_unit(connection *pc, const move_unit_packet *packet);
void *read_packet_move_unit(connection *pc);

int write_packet_unit_combat(connection *pc, const unit_combat_packet *packet);
void *read_packet_unit_combat(connection *pc);

int write_packet_nuke_tile(connection *pc, const nuke_tile_packet *packet);
void *read_packet_nuke_tile(connection *pc);

int write_packet_city_info(connection *pc, const city_info_packet *packet);
void *read_packet_city_info(connection *pc);

int write_packet_sabotage_list(connection *pc, const sabotage_list_packet *packet);
void *read_packet_sabotage_list(connection *pc);

int write_packet_city_name_suggestion(connection *pc,
                                      const city_name_suggestion_packet *packet);
void *read_packet_city_name_suggestion(connection *pc);
