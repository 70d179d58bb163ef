// The server settings: a table of the 59 values that the operator (and
// players with enough access) may show, explain and set, each with its
// category, bounds, default and help; the commands set, show and explain;
// and the option pages that clients ask for.
#pragma once

#include <cstddef>

struct player;

// When a setting may change depends on its category: the map's size and
// generator only while there is no map; extras, players, starting units and
// rules also in a new game; game behaviour and the turns always.
enum option_category {
  OCAT_MAP_SIZE = 0,
  OCAT_MAP_GENERATOR = 1,
  OCAT_MAP_EXTRAS = 2,
  OCAT_PLAYERS = 3,
  OCAT_START = 4,
  OCAT_RULES = 5,
  OCAT_GAME = 6,
  OCAT_SERVER = 7,
};

struct server_option {
  const char *name;
  int *value; // null for a text setting
  int category;
  bool server_only; // hidden from clients without hack access
  int min_value;
  int max_value;
  int default_value;
  const char *short_help;
  const char *long_help; // empty when there is none
  char *text_value;      // for text settings, a buffer of text_size bytes
  const char *text_default;
  size_t text_size;
};

constexpr int SETTINGS_NUM = 59;
extern const server_option server_options[SETTINGS_NUM];

// The index of the setting that the word names exactly or begins alone,
// without regard to case; -1 for none, -2 when several begin with it.
int option_by_prefix(const char *word);
bool option_may_change_now(const server_option *op);
// A null caller is the console, which may do everything.
bool caller_may_set_option(const player *caller, const server_option *op);
bool caller_may_see_option(const player *caller, const server_option *op);
bool caller_may_change_option_now(const player *caller, const server_option *op);

void set_command(player *caller, const char *arg);
void show_command(player *caller, const char *arg);
void explain_command(player *caller, const char *arg);
// The names of the settings the caller may see, as help and explain list
// them; cmd is the command the replies carry.
void options_list(player *caller, int cmd);
void option_explain_text(player *caller, int cmd, int option);

// The page for report request 4 (which 1: the settings of a new game) or
// 5 (which 2: those of a running game).
void report_server_options(player *pplayer, int which);
