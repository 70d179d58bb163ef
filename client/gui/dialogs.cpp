#include "dialogs.h"

#include <X11/StringDefs.h>

#include "gui_iface.h"
#include "gui_main.h"

// Placeholders until the dialogs are built: nothing opens.
void rates_icon_callback(Widget, XtPointer, XtPointer) {}
void government_dialog_open() {}

// Placeholder until the unit selection and caravan dialogs are built: no
// dialog opens, so every queued caravan is offered to nobody.
void unit_select_dialog_open(tile *) {}
int caravan_dialog_shown()
{
  return 0;
}
void caravan_dialog_open(unit *, city *, city *) {}

// Placeholder until the diplomat action dialogs are built: no dialog opens.
int diplomat_dialog_shown()
{
  return 0;
}
void diplomat_dialog_open(unit *, int, int) {}
// Placeholder until the diplomat action dialogs are built: the prices and
// the sabotage targets are stored, no dialog opens.
void incite_dialog_open(city *) {}
void bribe_dialog_open(unit *) {}
void sabotage_dialog_open(city *) {}

// Placeholder until the connect dialog for units is built: no dialog opens.
void unit_connect_dialog_open(unit *, int, int) {}

// Placeholder until the pillage dialog is built: no dialog opens.
void pillage_dialog_open(unit *, int) {}

void unit_select_destroy_callback(Widget w, XtPointer, XtPointer)
{
  Pixmap picture = None;
  XtVaGetValues(w, XtNbitmap, &picture, nullptr);
  if (picture != None) {
    XFreePixmap(display, picture);
  }
}
