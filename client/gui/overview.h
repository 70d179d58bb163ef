// The overview map at the top of the left column: the whole map at two
// pixels a tile, shifted east-west so that the main view's centre column
// sits in the middle, with a white frame around the main view; the tile
// set's radar picture before a game runs.
#pragma once

#include <X11/Intrinsic.h>

// The store holds the map unshifted: tile (x, y) is the 2 x 2 square at
// (2x, 2y).
extern Pixmap overview_store;
extern int overview_width;
extern int overview_height;

// The east-west shift, in tiles, that centres the view's column.
int overview_shift();
// The map tile under a pixel of the overview window.
void overview_tile_at(int px, int py, int *x, int *y);

void overview_canvas_expose(Widget w, XEvent *event, Region region, XtPointer data);
// Paints the whole store in one standard colour.
void overview_store_fill(int color);
// One tile's square in the store and on the window.
void overview_redraw_tile(int x, int y);
// The action "btn-select-overviewcanvas".
void overview_button_press(XEvent *event);
