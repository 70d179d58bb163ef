// Placeholders until the dialogs are built: nothing opens.
#include "dialogs.h"

#include "gui_iface.h"

void rates_icon_callback(Widget, XtPointer, XtPointer) {}
void government_dialog_open() {}
