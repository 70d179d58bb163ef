/*
 * Keeps the main window's menus as static tables of rows and builds Xaw menu buttons, popup shells
 * and entries from them. Building a menu computes its column widths, creates a widget per row and
 * ties each item's callback to its table row, whose run function performs the action. Later calls
 * find a row by menu and id and change its widget's sensitivity or label. The refresh at the end
 * picks these from the client state, the focus unit and the unit's tile. Table rows and records
 * outlive the widgets, so destroying a button clears the widget pointers and lookups then find
 * nothing.
 */
#include "menu.h"

#include <X11/StringDefs.h>
#include <X11/Xaw/MenuButton.h>
#include <X11/Xaw/SimpleMenu.h>
#include <X11/Xaw/SmeBSB.h>
#include <X11/Xaw/SmeLine.h>

#include <cstring>

#include "chatline.h"
#include "cityrep.h"
#include "city.h"
#include "clinet.h"
#include "control.h"
#include "dialogs.h"
#include "finddlg.h"
#include "gotodlg.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "helpdlg.h"
#include "map.h"
#include "messagewin.h"
#include "mem.h"
#include "options.h"
#include "optiondlg.h"
#include "orders.h"
#include "player.h"
#include "plrdlg.h"
#include "qelclient.h"
#include "ratesdlg.h"
#include "repodlgs.h"
#include "spaceshipdlg.h"
#include "wldlg.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"

// Indexed by menu number. A slot is null until the first build; afterwards the record stays and
// its button is null while no main window stands, so lookups test both.
menu_record *menus[MENU_COUNT];

namespace {

constexpr int LABEL_BUFFER_SIZE = 256;
// What a "%s" of a label may grow by: the terrain names are short.
constexpr int TERRAIN_NAME_ALLOWANCE = 9;

// The entries' actions that take an argument or choose.
template <int Report>
void report_request()
{
  // The number is a template parameter because a row's run function takes no arguments: each
  // number used in the tables becomes a function of its own.
  send_report_request(Report);
}

void own_worklists_open()
{
  worklists_dialog_open(game.own_player);
}

// The label says what the type is; the choice goes by the flag.
void pollution_or_paradrop()
{
  unit *punit = unit_focus_get();
  // Without a focus unit neither branch runs. One row serves both orders, so its sensitivity rule
  // accepts either of them too.
  if (punit && unit_type_has_flag(punit->type, F_SETTLERS)) {
    key_unit_pollution();
  } else if (punit) {
    key_unit_paradrop();
  }
}

void goto_city_open()
{
  // The test is needed even though the Orders button is insensitive without a focus unit, because
  // menu_entry_run reaches this function whatever the widgets' state.
  if (unit_focus_get()) {
    goto_dialog_open();
  }
}

template <int Modal, void (*Open)(int)>
void report_open()
{
  // Adapts a dialog opener that takes an int to the argumentless run function of a row; the rows
  // below pass 0.
  Open(Modal);
}

void own_spaceship_open()
{
  if (game.own_player) {
    spaceship_dialog_open(game.own_player);
  }
}

// The help topics of the Help menu's entries, by id from 55.
const char *const help_topics[] = {
    "Languages",
    "Connecting",
    "Controls",
    "Chatline",
    "Strategy and tactics",
    "City Improvements",
    "Units",
    "Combat",
    "Zones of Control",
    "Technology",
    "Terrain",
    "Wonders of the World",
    "Government",
    "Happiness",
    "Space Race",
    "Copying",
    "About",
};
constexpr int HELP_TOPIC_COUNT = static_cast<int>(sizeof(help_topics) / sizeof(help_topics[0]));
// Ties the table's length to the id range, so adding a topic without an id, or an id without a
// topic, stops the build. It can't check the order: topics must stand in the order of their ids.
static_assert(HELP_TOPIC_COUNT == MENU_HELP_ABOUT - MENU_HELP_LANGUAGES + 1);

template <int Id>
void help_topic_open()
{
  static_assert(Id >= MENU_HELP_LANGUAGES && Id <= MENU_HELP_ABOUT);
  // The id is an offset into the topics, not a match by label. With ids from 55, id 59 gives index
  // 4, so the entry labelled "Playing" opens "Strategy and tactics".
  help_dialog_open_string(help_topics[Id - MENU_HELP_LANGUAGES]);
}

// The row macros share one field order and start with no widget, alternative 0 and no terrain
// (-1). ROW takes its label alternatives last so that a row can have one or several; those not
// given are null. Separators and end rows have a null accelerator and a null run, so code that
// reads these must skip such rows first.
#define SEPARATOR {{nullptr}, nullptr, MENU_SEPARATOR_LINE, nullptr, nullptr, 0, -1}
#define END_ROW {{nullptr}, nullptr, MENU_END, nullptr, nullptr, 0, -1}
#define ROW(accelerator, id, run, ...) {{__VA_ARGS__}, accelerator, id, run, nullptr, 0, -1}
#define HELP_ROW(id, text) ROW("", id, help_topic_open<id>, text)

// The tables aren't const, since rows hold their widget and the label now shown. Each must close
// with END_ROW, because the walks over a table stop at MENU_END and know no length. The refresh
// addresses this menu by ranges of ids, so the numbering of the MENU_GAME ids matters as well as
// the rows.
menu_entry game_menu_entries[] = {
    ROW("", MENU_GAME_OPTIONS, option_dialog_open, "Local Options"),
    ROW("", MENU_GAME_MSG_OPTIONS, messageopt_dialog_open, "Message Options"),
    ROW("", MENU_GAME_SAVE_SETTINGS, options_save, "Save Settings"),
    SEPARATOR,
    ROW("F3", MENU_GAME_PLAYERS, players_dialog_open, "Players"),
    ROW("F10", MENU_GAME_MESSAGES, meswin_dialog_open, "Messages"),
    SEPARATOR,
    ROW("", MENU_GAME_SERVER_OPTIONS1, report_request<4>, "Server Opt initial"),
    ROW("", MENU_GAME_SERVER_OPTIONS2, report_request<5>, "Server Opt ongoing"),
    SEPARATOR,
    ROW("", MENU_GAME_OUTPUT_LOG, output_window_export, "Export Log"),
    ROW("", MENU_GAME_CLEAR_OUTPUT, output_window_clear, "Clear Log"),
    SEPARATOR,
    ROW("", MENU_GAME_DISCONNECT, server_disconnect, "Disconnect"),
    ROW("", MENU_GAME_QUIT, client_quit, "Quit"),
    END_ROW,
};

menu_entry kingdom_menu_entries[] = {
    ROW("T", MENU_KINGDOM_TAX_RATE, rates_dialog_open, "Tax Rates"),
    SEPARATOR,
    ROW("ctl-f", MENU_KINGDOM_FIND_CITY, find_dialog_open, "Find City"),
    ROW("L", MENU_KINGDOM_WORKLISTS, own_worklists_open, "Worklists"),
    SEPARATOR,
    ROW("R", MENU_KINGDOM_REVOLUTION, revolution_dialog_open, "Revolution"),
    END_ROW,
};

menu_entry view_menu_entries[] = {
    ROW("ctl-g", MENU_VIEW_SHOW_MAP_GRID, key_map_grid_toggle, "Map Grid"),
    ROW("ctl-n", MENU_VIEW_SHOW_CITY_NAMES, key_city_names_toggle, "City Names"),
    ROW("ctl-p", MENU_VIEW_SHOW_CITY_PRODUCTIONS, key_city_productions_toggle,
        "City Productions"),
    SEPARATOR,
    ROW("c", MENU_VIEW_CENTER_VIEW, focus_unit_center, "Center View"),
    END_ROW,
};

// The position of a text in its row is the alternative number that orders_labels_refresh chooses:
// for irrigation 0 is "Build Irrigation", 1 "Build Farmland" and 2 "Change to %s". Several rows
// share a key text, such as "f" or "b"; here the key is only printed in the label, and no key is
// bound to the row.
menu_entry orders_menu_entries[] = {
    ROW("b", MENU_ORDER_BUILD_CITY, key_unit_build_city, "Build City", "Add to City"),
    ROW("r", MENU_ORDER_ROAD, key_unit_road, "Build Road", "Build Railroad"),
    ROW("i", MENU_ORDER_IRRIGATE, key_unit_irrigate, "Build Irrigation", "Build Farmland",
        "Change to %s"),
    ROW("m", MENU_ORDER_MINE, key_unit_mine, "Build Mine", "Change to %s"),
    ROW("o", MENU_ORDER_TRANSFORM, key_unit_transform, "Transform Terrain", "Transform to %s"),
    ROW("f", MENU_ORDER_FORTRESS, key_unit_fortress, "Build Fortress"),
    ROW("e", MENU_ORDER_AIRBASE, key_unit_airbase, "Build Airbase"),
    ROW("p", MENU_ORDER_POLLUTION, pollution_or_paradrop, "Clean Pollution", "Paradrop"),
    ROW("n", MENU_ORDER_FALLOUT, key_unit_fallout, "Clean Nuclear Fallout"),
    SEPARATOR,
    ROW("f", MENU_ORDER_FORTIFY, key_unit_fortify, "Fortify"),
    ROW("s", MENU_ORDER_SENTRY, key_unit_sentry, "Sentry"),
    ROW("P", MENU_ORDER_PILLAGE, key_unit_pillage, "Pillage"),
    SEPARATOR,
    ROW("h", MENU_ORDER_HOMECITY, key_unit_homecity, "Make Homecity"),
    ROW("u", MENU_ORDER_UNLOAD, key_unit_unload, "Unload"),
    ROW("W", MENU_ORDER_WAKEUP_OTHERS, key_unit_wakeup_others, "Wake up others"),
    SEPARATOR,
    ROW("a", MENU_ORDER_AUTO_SETTLER, key_unit_auto_settle, "Auto Settler"),
    ROW("a", MENU_ORDER_AUTO_ATTACK, key_unit_auto_attack, "Auto Attack"),
    ROW("x", MENU_ORDER_AUTO_EXPLORE, key_unit_auto_explore, "Auto Explore"),
    ROW("C", MENU_ORDER_CONNECT, key_unit_connect, "Connect"),
    ROW("g", MENU_ORDER_GOTO, key_unit_goto, "Go to"),
    ROW("l", MENU_ORDER_GOTO_CITY, goto_city_open, "Go/Airlift to City"),
    SEPARATOR,
    ROW("D", MENU_ORDER_DISBAND, key_unit_disband, "Disband Unit"),
    ROW("b", MENU_ORDER_BUILD_WONDER, key_unit_build_wonder, "Help Build Wonder"),
    ROW("r", MENU_ORDER_TRADE_ROUTE, key_unit_traderoute, "Make Trade Route"),
    ROW("N", MENU_ORDER_NUKE, key_unit_nuke, "Explode Nuclear"),
    SEPARATOR,
    ROW("w", MENU_ORDER_WAIT, key_unit_wait, "Wait"),
    ROW("spc", MENU_ORDER_DONE, key_unit_done, "Done"),
    END_ROW,
};

// The parentheses around report_open keep the comma between its template arguments from splitting
// them into two macro arguments.
menu_entry reports_menu_entries[] = {
    ROW("F1", MENU_REPORT_CITY, (report_open<0, city_report_dialog_open>), "City Report"),
    ROW("F2", MENU_REPORT_MILITARY, (report_open<0, activeunits_report_dialog_open>),
        "Military Report"),
    ROW("F5", MENU_REPORT_TRADE, (report_open<0, trade_report_dialog_open>), "Trade Report"),
    ROW("F6", MENU_REPORT_SCIENCE, (report_open<0, science_dialog_open>), "Science Report"),
    SEPARATOR,
    ROW("F7", MENU_REPORT_WOW, report_request<0>, "Wonders of the World"),
    ROW("F8", MENU_REPORT_TOP_CITIES, report_request<1>, "Top Five Cities"),
    ROW("F11", MENU_REPORT_DEMOGRAPHIC, report_request<2>, "Demographics"),
    ROW("F12", MENU_REPORT_SPACESHIP, own_spaceship_open, "Spaceship"),
    END_ROW,
};

menu_entry help_menu_entries[] = {
    HELP_ROW(55, "Languages"),
    HELP_ROW(56, "Connecting"),
    HELP_ROW(57, "Controls"),
    HELP_ROW(58, "Chatline"),
    HELP_ROW(59, "Playing"),
    SEPARATOR,
    HELP_ROW(60, "Improvements"),
    HELP_ROW(61, "Units"),
    HELP_ROW(62, "Combat"),
    HELP_ROW(63, "ZOC"),
    HELP_ROW(64, "Technology"),
    HELP_ROW(65, "Terrain"),
    HELP_ROW(66, "Wonders"),
    HELP_ROW(67, "Government"),
    HELP_ROW(68, "Happiness"),
    HELP_ROW(69, "Space Race"),
    SEPARATOR,
    HELP_ROW(70, "Copying"),
    HELP_ROW(MENU_HELP_ABOUT, "About"),
    END_ROW,
};

#undef HELP_ROW
#undef ROW
#undef END_ROW
#undef SEPARATOR

// Joins a button's widget name to its rows. The array below is indexed by menu number, so its
// order must match the MENU_ constants used with menus[].
struct menu_definition {
  const char *button_name;
  menu_entry *entries;
};
const menu_definition menu_definitions[MENU_COUNT] = {
    {"gamemenu", game_menu_entries},       {"kingdommenu", kingdom_menu_entries},
    {"viewmenu", view_menu_entries},       {"ordersmenu", orders_menu_entries},
    {"reportsmenu", reports_menu_entries}, {"helpmenu", help_menu_entries},
};

bool entry_is_item(const menu_entry &entry)
{
  return entry.id != MENU_END && entry.id != MENU_SEPARATOR_LINE;
}

// Only entries of a menu that stands: none once the main window is gone.
menu_entry *entry_find(int menu, int id)
{
  // The separators of a menu share one id, so a search for it would return an arbitrary one of
  // them; it is refused instead. MENU_END needs no test, as the walk stops before comparing it.
  if (menu < 0 || menu >= MENU_COUNT || !menus[menu] || !menus[menu]->button
      || id == MENU_SEPARATOR_LINE) {
    return nullptr;
  }
  for (menu_entry *entry = menus[menu]->entries; entry->id != MENU_END; entry++) {
    if (entry->id == id) {
      return entry;
    }
  }
  return nullptr;
}

int alternative_width(const char *text)
{
  // The two characters of "%s" stay in the count: "Change to %s" is 12 long and reserves 12 + 9 =
  // 21 columns, which leaves 11 for the name. entry_label cuts what goes beyond the menu's text
  // width.
  int length = static_cast<int>(strlen(text));
  return strstr(text, "%s") ? length + TERRAIN_NAME_ALLOWANCE : length;
}

// The text of the alternative with its "%s" replaced by the name: the name
// comes from the server, so it is never read as a format.
void alternative_text(const char *text, const char *terrain_name, char *out, size_t size)
{
  const char *mark = strstr(text, "%s");
  if (!mark) {
    safe_strlcpy(out, text, size);
    return;
  }
  // Joins the part before the mark, the name and the part after it. For "Change to %s" the
  // precision is 10, which copies "Change to ", and mark + 2 steps over the "%s". A null name
  // leaves its place empty, and a second "%s" would be copied as it stands.
  safe_snprintf(out, size, "%.*s%s%s", static_cast<int>(mark - text), text,
                terrain_name ? terrain_name : "", mark + 2);
}

void menu_widths_compute(menu_record *record)
{
  // The widths start again from zero because a record is reused when the menus are built anew. All
  // alternatives are measured, not just the first, so that a later relabel keeps the columns of
  // the menu in place.
  record->text_width = 0;
  record->accelerator_width = 0;
  for (menu_entry *entry = record->entries; entry->id != MENU_END; entry++) {
    if (!entry_is_item(*entry)) {
      continue;
    }
    for (const char *text : entry->text) {
      if (text && alternative_width(text) > record->text_width) {
        record->text_width = alternative_width(text);
      }
    }
    int accelerator = static_cast<int>(strlen(entry->accelerator));
    if (accelerator > record->accelerator_width) {
      record->accelerator_width = accelerator;
    }
  }
  // One more column separates the longest text from the longest key. In the Kingdom menu the text
  // needs 10 ("Revolution") and the key 5 ("ctl-f"), which becomes 6, for labels of 16 characters.
  // A menu without keys, such as Help, gets no extra column.
  if (record->text_width > 0 && record->accelerator_width > 0) {
    record->accelerator_width++;
  }
}

const char *entry_label(const menu_record *record, const menu_entry &entry, int alternative,
                        const char *terrain_name)
{
  // The result lives in this one static buffer and is overwritten by the next call, so a caller
  // must use or copy it before another label is made.
  static char label[LABEL_BUFFER_SIZE];
  char text[LABEL_BUFFER_SIZE];
  alternative_text(entry.text[alternative] ? entry.text[alternative] : "", terrain_name, text,
                   sizeof(text));
  // The text is padded or cut to its column and the key is set to the right of its own. With
  // widths 10 and 6, "Tax Rates" gets one space and "T" follows five more. The keys line up only
  // in a font of fixed width.
  safe_snprintf(label, sizeof(label), "%-*.*s%*.*s", record->text_width, record->text_width,
                text, record->accelerator_width, record->accelerator_width, entry.accelerator);
  return label;
}

// The label changes only when its alternative or its terrain does: a
// relabel makes the menu lay itself out again.
void entry_show_alternative(int menu, int id, int alternative, int terrain)
{
  menu_entry *entry = entry_find(menu, id);
  // The row remembers what its widget shows. menu_entry_relabel doesn't update these two fields,
  // so the refresh must change labels through this function for the comparison to hold.
  if (!entry || (entry->shown_alternative == alternative && entry->shown_terrain == terrain)) {
    return;
  }
  entry->shown_alternative = alternative;
  entry->shown_terrain = terrain;
  menu_entry_relabel(menu, id, alternative, terrain >= 0 ? terrain_name_of(terrain) : nullptr);
}

void menu_callback(Widget, XtPointer client_data, XtPointer)
{
  // Needs no null test for run: the callback is added to item rows only, and ROW gives each of
  // those a function.
  static_cast<const menu_entry *>(client_data)->run();
}

void menu_forget_callback(Widget, XtPointer client_data, XtPointer)
{
  auto *record = static_cast<menu_record *>(client_data);
  // Runs when the button is destroyed. Clearing the button makes entry_find return null, which
  // turns later sensitivity and label calls into no-ops instead of uses of dead widgets. The
  // record itself is kept for the next build.
  record->button = nullptr;
  record->shell = nullptr;
  for (menu_entry *entry = record->entries; entry->id != MENU_END; entry++) {
    entry->widget = nullptr;
  }
}

void menu_build(int index, const char *button_name, menu_entry *entries, Widget parent)
{
  // The record lives for the whole run; a second main window (the tests
  // build one each) takes it over.
  if (!menus[index]) {
    menus[index] = static_cast<menu_record *>(QEL_CALLOC(1, sizeof(menu_record)));
  }
  menu_record *record = menus[index];
  record->entries = entries;
  // Must come before any entry is created, since entry_label formats with the widths stored in the
  // record.
  menu_widths_compute(record);
  record->button = unwrap_label(
      XtVaCreateManagedWidget(button_name, menuButtonWidgetClass, parent, nullptr));
  XtAddCallback(record->button, XtNdestroyCallback, menu_forget_callback, record);
  // "menu" is the shell name that an Xaw MenuButton looks for by default, which is how the button
  // finds its popup. As a popup child of the button, the shell is destroyed with it.
  record->shell = XtCreatePopupShell("menu", simpleMenuWidgetClass, record->button, nullptr, 0);
  for (menu_entry *entry = entries; entry->id != MENU_END; entry++) {
    if (entry->id == MENU_SEPARATOR_LINE) {
      entry->widget =
          XtVaCreateManagedWidget("separatorline", smeLineObjectClass, record->shell, nullptr);
      continue;
    }
    // The formatted label is passed as the widget's name, which a SmeBSB entry shows when it is
    // given no label. Xt keeps its own copy of the name, so the static buffer can be reused for
    // the next row.
    entry->widget = XtVaCreateManagedWidget(entry_label(record, *entry, 0, nullptr),
                                            smeBSBObjectClass, record->shell, nullptr);
    // Resets what an earlier window may have left in the static row. Otherwise
    // entry_show_alternative could take the new widget, which shows alternative 0, for one already
    // relabelled and skip it.
    entry->shown_alternative = 0;
    entry->shown_terrain = -1;
    XtAddCallback(entry->widget, XtNcallback, menu_callback, entry);
  }
}

void entries_set_sensitive(int menu, int first, int last, int sensitive)
{
  // Both ends are included. An id in the range that has no row in the menu is passed over, because
  // entry_find returns null for it.
  for (int id = first; id <= last; id++) {
    menu_entry_set_sensitive(menu, id, sensitive);
  }
}

void button_set_sensitive(int menu, bool sensitive)
{
  // Unlike the entry functions this doesn't check that the menu stands; menus_refresh does so
  // before it calls here.
  XtSetSensitive(menus[menu]->button, sensitive ? True : False);
}

bool known_player_has_city()
{
  // Goes through every player's city list, the own player's included, and stops at the first that
  // isn't empty: one city is enough of a destination for "Go/Airlift to City".
  for (int i = 0; i < game.nplayers; i++) {
    if (city_list_count(&game.players[i].cities) > 0) {
      return true;
    }
  }
  return false;
}

// The terrain that the work turns the tile into, when it is another one;
// -1 when the work keeps the terrain or does nothing.
int terrain_change(int terrain, int result)
{
  // The range test also keeps an unusable result from reaching the terrain name lookup. The -1 is
  // the same "no terrain" value that the rows store as shown_terrain.
  return result != terrain && result >= 0 && result < T_LAST ? result : -1;
}

void orders_sensitivity_refresh(unit *punit)
{
  auto allowed = [punit](int activity) { return unit_activity_allowed(punit, activity); };
  bool settlers = unit_type_has_flag(punit->type, F_SETTLERS);
  bool automate = unit_may_automate(punit);
  struct rule {
    int id;
    bool sensitive;
  };
  // An entry with several meanings is sensitive when any one of them is possible, as with founding
  // or joining a city. The two "a" entries exclude each other through the settlers flag. Go to,
  // Disband Unit, Wait and Done have no rule, so this refresh leaves them as they are.
  const rule rules[] = {
      {MENU_ORDER_BUILD_CITY, unit_may_found_city(punit) || unit_may_join_city(punit)},
      {MENU_ORDER_ROAD, allowed(ACTIVITY_ROAD) || allowed(ACTIVITY_RAILROAD)},
      {MENU_ORDER_IRRIGATE, allowed(ACTIVITY_IRRIGATE)},
      {MENU_ORDER_MINE, allowed(ACTIVITY_MINE)},
      {MENU_ORDER_TRANSFORM, allowed(ACTIVITY_TRANSFORM)},
      {MENU_ORDER_FORTRESS, allowed(ACTIVITY_FORTRESS)},
      {MENU_ORDER_AIRBASE, allowed(ACTIVITY_AIRBASE)},
      {MENU_ORDER_POLLUTION, allowed(ACTIVITY_POLLUTION) || unit_may_paradrop(punit)},
      {MENU_ORDER_FALLOUT, allowed(ACTIVITY_FALLOUT)},
      {MENU_ORDER_FORTIFY, allowed(ACTIVITY_FORTIFYING)},
      {MENU_ORDER_SENTRY, allowed(ACTIVITY_SENTRY)},
      {MENU_ORDER_PILLAGE, allowed(ACTIVITY_PILLAGE)},
      {MENU_ORDER_HOMECITY, unit_inside_own_city(punit)},
      {MENU_ORDER_UNLOAD, unit_transport_capacity(punit) > 0},
      {MENU_ORDER_WAKEUP_OTHERS, tile_has_unit_activity(ACTIVITY_SENTRY, punit->x, punit->y)},
      {MENU_ORDER_AUTO_SETTLER, automate && settlers},
      {MENU_ORDER_AUTO_ATTACK, automate && !settlers},
      {MENU_ORDER_AUTO_EXPLORE, allowed(ACTIVITY_EXPLORE)},
      {MENU_ORDER_CONNECT, unit_may_connect(punit, ACTIVITY_IDLE)},
      {MENU_ORDER_GOTO_CITY, known_player_has_city()},
      {MENU_ORDER_BUILD_WONDER, unit_may_help_wonder_here(punit)},
      {MENU_ORDER_TRADE_ROUTE, unit_may_open_route_here(punit)},
      {MENU_ORDER_NUKE, unit_type_has_flag(punit->type, F_NUCLEAR)},
  };
  for (const rule &r : rules) {
    menu_entry_set_sensitive(MENU_ORDERS, r.id, r.sensitive);
  }
}

// Needs a unit that stands on the map, since its position selects the tile. Each choice goes
// through entry_show_alternative, so refreshing for an unchanged situation touches no widget.
void orders_labels_refresh(unit *punit)
{
  tile *ptile = map_tile_at(punit->x, punit->y);
  int terrain = ptile->terrain;
  const tile_type *type = terrain_type_at(terrain);
  bool city_here = tile_city_at(punit->x, punit->y) != nullptr;

  entry_show_alternative(MENU_ORDERS, MENU_ORDER_BUILD_CITY,
                         unit_type_has_flag(punit->type, F_CITIES) && city_here ? 1 : 0, -1);

  int irrigated_to = terrain_change(terrain, type->irrigation_result);
  // A change of terrain takes precedence over farmland: the tile's irrigation and the player's
  // technology are looked at only when irrigating would keep the terrain.
  if (irrigated_to >= 0) {
    entry_show_alternative(MENU_ORDERS, MENU_ORDER_IRRIGATE, 2, irrigated_to);
  } else {
    bool farmland = (ptile->special & S_IRRIGATION)
                    && tech_flag_known_by(game.own_player, TF_FARMLAND);
    entry_show_alternative(MENU_ORDERS, MENU_ORDER_IRRIGATE, farmland ? 1 : 0, -1);
  }
  int mined_to = terrain_change(terrain, type->mining_result);
  // One value decides both arguments. If mining turns terrain 5 into 3, mined_to is 3 and
  // alternative 1 is shown with that terrain's name; if the terrain stays, it is -1 and
  // alternative 0 is shown without a name. Transforming works the same way.
  entry_show_alternative(MENU_ORDERS, MENU_ORDER_MINE, mined_to >= 0 ? 1 : 0, mined_to);
  int transformed_to = terrain_change(terrain, type->transform_result);
  entry_show_alternative(MENU_ORDERS, MENU_ORDER_TRANSFORM, transformed_to >= 0 ? 1 : 0,
                         transformed_to);
  entry_show_alternative(MENU_ORDERS, MENU_ORDER_POLLUTION,
                         unit_type_has_flag(punit->type, F_PARATROOPERS) ? 1 : 0, -1);
  entry_show_alternative(MENU_ORDERS, MENU_ORDER_ROAD, (ptile->special & S_ROAD) ? 1 : 0, -1);
}

}  // namespace

void menus_build(Widget parent)
{
  // Creates the buttons in the order of the definitions. It can run again after the earlier window
  // is destroyed, reusing the records and rows.
  for (int i = 0; i < MENU_COUNT; i++) {
    menu_build(i, menu_definitions[i].button_name, menu_definitions[i].entries, parent);
  }
}

int menu_entry_is_sensitive(int menu, int id)
{
  menu_entry *entry = entry_find(menu, id);
  // Both have to be asked: the entries sit in a popup shell, and Xt doesn't pass a button's
  // insensitivity on to its popups, so an entry may still count as sensitive under a disabled
  // button.
  return entry && XtIsSensitive(menus[menu]->button) && XtIsSensitive(entry->widget);
}

void menu_entry_set_sensitive(int menu, int id, int sensitive)
{
  if (menu_entry *entry = entry_find(menu, id)) {
    XtSetSensitive(entry->widget, sensitive ? True : False);
  }
}

void menu_entry_relabel(int menu, int id, int alternative, const char *terrain_name)
{
  menu_entry *entry = entry_find(menu, id);
  // The alternative is checked here because it indexes the row's texts. One that is in range but
  // not given in the row produces a label with blank text before the key.
  if (!entry || alternative < 0 || alternative >= MENU_ALTERNATIVES) {
    return;
  }
  XtVaSetValues(entry->widget, XtNlabel,
                entry_label(menus[menu], *entry, alternative, terrain_name), nullptr);
}

const char *menu_entry_label_text(int menu, int position, int alternative,
                                  const char *terrain_name)
{
  static const char empty[] = "";
  if (menu < 0 || menu >= MENU_COUNT || !menus[menu] || !menus[menu]->button || alternative < 0
      || alternative >= MENU_ALTERNATIVES) {
    return empty;
  }
  const menu_record *record = menus[menu];
  // The position counts rows, separators included: in the Game menu 3 is the first separator and 4
  // is "Players". A negative position, or one past the end, gives the empty string. Other results
  // point into entry_label's buffer and last until the next label is made.
  for (int i = 0; record->entries[i].id != MENU_END; i++) {
    if (i == position) {
      return entry_label(record, record->entries[i], alternative, terrain_name);
    }
  }
  return empty;
}

// The static tables, so that an entry runs whether its menu stands or not.
void menu_entry_run(int menu, int id)
{
  if (menu < 0 || menu >= MENU_COUNT) {
    return;
  }
  for (const menu_entry *entry = menu_definitions[menu].entries; entry->id != MENU_END;
       entry++) {
    // Separators have no run function and are passed over. Sensitivity isn't consulted, so an
    // action that depends on the game's state has to test for it itself.
    if (entry->id == id && entry->run) {
      entry->run();
      return;
    }
  }
}

void menus_refresh()
{
  // The Game menu stands for all of them, as menus_build creates them together. Before the first
  // build, and once the button is gone, there is nothing to refresh.
  if (!menus[MENU_GAME] || !menus[MENU_GAME]->button) {
    return;
  }
  // Outside a running game four buttons are disabled as a whole, while Game and Help stay usable.
  // In the Game menu the entries up to Messages go off and those from the server options to Clear
  // Log go on; Disconnect and Quit aren't touched here.
  if (client_state_get() != CLIENT_GAME_RUNNING_STATE) {
    for (int menu : {MENU_KINGDOM, MENU_VIEW, MENU_ORDERS, MENU_REPORTS}) {
      button_set_sensitive(menu, false);
    }
    entries_set_sensitive(MENU_GAME, MENU_GAME_OPTIONS, MENU_GAME_MESSAGES, 0);
    entries_set_sensitive(MENU_GAME, MENU_GAME_SERVER_OPTIONS1, MENU_GAME_CLEAR_OUTPUT, 1);
    return;
  }
  unit *punit = unit_focus_get();
  for (int menu : {MENU_KINGDOM, MENU_VIEW, MENU_REPORTS}) {
    button_set_sensitive(menu, true);
  }
  button_set_sensitive(MENU_ORDERS, punit != nullptr);
  entries_set_sensitive(MENU_GAME, MENU_GAME_OPTIONS, MENU_GAME_DISCONNECT, 1);
  // Follows the enabling of the Reports button, which doesn't alter its entries: the spaceship
  // entry stays off until the own player's spaceship state is other than 0.
  menu_entry_set_sensitive(MENU_REPORTS, MENU_REPORT_SPACESHIP,
                           game.own_player && game.own_player->spaceship.state != 0);
  // Without a focus unit the entries keep their last labels and sensitivity, which does no harm
  // behind a disabled button; they are set again as soon as a refresh finds a unit.
  if (punit) {
    orders_sensitivity_refresh(punit);
    orders_labels_refresh(punit);
  }
}
