/*
 * Shows the own cities as a sorted list, a row of text columns for each, with buttons that act on
 * the selected row. A full refresh sorts the cities and fills two parallel arrays, ids and texts,
 * which the list displays; a refresh of one city replaces its row's text where it stands.
 * Selecting a row enables the buttons and builds a production menu for that city, and commands
 * find the city again by its id and send a request to the server. Two further dialogs choose the
 * columns and change a production in many cities. The widget variables are shared by all of this
 * and mean something only while report_shell is set.
 */
#include "cityrep.h"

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
#include <X11/Xaw/Viewport.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "city.h"
#include "citydlg_record.h"
#include "cityrepdata.h"
#include "climisc.h"
#include "clinet.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "improvement.h"
#include "mem.h"
#include "optiondlg.h"
#include "options.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "player.h"
#include "repodlgs.h"
#include "support.h"
#include "unittype.h"

// A one-city refresh that gets past the early return ends in one of these counters: a full
// refresh, a row left unchanged or a row replaced.
city_report_counters city_report_changes;

namespace {

constexpr size_t ROW_SIZE = 200;
// Room for both title lines and the newline between them, where a row has a single line.
constexpr size_t HEADER_SIZE = 400;
// A row refresh knows its row by the name's first characters: a longer
// name is cut in the name column.
constexpr size_t NAME_COMPARED_MAX = 14;
constexpr int REPORT_PERCENT = 10;
constexpr int CONFIG_PERCENT = 25;
constexpr int CHGALL_PERCENT = 5;
constexpr int VIEWPORT_MARGIN = 25;
constexpr int HEADER_MARGIN = 10;
constexpr int TITLE_MARGIN = 25;
// Column 0 is not offered for configuration, so dialog row i stands for column i + 1.
constexpr int CONFIG_ROWS = NUM_CREPORT_COLS - 1;
constexpr int CHGALL_ROWS_MAX = B_LAST + U_LAST;

// The row of a report without cities: 61 blanks and no city.
constexpr char NO_CITY_ROW[] =
    "                                                             ";
static_assert(sizeof(NO_CITY_ROW) == 62);

// What the list shows before its first refresh, for its first size.
const char *sizing_rows[] = {"     ", " ", " ", " ", " ", " ", " ", " ", " ",
                             " ",     " ", " ", " ", " ", " ", " ", nullptr};

// The report, none while closed; the other widgets are valid while it is
// up.
Widget report_shell = nullptr;
Widget report_form;
Widget report_title;
Widget report_header;
Widget report_viewport;
Widget report_list;
Widget center_command;
Widget popup_command;
Widget buy_command;
Widget change_button;
// The change menu of the selected row, and the city it was made for.
Widget change_menu = nullptr;
// Kept apart from the list's selection, so a menu entry acts on the city the menu was built for
// even if the selection has changed since.
int change_menu_city_id = 0;
int report_modal = 0;

// The rows, sorted like the list. They keep city ids, not pointers: a city
// removed while the reports wait for the new year leaves no pointer
// behind. The arrays grow by doubling and are kept for the next refresh.
int *row_city_ids = nullptr;
char **row_texts = nullptr;
int rows_allocated = 0;
int rows_shown = 0;
// Filled and used within one full refresh. The pointers left in it afterwards may belong to cities
// that have gone, so nothing else should read them.
std::vector<city *> sorted_cities;
char city_report_header[HEADER_SIZE];

Widget config_shell = nullptr;
Widget config_toggles[CONFIG_ROWS];

// The open change-all dialog; production ids are improvement ids below 68
// and unit types plus 68.
struct chgall_record {
  Widget shell;
  Widget from_list;
  Widget to_list;
  Widget change_command;
  Widget refresh_command;
  Widget cancel_command;
  // Flags indexed by unit type, as the next array is by improvement id. They make a production
  // that several cities share appear as one row.
  int unit_types_built[U_LAST];
  int improvements_built[B_LAST];
  int from_count;
  // The list widgets keep pointers to these name arrays, so the arrays live in the record and last
  // as long as the dialog. The extra slot takes the ending null.
  const char *from_names[CHGALL_ROWS_MAX + 1];
  int from_ids[CHGALL_ROWS_MAX];
  int to_count;
  const char *to_names[CHGALL_ROWS_MAX + 1];
  int to_ids[CHGALL_ROWS_MAX];
  int from_selected;
  int to_selected;
  int may_change;
};
chgall_record *chgall = nullptr;
int chgall_actions_added = 0;

XtPointer int_data(int value)
{
  // The number travels in the pointer value itself, so callback data needs no allocation and
  // nothing has to be freed. data_int is the way back.
  return reinterpret_cast<XtPointer>(static_cast<intptr_t>(value));
}

int data_int(XtPointer data)
{
  return static_cast<int>(reinterpret_cast<intptr_t>(data));
}

void city_request_send(int city_id, int type, int build_id = 0, int is_unit = 0)
{
  // Zeroed first, so that fields not set here go out as zero. A purchase needs no more than the
  // city id and leaves the build fields at their defaults.
  city_request_packet request = {};
  request.city_id = city_id;
  request.build_id = build_id;
  request.is_build_id_unit_id = is_unit;
  write_packet_city_request(server_connection_if_open(), &request, type);
}

// ---- Rows and header ---------------------------------------------------------

// The shown columns in table order, each after its blanks and in its
// width, cut at the end of the buffer.
template <typename TextOf>
void shown_columns_write(char *text, size_t size, TextOf text_of)
{
  // Header and rows both pass through this loop, which keeps the titles above their columns. With
  // a space of 1 and a width of 5, the text "12" adds one blank and then "   12"; a negative width
  // would align to the left. A text longer than its width is not shortened and pushes the later
  // columns to the right.
  for (const city_report_column &column : city_report_columns) {
    if (!column.show) {
      continue;
    }
    if (column.space > 0) {
      append_snprintf(text, size, "%*s", column.space, "");
    }
    append_snprintf(text, size, "%*s", column.width, text_of(column));
  }
}

void header_build()
{
  // The buffer must start as an empty string, because the writer appends to what is there. Both
  // title lines go through the same columns, joined by a newline.
  city_report_header[0] = '\0';
  shown_columns_write(city_report_header, HEADER_SIZE,
                      [](const city_report_column &column) { return column.title1; });
  append_snprintf(city_report_header, HEADER_SIZE, "\n");
  shown_columns_write(city_report_header, HEADER_SIZE,
                      [](const city_report_column &column) { return column.title2; });
}

void row_build(const city *pcity, char *text)
{
  text[0] = '\0';
  shown_columns_write(text, ROW_SIZE,
                      [pcity](const city_report_column &column) { return column.text(pcity); });
}

void rows_grow(int needed)
{
  // Growth from nothing is forced even when no row is needed: rows_grow(0) makes one slot, which
  // the row of a report without cities uses. Starting with 5 cities gives 6 slots; needing 7 later
  // doubles them to 12, while needing 20 would give 21.
  if (rows_allocated > 0 && needed <= rows_allocated) {
    return;
  }
  int size = 2 * rows_allocated;
  if (size == 0 || needed > size) {
    size = needed + 1;
  }
  auto slots = static_cast<size_t>(size);
  row_city_ids = static_cast<int *>(QEL_REALLOC(row_city_ids, slots * sizeof(int)));
  // Reallocation may move this array while the list widget still points at the old one. The caller
  // therefore has to hand the rows to the list again, as the full refresh does through
  // list_rows_hand.
  row_texts = static_cast<char **>(QEL_REALLOC(row_texts, slots * sizeof(char *)));
  // Slots from earlier rounds keep their text buffers; the new ones alone get memory.
  for (int i = rows_allocated; i < size; i++) {
    row_city_ids[i] = 0;
    row_texts[i] = static_cast<char *>(QEL_MALLOC(ROW_SIZE));
    row_texts[i][0] = '\0';
  }
  rows_allocated = size;
}

void title_set()
{
  if (!game.own_player) {
    return;
  }
  // The title text is ours to free once the label has been set.
  char *title = report_title_text("City Advisor");
  label_text_set(report_title, title);
  free(title);
}

// The list's rows, then the widths from its longest row.
void list_rows_hand(Boolean resize)
{
  // Layout is held back until all three widths are set, so the form arranges itself once and not
  // after each change.
  XawFormDoLayout(report_form, False);
  // A longest of 0 makes the list measure its rows itself; the result is read back below to size
  // the viewport, header and title. Handing over rows also drops the list's selection.
  XawListChange(report_list, const_cast<const char **>(row_texts), rows_shown, 0, resize);
  int longest = 0;
  XtVaGetValues(report_list, XtNlongest, &longest, nullptr);
  XtVaSetValues(report_viewport, XtNwidth, static_cast<Dimension>(longest + VIEWPORT_MARGIN),
                nullptr);
  XtVaSetValues(report_header, XtNwidth, static_cast<Dimension>(longest + HEADER_MARGIN),
                nullptr);
  XtVaSetValues(report_title, XtNwidth, static_cast<Dimension>(longest + TITLE_MARGIN),
                nullptr);
  XawFormDoLayout(report_form, True);
}

void row_commands_set_sensitive(bool sensitive)
{
  for (Widget w : {change_button, center_command, popup_command, buy_command}) {
    XtSetSensitive(w, sensitive);
  }
}

void change_menu_destroy()
{
  if (change_menu) {
    XtDestroyWidget(change_menu);
    change_menu = nullptr;
  }
}

// The city of the list's selected row; none for no selection, the row of
// a report without cities, and a city that has gone.
city *selected_city()
{
  int row = list_current_row(report_list);
  // Right after the window is built rows_shown is 0, so a click on a sizing row yields no city.
  if (row < 0 || row >= rows_shown) {
    return nullptr;
  }
  // The id may outlive the city, or the city may have changed hands since the rows were made, so
  // both are checked at each use.
  city *pcity = city_lookup_id(row_city_ids[row]);
  return pcity && pcity->owner == game.own_player_index ? pcity : nullptr;
}

// ---- Selection and the change menu -------------------------------------------

void change_entry_callback(Widget, XtPointer client_data, XtPointer)
{
  city *pcity = city_lookup_id(change_menu_city_id);
  if (!pcity) {
    return;
  }
  int production = data_int(client_data);
  // Ids from B_LAST upwards are unit types. With B_LAST at 68, production 71 is sent as unit type
  // 3 with the unit flag set, and production 20 as improvement 20.
  bool is_unit = production >= B_LAST;
  city_request_send(pcity->id, PKT_CITY_CHANGE, is_unit ? production - B_LAST : production,
                    is_unit ? 1 : 0);
}

void change_entry_add(int production, const char *text, void *data)
{
  Widget entry = XtCreateManagedWidget(text, smeBSBObjectClass, change_menu, nullptr, 0);
  XtAddCallback(entry, XtNcallback, change_entry_callback, int_data(production));
  (*static_cast<int *>(data))++;
}

void change_menu_build(city *pcity)
{
  change_menu_destroy();
  // An Athena menu button finds its menu by name when it is pressed, and "menu" is the name it
  // looks for by default. Another name here would need the button's menuName resource to match.
  change_menu = XtCreatePopupShell("menu", simpleMenuWidgetClass, change_button, nullptr, 0);
  change_menu_city_id = pcity->id;
  int entries = 0;
  city_change_targets_visit(pcity, change_entry_add, &entries);
  // The caller has just enabled the button along with the others, so this must come after that
  // step to have effect.
  if (entries == 0) {
    XtSetSensitive(change_button, False);
  }
}

void report_list_callback(Widget, XtPointer, XtPointer)
{
  city *pcity = selected_city();
  if (!pcity) {
    // Also reached when the list reports that a row was deselected.
    row_commands_set_sensitive(false);
    return;
  }
  row_commands_set_sensitive(true);
  // The number alone does not tell coinage: a unit type may have the same number as B_COINAGE, so
  // the unit flag is tested first.
  bool coinage = !pcity->is_building_unit && pcity->currently_building == B_COINAGE;
  // Narrows what the line before the coinage test enabled: no purchase twice in a turn as long as
  // did_buy is set, and none for coinage.
  XtSetSensitive(buy_command, !pcity->did_buy && !coinage);
  change_menu_build(pcity);
}

// ---- The buttons ---------------------------------------------------------------

void close_callback(Widget w, XtPointer, XtPointer)
{
  city_report_dialog_destroy(w);
}

void center_callback(Widget, XtPointer, XtPointer)
{
  if (city *pcity = selected_city()) {
    mapcanvas_center_on(pcity->x, pcity->y);
  }
}

void popup_callback(Widget, XtPointer, XtPointer)
{
  city *pcity = selected_city();
  if (!pcity) {
    return;
  }
  if (center_when_popup_city) {
    mapcanvas_center_on(pcity->x, pcity->y);
  }
  city_dialog_open(pcity, 0);
}

// No question: the report buys at once, or says why it cannot.
void buy_callback(Widget, XtPointer, XtPointer)
{
  city *pcity = selected_city();
  if (!pcity) {
    return;
  }
  int price = city_completion_price(pcity);
  int gold = game.own_player->economic.gold;
  // Gold equal to the price is enough: with 80 gold a price of 80 is bought and one of 81 gives
  // the message. Nothing is deducted here; the request is sent and the local figures stay as they
  // are.
  if (gold >= price) {
    city_request_send(pcity->id, PKT_CITY_BUY);
    return;
  }
  char text[512];
  safe_snprintf(text, sizeof(text), "Game: %s costs %d gold and you only have %d gold.",
                city_dialog_production_name(pcity), price, gold);
  output_window_append(text);
}

// With no row selected the server refreshes every city of the player;
// the row of a report without cities, or a city gone, sends nothing.
void refresh_callback(Widget, XtPointer, XtPointer)
{
  int id = 0;
  // selected_city gives none both for no selection and for a row whose city has gone. Testing the
  // row number first keeps the second case from being sent as id 0, which asks for every city.
  if (list_current_row(report_list) != XAW_LIST_NONE) {
    city *pcity = selected_city();
    if (!pcity) {
      return;
    }
    id = pcity->id;
  }
  write_packet_generic_integer(server_connection_if_open(), PKT_CITY_REFRESH, &id);
}

// ---- Column configuration ----------------------------------------------------

void config_ok_callback(Widget, XtPointer, XtPointer)
{
  // The toggles are read before their shell is destroyed. The choice goes into the shared column
  // table, so it also holds for reports opened later.
  for (int i = 0; i < CONFIG_ROWS; i++) {
    city_report_columns[i + 1].show = toggle_is_set(config_toggles[i]) ? 1 : 0;
  }
  XtDestroyWidget(config_shell);
  config_shell = nullptr;
  // A full refresh is needed, as the header and every row depend on the columns shown. With the
  // report closed in the meantime it returns at once and the choice is merely stored.
  city_report_dialog_refresh();
}

void config_build()
{
  // A child of the top-level shell and not of the report, so closing the report does not take this
  // dialog with it.
  config_shell = unwrap_shell_title(
      XtCreatePopupShell("cityconfig", transientShellWidgetClass, toplevel, nullptr, 0));
  shell_forget_on_destroy(config_shell, &config_shell);
  Widget form = XtVaCreateManagedWidget("cityconfigform", formWidgetClass, config_shell, nullptr);
  Widget title = labelled_widget_create("cityconfiglabel", labelWidgetClass, form);
  Widget above = title;
  for (int i = 0; i < CONFIG_ROWS; i++) {
    char text[64];
    // Padded to 32 characters, so that in a fixed-width font the labels are equally wide and the
    // toggles beside them line up.
    safe_snprintf(text, sizeof(text), "%-32s", city_report_columns[i + 1].explanation);
    Widget label = XtVaCreateManagedWidget("cityconfiglabel", labelWidgetClass, form, XtNlabel,
                                           text, XtNfromVert, above, nullptr);
    config_toggles[i] = XtVaCreateManagedWidget("cityconfigtoggle", toggleWidgetClass, form,
                                                XtNfromVert, above, XtNfromHoriz, label, nullptr);
    XtAddCallback(config_toggles[i], XtNcallback, toggle_callback, nullptr);
    // The next label and toggle both hang below this label, which makes the rows stack.
    above = label;
  }
  Widget ok = unwrap_label(XtVaCreateManagedWidget("cityconfigokcommand", commandWidgetClass,
                                                   form, XtNfromVert, above, nullptr));
  XtAddCallback(ok, XtNcallback, config_ok_callback, nullptr);
  XtRealizeWidget(config_shell);
  // Comes after realizing, when the widgets have their final sizes.
  center_widget_horizontally(title);
}

void config_callback(Widget, XtPointer, XtPointer)
{
  if (config_shell) {
    return;
  }
  config_build();
  // The toggles are created unset, so they are brought in line with the table before the dialog
  // appears.
  for (int i = 0; i < CONFIG_ROWS; i++) {
    toggle_show(config_toggles[i], city_report_columns[i + 1].show != 0);
  }
  place_popup_relative(report_shell, config_shell, CONFIG_PERCENT, CONFIG_PERCENT);
  XtPopup(config_shell, XtGrabNone);
}

// ---- Change of production everywhere -------------------------------------------

void chgall_sensitivity_update(chgall_record *d)
{
  d->from_selected = list_current_row(d->from_list);
  d->to_selected = list_current_row(d->to_list);
  // The row numbers are tested before they index the id arrays, since XAW_LIST_NONE is no valid
  // index. Equal ids on both sides would change nothing, so they keep the button off.
  d->may_change = d->from_selected != XAW_LIST_NONE && d->to_selected != XAW_LIST_NONE
                  && d->from_ids[d->from_selected] != d->to_ids[d->to_selected];
  XtSetSensitive(d->change_command, d->may_change ? True : False);
}

void chgall_row_add(const char **names, int *ids, int *count, const char *name, int id)
{
  // Stores the pointer and no copy, so the name must stay valid while the list shows it. Names and
  // ids advance together, which lets a row number index both.
  names[*count] = name;
  ids[*count] = id;
  (*count)++;
}

// What the own cities build on the left, what the player can build now
// on the right.
void chgall_fill(chgall_record *d)
{
  // Cleared on each fill, because the refresh button runs this again on the same record.
  memset(d->unit_types_built, 0, sizeof(d->unit_types_built));
  memset(d->improvements_built, 0, sizeof(d->improvements_built));
  player *own = game.own_player;
  for (city *pcity : genlist_items<city>(&own->cities)) {
    int target = pcity->currently_building;
    if (pcity->is_building_unit) {
      d->unit_types_built[target] = 1;
    } else {
      d->improvements_built[target] = 1;
    }
  }
  d->from_count = 0;
  d->to_count = 0;
  // Walking the flags in id order puts improvements before units, each sorted by id. Three cities
  // building the same thing give one row here.
  for (int id = 0; id < B_LAST; id++) {
    if (d->improvements_built[id]) {
      chgall_row_add(d->from_names, d->from_ids, &d->from_count, impr_types[id].name, id);
    }
  }
  for (int type = 0; type < U_LAST; type++) {
    if (d->unit_types_built[type]) {
      chgall_row_add(d->from_names, d->from_ids, &d->from_count, unit_types[type].name,
                     B_LAST + type);
    }
  }
  for (int id = 0; id < B_LAST; id++) {
    if (player_impr_buildable_now(own, id)) {
      chgall_row_add(d->to_names, d->to_ids, &d->to_count, impr_types[id].name, id);
    }
  }
  // Runs over the unit types the game has, while the flags above are scanned over the whole array.
  for (int type = 0; type < game.num_unit_types; type++) {
    if (player_unit_buildable_now(own, type)) {
      chgall_row_add(d->to_names, d->to_ids, &d->to_count, unit_types[type].name,
                     B_LAST + type);
    }
  }
  // Ended by a null: a list handed no rows counts them, and shows none.
  d->from_names[d->from_count] = nullptr;
  d->to_names[d->to_count] = nullptr;
  XawListChange(d->from_list, d->from_names, d->from_count, 0, True);
  XawListChange(d->to_list, d->to_names, d->to_count, 0, True);
  // The new rows have dropped both selections, so the change button goes off until a row is chosen
  // on each side.
  chgall_sensitivity_update(d);
}

chgall_record *chgall_of(XtPointer client_data)
{
  return static_cast<chgall_record *>(client_data);
}

void chgall_list_callback(Widget, XtPointer client_data, XtPointer)
{
  chgall_sensitivity_update(chgall_of(client_data));
}

void chgall_refresh_callback(Widget, XtPointer client_data, XtPointer)
{
  chgall_fill(chgall_of(client_data));
}

void chgall_cancel_callback(Widget, XtPointer client_data, XtPointer)
{
  // The record is freed by the shell's destroy callback, so it is not freed here.
  XtDestroyWidget(chgall_of(client_data)->shell);
}

void chgall_change_callback(Widget, XtPointer client_data, XtPointer)
{
  chgall_record *d = chgall_of(client_data);
  // Worked out again at the moment of use, because the row numbers in the record are about to
  // index the name and id arrays.
  chgall_sensitivity_update(d);
  if (!d->may_change) {
    return;
  }
  char text[512];
  safe_snprintf(text, sizeof(text), "Game: Changing production of every %s into %s.",
                d->from_names[d->from_selected], d->to_names[d->to_selected]);
  output_window_append(text);
  client_change_all(d->from_ids[d->from_selected], d->to_ids[d->to_selected]);
  // Comes last, since destroying the shell leads to the record being freed; d must not be used
  // after it.
  XtDestroyWidget(d->shell);
}

void chgall_destroy_callback(Widget, XtPointer client_data, XtPointer)
{
  chgall_record *d = chgall_of(client_data);
  // The pointer is cleared only if it still means this dialog, so the end of an old shell cannot
  // make a newer dialog forgotten.
  if (chgall == d) {
    chgall = nullptr;
  }
  free(d);
}

// The keys of the dialog's form: a click on its button of that name.
void chgall_button_key(Widget w, const char *button)
{
  // The lookup starts at the widget the key arrived at, so the action has to be bound on the form
  // that holds the buttons. Where no button of that name is found the key does nothing.
  if (Widget target = XtNameToWidget(w, button)) {
    simulate_button_click(target);
  }
}

void chgall_accept_action(Widget w, XEvent *, String *, Cardinal *)
{
  chgall_button_key(w, "chgallchangecommand");
}

void chgall_cancel_action(Widget w, XEvent *, String *, Cardinal *)
{
  chgall_button_key(w, "chgallcancelcommand");
}

// Translation tables refer to the actions by these strings, so a new name here has to be matched
// there.
XtActionsRec chgall_actions[] = {
    {"key-dialog-chgall-accept", chgall_accept_action},
    {"key-dialog-chgall-cancel", chgall_cancel_action},
};

Widget chgall_list_create(const char *viewport_name, const char *list_name, Widget form,
                          chgall_record *d)
{
  Widget viewport = XtVaCreateManagedWidget(viewport_name, viewportWidgetClass, form, nullptr);
  Widget list = XtVaCreateManagedWidget(list_name, listWidgetClass, viewport, nullptr);
  XtAddCallback(list, XtNcallback, chgall_list_callback, d);
  // The list is what callers keep; its viewport is reached again through XtParent when the scroll
  // bars are forced on.
  return list;
}

Widget chgall_command_create(const char *name, Widget form, XtCallbackProc callback,
                             chgall_record *d)
{
  Widget w = labelled_widget_create(name, commandWidgetClass, form);
  XtAddCallback(w, XtNcallback, callback, d);
  return w;
}

void chgall_dialog_open(Widget parent)
{
  // Actions belong to the application context and not to the dialog, so they are added once for
  // the whole run.
  if (!chgall_actions_added) {
    XtAppAddActions(app_context, chgall_actions, XtNumber(chgall_actions));
    chgall_actions_added = 1;
  }
  // One dialog at a time: a second request raises the open one and leaves its selections alone.
  if (chgall) {
    XRaiseWindow(display, XtWindow(chgall->shell));
    return;
  }
  auto *d = static_cast<chgall_record *>(QEL_CALLOC(1, sizeof(chgall_record)));
  d->shell = unwrap_shell_title(
      XtCreatePopupShell("chgalldialog", transientShellWidgetClass, parent, nullptr, 0));
  chgall = d;
  // From here on the record belongs to the shell. Whatever destroys the shell, including the end
  // of its parent, frees the record through this callback.
  XtAddCallback(d->shell, XtNdestroyCallback, chgall_destroy_callback, d);
  Widget form = XtVaCreateManagedWidget("chgallform", formWidgetClass, d->shell, nullptr);
  unwrap_label_keep_width(XtVaCreateManagedWidget("chgallfrlabel", labelWidgetClass, form, nullptr));
  unwrap_label_keep_width(XtVaCreateManagedWidget("chgalltolabel", labelWidgetClass, form, nullptr));
  d->from_list = chgall_list_create("chgallfrviewport", "chgallfrlist", form, d);
  d->to_list = chgall_list_create("chgalltoviewport", "chgalltolist", form, d);
  d->change_command = chgall_command_create("chgallchangecommand", form, chgall_change_callback, d);
  d->refresh_command =
      chgall_command_create("chgallrefreshcommand", form, chgall_refresh_callback, d);
  d->cancel_command = chgall_command_create("chgallcancelcommand", form, chgall_cancel_callback, d);
  // Needs both lists and the change button to exist, as it ends by setting the button's state.
  // Filling before the shell is realized lets the lists take their first size from real rows.
  chgall_fill(d);
  XtRealizeWidget(d->shell);
  place_popup_relative(parent, d->shell, CHGALL_PERCENT, CHGALL_PERCENT);
  XtPopup(d->shell, XtGrabNone);
  XtVaSetValues(XtParent(d->from_list), XtNforceBars, True, nullptr);
  XtVaSetValues(XtParent(d->to_list), XtNforceBars, True, nullptr);
}

void chgall_callback(Widget, XtPointer, XtPointer)
{
  // The report's form is the parent, which is why this dialog closes with the report.
  chgall_dialog_open(report_form);
}

// ---- The report window ---------------------------------------------------------

Widget report_command_create(const char *name, WidgetClass widget_class, XtCallbackProc callback)
{
  Widget w = labelled_widget_create(name, widget_class, report_form);
  // The change button passes no callback: it is a menu button and pops up its menu by itself.
  if (callback) {
    XtAddCallback(w, XtNcallback, callback, nullptr);
  }
  return w;
}

void report_build(int modal)
{
  report_shell = unwrap_shell_title(XtCreatePopupShell(
      "reportcitypopup", modal ? transientShellWidgetClass : topLevelShellWidgetClass, toplevel,
      nullptr, 0));
  shell_forget_on_destroy(report_shell, &report_shell);
  report_form = XtVaCreateManagedWidget("reportcityform", formWidgetClass, report_shell, nullptr);
  report_title = XtVaCreateManagedWidget("reportcitylabel", labelWidgetClass, report_form, nullptr);
  title_set();
  header_build();
  report_header = XtVaCreateManagedWidget("reportcitylistlabel", labelWidgetClass, report_form,
                                          XtNlabel, city_report_header, nullptr);
  report_viewport =
      XtVaCreateManagedWidget("reportcityviewport", viewportWidgetClass, report_form, nullptr);
  report_list = XtVaCreateManagedWidget("reportcitylist", listWidgetClass, report_viewport,
                                        XtNlist, sizing_rows, nullptr);
  // The texts and ids of an earlier report are still allocated; a count of 0 keeps them from being
  // taken for rows of this one until the refresh.
  rows_shown = 0;
  change_menu = nullptr;
  XtAddCallback(report_list, XtNcallback, report_list_callback, nullptr);

  report_command_create("reportcityclosecommand", commandWidgetClass, close_callback);
  center_command = report_command_create("reportcitycentercommand", commandWidgetClass,
                                         center_callback);
  popup_command =
      report_command_create("reportcitypopupcommand", commandWidgetClass, popup_callback);
  buy_command = report_command_create("reportcitybuycommand", commandWidgetClass, buy_callback);
  change_button =
      report_command_create("reportcitychangemenubutton", menuButtonWidgetClass, nullptr);
  report_command_create("reportcitychgallcommand", commandWidgetClass, chgall_callback);
  report_command_create("reportcityrefreshcommand", commandWidgetClass, refresh_callback);
  report_command_create("reportcityconfigcommand", commandWidgetClass, config_callback);
  row_commands_set_sensitive(false);

  XtRealizeWidget(report_shell);
  // The window manager's close message is handled for the independent window alone. It needs the
  // shell's window, which exists only once the shell is realized.
  if (!modal) {
    XSetWMProtocols(display, XtWindow(report_shell), &wm_delete_window, 1);
    // Parsed once: the toolkit keeps every table it parses.
    static XtTranslations close_message =
        XtParseTranslationTable("<Message>WM_PROTOCOLS: msg-close-city-report()");
    XtOverrideTranslations(report_shell, close_message);
  }
  // If report updates are being delayed this returns at once, and the sizing rows stay up with the
  // row buttons off.
  city_report_dialog_refresh();
}

int row_of_city(const city *pcity)
{
  for (int i = 0; i < rows_shown; i++) {
    if (row_city_ids[i] == pcity->id) {
      return i;
    }
  }
  return -1;
}

}  // namespace

void city_report_dialog_open(int modal)
{
  // An open report is left as it is, even if it was opened with the other modality.
  if (report_shell) {
    return;
  }
  // Remembered for the closing, which must enable the main form again exactly when it was disabled
  // here.
  report_modal = modal;
  if (modal) {
    XtSetSensitive(main_form, False);
  }
  report_build(modal);
  place_popup_relative(toplevel, report_shell, REPORT_PERCENT, REPORT_PERCENT);
  XtPopup(report_shell, XtGrabNone);
  XtVaSetValues(report_viewport, XtNforceBars, True, nullptr);
}

void city_report_dialog_refresh()
{
  if (report_updates_delayed() || !report_shell) {
    return;
  }
  city_report_changes.full_refreshes++;
  player *own = game.own_player;
  int count = own ? city_list_count(&own->cities) : 0;
  rows_grow(count);
  title_set();
  header_build();
  label_text_set(report_header, city_report_header);
  // The menu belongs to a selection that the new rows will drop, so it goes before they are handed
  // over.
  change_menu_destroy();

  sorted_cities.clear();
  if (own) {
    for (city *pcity : genlist_items<city>(&own->cities)) {
      sorted_cities.push_back(pcity);
    }
  }
  if (!sorted_cities.empty()) {
    // Sorts pointers to the cities; texts are made afterwards in this order, so row i, its id and
    // its text belong together.
    qsort(sorted_cities.data(), sorted_cities.size(), sizeof(city *), city_compare_by_name);
  }
  for (int i = 0; i < count; i++) {
    row_city_ids[i] = sorted_cities[static_cast<size_t>(i)]->id;
    row_build(sorted_cities[static_cast<size_t>(i)], row_texts[i]);
  }
  rows_shown = count;
  // The list always gets at least one row, and slot 0 exists even for a count of 0 thanks to
  // rows_grow. Without this row the window would have no width to go by.
  if (count == 0) {
    safe_strlcpy(row_texts[0], NO_CITY_ROW, ROW_SIZE);
    row_city_ids[0] = 0;
    rows_shown = 1;
  }
  list_rows_hand(True);
  // With the selection dropped, the row buttons wait for the next click on a row.
  row_commands_set_sensitive(false);
}

void city_report_dialog_refresh_city(city *pcity)
{
  if (report_updates_delayed() || !report_shell) {
    return;
  }
  int row = row_of_city(pcity);
  size_t compared = strlen(pcity->name);
  compared = compared < NAME_COMPARED_MAX ? compared : NAME_COMPARED_MAX;
  // A city that has no row yet, or whose row starts with another name, may belong elsewhere in the
  // sorted list, so everything is built again. Of "Constantinople II" just the first 14
  // characters, "Constantinople", are compared. The test needs the row to begin with the name,
  // without blanks before it.
  if (row < 0 || strncmp(row_texts[row], pcity->name, compared) != 0) {
    city_report_dialog_refresh();
    return;
  }
  char text[ROW_SIZE];
  row_build(pcity, text);
  // An identical text is not handed over again, which spares a redraw and keeps the player's
  // selection.
  if (strcmp(text, row_texts[row]) == 0) {
    city_report_changes.rows_unchanged++;
    return;
  }
  // Written into the same buffer the list already points at; the list still has to be told, so
  // that it measures and draws the row anew.
  safe_strlcpy(row_texts[row], text, ROW_SIZE);
  list_rows_hand(False);
  city_report_changes.rows_replaced++;
}

void city_report_dialog_destroy(Widget)
{
  if (!report_shell) {
    return;
  }
  if (report_modal) {
    XtSetSensitive(main_form, True);
  }
  // The change menu and the change-all dialog go with the report.
  Widget shell = report_shell;
  // Both variables are cleared before the shell is destroyed, so a refresh or a second close
  // arriving during the destruction finds the report closed and returns.
  report_shell = nullptr;
  change_menu = nullptr;
  XtDestroyWidget(shell);
}
