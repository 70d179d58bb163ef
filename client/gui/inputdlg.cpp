#include "inputdlg.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/AsciiText.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>

#include <cstring>

#include "gui_stuff.h"
#include "notifydlg.h"

namespace {

// Where the popup shows, in percent of its parent's size.
constexpr int INPUT_POPUP_PERCENT = 10;

}  // namespace

Widget input_dialog_open(Widget parent, const char *name, const char *message,
                         const char *default_text, XtCallbackProc ok_callback,
                         XtPointer ok_data, XtCallbackProc cancel_callback,
                         XtPointer cancel_data)
{
  default_text = default_text ? default_text : "";
  XtSetSensitive(parent, False);
  Widget shell = XtCreatePopupShell(name, transientShellWidgetClass, parent, nullptr, 0);
  unwrap_shell_title(shell);
  Widget form = XtVaCreateManagedWidget("iform", formWidgetClass, shell, nullptr);
  XtVaCreateManagedWidget("ilabel", labelWidgetClass, form, XtNlabel, message, nullptr);
  // The caret after the default, ready to edit it.
  Widget field = XtVaCreateManagedWidget(
      "iinput", asciiTextWidgetClass, form, XtNeditType, XawtextEdit, XtNstring, default_text,
      XtNinsertPosition, static_cast<XawTextPosition>(strlen(default_text)), nullptr);
  Widget ok = labelled_widget_create("iokcommand", commandWidgetClass, form);
  Widget cancel = labelled_widget_create("icancelcommand", commandWidgetClass, form);

  place_popup_relative(parent, shell, INPUT_POPUP_PERCENT, INPUT_POPUP_PERCENT);
  XtPopup(shell, XtGrabNone);
  XtAddCallback(ok, XtNcallback, ok_callback, ok_data);
  XtAddCallback(cancel, XtNcallback, cancel_callback, cancel_data);
  // Keys typed in the parent, or anywhere in the popup, reach the field.
  XtSetKeyboardFocus(parent, field);
  XtSetKeyboardFocus(shell, field);
  return shell;
}

const char *input_dialog_text(Widget button)
{
  return text_field_value(XtNameToWidget(XtParent(button), "iinput"));
}

void destroy_input_dialog(Widget button)
{
  // The same tree as a message dialog's: button, form, shell, parent.
  message_dialog_destroy(button);
}

void input_dialog_key_ok(Widget field)
{
  simulate_button_click(XtNameToWidget(XtParent(field), "iokcommand"));
}
