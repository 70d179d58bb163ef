#include "aicaravan.h"

#include "aiops.h"
#include "aiunit.h"
#include "city.h"
#include "improvement.h"
#include "map.h"
#include "packets_request.h"
#include "player.h"
#include "settlers.h"
#include "unit.h"

namespace {

// A wonder that finishes within this many turns of its own shields does
// without the caravan.
constexpr int WONDER_TURNS_WITHOUT_HELP = 2;

city *wonder_builder_on_continent(player *pplayer, int continent)
{
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    if (!pcity->is_building_unit && impr_is_wonder(pcity->currently_building)
        && tile_continent_at(pcity->x, pcity->y) == continent) {
      return pcity;
    }
  }
  return nullptr;
}

// The city whose route with the home city is worth most; none when no
// route is allowed or none is worth anything.
city *trade_partner_best(player *pplayer, const city *home)
{
  int continent = tile_continent_at(home->x, home->y);
  city *best = nullptr;
  int best_value = 0;
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    if (tile_continent_at(pcity->x, pcity->y) != continent || !trade_route_allowed(home, pcity)) {
      continue;
    }
    int value = trade_route_value(home, pcity);
    if (value > best_value) {
      best_value = value;
      best = pcity;
    }
  }
  return best;
}

bool unit_in_city(const unit *punit, const city *pcity)
{
  return map_same_tile(punit->x, punit->y, pcity->x, pcity->y);
}

// Walks towards the city; one that stays idle on the way chooses afresh
// next turn instead of walking on blindly.
void caravan_head_for(player *pplayer, unit *punit, const city *pcity, bool stay_idle)
{
  if (punit->moves_left <= 0) {
    return;
  }
  int id = punit->id;
  set_unit_goto(pplayer, punit, pcity->x, pcity->y);
  unit *walker = player_unit_by_id(pplayer, id);
  if (stay_idle && walker) {
    unit_request_activity(walker, ACTIVITY_IDLE);
  }
}

}  // namespace

void caravan_step(player *pplayer, unit *punit)
{
  if (punit->activity != ACTIVITY_IDLE || punit->ai.role != AI_NONE) {
    return;
  }
  city *builder = wonder_builder_on_continent(pplayer, tile_continent_at(punit->x, punit->y));
  if (builder
      && city_production_remaining(builder) > WONDER_TURNS_WITHOUT_HELP * builder->shield_net) {
    if (unit_in_city(punit, builder)) {
      unit_request_packet request{};
      request.unit_id = punit->id;
      request.city_id = builder->id;
      handle_unit_help_build_wonder(pplayer, &request);
    } else {
      caravan_head_for(pplayer, punit, builder, true);
    }
    return;
  }
  const city *home = player_city_by_id(pplayer, punit->homecity);
  city *partner = home ? trade_partner_best(pplayer, home) : nullptr;
  if (!partner) {
    return;
  }
  if (unit_in_city(punit, partner)) {
    handle_unit_establish_trade(pplayer, punit->id, partner->id);
  } else {
    caravan_head_for(pplayer, punit, partner, false);
  }
}
