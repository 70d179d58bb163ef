#include "dialogs.h"

#include <X11/StringDefs.h>

#include "gui_iface.h"
#include "gui_main.h"

// Placeholders until the dialogs are built: nothing opens.
void rates_icon_callback(Widget, XtPointer, XtPointer) {}
void government_dialog_open() {}

void unit_select_destroy_callback(Widget w, XtPointer, XtPointer)
{
  Pixmap picture = None;
  XtVaGetValues(w, XtNbitmap, &picture, nullptr);
  if (picture != None) {
    XFreePixmap(display, picture);
  }
}
