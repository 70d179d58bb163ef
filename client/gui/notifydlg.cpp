/*
 * Builds and closes small popups of two kinds: notify dialogs under the main window, and question
 * dialogs under a given parent with the caller's list of buttons. Both put their buttons directly
 * in a form inside the shell, and the closing code relies on this to reach the shell from the
 * pressed button. A plain notify dialog and a question make their parent insensitive until they
 * are closed, while a notify dialog with a tile leaves the main window usable. The tiles of those
 * dialogs share one list, which a destroy callback on the goto button keeps in step.
 */
#include "notifydlg.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>

#include <forward_list>

#include "gui_main.h"
#include "gui_stuff.h"
#include "support.h"

namespace {

// Where the main window's notify dialogs show, in percent of its size;
// a message dialog shows at a tenth of its parent's.
constexpr int NOTIFY_X_PERCENT = 25;
constexpr int NOTIFY_Y_PERCENT = 5;
constexpr int MESSAGE_PERCENT = 10;

// The tile of each open notify dialog with a position, newest first; the
// goto button names its dialog.
struct notify_position {
  // The widget pointer is the key: the goto callback searches by it and the destroy callback
  // removes by it.
  Widget goto_button;
  int x;
  int y;
};
std::forward_list<notify_position> notify_positions;

// The close button comes back without a callback, so each opener has to add one.
struct notify_widgets {
  Widget shell;
  Widget headline;
  Widget label;
  Widget close;
};

// The texts are the server's and shown as they are; only the buttons'
// labels come from the resources.
notify_widgets notify_dialog_build(const char *caption, const char *headline,
                                   const char *lines)
{
  notify_widgets made;
  made.shell = XtCreatePopupShell(caption, transientShellWidgetClass, toplevel, nullptr, 0);
  Widget form = XtVaCreateManagedWidget("notifyform", formWidgetClass, made.shell, nullptr);
  made.headline = XtVaCreateManagedWidget("notifyheadline", labelWidgetClass, form, XtNlabel,
                                          headline, nullptr);
  made.label =
      XtVaCreateManagedWidget("notifylabel", labelWidgetClass, form, XtNlabel, lines, nullptr);
  made.close = labelled_widget_create("notifycommand", commandWidgetClass, form);
  return made;
}

// The grey headline spans the dialog: at least as wide as the text.
void headline_widen(Widget headline, Dimension wanted)
{
  if (wanted > widget_width_get(headline)) {
    XtVaSetValues(headline, XtNwidth, wanted, nullptr);
  }
}

void notify_popup(Widget shell)
{
  place_popup_relative(toplevel, shell, NOTIFY_X_PERCENT, NOTIFY_Y_PERCENT);
  XtPopup(shell, XtGrabNone);
}

// The dialog's shell is the button's grandparent.
void notify_close(Widget button)
{
  XtDestroyWidget(XtParent(XtParent(button)));
  XtSetSensitive(toplevel, True);
}

void notify_close_callback(Widget w, XtPointer, XtPointer)
{
  notify_close(w);
}

// Whoever destroys the dialog, its tile goes with it.
void notify_position_forget(Widget goto_button, XtPointer, XtPointer)
{
  notify_positions.remove_if(
      [goto_button](const notify_position &record) { return record.goto_button == goto_button; });
}

void notify_goto_callback(Widget w, XtPointer, XtPointer)
{
  int x = 0;
  int y = 0;
  // The tile is copied out before notify_close, because destroying the dialog also drops its
  // record.
  for (const notify_position &record : notify_positions) {
    if (record.goto_button == w) {
      x = record.x;
      y = record.y;
      break;
    }
  }
  mapcanvas_center_on(x, y);
  notify_close(w);
}

}  // namespace

void notify_dialog_open(const char *caption, const char *headline, const char *lines)
{
  notify_widgets made = notify_dialog_build(caption, headline, lines);
  headline_widen(made.headline, widget_width_get(made.label));
  XtAddCallback(made.close, XtNcallback, notify_close_callback, nullptr);
  notify_popup(made.shell);
  // Insensitivity spreads to a widget's normal children but not to its popup shells, so the
  // dialog's own button still works.
  XtSetSensitive(toplevel, False);
}

void notify_goto_dialog_open(const char *headline, const char *lines, int map_x, int map_y)
{
  // Tile 0, 0 counts as no tile: the message gets the plain dialog, which blocks the main window
  // and has no goto button.
  if (map_x == 0 && map_y == 0) {
    notify_dialog_open("Message:", headline, lines);
    return;
  }
  notify_widgets made = notify_dialog_build("Message:", headline, lines);
  // Created in the same form as the close button, so that notify_close finds the shell two parents
  // up from either one.
  Widget go = labelled_widget_create("notifygotocommand", commandWidgetClass,
                                     XtParent(made.close));
  Dimension wanted = widget_width_get(made.label);
  // The headline spans the wider of the text and the two buttons together: with a text of 120
  // pixels and buttons of 60 and 90, it is widened to 150 if it is narrower.
  Dimension buttons = static_cast<Dimension>(widget_width_get(made.close) + widget_width_get(go));
  headline_widen(made.headline, buttons > wanted ? buttons : wanted);

  notify_positions.push_front({go, map_x, map_y});
  XtAddCallback(go, XtNdestroyCallback, notify_position_forget, nullptr);
  XtAddCallback(made.close, XtNcallback, notify_close_callback, nullptr);
  XtAddCallback(go, XtNcallback, notify_goto_callback, nullptr);
  notify_popup(made.shell);
}

Widget message_dialog_open(Widget parent, const char *shell_name, const char *text,
                           const message_dialog_button *buttons, size_t count)
{
  XtSetSensitive(parent, False);
  Widget shell = XtCreatePopupShell(shell_name, transientShellWidgetClass, parent, nullptr, 0);
  unwrap_shell_title(shell);
  Widget form = XtVaCreateManagedWidget("dform", formWidgetClass, shell, nullptr);
  XtVaCreateManagedWidget("dlabel", labelWidgetClass, form, XtNlabel, text, nullptr);
  int number = 0;
  for (size_t i = 0; i < count; i++) {
    const message_dialog_button &button = buttons[i];
    char name[32];
    // The number follows the position in the caller's array, so three buttons are button0, button1
    // and button2, and reordering the array changes which name each callback gets.
    safe_snprintf(name, sizeof(name), "button%d", number++);
    Widget w = XtVaCreateManagedWidget(name, commandWidgetClass, form, nullptr);
    if (button.keep_width) {
      unwrap_label_keep_width(w);
    } else {
      unwrap_label(w);
    }
    XtAddCallback(w, XtNcallback, button.callback, button.data);
  }
  place_popup_relative(parent, shell, MESSAGE_PERCENT, MESSAGE_PERCENT);
  XtPopup(shell, XtGrabNone);
  return shell;
}

void message_dialog_destroy(Widget button)
{
  Widget shell = XtParent(XtParent(button));
  // The parent is reached through the shell, so this comes before the destroy, which outside event
  // dispatch frees the shell at once.
  XtSetSensitive(XtParent(shell), True);
  XtDestroyWidget(shell);
}

void popdown_destroy_callback(Widget w, XtPointer, XtPointer)
{
  XtDestroyWidget(w);
}
