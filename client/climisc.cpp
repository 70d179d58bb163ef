/*
 * Keeps the client's copy of the game consistent as units, cities, players and tiles come and go,
 * and supplies production choices, texts and sprite indexes to the user interface. Removing a unit
 * or city first releases what points at it, then drops it from the game, then redraws its tile
 * from saved coordinates. Continent numbers come from recycled_continents or max_cont_used;
 * assigning a tile merges the continents it joins by a flood fill and recycles the numbers this
 * frees. Investigated units live in a side list keyed by city id and must be released before their
 * city.
 */
#include "climisc.h"

#include <cassert>
#include <cstdlib>
#include <new>

#include "city.h"
#include "clinet.h"
#include "control.h"
#include "diptreaty.h"
#include "game.h"
#include "gui_iface.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "mem.h"
#include "nation.h"
#include "options.h"
#include "packets.h"
#include "packets_request.h"
#include "packhand.h"
#include "player.h"
#include "shared.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"

// The highest continent number handed out since the last reset. Numbers start at 1; a tile with 0
// has none.
int max_cont_used = 0;
dyn_array recycled_continents;

namespace {

bool recycled_made = false;
// The tiles still to visit of a renumbering, as y * xsize + x; kept between
// calls so that a renumbering allocates only when it meets a larger
// continent than any before.
dyn_array renumber_stack;
bool renumber_stack_made = false;
// Set while client_continents_renumber_all runs, so that continent_number_new, which it reaches
// through client_continent_assign, cannot start it again.
bool renumbering_all = false;

// Two lists of unit records kept for one city id. The record owns the units in them, which are
// freed along with it.
struct city_investigation {
  int city_id;
  genlist supported;
  genlist present;
};

// Few cities are investigated at any time: a short list serves.
genlist investigations;

city_investigation *investigation_of(int city_id)
{
  for (city_investigation *found : genlist_items<city_investigation>(&investigations)) {
    if (found->city_id == city_id) {
      return found;
    }
  }
  return nullptr;
}

void unit_records_free(genlist *list)
{
  for (unit *punit : genlist_items<unit>(list)) {
    free(punit);
  }
  genlist_clear(list);
}

bool tile_is_known_land(const tile *ptile)
{
  return ptile->known >= TILE_KNOWN_FOGGED && ptile->terrain != T_OCEAN;
}

void continent_recycle(int number)
{
  if (!recycled_made) {
    dyn_array_init(&recycled_continents, sizeof(int));
    recycled_made = true;
  }
  // dyn_array_reserve also sets n to the count asked for, which is why the new entry goes to n -
  // 1.
  dyn_array_reserve(&recycled_continents, recycled_continents.n + 1);
  static_cast<int *>(recycled_continents.ptr)[recycled_continents.n - 1] = number;
}

void renumber_push(int x, int y)
{
  dyn_array_reserve(&renumber_stack, renumber_stack.n + 1);
  static_cast<int *>(renumber_stack.ptr)[renumber_stack.n - 1] = y * map.xsize + x;
}

// A fresh number; when a long run of tiles that came and went has used
// every number, the whole map is numbered anew instead, which needs far
// fewer numbers than there are.
int continent_number_new(int x, int y)
{
  // Freed numbers are used before new ones, the latest first, so that max_cont_used grows only
  // when none is left.
  if (recycled_made && recycled_continents.n > 0) {
    recycled_continents.n--;
    return static_cast<int *>(recycled_continents.ptr)[recycled_continents.n];
  }
  // The renumbering gives this tile a number too, provided it is already marked known, so the
  // number is read back from the map and no further one is taken.
  if (max_cont_used >= MAX_NUM_CONT && !renumbering_all) {
    client_continents_renumber_all();
    return tile_continent_at(x, y);
  }
  assert(max_cont_used<MAX_NUM_CONT);
  return ++max_cont_used;
}

void player_drop_contents(player *pplayer)
{
  for (unit *punit : genlist_items<unit>(&pplayer->units)) {
    game_drop_unit(punit->id);
  }
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    city_investigated_units_free(pcity);
    game_drop_city(pcity);
  }
}

void player_connection_free(player *pplayer)
{
  free(pplayer->conn);
  pplayer->conn = nullptr;
}

// One int covers both kinds of production: values below B_LAST are improvements, the others are
// unit types shifted up by B_LAST. So B_LAST + 3 splits into unit type 3.
void production_split(int production, int *id, bool *is_unit)
{
  *is_unit = production >= B_LAST;
  *id = *is_unit ? production - B_LAST : production;
}

bool production_valid(int id, bool is_unit)
{
  return id >= 0 && (is_unit ? id < game.num_unit_types : id < B_LAST);
}

// Yields an index from 0 to 8. With no count, a level up to 3 is itself the index, negative ones
// becoming 0. Otherwise the index climbs from 3 by one for every five counted: count 1 gives 5 / 5
// + 3 = 4, count 6 gives 5, and count 30 would give 9 and is held at 8.
int climate_sprite_index(int count, int level)
{
  if (count <= 0 && level <= 3) {
    return level < 0 ? 0 : level;
  }
  // Widened first, so that adding 4 to a count near the int maximum does not overflow.
  long long shifted = static_cast<long long>(count) + 4;
  if (shifted < 0) {
    return 3;
  }
  long long index = shifted / 5 + 3;
  return index > 8 ? 8 : static_cast<int>(index);
}

}  // namespace

void client_remove_unit(int id)
{
  unit *punit = unit_lookup_id(id);
  if (!punit) {
    return;
  }
  // Copied now because punit must not be read after game_drop_unit, while the refreshes at the end
  // still need these values.
  int x = punit->x, y = punit->y, homecity = punit->homecity;
  // The model drops a unit from its home city's list only while its owner
  // holds the city; a city that changed hands on the client lists units of
  // other players too.
  city *home_any = city_lookup_id(homecity);
  if (home_any) {
    unit_list_drop(&home_any->supported_units, punit);
  }
  unit *focus = unit_focus_get();
  // The focus is cleared before the drop so that it does not point at a dropped unit, and moved on
  // only afterwards, when this unit can no longer be picked.
  if (punit == focus) {
    unit_focus_set_quiet(nullptr);
    game_drop_unit(id);
    unit_focus_advance();
  } else {
    bool beside_focus = focus && map_same_tile(focus->x, focus->y, x, y);
    game_drop_unit(id);
    if (beside_focus) {
      set_unit_icons_for_focus(focus);
    }
  }
  city *here = tile_city_at(x, y);
  if (here) {
    city_dialog_refresh(here);
  }
  city *home = player_city_by_id(game.own_player, homecity);
  // A unit that stood in its home city has had that dialog refreshed already.
  if (home && home != here) {
    city_dialog_refresh(home);
  }
  mapcanvas_refresh_tile(x, y, 1);
}

void client_remove_city(city *pcity)
{
  int x = pcity->x, y = pcity->y;
  city_dialog_close(pcity);
  if (city_workers_overlay_city == pcity) {
    city_workers_overlay_city = nullptr;
  }
  city_investigated_units_free(pcity);
  game_drop_city(pcity);
  city_report_dialog_refresh();
  mapcanvas_refresh_tile(x, y, 1);
}

void client_remove_player(int player_no)
{
  if (player_no < 0 || player_no >= game.nplayers) {
    log_message(LOG_NORMAL, "Removal of player %d, who is not in the game: ignored.",
                player_no);
    return;
  }
  // The server empties the slot first; whatever it left would end up in
  // the next player's lists with a stale owner.
  player *gone = player_by_number(player_no);
  // Each removal takes an entry out of the list being walked, so the loop relies on genlist_items
  // bearing the removal of the current item.
  for (unit *punit : genlist_items<unit>(&gone->units)) {
    client_remove_unit(punit->id);
  }
  for (city *pcity : genlist_items<city>(&gone->cities)) {
    client_remove_city(pcity);
  }
  // This has to precede the shift, which puts the next player's connection pointer into this slot
  // and would lose the old one.
  player_connection_free(gone);
  game_shift_players_down(player_no);
  // The vacated last slot still points at the connection record that moved.
  player_by_number(game.nplayers)->conn = nullptr;
  // game.nplayers is already one lower here. If player 2 of five left, slots 2 and 3 now hold the
  // former players 3 and 4, whose units and cities still carry the old owner numbers.
  for (int i = player_no; i < game.nplayers; i++) {
    player *moved = player_by_number(i);
    for (unit *punit : genlist_items<unit>(&moved->units)) {
      punit->owner = i;
    }
    for (city *pcity : genlist_items<city>(&moved->cities)) {
      pcity->owner = i;
    }
  }
}

void client_game_drop_all()
{
  city_workers_overlay_city = nullptr;
  // Slots above the player count hold nothing unless the count fell.
  for (int i = game.nplayers; i < MAX_NUM_PLAYERS; i++) {
    player_drop_contents(player_by_number(i));
  }
  // The investigation records are private to this code, so they are released here while the cities
  // that lead to them still exist.
  for (int i = 0; i < game.nplayers; i++) {
    for (city *pcity : genlist_items<city>(&player_by_number(i)->cities)) {
      city_investigated_units_free(pcity);
    }
  }
  game_drop_all_players();
  // Covers the whole array and not just the slots in play; freeing a null connection does nothing.
  for (player &slot : game.players) {
    player_connection_free(&slot);
  }
}

// Empties the map of units and cities but keeps the players and their connections, unlike
// client_game_drop_all. The dialogs, the focus and the overlay go first because they refer to what
// is about to be dropped.
void client_map_drop_contents()
{
  city_dialogs_close_all();
  unit_focus_set_quiet(nullptr);
  city_workers_overlay_city = nullptr;
  for (player &slot : game.players) {
    player_drop_contents(&slot);
  }
  city_report_dialog_refresh();
}

// Gives a land tile the number of the first numbered, known land neighbour and merges any other
// continent it touches into that one. With neighbours numbered 4, 7 and 4, the tile takes 4,
// continent 7 becomes 4, and 7 is free for reuse. With no such neighbour the tile gets a number of
// its own.
void client_continent_assign(int x, int y)
{
  if (map_get_terrain(x, y) == T_OCEAN) {
    return;
  }
  int number = 0;
  for (int dx = -1; dx <= 1; dx++) {
    for (int dy = -1; dy <= 1; dy++) {
      if ((dx == 0 && dy == 0) || !map_row_valid(y + dy)) {
        continue;
      }
      const tile *next = map_tile_at(x + dx, y + dy);
      // Held by value, since the renumbering below overwrites next->continent before c is
      // recycled.
      int c = next->continent;
      if (!tile_is_known_land(next) || c <= 0) {
        continue;
      }
      if (number == 0) {
        number = c;
        tile_set_continent(x, y, number);
      } else if (c != number) {
        // Neighbours reached by this fill compare equal to number when the loop comes to them, so
        // they do not recycle c a second time.
        client_continent_renumber(x + dx, y + dy, number);
        assert(c>0 && c<=max_cont_used);
        continent_recycle(c);
      }
    }
  }
  if (number == 0) {
    number = continent_number_new(x, y);
    tile_set_continent(x, y, number);
  }
}

// Flood fill over the eight neighbours with an explicit stack, so a large continent does not
// deepen the call stack. The start must be known land whose number lies between 1 and
// max_cont_used. Recycling the old number is left to the caller.
void client_continent_renumber(int x, int y, int new_number)
{
  if (!map_row_valid(y)) {
    return;
  }
  x = map_wrap_x(x);
  tile *start = map_tile_at(x, y);
  assert(start->known >= TILE_KNOWN_FOGGED);
  assert(start->terrain != T_OCEAN);
  int old = start->continent;
  assert(old>0 && old<=max_cont_used);
  if (old == new_number) {
    return;
  }
  if (!renumber_stack_made) {
    dyn_array_init(&renumber_stack, sizeof(int));
    renumber_stack_made = true;
  }
  // Each tile takes the new number as it is pushed, so none is pushed twice.
  renumber_stack.n = 0;
  start->continent = new_number;
  renumber_push(x, y);
  while (renumber_stack.n > 0) {
    int at = static_cast<int *>(renumber_stack.ptr)[--renumber_stack.n];
    // Undoes the packing of renumber_push: on a map 200 wide, 605 is x 5, y 3.
    int cx = at % map.xsize, cy = at / map.xsize;
    for (int dx = -1; dx <= 1; dx++) {
      for (int dy = -1; dy <= 1; dy++) {
        if ((dx == 0 && dy == 0) || !map_row_valid(cy + dy)) {
          continue;
        }
        int nx = map_wrap_x(cx + dx);
        tile *next = map_tile_at(nx, cy + dy);
        if (next->continent == old && tile_is_known_land(next)) {
          next->continent = new_number;
          renumber_push(nx, cy + dy);
        }
      }
    }
  }
}

// Forgets the numbers handed out but leaves the tiles alone. Their continent fields must be
// cleared as well, or old numbers above max_cont_used would fail the range asserts.
void client_continents_reset()
{
  if (!recycled_made) {
    dyn_array_init(&recycled_continents, sizeof(int));
    recycled_made = true;
  }
  dyn_array_reserve(&recycled_continents, 0);
  max_cont_used = 0;
}

void client_continents_renumber_all()
{
  renumbering_all = true;
  int count = map.xsize * map.ysize;
  // All tiles are zeroed before the first is assigned, so that neighbours not yet visited count as
  // unnumbered.
  for (int i = 0; i < count; i++) {
    map.tiles[i].continent = 0;
  }
  client_continents_reset();
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      if (map_tile_at(x, y)->known >= TILE_KNOWN_FOGGED) {
        client_continent_assign(x, y);
      }
    }
  }
  renumbering_all = false;
}

// Makes the city's record at the first request. A use of 1 selects the supported units, any other
// value those present; the list stays valid until city_investigated_units_free is called for the
// city.
genlist *city_investigated_units(const city *pcity, int use)
{
  city_investigation *found = investigation_of(pcity->id);
  if (!found) {
    found = new (QEL_MALLOC(sizeof(city_investigation))) city_investigation();
    found->city_id = pcity->id;
    genlist_put_at(&investigations, found, -1);
  }
  return use == 1 ? &found->supported : &found->present;
}

void city_investigated_units_free(const city *pcity)
{
  city_investigation *found = investigation_of(pcity->id);
  if (!found) {
    return;
  }
  unit_records_free(&found->supported);
  unit_records_free(&found->present);
  genlist_drop(&investigations, found);
  // The record was built by placement new in QEL_MALLOC memory, so its destructor is called by
  // hand and the memory goes back through free, not delete.
  found->~city_investigation();
  free(found);
}

// Asks the server to switch each own city now building one thing to another, both given in the
// combined form that production_split takes apart. Cities that cannot build the new one are passed
// over, and no city's production is altered here.
void client_change_all(int from, int to)
{
  int from_id, to_id;
  bool from_unit, to_unit;
  production_split(from, &from_id, &from_unit);
  production_split(to, &to_id, &to_unit);
  if (!production_valid(to_id, to_unit)) {
    return;
  }
  // A send that loses the connection must not drop the cities under the
  // walk.
  server_loss_defer_begin();
  for (city *pcity : genlist_items<city>(&game.own_player->cities)) {
    if (pcity->currently_building != from_id
        || (pcity->is_building_unit != 0) != from_unit) {
      continue;
    }
    bool may = to_unit ? city_unit_buildable_now(pcity, to_id)
                       : city_impr_buildable(pcity, to_id);
    if (may) {
      city_request_packet request = {};
      request.city_id = pcity->id;
      request.build_id = to_id;
      request.is_build_id_unit_id = to_unit;
      write_packet_city_request(server_connection_if_open(), &request,
                                PKT_CITY_CHANGE);
    }
  }
  server_loss_defer_end();
}

// Visits improvements first, then unit types as B_LAST + type, the form client_change_all accepts.
// The text buffer is reused for each visit, so a visitor must copy what it wants to keep.
void city_change_targets_visit(city *pcity, change_target_visitor visit, void *data)
{
  char text[256];
  for (int id = 0; id < B_LAST; id++) {
    if (!city_impr_buildable(pcity, id)) {
      continue;
    }
    if (id == B_COINAGE) {
      safe_snprintf(text, sizeof(text), "%s (XX)", impr_name_marked(pcity, id));
    } else {
      int turns = city_build_turns_left(pcity, id, false);
      safe_snprintf(text, sizeof(text), turns == 1 ? "%s (%d) %d turn" : "%s (%d) %d turns",
                    impr_name_marked(pcity, id), impr_types[id].build_cost, turns);
    }
    visit(id, text, data);
  }
  for (int type = 0; type < game.num_unit_types; type++) {
    if (!city_unit_buildable_now(pcity, type)) {
      continue;
    }
    int turns = city_build_turns_left(pcity, type, true);
    safe_snprintf(text, sizeof(text), turns == 1 ? "%s (%d) %d turn" : "%s (%d) %d turns",
                  unit_type_summary(type), unit_types[type].build_cost, turns);
    visit(B_LAST + type, text, data);
  }
}

// Shows up to three units, moving to days at 100 hours: 3725 seconds give "01h 02m 05s" and 360000
// give "04d 04h 00m". From 100 days on a fixed text stands in, and negative times count as zero.
void format_duration(char *buffer, int size, int seconds)
{
  if (seconds < 0) {
    seconds = 0;
  }
  if (seconds < 60) {
    safe_snprintf(buffer, size, skip_translation_qualifier("?seconds:%02ds"), seconds);
  } else if (seconds < 3600) {
    safe_snprintf(buffer, size, skip_translation_qualifier("?mins/secs:%02dm %02ds"),
                  seconds / 60, seconds % 60);
  } else if (seconds < 360000) {
    safe_snprintf(buffer, size,
                  skip_translation_qualifier("?hrs/mns/scs:%02dh %02dm %02ds"),
                  seconds / 3600, (seconds / 60) % 60, seconds % 60);
  } else if (seconds < 8640000) {
    safe_snprintf(buffer, size,
                  skip_translation_qualifier("?dys/hrs/mns:%02dd %02dh %02dm"),
                  seconds / 86400, (seconds / 3600) % 24, (seconds / 60) % 60);
  } else {
    safe_strlcpy(buffer, skip_translation_qualifier("?duration:overflow"), size);
  }
}

// Only the clauses that give something name the giving nation. An unlisted type writes an empty
// string, so the buffer does not keep earlier text.
void clause_text(char *buffer, int size, const clause *pclause)
{
  const char *nation = get_nation_name_plural(pclause->from->race);
  switch (pclause->type) {
  case CLAUSE_ADVANCE: {
    // A value outside the advances the client holds names none.
    bool known = pclause->value >= 0 && pclause->value < game.num_tech_types
                 && pclause->value < A_LAST;
    safe_snprintf(buffer, size, "The %s give %s", nation,
                  known ? advances[pclause->value].name : "an unknown advance");
    break;
  }
  case CLAUSE_GOLD:
    safe_snprintf(buffer, size, "The %s give %d gold", nation, pclause->value);
    break;
  case CLAUSE_MAP:
    safe_snprintf(buffer, size, "The %s give their worldmap", nation);
    break;
  case CLAUSE_SEAMAP:
    safe_snprintf(buffer, size, "The %s give their seamap", nation);
    break;
  case CLAUSE_CITY: {
    // The other party's city may be one this client has never seen.
    const city *pcity = city_lookup_id(pclause->value);
    safe_snprintf(buffer, size, "The %s give %s", nation, pcity ? pcity->name : "an unknown city");
    break;
  }
  case CLAUSE_CEASEFIRE:
    safe_strlcpy(buffer, "The parties agree on a cease-fire", size);
    break;
  case CLAUSE_PEACE:
    safe_strlcpy(buffer, "The parties agree on a peace", size);
    break;
  case CLAUSE_ALLIANCE:
    safe_strlcpy(buffer, "The parties create an alliance", size);
    break;
  default:
    safe_strlcpy(buffer, "", size);
  }
}

// Popups are held back only while the own player is under AI control and ai_popup_windows is off;
// with no own player they are allowed.
bool client_popups_allowed()
{
  return !game.own_player || !game.own_player->ai.control || ai_popup_windows;
}

// Position (0, 0) stands for no tile, so that corner is refused although it lies on the map.
// Without allocated tiles every position is refused.
bool message_tile_known(int x, int y)
{
  return !(x == 0 && y == 0) && map.tiles && x >= 0 && x < map.xsize && y >= 0
         && y < map.ysize;
}

// The values come from the server: the index is kept within the eight
// pictures.
int research_sprite_index()
{
  const player *own = game.own_player;
  // The added 1 avoids a division by zero when nothing is needed and keeps a finished advance
  // below 8. With 99 points needed and 50 researched, the index is 50 * 8 / 100 = 4.
  long long needed = static_cast<long long>(research_points_needed(own)) + 1;
  if (needed <= 0) {
    return 0;
  }
  long long index = static_cast<long long>(own->research.researched) * 8 / needed;
  if (index < 0) {
    return 0;
  }
  return index > 7 ? 7 : static_cast<int>(index);
}

int warming_sprite_index()
{
  return climate_sprite_index(game.globalwarming, game.heating);
}

int cooling_sprite_index()
{
  return climate_sprite_index(game.nuclearwinter, game.cooling);
}
