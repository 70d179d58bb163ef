// Placeholder until the city requests are built: only the production
// switch and the sale that the city turn uses are here.
#include "cityhand.h"

#include "city.h"
#include "events.h"
#include "game.h"
#include "nation.h"
#include "player.h"
#include "plrhand.h"
#include "unittype.h"

namespace {

bool building_wonder(const city *pcity)
{
  return !pcity->is_building_unit && pcity->currently_building >= 0
         && pcity->currently_building < B_LAST && impr_is_wonder(pcity->currently_building);
}

void wonder_notice(const city *pcity, int event, const char *format)
{
  const char *nation = get_nation_name_plural(city_owner_player(pcity)->race);
  player_notify_at(nullptr, pcity->x, pcity->y, event, format, nation,
                   impr_name_marked(pcity, pcity->currently_building), pcity->name);
}

}  // namespace

void city_switch_target(player *pplayer, city *pcity, int target, bool is_unit, int event)
{
  if (target == pcity->currently_building && is_unit == (pcity->is_building_unit != 0)) {
    return;
  }
  if (building_wonder(pcity) && event != E_IMP_AUTO && event != E_WORKLIST) {
    wonder_notice(pcity, E_WONDER_STOPPED, "Game: The %s have stopped building The %s in %s.");
  }
  city_stock_after_change(pcity, target, is_unit, true);
  pcity->currently_building = target;
  pcity->is_building_unit = is_unit ? 1 : 0;
  if (event != 0) {
    player_notify_at(pplayer, pcity->x, pcity->y, event, "Game: %s is building %s%s.",
                     pcity->name, city_production_name(pcity),
                     event == E_WORKLIST ? " from the worklist" : "");
  } else {
    player_notify_at(pplayer, pcity->x, pcity->y, E_UNIT_BUILD, "Game: %s is building %s.",
                     pcity->name, city_production_name(pcity));
  }
  if (building_wonder(pcity)) {
    wonder_notice(pcity, E_WONDER_STARTED, "Game: The %s have started building The %s in %s.");
  }
}

void city_sell_impr_now(player *pplayer, city *pcity, int id)
{
  if (!city_has_impr(pcity, id) || impr_is_wonder(id)) {
    return;
  }
  pcity->improvements[id] = 0;
  pplayer->economic.gold += impr_shield_cost(id);
}
