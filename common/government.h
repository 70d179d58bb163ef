// Governments and ruler titles: the records, the lookups with their
// consistency checks, the flags and hints, the titles by sex and nation,
// the rate limit and who may adopt a government.
#pragma once

struct city;
struct player;
struct sprite;

constexpr int G_MAGIC = 127;              // no government
constexpr int RULER_TITLE_ALL_NATIONS = 200; // a title entry for every nation

enum government_flag_id {
  G_BUILD_VETERAN_DIPLOMATS = 0,
  G_REVOLUTION_WHEN_UNHAPPY = 1,
  G_HAS_SENATE = 2,
  G_UNBRIBABLE = 3,
  G_INSPIRES_PARTISANS = 4,
  G_RAPTURE_CITY_GROWTH = 5,
  G_LAST_FLAG = 6,
};
constexpr int G_FIRST_FLAG = 0;

enum government_hint_id {
  G_IS_NICE = 0,
  G_FAVORS_GROWTH = 1,
  G_LAST_HINT = 2,
};
constexpr int G_FIRST_HINT = 0;

struct ruler_title {
  int nation; // RULER_TITLE_ALL_NATIONS: the default for every nation
  char male_title[32];
  char female_title[32];
  char male_title_orig[32];
  char female_title_orig[32];
};

struct government {
  int index;
  char name[32];
  char name_orig[32];
  char graphic[32];
  char graphic_alt[32];
  sprite *sprite_ref; // the client's picture of it
  int tech_req;
  int subgoal;
  ruler_title *ruler_titles;
  int num_ruler_titles;
  int max_single_rate;
  int civil_war_chance;
  int martial_law_max;
  int martial_law_per;
  int empire_size_mod;
  int empire_size_inc;
  int rapture_size;
  int unit_unhappy_factor;
  int unit_shield_factor;
  int unit_food_factor;
  int unit_gold_factor;
  int unit_free_unhappy;
  int unit_free_shield;
  int unit_free_food;
  int unit_free_gold;
  int production_trade_penalty;
  int production_shield_penalty;
  int production_food_penalty;
  int celeb_production_trade_penalty; // the ",1" keys: while celebrating
  int celeb_production_shield_penalty;
  int celeb_production_food_penalty;
  int production_trade_bonus;
  int production_shield_bonus;
  int production_food_bonus;
  int celeb_production_trade_bonus;
  int celeb_production_shield_bonus;
  int celeb_production_food_bonus;
  int corruption_level;
  int corruption_modifier;
  int corruption_fixed_distance;
  int corruption_distance_factor;
  int corruption_extra_distance;
  int flags; // bit set of government_flag_id
  int hints; // bit set of government_hint_id
  char *helptext;
};

// game.government_count records, made by the governments ruleset.
extern government *governments;
extern const char *const government_flag_names[G_LAST_FLAG];
extern const char *const government_hint_names[G_LAST_HINT];

// These stop the program on an index that names no loaded government.
government *government_at(int gov);
government *government_of_player_number(int player_num);
government *player_government(const player *pplayer);
government *city_government(const city *pcity);

// Case-insensitive; none when no loaded government has the name.
government *government_by_name(const char *name);
int government_flag_by_name(const char *name);
bool government_flag_set(const government *pgov, int flag);
int government_hint_by_name(const char *name);
bool government_hint_set(const government *pgov, int hint);

// These take any index and answer plainly.
int government_rate_limit(int gov);
int government_civil_war_odds(int gov);
const char *government_name_of(int gov);

const char *get_ruler_title(int gov, bool is_male, int nation);
bool player_may_adopt_government(const player *pplayer, int government);
// Appends one title entry (titles cut to 31 characters); for the ruleset
// loaders.
void government_add_ruler_title(government *pgov, int nation, const char *male_title,
                                const char *female_title);
