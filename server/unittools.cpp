#include "unittools.h"

#include "city.h"
#include "citytools.h"
#include "cityrefresh.h"
#include "game.h"
#include "idex.h"
#include "map.h"
#include "maphand.h"
#include "mem.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_world.h"
#include "player.h"
#include "srv_ids.h"
#include "unit.h"
#include "unittype.h"

namespace {

// The serial of the latest investigation; 16 bits, never 0.
int unit_info_serial = 0;

}  // namespace

// Placeholder until the unit life cycle is built: the unit enters the
// model (id, lists, home city), its owner sees around it and it is sent;
// contact comes with it.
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
  unit_vision_add(punit);
  unit_info_send(nullptr, punit);
  return punit;
}

unit *unit_spawn(player *pplayer, int x, int y, int type, bool veteran, int homecity_id,
                 int moves)
{
  return unit_spawn_full(pplayer, x, y, type, veteran, homecity_id, moves, -1);
}

// Placeholder until the unit life cycle is built: the unit's vision ends,
// every player forgets it, it leaves the model and the cities that counted
// it are refreshed; stranded passengers come with it.
void unit_wipe(unit *punit)
{
  player *owner = unit_owner_player(punit);
  city *home = player_city_by_id(owner, punit->homecity);
  city *here = map_tile_at(punit->x, punit->y)->city;
  unit_vision_remove(punit);
  int id = punit->id;
  for (int i = 0; i < game.nplayers; i++) {
    write_packet_generic_integer(game.players[i].conn, PKT_REMOVE_UNIT, &id);
  }
  game_drop_unit(id);
  if (home) {
    city_recompute(home);
    city_info_send(city_owner_player(home), home);
  }
  if (here && here != home) {
    city_recompute(here);
    city_info_send(city_owner_player(here), here);
  }
}

void unit_info_send(player *dest, unit *punit)
{
  unit_info_send_to(dest, punit, punit->x, punit->y, false, false);
}

void unit_info_send_to(player *dest, unit *punit, int x0, int y0, bool carried, bool select)
{
  unit_info_packet packet;
  unit_info_pack(punit, &packet, carried, select, UNIT_INFO_IDENTITY, 0, false);
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if ((!dest || dest == pplayer)
        && (tile_known_and_seen_by(punit->x, punit->y, i) || tile_known_and_seen_by(x0, y0, i))) {
      write_packet_unit_info(pplayer->conn, &packet);
    }
  }
}

void known_units_send(player *dest)
{
  for (int i = 0; i < game.nplayers; i++) {
    player *receiver = &game.players[i];
    if (dest && dest != receiver) {
      continue;
    }
    connection_hold_output(receiver->conn);
    for (int owner = 0; owner < game.nplayers; owner++) {
      for (unit *punit : genlist_items<unit>(&game.players[owner].units)) {
        if (tile_known_and_seen_by(punit->x, punit->y, i)) {
          unit_info_send(receiver, punit);
        }
      }
    }
    connection_release_output(receiver->conn);
  }
}

void unit_info_pack(const unit *punit, unit_info_packet *packet, bool carried, bool select,
                    int packet_use, int info_city_id, bool new_serial)
{
  packet->id = punit->id;
  packet->owner = punit->owner;
  packet->x = punit->x;
  packet->y = punit->y;
  packet->veteran = punit->veteran;
  packet->homecity = punit->homecity;
  packet->type = punit->type;
  packet->movesleft = punit->moves_left;
  packet->hp = punit->hp / game.firepower_factor;
  packet->activity = punit->activity;
  packet->activity_count = punit->activity_count;
  packet->unhappiness = punit->unhappiness;
  packet->upkeep = punit->upkeep;
  packet->upkeep_food = punit->upkeep_food;
  packet->upkeep_gold = punit->upkeep_gold;
  packet->ai = punit->ai.control;
  packet->fuel = punit->fuel;
  packet->goto_dest_x = punit->goto_x;
  packet->goto_dest_y = punit->goto_y;
  packet->activity_target = punit->activity_target;
  packet->paradropped = punit->paradropped;
  packet->connecting = punit->connecting;
  packet->carried = carried ? 1 : 0;
  packet->select_it = select ? 1 : 0;
  packet->packet_use = packet_use;
  packet->info_city_id = info_city_id;
  if (new_serial) {
    unit_info_serial = unit_info_serial >= 0xffff ? 1 : unit_info_serial + 1;
  }
  packet->serial_num = unit_info_serial;
}

// Placeholders until units at the turn's end are built.
void player_units_turn_end(player *)
{
}

void player_units_activity_step(player *)
{
}
