// The player's preferences: the client options, the view options, where
// each kind of game event is shown, and the file that keeps them (with the
// city report's shown columns) between runs.
#pragma once

#include <cstdio>

#include "events.h"

// Routing bits of message_where.
enum message_where_bits {
  MW_OUTPUT = 1,    // the output window
  MW_MESSAGES = 2,  // the messages window
  MW_POPUP = 4,     // a popup dialog
};

enum client_option_type {
  COT_TOGGLE = 0,
  COT_NUMBER = 1,
};

struct client_option {
  const char *name;         // null in the end row
  const char *description;  // blank-padded for the options dialog
  int type;                 // client_option_type
  int *value;
  void *widget;             // the options dialog's widget, kept by it
};

struct view_option {
  const char *name;  // null in the end row
  int *value;
};

extern int solid_color_behind_units;
extern int sound_bell_at_new_turn;
extern int smooth_move_units;
extern int smooth_move_unit_steps;
extern int do_combat_animation;
extern int ai_popup_windows;
extern int ai_manual_turn_done;
extern int auto_center_on_unit;
extern int auto_center_on_combat;
extern int wakeup_focus;
extern int draw_diagonal_roads;
extern int center_when_popup_city;
extern int concise_city_production;
extern int auto_turn_done;

extern int draw_map_grid;
extern int draw_city_names;
extern int draw_city_productions;

extern client_option client_option_table[];
extern view_option view_option_table[];

// Blank-padded names, index = event number.
extern const char *const event_names[E_LAST];
extern int message_where[E_LAST];
// The event numbers in the order of their names.
extern int event_index_sorted[E_LAST];

extern char options_file_path[256];

void message_where_init();
// qsort comparator of two pointers to event numbers, by name.
int event_name_compare(const void *first, const void *second);

// The options file opened in the mode, or none (no path, or not opened).
FILE *options_file_name(const char *mode);
void options_load();
void options_save();
