// Improvement types (buildings and wonders) and their effects. This holds
// the record and the queries the game record and players need; the build
// permissions, redundancy, upkeep and effect name tables come with the rest
// of the city rules.
#pragma once

struct player;

constexpr int B_LAST = 68; // improvement 68: none

// Improvement numbers the rules test directly; the buildings ruleset must
// keep this numbering.
enum {
  B_CAPITAL = 21,          // the capital's building
  B_SPACE_COMPONENT = 31,  // spaceship parts, only with game.spacerace
  B_SPACE_MODULE = 32,
  B_SPACE_STRUCTURAL = 33,
  B_WONDER_EMBASSIES = 57, // embassies with every player
};

enum effect_range {
  EFR_NONE = 0,
  EFR_BUILDING = 1,
  EFR_CITY = 2,
  EFR_ISLAND = 3,
  EFR_PLAYER = 4,
  EFR_WORLD = 5,
  EFR_LAST = 6,
};

constexpr int EFT_LAST = 69; // no such effect; ends an effect array

struct impr_effect_entry {
  int type;
  int range;
  int amount;
  int cond_bldg;
  int cond_gov;
  int cond_adv;
  int cond_eff;
  int aff_unit;
  int aff_terr;
  int aff_spec;
};

struct impr_type {
  char name[32];
  char name_orig[32];
  int tech_req;    // A_LAST: the improvement does not exist in this ruleset
  int bldg_req;    // B_LAST: none
  int *terr_gate;  // terrains, ended by T_NO_RESULT
  int *spec_gate;  // special bits, ended by 0
  int equiv_range;
  int *equiv_dupl; // ended by B_LAST
  int *equiv_repl; // ended by B_LAST
  int obsolete_by; // A_NONE: never
  int is_wonder;
  int build_cost;
  int upkeep;
  int sabotage;
  impr_effect_entry *effects; // ended by an entry of type EFT_LAST
  int variant;
  char *helptext;
};

// Filled by the buildings ruleset.
extern impr_type impr_types[B_LAST];

bool impr_is_available(int id);
bool impr_is_wonder(int id);
int impr_variant_of(int id);
bool wonder_outdated_for(int id);
