/*
 * Shows the science, trade and military reports in popups and turns choices made in them into
 * requests to the server. report_open has a create function make the widgets; the trade and
 * military reports are then filled by their refresh functions, while the science report fills
 * itself during creation. Later refreshes rewrite static row arrays in place and hand them to the
 * list widget again, but do nothing while report_delay is set, the report is closed or there is no
 * player. For trade and military, a parallel array tells what each row stands for, so rows and ids
 * must be filled together.
 */
#include "repodlgs.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/List.h>
#include <X11/Xaw/MenuButton.h>
#include <X11/Xaw/SimpleMenu.h>
#include <X11/Xaw/SmeBSB.h>
#include <X11/Xaw/Toggle.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "city.h"
#include "clinet.h"
#include "game.h"
#include "government.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "helpdlg.h"
#include "improvement.h"
#include "nation.h"
#include "notifydlg.h"
#include "optiondlg.h"
#include "packets.h"
#include "packets_request.h"
#include "player.h"
#include "shared.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"

namespace {

constexpr int ROW_SIZE = 200;  // 199 characters
constexpr int TEXT_SIZE = 512;
constexpr int REPORT_PLACE_PERCENT = 10;
constexpr int SCIENCE_TITLE_WIDTH = 500;
// Past this many known advances the list takes one more column.
constexpr int MANY_KNOWN_ADVANCES = 60;
constexpr int GOAL_STEPS_MAX = 10;
constexpr int SELL_TEXT_SIZE = 64;  // 63 characters
// The type of a military row without active units: nothing to upgrade.
constexpr int NO_ACTIVE_TYPE = U_LAST;

// Nonzero holds back the refreshes in this file, so that a run of changes need not redraw the
// reports each time.
int report_delay = 0;

// One report's window: its shell while it is up, whether it was opened
// modal, and the translation that the window manager's close message
// takes while it is not.
struct report_window {
  const char *shell_name;
  const char *close_translation;
  // Doubles as the open flag: report_open, report_close and the refresh test go by it.
  Widget shell;
  // Remembered from opening, because report_close must know whether the main form was made
  // insensitive and needs to be restored.
  int modal;
  // Parsed once: the toolkit keeps every parsed table for good.
  XtTranslations close_parsed = nullptr;
};

report_window science_window = {
    "sciencepopup", "<Message>WM_PROTOCOLS: msg-close-science-report()", nullptr, 0};
report_window trade_window = {
    "reporttradepopup", "<Message>WM_PROTOCOLS: msg-close-trade-report()", nullptr, 0};
report_window military_window = {
    "reportactiveunitspopup", "<Message>WM_PROTOCOLS: msg-close-military-report()", nullptr, 0};

// Carries a small number in a callback's client data. It passes through intptr_t to match the
// pointer's width, and data_int undoes it.
XtPointer int_data(int value)
{
  return reinterpret_cast<XtPointer>(static_cast<intptr_t>(value));
}

int data_int(XtPointer data)
{
  return static_cast<int>(reinterpret_cast<intptr_t>(data));
}

Widget report_shell_create(report_window *window, int modal)
{
  window->modal = modal;
  if (modal) {
    XtSetSensitive(main_form, False);
  }
  // A modal report is a transient shell; any other is a top-level shell of its own. Shell resizing
  // is allowed because a refresh can change the size of lists and labels.
  window->shell = XtVaCreatePopupShell(
      window->shell_name, modal ? transientShellWidgetClass : topLevelShellWidgetClass, toplevel,
      XtNallowShellResize, True, nullptr);
  unwrap_shell_title(window->shell);
  // Gives the address of the window's field, so that a shell destroyed by another route does not
  // leave the report marked as open.
  shell_forget_on_destroy(window->shell, &window->shell);
  return window->shell;
}

void report_realize(report_window *window)
{
  // The close message is set up on the shell's X window, which exists only once the shell is
  // realized. A modal report does not get the translation.
  XtRealizeWidget(window->shell);
  if (!window->modal) {
    shell_wm_close_set(window->shell, &window->close_parsed, window->close_translation);
  }
}

void report_popup(const report_window *window)
{
  place_popup_relative(toplevel, window->shell, REPORT_PLACE_PERCENT, REPORT_PLACE_PERCENT);
  XtPopup(window->shell, XtGrabNone);
}

// A report that is up stays as it is; else it is built, filled by its
// refresh (when it has one) and shown.
void report_open(report_window *window, int modal, void (*create)(int modal), void (*refresh)())
{
  // The create functions rely on this test: the science one uses the player without checking
  // again.
  if (window->shell || !game.own_player) {
    return;
  }
  // The create function must leave the new shell in the window record, since the refresh and the
  // popup below both read it from there.
  create(modal);
  if (refresh) {
    refresh();
  }
  report_popup(window);
}

void report_close(report_window *window)
{
  // Makes closing a report that is not open harmless, so the public destroy functions need no test
  // of their own.
  if (!window->shell) {
    return;
  }
  if (window->modal) {
    XtSetSensitive(main_form, True);
  }
  // Inside a callback the toolkit destroys the shell only afterwards: the
  // report is closed from now on.
  Widget shell = window->shell;
  window->shell = nullptr;
  XtDestroyWidget(shell);
}

Widget form_create(const char *name, Widget parent)
{
  return XtVaCreateManagedWidget(name, formWidgetClass, parent, nullptr);
}

Widget text_label_create(const char *name, Widget parent, const char *text)
{
  return XtVaCreateManagedWidget(name, labelWidgetClass, parent, XtNlabel, text, nullptr);
}

// The list widget keeps the pointer to the rows and does not copy them. The array and its strings
// must therefore outlive the widget, and the array must end with a null pointer.
Widget row_list_create(const char *name, Widget parent, String *rows)
{
  return XtVaCreateManagedWidget(name, listWidgetClass, parent, XtNlist, rows, nullptr);
}

// The list and the labels above and below it take the widest one's width,
// so that the columns line up.
void report_labels_widen(Widget list, std::initializer_list<Widget> labels)
{
  // All widths are measured before any is set, so the result does not depend on the order of the
  // labels. Texts and rows must already be in place: with widths of 300, 320 and 280, all become
  // 320.
  Dimension width = widget_width_get(list);
  for (Widget label : labels) {
    width = std::max(width, widget_width_get(label));
  }
  XtVaSetValues(list, XtNwidth, width, nullptr);
  for (Widget label : labels) {
    XtVaSetValues(label, XtNwidth, width, nullptr);
  }
}

void close_callback(Widget, XtPointer client_data, XtPointer)
{
  report_close(static_cast<report_window *>(client_data));
}

void label_set_title(Widget label, const char *advisor_name)
{
  // The title comes back as allocated memory that the caller frees, here as soon as the label has
  // been given the text.
  char *title = report_title_text(advisor_name);
  label_text_set(label, title);
  free(title);
}

// ---- Science report ----------------------------------------------------------

struct science_widgets {
  Widget title;
  Widget current;
  Widget change_button;
  Widget change_menu;
  Widget goal;
  Widget goal_button;
  Widget goal_menu;
  Widget help_toggle;
  Widget list;
};
science_widgets science;

// The names of the known advances, sorted, ending with none.
String known_advance_names[A_LAST + 1];

// An index outside the table yields an empty name, so the texts built from it stay printable.
const char *advance_name(int tech)
{
  return tech >= 0 && tech < A_LAST ? advances[tech].name : "";
}

// Capped at the table size, so that loops up to this count stay inside the advances and leave room
// for the null that ends known_advance_names.
int advance_count()
{
  return game.num_tech_types < A_LAST ? game.num_tech_types : A_LAST;
}

void research_text(char *text, int size, player *pplayer, int tech)
{
  int needed = research_points_needed(pplayer);
  // A_NONE as the current research means that future technologies are being worked on. The number
  // shown is the next one: with two already gained the text says 3.
  if (tech == A_NONE) {
    safe_snprintf(text, size, "Researching Future Tech. %d: %d/%d", pplayer->futuretech + 1,
                  pplayer->research.researched, needed);
  } else {
    safe_snprintf(text, size, "Researching %s: %d/%d", advance_name(tech),
                  pplayer->research.researched, needed);
  }
}

void goal_text(char *text, int size, player *pplayer, int goal)
{
  safe_snprintf(text, size, "Goal: %s (%d steps)", advance_name(goal),
                research_steps_to_goal(pplayer, goal));
}

char *science_title_text(const player *pplayer)
{
  char *title = report_title_text("Science Advisor");
  char text[TEXT_SIZE];
  // The turns line is added below the finished title, and the whole is centred once more so that
  // the new line is aligned with the others. The caller frees the result.
  safe_snprintf(text, sizeof(text), "%s\n(%d turns/advance)", title,
                research_turns_per_tech(pplayer));
  free(title);
  return center_text_lines(text);
}

int known_advances_fill(const player *pplayer)
{
  int count = 0;
  // The loop starts after A_NONE, which is a placeholder and not an advance to list.
  for (int tech = A_NONE + 1; tech < advance_count(); tech++) {
    if (tech_state_of(pplayer, tech) == TECH_KNOWN) {
      known_advance_names[count++] = advances[tech].name;
    }
  }
  // Only the filled part is sorted; the null goes in afterwards, as the comparison expects real
  // strings. The array holds pointers into the advances table, so no names are copied or freed.
  qsort(known_advance_names, count, sizeof(known_advance_names[0]), compare_strings_nocase);
  known_advance_names[count] = nullptr;
  return count;
}

// Used both when the report is created and at each refresh, so the two show the same texts.
void science_texts_set(player *pplayer)
{
  char *title = science_title_text(pplayer);
  label_text_set(science.title, title);
  free(title);
  char text[TEXT_SIZE];
  research_text(text, sizeof(text), pplayer, pplayer->research.researching);
  label_text_set(science.current, text);
  goal_text(text, sizeof(text), pplayer, pplayer->ai.tech_goal);
  label_text_set(science.goal, text);
}

// While the toggle is on, a click in the list or the menus asks for help, and choosing from a menu
// changes nothing.
bool science_help_wanted()
{
  Boolean on = False;
  XtVaGetValues(science.help_toggle, XtNstate, &on, nullptr);
  return on;
}

void science_list_callback(Widget, XtPointer, XtPointer call_data)
{
  if (!science_help_wanted()) {
    return;
  }
  auto *chosen = static_cast<XawListReturnStruct *>(call_data);
  // Without a row selected there is no advance to explain, so the general page on technology
  // opens.
  if (chosen && chosen->list_index != XAW_LIST_NONE && chosen->string) {
    help_dialog_open_typed(chosen->string, HT_TECHS);
  } else {
    help_dialog_open_string("Technology");
  }
}

void player_request_tech_send(int type, int tech)
{
  // Zeroing the request leaves all fields but the advance at 0. The packet type alone tells the
  // server whether it is the current research or the goal.
  player_request_packet request = {};
  request.tech = tech;
  write_packet_player_request(server_connection_if_open(), &request, type);
}

// A menu entry chosen: the help on the advance, or its text shown at once
// and the request sent.
struct advance_choice {
  // A pointer to the field and not the widget itself: the constants below are set up before any
  // report exists, and the field changes with each new report.
  Widget *label;
  void (*text)(char *text, int size, player *pplayer, int tech);
  int request_type;
};
const advance_choice research_choice = {&science.current, research_text, PKT_PLAYER_RESEARCH};
const advance_choice goal_choice = {&science.goal, goal_text, PKT_PLAYER_TECH_GOAL};

void advance_chosen(const advance_choice &choice, int tech)
{
  // Help is tested before the player, and it returns before the label or the server is touched.
  if (science_help_wanted()) {
    help_dialog_open_typed(advance_name(tech), HT_TECHS);
    return;
  }
  if (!game.own_player) {
    return;
  }
  char text[TEXT_SIZE];
  choice.text(text, sizeof(text), game.own_player, tech);
  label_text_set(*choice.label, text);
  player_request_tech_send(choice.request_type, tech);
}

void science_change_callback(Widget, XtPointer client_data, XtPointer)
{
  advance_chosen(research_choice, data_int(client_data));
}

void science_goal_callback(Widget, XtPointer client_data, XtPointer)
{
  advance_chosen(goal_choice, data_int(client_data));
}

// An advance qualifies when it is not yet known, neither requirement is A_LAST, and it lies at
// most ten steps away. One that needs eleven steps is left out until research brings it closer.
bool goal_offered(player *pplayer, int tech)
{
  return tech_state_of(pplayer, tech) != TECH_KNOWN && advances[tech].req1 != A_LAST
         && advances[tech].req2 != A_LAST
         && research_steps_to_goal(pplayer, tech) <= GOAL_STEPS_MAX;
}

// The menu under the button, one entry per advance offered; a button
// without entries is insensitive.
Widget advance_menu_build(Widget button, player *pplayer, bool goals)
{
  // A menu button looks for its popup by name, and "menu" is the name it uses by default. Another
  // name here would need a matching resource on the button.
  Widget menu = XtCreatePopupShell("menu", simpleMenuWidgetClass, button, nullptr, 0);
  int entries = 0;
  for (int tech = A_NONE + 1; tech < advance_count(); tech++) {
    bool offered = goals ? goal_offered(pplayer, tech)
                         : tech_state_of(pplayer, tech) == TECH_REACHABLE;
    if (!offered) {
      continue;
    }
    Widget entry = XtCreateManagedWidget(advances[tech].name, smeBSBObjectClass, menu, nullptr, 0);
    // The entry carries the advance's number, so the callback does not have to look it up by its
    // label.
    XtAddCallback(entry, XtNcallback, goals ? science_goal_callback : science_change_callback,
                  int_data(tech));
    entries++;
  }
  // Set in both directions, because a refresh may add the first entry to a button that was
  // insensitive before.
  XtSetSensitive(button, entries > 0);
  return menu;
}

void science_menus_build(player *pplayer)
{
  science.change_menu = advance_menu_build(science.change_button, pplayer, false);
  science.goal_menu = advance_menu_build(science.goal_button, pplayer, true);
}

void science_dialog_create(int modal)
{
  player *pplayer = game.own_player;
  Widget shell = report_shell_create(&science_window, modal);
  Widget form = form_create("scienceform", shell);
  science.title = text_label_create("sciencelabel", form, "");
  science.current = text_label_create("sciencecurrentlabel", form, "");
  science.change_button =
      labelled_widget_create("sciencechangemenubutton", menuButtonWidgetClass, form);
  science.goal = text_label_create("sciencegoallabel", form, "");
  science.goal_button =
      labelled_widget_create("sciencegoalmenubutton", menuButtonWidgetClass, form);
  labelled_widget_create("sciencehelpnote", labelWidgetClass, form);
  science.help_toggle = XtVaCreateManagedWidget("sciencehelptoggle", toggleWidgetClass, form,
                                                XtNstate, False, XtNlabel, "No", nullptr);
  XtAddCallback(science.help_toggle, XtNcallback, toggle_callback, nullptr);
  int known = known_advances_fill(pplayer);
  // The names must be filled before the list is made, as the widget counts the entries up to the
  // null at creation.
  science.list = row_list_create("sciencelist", form, known_advance_names);
  XtAddCallback(science.list, XtNcallback, science_list_callback, nullptr);
  Widget close = labelled_widget_create("scienceclosecommand", commandWidgetClass, form);
  XtAddCallback(close, XtNcallback, close_callback, &science_window);
  science_menus_build(pplayer);
  science_texts_set(pplayer);
  if (known > MANY_KNOWN_ADVANCES) {
    int columns = 0;
    // The configured number of columns is read and raised by one, so a setting of 3 becomes 4 with
    // 61 known advances. This happens at creation only; a refresh leaves the columns alone.
    XtVaGetValues(science.list, XtNdefaultColumns, &columns, nullptr);
    XtVaSetValues(science.list, XtNdefaultColumns, columns + 1, nullptr);
  }
  report_realize(&science_window);
  XtVaSetValues(science.title, XtNwidth, SCIENCE_TITLE_WIDTH, nullptr);
  toggle_callback(science.help_toggle, nullptr, nullptr);
}

// ---- Trade report ------------------------------------------------------------

struct trade_widgets {
  Widget title;
  Widget column_label;
  Widget list;
  Widget totals;
  Widget sell_obsolete;
  Widget sell_all;
};
trade_widgets trade;

char trade_texts[B_LAST][ROW_SIZE];
String trade_rows[B_LAST + 1];
// Runs parallel to trade_rows: entry n is the building type of row n, or B_LAST for the blank row.
int trade_ids[B_LAST];
// The list of a report that shows nothing yet.
String no_rows[] = {nullptr};

int trade_rows_fill(player *pplayer, int *total_costs)
{
  genlist *cities = &pplayer->cities;
  // Null when the player has no cities. It is used only after a building has been counted, which
  // takes at least one city.
  const city *first = static_cast<const city *>(genlist_item_at(cities, 0));
  int rows = 0;
  *total_costs = 0;
  for (int id = 0; id < B_LAST; id++) {
    if (impr_is_wonder(id)) {
      continue;
    }
    int count = 0;
    for (const city *pcity : genlist_items<city>(cities)) {
      count += city_has_impr(pcity, id);
    }
    if (count == 0) {
      continue;
    }
    int upkeep = impr_upkeep_in_city(first, id);
    // The upkeep is asked once, for the first city, and multiplied: three buildings at 2 each are
    // listed as 3, 2 and 6.
    int cost = count * upkeep;
    safe_snprintf(trade_texts[rows], ROW_SIZE, "%-20s%5d%5d%6d", impr_name_of(id), count, upkeep,
                  cost);
    trade_rows[rows] = trade_texts[rows];
    trade_ids[rows++] = id;
    *total_costs += cost;
  }
  // An empty report still gets one blank row. Its id is B_LAST, by which the sell callback knows
  // that there is nothing to sell.
  if (rows == 0) {
    safe_snprintf(trade_texts[0], ROW_SIZE, "%42s", "");
    trade_rows[0] = trade_texts[0];
    trade_ids[rows++] = B_LAST;
  }
  trade_rows[rows] = nullptr;
  return rows;
}

int trade_income(player *pplayer)
{
  int income = 0;
  for (const city *pcity : genlist_items<city>(&pplayer->cities)) {
    income += pcity->tax_sum;
    // The number of the current production means a unit type or a building depending on the flag,
    // so the flag is tested first. A city with 12 tax and 5 surplus shields on coinage adds 17.
    if (!pcity->is_building_unit && pcity->currently_building == B_COINAGE) {
      income += pcity->shield_net;
    }
  }
  return income;
}

void trade_sell_sensitive_set(bool sensitive)
{
  XtSetSensitive(trade.sell_obsolete, sensitive);
  XtSetSensitive(trade.sell_all, sensitive);
}

void trade_list_callback(Widget, XtPointer, XtPointer call_data)
{
  auto *chosen = static_cast<XawListReturnStruct *>(call_data);
  // Any selected row enables the buttons, the blank one included; the sell callback turns that one
  // away.
  trade_sell_sensitive_set(chosen && chosen->list_index != XAW_LIST_NONE);
}

void trade_report_sell_callback(Widget, XtPointer client_data, XtPointer)
{
  bool sell_all = data_int(client_data) != 0;
  int row = list_current_row(trade.list);
  player *pplayer = game.own_player;
  // The order matters: the row is checked before it is used as an index.
  if (row == XAW_LIST_NONE || !pplayer || trade_ids[row] == B_LAST) {
    return;
  }
  int id = trade_ids[row];
  int count = 0;
  int gold = 0;
  // A send that loses the connection must not drop the cities under the
  // walk.
  server_loss_defer_begin();
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    // Cities that have already sold something or lack the building are passed over, even when
    // selling all.
    if (pcity->did_sell || !city_has_impr(pcity, id)) {
      continue;
    }
    // Without sell_all, a building goes if it is outdated for the player as a whole or redundant
    // in this particular city, so one press may sell it in some cities and keep it in others.
    if (sell_all || impr_outdated_for(pplayer, id) || impr_redundant_in_city(pcity, id)) {
      city_request_packet request = {};
      request.city_id = pcity->id;
      request.build_id = id;
      write_packet_city_request(server_connection_if_open(), &request, PKT_CITY_SELL);
      // Counts requests sent, before any answer from the server. Three buildings with a cost of 80
      // are reported as 3 for 240 gold.
      count++;
      gold += impr_types[id].build_cost;
    }
  }
  char text[SELL_TEXT_SIZE];
  if (count > 0) {
    safe_snprintf(text, sizeof(text), "Sold %d %s for %d gold", count, impr_name_of(id), gold);
  } else {
    safe_snprintf(text, sizeof(text), "No %s could be sold", impr_name_of(id));
  }
  notify_dialog_open("Sell-Off:", "Results", text);
  server_loss_defer_end();
}

void trade_report_dialog_create(int modal)
{
  Widget shell = report_shell_create(&trade_window, modal);
  Widget form = form_create("reporttradeform", shell);
  trade.title = text_label_create("reporttradelabel", form, "");
  trade.column_label = labelled_widget_create("reporttradelistlabel", labelWidgetClass, form);
  // Starts with no rows; report_open calls the refresh next, which puts the real ones in.
  trade.list = row_list_create("reporttradelist", form, no_rows);
  XtAddCallback(trade.list, XtNcallback, trade_list_callback, nullptr);
  trade.totals = text_label_create("reporttradelabel2", form, "");
  Widget close = labelled_widget_create("reporttradeclosecommand", commandWidgetClass, form);
  XtAddCallback(close, XtNcallback, close_callback, &trade_window);
  trade.sell_obsolete =
      labelled_widget_create("reporttradesellobsoletecommand", commandWidgetClass, form);
  // The same callback serves both buttons: 0 sells what is obsolete or redundant, 1 sells all.
  XtAddCallback(trade.sell_obsolete, XtNcallback, trade_report_sell_callback, int_data(0));
  trade.sell_all = labelled_widget_create("reporttradesellallcommand", commandWidgetClass, form);
  XtAddCallback(trade.sell_all, XtNcallback, trade_report_sell_callback, int_data(1));
  trade_sell_sensitive_set(false);
  report_realize(&trade_window);
}

// ---- Military report -----------------------------------------------------------

struct military_widgets {
  Widget title;
  Widget column_label;
  Widget list;
  Widget totals;
  Widget upgrade;
};
military_widgets military;

struct unit_type_counts {
  int active;
  int shield_upkeep;
  int food_upkeep;
  int building;
};
unit_type_counts unit_counts[U_LAST];

char military_texts[U_LAST][ROW_SIZE];
String military_rows[U_LAST + 1];
// Runs parallel to military_rows, with NO_ACTIVE_TYPE for rows that cannot be upgraded because no
// unit is active.
int military_types[U_LAST];

int unit_type_count()
{
  return game.num_unit_types < U_LAST ? game.num_unit_types : U_LAST;
}

void unit_counts_fill(player *pplayer)
{
  // The counts are static and built up by adding, so those of the previous refresh have to go
  // first.
  memset(unit_counts, 0, sizeof(unit_counts));
  for (const unit *punit : genlist_items<unit>(&pplayer->units)) {
    // The type is used as an index below, so units with a number outside the table are left out.
    if (punit->type < 0 || punit->type >= unit_type_count()) {
      continue;
    }
    unit_type_counts &counts = unit_counts[punit->type];
    counts.active++;
    // Units without a home city count as active but add nothing to the upkeep columns.
    if (punit->homecity != 0) {
      counts.shield_upkeep += punit->upkeep;
      counts.food_upkeep += punit->upkeep_food;
    }
  }
  for (const city *pcity : genlist_items<city>(&pplayer->cities)) {
    if (pcity->is_building_unit && pcity->currently_building < unit_type_count()
        && unit_type_is_valid(pcity->currently_building)) {
      unit_counts[pcity->currently_building].building++;
    }
  }
}

int military_rows_fill(player *pplayer, unit_type_counts *totals)
{
  unit_counts_fill(pplayer);
  *totals = unit_type_counts{};
  int rows = 0;
  for (int type = 0; type < unit_type_count(); type++) {
    const unit_type_counts &counts = unit_counts[type];
    // A type appears if it is either in service or in production.
    if (counts.active == 0 && counts.building == 0) {
      continue;
    }
    // The star depends on the type alone. A type with two in production and none active can show a
    // star, yet its row carries NO_ACTIVE_TYPE and the upgrade button stays off.
    bool upgradable = unit_type_upgrade_target(pplayer, type) != -1;
    safe_snprintf(military_texts[rows], ROW_SIZE, "%-27s%c%9d%9d%9d%9d", unit_types[type].name,
                  upgradable ? '*' : '-', counts.building, counts.active, counts.shield_upkeep,
                  counts.food_upkeep);
    military_rows[rows] = military_texts[rows];
    military_types[rows++] = counts.active > 0 ? type : NO_ACTIVE_TYPE;
    totals->building += counts.building;
    totals->active += counts.active;
    totals->shield_upkeep += counts.shield_upkeep;
    totals->food_upkeep += counts.food_upkeep;
  }
  if (rows == 0) {
    safe_snprintf(military_texts[0], ROW_SIZE, "%32s", "");
    military_rows[0] = military_texts[0];
    military_types[rows++] = NO_ACTIVE_TYPE;
  }
  military_rows[rows] = nullptr;
  return rows;
}

// The type of the row when its units can be upgraded, else none.
int military_row_upgrade_type(int row)
{
  if (row == XAW_LIST_NONE || !game.own_player) {
    return NO_ACTIVE_TYPE;
  }
  int type = military_types[row];
  // NO_ACTIVE_TYPE is caught first, so it is not passed on as a unit type. A target of -1 means
  // that there is nothing to upgrade to at present.
  if (type == NO_ACTIVE_TYPE || unit_type_upgrade_target(game.own_player, type) == -1) {
    return NO_ACTIVE_TYPE;
  }
  return type;
}

void military_list_callback(Widget, XtPointer, XtPointer call_data)
{
  auto *chosen = static_cast<XawListReturnStruct *>(call_data);
  int row = chosen ? chosen->list_index : XAW_LIST_NONE;
  // Uses the same test as the upgrade callback, so the button is live only for rows that the
  // callback accepts.
  XtSetSensitive(military.upgrade, military_row_upgrade_type(row) != NO_ACTIVE_TYPE);
}

void upgrade_yes_callback(Widget w, XtPointer client_data, XtPointer)
{
  write_packet_unittype_info(server_connection_if_open(), data_int(client_data),
                             PKT_UNIT_UPGRADE_ALL);
  message_dialog_destroy(w);
}

void upgrade_no_callback(Widget w, XtPointer, XtPointer)
{
  message_dialog_destroy(w);
}

void military_upgrade_callback(Widget, XtPointer, XtPointer)
{
  // Worked out anew at the click, since the player's possibilities may have changed since the row
  // was selected.
  int type = military_row_upgrade_type(list_current_row(military.list));
  if (type == NO_ACTIVE_TYPE) {
    return;
  }
  player *pplayer = game.own_player;
  int target = unit_type_upgrade_target(pplayer, type);
  char text[TEXT_SIZE];
  safe_snprintf(text, sizeof(text),
                "Upgrade as many %s to %s as possible for %d gold each?\n"
                "Treasury contains %d gold.",
                unit_types[type].name, unit_types[target].name,
                unit_upgrade_gold(pplayer, type, target), pplayer->economic.gold);
  // The type travels with the Yes button, so a refresh or another selection while the question is
  // open does not change what gets upgraded.
  message_dialog_open(toplevel, "upgradedialog", text,
                      {{upgrade_yes_callback, int_data(type), 0}, {upgrade_no_callback, nullptr, 0}});
}

void military_refresh_callback(Widget, XtPointer, XtPointer)
{
  activeunits_report_dialog_refresh();
}

void activeunits_report_dialog_create(int modal)
{
  Widget shell = report_shell_create(&military_window, modal);
  Widget form = form_create("reportactiveunitsform", shell);
  military.title = text_label_create("reportactiveunitslabel", form, "");
  military.column_label =
      labelled_widget_create("reportactiveunitslistlabel", labelWidgetClass, form);
  military.list = row_list_create("reportactiveunitslist", form, no_rows);
  XtAddCallback(military.list, XtNcallback, military_list_callback, nullptr);
  military.totals = labelled_widget_create("reportactiveunitslabel2", labelWidgetClass, form);
  Widget close = labelled_widget_create("reportactiveunitsclosecommand", commandWidgetClass, form);
  XtAddCallback(close, XtNcallback, close_callback, &military_window);
  military.upgrade =
      labelled_widget_create("reportactiveunitsupgradecommand", commandWidgetClass, form);
  XtAddCallback(military.upgrade, XtNcallback, military_upgrade_callback, nullptr);
  // Off until a row that can be upgraded is selected.
  XtSetSensitive(military.upgrade, False);
  Widget refresh =
      labelled_widget_create("reportactiveunitsrefreshcommand", commandWidgetClass, form);
  XtAddCallback(refresh, XtNcallback, military_refresh_callback, nullptr);
  report_realize(&military_window);
}

// The one condition for all three refreshes; it also lets callers refresh without knowing whether
// a report is open.
bool report_refresh_wanted(const report_window &window)
{
  return !report_delay && window.shell && game.own_player;
}

}  // namespace

bool report_updates_delayed()
{
  return report_delay != 0;
}

void report_update_delay_on()
{
  report_delay = 1;
}

// Only lifts the hold. Nothing is redrawn here, so a caller that wants current reports calls
// report_dialogs_refresh afterwards.
void report_update_delay_off()
{
  report_delay = 0;
}

void report_dialogs_refresh()
{
  // The functions below include the city report, which is handled elsewhere, so the hold is tested
  // here for all four together.
  if (report_delay) {
    return;
  }
  activeunits_report_dialog_refresh();
  trade_report_dialog_refresh();
  city_report_dialog_refresh();
  science_dialog_refresh();
}

char *report_title_text(const char *advisor_name)
{
  const player *pplayer = game.own_player;
  char text[TEXT_SIZE];
  // Without a player there is no nation or ruler to name, and the title is the advisor's line
  // alone. In both cases the caller frees the result.
  if (!pplayer) {
    return center_text_lines(advisor_name);
  }
  int gov = pplayer->government;
  bool governed = gov >= 0 && gov < game.government_count;
  // The ruler's title is looked up only for a government number inside the table; otherwise it
  // stays empty.
  const char *ruler = governed ? get_ruler_title(gov, pplayer->is_male != 0, pplayer->race) : "";
  safe_snprintf(text, sizeof(text), "%s\n%s of the %s\n%s %s: %s", advisor_name,
                government_name_of(gov), get_nation_name_plural(pplayer->race), ruler,
                pplayer->name, year_text(game.year));
  return center_text_lines(text);
}

void science_dialog_open(int modal)
{
  // No refresh is passed, because science_dialog_create fills the texts, the list and the menus
  // itself.
  report_open(&science_window, modal, science_dialog_create, nullptr);
}

void science_dialog_refresh()
{
  if (!report_refresh_wanted(science_window)) {
    return;
  }
  player *pplayer = game.own_player;
  science_texts_set(pplayer);
  known_advances_fill(pplayer);
  // The list still points to the same array, but must be told to count and measure it again. The
  // zeros leave both to the widget, and True lets it resize.
  XawListChange(science.list, known_advance_names, 0, 0, True);
  // Menu entries are fixed when a menu is built, so both menus are replaced to match the advances
  // now on offer.
  XtDestroyWidget(science.change_menu);
  XtDestroyWidget(science.goal_menu);
  science_menus_build(pplayer);
}

void science_dialog_destroy(Widget)
{
  report_close(&science_window);
}

void trade_report_dialog_open(int modal)
{
  report_open(&trade_window, modal, trade_report_dialog_create, trade_report_dialog_refresh);
}

void trade_report_dialog_refresh()
{
  if (!report_refresh_wanted(trade_window)) {
    return;
  }
  player *pplayer = game.own_player;
  label_set_title(trade.title, "Trade Advisor");
  int total_costs = 0;
  // Must come before the totals text, which prints the sum it stores in total_costs.
  trade_rows_fill(pplayer, &total_costs);
  char text[TEXT_SIZE];
  safe_snprintf(text, sizeof(text), "Income:%6d    Total Costs: %6d", trade_income(pplayer),
                total_costs);
  label_text_set(trade.totals, text);
  XawListChange(trade.list, trade_rows, 0, 0, True);
  // The rows may have moved, so the player has to select one again before selling.
  trade_sell_sensitive_set(false);
  report_labels_widen(trade.list, {trade.column_label, trade.totals, trade.title});
}

void trade_report_dialog_destroy(Widget)
{
  report_close(&trade_window);
}

void activeunits_report_dialog_open(int modal)
{
  report_open(&military_window, modal, activeunits_report_dialog_create,
              activeunits_report_dialog_refresh);
}

void activeunits_report_dialog_refresh()
{
  if (!report_refresh_wanted(military_window)) {
    return;
  }
  player *pplayer = game.own_player;
  label_set_title(military.title, "Military Report");
  unit_type_counts totals;
  military_rows_fill(pplayer, &totals);
  char text[TEXT_SIZE];
  // The totals follow the order and the field widths of the rows, so each sum stands under its
  // column.
  safe_snprintf(text, sizeof(text), "Totals:                     %9d%9d%9d%9d", totals.building,
                totals.active, totals.shield_upkeep, totals.food_upkeep);
  label_text_set(military.totals, text);
  XawListChange(military.list, military_rows, 0, 0, True);
  // The rows may stand for other types now, so the button is set again from whatever row the list
  // reports as selected.
  XtSetSensitive(military.upgrade,
                 military_row_upgrade_type(list_current_row(military.list)) != NO_ACTIVE_TYPE);
  // Comes last, because the widths depend on the texts and rows set above.
  report_labels_widen(military.list, {military.column_label, military.totals, military.title});
}

void activeunits_report_dialog_destroy(Widget)
{
  report_close(&military_window);
}
