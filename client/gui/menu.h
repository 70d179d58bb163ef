// The menu bar of the main window: six Athena menu buttons in
// "menuform", each with a simple menu built from a static table. Their
// sensitivity follows the client state and what the focus unit can do,
// and the key actions obey the same sensitivity. menus_refresh is the
// client core's (gui_iface.h).
#pragma once

#include <X11/Intrinsic.h>

enum menu_index {
  MENU_GAME = 0,
  MENU_KINGDOM = 1,
  MENU_VIEW = 2,
  MENU_ORDERS = 3,
  MENU_REPORTS = 4,
  MENU_HELP = 5,
  MENU_COUNT = 6,
};

// The entry ids; every menu holds its own range.
enum menu_entry_id {
  MENU_END = 0,
  MENU_GAME_OPTIONS = 1,
  MENU_GAME_MSG_OPTIONS,
  MENU_GAME_SAVE_SETTINGS,
  MENU_GAME_PLAYERS,
  MENU_GAME_MESSAGES,
  MENU_GAME_SERVER_OPTIONS1,
  MENU_GAME_SERVER_OPTIONS2,
  MENU_GAME_OUTPUT_LOG,
  MENU_GAME_CLEAR_OUTPUT,
  MENU_GAME_DISCONNECT,
  MENU_GAME_QUIT,
  MENU_KINGDOM_TAX_RATE = 12,
  MENU_KINGDOM_FIND_CITY,
  MENU_KINGDOM_WORKLISTS,
  MENU_KINGDOM_REVOLUTION,
  MENU_VIEW_SHOW_MAP_GRID = 16,
  MENU_VIEW_SHOW_CITY_NAMES,
  MENU_VIEW_SHOW_CITY_PRODUCTIONS,
  MENU_VIEW_CENTER_VIEW,
  MENU_ORDER_BUILD_CITY = 20,
  MENU_ORDER_ROAD,
  MENU_ORDER_IRRIGATE,
  MENU_ORDER_MINE,
  MENU_ORDER_TRANSFORM,
  MENU_ORDER_FORTRESS,
  MENU_ORDER_AIRBASE,
  MENU_ORDER_POLLUTION,
  MENU_ORDER_FALLOUT,
  MENU_ORDER_FORTIFY,
  MENU_ORDER_SENTRY,
  MENU_ORDER_PILLAGE,
  MENU_ORDER_HOMECITY,
  MENU_ORDER_UNLOAD,
  MENU_ORDER_WAKEUP_OTHERS,
  MENU_ORDER_AUTO_SETTLER,
  MENU_ORDER_AUTO_ATTACK,
  MENU_ORDER_AUTO_EXPLORE,
  MENU_ORDER_CONNECT,
  MENU_ORDER_GOTO,
  MENU_ORDER_GOTO_CITY,
  MENU_ORDER_DISBAND,
  MENU_ORDER_BUILD_WONDER,
  MENU_ORDER_TRADE_ROUTE,
  MENU_ORDER_NUKE,
  MENU_ORDER_WAIT,
  MENU_ORDER_DONE,
  MENU_REPORT_CITY = 47,
  MENU_REPORT_MILITARY,
  MENU_REPORT_TRADE,
  MENU_REPORT_SCIENCE,
  MENU_REPORT_WOW,
  MENU_REPORT_TOP_CITIES,
  MENU_REPORT_DEMOGRAPHIC,
  MENU_REPORT_SPACESHIP,
  MENU_HELP_LANGUAGES = 55,
  MENU_HELP_ABOUT = 71,
  MENU_SEPARATOR_LINE = 72,
};

constexpr int MENU_ALTERNATIVES = 4;

// One row of a menu's static table; a separator or the end row has no
// texts and no action.
struct menu_entry {
  const char *text[MENU_ALTERNATIVES];  // the alternatives a row uses; none after
  const char *accelerator;              // shown only, never bound here
  int id;
  void (*run)();                        // what choosing it does
  Widget widget;                        // filled when the menu is built
  int shown_alternative;                // what the label shows now
  int shown_terrain;                    // the terrain its "%s" shows, -1: none
};

struct menu_record {
  Widget button;
  Widget shell;
  int text_width;
  int accelerator_width;
  menu_entry *entries;
};

extern menu_record *menus[MENU_COUNT];

// The six menus in the form, in menu order.
void menus_build(Widget parent);
// Whether the entry and its menu button are sensitive; 0 for an id the
// menu lacks.
int menu_entry_is_sensitive(int menu, int id);
void menu_entry_set_sensitive(int menu, int id, int sensitive);
// The entry's label becomes the padded text of the alternative, its "%s"
// (if any) filled with the terrain's name.
void menu_entry_relabel(int menu, int id, int alternative, const char *terrain_name);
// The padded label of the entry at the position, in a static buffer of
// 256 bytes that the next call reuses.
const char *menu_entry_label_text(int menu, int position, int alternative,
                                  const char *terrain_name);
// What choosing the entry does; the key actions run it too, after their
// own guard.
void menu_entry_run(int menu, int id);
