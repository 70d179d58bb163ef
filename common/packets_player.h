// The packets of players and of the game as a whole: one player's record,
// the game-wide settings and counters, the new year, one player's spaceship
// and the client's spaceship orders. Game info changes with the peer's
// "nuclear_fallout" word.
#pragma once

#include "capability.h"
#include "connection.h"
#include "improvement.h"
#include "player.h"
#include "spaceship.h"
#include "tech.h"
#include "worklist.h"

// Type 11: one player's record as the receiver sees it. inventions holds
// one character per advance, '1' where the player knows it.
struct player_info_packet {
  int playerno;
  char name[MAX_LEN_NAME];
  int is_male;
  int government;
  int embassy;  // bit n: an embassy with player n
  int city_style;
  int nation;
  int turn_done;
  int nturns_idle;
  int is_alive;
  int reputation;
  player_diplstate diplstates[MAX_NUM_PLAYERS];
  int gold;
  int tax;
  int science;
  int luxury;
  int researched;
  int researchpoints;
  int researching;
  char inventions[A_LAST + 1];
  int future_tech;
  int is_connected;
  char addr[MAX_LEN_NAME];
  int revolution;
  int tech_goal;
  int ai;
  int is_barbarian;
  char capability[MAX_LEN_CAPSTR];
  struct worklist worklists[MAX_NUM_WORKLISTS];
};

// The longest player info: every text at its full room. The layout keeps it
// within one packet whatever the record holds.
constexpr int PLAYER_INFO_MAX_LEN =
    3 + 1 + MAX_LEN_NAME + 1 + 1 + 4 + 1 + 1 + 1 + 2 + 1 + 4 + MAX_NUM_PLAYERS * 12 + 4 + 1
    + 1 + 1 + 4 + 4 + 1 + (1 + (A_LAST + 7) / 8) + 2 + 1 + MAX_LEN_NAME + 1 + 1 + 1 + 1
    + MAX_LEN_CAPSTR + MAX_NUM_WORKLISTS * (1 + MAX_LEN_WORKLIST_NAME + 2 * MAX_LEN_WORKLIST);

// Type 12. nuclearwinter and cooling travel only with "nuclear_fallout";
// an old peer gets them added to globalwarming and heating.
struct game_info_packet {
  int gold;
  int tech;
  int techlevel;
  int skill_level;
  int timeout;
  int end_year;
  int year;
  int min_players;
  int max_players;
  int nplayers;
  int player_idx;  // the receiver's own number
  int globalwarming;
  int heating;
  int nuclearwinter;
  int cooling;
  int global_advances[A_LAST];  // per advance: players who know it
  int great_wonders[B_LAST];    // per improvement: the holder's city id, 0 none
  int techpenalty;
  int foodbox;
  int qelstyle;
  int spacerace;
  int seconds_to_turndone;
};

// Type 6.
struct new_year_packet {
  int year;
};

// Type 64. The rates travel as fixed point of four decimals, the
// population in whole thousands.
struct spaceship_info_packet {
  int player_num;
  int sship_state;  // spaceship_state
  int structurals;
  int components;
  int modules;
  int fuel;
  int propulsion;
  int habitation;
  int life_support;
  int solar_panels;
  int launch_year;
  int population;
  int mass;
  float support_rate;
  float energy_rate;
  float success_rate;
  float travel_time;
  char structure[NUM_SS_STRUCTURALS + 1];  // '1' where structural n is placed
};

enum spaceship_action_type {
  SSHIP_ACT_LAUNCH = 0,
  SSHIP_ACT_PLACE_STRUCTURAL = 1,
  SSHIP_ACT_PLACE_FUEL = 2,
  SSHIP_ACT_PLACE_PROPULSION = 3,
  SSHIP_ACT_PLACE_HABITATION = 4,
  SSHIP_ACT_PLACE_LIFE_SUPPORT = 5,
  SSHIP_ACT_PLACE_SOLAR_PANELS = 6,
};

// Type 65: num is the action's argument.
struct spaceship_action_packet {
  int action;
  int num;
};

int write_packet_player_info(connection *pc, const player_info_packet *packet);
void *read_packet_player_info(connection *pc);

int write_packet_game_info(connection *pc, const game_info_packet *packet);
void *read_packet_game_info(connection *pc);

int write_packet_new_year(connection *pc, const new_year_packet *packet);
void *read_packet_new_year(connection *pc);

int write_packet_spaceship_info(connection *pc, const spaceship_info_packet *packet);
void *read_packet_spaceship_info(connection *pc);

int write_packet_spaceship_action(connection *pc, const spaceship_action_packet *packet);
void *read_packet_spaceship_action(connection *pc);
