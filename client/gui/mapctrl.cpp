#include "mapctrl.h"

#include <cstdint>

#include "clinet.h"
#include "control.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "inputdlg.h"
#include "map.h"
#include "mapview.h"
#include "packets.h"
#include "packets_request.h"
#include "qelclient.h"
#include "support.h"
#include "tilespec.h"
#include "unit.h"

namespace {

// Ok carries the settler's id, Cancel none. A settler that has gone in
// the meantime founds nothing.
void newcity_name_callback(Widget w, XtPointer client_data, XtPointer)
{
  int unit_id = static_cast<int>(reinterpret_cast<intptr_t>(client_data));
  unit *settler = unit_id ? unit_lookup_id(unit_id) : nullptr;
  if (settler) {
    unit_request_packet request = {};
    request.unit_id = settler->id;
    // The request's field holds 31 characters.
    safe_strcpy_array(request.name, input_dialog_text(w));
    write_packet_unit_request(server_connection_if_open(), &request, PKT_UNIT_BUILD_CITY);
  }
  destroy_input_dialog(w);
}

}  // namespace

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

void newcity_dialog_open(unit *punit, const char *suggested_name)
{
  input_dialog_open(toplevel, "shellnewcityname", "What should we call our new city?",
                    suggested_name, newcity_name_callback,
                    reinterpret_cast<XtPointer>(static_cast<intptr_t>(punit->id)),
                    newcity_name_callback, nullptr);
}
