#include "aiferry.h"

#include "aiops.h"
#include "city.h"
#include "improvement.h"
#include "player.h"
#include "unit.h"

namespace {

// Ports farther than this by sea (in thirds of a move) are out of reach.
constexpr int HOME_PORT_REACH = 73;
// A port's harbour makes it this many times closer.
constexpr int HOME_PORT_FACTOR = 3;

}  // namespace

int boat_home_port(unit *boat)
{
  warmap_build(nullptr, boat);
  const city *best = nullptr;
  int best_cost = HOME_PORT_REACH;
  for (const city *pcity : genlist_items<city>(&unit_owner_player(boat)->cities)) {
    int cost = warmap.seacost[pcity->x][pcity->y];
    if (city_has_impr(pcity, B_PORT)) {
      cost /= HOME_PORT_FACTOR;
    }
    if (cost < best_cost) {
      best_cost = cost;
      best = pcity;
    }
  }
  if (!best) {
    return 0;
  }
  boat->goto_x = best->x;
  boat->goto_y = best->y;
  return 1;
}
