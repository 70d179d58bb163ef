// Placeholder until the city requests are built: only the production
// switch, the sales and the purchase that the city turn and the computer
// players use are here.
#include "cityhand.h"

#include "city.h"
#include "cityrefresh.h"
#include "citytools.h"
#include "connection.h"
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

void city_sell_impr(player *pplayer, city *pcity, int id)
{
  if (id < 0 || id >= B_LAST) {
    return;
  }
  if (pcity->did_sell) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_NOEVENT,
                     "Game: You have already sold something here this turn.");
    return;
  }
  if (!city_has_impr(pcity, id) || impr_is_wonder(id)) {
    return;
  }
  pcity->did_sell = 1;
  player_notify_at(pplayer, pcity->x, pcity->y, E_IMP_SOLD, "Game: You sell %s in %s for %d gold.",
                   impr_name_of(id), pcity->name, impr_shield_cost(id));
  city_sell_impr_now(pplayer, pcity, id);
  city_recompute(pcity);
  city_info_send(nullptr, pcity);
  player_info_send(pplayer, pplayer);
}

void city_buy_now(player *pplayer, city *pcity)
{
  auto refuse = [&](const char *text) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_NOEVENT, "%s", text);
  };
  bool is_unit = pcity->is_building_unit != 0;
  if (pcity->did_buy > 0) {
    refuse("Game: You have already bought this turn.");
    return;
  }
  if (pcity->did_buy < 0) {
    refuse("Game: Cannot buy in city created this turn.");
    return;
  }
  if (!is_unit && pcity->currently_building == B_COINAGE) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_NOEVENT, "Game: You don't buy %s!",
                     impr_name_of(B_COINAGE));
    return;
  }
  if (is_unit && pcity->anarchy != 0) {
    refuse("Game: Can't buy units when city is in disorder.");
    return;
  }
  int price = city_completion_price(pcity);
  if (price == 0 || price > pplayer->economic.gold) {
    return;
  }
  pplayer->economic.gold -= price;
  int cost = is_unit ? unit_type_shield_price(pcity->currently_building)
                     : impr_shield_cost(pcity->currently_building);
  if (pcity->shield_stock < cost) {
    pcity->shield_stock = cost;
    pcity->did_buy = 1;
  }
  city_recompute(pcity);
  connection_hold_output(pplayer->conn);
  player_notify_at(pplayer, pcity->x, pcity->y, is_unit ? E_UNIT_BUY : E_IMP_BUY,
                   "Game: %s bought in %s for %d gold.", city_production_name(pcity),
                   pcity->name, price);
  city_info_send(pplayer, pcity);
  player_info_send(pplayer, pplayer);
  connection_release_output(pplayer->conn);
}
