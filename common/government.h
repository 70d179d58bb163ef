// Governments and ruler titles. This holds the records and the rate limit
// that the players' rate clamp needs; the lookups with their consistency
// checks, flags, hints, titles and the adoption test come with the rest of
// the government rules.
#pragma once

constexpr int G_MAGIC = 127; // no government

struct ruler_title {
  int nation; // 200: the default for every nation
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
  int flags;
  int hints;
  char *helptext;
};

// game.government_count records, made by the governments ruleset.
extern government *governments;

int government_rate_limit(int gov);
