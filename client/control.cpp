// Placeholder until the unit focus and arrivals are built: the focus is
// only remembered, never chosen or moved on, arrivals are not queued, and
// a move is not animated.
#include "control.h"

#include "gui_iface.h"
#include "map.h"
#include "packets_world.h"
#include "unit.h"

namespace {

unit *focus_unit = nullptr;

}  // namespace

unit *unit_focus_get()
{
  return focus_unit;
}

void unit_focus_set(unit *punit)
{
  focus_unit = punit;
}

void unit_focus_set_marked(unit *punit)
{
  focus_unit = punit;
}

void unit_focus_set_quiet(unit *punit)
{
  focus_unit = punit;
  if (punit) {
    punit->focus_state = FOCUS_AVAIL;
  }
}

void unit_focus_update()
{
}

void unit_focus_advance()
{
}

void set_unit_icons_for_focus(unit *)
{
}

void client_unit_moved(unit *punit, const unit_info_packet *packet)
{
  int old_x = punit->x, old_y = punit->y;
  unit_list_drop(&map_tile_at(old_x, old_y)->units, punit);
  punit->x = packet->x;
  punit->y = packet->y;
  punit->fuel = packet->fuel;
  punit->hp = packet->hp;
  unit_list_put_front(&map_tile_at(punit->x, punit->y)->units, punit);
  if (!packet->carried) {
    mapcanvas_refresh_tile(old_x, old_y, 1);
    if (map_tile_at(punit->x, punit->y)->known == TILE_KNOWN_SEEN) {
      mapcanvas_refresh_tile(punit->x, punit->y, 1);
    }
  }
}

void caravan_arrivals_process(unit *)
{
}

void handle_focus_advance_request(const generic_integer_packet *)
{
}
