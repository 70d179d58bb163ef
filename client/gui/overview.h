// The overview map beside the main view.
#pragma once

#include <X11/Intrinsic.h>

void overview_canvas_expose(Widget w, XEvent *event, Region region, XtPointer data);
// Paints the whole store in one standard colour.
void overview_store_fill(int color);
