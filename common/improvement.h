// Improvement types (buildings and wonders) and their effects: the record,
// the numbers the rules test, the name tables of effect ranges and types,
// obsolescence, upkeep, and what a player may build. What a city may build
// and which city gets a wonder's effect are the city rules' (city.h).
#pragma once

struct city;
struct player;

constexpr int B_LAST = 68; // improvement 68: none

// Improvement numbers the rules test directly; the buildings ruleset must
// keep this numbering. The names say what the rules do with them.
enum {
  B_AIRLIFT = 0,            // airlifts; veteran air units
  B_AQUEDUCT = 1,           // growth beyond game.aqueduct_size
  B_TAX_2 = 2,              // second tax building: needs B_TAX_1
  B_VETERAN_LAND = 3,       // veteran land units; upgraded to 4, then 5
  B_VETERAN_LAND_2 = 4,
  B_VETERAN_LAND_3 = 5,
  B_CATHEDRAL = 6,
  B_CITY_WALLS = 7,
  B_COAST_DEFENSE = 8,      // coastal cities only
  B_COLOSSEUM = 9,
  B_COURTHOUSE = 10,        // halves corruption
  B_FACTORY = 11,
  B_GRANARY = 12,           // keeps food when the city grows or starves
  B_HARBOUR = 13,           // +1 food on ocean squares; coastal only
  B_POWER_RIVER = 14,       // the power buildings 14, 19 and 24 exclude
  B_POWER_PLANT = 19,       // each other; 14 needs a river or mountains
  B_POWER_PLANT_2 = 24,
  B_SCIENCE_1 = 15,
  B_TAX_1 = 16,
  B_NO_POP_POLLUTION = 17,  // no pollution from the population
  B_FACTORY_2 = 18,         // needs B_FACTORY
  B_OFFSHORE = 20,          // +1 shield on ocean squares; coastal only
  B_CAPITAL = 21,           // the capital's building
  B_POLICE = 22,
  B_PORT = 23,              // veteran sea units; coastal only
  B_RECYCLING = 25,         // a third of the production's pollution
  B_SCIENCE_3 = 26,         // needs B_SCIENCE_2
  B_AIR_DEFENSE = 27,       // doubles defence against air units
  B_MISSILE_DEFENSE = 28,   // against missiles; stops nuclear attacks nearby
  B_SEWER = 29,             // growth beyond game.sewer_size; needs B_AQUEDUCT
  B_SPACE_COMPONENT = 31,   // spaceship parts, only with game.spacerace
  B_SPACE_MODULE = 32,
  B_SPACE_STRUCTURAL = 33,
  B_TAX_3 = 34,             // needs B_TAX_2
  B_SUPERHIGHWAY = 35,      // more trade on road squares
  B_SUPERMARKET = 36,       // more food on farmland
  B_TEMPLE = 37,
  B_SCIENCE_2 = 38,         // needs B_SCIENCE_1
  B_WONDER_SPACE = 39,      // once built anywhere, spaceship parts may be built
  B_WONDER_UPKEEP = 40,     // buildings of upkeep 1 cost nothing
  B_WONDER_TRADE = 41,      // +1 trade on squares with trade
  B_WONDER_SCIENCE = 42,
  B_WONDER_CONTENT = 43,
  B_WONDER_ADVANCES = 44,   // two immediate advances
  B_WONDER_LIBRARY = 46,    // only while more than two players take part
  B_WONDER_WALLS = 47,
  B_WONDER_HAPPY = 48,
  B_WONDER_POWER = 49,
  B_WONDER_SCIENCE_2 = 50,
  B_WONDER_CONTENT_2 = 51,
  B_WONDER_SHIELD = 52,     // +1 shield on every square
  B_WONDER_UPGRADES = 53,   // free upgrades: one unit a turn, every unit with variant 1
  B_WONDER_SEA_MOVES = 54,  // more moves for sea units; veteran sea units; safe triremes
  B_WONDER_SEA_MOVES_2 = 55,
  B_WONDER_NUCLEAR = 56,    // once built anywhere, Nuclear units may be built
  B_WONDER_EMBASSIES = 57,  // embassies with every player
  B_WONDER_CATHEDRAL = 58,
  B_WONDER_TEMPLE = 59,
  B_WONDER_GRANARY = 60,    // variant 0: granary effect; 1: any government
  B_WONDER_SCIENCE_3 = 61,
  B_WONDER_NO_UNHAPPY = 62,
  B_WONDER_VETERANS = 64,
  B_WONDER_HEALING = 65,    // two more hit points a turn for every unit
  B_WONDER_POLICE = 66,
  B_COINAGE = 67,           // turns the production into gold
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

// Indexed by effect_range and by effect type.
extern const char *const effect_range_names[EFR_LAST];
extern const char *const effect_type_names[EFT_LAST];

bool impr_is_available(int id);
// No range checks: callers pass 0..67.
impr_type *impr_type_at(int id);
const char *impr_name_of(int id);
int impr_shield_cost(int id);
bool impr_is_wonder(int id);
int impr_variant_of(int id);
// Exact match over 0..67; B_LAST when none.
int impr_by_name(const char *name);

bool impr_outdated_for(const player *pplayer, int id);
bool wonder_outdated_for(int id);
bool impr_allowed_by_player_count(int id);
int impr_upkeep_in_city(const city *pcity, int id);

// Case-insensitive; EFR_LAST and EFT_LAST when none.
int effect_range_by_name(const char *name);
int effect_type_by_name(const char *name);
// None outside the tables.
const char *effect_range_text(int range);
const char *effect_type_text(int type);

bool player_impr_possible_later(const player *pplayer, int id);
bool player_impr_buildable(const player *pplayer, int id);
bool player_impr_buildable_now(const player *pplayer, int id);
