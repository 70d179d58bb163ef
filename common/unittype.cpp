#include "unittype.h"

#include <cassert>

#include "game.h"
#include "tech.h"

unit_type unit_types[U_LAST];

unit_type *unit_type_at(int type)
{
  return &unit_types[type];
}

bool unit_type_is_valid(int type)
{
  return type >= 0 && type < U_LAST && type < game.num_unit_types
         && unit_types[type].tech_req != A_LAST;
}

bool unit_type_has_flag(int type, int flag)
{
  assert(flag>=0 && flag<F_LAST);
  return (unit_types[type].flags & (1u << flag)) != 0;
}

bool unit_type_is_land(int type)
{
  return unit_types[type].move_type == LAND_MOVING;
}
