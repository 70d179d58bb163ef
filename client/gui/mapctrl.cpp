#include "mapctrl.h"

#include "control.h"
#include "gui_iface.h"
#include "map.h"
#include "mapview.h"
#include "qelclient.h"
#include "tilespec.h"

void mapcanvas_tile_at(int px, int py, int *x, int *y)
{
  *x = map_wrap_x(px / normal_tile_width + map_view_x0);
  *y = map_clip_y(py / normal_tile_height + map_view_y0);
}

void mapcanvas_button_press(XEvent *event)
{
  if (client_state_get() != CLIENT_GAME_RUNNING_STATE || !map.tiles
      || event->type != ButtonPress) {
    return;
  }
  const XButtonEvent &press = event->xbutton;
  int x, y;
  mapcanvas_tile_at(press.x, press.y, &x, &y);
  if (press.button == Button1 && !(press.state & ControlMask)) {
    map_tile_click(x, y);
  } else if (press.button == Button2 || (press.state & ControlMask)) {
    tile_info_popup_open(press.x, press.y, x, y);
  } else {
    mapcanvas_center_on(x, y);
  }
}

// Placeholder until the worker toggle of the map input is built: a Shift
// click changes nothing.
void city_workers_adjust_click(XEvent *) {}

// Placeholder until the tile information popup is built: nothing opens.
void tile_info_popup_open(int, int, int, int) {}
