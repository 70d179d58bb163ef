#include "unithand.h"

#include "city.h"
#include "citytools.h"
#include "map.h"
#include "packets_request.h"
#include "player.h"
#include "shared.h"
#include "unit.h"
#include "unittools.h"
#include "unittype.h"

// Placeholder until the unit requests are built: no trade route opens.
int handle_unit_establish_trade(player *, int, int)
{
  return 0;
}

void unit_disband_in_city(player *pplayer, const unit_request_packet *packet,
                          genlist_cursor *cursor)
{
  unit *punit = player_unit_by_id(pplayer, packet->unit_id);
  if (!punit) {
    return;
  }
  city *pcity = map_tile_at(punit->x, punit->y)->city;
  if (pcity) {
    pcity->shield_stock = clamp_to_int(static_cast<long long>(pcity->shield_stock)
                                       + unit_type_shield_price(punit->type) / 2);
    city_info_send(pplayer, pcity);
  }
  unit_wipe_in_loop(punit, cursor);
}

void handle_unit_disband(player *pplayer, const unit_request_packet *packet)
{
  unit_disband_in_city(pplayer, packet, nullptr);
}
