/*
 * Puts questions to the player in popup dialogs and turns the answers into requests to the server.
 * An open function stores the ids the question is about and builds the shell; the button's
 * callback looks the ids up again, sends its packet and takes the dialog down. The government,
 * pillage and connect questions share the button_list helpers and hold back the whole main window,
 * whereas the unit selection holds back only main_form and has its own closing. The file-level
 * shells tell whether a dialog is up, so they must be cleared whenever one goes. A click on a rate
 * icon sends its request without a dialog.
 */
#include "dialogs.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>

#include <cstdint>

#include "city.h"
#include "clinet.h"
#include "control.h"
#include "game.h"
#include "government.h"
#include "graphics.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "map.h"
#include "mapview.h"
#include "notifydlg.h"
#include "orders.h"
#include "packets.h"
#include "packets_request.h"
#include "player.h"
#include "qelclient.h"
#include "support.h"
#include "tilespec.h"
#include "unit.h"
#include "unittype.h"

namespace {

// The button lists show at a tenth across the main window, at its top.
constexpr int BUTTON_LIST_X_PERCENT = 10;
constexpr int BUTTON_LIST_Y_PERCENT = 0;
constexpr int UNIT_SELECT_X_PERCENT = 15;
constexpr int UNIT_SELECT_Y_PERCENT = 10;
constexpr int UNIT_SELECT_SLOTS = 100;

// The detour through intptr_t matches the pointer's width, and data_int undoes it, so indices and
// bit masks travel as client data with no storage to free.
XtPointer int_data(int value)
{
  return reinterpret_cast<XtPointer>(static_cast<intptr_t>(value));
}

int data_int(XtPointer data)
{
  return static_cast<int>(reinterpret_cast<intptr_t>(data));
}

// A question with one button per choice, each under the one before. The
// shell is the dialog's global while it is up, so that no second copy
// opens; the main window waits until a button takes it down with
// message_dialog_destroy.
struct button_list {
  Widget shell;
  Widget form;
  Widget last;  // the widget the next button goes under
};

// Starts with the label as the last widget, so the first button_list_add goes under it. Nothing
// shows until the caller has added its buttons and calls button_list_popup.
button_list button_list_open(const char *shell_name, Widget *global)
{
  XtSetSensitive(toplevel, False);
  Widget shell = XtCreatePopupShell(shell_name, transientShellWidgetClass, toplevel, nullptr, 0);
  unwrap_shell_title(shell);
  *global = shell;
  shell_forget_on_destroy(shell, global);
  Widget form = XtVaCreateManagedWidget("form", formWidgetClass, shell, nullptr);
  Widget label = labelled_widget_create("dlabel", labelWidgetClass, form);
  return {shell, form, label};
}

// A choice labelled with a text of the game (never a format, never
// unwrapped).
Widget button_list_add(button_list &list, const char *label, XtCallbackProc callback, int data)
{
  Widget w = XtVaCreateManagedWidget("button", commandWidgetClass, list.form, XtNlabel, label,
                                     XtNfromVert, list.last, nullptr);
  XtAddCallback(w, XtNcallback, callback, int_data(data));
  list.last = w;
  return w;
}

// The last button, labelled by the resources, with client data 0.
void button_list_finish(button_list &list, XtCallbackProc close_callback)
{
  Widget close = XtVaCreateManagedWidget("closebutton", commandWidgetClass, list.form,
                                         XtNfromVert, list.last, nullptr);
  unwrap_label(close);
  // The pillage and connect dialogs use one callback for choices and closing, and it knows the
  // close button by this 0, so no choice may carry 0.
  XtAddCallback(close, XtNcallback, close_callback, int_data(0));
}

void button_list_popup(const button_list &list)
{
  place_popup_relative(toplevel, list.shell, BUTTON_LIST_X_PERCENT, BUTTON_LIST_Y_PERCENT);
  XtPopup(list.shell, XtGrabNone);
}

// Each dialog up, else none.
Widget government_shell = nullptr;
Widget pillage_shell = nullptr;
Widget connect_shell = nullptr;
Widget caravan_shell = nullptr;
Widget unit_select_shell = nullptr;

// Ids are kept rather than pointers, because the unit can vanish while the question is up; the
// callbacks then find none and send nothing.
int pillage_unit_id = 0;
int connect_unit_id = 0;
int connect_x = 0;
int connect_y = 0;

int caravan_unit_id = 0;
int caravan_city_id = 0;

// The count, ids and buttons share one slot index. They are left alone when the dialog closes, so
// a callback can still read them afterwards.
int unit_select_count = 0;
int unit_select_ids[UNIT_SELECT_SLOTS];
Widget unit_select_buttons[UNIT_SELECT_SLOTS];

void player_request_send(player_request_packet &request, int type)
{
  write_packet_player_request(server_connection_if_open(), &request, type);
}

void government_callback(Widget w, XtPointer data, XtPointer)
{
  player_request_packet request = {};
  request.government = data_int(data);
  player_request_send(request, PKT_PLAYER_GOVERNMENT);
  message_dialog_destroy(w);
  government_shell = nullptr;
}

void revolution_yes_callback(Widget w, XtPointer, XtPointer)
{
  player_request_packet request = {};
  player_request_send(request, PKT_PLAYER_REVOLUTION);
  message_dialog_destroy(w);
}

void dialog_close_callback(Widget w, XtPointer, XtPointer)
{
  message_dialog_destroy(w);
}

void pillage_callback(Widget w, XtPointer data, XtPointer)
{
  int what = data_int(data);
  if (pillage_shell && what != 0) {
    if (unit *punit = unit_lookup_id(pillage_unit_id)) {
      request_unit_activity_targeted(punit, ACTIVITY_PILLAGE, what);
    }
  }
  message_dialog_destroy(w);
  pillage_shell = nullptr;
}

void connect_callback(Widget w, XtPointer data, XtPointer)
{
  int activity = data_int(data);
  if (connect_shell) {
    if (unit *punit = unit_lookup_id(connect_unit_id)) {
      if (activity != 0) {
        unit_connect_packet request = {activity, connect_unit_id, connect_x, connect_y};
        write_packet_unit_connect(server_connection_if_open(), &request);
      } else {
        // Cancel also takes back the connect mode's cursor.
        unit_info_label_refresh(punit);
      }
    }
  }
  message_dialog_destroy(w);
  connect_shell = nullptr;
}

// Unit selection: the columns grow with the stack, up to five.
int unit_select_columns(int units)
{
  // Each limit is 5 times the square of the columns (5, 20, 45, 80), so the rows there are 5, 10,
  // 15 and 20; the cap of 100 units gives 5 columns of 20.
  if (units <= 5) {
    return 1;
  }
  if (units <= 20) {
    return 2;
  }
  if (units <= 45) {
    return 3;
  }
  return units <= 80 ? 4 : 5;
}

// Takes the dialog down; the ids stay for the caller.
void unit_select_close()
{
  // Runs even when no dialog is up, as on a first open; unit_select_dialog_open turns main_form
  // off again right after.
  XtSetSensitive(main_form, True);
  if (unit_select_shell) {
    XtDestroyWidget(unit_select_shell);
    unit_select_shell = nullptr;
  }
}

void unit_ready(int id)
{
  // Looked up among the player's own units, so one lost since the dialog opened is passed over.
  if (unit *punit = player_unit_by_id(game.own_player, id)) {
    request_unit_activity(punit, ACTIVITY_IDLE);
    unit_focus_set(punit);
  }
}

void unit_select_callback(Widget w, XtPointer, XtPointer)
{
  // The Close button shares this callback but is not in the array, so it leaves -1 and the dialog
  // just goes.
  int pressed = -1;
  for (int i = 0; i < unit_select_count; i++) {
    if (unit_select_buttons[i] == w) {
      pressed = i;
    }
  }
  unit_select_close();
  if (pressed >= 0) {
    unit_ready(unit_select_ids[pressed]);
  }
}

void unit_select_all_callback(Widget, XtPointer, XtPointer)
{
  unit_select_close();
  // Slot order decides the focus: the last unit still owned is the last one given to
  // unit_focus_set.
  for (int i = 0; i < unit_select_count; i++) {
    unit_ready(unit_select_ids[i]);
  }
}

// The unit's picture on a tile of its own, owned by its button.
Pixmap unit_select_picture(unit *punit, Pixel background)
{
  Pixmap picture = XCreatePixmap(display, root_window, normal_tile_width, normal_tile_height,
                                 display_depth);
  // A new pixmap has undefined contents, so with flags_are_transparent the given background is
  // painted before the unit is drawn over it.
  if (flags_are_transparent) {
    XSetForeground(display, fill_bg_gc, background);
    XFillRectangle(display, picture, fill_bg_gc, 0, 0, normal_tile_width, normal_tile_height);
  }
  draw_unit_pixmap(punit, picture, 0, 0);
  return picture;
}

void unit_select_row_add(unit *punit, int slot, Widget column, Widget above, Pixel background)
{
  unit_select_ids[slot] = punit->id;
  // A home that is not one of the player's own cities leaves the brackets in the text empty.
  const city *home = player_city_by_id(game.own_player, punit->homecity);
  char text[512];
  safe_snprintf(text, sizeof(text), "%s(%s)\n%s", unit_type_at(punit->type)->name,
                home ? home->name : "", unit_activity_text(punit));
  Widget button = XtVaCreateManagedWidget(
      "unitselectcommands", commandWidgetClass, column, XtNbitmap,
      unit_select_picture(punit, background), XtNfromVert, above, XtNsensitive,
      unit_activity_allowed(punit, ACTIVITY_IDLE) ? True : False, nullptr);
  XtVaCreateManagedWidget("unitselectlabels", labelWidgetClass, column, XtNlabel, text,
                          XtNfromHoriz, button, XtNfromVert, above, nullptr);
  // The label widget does not free a bitmap it was given; without this callback the pixmap would
  // stay on the X server after the dialog closes.
  XtAddCallback(button, XtNdestroyCallback, unit_select_destroy_callback, nullptr);
  XtAddCallback(button, XtNcallback, unit_select_callback, nullptr);
  unit_select_buttons[slot] = button;
}

void caravan_request_send(Widget w, int type)
{
  unit *caravan = unit_lookup_id(caravan_unit_id);
  // Either can be gone by the time of the answer; then nothing is sent, but the dialog still comes
  // down.
  if (caravan && city_lookup_id(caravan_city_id)) {
    unit_request_packet request = {};
    request.unit_id = caravan_unit_id;
    request.city_id = caravan_city_id;
    write_packet_unit_request(server_connection_if_open(), &request, type);
  }
  message_dialog_destroy(w);
}

// Every answer shows the next caravan that waits.
void caravan_done()
{
  // Cleared before the next arrival is handled: caravan_dialog_shown answers from this global and
  // caravan_dialog_open stores the next shell in it, so clearing afterwards would lose that shell.
  caravan_shell = nullptr;
  caravan_arrivals_process(nullptr);
}

void caravan_trade_callback(Widget w, XtPointer, XtPointer)
{
  caravan_request_send(w, PKT_UNIT_ESTABLISH_TRADE);
  caravan_done();
}

void caravan_wonder_callback(Widget w, XtPointer, XtPointer)
{
  caravan_request_send(w, PKT_UNIT_HELP_BUILD_WONDER);
  caravan_done();
}

void caravan_keep_moving_callback(Widget w, XtPointer, XtPointer)
{
  message_dialog_destroy(w);
  caravan_done();
}

// The ten icons stand for 10% slots in the order luxury, science, tax:
// the clicked slot's rate gives 10 to the next rate of that order.
void rates_shift(int icon, int *tax, int *luxury, int *science)
{
  // With luxury 20, science 50 and tax 30, icon 1 is slot 10 and gives luxury 10, science 60; icon
  // 4 is slot 40 and gives science 40, tax 40; icon 8 is slot 80 and gives tax 20, luxury 30. The
  // sum stays the same in each case.
  int slot = 10 * icon;
  if (slot < *luxury) {
    *luxury -= 10;
    *science += 10;
  } else if (slot < *luxury + *science) {
    *science -= 10;
    *tax += 10;
  } else {
    *tax -= 10;
    *luxury += 10;
  }
}

}  // namespace

void rates_icon_callback(Widget, XtPointer client_data, XtPointer)
{
  if (client_state_get() != CLIENT_GAME_RUNNING_STATE || !game.own_player) {
    return;
  }
  const player_economic &economic = game.own_player->economic;
  player_request_packet request = {};
  request.tax = economic.tax;
  request.luxury = economic.luxury;
  request.science = economic.science;
  // Only the copies in the request are shifted; the player's own economic is not changed here.
  rates_shift(data_int(client_data), &request.tax, &request.luxury, &request.science);
  player_request_send(request, PKT_PLAYER_RATES);
}

void government_dialog_open()
{
  if (government_shell || !game.own_player) {
    return;
  }
  button_list list = button_list_open("governmentdialog", &government_shell);
  for (int g = 0; g < game.government_count; g++) {
    if (g == game.anarchy_government) {
      continue;
    }
    Widget w = button_list_add(list, governments[g].name, government_callback, g);
    // A government the player may not adopt is still listed, but cannot be pressed; only anarchy
    // is left out.
    XtSetSensitive(w, player_may_adopt_government(game.own_player, g) ? True : False);
  }
  button_list_popup(list);
}

void revolution_dialog_open()
{
  message_dialog_open(toplevel, "revolutiondialog", "You say you wanna revolution?",
                      {{revolution_yes_callback, nullptr, 0}, {dialog_close_callback, nullptr, 0}});
}

void pillage_dialog_open(unit *punit, int avail)
{
  if (pillage_shell) {
    return;
  }
  pillage_unit_id = punit->id;
  button_list list = button_list_open("pillagedialog", &pillage_shell);
  while (avail != 0) {
    int what = pillage_target_preferred(avail);
    if (what == 0) {
      break;  // nothing left that may be pillaged
    }
    button_list_add(list, infrastructure_text(what), pillage_callback, what);
    // Clearing the prerequisites too keeps them from being offered beside the target that needs
    // them: with avail 6, a preferred 4 whose prerequisite is 2 leaves 0 and a single button.
    // Clearing the target itself is what makes the loop end.
    avail &= ~(what | infrastructure_prerequisites(what));
  }
  button_list_finish(list, pillage_callback);
  button_list_popup(list);
}

void unit_connect_dialog_open(unit *punit, int map_x, int map_y)
{
  if (connect_shell) {
    return;
  }
  // Stored only after the check above, so a request made while the dialog is up cannot turn its
  // answer to another unit or tile.
  connect_unit_id = punit->id;
  connect_x = map_x;
  connect_y = map_y;
  button_list list = button_list_open("unitconnectdialog", &connect_shell);
  for (int activity = ACTIVITY_IDLE + 1; activity < ACTIVITY_LAST; activity++) {
    if (unit_may_connect(punit, activity)) {
      button_list_add(list, activity_name_text(activity), connect_callback, activity);
    }
  }
  button_list_finish(list, connect_callback);
  button_list_popup(list);
}

void unit_select_dialog_open(tile *ptile)
{
  // One dialog: a second request replaces the first.
  unit_select_close();
  XtSetSensitive(main_form, False);
  unit_select_shell = XtCreatePopupShell("unitselectdialogshell", transientShellWidgetClass,
                                         toplevel, nullptr, 0);
  unwrap_shell_title(unit_select_shell);
  shell_forget_on_destroy(unit_select_shell, &unit_select_shell);
  Widget form = XtVaCreateManagedWidget("unitselectform", formWidgetClass, unit_select_shell,
                                        nullptr);
  Pixel background = 0;
  XtVaGetValues(form, XtNbackground, &background, nullptr);

  // The first hundred units of the tile.
  int count = unit_list_count(&ptile->units);
  if (count > UNIT_SELECT_SLOTS) {
    count = UNIT_SELECT_SLOTS;
  }
  int columns = unit_select_columns(count);
  // Rounded up, so the columns always hold the count: 23 units in 3 columns give (23 + 2) / 3 = 8
  // rows, filled 8, 8 and 7. An empty tile gives 0 rows, but then the loop body, which divides by
  // rows, does not run.
  int rows = (count + columns - 1) / columns;
  Widget first_column = nullptr;
  Widget column = nullptr;
  Widget above = nullptr;
  int slot = 0;
  for (unit *punit : genlist_items<unit>(&ptile->units)) {
    if (slot == count) {
      break;
    }
    if (slot % rows == 0) {
      // The old column is passed as the left neighbour before the new one is stored; the none of
      // the first round puts that column at the left edge.
      column = XtVaCreateManagedWidget("column", formWidgetClass, form, XtNfromHoriz, column,
                                       nullptr);
      if (!first_column) {
        first_column = column;
      }
      above = nullptr;
    }
    unit_select_row_add(punit, slot, column, above, background);
    above = unit_select_buttons[slot];
    slot++;
  }
  unit_select_count = count;

  Widget close = labelled_widget_create("unitselectclosecommand", commandWidgetClass, form);
  Widget all = labelled_widget_create("unitselectallcommand", commandWidgetClass, form);
  // Units fill the first column before the others, so it has at least as many rows as any of them,
  // and the two buttons hang under it.
  XtVaSetValues(close, XtNfromVert, first_column, nullptr);
  XtVaSetValues(all, XtNfromVert, first_column, XtNfromHoriz, close, nullptr);
  XtAddCallback(close, XtNcallback, unit_select_callback, nullptr);
  XtAddCallback(all, XtNcallback, unit_select_all_callback, nullptr);
  place_popup_relative(toplevel, unit_select_shell, UNIT_SELECT_X_PERCENT,
                       UNIT_SELECT_Y_PERCENT);
  XtPopup(unit_select_shell, XtGrabNone);
}

void unit_select_destroy_callback(Widget w, XtPointer, XtPointer)
{
  // Destroy callbacks run while the widget's resources can still be read, so the picture is
  // fetched from the button itself.
  Pixmap picture = None;
  XtVaGetValues(w, XtNbitmap, &picture, nullptr);
  if (picture != None) {
    XFreePixmap(display, picture);
  }
}

int caravan_dialog_shown()
{
  return caravan_shell != nullptr;
}

void caravan_dialog_open(unit *caravan, city *home, city *destination)
{
  char text[128];
  safe_snprintf(text, sizeof(text), "Your caravan from %s reaches the city of %s.\nWhat now?",
                home ? home->name : "", destination->name);
  caravan_unit_id = caravan->id;
  caravan_city_id = destination->id;
  caravan_shell = message_dialog_open(toplevel, "caravandialog", text,
                                      {{caravan_trade_callback, nullptr, 0},
                                       {caravan_wonder_callback, nullptr, 0},
                                       {caravan_keep_moving_callback, nullptr, 0}});
  shell_forget_on_destroy(caravan_shell, &caravan_shell);
  // The buttons are found by names numbered in the order of the callbacks above, 0 for trade and 1
  // for the wonder, so a change of that order must be made here too. Without a home city the trade
  // button is off and trade_route_allowed is not called.
  XtSetSensitive(XtNameToWidget(caravan_shell, "*button0"),
                 home && trade_route_allowed(home, destination) ? True : False);
  XtSetSensitive(XtNameToWidget(caravan_shell, "*button1"),
                 unit_may_help_wonder(caravan, destination) ? True : False);
}
