// The small dialogs: notices, governments, revolution, rates, unit
// selection.
#pragma once

#include <X11/Intrinsic.h>

// The callback of the ten tax-rate icons; the client data is the icon's
// index.
void rates_icon_callback(Widget w, XtPointer client_data, XtPointer call_data);
// The destroy callback of a button or label showing a unit's picture:
// the picture is its own and goes with it.
void unit_select_destroy_callback(Widget w, XtPointer client_data, XtPointer call_data);
