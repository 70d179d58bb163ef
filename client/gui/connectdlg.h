// The connect dialog (name, host and port of the server to join) and the
// directory server's list of running servers, from which a row fills the
// host and port. connect_dialog_open (gui_iface.h) opens the first.
#pragma once

#include <X11/Intrinsic.h>

// The table that the list widget shows: at most this many rows and the
// none after the last.
constexpr int META_ROWS_MAX = 63;

// Return in any widget of the connect dialog presses Connect.
void connect_key_callback(Widget w);

