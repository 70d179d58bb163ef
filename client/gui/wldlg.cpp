/*
 * Runs two Xaw windows: a single dialog listing a player's global worklists, and an editor,
 * several of which may be open, that changes either a global worklist or a city's production
 * queue. Each window keeps its state in a calloc'ed record that its callbacks receive as client
 * data and its shell's destroy callback frees. Dialog actions do not touch the player's slots
 * themselves; they send a changed copy to the server, and worklists_dialog_refresh rebuilds the
 * rows from the slots. The editor works on its own arrays of ids and texts and hands the result to
 * the opener's callback on OK. In both windows the arrays a list widget shows must be refilled
 * first and then passed to XawListChange.
 */
#include "wldlg.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/List.h>
#include <X11/Xaw/Toggle.h>
#include <X11/Xaw/Viewport.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "city.h"
#include "clinet.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "helpdlg.h"
#include "improvement.h"
#include "inputdlg.h"
#include "mem.h"
#include "optiondlg.h"
#include "packets.h"
#include "packets_request.h"
#include "player.h"
#include "support.h"
#include "unittype.h"
#include "worklist.h"

namespace {

constexpr int ROW_SIZE = 200;  // 199 characters
// Improvements, unit types and the global worklists.
constexpr int AVAILABLE_ROWS_MAX = 287;
// The editor adds rows only while fewer than this many exist.
constexpr int EDITOR_ROWS_LIMIT = MAX_LEN_WORKLIST - 1;
// The insertion position that appends.
constexpr int POSITION_APPEND = MAX_LEN_WORKLIST;
constexpr int DIALOG_PLACE_PERCENT = 10;
constexpr int EDITOR_PLACE_Y_PERCENT = 50;

// The lists are sized once by these rows and keep that size.
const char *dialog_sizing_rows[] = {"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", "2", "3", "4", "5", "6",
                                    "7", "8", nullptr};
const char *editor_sizing_rows[] = {"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", "2", "3", "4", "5", "6",
                                    "7", "8", "9", nullptr};

// Carries an int in a callback's pointer argument without allocating. The step through intptr_t
// gives it the width of a pointer before the cast; data_int undoes it.
XtPointer int_data(int value)
{
  return reinterpret_cast<XtPointer>(static_cast<intptr_t>(value));
}

int data_int(XtPointer data)
{
  return static_cast<int>(reinterpret_cast<intptr_t>(data));
}

// Xt wants a non-const String array here. The List widget keeps the pointer instead of copying the
// rows, so the array must live as long as the widget shows it, which the static sizing rows do.
String *sizing_list(const char **rows)
{
  return const_cast<String *>(rows);
}

// The data reaches the callback as its client data on each press, so a record passed here must
// outlive the button.
Widget command_create(const char *name, Widget parent, XtCallbackProc callback, XtPointer data)
{
  Widget w = labelled_widget_create(name, commandWidgetClass, parent);
  XtAddCallback(w, XtNcallback, callback, data);
  return w;
}

// A list in its viewport, sized by the rows, scrolled inside it.
Widget viewport_list_create(const char *view_name, const char *list_name, Widget parent,
                            const char **sizing_rows, Widget *list)
{
  // One forced column makes list index and row number the same thing, whatever the width of the
  // window.
  Widget view = XtVaCreateManagedWidget(view_name, viewportWidgetClass, parent, nullptr);
  *list = XtVaCreateManagedWidget(list_name, listWidgetClass, view, XtNlist,
                                  sizing_list(sizing_rows), XtNverticalList, False,
                                  XtNdefaultColumns, 1, XtNforceColumns, True, nullptr);
  // The viewport is returned and the list goes out through the pointer, because the openers still
  // set the scroll bars on the viewport afterwards.
  return view;
}

// Sends a whole worklist, name and validity included, as the new content of one slot. The packet
// holds a copy, so callers may pass a local variable; fields not set here go out as zero.
void player_worklist_send(int slot, const worklist *pwl)
{
  player_request_packet request = {};
  worklist_copy(&request.worklist, pwl);
  request.wl_idx = slot;
  write_packet_player_request(server_connection_if_open(), &request, PKT_PLAYER_WORKLIST);
}

// ---- Worklists dialog --------------------------------------------------------

struct worklist_report_record {
  Widget list;
  player *pplayer;
  // Copies of the names, owned by the record. row_name_list points into them, so the widget's rows
  // do not depend on the player's slots staying unchanged.
  char row_names[MAX_NUM_WORKLISTS][MAX_LEN_WORKLIST_NAME];
  // One element longer than the slots, for the null that ends the list when every slot is in use.
  String row_name_list[MAX_NUM_WORKLISTS + 1];
  // Maps a row back to its slot, since invalid slots have no row and the two numbers can differ.
  worklist *row_worklists[MAX_NUM_WORKLISTS];
  int chosen_slot;  // the slot of the row that Rename asks about
};

// Non-null while the dialog exists, which is what keeps a second one from opening. It is set and
// cleared together with worklists_report.
Widget worklists_shell = nullptr;
worklist_report_record *worklists_report = nullptr;

worklist_report_record *report_of(XtPointer client_data)
{
  return static_cast<worklist_report_record *>(client_data);
}

// Rebuilds rows, names and slot pointers from the player's slots. It overwrites text the widget is
// showing, so a call to XawListChange must follow.
void worklists_populate(worklist_report_record *report)
{
  int rows = 0;
  for (worklist &slot : report->pplayer->worklists) {
    if (slot.is_valid) {
      safe_strcpy_array(report->row_names[rows], slot.name);
      report->row_name_list[rows] = report->row_names[rows];
      report->row_worklists[rows++] = &slot;
    }
  }
  report->row_name_list[rows] = nullptr;
}

// The slot that the selected row stands for, or -1. Rows are the valid
// slots in order, which this dialog keeps without gaps; a gap left by
// another client still names the right slot.
int selected_slot(const worklist_report_record *report)
{
  int row = list_current_row(report->list);
  if (row == XAW_LIST_NONE) {
    return -1;
  }
  // The distance between the pointers is the slot number. With slots 0 and 2 valid, row 1 points
  // at worklists[2], so the result is 2.
  return static_cast<int>(report->row_worklists[row] - report->pplayer->worklists);
}

// Starts from a copy of the slot as it is now, so entries changed while the question was open are
// kept and just the name differs. The text is read before the input dialog that holds it is
// destroyed.
void rename_ok_callback(Widget w, XtPointer client_data, XtPointer)
{
  worklist_report_record *report = report_of(client_data);
  int slot = report->chosen_slot;
  worklist renamed;
  worklist_copy(&renamed, &report->pplayer->worklists[slot]);
  safe_strcpy_array(renamed.name, input_dialog_text(w));
  player_worklist_send(slot, &renamed);
  destroy_input_dialog(w);
}

void rename_cancel_callback(Widget w, XtPointer, XtPointer)
{
  destroy_input_dialog(w);
}

void rename_callback(Widget, XtPointer client_data, XtPointer)
{
  worklist_report_record *report = report_of(client_data);
  int slot = selected_slot(report);
  if (slot < 0) {
    return;
  }
  // Remembered now, because the selection in the list may change before the player answers.
  report->chosen_slot = slot;
  input_dialog_open(worklists_shell, "renameworklist", "What should the new name be?",
                    report->pplayer->worklists[slot].name, rename_ok_callback, report,
                    rename_cancel_callback, report);
}

// Tests `from` itself first and returns MAX_NUM_WORKLISTS when every slot from there on is valid,
// so callers must check before using the result as an index.
int first_invalid_slot(const player *pplayer, int from)
{
  int slot = from;
  while (slot < MAX_NUM_WORKLISTS && pplayer->worklists[slot].is_valid) {
    slot++;
  }
  return slot;
}

// Puts an empty, valid worklist into the first free slot; when all slots are taken the button does
// nothing.
void insert_callback(Widget, XtPointer client_data, XtPointer)
{
  worklist_report_record *report = report_of(client_data);
  int slot = first_invalid_slot(report->pplayer, 0);
  if (slot == MAX_NUM_WORKLISTS) {
    return;
  }
  worklist fresh;
  worklist_set_empty(&fresh);
  // Set after the emptying, so that validity and name stand whatever worklist_set_empty puts
  // there.
  fresh.is_valid = 1;
  safe_strcpy_array(fresh.name, "empty worklist");
  player_worklist_send(slot, &fresh);
}

// Deletes by moving the rest of the run down. With slots 0 to 3 valid and slot 1 selected, end is
// 4: slot 1 gets worklist 2, slot 2 gets worklist 3, and slot 3 is sent as invalid.
void delete_callback(Widget, XtPointer client_data, XtPointer)
{
  worklist_report_record *report = report_of(client_data);
  int slot = selected_slot(report);
  if (slot < 0) {
    return;
  }
  // The later worklists move down one slot; the last one of the run goes.
  int end = first_invalid_slot(report->pplayer, slot);
  // The bracket spans the whole run of sends, because the loop goes on reading the report and the
  // player between them.
  server_loss_defer_begin();
  for (int j = slot; j < end - 1; j++) {
    player_worklist_send(j, &report->pplayer->worklists[j + 1]);
  }
  worklist gone;
  worklist_set_empty(&gone);
  gone.is_valid = 0;
  gone.name[0] = '\0';
  // When the selected worklist is the last of the run the loop sends nothing, and end - 1 is the
  // selected slot itself.
  player_worklist_send(end - 1, &gone);
  server_loss_defer_end();
}

// The editor of a global worklist carries the slot it edits: several
// editors may be open, and a rename meanwhile chooses another row.
void worklists_edit_ok_callback(const worklist *edited, void *user_data)
{
  player_worklist_send(data_int(user_data), edited);
}

void edit_callback(Widget, XtPointer client_data, XtPointer)
{
  worklist_report_record *report = report_of(client_data);
  int slot = selected_slot(report);
  if (slot < 0) {
    return;
  }
  // The slot travels as user data rather than in chosen_slot, and comes back in
  // worklists_edit_ok_callback. No cancel callback is needed, as nothing has been sent yet.
  worklist_editor_open(&report->pplayer->worklists[slot], nullptr, worklists_shell,
                       int_data(slot), worklists_edit_ok_callback, nullptr);
}

void worklists_close_callback(Widget, XtPointer, XtPointer)
{
  if (worklists_shell) {
    XtDestroyWidget(worklists_shell);
  }
}

// However the shell goes, the record goes with it.
void worklists_destroyed(Widget, XtPointer, XtPointer)
{
  // Clearing both pointers lets worklists_dialog_open build a new dialog and turns
  // worklists_dialog_refresh into a no-op until then.
  free(worklists_report);
  worklists_report = nullptr;
  worklists_shell = nullptr;
}

// ---- Worklist editor -------------------------------------------------------------

struct worklist_editor_record {
  Widget shell;
  Widget current_list;
  Widget available_list;
  Widget prepend;
  Widget insert;
  Widget remove;
  Widget up;
  Widget down;
  Widget show_future;
  // Made sensitive again when the editor closes through OK or Cancel.
  Widget parent;
  // The id is kept instead of a pointer, and editor_city looks the city up anew at each use.
  int city_id;           // 0: a global worklist
  worklist *pwl;         // a global slot; none for a city, whose record may go
  int edited_valid;      // of the edited worklist, as at the opening
  char edited_name[MAX_LEN_WORKLIST_NAME];
  void *user_data;
  worklist_ok_callback ok;
  worklist_cancel_callback cancel;
  // Row i is described by current_texts[i], current_rows[i] and current_ids[i]. A row's pointer
  // always refers to the text buffer of the same index, so moving a row means copying its text,
  // not its pointer.
  char current_texts[MAX_LEN_WORKLIST][ROW_SIZE];
  String current_rows[MAX_LEN_WORKLIST + 1];
  // In worklist encoding: improvements as they are, unit types raised by WORKLIST_UNIT_BASE.
  // Unused places hold WORKLIST_END, which is how the rows are counted.
  int current_ids[MAX_LEN_WORKLIST];
  char available_texts[AVAILABLE_ROWS_MAX][ROW_SIZE];
  String available_rows[AVAILABLE_ROWS_MAX + 1];
  // Plain numbers whose meaning depends on the row's section: an improvement id, a unit type
  // without WORKLIST_UNIT_BASE, or a worklist slot.
  int available_ids[AVAILABLE_ROWS_MAX];
  // The two bounds split the available rows into improvements, units and worklists, in that order.
  // With 5 improvements and 3 units they are 5 and 8, so row 6 is a unit and row 8 the first
  // worklist.
  int first_unit_row;
  int first_worklist_row;
};

worklist_editor_record *editor_of(XtPointer client_data)
{
  return static_cast<worklist_editor_record *>(client_data);
}

// Null for a global worklist, and equally when the lookup finds no city, so callers handle both
// cases alike.
city *editor_city(const worklist_editor_record *editor)
{
  return editor->city_id ? city_lookup_id(editor->city_id) : nullptr;
}

player *editor_player(const worklist_editor_record *editor)
{
  city *pcity = editor_city(editor);
  return pcity ? city_owner_player(pcity) : game.own_player;
}

// "name (cost)": a unit type by its summary, an improvement plain or, in a
// city's editor, with the city's marks.
void target_text(char *text, const city *pcity, int entry)
{
  if (entry >= WORKLIST_UNIT_BASE) {
    int type = entry - WORKLIST_UNIT_BASE;
    safe_snprintf(text, ROW_SIZE, "%s (%d)", unit_type_summary(type),
                  unit_types[type].build_cost);
  } else {
    safe_snprintf(text, ROW_SIZE, "%s (%d)",
                  pcity ? impr_name_marked(pcity, entry) : impr_name_of(entry),
                  impr_types[entry].build_cost);
  }
}

// Counts up to the first WORKLIST_END. No count is stored, so whoever changes the ids must keep
// them free of gaps and ended by current_rows_end.
int current_row_count(const worklist_editor_record *editor)
{
  int rows = 0;
  while (rows < MAX_LEN_WORKLIST && editor->current_ids[rows] != WORKLIST_END) {
    rows++;
  }
  return rows;
}

void current_row_set(worklist_editor_record *editor, const city *pcity, int row, int entry)
{
  editor->current_ids[row] = entry;
  target_text(editor->current_texts[row], pcity, entry);
  editor->current_rows[row] = editor->current_texts[row];
}

// The rows from `rows` on are ends.
void current_rows_end(worklist_editor_record *editor, int rows)
{
  // Valid even for rows == MAX_LEN_WORKLIST, as current_rows has one element more than the ids.
  editor->current_rows[rows] = nullptr;
  for (int i = rows; i < MAX_LEN_WORKLIST; i++) {
    editor->current_ids[i] = WORKLIST_END;
  }
}

// For a city, row 0 is what it is building now, put into worklist encoding, and the worklist
// follows from row 1. Both the source index and the row number are bounded, since that extra row
// makes them differ.
void worklist_populate_current(worklist_editor_record *editor, const worklist *pwl)
{
  city *pcity = editor_city(editor);
  int rows = 0;
  if (pcity) {
    int production = pcity->currently_building;
    current_row_set(editor, pcity, rows++,
                    pcity->is_building_unit ? production + WORKLIST_UNIT_BASE : production);
  }
  for (int i = 0; i < MAX_LEN_WORKLIST && rows < MAX_LEN_WORKLIST; i++) {
    if (pwl->ids[i] == WORKLIST_END) {
      break;
    }
    current_row_set(editor, pcity, rows++, pwl->ids[i]);
  }
  current_rows_end(editor, rows);
}

// An improvement that can be built now is offered in any case; one that is possible later needs
// the toggle. With a city, both the player and the city must allow it.
bool improvement_offered(player *pplayer, const city *pcity, int id, bool future)
{
  bool now = player_impr_buildable_now(pplayer, id) && (!pcity || city_impr_buildable(pcity, id));
  bool later = player_impr_possible_later(pplayer, id)
               && (!pcity || city_impr_possible_later(pcity, id));
  return now || (future && later);
}

bool unit_offered(player *pplayer, const city *pcity, int type, bool future)
{
  bool now = player_unit_buildable_now(pplayer, type)
             && (!pcity || city_unit_buildable_now(pcity, type));
  bool later = player_unit_possible_later(pplayer, type)
               && (!pcity || city_unit_possible_later(pcity, type));
  return now || (future && later);
}

// Stores the plain id and cuts the text to the row size. The sections added by
// worklist_populate_available must together fit in AVAILABLE_ROWS_MAX.
void available_row_add(worklist_editor_record *editor, int *rows, int id, const char *text)
{
  safe_strlcpy(editor->available_texts[*rows], text, ROW_SIZE);
  editor->available_rows[*rows] = editor->available_texts[*rows];
  editor->available_ids[(*rows)++] = id;
}

bool show_future_targets(const worklist_editor_record *editor)
{
  // Must be an Xt Boolean: XtVaGetValues writes the resource through the pointer in the resource's
  // own size.
  Boolean on = False;
  XtVaGetValues(editor->show_future, XtNstate, &on, nullptr);
  return on;
}

void worklist_populate_available(worklist_editor_record *editor)
{
  player *pplayer = game.own_player;
  city *pcity = editor_city(editor);
  bool future = show_future_targets(editor);
  int rows = 0;
  char text[ROW_SIZE];
  if (pplayer) {
    for (int id = 0; id < B_LAST; id++) {
      if (improvement_offered(pplayer, pcity, id, future)) {
        target_text(text, pcity, id);
        available_row_add(editor, &rows, id, text);
      }
    }
  }
  // Recorded even when no unit follows; the section is then empty and both bounds are equal.
  editor->first_unit_row = rows;
  int types = game.num_unit_types < U_LAST ? game.num_unit_types : U_LAST;
  for (int type = 0; pplayer && type < types; type++) {
    if (unit_offered(pplayer, pcity, type, future)) {
      target_text(text, pcity, type + WORKLIST_UNIT_BASE);
      available_row_add(editor, &rows, type, text);
    }
  }
  editor->first_worklist_row = rows;
  // Worklists are offered to a city's editor but not to a global one, so a global worklist cannot
  // be inserted into another.
  for (int slot = 0; pcity && pplayer && slot < MAX_NUM_WORKLISTS; slot++) {
    if (pplayer->worklists[slot].is_valid) {
      available_row_add(editor, &rows, slot, pplayer->worklists[slot].name);
    }
  }
  editor->available_rows[rows] = nullptr;
}

// Inserts the entry at the position (POSITION_APPEND appends); false when
// it does not go in.
bool worklist_insert_item(worklist_editor_record *editor, int position, int entry)
{
  city *pcity = editor_city(editor);
  if (pcity) {
    // Asks what the city may ever build, not what it can build now, so targets shown by the toggle
    // are accepted.
    bool possible = entry >= WORKLIST_UNIT_BASE
                        ? city_unit_possible_later(pcity, entry - WORKLIST_UNIT_BASE)
                        : city_impr_possible_later(pcity, entry);
    if (!possible) {
      return false;
    }
  }
  int rows = current_row_count(editor);
  // Leaves at least one WORKLIST_END after the insertion: the last row that still goes in makes
  // MAX_LEN_WORKLIST - 1 rows.
  if (rows >= EDITOR_ROWS_LIMIT) {
    return false;
  }
  if (position == POSITION_APPEND) {
    position = rows;
  } else if (position > rows) {
    return false;
  }
  // Runs from the end so that no row is overwritten before it is copied. Inserting at 1 into A, B,
  // C copies C to 3, then B to 2, and leaves 1 for the new entry.
  for (int i = rows; i > position; i--) {
    editor->current_ids[i] = editor->current_ids[i - 1];
    memcpy(editor->current_texts[i], editor->current_texts[i - 1], ROW_SIZE);
    editor->current_rows[i] = editor->current_texts[i];
  }
  current_row_set(editor, pcity, position, entry);
  current_rows_end(editor, rows + 1);
  return true;
}

// A zero count makes the widget count up to the null row, and False keeps its size. XawListChange
// also drops the highlight, so callers that want a selected row must highlight it afterwards.
void current_list_show(worklist_editor_record *editor)
{
  XawListChange(editor->current_list, editor->current_rows, 0, 0, False);
}

void row_buttons_sensitive_set(worklist_editor_record *editor, bool sensitive)
{
  for (Widget w : {editor->remove, editor->up, editor->down}) {
    XtSetSensitive(w, sensitive);
  }
}

// Inserts what is selected in the available list at the position; a
// global worklist goes in entry by entry, leaving out what the city can
// never build.
void worklist_insert_selected(worklist_editor_record *editor, int position)
{
  int row = list_current_row(editor->available_list);
  if (row == XAW_LIST_NONE) {
    return;
  }
  int id = editor->available_ids[row];
  if (row >= editor->first_worklist_row) {
    const player *owner = editor_player(editor);
    const worklist *pwl = &owner->worklists[id];
    for (int i = 0; i < MAX_LEN_WORKLIST && pwl->ids[i] != WORKLIST_END; i++) {
      // The position advances just for entries that went in, which keeps their order: X and Y
      // inserted at 1 into A, B give A, X, Y, B. POSITION_APPEND stays as it is, since each append
      // finds the end anew.
      if (worklist_insert_item(editor, position, pwl->ids[i]) && position != POSITION_APPEND) {
        position++;
      }
    }
  } else {
    int entry = row >= editor->first_unit_row ? id + WORKLIST_UNIT_BASE : id;
    if (worklist_insert_item(editor, position, entry) && position != POSITION_APPEND) {
      position++;
    }
  }
  current_list_show(editor);
  // The position now lies behind the inserted entries, on the row that was there before, so
  // repeated inserts keep their order. After an append it is beyond the count and nothing is
  // highlighted.
  if (position < current_row_count(editor)) {
    XawListHighlight(editor->current_list, position);
  }
}

void prepend_callback(Widget, XtPointer client_data, XtPointer)
{
  worklist_editor_record *editor = editor_of(client_data);
  worklist_insert_selected(editor, 0);
  // Prepending to an empty list highlights nothing, as position 1 is past its single row. From two
  // rows on a row is highlighted, and the buttons that act on it must work.
  if (current_row_count(editor) >= 2) {
    row_buttons_sensitive_set(editor, true);
  }
}

// Inserts before the selected row, or appends when none is selected.
void insert_item_callback(Widget, XtPointer client_data, XtPointer)
{
  worklist_editor_record *editor = editor_of(client_data);
  int row = list_current_row(editor->current_list);
  worklist_insert_selected(editor, row == XAW_LIST_NONE ? POSITION_APPEND : row);
}

void delete_item_callback(Widget, XtPointer client_data, XtPointer)
{
  worklist_editor_record *editor = editor_of(client_data);
  int row = list_current_row(editor->current_list);
  if (row == XAW_LIST_NONE) {
    return;
  }
  int rows = current_row_count(editor);
  for (int i = row; i < rows - 1; i++) {
    editor->current_ids[i] = editor->current_ids[i + 1];
    memcpy(editor->current_texts[i], editor->current_texts[i + 1], ROW_SIZE);
  }
  // Clears the old last row, whose content has moved up one place.
  current_rows_end(editor, rows - 1);
  current_list_show(editor);
  // XawListHighlight does not call the selection callback, so the buttons are set by hand.
  // Deleting row 1 of 3 highlights the row that moved into its place; deleting the last row leaves
  // nothing selected.
  if (rows - 1 == 0 || row == rows - 1) {
    row_buttons_sensitive_set(editor, false);
  } else {
    XawListHighlight(editor->current_list, row);
  }
}

// Swaps ids and texts, then highlights `second`. Callers therefore pass the selected row first and
// its destination second, so that the selection follows the moved entry.
void current_rows_swap(worklist_editor_record *editor, int first, int second)
{
  std::swap(editor->current_ids[first], editor->current_ids[second]);
  char text[ROW_SIZE];
  memcpy(text, editor->current_texts[first], ROW_SIZE);
  memcpy(editor->current_texts[first], editor->current_texts[second], ROW_SIZE);
  memcpy(editor->current_texts[second], text, ROW_SIZE);
  current_list_show(editor);
  XawListHighlight(editor->current_list, second);
}

void up_callback(Widget, XtPointer client_data, XtPointer)
{
  worklist_editor_record *editor = editor_of(client_data);
  int row = list_current_row(editor->current_list);
  if (row != XAW_LIST_NONE && row > 0) {
    current_rows_swap(editor, row, row - 1);
  }
}

void down_callback(Widget, XtPointer client_data, XtPointer)
{
  worklist_editor_record *editor = editor_of(client_data);
  int row = list_current_row(editor->current_list);
  // The row below must be a used one; otherwise an entry would be swapped with an end marker and
  // the list cut short there.
  if (row != XAW_LIST_NONE && row < MAX_LEN_WORKLIST - 1 && row + 1 < current_row_count(editor)) {
    current_rows_swap(editor, row, row + 1);
  }
}

void editor_close(worklist_editor_record *editor)
{
  // Read before the shell is destroyed, because the destroy callback frees the record.
  Widget parent = editor->parent;
  // The record goes with the shell (editor_destroyed).
  XtDestroyWidget(editor->shell);
  XtSetSensitive(parent, True);
}

void ok_callback(Widget, XtPointer client_data, XtPointer)
{
  worklist_editor_record *editor = editor_of(client_data);
  // A global slot may have been renamed while the editor was up.
  if (editor->pwl) {
    editor->edited_valid = editor->pwl->is_valid;
    safe_strcpy_array(editor->edited_name, editor->pwl->name);
  }
  worklist edited;
  worklist_set_empty(&edited);
  // Copies all ids including the trailing end markers, so both arrays must have the same length
  // and encoding.
  memcpy(edited.ids, editor->current_ids, sizeof(edited.ids));
  safe_strcpy_array(edited.name, editor->edited_name);
  edited.is_valid = editor->edited_valid;
  // The worklist is a local variable, so the callback has to copy what it wants to keep. It runs
  // before the close, while the record with its user data still exists.
  if (editor->ok) {
    editor->ok(&edited, editor->user_data);
  }
  editor_close(editor);
}

// Reports the cancel before closing. A shell destroyed in another way just frees the record, and
// neither callback is called.
void cancel_callback(Widget, XtPointer client_data, XtPointer)
{
  worklist_editor_record *editor = editor_of(client_data);
  if (editor->cancel) {
    editor->cancel(editor->user_data);
  }
  editor_close(editor);
}

// Takes plain ids without WORKLIST_UNIT_BASE. A negative id asks for the general topic, whatever
// is_unit says.
void worklist_help(int id, bool is_unit)
{
  if (id < 0) {
    help_dialog_open_string("City Improvements");
  } else if (is_unit) {
    help_dialog_open_typed(unit_types[id].name, HT_UNITS);
  } else {
    help_dialog_open_typed(impr_name_of(id), impr_is_wonder(id) ? HT_WONDERS : HT_IMPROVEMENTS);
  }
}

void current_help_callback(Widget, XtPointer client_data, XtPointer)
{
  worklist_editor_record *editor = editor_of(client_data);
  int row = list_current_row(editor->current_list);
  if (row == XAW_LIST_NONE) {
    worklist_help(-1, false);
    return;
  }
  int entry = editor->current_ids[row];
  bool is_unit = entry >= WORKLIST_UNIT_BASE;
  // Takes the unit offset off again, as worklist_help indexes unit_types directly.
  worklist_help(is_unit ? entry - WORKLIST_UNIT_BASE : entry, is_unit);
}

// A global worklist's row has no page of its own: the general topic.
void available_help_callback(Widget, XtPointer client_data, XtPointer)
{
  worklist_editor_record *editor = editor_of(client_data);
  int row = list_current_row(editor->available_list);
  if (row == XAW_LIST_NONE || row >= editor->first_worklist_row) {
    worklist_help(-1, false);
  } else {
    worklist_help(editor->available_ids[row], row >= editor->first_unit_row);
  }
}

// Refills the available rows for the toggle's state. worklist_editor_open calls it directly too,
// so the first filling takes the same path as later ones.
void show_future_callback(Widget w, XtPointer client_data, XtPointer)
{
  worklist_editor_record *editor = editor_of(client_data);
  toggle_callback(w, nullptr, nullptr);
  worklist_populate_available(editor);
  XawListChange(editor->available_list, editor->available_rows, 0, 0, False);
}

// A click may also leave the list without a selection; Delete, Up and Down are then disabled, as
// they need a row.
void current_select_callback(Widget, XtPointer client_data, XtPointer call_data)
{
  auto *chosen = static_cast<XawListReturnStruct *>(call_data);
  row_buttons_sensitive_set(editor_of(client_data),
                            chosen && chosen->list_index != XAW_LIST_NONE);
}

void available_select_callback(Widget, XtPointer client_data, XtPointer call_data)
{
  worklist_editor_record *editor = editor_of(client_data);
  auto *chosen = static_cast<XawListReturnStruct *>(call_data);
  bool selected = chosen && chosen->list_index != XAW_LIST_NONE;
  XtSetSensitive(editor->prepend, selected);
  XtSetSensitive(editor->insert, selected);
}

// The one place that frees the record, so no callback may use it once the shell is gone.
void editor_destroyed(Widget, XtPointer client_data, XtPointer)
{
  free(editor_of(client_data));
}

Widget borderless_form_create(const char *name, Widget parent)
{
  return XtVaCreateManagedWidget(name, formWidgetClass, parent, XtNborderWidth, 0, nullptr);
}

void worklist_editor_create(worklist_editor_record *editor)
{
  editor->shell = unwrap_shell_title(XtCreatePopupShell("worklistdialog", transientShellWidgetClass,
                                                        editor->parent, nullptr, 0));
  // Registered right after the shell is made, so the record is freed with it however it goes.
  XtAddCallback(editor->shell, XtNdestroyCallback, editor_destroyed, editor);
  Widget cform = XtVaCreateManagedWidget("cform", formWidgetClass, editor->shell, nullptr);
  labelled_widget_create("worklistlabel", labelWidgetClass, cform);
  viewport_list_create("wview", "wlist", cform, editor_sizing_rows, &editor->current_list);
  Widget dform = borderless_form_create("dform", cform);
  editor->prepend = command_create("buttonprepend", dform, prepend_callback, editor);
  editor->insert = command_create("buttoninsert", dform, insert_item_callback, editor);
  editor->remove = command_create("buttondelete", dform, delete_item_callback, editor);
  editor->up = command_create("buttonup", dform, up_callback, editor);
  editor->down = command_create("buttondown", dform, down_callback, editor);
  Widget aform = borderless_form_create("aform", cform);
  labelled_widget_create("availlabel", labelWidgetClass, aform);
  viewport_list_create("aview", "alist", aform, editor_sizing_rows, &editor->available_list);
  command_create("buttonok", cform, ok_callback, editor);
  command_create("buttoncancel", cform, cancel_callback, editor);
  command_create("buttonworklisthelp", cform, current_help_callback, editor);
  command_create("buttonavailhelp", aform, available_help_callback, editor);
  labelled_widget_create("showadvancedlabel", labelWidgetClass, aform);
  editor->show_future = XtVaCreateManagedWidget("buttonshowadvanced", toggleWidgetClass, aform,
                                                XtNstate, False, XtNlabel, "No", nullptr);
  XtAddCallback(editor->show_future, XtNcallback, show_future_callback, editor);
  XtAddCallback(editor->current_list, XtNcallback, current_select_callback, editor);
  XtAddCallback(editor->available_list, XtNcallback, available_select_callback, editor);
  // Nothing is selected at first; the two selection callbacks enable the buttons later.
  for (Widget w : {editor->prepend, editor->insert, editor->remove, editor->up, editor->down}) {
    XtSetSensitive(w, False);
  }
  place_popup_relative(editor->parent, editor->shell, 0, EDITOR_PLACE_Y_PERCENT);
  // XtGrabNone leaves the other windows usable, which is what allows several editors at once.
  XtPopup(editor->shell, XtGrabNone);
}

}  // namespace

void worklists_dialog_open(player *pplayer)
{
  if (worklists_shell || !pplayer) {
    return;
  }
  auto *report = static_cast<worklist_report_record *>(QEL_CALLOC(1, sizeof(worklist_report_record)));
  report->pplayer = pplayer;
  worklists_report = report;
  worklists_shell = unwrap_shell_title(XtCreatePopupShell(
      "worklistreportdialog", topLevelShellWidgetClass, toplevel, nullptr, 0));
  XtAddCallback(worklists_shell, XtNdestroyCallback, worklists_destroyed, nullptr);
  Widget form = XtVaCreateManagedWidget("dform", formWidgetClass, worklists_shell, nullptr);
  labelled_widget_create("dlabel", labelWidgetClass, form);
  Widget view = viewport_list_create("dview", "dlist", form, dialog_sizing_rows, &report->list);
  command_create("buttonrename", form, rename_callback, report);
  command_create("buttoninsertwl", form, insert_callback, report);
  command_create("buttondeletewl", form, delete_callback, report);
  command_create("buttonclose", form, worklists_close_callback, report);
  command_create("buttonedit", form, edit_callback, report);
  place_popup_relative(toplevel, worklists_shell, DIALOG_PLACE_PERCENT, DIALOG_PLACE_PERCENT);
  // Shown with the sizing rows first, which settle the size of the list; the real rows then
  // replace them without a resize.
  XtPopup(worklists_shell, XtGrabNone);
  worklists_populate(report);
  XawListChange(report->list, report->row_name_list, 0, 0, False);
  XtVaSetValues(view, XtNforceBars, True, nullptr);
}

void worklists_dialog_refresh()
{
  // May be called at any time; without an open dialog there is nothing to rebuild.
  if (!worklists_report) {
    return;
  }
  worklists_populate(worklists_report);
  XawListChange(worklists_report->list, worklists_report->row_name_list, 0, 0, False);
}

Widget worklist_editor_open(worklist *pwl, city *pcity, Widget parent, void *user_data,
                            worklist_ok_callback ok, worklist_cancel_callback cancel)
{
  auto *editor =
      static_cast<worklist_editor_record *>(QEL_CALLOC(1, sizeof(worklist_editor_record)));
  editor->parent = parent;
  editor->city_id = pcity ? pcity->id : 0;
  // A city's worklist is read during this call but not kept, while a global slot is kept so that
  // OK can pick up its latest name and validity.
  editor->pwl = pcity ? nullptr : pwl;
  editor->edited_valid = pwl->is_valid;
  safe_strcpy_array(editor->edited_name, pwl->name);
  editor->user_data = user_data;
  editor->ok = ok;
  editor->cancel = cancel;
  // Needs the parent set above, and creates the lists and the toggle that the filling below works
  // on.
  worklist_editor_create(editor);
  worklist_populate_current(editor, pwl);
  current_list_show(editor);
  show_future_callback(editor->show_future, editor, nullptr);
  Widget shell = editor->shell;
  // The loose binding finds the viewports at any depth: wview is a child of cform, while aview
  // sits one level lower in aform.
  for (const char *view : {"*wview", "*aview"}) {
    XtVaSetValues(XtNameToWidget(shell, view), XtNforceBars, True, nullptr);
  }
  return shell;
}
