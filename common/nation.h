// Nations. This holds the record and the table; allocation, release and the
// accessors come with the nations ruleset.
#pragma once

struct sprite;

constexpr int NATION_NONE = 63; // a player's race before one is chosen
constexpr int MAX_NUM_LEADERS = 16;

struct nation {
  char name[32];
  char name_plural[32];
  char flag_graphic[32];
  char flag_graphic_alt[32];
  int leader_count;
  char *leader[MAX_NUM_LEADERS];
  int leader_sex[MAX_NUM_LEADERS]; // 1 male, 0 female
  int city_style;
  char **cities; // default city names, ended by none
  sprite *flag_sprite;
  char name_orig[32];
  char name_plural_orig[32];
  int attack;
  int expand;
  int civilized;
  int advisors[7];
  int tech_goals[10];
  int wonder;
  int government;
};

// game.nations_loaded records, the barbarian nation last.
extern nation *nations;
