/*
 * Handles the life of units on the server: creating and destroying them, reporting them to
 * clients, upgrading them, moving them by airlift, teleport or paradrop, and settling who may
 * share a square. Relocations here go through unit_move_apply, and removals end in unit_destroy,
 * usually by way of wipe_unit_safe, which first drowns passengers that lose their boat. The square
 * tests (allied, hostile, peaceful, unallied) feed zone of control, danger and stacking decisions.
 * What a city's conquest brings, such as a taken advance, partisans and razed buildings, is worked
 * out here too. A unit pointer must not be used after a call that may have removed the unit, so
 * callers walking a list pass in their cursor.
 */
#include "unittools.h"

#include <algorithm>
#include <cassert>

#include "airating.h"
#include "aiunit.h"
#include "barbarian.h"
#include "city.h"
#include "citytools.h"
#include "combat.h"
#include "cityrefresh.h"
#include "events.h"
#include "game.h"
#include "gamelog.h"
#include "government.h"
#include "idex.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "mem.h"
#include "nation.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_world.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "shared.h"
#include "srv_ids.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unitmove.h"
#include "unittype.h"

namespace {

// The serial of the latest investigation; 16 bits, never 0.
int unit_info_serial = 0;

// Upper limit on the partisans partisans_create asks for, however large the city is.
constexpr int PARTISANS_MAX = 8;
// Land barbarians raze more.
constexpr int BARBARIAN_RAZE_BONUS = 30;

const char *type_name(int type)
{
  return unit_type_at(type)->name;
}

const char *nation_plural(const player *pplayer)
{
  return get_nation_name_plural(pplayer->race);
}

tile *unit_tile_of(const unit *punit)
{
  return map_tile_at(punit->x, punit->y);
}

// Recomputes before sending, so that the owner's client gets the new figures. Other players are
// told nothing here.
void city_refresh_for_owner(city *pcity)
{
  city_recompute(pcity);
  city_info_send(city_owner_player(pcity), pcity);
}

// The land units of the boat's owner that go down with it, in list order,
// until the other transports there hold the rest.
void stranded_passengers_remove(unit *boat, genlist_cursor *cursor)
{
  // Works out who drowns while the boat is still on its square. The boat's own capacity is taken
  // off the owner's spare room there, and a negative result is the number of land units to remove.
  // With 1 place to spare and a boat that carries 4, room is -3 and three units go. Zero or more
  // means the other boats can take everybody.
  player *owner = unit_owner_player(boat);
  tile *ptile = unit_tile_of(boat);
  long long room = static_cast<long long>(player_land_transport_room(owner, boat->x, boat->y))
                   - unit_transport_capacity(boat);
  genlist_cursor walk;
  genlist_cursor_at(&walk, &ptile->units, 0);
  while (room < 0) {
    unit *passenger = static_cast<unit *>(genlist_cursor_next(&walk));
    if (!passenger) {
      break;
    }
    // Only the boat owner's own units ride its boats; an ally's units on
    // the square stay with their own transports.
    if (passenger == boat || !is_ground_unit(passenger) || passenger->owner != boat->owner) {
      continue;
    }
    const char *lost = type_name(passenger->type);
    player_notify_at(owner, boat->x, boat->y, E_UNIT_LOST, "Game: You lost a%s %s when %s lost.",
                     article_suffix(lost[0]), lost, type_name(boat->type));
    gamelog_write(22, "%s lose a%s %s when %s lost", nation_plural(owner),
                   article_suffix(lost[0]), lost, type_name(boat->type));
    // Both the caller's cursor and the local one are moved past the passenger before it is
    // destroyed; otherwise either walk could go on from an element that is gone.
    if (cursor) {
      genlist_cursor_pass(cursor, passenger);
    }
    genlist_cursor_pass(&walk, passenger);
    unit_destroy(passenger);
    room++;
  }
}

// Step distance from the unit to (x, y), the columns around the wrap.
int paradrop_distance(const unit *punit, int x, int y)
{
  return map_step_dist(punit->x, punit->y, x, y);
}

// The list of required advances ends at the first A_LAST or at the end of the array. An empty list
// counts as fulfilled.
bool player_knows_all_partisan_reqs(const player *pplayer)
{
  for (int tech : game.partisan_req) {
    if (tech == A_LAST) {
      break;
    }
    if (tech_state_of(pplayer, tech) != TECH_KNOWN) {
      return false;
    }
  }
  return true;
}

// Three gates: some unit type must have the partisan role, some player must know the partisan
// advance (not necessarily this owner), and the city must still be with its original owner under a
// fitting government. The owner is read at the time of the call, so the answer changes once the
// city has changed hands. The role test also protects partisans_place, which takes entry 0 of that
// role without asking.
bool partisans_possible(const city *pcity)
{
  if (role_unit_count(L_PARTISAN) == 0) {
    return false;
  }
  int tech = game.partisan_unit_tech;
  if (!tech_is_valid(tech) || game.tech_holder_counts[tech] <= 0) {
    return false;
  }
  const player *owner = city_owner_player(pcity);
  return pcity->original == pcity->owner
         && government_flag_set(city_government(pcity), G_INSPIRES_PARTISANS)
         && player_knows_all_partisan_reqs(owner);
}

// One test shared by both passes of get_a_tech, so that the count and the later pick agree on what
// can be taken.
bool tech_taken_candidate(const player *conqueror, const player *victim, int tech)
{
  return tech_state_of(victim, tech) == TECH_KNOWN
         && tech_state_of(conqueror, tech) != TECH_KNOWN;
}

// The fallback of get_a_tech when the victim knows no ordinary advance that the conqueror lacks.
// The conqueror gains a single step and does not catch up at once: with 2 against 5 it ends at 3.
// A victim who is level or behind yields nothing, and nobody is notified.
void future_tech_take(player *conqueror, player *victim)
{
  if (conqueror->futuretech >= victim->futuretech) {
    return;
  }
  conqueror->futuretech++;
  // A future advance counts as learned: the next one costs more.
  conqueror->research.researchpoints++;
  player_notify(conqueror, "Game: You acquire Future Tech %d from %s.", conqueror->futuretech,
                victim->name);
  player_notify(victim, "Game: %s discovered Future Tech. %d in the city.", conqueror->name,
                conqueror->futuretech);
  embassy_holders_notify(conqueror, victim, "Game: The %s discovered Future Tech %d from the %s (conq)",
                         nation_plural(conqueror), conqueror->futuretech,
                         nation_plural(victim));
}

// Advance 0 is known to everybody from the start.
bool advance_widely_known(int tech)
{
  // Advance 0 is judged by the number of players instead of its holder count; "widely" means known
  // to more than one player.
  if (tech == A_NONE) {
    return game.nplayers > 1;
  }
  return tech_is_valid(tech) && game.tech_holder_counts[tech] > 1;
}

// Computer players judge danger from squares they cannot see, while human players are judged only
// by what is visible to them now.
bool unit_sees_tile_for_danger(const player *pplayer, int x, int y)
{
  return pplayer->ai.control || tile_known_and_seen_by(x, y, pplayer->player_no);
}

}  // namespace

// Allocates zeroed memory, so fields not set here start at 0. A moves value of -1 gives a fresh
// unit its full rate, while 0 or more is taken as it is and marks the unit as having moved. An hp
// of -1 means full hit points. A row off the map is logged and clamped rather than refused, so the
// caller still gets a unit.
unit *unit_spawn_full(player *pplayer, int x, int y, int type, bool veteran, int homecity_id,
                      int moves, int hp)
{
  const unit_type *ptype = unit_type_at(type);
  if (!map_row_valid(y)) {
    log_message(LOG_NORMAL, "Whoa!  Creating %s at illegal loc (%d, %d)", ptype->name, x, y);
    y = map_clip_y(y);
  }
  unit *punit = static_cast<unit *>(QEL_CALLOC(1, sizeof(unit)));
  punit->type = type;
  punit->id = id_next_free();
  id_index_add_unit(punit);
  punit->owner = pplayer->player_no;
  punit->x = map_wrap_x(x);
  punit->y = y;
  punit->veteran = veteran ? 1 : 0;
  punit->homecity = homecity_id;
  // The move rate depends on the hit points.
  punit->hp = hp == -1 ? ptype->hitpoints : hp;
  punit->moves_left = moves < 0 ? unit_moves_per_turn(punit) : moves;
  // A spy created with an explicit number of moves starts with foul set; one created with -1 does
  // not.
  punit->foul = moves != -1 && unit_type_has_flag(type, F_SPY) ? 1 : 0;
  punit->fuel = player_is_barbarian(pplayer) ? 5 : ptype->fuel;
  punit->bribe_cost = -1;
  punit->activity = ACTIVITY_IDLE;
  punit->moved = moves >= 0 ? 1 : 0;
  punit->transported_by = -1;
  // Position and owner must be set by now, because the square's list is found through x and y. The
  // unit joins its lists before vision, the client packets and the contact check are handled.
  unit_list_put_front(&pplayer->units, punit);
  unit_list_put_front(&unit_tile_of(punit)->units, punit);
  city *home = player_city_by_id(pplayer, homecity_id);
  // A homecity_id that is no city of this player, such as the 0 used for partisans, leaves the
  // unit on no city's support list.
  if (home) {
    unit_list_put_front(&home->supported_units, punit);
  }
  unit_vision_add(punit);
  unit_info_send(nullptr, punit);
  contact_check_around(punit->x, punit->y, punit->owner);
  return punit;
}

unit *unit_spawn(player *pplayer, int x, int y, int type, bool veteran, int homecity_id,
                 int moves)
{
  return unit_spawn_full(pplayer, x, y, type, veteran, homecity_id, moves, -1);
}

// Removes exactly this unit and leaves passengers alone; wipe_unit_safe deals with those. Owner,
// cities and id are all read before game_drop_unit, since the unit must not be touched after it.
// The cities are refreshed last, so that their figures no longer include the unit.
void unit_destroy(unit *punit)
{
  player *owner = unit_owner_player(punit);
  city *home = player_city_by_id(owner, punit->homecity);
  city *here = unit_tile_of(punit)->city;
  unit_vision_remove(punit);
  int id = punit->id;
  // Everybody forgets the unit, also whoever never saw it.
  for (int i = 0; i < game.nplayers; i++) {
    write_packet_generic_integer(game.players[i].conn, PKT_REMOVE_UNIT, &id);
  }
  game_drop_unit(id);
  if (home) {
    city_refresh_for_owner(home);
  }
  // A unit that dies in its own home city would otherwise have that city recomputed and sent
  // twice.
  if (here && here != home) {
    city_refresh_for_owner(here);
  }
}

// The order matters: passengers go first, while the boat's square, type and owner can still be
// read, then the cursor is moved past the unit, then the unit is destroyed. Passengers are lost
// only on ocean; on land or in a city on land they simply stay. With strand false the caller takes
// over the care for them.
void wipe_unit_safe(unit *punit, genlist_cursor *cursor, bool strand)
{
  if (strand && unit_type_carries_land(punit->type)
      && unit_tile_of(punit)->terrain == T_OCEAN) {
    stranded_passengers_remove(punit, cursor);
  }
  if (cursor) {
    genlist_cursor_pass(cursor, punit);
  }
  unit_destroy(punit);
}

// For callers that are walking a list containing the unit. The cursor is also moved past any
// passengers that go down with it.
void unit_wipe_in_loop(unit *punit, genlist_cursor *cursor)
{
  wipe_unit_safe(punit, cursor, true);
}

// Gives no cursor, so it does not suit a caller whose walk over a unit list could stand on this
// unit or on one of its passengers.
void unit_wipe(unit *punit)
{
  wipe_unit_safe(punit, nullptr, true);
}

void unit_info_send(player *dest, unit *punit)
{
  unit_info_send_to(dest, punit, punit->x, punit->y, false, false);
}

// A null dest means every connected player. A receiver needs to see either the unit's present
// square or (x0, y0); with the square it left as (x0, y0), players who see only the departure
// still learn where it went. One packet is packed and serves all receivers.
void unit_info_send_to(player *dest, unit *punit, int x0, int y0, bool carried, bool select)
{
  if (!players_connected(dest)) {
    return;
  }
  unit_info_packet packet;
  unit_info_pack(punit, &packet, carried, select, UNIT_INFO_IDENTITY, 0, false);
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if ((!dest || dest == pplayer) && pplayer->conn
        && (tile_known_and_seen_by(punit->x, punit->y, i) || tile_known_and_seen_by(x0, y0, i))) {
      write_packet_unit_info(pplayer->conn, &packet);
    }
  }
}

// Sends each receiver the units on squares it sees now, whoever owns them. Output is held for the
// whole batch, so the many small packets leave together; each hold needs its release.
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
  // Clients see hit points on the scale of the unit type tables before firepower: 200 with a
  // factor of 10 is sent as 20.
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
  // The serial advances only on request, and other packets repeat the current one. After 65535 it
  // goes on with 1, skipping 0.
  if (new_serial) {
    unit_info_serial = unit_info_serial >= 0xffff ? 1 : unit_info_serial + 1;
  }
  packet->serial_num = unit_info_serial;
}

// The result lives in one static buffer that the next call overwrites, so two results cannot be
// used in the same message without copying the first. The at flag matters only on a city square;
// elsewhere the nearest city gives "outside" within one step and "near" beyond it. When no city is
// found the text is empty and the prefix is dropped as well.
const char *unit_location_text(player *pplayer, int x, int y, const char *prefix, bool at)
{
  static char text[96];
  const city *pcity = tile_city_at(x, y);
  if (pcity) {
    safe_snprintf(text, sizeof(text), at ? "%sat %s" : "%sin %s", prefix, pcity->name);
    return text;
  }
  pcity = nearest_city_find(pplayer, x, y, 0, 0);
  if (!pcity) {
    text[0] = '\0';
  } else if (map_step_dist(x, y, pcity->x, pcity->y) <= 1) {
    safe_snprintf(text, sizeof(text), "%soutside %s", prefix, pcity->name);
  } else {
    safe_snprintf(text, sizeof(text), "%snear %s", prefix, pcity->name);
  }
  return text;
}

const char *unit_location_in_text(player *pplayer, int x, int y, const char *prefix)
{
  return unit_location_text(pplayer, x, y, prefix, false);
}

const char *unit_location_at_text(player *pplayer, int x, int y, const char *prefix)
{
  return unit_location_text(pplayer, x, y, prefix, true);
}

// A unit at full health stays at full health under the new type, while a damaged one keeps its hit
// points unchanged. Passengers are not considered here; upgrade_would_strand answers that question
// beforehand.
void unit_upgrade_apply(unit *punit, int new_type)
{
  int old_type = punit->type;
  if (punit->hp == unit_type_at(old_type)->hitpoints) {
    punit->hp = unit_type_at(new_type)->hitpoints;
  }
  connection *pc = unit_owner_player(punit)->conn;
  connection_hold_output(pc);
  punit->type = new_type;
  // The vision code gets the old type as an argument, because the unit already carries the new
  // one.
  unit_vision_retyped(punit, old_type);
  unit_info_send(nullptr, punit);
  connection_release_output(pc);
}

// Matters only for ships on ocean whose capacity shrinks; carriers and missile carriers are left
// out, as their load is not land units.
bool upgrade_would_strand(const unit *punit, int new_type)
{
  const tile *ptile = unit_tile_of(punit);
  if (!unit_is_sea(punit) || ptile->terrain != T_OCEAN || unit_has_flag(punit, F_CARRIER)
      || unit_has_flag(punit, F_MISSILE_CARRIER)) {
    return false;
  }
  long long old_cap = unit_transport_capacity(punit);
  long long new_cap = unit_type_at(new_type)->transport_cap;
  if (new_cap >= old_cap) {
    return false;
  }
  long long room = 0;
  long long ground = 0;
  for (const unit *other : genlist_items<unit>(&unit_tile_of(punit)->units)) {
    if (other->owner != punit->owner) {
      continue;
    }
    if (unit_is_sea(other) && unit_type_carries_land(other->type)) {
      room += unit_transport_capacity(other);
    } else if (is_ground_unit(other)) {
      ground++;
    }
  }
  // The room total already contains this ship at its old capacity, so that is exchanged for the
  // new one. A ship going from 4 to 2 beside another that holds 3 gives 2 + 7 - 4 = 5, and a sixth
  // land unit would be stranded.
  if (new_cap + room - old_cap < ground) {
    log_message(LOG_VERBOSE, "Can't upgrade %s at (%d,%d) because would strand passenger(s)",
                type_name(punit->type), punit->x, punit->y);
    return true;
  }
  return false;
}

// Needs a city at both ends, the target belonging to the unit's owner; returns 0 with nothing
// changed otherwise. The flight clears the airlift of both cities and costs the unit all its
// remaining moves. Both cities are sent again after the move.
int unit_airlift_move(unit *punit, int x, int y)
{
  city *from = unit_tile_of(punit)->city;
  city *to = tile_city_at(x, y);
  if (!from || !to || to->owner != punit->owner || !unit_may_airlift_to(punit, to)) {
    return 0;
  }
  from->airlift = 0;
  to->airlift = 0;
  player *owner = unit_owner_player(punit);
  player_notify_at(owner, x, y, E_NOEVENT, "Game: %s transported succesfully.",
                   type_name(punit->type));
  unit_move_apply(punit, x, y, false, false, punit->moves_left);
  city_info_send(owner, from);
  city_info_send(owner, to);
  return 1;
}

// A move_cost of -1 takes all the moves the unit has left. The unit travels without its
// passengers, so a ship teleported from ocean can leave land units behind that need settling;
// unit_stack_resolve does this in a later step.
int unit_teleport_to_city(unit *punit, city *pcity, int move_cost, bool notify)
{
  if (pcity->owner != punit->owner) {
    return 0;
  }
  player *owner = unit_owner_player(punit);
  log_message(LOG_VERBOSE, "Teleported %s's %s from (%d, %d) to %s", owner->name,
              type_name(punit->type), punit->x, punit->y, pcity->name);
  if (notify) {
    player_notify(owner, "Game: Teleported your %s from (%d, %d) to %s.",
                  type_name(punit->type), punit->x, punit->y, pcity->name);
  }
  unit_move_apply(punit, pcity->x, pcity->y, false, false,
                  move_cost == -1 ? punit->moves_left : move_cost);
  return 1;
}

// The checks run from the unit to the target, and the map bounds come before anything that looks
// up the target square. The result is that of unit_move_apply, so 0 can mean a refusal as well as
// a unit that died in a hut on landing.
int unit_paradrop_move(unit *punit, int x, int y)
{
  player *owner = unit_owner_player(punit);
  const unit_type *ptype = unit_type_at(punit->type);
  if (!unit_has_flag(punit, F_PARATROOPERS)) {
    player_notify_at(owner, punit->x, punit->y, E_NOEVENT,
                     "Game: This unit type can not be paradropped.");
    return 0;
  }
  if (!unit_may_paradrop(punit)) {
    return 0;
  }
  // A square off the map is known to nobody; it has no square to show.
  if (x < 0 || x >= map.xsize || !map_row_valid(y)) {
    player_notify(owner, "Game: The destination location is not known.");
    return 0;
  }
  if (!tile_known_by(x, y, owner)) {
    player_notify_at(owner, x, y, E_NOEVENT, "Game: The destination location is not known.");
    return 0;
  }
  if (map_get_terrain(x, y) == T_OCEAN) {
    player_notify_at(owner, x, y, E_NOEVENT, "Game: Cannot paradrop into ocean.");
    return 0;
  }
  int distance = paradrop_distance(punit, x, y);
  if (distance > ptype->paratroopers_range) {
    player_notify_at(owner, x, y, E_NOEVENT,
                     "Game: The distance to the target (%i) is greater than the unit's range (%i).",
                     distance, ptype->paratroopers_range);
    return 0;
  }
  if (tile_has_unallied_units(map_tile_at(x, y), punit->owner)) {
    player_notify_at(owner, x, y, E_NOEVENT,
                     "Game: Cannot paradrop because there are enemy units on the destination location.");
    return 0;
  }
  // Set before the move, since the unit may no longer exist afterwards.
  punit->paradropped = 1;
  return unit_move_apply(punit, x, y, false, false, ptype->paratroopers_mr_sub);
}

// Picks evenly among the advances the victim knows and the conqueror lacks, in two passes: count
// them, then walk to the chosen one. With 3 candidates and a draw of 1, pick is 2 and the second
// candidate is taken. Without candidates a future advance may change hands instead.
void get_a_tech(player *conqueror, player *victim)
{
  // Capped at A_LAST, so that A_LAST itself can stand for "nothing found" below.
  int count = game.num_tech_types < A_LAST ? game.num_tech_types : A_LAST;
  int candidates = 0;
  for (int tech = 0; tech < count; tech++) {
    candidates += tech_taken_candidate(conqueror, victim, tech);
  }
  if (candidates == 0) {
    future_tech_take(conqueror, victim);
    return;
  }
  int pick = static_cast<int>(rand_next(candidates)) + 1;
  int taken = A_LAST;
  for (int tech = 0; tech < count; tech++) {
    if (tech_taken_candidate(conqueror, victim, tech) && --pick == 0) {
      taken = tech;
      break;
    }
  }
  if (taken == A_LAST) {
    log_message(LOG_NORMAL, "Bug in get_a_tech");
    return;
  }
  const char *name = advances[taken].name;
  gamelog_write(7, "%s acquire %s from %s", nation_plural(conqueror), name,
                 nation_plural(victim));
  player_notify(conqueror, "Game: You acquired %s from %s.", name, victim->name);
  player_notify(victim, "Game: %s discovered %s in the city.", conqueror->name, name);
  embassy_holders_notify(conqueror, victim, "Game: The %s have stolen %s from the %s.",
                         nation_plural(conqueror), name, nation_plural(victim));
  research_penalty_conquest(conqueror);
  player_gain_tech(conqueror, taken, true, false);
}

void partisans_create(city *pcity)
{
  if (!partisans_possible(pcity)) {
    return;
  }
  // From 1 to size / 2 + 1 partisans: a city of size 8 gets 1 to 5. The + 1 inside the draw keeps
  // its range above zero for the smallest city. The cap takes effect from size 16, where the draw
  // can reach 9.
  int count = 1 + static_cast<int>(rand_next(pcity->size / 2 + 1));
  partisans_place(pcity, count < PARTISANS_MAX ? count : PARTISANS_MAX);
}

// Expects that a partisan unit type exists, as partisans_possible checks. Places fewer than count
// when the free squares run out. The city's own square is never used, since a square with a city
// is not free.
void partisans_place(city *pcity, int count)
{
  // The 5 x 5 square, x outer; rows are clamped, so near an edge one
  // square may stand in the list twice. A partisan takes the square in
  // every entry, so that no two share it.
  constexpr int SIDE = 5;
  map_position squares[SIDE * SIDE];
  bool free_square[SIDE * SIDE];
  int nfree = 0;
  for (int i = 0; i < SIDE * SIDE; i++) {
    // Entry 7 has column offset 7 / 5 - 2 = -1 and row offset 7 % 5 - 2 = 0, the square just west
    // of the city.
    int x = map_wrap_x(pcity->x + i / SIDE - 2);
    int y = map_clip_y(pcity->y + i % SIDE - 2);
    squares[i] = {x, y};
    free_square[i] = find_free_tile_near(x, y);
    nfree += free_square[i];
  }
  int type = role_unit_at(L_PARTISAN, 0);
  player *owner = city_owner_player(pcity);
  while (nfree > 0 && count > 0) {
    int pick = static_cast<int>(rand_next(nfree)) + 1;
    int chosen = 0;
    // Walks to the pick-th free entry; pick drops only on free ones, because the left side is
    // tested first. With entries 3, 5 and 9 free and pick 2, it stops at 5. It cannot run off the
    // end, as pick is at most nfree.
    while (!free_square[chosen] || --pick > 0) {
      chosen++;
    }
    map_position at = squares[chosen];
    // Clears every entry of the chosen square and keeps nfree equal to the free entries left. For
    // a city in row 1 the offsets -2 and -1 both give row 0, so one partisan there uses up two
    // entries.
    for (int i = 0; i < SIDE * SIDE; i++) {
      if (free_square[i] && squares[i].x == at.x && squares[i].y == at.y) {
        free_square[i] = false;
        nfree--;
      }
    }
    unit_spawn(owner, at.x, at.y, type, false, 0, -1);
    count--;
  }
}

// The palace always goes and wonders always stay; each other building is lost with razechance
// percent, so 20 becomes 50 under land barbarians. The city's owner at the time of the call
// decides about that bonus. A positive shield stock is emptied, while a negative one is kept.
void city_raze_buildings(city *pcity)
{
  pcity->improvements[B_CAPITAL] = 0;
  int chance = game.razechance;
  if (player_is_land_barbarian(city_owner_player(pcity))) {
    chance += BARBARIAN_RAZE_BONUS;
  }
  for (int id = 0; id < B_LAST; id++) {
    if (id != B_CAPITAL && city_has_impr(pcity, id) && !impr_is_wonder(id)
        && static_cast<int>(rand_next(100)) < chance) {
      pcity->improvements[id] = 0;
    }
  }
  if (pcity->shield_stock > 0) {
    pcity->shield_stock = 0;
  }
}

// Like its three siblings below, returns null both for a square without a city and for a city
// whose owner stands in another relation to the player.
city *tile_has_enemy_city(const tile *ptile, int player_no)
{
  city *pcity = ptile->city;
  return pcity && players_hostile_by_number(pcity->owner, player_no) ? pcity : nullptr;
}

city *tile_has_allied_city(const tile *ptile, int player_no)
{
  city *pcity = ptile->city;
  return pcity && players_in_alliance_by_number(pcity->owner, player_no) ? pcity : nullptr;
}

city *tile_has_peaceful_city(const tile *ptile, int player_no)
{
  city *pcity = ptile->city;
  return pcity && players_no_attack_by_number(pcity->owner, player_no) ? pcity : nullptr;
}

city *tile_has_unallied_city(const tile *ptile, int player_no)
{
  city *pcity = ptile->city;
  return pcity && !players_in_alliance_by_number(pcity->owner, player_no) ? pcity : nullptr;
}

// True only when there are units and all of them are allied; an empty square gives false. The
// tests below differ: they return the first unit that matches, and one match is enough.
bool tile_has_allied_units(const tile *ptile, int player_no)
{
  genlist *units = const_cast<genlist *>(&ptile->units);
  if (unit_list_count(units) == 0) {
    return false;
  }
  for (const unit *punit : genlist_items<unit>(units)) {
    if (!players_in_alliance_by_number(punit->owner, player_no)) {
      return false;
    }
  }
  return true;
}

unit *tile_has_enemy_units(const tile *ptile, int player_no)
{
  for (unit *punit : genlist_items<unit>(const_cast<genlist *>(&ptile->units))) {
    if (players_hostile_by_number(punit->owner, player_no)) {
      return punit;
    }
  }
  return nullptr;
}

unit *tile_has_unallied_units(const tile *ptile, int player_no)
{
  // Most squares are empty, and the path search asks of each one.
  if (ptile->units.count == 0) {
    return nullptr;
  }
  for (unit *punit : genlist_items<unit>(const_cast<genlist *>(&ptile->units))) {
    if (!players_in_alliance_by_number(punit->owner, player_no)) {
      return punit;
    }
  }
  return nullptr;
}

unit *tile_has_peaceful_units(const tile *ptile, int player_no)
{
  for (unit *punit : genlist_items<unit>(const_cast<genlist *>(&ptile->units))) {
    if (players_no_attack_by_number(punit->owner, player_no)) {
      return punit;
    }
  }
  return nullptr;
}

// Tests exactly the square (x, y) and no neighbour. Free means land of a valid terrain with
// neither a city nor units.
bool find_free_tile_near(int x, int y)
{
  const tile *ptile = map_tile_at(x, y);
  return !ptile->city && unit_list_count(&ptile->units) == 0 && ptile->terrain < T_LAST
         && ptile->terrain != T_OCEAN;
}

int tile_diplomat_count(int x, int y)
{
  int count = 0;
  for (unit *punit : genlist_items<unit>(&map_tile_at(x, y)->units)) {
    count += unit_has_flag(punit, F_DIPLOMAT) ? 1 : 0;
  }
  return count;
}

// The price rises with the owner's gold and falls with the distance to its capital, counted as 32
// at most or when there is no capital. With 250 gold at distance 8 the base is 1000 / 10 = 100; a
// build cost of 40 makes it 400. Half of that is fixed and half follows health, so a unit at half
// its hit points costs 300.
int unit_bribe_price(const unit *punit)
{
  constexpr int FAR_FROM_CAPITAL = 32;
  player *owner = unit_owner_player(punit);
  const government *gov = player_government(owner);
  const city *capital = capital_cache_lookup(owner);
  int dist = FAR_FROM_CAPITAL;
  if (capital) {
    dist = std::min(FAR_FROM_CAPITAL, map_manhattan_dist(capital->x, capital->y, punit->x,
                                                         punit->y));
  }
  // A fixed distance of 0 means that the government sets none; otherwise it can only shorten the
  // distance, which raises the price.
  if (gov->corruption_fixed_distance != 0 && gov->corruption_fixed_distance < dist) {
    dist = gov->corruption_fixed_distance;
  }
  const unit_type *type = unit_type_of(punit->type);
  // Widened before the addition, so that large treasuries cannot overflow; the final price is
  // clamped back to int. The + 2 keeps the divisor above zero for a unit in the capital itself.
  long long cost = (static_cast<long long>(owner->economic.gold) + 750) / (dist + 2);
  cost *= type->build_cost / 10;
  if (unit_has_flag(punit, F_CITIES)) {
    cost /= 2;
  }
  double health = type->hitpoints > 0 ? static_cast<double>(punit->hp) / type->hitpoints : 0.0;
  double price = cost * 0.5 + health * cost * 0.5;
  return clamp_to_int(static_cast<long long>(price));
}

bool unit_ignores_zoc(const unit *punit)
{
  return !is_ground_unit(punit) || unit_has_flag(punit, F_IGZOC);
}

// Looks at the square itself and its neighbours; units on ocean squares exert no control. At the
// map's edge the clamped row is just looked at twice. Only for ground units, which the assert
// demands.
bool zoc_clear_around(const unit *punit, int x, int y)
{
  assert(is_ground_unit(punit));
  for (int dy = -1; dy <= 1; dy++) {
    for (int dx = -1; dx <= 1; dx++) {
      const tile *ptile = map_tile_at(x + dx, map_clip_y(y + dy));
      if (ptile->terrain != T_OCEAN && tile_has_unallied_units(ptile, punit->owner)) {
        return false;
      }
    }
  }
  return true;
}

// A step is refused only when both its ends lie next to unallied units and no exception applies: a
// unit that ignores control, a target held by allies alone, a city at either end, or a start from
// ocean. unit_ignores_zoc has to come first, because zoc_clear_around asserts a ground unit.
bool zoc_allows_step(const unit *punit, int x1, int y1, int x2, int y2)
{
  const tile *from = map_tile_at(x1, y1);
  const tile *to = map_tile_at(x2, y2);
  return unit_ignores_zoc(punit) || tile_has_allied_units(to, punit->owner) || from->city
         || to->city || from->terrain == T_OCEAN || zoc_clear_around(punit, x1, y1)
         || zoc_clear_around(punit, x2, y2);
}

bool zoc_allows_move(const unit *punit, int x, int y)
{
  return zoc_allows_step(punit, punit->x, punit->y, x, y);
}

// Estimates whether the unit would be threatened at (x, y), where it need not stand yet. Its own
// city always counts as shelter, and a hostile city next door always as danger. Otherwise the
// attack ratings of hostile neighbours able to attack it are added up.
bool unit_in_danger(const unit *punit, int x, int y)
{
  const tile *ptile = map_tile_at(x, y);
  if (ptile->city && ptile->city->owner == punit->owner) {
    return false;
  }
  long long bonus = tile_types[ptile->terrain].defense_bonus;
  if (ptile->special & S_RIVER) {
    // The river adds a share of the terrain's bonus: 150 with a river bonus of 50 percent becomes
    // 225.
    bonus += bonus * terrain_rules.river_defense_bonus / 100;
  }
  long long defence = bonus * unit_defense_rating_basic(punit);
  const player *owner = unit_owner_player(punit);
  long long attack = 0;
  for (int dy = -1; dy <= 1; dy++) {
    if (!map_row_valid(y + dy)) {
      continue;
    }
    for (int dx = -1; dx <= 1; dx++) {
      if ((dx == 0 && dy == 0) || !unit_sees_tile_for_danger(owner, x + dx, y + dy)) {
        continue;
      }
      const tile *near = map_tile_at(x + dx, y + dy);
      if (tile_has_enemy_city(near, punit->owner)) {
        return true;
      }
      for (const unit *enemy : genlist_items<unit>(const_cast<genlist *>(&near->units))) {
        if (players_hostile_by_number(enemy->owner, punit->owner)
            && unit_can_attack_unit(enemy, punit, x, y)) {
          attack += unit_attack_rating_basic(enemy);
          // Tested after each addition, so the search ends with the attacker that tips the
          // balance. The sum is squared: against a defence of 1000, a total attack of 10 is
          // enough.
          if (attack * attack * 10 >= defence) {
            return true;
          }
        }
      }
    }
  }
  return false;
}

// The preferred role offers only types whose advance more than one player knows. When it is
// negative or yields nothing, the draw is made from role without regard to advances. U_LAST means
// that role has no unit types, so the result needs a check before it is used as a type.
int random_unit_type_for_role(int role, int preferred)
{
  if (preferred >= 0) {
    int candidates[U_LAST];
    int count = 0;
    for (int i = 0; i < role_unit_count(preferred); i++) {
      int type = role_unit_at(preferred, i);
      if (advance_widely_known(unit_type_at(type)->tech_req)) {
        candidates[count++] = type;
      }
    }
    if (count > 0) {
      return candidates[rand_next(count)];
    }
  }
  int count = role_unit_count(role);
  if (count == 0) {
    return U_LAST;
  }
  return role_unit_at(role, static_cast<int>(rand_next(count)));
}

// Log and notice come first, since they read the unit. Removal through unit_wipe means that a ship
// disbanded on ocean can take its owner's passengers with it.
void unit_disband_with_notice(unit *punit, bool notify)
{
  player *owner = unit_owner_player(punit);
  log_message(LOG_VERBOSE, "Disbanded %s's %s at (%d, %d)", owner->name, type_name(punit->type),
              punit->x, punit->y);
  if (notify) {
    player_notify(owner, "Game: Disbanded your %s at (%d, %d).", type_name(punit->type),
                  punit->x, punit->y);
  }
  unit_wipe(punit);
}

namespace {

// Where a unit that may not stay goes: its owner's nearest city, for a
// ship a coastal one.
city *stack_refuge_of(const unit *punit)
{
  return player_nearest_city(unit_owner_player(punit), punit->x, punit->y, unit_is_sea(punit),
                             nullptr);
}

// Moving to the refuge costs no moves. Without a refuge the unit is disbanded, so either way it is
// gone from the square or gone altogether.
void stack_unit_leave(unit *punit, city *refuge, bool notify)
{
  if (refuge) {
    unit_teleport_to_city(punit, refuge, 0, notify);
  } else {
    unit_disband_with_notice(punit, notify);
  }
}

// One unit of two that may not share the square leaves it: the one whose
// refuge is farther, or the one without a refuge; a unit stays where its
// own city stands. Both go when neither has a refuge.
void stack_conflict_settle(unit *first, unit *other, bool notify)
{
  int x = first->x;
  int y = first->y;
  city *first_refuge = stack_refuge_of(first);
  city *other_refuge = stack_refuge_of(other);
  auto here = [x, y](const city *pcity) { return pcity->x == x && pcity->y == y; };
  // With refuges at distances 3 and 7 the unit with the 7 leaves. On a tie the first one does.
  if (first_refuge && other_refuge) {
    if (map_manhattan_dist(x, y, first_refuge->x, first_refuge->y)
        < map_manhattan_dist(x, y, other_refuge->x, other_refuge->y)) {
      stack_unit_leave(other, other_refuge, notify);
    } else {
      stack_unit_leave(first, first_refuge, notify);
    }
  } else if (first_refuge) {
    // Sending a unit to the square it already stands on would settle nothing, so here the one
    // without a refuge is disbanded instead.
    if (here(first_refuge)) {
      unit_disband_with_notice(other, notify);
    } else {
      stack_unit_leave(first, first_refuge, notify);
    }
  } else if (other_refuge) {
    if (here(other_refuge)) {
      unit_disband_with_notice(first, notify);
    } else {
      stack_unit_leave(other, other_refuge, notify);
    }
  } else {
    // Removing other first leaves first alive, because a sinking boat takes down only units of its
    // own owner and these two belong to different players.
    unit_disband_with_notice(other, notify);
    unit_disband_with_notice(first, notify);
  }
}

// On ocean: the first owner whose land units the boats there cannot all
// hold, or none.
unit *stack_overloaded_ground_unit(const tile *ptile, int x, int y)
{
  genlist *units = const_cast<genlist *>(&ptile->units);
  for (const unit *punit : genlist_items<unit>(units)) {
    // Negative room means more land units than places for this owner. Each owner is judged by its
    // own boats; an ally's spare places do not count.
    if (player_land_transport_room(unit_owner_player(punit), x, y) >= 0) {
      continue;
    }
    for (unit *ground : genlist_items<unit>(units)) {
      if (is_ground_unit(ground) && ground->owner == punit->owner) {
        return ground;
      }
    }
  }
  return nullptr;
}

// One step towards a settled square: a unit moved away or removed; false
// when the square is settled.
bool stack_resolve_step(tile *ptile, int x, int y, bool notify)
{
  unit *first = static_cast<unit *>(genlist_item_at(&ptile->units, 0));
  if (!first) {
    return false;
  }
  if (ptile->city && !players_in_alliance_by_number(ptile->city->owner, first->owner)) {
    stack_unit_leave(first, stack_refuge_of(first), notify);
    return true;
  }
  if (unit *other = tile_has_unallied_units(ptile, first->owner)) {
    stack_conflict_settle(first, other, notify);
    return true;
  }
  // On land nobody needs a boat, so the square is settled once the first two tests pass.
  if (ptile->terrain != T_OCEAN) {
    return false;
  }
  unit *stranded = stack_overloaded_ground_unit(ptile, x, y);
  if (!stranded) {
    return false;
  }
  stack_unit_leave(stranded, stack_refuge_of(stranded), notify);
  return true;
}

}  // namespace

// Repeats single steps until none is needed, since one can cause the next: a ship sent home leaves
// its passengers on the ocean, and they are then moved or disbanded one by one. Unit pointers into
// this square held by the caller may be stale afterwards.
void unit_stack_resolve(int x, int y, bool notify)
{
  tile *ptile = map_tile_at(x, y);
  // Every step moves a unit away or removes it, so the units on the
  // square bound the steps.
  int steps_left = 2 * unit_list_count(&ptile->units) + 1;
  while (stack_resolve_step(ptile, x, y, notify)) {
    steps_left--;
    assert(steps_left > 0);
  }
}
