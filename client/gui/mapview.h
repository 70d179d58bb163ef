// The map view: a rectangle of whole map tiles painted into a backing
// store and copied to the "mapcanvas" window, with the city names, the
// work-area overlay, the cross mark and the animations drawn on the window
// only; its scroll bars; and the small drawing primitives that the unit
// icons and the city dialog share (a tile, a unit, upkeep, frames, tile
// numbers, citizens).
#pragma once

#include <X11/Intrinsic.h>

// mapcanvas_tile_visible and the animations are the client core's
// (gui_iface.h).
#include "gui_iface.h"

struct city;
struct sprite;
struct unit;

// The map store: map_view_width x map_view_height tiles at display_depth.
extern Pixmap map_canvas_store;
// The map position of the view's top-left cell, and the view's size in
// tiles. The origin is meaningful only while the game runs.
extern int map_view_x0;
extern int map_view_y0;
extern int map_view_width;
extern int map_view_height;

// The view's size in whole tiles for a canvas of that many pixels.
int map_view_tiles_for(int pixels, int tile_size);
// The number of frames of a unit's slide for the option's value.
int unit_move_steps(int option, int tile_width, int tile_height);

// Cell positions are in tiles: the pixel position is col x tile width.
void draw_tile_pixmap(Pixmap pixmap, int col, int row, int x, int y, int city_mode);
void draw_unit_pixmap(unit *punit, Pixmap pixmap, int col, int row);
// Through the sprite's mask; nothing for none.
void pixmap_put_overlay(Pixmap pixmap, int col, int row, const sprite *picture);
void draw_black_tile(Pixmap pixmap, int col, int row);
void draw_tile_frame(Pixmap pixmap, int col, int row);
// Each value clamped to 0..9.
void draw_city_map_numbers(Pixmap pixmap, int col, int row, int food, int shields, int trade);
// For a supported-unit picture of a tile with a strip of small icons below.
void draw_unit_upkeep(unit *punit, Pixmap pixmap);
// Citizen picture i, clamped to 0..8; 0 when the tile set lacks it.
Pixmap citizen_pixmap_for(int i);
Pixmap thumb_pixmap_for(int accepted);

// Every view cell repainted, the store copied to the window and the city
// names drawn; map_view_refresh (gui_iface.h) does the same.
void visible_map_redraw();
void city_names_draw();
// A new store for the map canvas's size; its contents wait for a repaint.
void map_canvas_resize();
void map_scrollbars_refresh();

void map_canvas_expose(Widget w, XEvent *event, Region region, XtPointer data);
void scrollbar_jump_callback(Widget w, XtPointer client_data, XtPointer percent);
void scrollbar_scroll_callback(Widget w, XtPointer client_data, XtPointer position);
