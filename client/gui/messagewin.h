// The messages window: the event messages of the turn, each with its
// tile, from which the map centres on the tile or the own city there
// opens. Its gui_iface.h entries store, clear and refresh; these are what
// the Game menu and the X actions call.
#pragma once

#include <X11/Intrinsic.h>

// Builds the window when it is closed, places it and shows it, also with
// no message and under computer control.
void meswin_dialog_open();
// The window manager's close message ("msg-close-messages"), given the
// widget that received it; the messages stay.
void meswin_dialog_destroy(Widget w);
