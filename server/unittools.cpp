#include "unittools.h"

#include "city.h"
#include "citytools.h"
#include "cityrefresh.h"
#include "game.h"
#include "idex.h"
#include "map.h"
#include "mem.h"
#include "player.h"
#include "srv_ids.h"
#include "unit.h"
#include "unittype.h"

// Placeholder until the unit life cycle is built: the unit enters the
// model (id, lists, home city); vision, sending and contact come with it.
unit *unit_spawn_full(player *pplayer, int x, int y, int type, bool veteran, int homecity_id,
                      int moves, int hp)
{
  unit *punit = static_cast<unit *>(QEL_CALLOC(1, sizeof(unit)));
  const unit_type *ptype = unit_type_at(type);
  punit->type = type;
  punit->id = id_next_free();
  id_index_add_unit(punit);
  punit->owner = pplayer->player_no;
  punit->x = map_wrap_x(x);
  punit->y = y;
  punit->veteran = veteran ? 1 : 0;
  punit->homecity = homecity_id;
  punit->hp = hp == -1 ? ptype->hitpoints : hp;
  punit->moves_left = moves < 0 ? unit_moves_per_turn(punit) : moves;
  punit->foul = moves != -1 && unit_type_has_flag(type, F_SPY) ? 1 : 0;
  punit->fuel = player_is_barbarian(pplayer) ? 5 : ptype->fuel;
  punit->bribe_cost = -1;
  punit->activity = ACTIVITY_IDLE;
  punit->moved = moves >= 0 ? 1 : 0;
  punit->transported_by = -1;
  unit_list_put_front(&pplayer->units, punit);
  unit_list_put_front(&map_tile_at(punit->x, punit->y)->units, punit);
  city *home = player_city_by_id(pplayer, homecity_id);
  if (home) {
    unit_list_put_front(&home->supported_units, punit);
  }
  return punit;
}

unit *unit_spawn(player *pplayer, int x, int y, int type, bool veteran, int homecity_id,
                 int moves)
{
  return unit_spawn_full(pplayer, x, y, type, veteran, homecity_id, moves, -1);
}

// Placeholder until the unit life cycle is built: the unit leaves the
// model and the cities that counted it are refreshed; vision, the removal
// packets and stranded passengers come with it.
void unit_wipe(unit *punit)
{
  player *owner = unit_owner_player(punit);
  city *home = player_city_by_id(owner, punit->homecity);
  city *here = map_tile_at(punit->x, punit->y)->city;
  game_drop_unit(punit->id);
  if (home) {
    city_recompute(home);
    city_info_send(city_owner_player(home), home);
  }
  if (here && here != home) {
    city_recompute(here);
    city_info_send(city_owner_player(here), here);
  }
}

// Placeholder until the unit packets are sent.
void unit_info_send(player *, unit *)
{
}

// Placeholders until units at the turn's end and the unit information are
// built.
void known_units_send(player *)
{
}

void player_units_turn_end(player *)
{
}

void player_units_activity_step(player *)
{
}
