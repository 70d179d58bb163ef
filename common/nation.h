// Nations: the peoples players choose, with their leaders, city style,
// default city names and the computer players' goals. The nations ruleset
// allocates and fills the table; the accessors report a bad nation number
// either in the log or, where a caller could not go on, as a fatal end.
#pragma once

struct player;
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

// n zeroed records become the table; nations_release frees the leader
// names of the first n and the table.
void nations_allocate(int n);
void nations_release(int n);

// On a bad number these log and return "", 0 or 1.
const char *get_nation_name(int n);
const char *get_nation_name_plural(int n);
int get_nation_leader_sex(int n, const char *name);
int check_nation_leader_name(int n, const char *name);

// On a bad number these end the program.
char **get_nation_leader_names(int n, int *count);
nation *get_nation_by_idx(int n);
nation *get_nation_by_plr(const player *pplayer);
int get_nation_city_style(int n);
