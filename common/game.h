// The game record: settings, counters of the game in progress, rule
// parameters from the rulesets, the 32 player slots and the per-advance and
// per-wonder tables; its defaults, the removal of units, cities and players
// from the model, the lookup helpers and the calendar.
#pragma once

#include <cstdint>
#include <ctime>

#include "improvement.h"
#include "player.h"
#include "tech.h"

struct city;
struct unit;

#define DEFAULT_META_SERVER_PORT 12245

constexpr int MAX_LEN_PARTISAN_REQ = 10;

// The data folders of the eight rulesets; saved as "game.ruleset.<kind>".
struct ruleset_names {
  char techs[32];
  char units[32];
  char buildings[32];
  char terrain[32];
  char governments[32];
  char nations[32];
  char cities[32];
  char game[32];
};

struct game_record {
  int fresh_game;
  int version;
  int qelstyle;
  int gold;
  int settlers;
  int explorer;
  int dispersion;
  int tech;
  int skill_level;
  int timeout;
  time_t turn_start; // wall-clock seconds
  int end_year;
  int year;
  int techlevel;
  int diplcost;
  int freecost;
  int conquercost;
  int diplchance;
  int cityfactor;
  int civilwarsize;
  int min_players;
  int max_players;
  int nplayers;
  int aifill;
  int barbarians;
  int onsetbarbs;
  int barbarian_count;
  int occupychance;
  int unhappysize;
  int own_player_index;
  player *own_player;
  player players[MAX_NUM_PLAYERS];
  int tech_holder_counts[A_LAST];
  int wonder_city_ids[B_LAST];
  int globalwarming;
  int heating;
  int warminglevel;
  int nuclearwinter;
  int cooling;
  int coolinglevel;
  char save_name[32];
  int save_nturns;
  int compress;
  int foodbox;
  int aqueductloss;
  int killcitizen;
  int techpenalty;
  int razechance;
  int scorelog;
  int randseed;
  int aqueduct_size;
  int sewer_size;
  int add_to_size_limit;
  int spacerace;
  int turnblock;
  int fixedlength;
  int auto_ai_toggle;
  int fogofwar;
  int fogofwar_previous;
  int num_unit_types;
  int num_tech_types;
  int government_count;
  int initial_government;
  int anarchy_government;
  int ai_target_government;
  int nations_loaded;
  int nations_playable;
  int city_style_count;
  ruleset_names ruleset;
  int firepower_factor;
  int bonus_tech;
  int cathedral_plus;
  int cathedral_minus;
  int colosseum_plus;
  int temple_plus;
  int ferry_tech;
  int partisan_unit_tech;
  int partisan_req[MAX_LEN_PARTISAN_REQ];
  int min_city_center_food;
  int min_city_center_shield;
  int min_city_center_trade;
  int min_dist_bw_cities;
  int init_vis_radius_sq;
  int hut_overflight;
  int pillage_select;
  int nuke_contamination;
  char demography[16];
  // Kept for the server core.
  uint16_t metaserver_port;
  int turn_end_requested;
  char metaserver[256];
  char metastring[256];
};

extern game_record game;

void game_set_defaults();

// The server releases the ids of removed units through this hook; the
// client leaves it unset.
using game_id_release_fn = void (*)(int id);
void game_id_release_hook_set(game_id_release_fn release);

void game_drop_unit(int id);
void game_drop_city(city *pcity);
void game_drop_player(int player_no);
void game_drop_all_players();
void game_shift_players_down(int player_no);
void game_rebuild_wonder_table();

int year_after(int year);
void game_step_year();

void ruleset_names_keep_originals();

player *player_by_number(int player_no);
unit *unit_lookup_id(int id);
city *city_lookup_id(int id);
city *game_city_by_name(const char *name);
int player_count_non_barbarian();
int player_population_sum(player *pplayer);
int research_points_needed(const player *pplayer);
