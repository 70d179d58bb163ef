// The small dialogs of the kingdom and of units: the new government, the
// revolution question, the tax-rate icons, what to pillage, which line to
// connect, the unit selection of a stack and the caravan's arrival. The
// ones the client core opens are in gui_iface.h.
#pragma once

#include <X11/Intrinsic.h>

// The callback of the ten tax-rate icons; the client data is the icon's
// index.
void rates_icon_callback(Widget w, XtPointer client_data, XtPointer call_data);
// The destroy callback of a button or label showing a unit's picture:
// the picture is its own and goes with it.
void unit_select_destroy_callback(Widget w, XtPointer client_data, XtPointer call_data);
// "You say you wanna revolution?" from the Kingdom menu and its key.
void revolution_dialog_open();
