// The map view: the backing store of whole tiles, its window, the scroll
// bars and the pictures of units and citizens.
#pragma once

#include <X11/Intrinsic.h>

struct unit;

void map_canvas_expose(Widget w, XEvent *event, Region region, XtPointer data);
void scrollbar_jump_callback(Widget w, XtPointer client_data, XtPointer percent);
void scrollbar_scroll_callback(Widget w, XtPointer client_data, XtPointer position);
// A new store for the map canvas's size.
void map_canvas_resize();
// Citizen picture i, clamped to 0..8; 0 when the tile set lacks it.
Pixmap citizen_pixmap_for(int i);
void draw_unit_pixmap(unit *punit, Pixmap pixmap, int col, int row);
