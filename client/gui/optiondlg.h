// The message options dialog (where each kind of event is shown) and the
// local options dialog (the client options), both modal: the main window
// is insensitive while one is up. Neither writes the options file, which
// the Game menu's "Save Settings" does.
#pragma once

#include <X11/Intrinsic.h>

void messageopt_dialog_open();
void option_dialog_open();

// A Yes/No toggle's callback: the label follows the state.
void toggle_callback(Widget w, XtPointer client_data, XtPointer call_data);
// Sets a Yes/No toggle's state and label.
void toggle_show(Widget toggle, bool on);
bool toggle_is_set(Widget toggle);
