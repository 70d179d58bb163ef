#include "unit.h"

#include "game.h"
#include "map.h"
#include "unittype.h"

unit *unit_list_by_id(genlist *list, int id)
{
  for (unit *punit : genlist_items<unit>(list)) {
    if (punit->id == id) {
      return punit;
    }
  }
  return nullptr;
}

player *unit_owner_player(const unit *punit)
{
  return player_by_number(punit->owner);
}

bool is_ground_unit(const unit *punit)
{
  return unit_type_is_land(punit->type);
}

bool unit_has_flag(const unit *punit, int flag)
{
  return unit_type_has_flag(punit->type, flag);
}

bool unit_is_hidden(const unit *punit)
{
  if (unit_has_flag(punit, F_PARTIAL_INVIS)) {
    return true;
  }
  if (!unit_has_flag(punit, F_MISSILE) || map_get_terrain(punit->x, punit->y) != T_OCEAN) {
    return false;
  }
  // A missile at sea hides inside a hidden missile carrier on its square.
  for (const unit *other : genlist_items<unit>(&map_tile_at(punit->x, punit->y)->units)) {
    if (unit_has_flag(other, F_PARTIAL_INVIS) && unit_has_flag(other, F_MISSILE_CARRIER)) {
      return true;
    }
  }
  return false;
}
