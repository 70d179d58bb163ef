// Placeholder until the unit focus and arrivals are built: the focus is
// only remembered, never chosen or moved on, arrivals are not queued, and
// a move is not animated. The unit that stands for a tile is chosen in
// full: the sprite stacks draw it.
#include "control.h"

#include "game.h"
#include "gui_iface.h"
#include "map.h"
#include "packets_world.h"
#include "player.h"
#include "unit.h"

namespace {

unit *focus_unit = nullptr;
unit *combat_attacker = nullptr;
unit *combat_defender = nullptr;

bool tile_holds_unit(tile *ptile, const unit *wanted)
{
  for (unit *punit : genlist_items<unit>(&ptile->units)) {
    if (punit == wanted) {
      return true;
    }
  }
  return false;
}

bool own_player_sees(const unit *punit)
{
  return game.own_player && player_sees_unit(game.own_player, punit);
}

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

void combat_units_mark(unit *attacker, unit *defender)
{
  combat_attacker = attacker;
  combat_defender = defender;
}

unit *unit_to_draw_on_tile(tile *ptile)
{
  if (unit_list_count(&ptile->units) == 0) {
    return nullptr;
  }
  for (unit *marked : {combat_attacker, combat_defender, focus_unit}) {
    if (marked && tile_holds_unit(ptile, marked)) {
      return marked;
    }
  }
  if (ptile->city) {
    return nullptr;
  }
  unit *own = nullptr;
  unit *foreign_transporter = nullptr;
  unit *foreign = nullptr;
  for (unit *punit : genlist_items<unit>(&ptile->units)) {
    if (punit->owner == game.own_player_index) {
      if (unit_transport_capacity(punit) > 0) {
        return punit;
      }
      own = own ? own : punit;
    } else if (!foreign_transporter && own_player_sees(punit)) {
      if (unit_transport_capacity(punit) > 0) {
        foreign_transporter = punit;
      } else {
        foreign = foreign ? foreign : punit;
      }
    }
  }
  return own ? own : (foreign_transporter ? foreign_transporter : foreign);
}
