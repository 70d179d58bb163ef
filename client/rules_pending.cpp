#include "rules_pending.h"

#include "city.h"
#include "improvement.h"
#include "player.h"
#include "tech.h"
#include "unittype.h"

// Placeholder until the city rules' build permissions are built.
bool city_impr_buildable(const city *pcity, int id)
{
  return impr_is_available(id) && !city_has_impr(pcity, id)
         && player_has_impr_tech(city_owner_player(pcity), id);
}

// Placeholder until the city rules' build permissions are built.
bool city_unit_buildable_now(const city *pcity, int type)
{
  return player_unit_buildable_placeholder(city_owner_player(pcity), type);
}
