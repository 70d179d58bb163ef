/*
 * Lets the player enter a name, host and port and join a server, with a second dialog that lists
 * servers to pick from. A click on a directory row only fills the host and port fields; Connect
 * then copies the fields into user_name_setting, connect_host and connect_port and tries the
 * connection. Success takes both dialogs down and makes the main window sensitive again, while
 * failure leaves them up and puts the reason in the output window. The list widget reads
 * server_rows in place, so the rows must outlive that widget.
 */
#include "connectdlg.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/AsciiText.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/List.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "clinet.h"
#include "directory_list.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "mem.h"
#include "qelclient.h"
#include "support.h"

namespace {

constexpr long PORT_MAX = 65535;

// The connect dialog, none while closed; its fields and its Connect
// button (for Return) belong to the dialog built last.
Widget connect_shell = nullptr;
Widget name_field = nullptr;
Widget host_field = nullptr;
Widget port_field = nullptr;
Widget connect_button = nullptr;

// The directory dialog, none while closed, and the rows its list shows.
Widget meta_shell = nullptr;
// The strings are heap copies owned by this table. They lie without gaps from index 0, and the
// extra slot keeps a none after a full table.
char *server_rows[META_ROWS_MAX + 1];

Widget text_field_create(const char *name, Widget parent, const char *text)
{
  return XtVaCreateManagedWidget(name, asciiTextWidgetClass, parent, XtNeditType, XawtextEdit,
                                 XtNstring, text, nullptr);
}

// A text that does not begin with a number leaves the port as it was; one
// outside the ports would wrap to another, so it does too, and says so.
void port_field_read()
{
  const char *text = text_field_value(port_field);
  char *end = nullptr;
  // strtol leaves errno alone when it succeeds, so an old ERANGE would refuse a good port. "80x"
  // is taken as 80, "70000" is refused, and an empty text returns at the next test.
  errno = 0;
  long value = strtol(text, &end, 10);
  if (end == text) {
    return;
  }
  if (errno == ERANGE || value < 0 || value > PORT_MAX) {
    char line[128];
    safe_snprintf(line, sizeof(line), "Port %.20s is not from 0 to 65535; port %d stays.", text,
                  connect_port);
    output_window_append(line);
    return;
  }
  connect_port = static_cast<int>(value);
}

// Every row from the index on goes; the none ends the table there.
void rows_end_at(char **rows, int index)
{
  // Stopping at the first none relies on the rows having no gaps: when 7 rows replace 10, the
  // index is 7 and rows 7 to 9 are freed.
  for (int i = index; i <= META_ROWS_MAX && rows[i]; i++) {
    free(rows[i]);
    rows[i] = nullptr;
  }
}

// Fetches the directory's list into the table; 0, or -1 with the reason
// and the table as it was.
int meta_dialog_fill(char **rows, char *errbuf, int errbufsize)
{
  // The fetch comes before any row is touched, which is what keeps the table whole on failure.
  genlist *entries = directory_list_fetch(errbuf, errbufsize);
  if (!entries) {
    return -1;
  }
  int count = 0;
  for (server_entry *entry : genlist_items<server_entry>(entries)) {
    if (count == META_ROWS_MAX) {
      break;
    }
    char row[256];
    // meta_list_callback reads host and port back as the first two words, so these columns must
    // stay first; the spaces in the format part them even when a name is longer than 35.
    safe_snprintf(row, sizeof(row), "%-35s %-5s %-11s %-11s %2s   %s", entry->name, entry->port,
                  entry->version, entry->status, entry->players, entry->comment);
    free(rows[count]);
    rows[count++] = QEL_STRDUP(row);
  }
  directory_list_free(entries);
  rows_end_at(rows, count);
  return 0;
}

void meta_dialog_close()
{
  if (meta_shell) {
    XtDestroyWidget(meta_shell);
    meta_shell = nullptr;
  }
}

bool meta_dialog_refresh(Widget list)
{
  char errbuf[128];
  if (meta_dialog_fill(server_rows, errbuf, sizeof(errbuf)) == -1) {
    output_window_append(errbuf);
    return false;
  }
  // A count of 0 makes the widget count up to the none, a longest of 0 makes it measure the rows,
  // and True lets it resize.
  XawListChange(list, const_cast<const char **>(server_rows), 0, 0, True);
  return true;
}

// The word of the row that starts at or after *cursor, cut to fit.
void row_word_take(const char *&cursor, char *word, size_t size)
{
  while (isspace(static_cast<unsigned char>(*cursor))) {
    cursor++;
  }
  size_t length = strcspn(cursor, " \t\n");
  // The size includes the end mark: a word of 5 is copied with size 6, and one of 70 into 64 bytes
  // keeps 63. The cursor still passes the whole word, so the rest of a cut host does not turn up
  // as the port.
  safe_strlcpy(word, cursor, length + 1 < size ? length + 1 : size);
  cursor += length;
}

void meta_list_callback(Widget, XtPointer, XtPointer call_data)
{
  const auto *current = static_cast<const XawListReturnStruct *>(call_data);
  // host_field and port_field belong to the connect dialog, so a click after that dialog has gone
  // must not touch them.
  if (!connect_shell || !current || current->list_index == XAW_LIST_NONE || !current->string) {
    return;
  }
  const char *cursor = current->string;
  char host[64];
  char port[16];
  row_word_take(cursor, host, sizeof(host));
  row_word_take(cursor, port, sizeof(port));
  XtVaSetValues(host_field, XtNstring, host, nullptr);
  XtVaSetValues(port_field, XtNstring, port, nullptr);
}

void meta_update_callback(Widget, XtPointer client_data, XtPointer)
{
  meta_dialog_refresh(static_cast<Widget>(client_data));
}

void meta_close_callback(Widget, XtPointer, XtPointer)
{
  meta_dialog_close();
}

void meta_destroy_callback(Widget, XtPointer, XtPointer)
{
  // The list reads the table until it is destroyed, so the rows are freed here and not where the
  // dialog is closed.
  rows_end_at(server_rows, 0);
}

void meta_dialog_build(Widget reference)
{
  meta_shell = unwrap_shell_title(
      XtCreatePopupShell("metadialog", transientShellWidgetClass, toplevel, nullptr, 0));
  shell_forget_on_destroy(meta_shell, &meta_shell);
  Widget form = XtVaCreateManagedWidget("metaform", formWidgetClass, meta_shell, nullptr);
  Widget legend = labelled_widget_create("legend", labelWidgetClass, form);
  Widget list = XtVaCreateManagedWidget("metalist", listWidgetClass, form, XtNlist,
                                        server_rows, nullptr);
  Widget update = labelled_widget_create("update", commandWidgetClass, form);
  Widget close = labelled_widget_create("closecommand", commandWidgetClass, form);
  if (!meta_dialog_refresh(list)) {
    meta_dialog_close();
    return;
  }
  XtAddCallback(list, XtNcallback, meta_list_callback, nullptr);
  XtAddCallback(list, XtNdestroyCallback, meta_destroy_callback, nullptr);
  XtAddCallback(update, XtNcallback, meta_update_callback, list);
  XtAddCallback(close, XtNcallback, meta_close_callback, nullptr);

  // Read after the refresh, which has let the list resize to its rows.
  Dimension width = 0;
  XtVaGetValues(list, XtNwidth, &width, nullptr);
  XtVaSetValues(legend, XtNwidth, width, nullptr);
  place_popup_relative(reference, meta_shell, 0, 90);
  XtPopup(meta_shell, XtGrabNone);
  XtSetKeyboardFocus(toplevel, meta_shell);
}

void connect_callback(Widget, XtPointer, XtPointer)
{
  safe_strcpy_array(user_name_setting, text_field_value(name_field));
  safe_strcpy_array(connect_host, text_field_value(host_field));
  port_field_read();
  char errbuf[512];
  // A join request that loses the connection at once brings a fresh
  // dialog, after this one has gone.
  server_loss_defer_begin();
  if (server_connect(user_name_setting, connect_host, connect_port, errbuf, sizeof(errbuf))
      != -1) {
    XtDestroyWidget(connect_shell);
    connect_shell = nullptr;
    meta_dialog_close();
    // The turn-done button waits for the first turn.
    XtSetSensitive(toplevel, True);
  } else {
    output_window_append(errbuf);
  }
  server_loss_defer_end();
}

void connect_meta_callback(Widget, XtPointer client_data, XtPointer)
{
  if (!meta_shell) {
    meta_dialog_build(static_cast<Widget>(client_data));
  }
}

void connect_quit_callback(Widget, XtPointer, XtPointer)
{
  client_quit();
}

}  // namespace

void connect_dialog_open()
{
  if (connect_shell) {
    // An unrealized shell has no window to raise yet.
    if (XtIsRealized(connect_shell)) {
      XRaiseWindow(display, XtWindow(connect_shell));
    }
    return;
  }
  // The button gets a flag of its own, so it stays insensitive when connect_callback makes
  // toplevel sensitive again.
  XtSetSensitive(turn_done_button, False);
  XtSetSensitive(toplevel, False);

  connect_shell = unwrap_shell_title(
      XtCreatePopupShell("connectdialog", transientShellWidgetClass, toplevel, nullptr, 0));
  shell_forget_on_destroy(connect_shell, &connect_shell);
  Widget form = XtVaCreateManagedWidget("cform", formWidgetClass, connect_shell, nullptr);
  unwrap_label_keep_width(XtVaCreateManagedWidget("cheadline", labelWidgetClass, form, nullptr));
  labelled_widget_create("cnamel", labelWidgetClass, form);
  name_field = text_field_create("cnamei", form, user_name_setting);
  labelled_widget_create("chostl", labelWidgetClass, form);
  host_field = text_field_create("chosti", form, connect_host);
  labelled_widget_create("cportl", labelWidgetClass, form);
  char port[512];
  safe_snprintf(port, sizeof(port), "%d", connect_port);
  port_field = text_field_create("cporti", form, port);
  connect_button = labelled_widget_create("cconnectc", commandWidgetClass, form);
  Widget meta = labelled_widget_create("cmetac", commandWidgetClass, form);
  Widget quit = labelled_widget_create("cquitc", commandWidgetClass, form);

  XtAddCallback(connect_button, XtNcallback, connect_callback, nullptr);
  XtAddCallback(quit, XtNcallback, connect_quit_callback, nullptr);
  XtAddCallback(meta, XtNcallback, connect_meta_callback, connect_shell);

  place_popup_relative(toplevel, connect_shell, 30, 0);
  XtPopup(connect_shell, XtGrabNone);
  XtSetKeyboardFocus(toplevel, connect_shell);
}

void connect_key_callback(Widget)
{
  // connect_button is stale once the dialog has closed, so the press is passed on only while the
  // shell is set.
  if (connect_shell) {
    simulate_button_click(connect_button);
  }
}
