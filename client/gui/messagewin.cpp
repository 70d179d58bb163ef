#include "messagewin.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/List.h>
#include <X11/Xaw/Viewport.h>

#include <cstring>

#include "city.h"
#include "climisc.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "map.h"
#include "mem.h"
#include "options.h"
#include "packets_generic.h"

namespace {

constexpr char GAME_PREFIX[] = "Game: ";
constexpr size_t GAME_PREFIX_LENGTH = sizeof(GAME_PREFIX) - 1;
// Short messages are padded so that the window does not shrink to a
// narrow one.
constexpr size_t MESSAGE_MIN_LENGTH = 50;
constexpr int ROWS_SHOWN_MAX = 24;
constexpr int STORE_GROWTH = 32;
constexpr int WINDOW_PERCENT = 25;
constexpr Dimension WIDTH_MARGIN = 25;

// The messages of the turn. texts[count] is null, so that the array is
// the list's rows as it stands.
struct message_store_record {
  int count;
  int capacity;
  char **texts;
  int *xs;
  int *ys;
};
message_store_record message_store;

// What the list shows while the store is empty: one row of 56 blanks.
constexpr char PLACEHOLDER_ROW[] = "                                                        ";
static_assert(sizeof(PLACEHOLDER_ROW) == 57);
const char *placeholder_rows[] = {PLACEHOLDER_ROW, nullptr};

int update_delayed = 0;

// The window, none while closed; the others are valid while it is up.
Widget meswin_shell = nullptr;
Widget meswin_form;
Widget meswin_label;
Widget meswin_viewport;
Widget meswin_list;
Widget meswin_goto_command;
Widget meswin_popcity_command;

// The store rows that the list holds (0 while it holds the placeholder),
// and the pixel width of the longest of the first texts_measured texts:
// each text is measured once, so an added message costs the same however
// many came before it.
int rows_handed = 0;
int texts_measured = 0;
int longest_width = 0;

// The list keeps the row array it was handed: when the array moves, the
// list gets it again with the rows it showed.
void list_rows_rehome()
{
  if (meswin_shell && rows_handed > 0) {
    int longest = 0;
    XtVaGetValues(meswin_list, XtNlongest, &longest, nullptr);
    XtVaSetValues(meswin_list, XtNlist, message_store.texts, XtNnumberStrings, rows_handed,
                  XtNlongest, longest, nullptr);
  }
}

// Room for one more message and the null after it.
void store_grow()
{
  message_store_record &store = message_store;
  if (store.capacity >= store.count + 2) {
    return;
  }
  // At least 32 more slots, and twice as many once the store is large, so
  // that a flood of messages is not copied over and over.
  int capacity = store.count + STORE_GROWTH;
  if (capacity < 2 * store.capacity) {
    capacity = 2 * store.capacity;
  }
  auto slots = static_cast<size_t>(capacity);
  store.texts = static_cast<char **>(QEL_REALLOC(store.texts, slots * sizeof(char *)));
  store.xs = static_cast<int *>(QEL_REALLOC(store.xs, slots * sizeof(int)));
  store.ys = static_cast<int *>(QEL_REALLOC(store.ys, slots * sizeof(int)));
  for (int i = store.count; i < capacity; i++) {
    store.texts[i] = nullptr;
    store.xs[i] = 0;
    store.ys[i] = 0;
  }
  store.capacity = capacity;
  list_rows_rehome();
}

int text_width(XFontStruct *font, const char *text)
{
  return XTextWidth(font, text, static_cast<int>(strlen(text)));
}

// Hands the list its rows and returns the width of the longest.
int list_rows_hand()
{
  const message_store_record &store = message_store;
  if (store.count == 0) {
    XtVaSetValues(meswin_list, XtNlist, placeholder_rows, XtNnumberStrings, 1, XtNlongest, 0,
                  nullptr);
    rows_handed = 0;
    int longest = 0;
    XtVaGetValues(meswin_list, XtNlongest, &longest, nullptr);
    return longest;
  }
  XFontStruct *font = nullptr;
  XtVaGetValues(meswin_list, XtNfont, &font, nullptr);
  for (; texts_measured < store.count; texts_measured++) {
    int width = text_width(font, store.texts[texts_measured]);
    longest_width = width > longest_width ? width : longest_width;
  }
  XtVaSetValues(meswin_list, XtNlist, store.texts, XtNnumberStrings, store.count, XtNlongest,
                longest_width, nullptr);
  rows_handed = store.count;
  return longest_width;
}

// The rows, the width of the longest and at most 24 rows' height; no
// scrolling, and the buttons stay as they are.
void meswin_list_update()
{
  XawFormDoLayout(meswin_form, False);
  auto width = static_cast<Dimension>(list_rows_hand() + WIDTH_MARGIN);
  if (XtIsRealized(meswin_list)) {
    XawListUnhighlight(meswin_list);
  }
  XtVaSetValues(meswin_viewport, XtNwidth, width, nullptr);
  XtVaSetValues(meswin_label, XtNwidth, width, nullptr);
  XawFormDoLayout(meswin_form, True);

  Dimension list_height = 0;
  Dimension internal_height = 0;
  XtVaGetValues(meswin_list, XtNheight, &list_height, XtNinternalHeight, &internal_height,
                nullptr);
  Dimension height = list_height;
  int count = message_store.count;
  if (count > ROWS_SHOWN_MAX) {
    int row_height = (list_height - 2 * internal_height) / count;
    height = static_cast<Dimension>(ROWS_SHOWN_MAX * row_height + 2 * internal_height);
  }
  XtVaSetValues(meswin_viewport, XtNheight, height, nullptr);
}

void meswin_scroll_to_end()
{
  int count = message_store.count;
  if (!meswin_shell || count <= ROWS_SHOWN_MAX) {
    return;
  }
  Dimension list_height = 0;
  XtVaGetValues(meswin_list, XtNheight, &list_height, nullptr);
  auto y = static_cast<int>(static_cast<double>(count - 1) / count * list_height);
  XawViewportSetCoordinates(meswin_viewport, 0, static_cast<Position>(y));
}

// The message of the list's selected row, or -1.
int selected_message()
{
  int row = list_current_row(meswin_list);
  return row >= 0 && row < message_store.count ? row : -1;
}

bool message_tile_of(int row, int *x, int *y)
{
  if (row < 0 || !message_tile_known(message_store.xs[row], message_store.ys[row])) {
    return false;
  }
  *x = message_store.xs[row];
  *y = message_store.ys[row];
  return true;
}

city *own_city_at(int x, int y)
{
  city *pcity = tile_city_at(x, y);
  return pcity && pcity->owner == game.own_player_index ? pcity : nullptr;
}

void meswin_list_callback(Widget, XtPointer, XtPointer)
{
  int x = 0;
  int y = 0;
  bool has_tile = message_tile_of(selected_message(), &x, &y);
  XtSetSensitive(meswin_goto_command, has_tile);
  XtSetSensitive(meswin_popcity_command, has_tile && own_city_at(x, y));
}

void meswin_close_callback(Widget w, XtPointer, XtPointer)
{
  meswin_dialog_destroy(w);
}

void meswin_goto_callback(Widget, XtPointer, XtPointer)
{
  int x = 0;
  int y = 0;
  if (message_tile_of(selected_message(), &x, &y)) {
    mapcanvas_center_on(x, y);
  }
}

void meswin_popcity_callback(Widget, XtPointer, XtPointer)
{
  int x = 0;
  int y = 0;
  city *pcity = message_tile_of(selected_message(), &x, &y) ? own_city_at(x, y) : nullptr;
  if (!pcity) {
    return;
  }
  if (center_when_popup_city) {
    mapcanvas_center_on(x, y);
  }
  city_dialog_open(pcity, 0);
}

Widget action_command_create(const char *name, XtCallbackProc callback)
{
  Widget w = labelled_widget_create(name, commandWidgetClass, meswin_form);
  XtAddCallback(w, XtNcallback, callback, nullptr);
  return w;
}

void meswin_build()
{
  meswin_shell =
      XtCreatePopupShell("meswinpopup", topLevelShellWidgetClass, toplevel, nullptr, 0);
  unwrap_shell_title(meswin_shell);
  unwrap_icon_name(meswin_shell);
  shell_forget_on_destroy(meswin_shell, &meswin_shell);
  meswin_form = XtVaCreateManagedWidget("meswinform", formWidgetClass, meswin_shell, nullptr);
  meswin_label = labelled_widget_create("meswinlabel", labelWidgetClass, meswin_form);
  meswin_viewport =
      XtVaCreateManagedWidget("meswinviewport", viewportWidgetClass, meswin_form, nullptr);
  meswin_list = XtVaCreateManagedWidget("meswinlist", listWidgetClass, meswin_viewport, XtNlist,
                                        placeholder_rows, nullptr);
  rows_handed = 0;
  texts_measured = 0;
  longest_width = 0;
  XtAddCallback(meswin_list, XtNcallback, meswin_list_callback, nullptr);
  action_command_create("meswinclosecommand", meswin_close_callback);
  meswin_goto_command = action_command_create("meswingotocommand", meswin_goto_callback);
  meswin_popcity_command = action_command_create("meswinpopcitycommand", meswin_popcity_callback);
  XtSetSensitive(meswin_goto_command, False);
  XtSetSensitive(meswin_popcity_command, False);

  meswin_dialog_refresh();
  XtRealizeWidget(meswin_shell);
  XSetWMProtocols(display, XtWindow(meswin_shell), &wm_delete_window, 1);
  // Parsed once: the toolkit keeps every table it parses.
  static XtTranslations close_message =
      XtParseTranslationTable("<Message>WM_PROTOCOLS: msg-close-messages()");
  XtOverrideTranslations(meswin_shell, close_message);
}

void meswin_show()
{
  place_popup_relative(toplevel, meswin_shell, WINDOW_PERCENT, WINDOW_PERCENT);
  XtPopup(meswin_shell, XtGrabNone);
  XtVaSetValues(meswin_viewport, XtNforceBars, True, nullptr);
  meswin_scroll_to_end();
}

}  // namespace

void meswin_add(const generic_message_packet *message)
{
  const char *text = message->message;
  if (strncmp(text, GAME_PREFIX, GAME_PREFIX_LENGTH) == 0) {
    text += GAME_PREFIX_LENGTH;
  }
  store_grow();
  size_t length = strlen(text);
  size_t padded = length > MESSAGE_MIN_LENGTH ? length : MESSAGE_MIN_LENGTH;
  auto *copy = static_cast<char *>(QEL_MALLOC(padded + 1));
  memcpy(copy, text, length);
  memset(copy + length, ' ', padded - length);
  copy[padded] = '\0';

  message_store_record &store = message_store;
  store.texts[store.count] = copy;
  store.xs[store.count] = message->x;
  store.ys[store.count] = message->y;
  store.count++;
  store.texts[store.count] = nullptr;
  if (!update_delayed) {
    meswin_dialog_refresh();
    meswin_scroll_to_end();
  }
}

void meswin_clear()
{
  store_grow();
  message_store_record &store = message_store;
  for (int i = 0; i < store.count; i++) {
    free(store.texts[i]);
    store.texts[i] = nullptr;
    store.xs[i] = 0;
    store.ys[i] = 0;
  }
  store.texts[0] = nullptr;
  store.count = 0;
  texts_measured = 0;
  longest_width = 0;
  meswin_dialog_refresh();
  if (meswin_shell) {
    XtSetSensitive(meswin_goto_command, False);
    XtSetSensitive(meswin_popcity_command, False);
  }
}

void meswin_dialog_refresh()
{
  if (!meswin_shell && message_store.count > 0 && client_popups_allowed()) {
    meswin_build();
    meswin_show();
    return;
  }
  if (meswin_shell) {
    meswin_list_update();
  }
}

void meswin_dialog_open()
{
  bool existed = meswin_shell != nullptr;
  if (!existed) {
    meswin_build();
  }
  place_popup_relative(toplevel, meswin_shell, WINDOW_PERCENT, WINDOW_PERCENT);
  XtPopup(meswin_shell, XtGrabNone);
  if (existed) {
    meswin_dialog_refresh();
  }
  XtVaSetValues(meswin_viewport, XtNforceBars, True, nullptr);
  meswin_scroll_to_end();
}

void meswin_update_delay_on()
{
  update_delayed = 1;
}

void meswin_update_delay_off()
{
  update_delayed = 0;
}

void meswin_dialog_destroy(Widget)
{
  if (meswin_shell) {
    Widget shell = meswin_shell;
    meswin_shell = nullptr;
    rows_handed = 0;
    XtDestroyWidget(shell);
  }
}
