#include "aiferry.h"

#include "aiops.h"
#include "aisteps.h"
#include "aiunit.h"
#include "city.h"
#include "improvement.h"
#include "map.h"
#include "player.h"
#include "settlers.h"
#include "unit.h"

namespace {

// Ports farther than this by sea (in thirds of a move) are out of reach.
constexpr int HOME_PORT_REACH = 73;
// A port's harbour makes it this many times closer.
constexpr int HOME_PORT_FACTOR = 3;

// A boat without passengers fetches land units waiting within this many
// times its move rate by sea.
constexpr int FERRY_RANGE_FACTOR = 4;
// The handicap under which a player sees only the squares it knows.
constexpr int HANDICAP_KNOWN_MAP = 512;

bool unit_aboard(const unit *boat, int id)
{
  const unit *punit = id > 0 ? unit_lookup_id(id) : nullptr;
  return punit && map_same_tile(punit->x, punit->y, boat->x, boat->y);
}

// A passenger sets out once it wants no bodyguard or has it aboard, or when
// the city it goes for is already being invaded.
bool passenger_ready(const unit *boat, const unit *passenger)
{
  if (passenger->ai.bodyguard == 0 || unit_aboard(boat, passenger->ai.bodyguard)) {
    return true;
  }
  const city *target = tile_city_at(passenger->goto_x, passenger->goto_y);
  return target && target->ai.invasion > 1;
}

void sentry(unit *punit)
{
  if (punit->activity != ACTIVITY_SENTRY) {
    unit_request_activity(punit, ACTIVITY_SENTRY);
  }
}

// The units aboard that wait for this boat; the first becomes the one it
// serves when it serves none, and the ready ones and their bodyguards go
// to sleep for the voyage. The number of those ready, -1 when there are no
// passengers at all.
int passengers_ready_count(unit *boat)
{
  int passengers = 0;
  int ready = 0;
  for (unit *punit : genlist_items<unit>(&map_tile_at(boat->x, boat->y)->units)) {
    if (punit->ai.ferryboat != boat->id) {
      continue;
    }
    passengers++;
    if (boat->ai.passenger == 0) {
      boat->ai.passenger = punit->id;
    }
    if (passenger_ready(boat, punit)) {
      ready++;
      sentry(punit);
      if (unit_aboard(boat, punit->ai.bodyguard)) {
        sentry(unit_lookup_id(punit->ai.bodyguard));
      }
    }
  }
  return passengers > 0 ? ready : -1;
}

bool in_city(const unit *punit)
{
  return map_tile_at(punit->x, punit->y)->city != nullptr;
}

void ferry_carry(player *pplayer, unit *boat, int ready)
{
  bool barbarian = player_is_barbarian(pplayer);
  if (ready > 0 && boat->moves_left > 0) {
    set_unit_goto(pplayer, boat, boat->goto_x, boat->goto_y);
    return;
  }
  if (ready > 0 && barbarian) {
    ai_steps.unit_explore_step(pplayer, boat);
    return;
  }
  if (in_city(boat)) {
    if (barbarian) {
      ai_steps.unit_explore_step(pplayer, boat);
    }
    return;
  }
  // At sea, waiting for the rest: in port meanwhile, the destination kept.
  int id = boat->id;
  int goto_x = boat->goto_x;
  int goto_y = boat->goto_y;
  if (boat_home_port(boat)) {
    set_unit_goto(pplayer, boat, boat->goto_x, boat->goto_y);
  }
  if ((boat = player_unit_by_id(pplayer, id))) {
    boat->goto_x = goto_x;
    boat->goto_y = goto_y;
    unit_info_send(nullptr, boat);
  }
}

// The player's unit waiting for a boat where none has room, nearest to the
// boat by sea within the range; false when there is none. Counts the
// player's sea units outside cities on the way.
bool waiting_unit_find(player *pplayer, int range, int *x, int *y, int *at_sea)
{
  int best = range;
  bool found = false;
  *at_sea = 0;
  for (const unit *punit : genlist_items<unit>(&pplayer->units)) {
    if (unit_is_sea(punit) && !in_city(punit)) {
      (*at_sea)++;
    }
    if (punit->ai.ferryboat == 0 || player_land_transport_room(pplayer, punit->x, punit->y) > 0) {
      continue;
    }
    int cost = warmap.seacost[punit->x][punit->y];
    if (cost < best && ai_fuzzy_flip(pplayer, true)) {
      best = cost;
      *x = punit->x;
      *y = punit->y;
      found = true;
    }
  }
  return found;
}

void ferry_without_passengers(player *pplayer, unit *boat)
{
  if (player_is_barbarian(pplayer)
      && unit_list_count(&map_tile_at(boat->x, boat->y)->units) == 1) {
    unit_wipe(boat);
    return;
  }
  boat->ai.passenger = 0;
  boat->goto_x = boat->x;
  boat->goto_y = boat->y;
  if (boat->activity != ACTIVITY_IDLE) {
    unit_request_activity(boat, ACTIVITY_IDLE);
  }
  const unit_type *type = unit_type_of(boat->type);
  if (type->transport_cap < type->attack) {
    if (boat->moves_left > 0) {
      ai_steps.military_unit_step(pplayer, boat);
    }
    return;
  }
  warmap_build(nullptr, boat);
  int x = 0;
  int y = 0;
  int at_sea = 0;
  if (waiting_unit_find(pplayer, FERRY_RANGE_FACTOR * type->move_rate, &x, &y, &at_sea)) {
    int id = boat->id;
    set_unit_goto(pplayer, boat, x, y);
    if ((boat = player_unit_by_id(pplayer, id))) {
      unit_request_activity(boat, ACTIVITY_IDLE);
    }
    return;
  }
  if (boat->moves_left <= 0) {
    return;
  }
  const city *home = player_city_by_id(pplayer, boat->homecity);
  if (home
      && (ai_handicap_bits(pplayer, HANDICAP_KNOWN_MAP) == 0
          || unit_turns_to_square(boat, home->x, home->y) < at_sea)) {
    set_unit_goto(pplayer, boat, home->x, home->y);
  } else if (!in_city(boat)) {
    ai_steps.unit_explore_step(pplayer, boat);
  }
}

}  // namespace

void ferry_step(player *pplayer, unit *boat)
{
  if (boat->ai.passenger != 0 && !unit_aboard(boat, boat->ai.passenger)) {
    boat->ai.passenger = 0;
  }
  int ready = passengers_ready_count(boat);
  if (ready >= 0) {
    ferry_carry(pplayer, boat, ready);
  } else {
    ferry_without_passengers(pplayer, boat);
  }
}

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
