// The small popups that the rest of the client builds on: the notify
// dialog (a caption, a headline, lines of text and Close), the notify
// dialog of an event on a tile (with "Goto and Close"), and the message
// dialog, a question with any number of buttons. notify_dialog_open and
// notify_goto_dialog_open are the client core's (gui_iface.h).
#pragma once

#include <X11/Intrinsic.h>

#include <cstddef>
#include <initializer_list>

#include "gui_iface.h"

// One button of a message dialog: its callback with the client data, and
// whether the button keeps its width when its label is unwrapped.
struct message_dialog_button {
  XtCallbackProc callback;
  XtPointer data;
  int keep_width;
};

// A dialog named shell_name (its title comes from the resources) under
// the parent, which is insensitive while it is up: "dlabel" shows the
// text, "button0", "button1", ... the buttons in the order given. Every
// callback ends with message_dialog_destroy on its own button; the caller
// that keeps the shell forgets it when it is destroyed.
Widget message_dialog_open(Widget parent, const char *shell_name, const char *text,
                           const message_dialog_button *buttons, size_t count);
inline Widget message_dialog_open(Widget parent, const char *shell_name, const char *text,
                                  std::initializer_list<message_dialog_button> buttons)
{
  return message_dialog_open(parent, shell_name, text, buttons.begin(), buttons.size());
}
// The dialog of the pressed button destroyed, its parent sensitive again.
void message_dialog_destroy(Widget button);

// A popdown callback that destroys the shell that popped down.
void popdown_destroy_callback(Widget w, XtPointer client_data, XtPointer call_data);
