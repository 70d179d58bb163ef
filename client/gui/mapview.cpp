// Placeholders until the map view is built: nothing is drawn.
#include "mapview.h"

#include "graphics.h"
#include "gui_iface.h"
#include "tilespec.h"

void map_canvas_expose(Widget, XEvent *, Region, XtPointer) {}
void scrollbar_jump_callback(Widget, XtPointer, XtPointer) {}
void scrollbar_scroll_callback(Widget, XtPointer, XtPointer) {}
void map_canvas_resize() {}
void draw_unit_pixmap(unit *, Pixmap, int, int) {}

Pixmap citizen_pixmap_for(int i)
{
  i = i < 0 ? 0 : (i >= NUM_TILES_CITIZEN ? NUM_TILES_CITIZEN - 1 : i);
  const sprite *picture = sprite_table.citizen[i];
  return picture ? picture->pixmap : 0;
}

int map_to_canvas_x(int map_x) { return map_x; }
int map_to_canvas_y(int map_y) { return map_y; }
void mapcanvas_redraw_area(int, int, int, int, int) {}
void mapcanvas_refresh_tile(int, int, int) {}
void draw_city_workers_overlay(city *, int) {}
void mapcanvas_center_on(int, int) {}
