// Players: the record of one of the 32 slots, diplomatic states and the
// tests built on them, embassies, reputation labels, lookups of players,
// the rate clamp and the names of the console's access levels.
#pragma once

#include <cstdint>
#include <utility>

#include "genlist.h"
#include "spaceship.h"
#include "tech.h"
#include "worklist.h"

struct city;
struct connection;
struct player_tile;
struct unit;

constexpr int MAX_NUM_PLAYERS = 32;
constexpr int MAX_LEN_NAME = 32;
constexpr int MAX_NUM_WORKLISTS = 16;

enum diplstate_type {
  DS_NEUTRAL = 0,
  DS_WAR = 1,
  DS_CEASEFIRE = 2,
  DS_PEACE = 3,
  DS_ALLIANCE = 4,
  DS_NO_CONTACT = 5,
  DS_LAST = 6,
};

enum access_level {
  ALLOW_NONE = 0,
  ALLOW_INFO = 1,
  ALLOW_CTRL = 2,
  ALLOW_HACK = 3,
  ALLOW_NUM = 4,
  ALLOW_UNRECOGNIZED = 5,
};

struct player_diplstate {
  int type; // diplstate_type
  int turns_left;
  int has_reason_to_cancel;
};

// Filled by the score pass.
struct player_score {
  int happy;
  int content;
  int unhappy;
  int taxmen;
  int scientists;
  int elvis;
  int wonders;
  int techs;
  int techout;
  int landarea;
  int settledarea;
  int population;
  int cities;
  int units;
  int pollution;
  int literacy;
  int bnp;
  int mfg;
  int spaceship;
};

struct player_economic {
  int gold;
  int tax;
  int science;
  int luxury;
};

struct player_research {
  int researched;
  int researchpoints;
  int researching;
  int changed_from; // -1: none
  int bulbs_before_change;
};

struct player_ai {
  int control; // 1: computer player
  int tech_goal;
  // Working data of the computer players.
  int prev_gold; // gold before the city turn
  int tech_want[A_LAST + 1];
  int tech_steps[A_LAST + 1]; // advances still needed to reach each one
  int expense;     // gold set aside by the rates
  int buy_wanted;  // the largest purchase put off this turn
  int handicap;
  int skill_level;
  int fuzzy;  // per mille chance that a decision is flipped
  int expand; // percent
  int warmth;
  int is_barbarian; // above 0: a barbarian player
};

// A player's private map on the server (none on the client): owned by the
// slot and moved with it. A move hands the maps over in both directions,
// so that no two slots ever share one.
struct player_map_ref {
  player_tile *tiles = nullptr;
  int count = 0;  // tiles held

  player_map_ref() = default;
  player_map_ref(const player_map_ref &) = delete;
  player_map_ref &operator=(const player_map_ref &) = delete;
  player_map_ref(player_map_ref &&other) noexcept : tiles(other.tiles), count(other.count)
  {
    other.tiles = nullptr;
    other.count = 0;
  }
  player_map_ref &operator=(player_map_ref &&other) noexcept
  {
    std::swap(tiles, other.tiles);
    std::swap(count, other.count);
    return *this;
  }
};

// Holds lists: move a record with std::move (the lists re-home), never copy
// its bytes.
struct player {
  int player_no;
  char name[MAX_LEN_NAME];
  char username[MAX_LEN_NAME];
  int is_male;
  int government;
  int race;
  int turn_done;
  int nturns_idle;
  int is_alive;
  int got_tech;
  int revolution;
  int capital;
  uint32_t embassy; // bit q: an embassy with player q
  int reputation;
  player_diplstate diplstates[MAX_NUM_PLAYERS];
  int city_style;
  genlist units;
  genlist cities;
  player_score score;
  player_economic economic;
  player_research research;
  unsigned char invs[A_LAST]; // tech_state of each advance
  struct spaceship spaceship;
  int futuretech;
  player_ai ai;
  int is_connected;
  connection *conn;
  char addr[MAX_LEN_NAME];
  struct worklist worklists[MAX_NUM_WORKLISTS];
  player_map_ref private_map;
};

void player_set_defaults(player *pplayer);

player *player_by_name(const char *name);
player *player_by_login(const char *name);
player *player_by_name_prefix(const char *name, int *result);
const char *player_name_at(int index);

bool player_is_barbarian(const player *pplayer);
bool player_is_city_owner(const player *pplayer, const city *pcity);
city *player_city_by_id(const player *pplayer, int id);
unit *player_unit_by_id(const player *pplayer, int id);
city *player_capital_city(player *pplayer);
bool player_city_within_box(const player *pplayer, int x, int y);
bool player_sees_unit(const player *pplayer, const unit *punit);
bool player_has_impr_tech(const player *pplayer, int id);
bool player_has_active_wonder(const player *pplayer, int id);
bool player_has_active_gov_wonder(const player *pplayer);
bool player_embassy_with(const player *pplayer, const player *other);
int player_flagged_tech_count(const player *pplayer, int flag);
void player_clamp_rates(player *pplayer);
void player_clear_unit_focus_flags(player *pplayer);

int ai_handicap_bits(const player *pplayer, int bits);
bool ai_fuzzy_flip(const player *pplayer, bool flag);

player_diplstate *player_diplstate_toward(player *p1, const player *p2);
player_diplstate *player_diplstate_toward_number(int p1, int p2);
bool players_hostile(const player *p1, const player *p2);
bool players_in_alliance(const player *p1, const player *p2);
bool players_no_attack(const player *p1, const player *p2);
bool players_hostile_by_number(int p1, int p2);
bool players_in_alliance_by_number(int p1, int p2);
bool players_no_attack_by_number(int p1, int p2);

const char *diplstate_text(int type);
const char *reputation_label(int value);
const char *access_level_name(int lvl);
int access_level_by_prefix(const char *token);
