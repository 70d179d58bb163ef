// Advances ("techs") and each player's state of them. This holds the record
// and the queries the game record, map and players need; the research walks
// (reachable states, goals, turns per advance) and the name lookups come
// with the rest of the research rules.
#pragma once

struct player;

constexpr int A_NONE = 0;   // advance 0, "None": always known
constexpr int A_LAST = 200; // no advance: "Never" where a requirement is stored

enum tech_flag_number {
  TF_BONUS_TECH = 0,
  TF_BOAT_FAST = 1,
  TF_BRIDGE = 2,
  TF_RAILROAD = 3,
  TF_FORTRESS = 4,
  TF_POPULATION_POLLUTION_INC = 5,
  TF_TRADE_REVENUE_REDUCE = 6,
  TF_AIRBASE = 7,
  TF_FARMLAND = 8,
  TF_LAST = 9,
};

enum tech_state {
  TECH_UNKNOWN = 0,
  TECH_KNOWN = 1,
  TECH_REACHABLE = 2,
  TECH_MARKED = 3,
};

struct advance {
  char name[32];
  char name_orig[32];
  int req1;
  int req2;
  int flags; // bit set of tech_flag_number
  char *helptext;
};

// Filled by the techs ruleset; game.num_tech_types entries are loaded.
extern advance advances[A_LAST];

bool tech_is_valid(int tech);
int tech_state_of(const player *pplayer, int tech);
int tech_state_set(player *pplayer, int tech, int state);
bool tech_has_flag(int tech, int flag);
