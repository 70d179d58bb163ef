// The city dialog's command buttons and the small windows they open:
// buying, selling, the change of production, the worklist's commit,
// renaming, the trade routes, waking the units, the unit list and the
// city options. Every command sends its request and waits: the dialog
// changes only with the server's new city information.
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/List.h>
#include <X11/Xaw/Toggle.h>
#include <X11/Xaw/Viewport.h>

#include <cstdint>
#include <cstring>

#include "city.h"
#include "citydlg.h"
#include "orders.h"
#include "citydlg_record.h"
#include "climisc.h"
#include "clinet.h"
#include "control.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "inputdlg.h"
#include "helpdlg.h"
#include "improvement.h"
#include "map.h"
#include "notifydlg.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "player.h"
#include "support.h"
#include "unit.h"
#include "unittype.h"
#include "wldlg.h"
#include "worklist.h"

namespace {

// Turns clicks on the city dialog's buttons into request packets for the server.
// city_dialog_commands_connect hooks each button to its handler with the dialog's record as client
// data, and the handlers look the city up again through that record, since a popup may still be
// open when the city can no longer be found. Handlers that need an answer first open a popup, and
// the popup's own callbacks send the request and close it. Choices that must survive between the
// two steps stay in the record, such as the improvement to sell or the rows of the change list.
// The city options popup is the exception: it keeps its state in file variables and remembers its
// city by id.
constexpr int POPUP_TEXT_SIZE = 512;

void city_request_send(const city_request_packet &request, int type)
{
  write_packet_city_request(server_connection_if_open(), &request, type);
}

city_request_packet city_request_for(int city_id)
{
  // Zeroed first, so the fields a command does not fill in go out as zeros and not as stack
  // contents.
  city_request_packet request = {};
  request.city_id = city_id;
  return request;
}

// Valid only for callbacks registered with a citydlg_record as their client data;
// popup_close_callback and the city options callbacks get a null pointer and must not use it.
citydlg_record *record_of(XtPointer client_data)
{
  return static_cast<citydlg_record *>(client_data);
}

void popup_close_callback(Widget w, XtPointer, XtPointer)
{
  message_dialog_destroy(w);
}

// ---- Buy and sell ----------------------------------------------------------

void buy_yes_callback(Widget w, XtPointer client_data, XtPointer)
{
  // The city is looked up again because the question may have stood open for a while. If it is
  // gone, nothing is sent and the popup just closes.
  if (city_dialog_city(record_of(client_data))) {
    city_request_send(city_request_for(record_of(client_data)->city_id), PKT_CITY_BUY);
  }
  message_dialog_destroy(w);
}

void buy_callback(Widget, XtPointer client_data, XtPointer)
{
  citydlg_record *d = record_of(client_data);
  city *pcity = city_dialog_city(d);
  if (!pcity || !game.own_player) {
    return;
  }
  // Name, price and gold are those of the moment of the click. The request sent on Yes carries
  // only the city id, so the price shown in the question is not part of it.
  const char *name = city_dialog_production_name(pcity);
  int price = city_completion_price(pcity);
  int gold = game.own_player->economic.gold;
  char text[POPUP_TEXT_SIZE];
  // Gold equal to the price is enough: with 80 gold and a price of 80 the question opens, with 79
  // only the notice with its single close button.
  if (gold >= price) {
    safe_snprintf(text, sizeof(text), "Buy %s for %d gold?\nTreasury contains %d gold.", name,
                  price, gold);
    message_dialog_open(d->shell, "buydialog", text,
                        {{buy_yes_callback, d, 0}, {popup_close_callback, nullptr, 0}});
  } else {
    safe_snprintf(text, sizeof(text), "%s costs %d gold.\nTreasury contains %d gold.", name,
                  price, gold);
    message_dialog_open(d->shell, "buynodialog", text, {{popup_close_callback, nullptr, 0}});
  }
}

void sell_yes_callback(Widget w, XtPointer client_data, XtPointer)
{
  citydlg_record *d = record_of(client_data);
  if (city_dialog_city(d)) {
    city_request_packet request = city_request_for(d->city_id);
    // Takes the improvement stored when the question was opened, not the list's present selection,
    // which may have moved since.
    request.build_id = d->sell_id;
    city_request_send(request, PKT_CITY_SELL);
  }
  message_dialog_destroy(w);
}

// Opens the question for the selected improvement. Without a city or a selected row it does
// nothing, and it does the same for a row that maps to no improvement (B_LAST) or to a wonder.
void sell_callback(Widget, XtPointer client_data, XtPointer)
{
  citydlg_record *d = record_of(client_data);
  city *pcity = city_dialog_city(d);
  int row = list_current_row(d->improvement_list);
  if (!pcity || row == XAW_LIST_NONE) {
    return;
  }
  int id = city_improvement_of_row(pcity, row);
  if (id == B_LAST || impr_is_wonder(id)) {
    return;
  }
  // Stored before the popup opens, because sell_yes_callback gets only the record and reads the id
  // from there.
  d->sell_id = id;
  char text[POPUP_TEXT_SIZE];
  safe_snprintf(text, sizeof(text), "Sell %s for %d gold?", impr_name_marked(pcity, id),
                impr_types[id].build_cost);
  message_dialog_open(d->shell, "selldialog", text,
                      {{sell_yes_callback, d, 0}, {popup_close_callback, nullptr, 0}});
}

// ---- Change of production ----------------------------------------------------

const char *change_sizing_rows[] = {
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX  888 turns",
    "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2", "3", "4", "5", nullptr};

// What change_row_add needs from one call to the next during a visit: the record it writes to and
// the number of rows filled so far.
struct change_fill {
  citydlg_record *dialog;
  int rows;
};

// Visitor for city_change_targets_visit that appends one row to the record. Production comes as a
// single number, improvements below B_LAST and units from B_LAST up, so unit 5 arrives as B_LAST +
// 5 and is stored as 5. Rows beyond CHANGE_ROWS_MAX are dropped.
void change_row_add(int production, const char *text, void *data)
{
  auto *fill = static_cast<change_fill *>(data);
  citydlg_record *d = fill->dialog;
  if (fill->rows == CHANGE_ROWS_MAX) {
    return;
  }
  int row = fill->rows++;
  safe_strlcpy(d->change_names[row], text, CHANGE_ROW_SIZE);
  // The list widget wants an array of pointers, so the text is copied into the record and the
  // pointer refers to that copy, which lasts after the visit.
  d->change_rows[row] = d->change_names[row];
  bool is_unit = production >= B_LAST;
  d->change_ids[row] = is_unit ? production - B_LAST : production;
  if (!is_unit) {
    // Ends up as the row count after the last improvement. With 4 improvements followed by 3 units
    // it is 4, so rows 0 to 3 are improvements and 4 to 6 units. The apply and help callbacks tell
    // the two apart by this alone, which holds only while improvements are visited before units.
    d->change_num_improvements = fill->rows;
  }
}

void change_rows_fill(citydlg_record *d, city *pcity)
{
  change_fill fill = {d, 0};
  d->change_num_improvements = 0;
  city_change_targets_visit(pcity, change_row_add, &fill);
  // The null pointer ends the list for XawListChange, which is given a count of 0 and so counts
  // the rows itself.
  d->change_rows[fill.rows] = nullptr;
}

// Relies on the nesting built in change_callback, where the buttons sit directly in the form and
// the form directly in the shell. Another container in between would make this return the wrong
// widget.
Widget change_shell_of(Widget button)
{
  Widget form = XtParent(button);
  return XtParent(form);
}

// Shared end of Change and Cancel. It undoes what change_callback did to the dialog: the list
// pointer is cleared so that it does not outlive the widget, and the dialog's shell takes input
// again.
void change_dialog_close(citydlg_record *d, Widget button)
{
  Widget shell = change_shell_of(button);
  XtPopdown(shell);
  XtDestroyWidget(shell);
  d->change_list = nullptr;
  XtSetSensitive(d->shell, True);
}

// Sends the selected row as the new production. With no row selected or the city gone nothing is
// sent, but the window closes all the same.
void change_apply_callback(Widget w, XtPointer client_data, XtPointer)
{
  citydlg_record *d = record_of(client_data);
  int row = list_current_row(d->change_list);
  if (row != XAW_LIST_NONE && city_dialog_city(d)) {
    city_request_packet request = city_request_for(d->city_id);
    request.build_id = d->change_ids[row];
    // The id alone is ambiguous, since units and improvements are both numbered from 0, so the
    // flag derived from the row's position goes with it.
    request.is_build_id_unit_id = row >= d->change_num_improvements ? 1 : 0;
    city_request_send(request, PKT_CITY_CHANGE);
  }
  change_dialog_close(d, w);
}

void change_cancel_callback(Widget w, XtPointer client_data, XtPointer)
{
  change_dialog_close(record_of(client_data), w);
}

// Opens help on the selected row and leaves the change window open. Without a selection it shows
// the general improvements page; wonders and ordinary improvements go to different help sections.
void change_help_callback(Widget, XtPointer client_data, XtPointer)
{
  citydlg_record *d = record_of(client_data);
  int row = list_current_row(d->change_list);
  if (row == XAW_LIST_NONE) {
    help_dialog_open_string("City Improvements");
  } else if (row >= d->change_num_improvements) {
    help_dialog_open_typed(unit_types[d->change_ids[row]].name, HT_UNITS);
  } else {
    int id = d->change_ids[row];
    help_dialog_open_typed(impr_name_of(id), impr_is_wonder(id) ? HT_WONDERS : HT_IMPROVEMENTS);
  }
}

void change_callback(Widget, XtPointer client_data, XtPointer)
{
  citydlg_record *d = record_of(client_data);
  city *pcity = city_dialog_city(d);
  if (!pcity) {
    return;
  }
  Widget shell = unwrap_shell_title(
      XtCreatePopupShell("changedialog", transientShellWidgetClass, d->shell, nullptr, 0));
  Widget form = XtVaCreateManagedWidget("dform", formWidgetClass, shell, nullptr);
  Widget label = labelled_widget_create("dlabel", labelWidgetClass, form);
  Widget view = XtVaCreateManagedWidget("dview", viewportWidgetClass, form, XtNfromVert, label,
                                        nullptr);
  // Created with the sizing rows, one wide row and 14 short ones, so that the list and the
  // viewport around it get their size from these and not from the city's actual choices.
  d->change_list = XtVaCreateManagedWidget(
      "dlist", listWidgetClass, view, XtNforceColumns, True, XtNdefaultColumns, 1,
      XtNverticalList, False, XtNlist, change_sizing_rows, nullptr);
  Widget change = unwrap_label(XtVaCreateManagedWidget("buttonchange", commandWidgetClass, form,
                                                       XtNfromVert, view, nullptr));
  Widget cancel = unwrap_label(XtVaCreateManagedWidget(
      "buttoncancel", commandWidgetClass, form, XtNfromVert, view, XtNfromHoriz, change, nullptr));
  Widget help = unwrap_label(XtVaCreateManagedWidget(
      "buttonhelp", commandWidgetClass, form, XtNfromVert, view, XtNfromHoriz, cancel, nullptr));
  XtAddCallback(change, XtNcallback, change_apply_callback, d);
  XtAddCallback(cancel, XtNcallback, change_cancel_callback, d);
  XtAddCallback(help, XtNcallback, change_help_callback, d);

  Dimension width = 0;
  Dimension height = 0;
  XtVaGetValues(d->shell, XtNwidth, &width, XtNheight, &height, nullptr);
  Position x = 0;
  Position y = 0;
  // Places the window a sixth of the dialog's width and a tenth of its height in from the dialog's
  // corner. A dialog of 600 by 400 gives the offset 100, 40, which is then translated to root
  // coordinates, as a shell's position needs.
  XtTranslateCoords(d->shell, static_cast<Position>(width / 6), static_cast<Position>(height / 10),
                    &x, &y);
  XtVaSetValues(shell, XtNx, x, XtNy, y, nullptr);
  XtPopup(shell, XtGrabNone);
  // Blocks the dialog while the window is open, so a second change window cannot be started and
  // overwrite change_list and the rows. change_dialog_close lifts this.
  XtSetSensitive(d->shell, False);

  change_rows_fill(d, pcity);
  // Swaps the sizing rows for the real ones after the popup is laid out. The last argument, False,
  // keeps the list from asking for a new size, so the window stays as it was measured.
  XawListChange(d->change_list, d->change_rows, 0, 0, False);
  XtVaSetValues(view, XtNforceBars, True, nullptr);
}

// ---- Worklist ----------------------------------------------------------------

void worklist_cancel(void *user_data)
{
  // The editor is closing, so the pointer is cleared; otherwise the next click on the worklist
  // button would pop up a widget that is gone.
  static_cast<citydlg_record *>(user_data)->worklist_editor = nullptr;
}

void worklist_commit_callback(const worklist *edited, void *user_data)
{
  auto *d = static_cast<citydlg_record *>(user_data);
  // Cleared even when the city is no longer found, for the same reason as in worklist_cancel.
  d->worklist_editor = nullptr;
  if (city *pcity = city_dialog_city(d)) {
    city_worklist_commit(pcity, edited);
  }
}

void worklist_callback(Widget, XtPointer client_data, XtPointer)
{
  citydlg_record *d = record_of(client_data);
  city *pcity = city_dialog_city(d);
  // One editor per dialog: while worklist_editor is set, a further click pops up the existing one,
  // and the edits in progress are kept.
  if (d->worklist_editor) {
    XtPopup(d->worklist_editor, XtGrabNone);
  } else if (pcity) {
    d->worklist_editor = worklist_editor_open(pcity->worklist, pcity, d->shell, d,
                                              worklist_commit_callback, worklist_cancel);
  }
}

// Units and improvements have separate id ranges, so the flag picks the limit to check. The range
// test comes first, so the city functions are asked only about ids that exist.
bool target_buildable_now(const city *pcity, int id, bool is_unit)
{
  if (is_unit) {
    return id >= 0 && id < game.num_unit_types && city_unit_buildable_now(pcity, id);
  }
  return id >= 0 && id < B_LAST && city_impr_buildable(pcity, id);
}

// ---- Rename and trade routes -------------------------------------------------

void rename_ok_callback(Widget w, XtPointer client_data, XtPointer)
{
  citydlg_record *d = record_of(client_data);
  if (city_dialog_city(d)) {
    city_request_packet request = city_request_for(d->city_id);
    // The text is read from the input dialog's widget, so this must come before
    // destroy_input_dialog.
    safe_strcpy_array(request.name, input_dialog_text(w));
    city_request_send(request, PKT_CITY_RENAME);
  }
  destroy_input_dialog(w);
}

void rename_cancel_callback(Widget w, XtPointer, XtPointer)
{
  destroy_input_dialog(w);
}

void rename_callback(Widget, XtPointer client_data, XtPointer)
{
  citydlg_record *d = record_of(client_data);
  if (city *pcity = city_dialog_city(d)) {
    input_dialog_open(d->shell, "shellrenamecity", "What should we rename the city to?",
                      pcity->name, rename_ok_callback, d, rename_cancel_callback, d);
  }
}

void trade_callback(Widget, XtPointer client_data, XtPointer)
{
  citydlg_record *d = record_of(client_data);
  if (city *pcity = city_dialog_city(d)) {
    char text[POPUP_TEXT_SIZE];
    city_trade_routes_text(pcity, text, sizeof(text));
    message_dialog_open(d->shell, "citytradedialog", text, {{popup_close_callback, nullptr, 0}});
  }
}

// ---- The units in the city -----------------------------------------------------

void activate_callback(Widget, XtPointer client_data, XtPointer)
{
  city *pcity = city_dialog_city(record_of(client_data));
  if (pcity && game.own_player) {
    // Acts at once without a popup; city_units_activate does the work for the whole square.
    city_units_activate(pcity);
  }
}

void show_units_callback(Widget, XtPointer client_data, XtPointer)
{
  city *pcity = city_dialog_city(record_of(client_data));
  if (!pcity) {
    return;
  }
  tile *ptile = map_tile_at(pcity->x, pcity->y);
  // An empty square opens no selection window.
  if (genlist_count(&ptile->units) > 0) {
    unit_select_dialog_open(ptile);
  }
}

// ---- City options ----------------------------------------------------------------

constexpr int NUM_OPTION_TOGGLES = 5;
// The values index the labels in new_citizens_label and are stepped through modulo 3 by
// new_citizens_callback, so a new choice means changing all three places.
enum new_citizens { NEW_WORKERS = 0, NEW_SCIENTISTS = 1, NEW_TAXMEN = 2 };

// Null while no options popup is open. There is one popup for all cities, so these variables
// describe whichever city was filled in last.
Widget cityopt_shell = nullptr;
Widget cityopt_new_citizens_toggle = nullptr;
// In bit order: land, sea, helicopters, air, disband.
Widget cityopt_toggles[NUM_OPTION_TOGGLES];
// The choice is kept here because the toggle widget has only two states and cannot hold three
// values; its label merely shows this one.
int cityopt_new_citizens = NEW_WORKERS;
// An id and not a pointer, so OK can look the city up afresh and send nothing if it is gone.
int cityopt_city_id = 0;

const char *new_citizens_label(int choice)
{
  static const char *labels[] = {"Workers", "Scientists", "Taxmen"};
  return labels[choice];
}

// A Yes/No toggle shows its state.
void yes_no_toggle_callback(Widget w, XtPointer, XtPointer)
{
  // The toggle has already flipped when its callback runs, so the state read here is the new one.
  Boolean state = False;
  XtVaGetValues(w, XtNstate, &state, nullptr);
  XtVaSetValues(w, XtNlabel, state ? "Yes" : "No", nullptr);
}

// Uses the toggle as a button that steps from Workers to Scientists to Taxmen and back to Workers.
// The click has flipped the toggle's state, so it is set to True again to keep its look the same
// for each choice.
void new_citizens_callback(Widget w, XtPointer, XtPointer)
{
  cityopt_new_citizens = (cityopt_new_citizens + 1) % 3;
  XtVaSetValues(w, XtNstate, True, XtNlabel, new_citizens_label(cityopt_new_citizens), nullptr);
}

// Gathers the popup's widgets into one option word and sends it. The toggles are read only here,
// so Cancel has nothing to undo.
void cityopt_ok_callback(Widget, XtPointer, XtPointer)
{
  if (city *pcity = city_lookup_id(cityopt_city_id)) {
    int word = 0;
    for (int i = 0; i < NUM_OPTION_TOGGLES; i++) {
      Boolean state = False;
      XtVaGetValues(cityopt_toggles[i], XtNstate, &state, nullptr);
      // Toggle i gives bit i: with land (0) and disband (4) on, the word is 1 + 16 = 17 before the
      // citizens' flag is added.
      word |= state ? 1 << i : 0;
    }
    // Workers have no flag of their own; they are what neither flag means.
    word |= cityopt_new_citizens == NEW_SCIENTISTS ? CITYO_NEW_SCIENTIST
            : cityopt_new_citizens == NEW_TAXMEN   ? CITYO_NEW_TAXMAN
                                                   : 0;
    generic_values_packet packet = {};
    packet.id = pcity->id;
    packet.value1 = word;
    write_packet_generic_values(server_connection_if_open(), PKT_CITY_OPTIONS, &packet);
  }
  destroy_cityopt_dialog();
}

void cityopt_cancel_callback(Widget, XtPointer, XtPointer)
{
  destroy_cityopt_dialog();
}

// One row of the popup: a label and the widget right of it, both under the
// row above.
Widget cityopt_row(Widget form, const char *label_name, const char *toggle_name, Widget above,
                   XtCallbackProc callback)
{
  Widget label = unwrap_label(XtVaCreateManagedWidget(label_name, labelWidgetClass, form,
                                                      XtNfromVert, above, nullptr));
  Widget toggle = XtVaCreateManagedWidget(toggle_name, toggleWidgetClass, form, XtNfromVert,
                                          above, XtNfromHoriz, label, nullptr);
  unwrap_label(toggle);
  XtAddCallback(toggle, XtNcallback, callback, nullptr);
  return toggle;
}

void cityopt_build(const city *pcity)
{
  cityopt_shell = unwrap_shell_title(
      XtCreatePopupShell("cityoptpopup", transientShellWidgetClass, toplevel, nullptr, 0));
  // The address is handed over so that the pointer can be reset if the shell is destroyed by a way
  // other than destroy_cityopt_dialog.
  shell_forget_on_destroy(cityopt_shell, &cityopt_shell);
  Widget form = XtVaCreateManagedWidget("cityoptform", formWidgetClass, cityopt_shell, nullptr);
  Widget name =
      XtVaCreateManagedWidget("cityoptlabel", labelWidgetClass, form, XtNlabel, pcity->name,
                              nullptr);
  cityopt_new_citizens_toggle =
      cityopt_row(form, "cityoptnewcitlabel", "cityoptnewcittriggle", name, new_citizens_callback);
  // From the top: disband, land, sea, air, helicopters.
  struct row {
    // Widget names of the row's label and toggle, and the option bit the toggle stands for.
    const char *label;
    const char *toggle;
    int bit;
  };
  // The order on screen differs from the bit order. The bit picks the slot in cityopt_toggles, so
  // the disband row at the top lands in slot 4, and filling and reading can go by bit without
  // knowing the layout.
  const row rows[] = {{"cityoptdisbandlabel", "cityoptdisbandtoggle", 4},
                      {"cityoptvlandlabel", "cityoptvlandtoggle", 0},
                      {"cityoptvsealabel", "cityoptvseatoggle", 1},
                      {"cityoptvairlabel", "cityoptvairtoggle", 3},
                      {"cityoptvhelilabel", "cityoptvhelitoggle", 2}};
  Widget above = cityopt_new_citizens_toggle;
  for (const row &r : rows) {
    // Each new toggle becomes the widget the next row hangs under; after the loop, above is the
    // bottom row, and the buttons go below it.
    above = cityopt_toggles[r.bit] =
        cityopt_row(form, r.label, r.toggle, above, yes_no_toggle_callback);
  }
  Widget ok = unwrap_label(XtVaCreateManagedWidget("cityoptokcommand", commandWidgetClass, form,
                                                   XtNfromVert, above, nullptr));
  Widget cancel = unwrap_label(XtVaCreateManagedWidget(
      "cityoptcancelcommand", commandWidgetClass, form, XtNfromVert, above, XtNfromHoriz, ok,
      nullptr));
  XtAddCallback(ok, XtNcallback, cityopt_ok_callback, nullptr);
  XtAddCallback(cancel, XtNcallback, cityopt_cancel_callback, nullptr);
  // Realized before the name is centred, because the form's final width is known only after the
  // layout.
  XtRealizeWidget(cityopt_shell);
  center_widget_horizontally(name);
}

// Shows the city's present options in widgets that cityopt_build must have created. State and
// label are set together so that they agree before the first click.
void cityopt_fill(const city *pcity)
{
  for (int i = 0; i < NUM_OPTION_TOGGLES; i++) {
    // Bit i belongs to toggle i, the reverse of cityopt_ok_callback: a word of 17 turns on toggles
    // 0 and 4.
    bool on = (pcity->city_options >> i) & 1;
    XtVaSetValues(cityopt_toggles[i], XtNstate, on ? True : False, XtNlabel, on ? "Yes" : "No",
                  nullptr);
  }
  // If both flags were set, scientists would win, the same precedence as when the word is built.
  cityopt_new_citizens = pcity->city_options & CITYO_NEW_SCIENTIST ? NEW_SCIENTISTS
                         : pcity->city_options & CITYO_NEW_TAXMAN  ? NEW_TAXMEN
                                                                   : NEW_WORKERS;
  XtVaSetValues(cityopt_new_citizens_toggle, XtNstate, True, XtNlabel,
                new_citizens_label(cityopt_new_citizens), nullptr);
  cityopt_city_id = pcity->id;
}

void options_callback(Widget, XtPointer client_data, XtPointer)
{
  citydlg_record *d = record_of(client_data);
  city *pcity = city_dialog_city(d);
  if (!pcity) {
    return;
  }
  // A popup left open, perhaps for another city, goes first, since the file variables can describe
  // only one.
  destroy_cityopt_dialog();
  // The order matters: filling needs the widgets, and placing needs the realized shell with its
  // size.
  cityopt_build(pcity);
  cityopt_fill(pcity);
  place_popup_relative(d->shell, cityopt_shell, 15, 15);
  XtPopup(cityopt_shell, XtGrabNone);
}

}  // namespace

// The target number indexes the unit types or the improvements depending on is_building_unit, so
// the two fields must be read together.
const char *city_dialog_production_name(const city *pcity)
{
  int target = pcity->currently_building;
  return pcity->is_building_unit ? unit_types[target].name : impr_name_marked(pcity, target);
}

// Sends an edited worklist, first moving its earliest item that can be built now into production.
// With the queue A, B, C, where A cannot be built yet and B can, B becomes the production and A, C
// go out as the worklist. If nothing can be built now, production stays and the whole queue is
// sent. It works on a copy, so the caller's list is unchanged.
void city_worklist_commit(city *pcity, const worklist *edited)
{
  worklist queue = *edited;
  // What stands after the end mark means nothing: it goes out as ends.
  bool ended = false;
  // Once an end mark is seen, ended stays true: 5, end, 7 becomes 5, end, end.
  for (int &entry : queue.ids) {
    ended = ended || entry == WORKLIST_END;
    entry = ended ? WORKLIST_END : entry;
  }
  for (int i = 0; i < MAX_LEN_WORKLIST; i++) {
    int id = 0;
    bool is_unit = false;
    if (!worklist_item_at(&queue, &id, &is_unit, i)) {
      break;
    }
    if (!target_buildable_now(pcity, id, is_unit)) {
      // An item that cannot be built yet keeps its place in the queue; the search goes on behind
      // it.
      continue;
    }
    // No change request goes out if the city already builds this item, but the item is still taken
    // off the queue below. The unit flag is compared as well, since a unit and an improvement can
    // share an id.
    if (id != pcity->currently_building || is_unit != (pcity->is_building_unit != 0)) {
      city_request_packet change = city_request_for(pcity->id);
      change.build_id = id;
      change.is_build_id_unit_id = is_unit ? 1 : 0;
      city_request_send(change, PKT_CITY_CHANGE);
    }
    worklist_delete_at(&queue, i);
    // Only one item is moved. Stopping here also means the loop never goes on with indexes shifted
    // by the deletion.
    break;
  }
  city_request_packet request = city_request_for(pcity->id);
  request.worklist = queue;
  request.worklist.is_valid = 1;
  request.worklist.name[0] = '\0';
  city_request_send(request, PKT_CITY_WORKLIST);
}

// Writes the heading, one line per route and the total into the caller's buffer. The first call
// starts the text afresh and the later ones append to it, so the heading must come first.
void city_trade_routes_text(const city *pcity, char *text, int size)
{
  safe_snprintf(text, size, "These trade routes have been established with %s:\n", pcity->name);
  int total = 0;
  int routes = 0;
  for (int i = 0; i < NUM_TRADEROUTES; i++) {
    // A city id of 0 marks an unused slot. Used slots need not be adjacent, so the loop goes on
    // through the rest.
    if (pcity->traderoute[i] == 0) {
      continue;
    }
    const city *partner = city_lookup_id(pcity->traderoute[i]);
    // A partner the client cannot find is listed as Unknown, and its trade still counts: routes of
    // 3 and 5 total 8 whether or not both names are known.
    append_snprintf(text, size, "%32s: %2d Trade/Year\n", partner ? partner->name : "Unknown",
                    pcity->route_values[i]);
    total += pcity->route_values[i];
    routes++;
  }
  if (routes == 0) {
    append_snprintf(text, size, "No trade routes exist.\n");
  } else {
    append_snprintf(text, size, "\nTotal trade %d Trade/Year\n", total);
  }
}

void city_units_activate(city *pcity)
{
  unit *last = nullptr;
  for (unit *punit : genlist_items<unit>(&map_tile_at(pcity->x, pcity->y)->units)) {
    // The square may hold other players' units, which are left alone. The focus goes to the last
    // own unit in the list, and stays where it is if there is none.
    if (punit->owner == game.own_player_index) {
      request_unit_activity(punit, ACTIVITY_IDLE);
      last = punit;
    }
  }
  if (last) {
    // The server takes a unit asked for an activity back from automatic
    // control; the model says so at once, or the answer for another unit
    // of the square, arriving first, would move the focus off this one.
    last->ai.control = 0;
    unit_focus_set(last);
  }
}

// The record's button widgets must have been created before this call. The record itself is the
// client data of each callback, so it has to live as long as the buttons.
void city_dialog_commands_connect(citydlg_record *pdialog)
{
  const struct {
    Widget w;
    XtCallbackProc handler;
  } commands[] = {
      {pdialog->sell_command, sell_callback},
      {pdialog->buy_command, buy_callback},
      {pdialog->change_command, change_callback},
      {pdialog->worklist_command, worklist_callback},
      {pdialog->rename_command, rename_callback},
      {pdialog->trade_command, trade_callback},
      {pdialog->activate_command, activate_callback},
      {pdialog->show_units_command, show_units_callback},
      {pdialog->options_command, options_callback},
  };
  for (const auto &command : commands) {
    XtAddCallback(command.w, XtNcallback, command.handler, pdialog);
  }
}

void destroy_cityopt_dialog()
{
  if (cityopt_shell) {
    XtDestroyWidget(cityopt_shell);
    // Cleared at once because Xt puts off the actual destruction while a callback is running; a
    // second call in the meantime then finds null and does nothing.
    cityopt_shell = nullptr;
  }
}
