// The record of one open city dialog, shared by the dialog (citydlg.cpp)
// and its commands (citydlg_commands.cpp), and what each lends the other.
#pragma once

#include <X11/Intrinsic.h>

#include "city.h"
#include "improvement.h"
#include "spritestack.h"

struct city;
struct unit;
struct worklist;

constexpr int IMPROVEMENT_ROW_SIZE = 64;
constexpr int CHANGE_ROW_SIZE = 200;
// Room for every improvement and every unit type the city may build.
constexpr int CHANGE_ROWS_MAX = 270;

// What a citizen icon shows: the tile set's citizen pictures 0..8, or one
// of these.
enum {
  CITIZEN_SHOWS_NOTHING = -1,
  CITIZEN_SHOWS_ARROW = -2,    // more citizens than icons
  CITIZEN_SHOWS_UNSET = -3,    // the picture the icon was made with
};

// What one square of the city map was drawn from: the map is drawn again
// only when a square would look different.
struct city_square_look {
  int black;  // a corner or an unknown tile
  int state;
  int food, shields, trade;
  int unit_owner, city_owner;  // who colours a tile without a picture
  int count;
  sprite *list[MAX_TILE_SPRITES];
};

struct citydlg_record {
  city *pcity;  // the dialog's city; the dialog goes with it
  int city_id;  // what the buttons look the city up by
  int num_citizens_shown;
  int num_units_shown;

  Widget shell;
  Widget main_form;
  Widget left_form;
  Widget name_label;
  Widget *citizen_icons;
  Widget prod_label;
  Widget output_label;
  Widget storage_label;
  Widget pollution_label;
  Widget middle_form;
  Widget map_canvas;
  Widget sell_command;
  Widget close_command;
  Widget rename_command;
  Widget trade_command;
  Widget activate_command;
  Widget show_units_command;
  Widget options_command;
  Widget building_label;
  Widget progress_label;
  Widget buy_command;
  Widget change_command;
  Widget worklist_command;
  Widget worklist_label;
  Widget improvement_viewport;
  Widget improvement_list;
  Widget support_label;
  Widget *support_icons;
  Widget support_next;
  Widget support_prev;
  Widget present_label;
  Widget *present_icons;
  Widget present_next;
  Widget present_prev;

  Widget change_list;      // the open change-production dialog's list
  Widget worklist_editor;  // the editor opened from here, or none
  int sell_id;             // the improvement the sell question is about

  int *citizen_kinds;  // what each citizen icon shows (CITIZEN_ kinds)
  int support_base;    // the first unit each row shows
  int present_base;

  char improvement_names[B_LAST + 1][IMPROVEMENT_ROW_SIZE];
  const char *improvement_rows[B_LAST + 1];  // ended by a null pointer

  const char *change_rows[CHANGE_ROWS_MAX + 1];
  char change_names[CHANGE_ROWS_MAX][CHANGE_ROW_SIZE];
  int change_ids[CHANGE_ROWS_MAX];
  int change_num_improvements;

  int is_modal;

  int map_drawn;  // the canvas's store holds the looks below
  city_square_look map_looks[CITY_MAP_SIZE][CITY_MAP_SIZE];
};

// The open dialog of the city, or none.
citydlg_record *city_dialog_find(const city *pcity);
// The dialog's city when it still exists.
city *city_dialog_city(const citydlg_record *pdialog);
void city_dialog_destroy(citydlg_record *pdialog);

// Idle requested when the unit is busy or automatic, then the focus.
void city_dialog_unit_activate(unit *punit);

// The unit type's name, or the improvement's with its mark.
const char *city_dialog_production_name(const city *pcity);

// The commands' buttons get their handlers (citydlg_commands.cpp).
void city_dialog_commands_connect(citydlg_record *pdialog);
// The improvement id of list row k: the k-th improvement the city holds,
// counting ids upwards; B_LAST when there is none.
int city_improvement_of_row(const city *pcity, int row);

// The worklist editor's OK: the first entry the city can build now becomes
// the production (a change request when it differs) and leaves the list;
// the worklist request always follows.
void city_worklist_commit(city *pcity, const worklist *edited);
// The trade-route popup's text, cut to the buffer.
void city_trade_routes_text(const city *pcity, char *text, int size);
// Every own unit on the city's tile asked to idle, the last given the
// focus.
void city_units_activate(city *pcity);
