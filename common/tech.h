// Advances ("techs") and each player's state of them: the record, the tech
// flags, the reachable states, the walks toward a research goal and the
// counts research uses.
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
extern const char *const tech_flag_names[TF_LAST];

bool tech_is_valid(int tech);
int tech_state_of(const player *pplayer, int tech);
int tech_state_set(player *pplayer, int tech, int state);
bool tech_has_flag(int tech, int flag);
// Exact match over the loaded advances; A_LAST when none.
int tech_by_name(const char *name);
// Case-insensitive; TF_LAST when none.
int tech_flag_by_name(const char *name);
int tech_first_with_flag(int start, int flag);
// Whether the player knows some advance with the flag: the same answer as
// player_flagged_tech_count() > 0, but it stops at the first one.
bool tech_flag_known_by(const player *pplayer, int flag);

void research_recompute_states(player *pplayer);
// The advance to research next on the way to the goal; A_NONE when none.
int research_goal_next_tech(const player *pplayer, int goal);
// The advances the player still lacks for the goal, the goal included, each
// counted once. Marks states while counting and recomputes them after.
int research_steps_to_goal(player *pplayer, int goal);
// Turns one advance takes at the present science output; 999 without any.
int research_turns_per_tech(const player *pplayer);
