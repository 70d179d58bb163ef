// The mouse on the map canvas: the unit-control click, the tile
// information and re-centring.
#pragma once

#include <X11/Intrinsic.h>

struct city;

// The map tile under a pixel of the map canvas.
void mapcanvas_tile_at(int px, int py, int *x, int *y);
// The action "btn-select-mapcanvas".
void mapcanvas_button_press(XEvent *event);
// The action "btn-adjust-workers".
void city_workers_adjust_click(XEvent *event);
// The action "key-city-workers": the work-area overlay of the city near
// the tile under the pointer, in the next of three colours.
void city_workers_key_press(XEvent *event);
// The own city that could work the tile, or none; several: the last one
// chosen when it is among them.
city *city_near_tile_find(int x, int y);
// The spring-loaded popup of what the player knows of the tile, at the
// pointer's position in the canvas; nothing for an unknown tile.
void tile_info_popup_open(int px, int py, int x, int y);
