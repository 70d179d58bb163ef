// The mouse on the map canvas: the unit-control click, the tile
// information and re-centring.
#pragma once

#include <X11/Intrinsic.h>

// The map tile under a pixel of the map canvas.
void mapcanvas_tile_at(int px, int py, int *x, int *y);
// The action "btn-select-mapcanvas".
void mapcanvas_button_press(XEvent *event);
// The action "btn-adjust-workers".
void city_workers_adjust_click(XEvent *event);
void tile_info_popup_open(int px, int py, int x, int y);
