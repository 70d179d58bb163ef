/*
 * Runs two dialogs that block the main form while they are up: one routes each event to any of
 * three outputs, the other edits the rows of client_option_table. Opening either one builds its
 * widgets afresh, fills them from the current settings and then shows them. OK reads the widgets
 * back into the settings before the shell is destroyed, while Cancel destroys it without reading.
 * Between building and closing, the widgets are found through routing_toggles for the events and
 * through each option's own widget field for the options.
 */
#include "optiondlg.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/AsciiText.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/Toggle.h>

#include <climits>
#include <cstdlib>

#include "events.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "options.h"
#include "support.h"

namespace {

// The layout needs an even E_LAST: with an odd count such as 7, a column would hold 3 rows and
// position 6 would give column 2, past the two that exist.
constexpr int EVENTS_PER_COLUMN = E_LAST / 2;
constexpr int ROUTING_COLUMNS = 3;  // Out, Mes, Pop: the routing bits in order
constexpr int MESSAGEOPT_PLACE_X_PERCENT = 15;
constexpr int OPTION_PLACE_PERCENT = 25;

// Indexed by event number and routing bit, not by place on the screen. Each build overwrites it,
// so it describes the dialog built last.
Widget routing_toggles[E_LAST][ROUTING_COLUMNS];
Widget option_shell = nullptr;

Widget form_create(const char *name, Widget parent)
{
  return XtVaCreateManagedWidget(name, formWidgetClass, parent, nullptr);
}

Widget row_label_create(Widget parent, const char *text, Widget above)
{
  return XtVaCreateManagedWidget("label", labelWidgetClass, parent, XtNlabel, text, XtNfromVert,
                                 above, nullptr);
}

Widget toggle_create(Widget parent, Widget left, Widget above)
{
  Widget toggle = XtVaCreateManagedWidget("toggle", toggleWidgetClass, parent, XtNfromHoriz, left,
                                          XtNfromVert, above, nullptr);
  unwrap_label(toggle);
  XtAddCallback(toggle, XtNcallback, toggle_callback, nullptr);
  return toggle;
}

// The main window comes back and the dialog goes.
void modal_dialog_close(Widget shell)
{
  XtSetSensitive(main_form, True);
  XtDestroyWidget(shell);
}

// The shell is a popup of toplevel and not part of main_form, so making main_form insensitive
// leaves the dialog usable. Each way of closing has to go through modal_dialog_close, or the main
// form stays blocked.
void modal_dialog_show(Widget shell, int x_percent, int y_percent)
{
  place_popup_relative(toplevel, shell, x_percent, y_percent);
  XtPopup(shell, XtGrabNone);
  XtSetSensitive(main_form, False);
}

// ---- Message options -----------------------------------------------------------

void messageopt_ok_callback(Widget, XtPointer client_data, XtPointer)
{
  // Each event's mask is rebuilt from nothing, column 0 being bit 0: with Out and Pop on and Mes
  // off it is 1 + 4 = 5.
  for (int event = 0; event < E_LAST; event++) {
    int where = 0;
    for (int column = 0; column < ROUTING_COLUMNS; column++) {
      where |= toggle_is_set(routing_toggles[event][column]) ? 1 << column : 0;
    }
    message_where[event] = where;
  }
  modal_dialog_close(static_cast<Widget>(client_data));
}

void messageopt_cancel_callback(Widget, XtPointer client_data, XtPointer)
{
  modal_dialog_close(static_cast<Widget>(client_data));
}

Widget messageopt_dialog_build()
{
  Widget shell = unwrap_shell_title(
      XtCreatePopupShell("messageoptpopup", transientShellWidgetClass, toplevel, nullptr, 0));
  Widget form = form_create("messageoptform", shell);
  Widget title = labelled_widget_create("messageopttitle", labelWidgetClass, form);
  Widget explanation = labelled_widget_create("messageoptexpl", labelWidgetClass, form);
  Widget columns[2] = {form_create("messageoptcol1", form), form_create("messageoptcol2", form)};
  Widget above = nullptr;
  for (int position = 0; position < E_LAST; position++) {
    Widget column = columns[position / EVENTS_PER_COLUMN];
    if (position % EVENTS_PER_COLUMN == 0) {
      above = labelled_widget_create("messageoptcolhead", labelWidgetClass, column);
    }
    // Rows follow the sorted order, but the toggles are stored under the event number, so OK and
    // the opener can loop over events without knowing the order.
    int event = event_index_sorted[position];
    Widget label = row_label_create(column, event_names[event], above);
    Widget left = label;
    // The loop variable is a reference, so that the new widget lands in routing_toggles; each
    // toggle is placed to the right of the one before.
    for (Widget &toggle : routing_toggles[event]) {
      toggle = toggle_create(column, left, above);
      left = toggle;
    }
    above = label;
  }
  Widget ok = labelled_widget_create("messageoptokcommand", commandWidgetClass, form);
  Widget cancel = labelled_widget_create("messageoptcancelcommand", commandWidgetClass, form);
  XtAddCallback(ok, XtNcallback, messageopt_ok_callback, shell);
  XtAddCallback(cancel, XtNcallback, messageopt_cancel_callback, shell);
  XtRealizeWidget(shell);
  center_widget_horizontally(title);
  center_widget_horizontally(explanation);
  return shell;
}

// ---- Local options ---------------------------------------------------------------

// The number at the start of the text: blanks and a sign may lead, the
// digits up to the first other character count, no digits give 0.
int option_number_parse(const char *text)
{
  long value = strtol(text, nullptr, 10);
  // Clamped before the narrowing cast, so that a text such as "3000000000" gives INT_MAX instead
  // of a wrapped number.
  if (value > INT_MAX) {
    return INT_MAX;
  }
  return value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// The table outlives the dialog, so its widget pointers are cleared before the widgets go. The row
// with a null name ends the table.
void options_widgets_forget()
{
  for (client_option *o = client_option_table; o->name; o++) {
    o->widget = nullptr;
  }
}

void option_ok_callback(Widget, XtPointer, XtPointer)
{
  // The option's type decides how its widget is read, so this test has to match the one in
  // option_dialog_build that chose the widget. Reading comes first, since the next step clears the
  // pointers.
  for (client_option *o = client_option_table; o->name; o++) {
    auto w = static_cast<Widget>(o->widget);
    if (o->type == COT_TOGGLE) {
      *o->value = toggle_is_set(w) ? 1 : 0;
    } else {
      *o->value = option_number_parse(text_field_value(w));
    }
  }
  options_widgets_forget();
  modal_dialog_close(option_shell);
}

void option_cancel_callback(Widget, XtPointer, XtPointer)
{
  options_widgets_forget();
  modal_dialog_close(option_shell);
}

void option_dialog_build()
{
  option_shell = unwrap_shell_title(
      XtCreatePopupShell("optionpopup", transientShellWidgetClass, toplevel, nullptr, 0));
  shell_forget_on_destroy(option_shell, &option_shell);
  Widget form = form_create("optionform", option_shell);
  Widget title = labelled_widget_create("optionlabel", labelWidgetClass, form);
  Widget above = title;
  for (client_option *o = client_option_table; o->name; o++) {
    Widget label = row_label_create(form, o->description, above);
    Widget field = nullptr;
    if (o->type == COT_TOGGLE) {
      field = toggle_create(form, label, above);
    } else {
      field = XtVaCreateManagedWidget("input", asciiTextWidgetClass, form, XtNfromHoriz, label,
                                      XtNfromVert, above, XtNeditType, XawtextEdit, nullptr);
    }
    o->widget = field;
    // The next row hangs below this field, and after the loop the two buttons hang below the last
    // one.
    above = field;
  }
  Widget ok = labelled_widget_create("optionokcommand", commandWidgetClass, form);
  Widget cancel = labelled_widget_create("optioncancelcommand", commandWidgetClass, form);
  XtVaSetValues(ok, XtNfromVert, above, nullptr);
  XtVaSetValues(cancel, XtNfromVert, above, nullptr);
  XtAddCallback(ok, XtNcallback, option_ok_callback, nullptr);
  XtAddCallback(cancel, XtNcallback, option_cancel_callback, nullptr);
  XtRealizeWidget(option_shell);
  center_widget_horizontally(title);
}

}  // namespace

// Serves both as the toggle's Xt callback and as a plain call from toggle_show; it reads the state
// from the widget, so the label matches in either case.
void toggle_callback(Widget w, XtPointer, XtPointer)
{
  XtVaSetValues(w, XtNlabel, toggle_is_set(w) ? "Yes" : "No", nullptr);
}

void toggle_show(Widget toggle, bool on)
{
  XtVaSetValues(toggle, XtNstate, on ? True : False, nullptr);
  // Setting the state through resources does not run the toggle's callbacks, so the label is
  // updated by hand.
  toggle_callback(toggle, nullptr, nullptr);
}

bool toggle_is_set(Widget toggle)
{
  // XtVaGetValues writes a value of the resource's own type through the pointer, so this has to be
  // an Xt Boolean, not a bool or an int.
  Boolean on = False;
  XtVaGetValues(toggle, XtNstate, &on, nullptr);
  return on;
}

void messageopt_dialog_open()
{
  Widget shell = messageopt_dialog_build();
  for (int event = 0; event < E_LAST; event++) {
    for (int column = 0; column < ROUTING_COLUMNS; column++) {
      // The reverse of the OK callback: a mask of 5 shifted right by 0, 1 and 2 gives low bits 1,
      // 0 and 1, so Out and Pop show Yes and Mes shows No.
      toggle_show(routing_toggles[event][column], (message_where[event] >> column) & 1);
    }
  }
  modal_dialog_show(shell, MESSAGEOPT_PLACE_X_PERCENT, 0);
}

void option_dialog_open()
{
  option_dialog_build();
  // The build has just set every widget field in the table, which this loop depends on; the values
  // go in before the dialog is shown.
  for (client_option *o = client_option_table; o->name; o++) {
    auto w = static_cast<Widget>(o->widget);
    if (o->type == COT_TOGGLE) {
      toggle_show(w, *o->value != 0);
    } else {
      char text[32];
      safe_snprintf(text, sizeof(text), "%d", *o->value);
      XtVaSetValues(w, XtNstring, text, nullptr);
    }
  }
  modal_dialog_show(option_shell, OPTION_PLACE_PERCENT, OPTION_PLACE_PERCENT);
}
