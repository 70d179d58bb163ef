// The small dialogs: notices, governments, revolution, rates.
#pragma once

#include <X11/Intrinsic.h>

// The callback of the ten tax-rate icons; the client data is the icon's
// index.
void rates_icon_callback(Widget w, XtPointer client_data, XtPointer call_data);
