/*
 * Carries out what players ask of their cities: selling, buying, changing production, worklists,
 * moving citizens, renaming and options. A handler looks up the city from the packet, drops or
 * answers a request that does not hold, changes the city, and then recomputes and sends it. The
 * recomputing comes before the sending, so that clients get figures that match the change. The
 * functions that take a city directly do the work behind the handlers; city_sell_impr_now and
 * city_switch_target leave recomputing and sending to their caller.
 */
#include "cityhand.h"

#include "city.h"
#include "cityrefresh.h"
#include "citytools.h"
#include "cityworkers.h"
#include "connection.h"
#include "events.h"
#include "game.h"
#include "nation.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "packets_world.h"
#include "player.h"
#include "plrhand.h"
#include "shared.h"
#include "support.h"
#include "unittype.h"
#include "worklist.h"

namespace {

// Requests carry these numbers, so they must stay as they are. handle_city_change_specialist also
// uses the first and last as the limits of its range check.
enum specialist_kind { SP_ENTERTAINER = 0, SP_SCIENTIST = 1, SP_TAXMAN = 2 };

// A size below which entertainers stay entertainers: a smaller city needs
// them to keep order.
constexpr int SPECIALIST_CHANGE_MIN_SIZE = 5;

// The same field holds a unit type or an improvement, so the unit flag is tested first, and the
// range before impr_is_wonder gets the number.
bool building_wonder(const city *pcity)
{
  return !pcity->is_building_unit && pcity->currently_building >= 0
         && pcity->currently_building < B_LAST && impr_is_wonder(pcity->currently_building);
}

// The format must take three strings: nation, wonder and city, in that order. The wonder is read
// from the city's present target, so a stop has to be announced before the target changes and a
// start after it.
void wonder_notice(const city *pcity, int event, const char *format)
{
  const char *nation = get_nation_name_plural(city_owner_player(pcity)->race);
  player_notify_at(nullptr, pcity->x, pcity->y, event, format, nation,
                   impr_name_marked(pcity, pcity->currently_building), pcity->name);
}

// The city as its owner and everybody who sees it should now see it.
void city_refresh_and_send(city *pcity, player *dest)
{
  city_recompute(pcity);
  city_info_send(dest, pcity);
}

// After a citizen moved between a square and the specialists: the
// neighbours may have gained or lost the square.
void city_citizens_changed(player *pplayer, city *pcity)
{
  city_recompute(pcity);
  nearby_cities_recompute(pcity);
  city_info_send(pplayer, pcity);
}

// The city of a request that moves a citizen on a square; the centre asks
// for a new arrangement of every citizen instead, and none comes back.
city *citizen_request_city(player *pplayer, const city_request_packet *packet)
{
  city *pcity = player_city_by_id(pplayer, packet->city_id);
  if (pcity && packet->worker_x == CITY_MAP_CENTER && packet->worker_y == CITY_MAP_CENTER) {
    city_assign_workers(pcity);
    nearby_cities_recompute(pcity);
    return nullptr;
  }
  return pcity;
}

// Any kind other than scientist or taxman ends up with the entertainers. The pointer leads into
// the city itself, so callers change the count through it.
int *specialist_count(city *pcity, int kind)
{
  switch (kind) {
  case SP_SCIENTIST:
    return &pcity->nscientist;
  case SP_TAXMAN:
    return &pcity->ntaxman;
  default:
    return &pcity->nelvis;
  }
}

// An entertainer first, else a scientist, else a taxman.
void specialist_take_one(city *pcity)
{
  for (int kind : {SP_ENTERTAINER, SP_SCIENTIST, SP_TAXMAN}) {
    int *count = specialist_count(pcity, kind);
    if (*count > 0) {
      (*count)--;
      return;
    }
  }
}

}  // namespace

void handle_city_sell(player *pplayer, const city_request_packet *packet)
{
  if (city *pcity = player_city_by_id(pplayer, packet->city_id)) {
    city_sell_impr(pplayer, pcity, packet->build_id);
  }
}

void city_sell_impr(player *pplayer, city *pcity, int id)
{
  // The number comes straight from the request and is used as an index below, so it is checked
  // before anything else.
  if (id < 0 || id >= B_LAST) {
    return;
  }
  if (pcity->did_sell) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_NOEVENT,
                     "Game: You have already sold something here this turn.");
    return;
  }
  if (!city_may_sell_impr(pcity, id)) {
    return;
  }
  // Marks the one sale a turn. It is set after the last refusal, so a refused request does not use
  // it up.
  pcity->did_sell = 1;
  player_notify_at(pplayer, pcity->x, pcity->y, E_IMP_SOLD, "Game: You sell %s in %s for %d gold.",
                   impr_types[id].name, pcity->name, impr_shield_cost(id));
  city_sell_impr_now(pplayer, pcity, id);
  city_refresh_and_send(pcity, nullptr);
  player_info_send(pplayer, pplayer);
}

// Makes no use of did_sell and sends nothing, so a caller that comes here directly must see to the
// turn limit, the recomputing and the messages itself.
void city_sell_impr_now(player *pplayer, city *pcity, int id)
{
  if (!city_may_sell_impr(pcity, id)) {
    return;
  }
  pcity->improvements[id] = 0;
  // The sum is made in long long, so that a treasury near the top of the int range does not
  // overflow before it is clamped.
  pplayer->economic.gold = clamp_to_int(static_cast<long long>(pplayer->economic.gold)
                                        + impr_shield_cost(id));
}

void handle_city_buy(player *pplayer, const city_request_packet *packet)
{
  if (city *pcity = player_city_by_id(pplayer, packet->city_id)) {
    city_buy_now(pplayer, pcity);
  }
}

void city_buy_now(player *pplayer, city *pcity)
{
  const char *refusal = nullptr;
  bool is_unit = pcity->is_building_unit != 0;
  // did_buy has three states: above zero the city has bought this turn, below zero it was founded
  // this turn, and zero leaves it free to buy.
  if (pcity->did_buy > 0) {
    refusal = "Game: You have already bought this turn.";
  } else if (pcity->did_buy < 0) {
    refusal = "Game: Cannot buy in city created this turn.";
  } else if (!is_unit && pcity->currently_building == B_COINAGE) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_NOEVENT, "Game: You don't buy %s!",
                     impr_types[B_COINAGE].name);
    return;
  } else if (is_unit && pcity->anarchy != 0) {
    refusal = "Game: Can't buy units when city is in disorder.";
  }
  if (refusal) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_NOEVENT, "%s", refusal);
    return;
  }
  int price = city_completion_price(pcity);
  // Nothing left to pay for, or too little gold, ends the request without a message.
  if (price == 0 || price > pplayer->economic.gold) {
    return;
  }
  pplayer->economic.gold -= price;
  // The price was worked out from the stock before this, so the stock may be filled only now. With
  // 30 shields missing, 30 are added and the production is complete.
  int remaining = city_production_remaining(pcity);
  if (remaining > 0) {
    pcity->shield_stock += remaining;
    pcity->did_buy = 1;
  }
  city_recompute(pcity);
  // The notice and both infos are held back to go out together. Each hold needs its release, so no
  // return may come between the two.
  connection_hold_output(pplayer->conn);
  player_notify_at(pplayer, pcity->x, pcity->y, is_unit ? E_UNIT_BUY : E_IMP_BUY,
                   "Game: %s bought in %s for %d gold.", city_production_name(pcity),
                   pcity->name, price);
  city_info_send(pplayer, pcity);
  player_info_send(pplayer, pplayer);
  connection_release_output(pplayer->conn);
}

void handle_city_change(player *pplayer, const city_request_packet *packet)
{
  city *pcity = player_city_by_id(pplayer, packet->city_id);
  if (!pcity) {
    return;
  }
  bool is_unit = packet->is_build_id_unit_id != 0;
  int target = packet->build_id;
  // A target number means nothing without the unit flag, as units and improvements are numbered
  // separately.
  bool buildable = is_unit ? city_unit_buildable_now(pcity, target)
                           : city_impr_buildable(pcity, target);
  if (!buildable) {
    return;
  }
  // Bought shields cannot be moved to another target. A city founded this turn, with did_buy below
  // zero, may still change while its stock is empty.
  if (pcity->did_buy != 0 && pcity->shield_stock != 0) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_NOEVENT,
                     "Game: You have bought this turn, can't change.");
    return;
  }
  city_switch_target(pplayer, pcity, target, is_unit, E_NOEVENT);
  city_refresh_and_send(pcity, pplayer);
}

void city_switch_target(player *pplayer, city *pcity, int target, bool is_unit, int event)
{
  // Both parts are compared, since a unit and an improvement can share a number. An unchanged
  // target must stop here, or a wonder would be announced as stopped and started again.
  if (target == pcity->currently_building && is_unit == (pcity->is_building_unit != 0)) {
    return;
  }
  // Changes made automatically or from the worklist do not announce the stop, but a wonder they
  // begin is still announced below.
  if (building_wonder(pcity) && event != E_IMP_AUTO && event != E_WORKLIST) {
    wonder_notice(pcity, E_WONDER_STOPPED, "Game: The %s have stopped building The %s in %s.");
  }
  // Called while the city still holds its old target, so that old and new are both at hand.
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
  // The test now sees the new target, so going from one wonder to another by hand gives both
  // notices.
  if (building_wonder(pcity)) {
    wonder_notice(pcity, E_WONDER_STARTED, "Game: The %s have started building The %s in %s.");
  }
}

void handle_city_worklist(player *pplayer, const city_request_packet *packet)
{
  city *pcity = player_city_by_id(pplayer, packet->city_id);
  if (!pcity) {
    return;
  }
  // The city gets a worklist of its own with the first request; later ones overwrite it in place.
  if (!pcity->worklist) {
    pcity->worklist = worklist_allocate();
  }
  worklist_copy(pcity->worklist, &packet->worklist);
  city_info_send(pplayer, pcity);
}

void handle_city_make_specialist(player *pplayer, const city_request_packet *packet)
{
  city *pcity = citizen_request_city(pplayer, packet);
  if (!pcity) {
    return;
  }
  int cx = packet->worker_x;
  int cy = packet->worker_y;
  // Squares off the city map and corners are never worked.
  if (!city_square_is_worked(pcity, cx, cy)) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_NOEVENT,
                     "Game: you don't have a worker here.");
    return;
  }
  city_square_set_state(pcity, cx, cy, C_TILE_EMPTY);
  // The citizen taken off the land becomes an entertainer, which keeps the number of citizens
  // unchanged.
  pcity->nelvis++;
  city_citizens_changed(pplayer, pcity);
}

void handle_city_make_worker(player *pplayer, const city_request_packet *packet)
{
  city *pcity = citizen_request_city(pplayer, packet);
  // Without a specialist to spare or a square free to work, the request is dropped in silence.
  if (!pcity || city_specialist_count(pcity) == 0
      || !city_tile_free_for_work(pcity, packet->worker_x, packet->worker_y)) {
    return;
  }
  city_square_set_state(pcity, packet->worker_x, packet->worker_y, C_TILE_WORKER);
  specialist_take_one(pcity);
  city_citizens_changed(pplayer, pcity);
}

void handle_city_change_specialist(player *pplayer, const city_request_packet *packet)
{
  city *pcity = player_city_by_id(pplayer, packet->city_id);
  int from = packet->specialist_from;
  // Entertainers can be changed from size 5 on, so a city of size 4 is refused; scientists and
  // taxmen may change at any size.
  if (!pcity || from < SP_ENTERTAINER || from > SP_TAXMAN
      || (from == SP_ENTERTAINER && pcity->size < SPECIALIST_CHANGE_MIN_SIZE)) {
    return;
  }
  int *from_count = specialist_count(pcity, from);
  if (*from_count == 0) {
    return;
  }
  (*from_count)--;
  (*specialist_count(pcity, packet->specialist_to))++;
  // No square changes hands here, so the neighbouring cities need no recomputing, unlike after
  // city_citizens_changed.
  city_refresh_and_send(pcity, pplayer);
}

void handle_city_rename(player *pplayer, const city_request_packet *packet)
{
  city *pcity = player_city_by_id(pplayer, packet->city_id);
  if (!pcity) {
    return;
  }
  // A city must keep a name that shows, as a new one must have.
  const char *name = packet->name[0] != '\0' ? printable_name(packet->name) : nullptr;
  if (!name) {
    player_notify(pplayer, "Game: %s is not a valid name.", packet->name);
    return;
  }
  // The copy is bounded by the size of the city's name field. The city is then sent to everyone,
  // not just to its owner, because others see the name too.
  safe_strcpy_array(pcity->name, name);
  city_refresh_and_send(pcity, nullptr);
}

void handle_city_refresh(player *pplayer, int city_id)
{
  // An id of 0 asks for all of the player's cities at once.
  if (city_id == 0) {
    player_cities_recompute_buffered(pplayer);
    return;
  }
  if (city *pcity = city_lookup_id(city_id)) {
    city_refresh_and_send(pcity, pplayer);
  }
}

void handle_city_options(player *pplayer, const generic_values_packet *packet)
{
  city *pcity = player_city_by_id(pplayer, packet->id);
  if (!pcity) {
    return;
  }
  pcity->city_options = packet->value1;
  // The request goes back to the client unchanged as the confirmation; nothing is recomputed,
  // since the options alone have changed.
  write_packet_generic_values(pplayer->conn, PKT_CITY_OPTIONS, packet);
}

void handle_city_name_suggest(player *pplayer, int unit_id)
{
  city_name_suggestion_packet answer = {};
  // The unit's id is returned with the name, so the client can tell which unit the suggestion is
  // for.
  answer.id = unit_id;
  safe_strcpy_array(answer.name, city_name_suggest(pplayer));
  write_packet_city_name_suggestion(pplayer->conn, &answer);
}
