/*
 * Brings the client's model of players, cities, units and tiles, and the windows that show it, in
 * line with the packets from the server. client_handle_packet finds the handler in a table by
 * packet type, runs it and then frees the record. The larger handlers check the packet's key
 * numbers before changing anything and drop a bad packet with a log line; then they compare old
 * and new values to decide what to redraw. Units and cities refer to each other by id and may
 * arrive in either order, so whichever comes second makes the link between them.
 */
#include "packhand.h"

#include <cstdlib>
#include <cstring>

#include "capability.h"
#include "city.h"
#include "climisc.h"
#include "clinet.h"
#include "control.h"
#include "game.h"
#include "gui_iface.h"
#include "helpdata.h"
#include "idex.h"
#include "log.h"
#include "map.h"
#include "mem.h"
#include "options.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "packets_request.h"
#include "packets_ruleset.h"
#include "packets_world.h"
#include "player.h"
#include "qelclient.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "worklist.h"

// Number of the investigation whose units were received last; a unit packet with another number
// starts a new set.
int last_investigate_serial = 0;
city *city_workers_overlay_city = nullptr;
int seconds_to_turndone = 0;
int net_income = 0;
int last_turn_gold_amount = 0;

namespace {

using client_packet_handler_fn = void (*)(void *packet);

// Gives handlers with different record types the one signature the table needs. Nothing checks the
// cast at run time, so a table entry must name the record type that belongs to its packet number.
template <typename Record, void (*handler)(const Record *)>
void dispatch_to(void *packet)
{
  handler(static_cast<const Record *>(packet));
}

// For the handlers that take over what the record owns.
template <typename Record, void (*handler)(Record *)>
void dispatch_owning(void *packet)
{
  // The pointer is not const because the handler may move members out of the record;
  // packet_record_free still runs on the same record afterwards.
  handler(static_cast<Record *>(packet));
}

// Both limits are needed: nplayers is the number of players the game has now, while
// MAX_NUM_PLAYERS is the bound of the arrays, which an index must not pass whatever nplayers says.
bool player_number_in_use(int player_no)
{
  return player_no >= 0 && player_no < game.nplayers && player_no < MAX_NUM_PLAYERS;
}

void packet_drop_log(const char *what, int value)
{
  log_message(LOG_NORMAL, "Packet from the server dropped: %s %d names nothing.",
              what, value);
}

bool unit_type_checked(int type)
{
  // As with players, the count the rulesets gave and the fixed bound both have to hold.
  if (type < 0 || type >= game.num_unit_types || type >= U_LAST) {
    packet_drop_log("unit type", type);
    return false;
  }
  return true;
}

// An id means a unit type or an improvement depending on the flag, so the two are tested together:
// the same number can be valid as one and out of range as the other.
bool production_checked(int id, int is_unit)
{
  if (is_unit) {
    return unit_type_checked(id);
  }
  if (id < 0 || id >= B_LAST) {
    packet_drop_log("improvement", id);
    return false;
  }
  return true;
}

// Advance 0 is there before the rulesets arrive.
bool advance_checked(int tech)
{
  if (tech != A_NONE && (tech < 0 || tech >= game.num_tech_types || tech >= A_LAST)) {
    packet_drop_log("advance", tech);
    return false;
  }
  return true;
}

bool worklist_checked(const worklist *pwl)
{
  // One number range holds both kinds: WORKLIST_UNIT_BASE + 3 stands for unit type 3, while a
  // plain 3 is improvement 3. A full list may have no end mark, hence the bound on the length.
  // Entries behind the mark are not looked at.
  for (int i = 0; i < MAX_LEN_WORKLIST && pwl->ids[i] != WORKLIST_END; i++) {
    int id = pwl->ids[i];
    bool is_unit = id >= WORKLIST_UNIT_BASE;
    if (!production_checked(is_unit ? id - WORKLIST_UNIT_BASE : id, is_unit)) {
      return false;
    }
  }
  return true;
}

bool game_running()
{
  return client_state_get() == CLIENT_GAME_RUNNING_STATE;
}

// ---- Cities ------------------------------------------------------------

bool city_info_checked(const city_info_packet *packet)
{
  // Runs before the city is looked up or made, so a dropped packet leaves no half-filled city
  // behind. The owner must pass here because later steps turn it into a player without another
  // test.
  if (!packet_player_checked(packet->owner) || !packet_position_checked(packet->x, packet->y)
      || !production_checked(packet->currently_building, packet->is_building_unit)
      || !production_checked(packet->changed_from_id, packet->changed_from_is_unit)
      || !worklist_checked(&packet->worklist)) {
    return false;
  }
  // The squares come as digits, '0' plus the state, and city_map_copy subtracts the '0' without a
  // further check.
  for (int i = 0; i < CITY_MAP_SIZE * CITY_MAP_SIZE; i++) {
    if (packet->city_map[i] < '0' + C_TILE_EMPTY
        || packet->city_map[i] > '0' + C_TILE_UNAVAILABLE) {
      packet_drop_log("city map square state", packet->city_map[i] - '0');
      return false;
    }
  }
  return true;
}

// Copies the plain values only. The worklist, the worked squares and the improvements have steps
// of their own, since they need a record or have to be decoded.
void city_fields_copy(city *pcity, const city_info_packet *packet)
{
  pcity->owner = packet->owner;
  pcity->x = packet->x;
  pcity->y = packet->y;
  safe_strcpy_array(pcity->name, packet->name);
  pcity->size = packet->size;
  // The model keeps the citizens' moods for several stages. The packet has one set of figures,
  // which goes into the last stage.
  pcity->citizens_happy[CITY_MOOD_STAGES - 1] = packet->ppl_happy;
  pcity->citizens_content[CITY_MOOD_STAGES - 1] = packet->ppl_content;
  pcity->citizens_unhappy[CITY_MOOD_STAGES - 1] = packet->ppl_unhappy;
  pcity->nelvis = packet->ppl_elvis;
  pcity->nscientist = packet->ppl_scientist;
  pcity->ntaxman = packet->ppl_taxman;
  for (int i = 0; i < NUM_TRADEROUTES; i++) {
    pcity->traderoute[i] = packet->trade[i];
    pcity->route_values[i] = packet->trade_value[i];
  }
  pcity->food_output = packet->food_prod;
  pcity->food_net = packet->food_surplus;
  pcity->shield_output = packet->shield_prod;
  pcity->shield_net = packet->shield_surplus;
  pcity->trade_output = packet->trade_prod;
  pcity->corruption = packet->corruption;
  pcity->luxury_sum = packet->luxury_total;
  pcity->tax_sum = packet->tax_total;
  pcity->science_sum = packet->science_total;
  pcity->food_stock = packet->food_stock;
  pcity->shield_stock = packet->shield_stock;
  pcity->pollution = packet->pollution;
  pcity->currently_building = packet->currently_building;
  pcity->is_building_unit = packet->is_building_unit;
  pcity->turn_last_built = packet->turn_last_built;
  pcity->turn_changed_target = packet->turn_changed_target;
  pcity->changed_from_id = packet->changed_from_id;
  pcity->changed_from_is_unit = packet->changed_from_is_unit;
  pcity->before_change_shields = packet->before_change_shields;
  pcity->did_buy = packet->did_buy;
  pcity->did_sell = packet->did_sell;
  pcity->was_happy = packet->was_happy;
  pcity->airlift = packet->airlift;
  pcity->city_options = packet->city_options;
}

void city_map_copy(city *pcity, const city_info_packet *packet, bool is_new)
{
  for (int x = 0; x < CITY_MAP_SIZE; x++) {
    for (int y = 0; y < CITY_MAP_SIZE; y++) {
      // A new record has no states from an earlier packet, so each square is first set to empty
      // and its real state then follows as an ordinary change.
      if (is_new) {
        city_square_set_state(pcity, x, y, C_TILE_EMPTY);
      }
      // The text runs row by row. If CITY_MAP_SIZE were 5, square x 1, y 2 would be character 2 *
      // 5 + 1 = 11, and a '1' there gives state 1.
      city_square_set_state(pcity, x, y, packet->city_map[y * CITY_MAP_SIZE + x] - '0');
    }
  }
}

void city_improvements_copy(city *pcity, const city_info_packet *packet)
{
  // A short text ends early: what it does not name the city lacks.
  bool ended = false;
  // With the text 101 the city has improvements 0 and 2 and lacks the rest. Once ended is set the
  // text is not read again, so nothing behind its closing zero is touched.
  for (int i = 0; i < B_LAST; i++) {
    ended = ended || packet->improvements[i] == '\0';
    pcity->improvements[i] = !ended && packet->improvements[i] == '1';
  }
}

// A new city joins its owner, its tile and the units it supports.
void city_link_new(city *pcity)
{
  // Owner, position and id must be filled in by now, as the list, the tile and the search below
  // are found through them.
  city_list_put_front(&city_owner_player(pcity)->cities, pcity);
  tile_set_city(pcity->x, pcity->y, pcity);
  if (pcity->owner == game.own_player_index) {
    city_report_dialog_refresh();
  }
  // Units can arrive before their home city, in which case unit_new_from found no city to add them
  // to. This walk over the players' units makes up for that.
  for (int i = 0; i < game.nplayers; i++) {
    for (unit *punit : genlist_items<unit>(&game.players[i].units)) {
      if (punit->homecity == pcity->id) {
        unit_list_put_front(&pcity->supported_units, punit);
      }
    }
  }
}

void city_redraw(const city *pcity, bool is_new)
{
  // With the grid shown, a new city repaints 7 by 7 tiles with itself in the middle: a city at
  // 10,10 covers 7 to 13 both ways. x is wrapped and y clipped because the corner may lie beyond
  // the map's edge.
  if (draw_map_grid && is_new && game_running()) {
    int x0 = map_wrap_x(pcity->x - 3);
    int y0 = map_clip_y(pcity->y - 3);
    mapcanvas_redraw_area(map_to_canvas_x(x0), map_to_canvas_y(y0), 7, 7, 1);
  }
  // The area above paints the view only; the city's tile also puts its
  // square on the overview.
  mapcanvas_refresh_tile(pcity->x, pcity->y, 1);
}

// A known city that arrives with another owner or on another tile is a
// new city: the old record goes, with its dialog and its worked tiles.
city *city_known_same(city *pcity, const city_info_packet *packet)
{
  if (!pcity) {
    return nullptr;
  }
  // The owner is compared first, so a city that changed both owner and place is logged for its
  // owner alone.
  if (pcity->owner != packet->owner) {
    log_message(LOG_NORMAL, "Got existing city id (%d %s) with wrong owner (%d %s, old %d %s)",
                packet->id, pcity->name, packet->owner,
                player_by_number(packet->owner)->name, pcity->owner,
                player_by_number(pcity->owner)->name);
  } else if (pcity->x != packet->x || pcity->y != packet->y) {
    log_message(LOG_NORMAL, "Got existing city id (%d %s) at another place (%d,%d, old %d,%d)",
                packet->id, pcity->name, packet->x, packet->y, pcity->x, pcity->y);
  } else {
    return pcity;
  }
  // The messages above read the old record, so it is removed only now. The null result sends
  // handle_city_info down the path of a new city, which links it to the new owner and tile.
  client_remove_city(pcity);
  return nullptr;
}

// ---- Units -------------------------------------------------------------

bool unit_info_checked(const unit_info_packet *packet)
{
  if (!packet_player_checked(packet->owner) || !unit_type_checked(packet->type)
      || !packet_position_checked(packet->x, packet->y)) {
    return false;
  }
  if (packet->activity < 0 || packet->activity >= ACTIVITY_LAST) {
    packet_drop_log("activity", packet->activity);
    return false;
  }
  return true;
}

// Meant for fresh records. A known unit is updated in steps by unit_known_update, so a field added
// to the packet needs a line in both places. The fields from focus_state on do not come from the
// packet and start at fixed values.
void unit_fields_fill(unit *punit, const unit_info_packet *packet)
{
  punit->id = packet->id;
  punit->owner = packet->owner;
  punit->x = packet->x;
  punit->y = packet->y;
  punit->veteran = packet->veteran;
  punit->homecity = packet->homecity;
  punit->type = packet->type;
  punit->moves_left = packet->movesleft;
  punit->hp = packet->hp;
  punit->activity = packet->activity;
  punit->unhappiness = packet->unhappiness;
  punit->upkeep = packet->upkeep;
  punit->upkeep_food = packet->upkeep_food;
  punit->upkeep_gold = packet->upkeep_gold;
  punit->ai.control = packet->ai;
  punit->fuel = packet->fuel;
  punit->goto_x = packet->goto_dest_x;
  punit->goto_y = packet->goto_dest_y;
  punit->activity_target = packet->activity_target;
  punit->paradropped = packet->paradropped;
  punit->connecting = packet->connecting;
  punit->focus_state = FOCUS_AVAIL;
  punit->bribe_cost = 0;
  punit->foul = 0;
  punit->ord_map = 0;
  punit->ord_city = 0;
  punit->moved = 0;
  punit->transported_by = 0;
  punit->activity_count = 0;
}

// The units an investigated city supports (use 1) or holds (use 2).
void unit_info_investigated(const unit_info_packet *packet)
{
  city *pcity = city_lookup_id(packet->info_city_id);
  if (!pcity) {
    return;
  }
  // The units of one investigation come one to a packet under a common serial number. The first
  // packet with a new number clears the units of the earlier one: after serial 6, the serials 7,
  // 7, 8 clear at the first 7 and at the 8.
  if (packet->serial_num != last_investigate_serial) {
    last_investigate_serial = packet->serial_num;
    city_investigated_units_free(pcity);
  }
  // A copy for the city's lists. It is not entered in the id index, the owner's units or the tile,
  // so it does not appear as a unit of the map.
  auto *punit = static_cast<unit *>(QEL_CALLOC(1, sizeof(unit)));
  unit_fields_fill(punit, packet);
  // unit_fields_fill set the count to 0; investigated units take it from the packet.
  punit->activity_count = packet->activity_count;
  unit_list_put_front(city_investigated_units(pcity, packet->packet_use), punit);
}

// Collects what the steps of one update ask for, so that several changes to a unit share one
// redraw of its tile and one late refresh of its home city.
struct unit_marks {
  bool redraw_tile = false;
  bool refresh_home = false;
};

// The home city waits for the end of unit_known_update, when the upkeep figures are in as well;
// another city has no such wait and is refreshed at once.
void refresh_unless_home(city *pcity, const unit *punit, unit_marks &marks)
{
  if (!pcity) {
    return;
  }
  if (pcity->id == punit->homecity) {
    marks.refresh_home = true;
  } else {
    city_dialog_refresh(pcity);
  }
}

void unit_activity_update(unit *punit, const unit_info_packet *packet, unit_marks &marks)
{
  if (punit->activity == packet->activity && punit->activity_target == packet->activity_target) {
    return;
  }
  marks.redraw_tile = true;
  bool own = punit->owner == game.own_player_index;
  // Looks at the old activity, so it has to stand before the assignment below: an own unit that
  // leaves sentry counts as awakened and takes the focus if the option is on.
  if (wakeup_focus && own && punit->activity == ACTIVITY_SENTRY) {
    unit_focus_set(punit);
  }
  punit->activity = packet->activity;
  punit->activity_target = packet->activity_target;
  // The unit carries its new activity from here on, which is what the city dialogs and the menus
  // have to read.
  if (own) {
    city_dialogs_refresh_for_unit(punit);
  }
  if (punit == unit_focus_get()) {
    menus_refresh();
  }
}

void unit_home_update(unit *punit, const unit_info_packet *packet, unit_marks &marks)
{
  if (punit->homecity == packet->homecity) {
    return;
  }
  // The old city is found through the old id, so this comes before the assignment. The id and the
  // supported_units lists must change together, or a city would go on listing a unit it no longer
  // supports. A new home the client does not know yet is passed over here; city_link_new adds the
  // unit when that city arrives.
  city *old_home = city_lookup_id(punit->homecity);
  if (old_home) {
    unit_list_drop(&old_home->supported_units, punit);
    city_dialog_refresh(old_home);
  }
  punit->homecity = packet->homecity;
  city *new_home = city_lookup_id(punit->homecity);
  if (new_home) {
    unit_list_put_front(&new_home->supported_units, punit);
    marks.refresh_home = true;
  }
}

// True when an own caravan stands in a city where it can help a wonder or open a trade route. A
// caravan on a goto counts only at its destination, so cities it passes on the way do not start
// the arrival handling.
bool caravan_arrival_counts(const unit *punit, const city *pcity)
{
  return pcity && unit_type_has_flag(punit->type, F_CARAVAN) && client_popups_allowed()
         && punit->owner == game.own_player_index
         && (punit->activity != ACTIVITY_GOTO
             || (punit->goto_x == pcity->x && punit->goto_y == pcity->y))
         && (unit_may_help_wonder_here(punit) || unit_may_open_route_here(punit));
}

// False when the unit went out of sight and out of the model.
bool unit_position_update(unit *punit, const unit_info_packet *packet, unit_marks &marks)
{
  if (punit->x == packet->x && punit->y == packet->y) {
    return true;
  }
  // Read before the move, because client_unit_moved changes the unit's position and new_city below
  // relies on that.
  city *old_city = tile_city_at(punit->x, punit->y);
  // The move onto a tile out of sight is still carried out, and then the unit leaves the model.
  // Its record must not be used after the removal, so the last call takes the position from the
  // packet.
  if (map_tile_at(packet->x, packet->y)->known != TILE_KNOWN_SEEN) {
    client_unit_moved(punit, packet);
    client_remove_unit(punit->id);
    mapcanvas_refresh_tile(packet->x, packet->y, 1);
    return false;
  }
  client_unit_moved(punit, packet);
  unit_focus_update();
  city *new_city = tile_city_at(punit->x, punit->y);
  refresh_unless_home(old_city, punit, marks);
  refresh_unless_home(new_city, punit, marks);
  if (caravan_arrival_counts(punit, new_city)) {
    caravan_arrivals_process(punit);
  }
  // Cancels a redraw that earlier steps may have asked for: packhand_unit_info does not paint the
  // tile again for the activity or the hit points of a unit that moved.
  marks.redraw_tile = false;
  return true;
}

// False when the unit left the model.
bool unit_known_update(unit *punit, const unit_info_packet *packet, unit_marks &marks)
{
  // The order matters. The position step reads the new activity in caravan_arrival_counts and the
  // new home city in refresh_unless_home, so both have to be in the record before it runs.
  unit_activity_update(punit, packet, marks);
  unit_home_update(punit, packet, marks);
  if (punit->hp != packet->hp) {
    punit->hp = packet->hp;
    marks.redraw_tile = true;
  }
  if (punit->type != packet->type) {
    // The unit has not been moved yet, so this is the city on its old tile. If that is the home
    // city, the mark already covers it.
    city *here = tile_city_at(punit->x, punit->y);
    punit->type = packet->type;
    marks.redraw_tile = true;
    marks.refresh_home = true;
    if (here && here->id != punit->homecity) {
      city_dialog_refresh(here);
    }
  }
  if (punit->ai.control != packet->ai) {
    punit->ai.control = packet->ai;
    marks.redraw_tile = true;
  }
  // On false the unit has been removed, and neither the lines below nor packhand_unit_info may
  // touch punit again.
  if (!unit_position_update(punit, packet, marks)) {
    return false;
  }
  if (punit->unhappiness != packet->unhappiness || punit->upkeep != packet->upkeep
      || punit->upkeep_food != packet->upkeep_food
      || punit->upkeep_gold != packet->upkeep_gold) {
    punit->unhappiness = packet->unhappiness;
    punit->upkeep = packet->upkeep;
    punit->upkeep_food = packet->upkeep_food;
    punit->upkeep_gold = packet->upkeep_gold;
    marks.refresh_home = true;
  }
  // One refresh answers for a new home city, a new type, changed upkeep and a move into or out of
  // the home city.
  if (marks.refresh_home) {
    city *home = city_lookup_id(punit->homecity);
    if (home) {
      city_dialog_refresh(home);
    }
  }
  punit->veteran = packet->veteran;
  punit->moves_left = packet->movesleft;
  punit->fuel = packet->fuel;
  punit->goto_x = packet->goto_dest_x;
  punit->goto_y = packet->goto_dest_y;
  punit->paradropped = packet->paradropped;
  punit->connecting = packet->connecting;
  punit->bribe_cost = 0;
  // Catches a unit that stayed in place while its tile went out of sight; unit_position_update has
  // already dealt with moves onto such tiles.
  if (map_tile_at(punit->x, punit->y)->known != TILE_KNOWN_SEEN) {
    client_remove_unit(punit->id);
    mapcanvas_refresh_tile(packet->x, packet->y, 1);
    return false;
  }
  return true;
}

unit *unit_new_from(const unit_info_packet *packet, unit_marks &marks)
{
  // The id may still name a unit of another owner, which would otherwise
  // stay behind in its lists when the index takes the new one.
  if (unit_lookup_id(packet->id)) {
    client_remove_unit(packet->id);
  }
  // The fields are filled first, because the index and the lists of the owner, the tile and the
  // home city are found through them. The unit must be in each of these places; a home city that
  // has not arrived yet takes it up in city_link_new.
  auto *punit = static_cast<unit *>(QEL_CALLOC(1, sizeof(unit)));
  unit_fields_fill(punit, packet);
  id_index_add_unit(punit);
  unit_list_put_front(&player_by_number(punit->owner)->units, punit);
  unit_list_put_front(&map_tile_at(punit->x, punit->y)->units, punit);
  city *home = city_lookup_id(punit->homecity);
  if (home) {
    unit_list_put_front(&home->supported_units, punit);
  }
  // A carried unit does not ask for a redraw of its tile.
  marks.redraw_tile = !packet->carried;
  return punit;
}

// ---- Tiles, the map, players and the game ------------------------------

// Neighbours go unwrapped: the redraw wraps x and clamps y.
void tile_neighbours_redraw(int x, int y, bool all_eight)
{
  static constexpr int ORTHOGONAL[4] = {DIR8_WEST, DIR8_EAST, DIR8_NORTH, DIR8_SOUTH};
  static constexpr int ALL[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  // A tile that merely became known redraws its four direct neighbours; one whose terrain or
  // specials changed redraws all eight. Neighbours still unknown are left out.
  const int *dirs = all_eight ? ALL : ORTHOGONAL;
  for (int i = 0; i < (all_eight ? 8 : 4); i++) {
    int nx = x + DIR_DX[dirs[i]], ny = y + DIR_DY[dirs[i]];
    if (map_tile_at(nx, ny)->known != TILE_UNKNOWN) {
      mapcanvas_refresh_tile(nx, ny, 1);
    }
  }
}

bool player_info_checked(const player_info_packet *packet)
{
  // Tested against the array bound and not against nplayers, so the packet is accepted even before
  // the game information has set the count.
  if (packet->playerno < 0 || packet->playerno >= MAX_NUM_PLAYERS) {
    packet_drop_log("player", packet->playerno);
    return false;
  }
  if (!advance_checked(packet->researching) || !advance_checked(packet->tech_goal)) {
    return false;
  }
  // The whole arrays are checked, entries beyond the present players included, because
  // handle_player_info copies them whole.
  for (const player_diplstate &state : packet->diplstates) {
    if (state.type < 0 || state.type >= DS_LAST) {
      packet_drop_log("diplomatic state", state.type);
      return false;
    }
  }
  for (const worklist &list : packet->worklists) {
    if (!worklist_checked(&list)) {
      return false;
    }
  }
  return true;
}

void player_inventions_copy(player *pplayer, const player_info_packet *packet)
{
  bool ended = false;
  // The ruleset's count decides, with A_LAST as the ceiling. As with improvements, a short text
  // leaves the rest unknown: 011 gives advances 1 and 2 and no others.
  int count = game.num_tech_types < A_LAST ? game.num_tech_types : A_LAST;
  for (int i = 0; i < count; i++) {
    ended = ended || packet->inventions[i] == '\0';
    pplayer->invs[i] = !ended && packet->inventions[i] == '1' ? TECH_KNOWN : TECH_UNKNOWN;
  }
  // So far advances are marked known or unknown only. The recomputation needs the complete set, so
  // it has to follow the loop.
  research_recompute_states(pplayer);
}

// The player's capability text needs a connection record of its own.
void player_connection_update(player *pplayer, const player_info_packet *packet)
{
  // The record is made at the first packet and kept with the player; later packets only rewrite
  // the capability text.
  if (!pplayer->conn) {
    pplayer->conn = static_cast<connection *>(QEL_MALLOC(sizeof(connection)));
    // No socket: nothing is ever sent through it.
    connection_init(pplayer->conn, -1);
  }
  safe_strcpy_array(pplayer->conn->capability, packet->capability);
}

void own_player_turn_update(const player *pplayer, bool research_changed)
{
  // Keeps the user name setting equal to the name the server has for the own player.
  safe_strcpy_array(user_name_setting, pplayer->name);
  if (research_changed) {
    if (client_popups_allowed()) {
      science_dialog_open(1);
    }
    science_dialog_refresh();
  }
}

void game_ruleset_defaults_set()
{
  // The values follow from game.qelstyle, which must be set before the call. Style 1 gives, for
  // instance, min_dist_bw_cities 1 and init_vis_radius_sq 2; another style gives 2 and 5.
  bool classic = game.qelstyle == 1;
  game.min_city_center_food = classic ? 0 : 1;
  game.min_city_center_shield = classic ? 0 : 1;
  game.min_city_center_trade = 0;
  game.min_dist_bw_cities = classic ? 1 : 2;
  game.init_vis_radius_sq = classic ? 2 : 5;
  game.hut_overflight = classic ? 1 : 2;
  game.pillage_select = classic ? 0 : 1;
  game.nuke_contamination = 1;
}

// The treaty dialogs index the players by the meeting's numbers.
template <void (*handler)(const diplomacy_info_packet *), bool with_giver>
void dispatch_diplomacy(void *packet)
{
  const auto *meeting = static_cast<const diplomacy_info_packet *>(packet);
  // Both parties are checked for each meeting packet, but plrno_from only for the two clause
  // packets. For the others with_giver is false, and what that field holds does not matter.
  for (int player_no : {meeting->plrno0, meeting->plrno1}) {
    if (!player_number_in_use(player_no)) {
      packet_drop_log("player", player_no);
      return;
    }
  }
  if (with_giver && !player_number_in_use(meeting->plrno_from)) {
    packet_drop_log("player", meeting->plrno_from);
    return;
  }
  handler(meeting);
}

// Types 0 to 80; none where the server has nothing to send.
constexpr client_packet_handler_fn client_packet_handlers[PKT_LAST] = {
  nullptr,                                                       // 0 join request
  dispatch_to<join_reply_packet, handle_join_reply>,             // 1
  dispatch_to<generic_message_packet, handle_server_shutdown>,   // 2
  dispatch_to<unit_info_packet, packhand_unit_info>,             // 3
  dispatch_to<move_unit_packet, packhand_move_unit>,             // 4
  nullptr,                                                       // 5 turn done
  dispatch_to<new_year_packet, handle_year_advance>,             // 6
  dispatch_to<tile_info_packet, handle_tile_info>,               // 7
  dispatch_to<generic_values_packet, handle_select_nation>,      // 8
  nullptr,                                                       // 9 alloc nation
  nullptr,                                                       // 10 unused
  dispatch_to<player_info_packet, handle_player_info>,           // 11
  dispatch_to<game_info_packet, handle_game_info>,               // 12
  dispatch_to<map_info_packet, handle_map_info>,                 // 13
  dispatch_to<generic_message_packet, packhand_chat_msg>,        // 14
  dispatch_to<city_info_packet, handle_city_info>,               // 15
  nullptr, nullptr, nullptr, nullptr,                            // 16..19 city requests
  nullptr, nullptr, nullptr, nullptr,                            // 20..23 city requests
  nullptr, nullptr, nullptr, nullptr, nullptr,                   // 24..28 player requests
  nullptr, nullptr,                                              // 29, 30 unit requests
  dispatch_to<generic_integer_packet, handle_remove_unit>,       // 31
  dispatch_to<generic_integer_packet, handle_remove_city>,       // 32
  nullptr,                                                       // 33 home city
  dispatch_to<unit_combat_packet, handle_unit_combat>,           // 34
  nullptr, nullptr, nullptr,                                     // 35..37 unit requests
  dispatch_to<generic_integer_packet, handle_game_state>,        // 38
  dispatch_to<nuke_tile_packet, handle_nuclear_explosion>,       // 39
  dispatch_to<diplomat_action_packet, handle_diplomat_action>,   // 40
  dispatch_to<generic_message_packet, handle_report_page>,       // 41
  nullptr,                                                       // 42 report request
  dispatch_diplomacy<diplodlg_handle_init_meeting, false>,       // 43
  dispatch_diplomacy<diplodlg_handle_create_clause, true>,       // 44
  dispatch_diplomacy<diplodlg_handle_remove_clause, true>,       // 45
  dispatch_diplomacy<diplodlg_handle_cancel_meeting, false>,     // 46
  dispatch_diplomacy<diplodlg_handle_accept_treaty, false>,      // 47
  nullptr,                                                       // 48 unused
  nullptr,                                                       // 49 unit auto
  dispatch_to<void, handle_end_of_turn_notice>,                  // 50
  dispatch_to<generic_integer_packet, handle_remove_player>,     // 51
  nullptr, nullptr, nullptr, nullptr, nullptr,                   // 52..56 requests
  dispatch_to<generic_values_packet, handle_incite_bribe_cost>,  // 57
  nullptr, nullptr,                                              // 58, 59 requests
  dispatch_owning<ruleset_tech_packet, handle_ruleset_tech>,     // 60
  dispatch_owning<ruleset_unit_packet, handle_ruleset_unit>,     // 61
  dispatch_owning<ruleset_building_packet, handle_ruleset_building>, // 62
  dispatch_to<generic_values_packet, packhand_city_options>,     // 63
  dispatch_to<spaceship_info_packet, handle_spaceship_info>,     // 64
  nullptr, nullptr,                                              // 65, 66 requests
  dispatch_owning<ruleset_terrain_packet, handle_ruleset_terrain>, // 67
  dispatch_owning<terrain_rules_record, handle_ruleset_terrain_control>, // 68
  dispatch_owning<ruleset_government_packet, handle_ruleset_government>, // 69
  dispatch_to<ruleset_ruler_title_packet, handle_ruleset_ruler_title>, // 70
  dispatch_to<ruleset_control_packet, handle_ruleset_control>,   // 71
  nullptr,                                                       // 72 name request
  dispatch_to<city_name_suggestion_packet, handle_city_name_suggest_reply>, // 73
  dispatch_to<ruleset_nation_packet, handle_ruleset_nation>,     // 74
  nullptr,                                                       // 75 paradrop
  dispatch_to<ruleset_city_packet, handle_ruleset_city>,         // 76
  nullptr,                                                       // 77 connect
  dispatch_to<sabotage_list_packet, handle_sabotage_list>,       // 78
  dispatch_to<generic_integer_packet, handle_focus_advance_request>, // 79
  dispatch_to<ruleset_game_packet, handle_ruleset_game>,         // 80
};

}  // namespace

bool packet_player_checked(int player_no)
{
  if (!player_number_in_use(player_no)) {
    packet_drop_log("player", player_no);
    return false;
  }
  return true;
}

bool packet_position_checked(int x, int y)
{
  // Without tiles there is no size to compare with, so the map information has to come before
  // packets that name a position.
  if (!map.tiles) {
    log_message(LOG_NORMAL, "Packet from the server dropped: a tile before the map.");
    return false;
  }
  if (x < 0 || x >= map.xsize || y < 0 || y >= map.ysize) {
    packet_drop_log("position x", x);
    return false;
  }
  return true;
}

void client_handle_packet(void *packet, int type)
{
  // A type outside the table and a type without a handler both end up as null and share the branch
  // below.
  client_packet_handler_fn handler =
      type >= 0 && type < PKT_LAST ? client_packet_handlers[type] : nullptr;
  if (!handler) {
    // A packet the client has no handler for ends the program. Its record is freed only when the
    // type lies within the table's range, because packet_record_free is told the type.
    log_message(LOG_FATAL, "Received unknown packet from server!");
    if (type >= 0 && type < PKT_LAST) {
      packet_record_free(type, packet);
    }
    fatal_exit();
  }
  // The deferral spans the handler and the freeing of the record, and the two calls must stay
  // paired. Handlers that drop a packet simply return, so the record is freed here for them as
  // well.
  server_loss_defer_begin();
  handler(packet);
  packet_record_free(type, packet);
  server_loss_defer_end();
}

void handle_server_shutdown(const generic_message_packet *)
{
  log_message(LOG_VERBOSE, "server shutdown");
}

void handle_city_info(const city_info_packet *packet)
{
  if (!city_info_checked(packet)) {
    return;
  }
  // A city is also new when its id was known but city_known_same has just removed the old record.
  city *pcity = city_known_same(city_lookup_id(packet->id), packet);
  bool is_new = !pcity;
  if (is_new) {
    pcity = city_alloc();
    pcity->id = packet->id;
    id_index_add_city(pcity);
  }
  city_fields_copy(pcity, packet);
  if (is_new) {
    // Has to exist before the copy below, which writes into it.
    pcity->worklist = worklist_allocate();
  }
  worklist_copy(pcity->worklist, &packet->worklist);
  city_map_copy(pcity, packet, is_new);
  city_improvements_copy(pcity, packet);
  if (is_new) {
    // Comes before the redraw, so that the tile already has its city when it is painted.
    city_link_new(pcity);
  }
  city_redraw(pcity, is_new);
  // Happens for one packet only, as the pointer is cleared. The new worked squares are already in
  // place at this point.
  if (city_workers_overlay_city == pcity) {
    draw_city_workers_overlay(pcity, -1);
    city_workers_overlay_city = nullptr;
  }
  bool own = pcity->owner == game.own_player_index;
  // The dialog opens for an own city that appears while the game runs and for an investigated city
  // of whatever owner. Cities that arrive before the game runs open nothing unless they are
  // investigated.
  if (((is_new && game_running() && own) || packet->diplomat_investigate)
      && client_popups_allowed()) {
    menus_refresh();
    city_dialog_open(pcity, 0);
  }
  // The menus are refreshed only when the focus unit stands in this city, since what it can do
  // there may depend on the city's new state.
  if (!is_new && own) {
    unit *focus = unit_focus_get();
    if (focus && map_same_tile(focus->x, focus->y, pcity->x, pcity->y)) {
      menus_refresh();
    }
    city_dialog_refresh(pcity);
  }
}

void packhand_unit_info(const unit_info_packet *packet)
{
  if (!unit_info_checked(packet)) {
    return;
  }
  if (packet->packet_use == UNIT_INFO_CITY_SUPPORTED
      || packet->packet_use == UNIT_INFO_CITY_PRESENT) {
    unit_info_investigated(packet);
    return;
  }
  unit_marks marks;
  // Only the units of the packet's owner are searched. A unit that changed hands is therefore not
  // found, and unit_new_from removes the old record and builds a new one for the new owner.
  unit *punit = player_unit_by_id(player_by_number(packet->owner), packet->id);
  if (punit) {
    if (!unit_known_update(punit, packet, marks)) {
      return;
    }
  } else {
    punit = unit_new_from(packet, marks);
  }
  // Read after the update, which may itself have moved the focus. The label is refreshed for
  // another unit on the focus unit's tile too.
  unit *focus = unit_focus_get();
  if (punit == focus) {
    unit_info_label_refresh(punit);
  } else if (focus && map_same_tile(focus->x, focus->y, punit->x, punit->y)) {
    unit_info_label_refresh(focus);
  }
  if (marks.redraw_tile) {
    mapcanvas_refresh_tile(punit->x, punit->y, 1);
  }
  // The server's wish to select a unit is followed for own units only; in the other cases the
  // focus is just brought up to date.
  if (packet->select_it && punit->owner == game.own_player_index) {
    unit_focus_set_marked(punit);
  } else {
    unit_focus_update();
  }
}

void handle_tile_info(const tile_info_packet *packet)
{
  if (!packet_position_checked(packet->x, packet->y)) {
    return;
  }
  if (packet->type < 0 || packet->type > T_VOID) {
    packet_drop_log("terrain", packet->type);
    return;
  }
  if (packet->known < TILE_UNKNOWN || packet->known > TILE_KNOWN_SEEN) {
    packet_drop_log("known state", packet->known);
    return;
  }
  int x = packet->x, y = packet->y;
  tile *ptile = map_tile_at(x, y);
  // Kept from before the assignments, because the steps below compare old and new state.
  int old_terrain = ptile->terrain;
  int old_known = static_cast<int>(ptile->known);
  bool changed = ptile->terrain != packet->type || ptile->special != packet->special;
  ptile->terrain = packet->type;
  ptile->special = packet->special;
  ptile->known = packet->known;

  // No units are shown on a tile that is not in sight.
  if (packet->known != TILE_KNOWN_SEEN && old_known == TILE_KNOWN_SEEN) {
    for (unit *punit : genlist_items<unit>(&ptile->units)) {
      client_remove_unit(punit->id);
    }
  }
  bool became_known = old_known == TILE_UNKNOWN && packet->known != TILE_UNKNOWN;
  // New land touches the numbering at this tile only, so it is assigned by itself. Known land that
  // turns into ocean can cut a continent in two, which one tile's number cannot express, so that
  // case renumbers the whole map.
  if ((became_known || old_terrain == T_OCEAN) && packet->type != T_OCEAN) {
    client_continent_assign(x, y);
  } else if (old_known != TILE_UNKNOWN && old_terrain != T_OCEAN
             && packet->type == T_OCEAN) {
    client_continents_renumber_all();
  }
  // Until the game runs, tiles only fill the model and nothing is painted.
  if (!game_running()) {
    return;
  }
  if (changed || old_known != packet->known) {
    mapcanvas_refresh_tile(x, y, 1);
  }
  // The neighbours are redrawn as well when the tile itself changed or was just discovered; a tile
  // that only went in or out of sight repaints alone.
  if (changed || became_known) {
    tile_neighbours_redraw(x, y, changed);
  }
}

void handle_map_info(const map_info_packet *packet)
{
  if (packet->xsize <= 0 || packet->ysize <= 0) {
    packet_drop_log("map width", packet->xsize);
    return;
  }
  // The units and cities stand on the tiles about to go.
  if (map.tiles) {
    client_map_drop_contents();
  }
  // The sizes have to be set before map_allocate. The reset of the continents and the overview's
  // size then follow the new map.
  map.xsize = packet->xsize;
  map.ysize = packet->ysize;
  map.is_earth = packet->is_earth;
  map_allocate();
  client_continents_reset();
  overview_set_size(map.xsize, map.ysize);
}

void handle_player_info(const player_info_packet *packet)
{
  if (!player_info_checked(packet)) {
    return;
  }
  player *pplayer = player_by_number(packet->playerno);
  bool own = pplayer == game.own_player;
  safe_strcpy_array(pplayer->name, packet->name);
  pplayer->race = packet->nation;
  pplayer->is_male = packet->is_male;
  pplayer->economic.gold = packet->gold;
  pplayer->economic.tax = packet->tax;
  pplayer->economic.science = packet->science;
  pplayer->economic.luxury = packet->luxury;
  pplayer->government = packet->government;
  pplayer->embassy = static_cast<uint32_t>(packet->embassy);
  pplayer->city_style = packet->city_style;
  for (int i = 0; i < MAX_NUM_PLAYERS; i++) {
    pplayer->diplstates[i] = packet->diplstates[i];
  }
  pplayer->reputation = packet->reputation;
  for (int i = 0; i < MAX_NUM_WORKLISTS; i++) {
    worklist_copy(&pplayer->worklists[i], &packet->worklists[i]);
  }
  player_inventions_copy(pplayer, packet);

  // Compared before the assignment below replaces the old value.
  bool research_changed = pplayer->research.researching != packet->researching;
  pplayer->research.researched = packet->researched;
  pplayer->research.researchpoints = packet->researchpoints;
  pplayer->research.researching = packet->researching;
  pplayer->futuretech = packet->future_tech;
  pplayer->ai.tech_goal = packet->tech_goal;
  player_connection_update(pplayer, packet);
  if (own && game_running()) {
    own_player_turn_update(pplayer, research_changed);
  }

  pplayer->turn_done = packet->turn_done;
  pplayer->nturns_idle = packet->nturns_idle;
  pplayer->is_alive = packet->is_alive;
  pplayer->is_connected = packet->is_connected;
  safe_strcpy_array(pplayer->addr, packet->addr);
  pplayer->ai.is_barbarian = packet->is_barbarian;
  pplayer->revolution = packet->revolution;
  // The message appears only on a change and only for the own player; other players' control
  // changes without one.
  if (pplayer->ai.control != packet->ai) {
    pplayer->ai.control = packet->ai;
    if (own) {
      char line[64];
      safe_snprintf(line, sizeof(line), "AI Mode is now %s.", packet->ai ? "ON" : "OFF");
      output_window_append(line);
    }
  }
  // The dialog to choose a government opens in anarchy only when revolution lies outside 1 to 5:
  // with 3 nothing opens, with 0 it does.
  if (own && (pplayer->revolution < 1 || pplayer->revolution > 5)
      && pplayer->government == game.anarchy_government && client_popups_allowed()
      && game_running()) {
    government_dialog_open();
  }
  players_dialog_refresh();
  worklists_dialog_refresh();
  // Uses the turn_done stored above: an unfinished turn updates the buttons for a new turn, a
  // finished one makes the turn-done button blink.
  if (own && game_running()) {
    if (!pplayer->turn_done) {
      new_turn_buttons_update();
    } else {
      turn_done_button_blink(1);
    }
    info_label_refresh();
  }
}

void handle_game_info(const game_info_packet *packet)
{
  if (packet->nplayers < 0 || packet->nplayers > MAX_NUM_PLAYERS) {
    packet_drop_log("player count", packet->nplayers);
    return;
  }
  // nplayers has passed its own test, so an index below it also lies within the player array.
  if (packet->player_idx < 0 || packet->player_idx >= packet->nplayers) {
    packet_drop_log("own player", packet->player_idx);
    return;
  }
  game.gold = packet->gold;
  game.tech = packet->tech;
  game.techlevel = packet->techlevel;
  game.skill_level = packet->skill_level;
  game.timeout = packet->timeout;
  game.end_year = packet->end_year;
  game.year = packet->year;
  game.min_players = packet->min_players;
  game.max_players = packet->max_players;
  game.nplayers = packet->nplayers;
  game.globalwarming = packet->globalwarming;
  game.heating = packet->heating;
  game.nuclearwinter = packet->nuclearwinter;
  game.cooling = packet->cooling;
  // The length is that of the model's arrays, so the packet's arrays must not be shorter.
  memcpy(game.tech_holder_counts, packet->global_advances, sizeof(game.tech_holder_counts));
  memcpy(game.wonder_city_ids, packet->great_wonders, sizeof(game.wonder_city_ids));
  game.techpenalty = packet->techpenalty;
  game.foodbox = packet->foodbox;
  game.qelstyle = packet->qelstyle;

  // The own player is settled before the game runs; packets during the game leave it alone, so
  // pointers compared with game.own_player stay valid.
  if (!game_running()) {
    game.own_player_index = packet->player_idx;
    game.own_player = player_by_number(packet->player_idx);
    if (client_state_get() == CLIENT_SELECT_RACE_STATE) {
      races_dialog_close();
    }
  }
  // A server that does not send the game ruleset plays by these.
  if (!capability_in_list(CAP_GAME_RULESET, server_connection.capability)) {
    game_ruleset_defaults_set();
  }
  // Compared before the assignment. The help topics are made from the rules, so a change of this
  // one during the game loads them again.
  bool spacerace_changed = game.spacerace != packet->spacerace;
  game.spacerace = packet->spacerace;
  if (spacerace_changed && game_running()) {
    boot_help_texts();
  }
  // Without a timeout the countdown is 0. With one, a 0 in the packet means no new value: a
  // countdown at 40 stays at 40, while a 25 replaces it.
  if (game.timeout == 0) {
    seconds_to_turndone = 0;
  } else if (packet->seconds_to_turndone != 0) {
    seconds_to_turndone = packet->seconds_to_turndone;
  }
  unit_focus_update();
}

// Takes nothing from the packet, as positions come with the unit information. The handler must
// still be in the table, since a type without one ends the program.
void packhand_move_unit(const move_unit_packet *)
{
}

void handle_remove_unit(const generic_integer_packet *packet)
{
  client_remove_unit(packet->value);
}

void handle_remove_city(const generic_integer_packet *packet)
{
  // An id the client does not know is passed over without a message.
  city *pcity = city_lookup_id(packet->value);
  if (pcity) {
    client_remove_city(pcity);
  }
}

void handle_remove_player(const generic_integer_packet *packet)
{
  client_remove_player(packet->value);
}
