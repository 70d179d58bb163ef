// Placeholders until the overview is built: there is no store yet.
#include "overview.h"

#include "gui_iface.h"

void overview_canvas_expose(Widget, XEvent *, Region, XtPointer) {}
void overview_store_fill(int) {}
void overview_set_size(int, int) {}
void overview_refresh() {}
void overview_refresh_viewrect() {}
