/*
 * Founds and destroys cities, opens and closes trade routes, suggests names, answers questions
 * about growth and production, and tells the players about cities. The owner is sent a city's full
 * numbers; another player gets a packet built from its own remembered copy, which is brought up to
 * date only while the square is in sight. Founding and destroying are fixed sequences in which the
 * tile, the lists, the neighbours' maps and the players' copies change one after the other, and
 * later steps rely on the earlier ones.
 */
#include "citytools.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "city.h"
#include "cityrefresh.h"
#include "cityturn.h"
#include "cityworkers.h"
#include "gamelog.h"
#include "game.h"
#include "government.h"
#include "idex.h"
#include "improvement.h"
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
#include "ruleset.h"
#include "settlers.h"
#include "shared.h"
#include "srv_ids.h"
#include "srv_turn.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unithand.h"
#include "unittools.h"
#include "unittype.h"
#include "worklist.h"

namespace {

// The remembered city on the square, or none (also without a private map).
player_city_copy *player_city_copy_at(const player *pplayer, int x, int y)
{
  if (!pplayer->private_map.tiles) {
    return nullptr;
  }
  return player_tile_at(x, y, pplayer->player_no)->city;
}

void city_copy_send(player *pplayer, int x, int y)
{
  if (!pplayer->conn) {
    return;
  }
  city_info_packet packet;
  city_copy_pack(pplayer, x, y, &packet);
  write_packet_city_info(pplayer->conn, &packet);
}

// A player other than the owner: the city as seen now when the square is
// in sight, else as remembered.
void city_info_send_other(player *pplayer, city *pcity, int x, int y)
{
  if (tile_known_and_seen_by(x, y, pplayer->player_no)) {
    if (pcity) {
      update_player_city_copy(pplayer, pcity);
      city_copy_send(pplayer, x, y);
    }
  } else if (player_city_copy_at(pplayer, x, y)) {
    city_copy_send(pplayer, x, y);
  }
}

}  // namespace

void city_info_send(player *dest, city *pcity)
{
  city_info_send_at(dest, pcity->x, pcity->y);
}

// A null dest means the owner, with full numbers, and each other player who sees the square now;
// those who do not see it are not told, and their copies keep the old state. A given dest gets
// only its own view. The square may then be without a city, as the player may still remember one
// there.
void city_info_send_at(player *dest, int x, int y)
{
  city *pcity = map_row_valid(y) ? tile_city_at(x, y) : nullptr;
  if (!pcity && !dest) {
    log_message(LOG_NORMAL, "You can't broadcast a nonexistent city (at %i,%i)", x, y);
    return;
  }
  player *owner = pcity ? city_owner_player(pcity) : nullptr;
  // Deferral holds back only the owner's copy and packet; sends to other players go on.
  if (pcity && (!dest || dest == owner) && !city_updates_deferred) {
    update_player_city_copy(owner, pcity);
    if (owner->conn) {
      city_info_packet packet;
      city_info_pack(pcity, &packet, false);
      write_packet_city_info(owner->conn, &packet);
    }
  }
  if (dest) {
    if (dest != owner) {
      city_info_send_other(dest, pcity, x, y);
    }
    return;
  }
  for (int i = 0; i < game.nplayers; i++) {
    player *other = &game.players[i];
    if (other != owner && tile_known_and_seen_by(x, y, i)) {
      city_info_send_other(other, pcity, x, y);
    }
  }
}

void city_info_pack(const city *pcity, city_info_packet *packet, bool investigated)
{
  packet->id = pcity->id;
  packet->owner = pcity->owner;
  packet->x = pcity->x;
  packet->y = pcity->y;
  safe_strcpy_array(packet->name, pcity->name);
  packet->size = pcity->size;
  packet->ppl_happy = pcity->citizens_happy[CITY_MOOD_FINAL];
  packet->ppl_content = pcity->citizens_content[CITY_MOOD_FINAL];
  packet->ppl_unhappy = pcity->citizens_unhappy[CITY_MOOD_FINAL];
  packet->ppl_elvis = pcity->nelvis;
  packet->ppl_scientist = pcity->nscientist;
  packet->ppl_taxman = pcity->ntaxman;
  for (int i = 0; i < NUM_TRADEROUTES; i++) {
    packet->trade[i] = pcity->traderoute[i];
    packet->trade_value[i] = pcity->route_values[i];
  }
  packet->food_prod = pcity->food_output;
  packet->food_surplus = pcity->food_net;
  packet->shield_prod = pcity->shield_output;
  packet->shield_surplus = pcity->shield_net;
  packet->trade_prod = pcity->trade_output;
  packet->corruption = pcity->corruption;
  packet->luxury_total = pcity->luxury_sum;
  packet->tax_total = pcity->tax_sum;
  packet->science_total = pcity->science_sum;
  packet->food_stock = pcity->food_stock;
  packet->shield_stock = pcity->shield_stock;
  packet->pollution = pcity->pollution;
  packet->city_options = pcity->city_options;
  packet->is_building_unit = pcity->is_building_unit;
  packet->currently_building = pcity->currently_building;
  packet->turn_last_built = pcity->turn_last_built;
  packet->turn_changed_target = pcity->turn_changed_target;
  packet->changed_from_id = pcity->changed_from_id;
  packet->changed_from_is_unit = pcity->changed_from_is_unit;
  packet->before_change_shields = pcity->before_change_shields;
  if (pcity->worklist) {
    worklist_copy(&packet->worklist, pcity->worklist);
  } else {
    worklist_set_empty(&packet->worklist);
  }
  packet->diplomat_investigate = investigated ? 1 : 0;
  packet->airlift = pcity->airlift;
  packet->did_buy = pcity->did_buy;
  packet->did_sell = pcity->did_sell;
  packet->was_happy = pcity->was_happy;
  for (int y = 0; y < CITY_MAP_SIZE; y++) {
    for (int x = 0; x < CITY_MAP_SIZE; x++) {
      // The packet holds the map row by row, while the city indexes it by x first. With a
      // CITY_MAP_SIZE of 5 the square at x 1, y 2 goes to position 11, and a state of 2 is written
      // as the character '2'.
      packet->city_map[y * CITY_MAP_SIZE + x] = static_cast<char>('0' + pcity->city_map[x][y]);
    }
  }
  packet->city_map[CITY_MAP_SIZE * CITY_MAP_SIZE] = '\0';
  for (int id = 0; id < B_LAST; id++) {
    packet->improvements[id] = pcity->improvements[id] ? '1' : '0';
  }
  packet->improvements[B_LAST] = '\0';
}

// Builds the view from outside. The square must hold a remembered city, as the copy is read
// without a test; city_info_send_other looks for it or brings it up to date first. Clearing the
// packet makes every number that is not filled in below go out as 0.
void city_copy_pack(player *pplayer, int x, int y, city_info_packet *packet)
{
  const player_city_copy *copy = player_city_copy_at(pplayer, x, y);
  const city *real = tile_city_at(x, y);
  *packet = {};
  packet->id = copy->id;
  packet->owner = copy->owner;
  packet->x = map_wrap_x(x);
  packet->y = y;
  safe_strcpy_array(packet->name, copy->name);
  packet->size = copy->size;
  packet->ppl_content = copy->size;
  packet->ppl_elvis = copy->size;
  // Disorder shows from outside, but only while the square is in sight.
  if (real && tile_known_and_seen_by(x, y, pplayer->player_no)
      && real->citizens_unhappy[CITY_MOOD_FINAL] > real->citizens_happy[CITY_MOOD_FINAL]) {
    packet->ppl_content = 0;
    packet->ppl_unhappy = copy->size;
  }
  worklist_set_empty(&packet->worklist);
  // Both strings keep their ending zero from the clearing above.
  memset(packet->city_map, '0', CITY_MAP_SIZE * CITY_MAP_SIZE);
  memset(packet->improvements, '0', B_LAST);
  // The ids have to agree, otherwise a new city on the square could lend its capital to the old
  // one the player remembers.
  if (real && real->id == copy->id && city_has_impr(real, B_CAPITAL)) {
    packet->improvements[B_CAPITAL] = '1';
  }
  if (copy->has_walls) {
    packet->improvements[B_CITY_WALLS] = '1';
  }
}

// Makes the copy when the player has none for the square and overwrites it afterwards. The memory
// belongs to the player's tile until remove_player_city_copy frees it.
void update_player_city_copy(player *pplayer, const city *pcity)
{
  if (!pplayer->private_map.tiles) {
    return;
  }
  player_tile *plrtile = player_tile_at(pcity->x, pcity->y, pplayer->player_no);
  player_city_copy *copy = plrtile->city;
  if (!copy) {
    copy = static_cast<player_city_copy *>(QEL_MALLOC(sizeof(player_city_copy)));
    plrtile->city = copy;
  } else if (copy->id != pcity->id) {
    log_message(LOG_FATAL, "Trying to update old city (wrong ID) at %i,%i for player %s",
                pcity->x, pcity->y, pplayer->name);
  }
  // The copy now stands for the city on the square, id and all.
  copy->id = pcity->id;
  safe_strcpy_array(copy->name, pcity->name);
  copy->size = pcity->size;
  copy->has_walls = city_has_walls_effect(pcity) ? 1 : 0;
  copy->owner = pcity->owner;
}

// Makes the player forget a city that is gone. The copy is kept while the same city still stands
// on the square, so this works only after the city has left the map.
void remove_player_city_copy(player *pplayer, int x, int y)
{
  player_city_copy *copy = player_city_copy_at(pplayer, x, y);
  if (!copy) {
    return;
  }
  const city *real = tile_city_at(x, y);
  if (real && real->id == copy->id) {
    return;
  }
  int id = copy->id;
  write_packet_generic_integer(pplayer->conn, PKT_REMOVE_CITY, &id);
  free(copy);
  player_tile_at(x, y, pplayer->player_no)->city = nullptr;
}

// Sends each player, or only dest, the cities it remembers. The walk goes over the player's own
// map and not over the city lists, so remembered cities that are out of sight, or gone without the
// player's knowledge, are sent too.
void known_cities_send(player *dest)
{
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if ((dest && dest != pplayer) || !pplayer->private_map.tiles) {
      continue;
    }
    connection_hold_output(pplayer->conn);
    for (int y = 0; y < map.ysize; y++) {
      for (int x = 0; x < map.xsize; x++) {
        if (player_tile_at(x, y, i)->city) {
          city_info_send_at(pplayer, x, y);
        }
      }
    }
    connection_release_output(pplayer->conn);
  }
}

// Units and trade routes go first, while the city can still be found by its id, then the city
// itself, then the players' copies and the owner's sight. Owner and position are saved at the
// start because they are needed after pcity has been dropped.
void city_destroy(city *pcity)
{
  player *owner = city_owner_player(pcity);
  int x = pcity->x;
  int y = pcity->y;
  gamelog_write(6, "%s lose %s (%i,%i)", get_nation_name_plural(owner->race), pcity->name, x,
                y);
  // A unit standing in another city of its owner lives on there; the walk
  // passes its cursor, as a boat's removal may take others along.
  genlist_cursor cursor;
  genlist_cursor_at(&cursor, &pcity->supported_units, 0);
  while (unit *punit = static_cast<unit *>(genlist_cursor_next(&cursor))) {
    const city *refuge = map_tile_at(punit->x, punit->y)->city;
    if (refuge && refuge != pcity && refuge->owner == punit->owner) {
      const char *type_name = unit_type_of(punit->type)->name;
      log_message(LOG_VERBOSE, "Changed homecity of %s in %s", type_name, refuge->name);
      player_notify(owner, "Game: Changed homecity of %s in %s.", type_name, refuge->name);
      // The unit lives on as a new one with the refuge as its home, keeping its type, veteran
      // status, moves and hit points. The old one is wiped below, just like a unit without a
      // refuge.
      unit_spawn_full(owner, punit->x, punit->y, punit->type, punit->veteran != 0, refuge->id,
                      punit->moves_left, punit->hp);
    }
    unit_wipe_in_loop(punit, &cursor);
  }
  for (int partner_id : pcity->traderoute) {
    if (partner_id != 0) {
      trade_route_close(pcity->id, partner_id);
    }
  }
  game_drop_city(pcity);
  for (int i = 0; i < game.nplayers; i++) {
    // Players who see the square lose their copy at once; the others keep it. The owner's sight is
    // covered only after this loop, so that the owner can still count as seeing the square.
    if (tile_known_and_seen_by(x, y, i)) {
      remove_player_city_copy(&game.players[i], x, y);
    }
  }
  vision_cover_city(owner, x, y);
  tile_recompute_step_costs(x, y);
}

namespace {

// The other cities whose map holds the new city's square lose it.
void neighbours_yield_square(const city *founded)
{
  for (int dy = -CITY_MAP_CENTER; dy <= CITY_MAP_CENTER; dy++) {
    if (!map_row_valid(founded->y + dy)) {
      continue;
    }
    for (int dx = -CITY_MAP_CENTER; dx <= CITY_MAP_CENTER; dx++) {
      city *other = map_tile_at(founded->x + dx, founded->y + dy)->city;
      if (!other || other == founded) {
        continue;
      }
      int cx = city_square_x(other, founded->x);
      int cy = city_square_y(other, founded->y);
      if (city_square_state(other, cx, cy) == C_TILE_UNAVAILABLE) {
        continue;  // a corner, or already taken
      }
      city_square_withdraw(other, cx, cy);
      city_info_send(city_owner_player(other), other);
    }
  }
}

// Work on the square that would turn it into ocean ends where a city now
// stands.
void oceanward_work_stop(int x, int y)
{
  const tile_type *type = &tile_types[map_get_terrain(x, y)];
  for (unit *punit : genlist_items<unit>(&map_tile_at(x, y)->units)) {
    bool to_ocean = (punit->activity == ACTIVITY_MINE && type->mining_result == T_OCEAN)
                    || (punit->activity == ACTIVITY_IRRIGATE && type->irrigation_result == T_OCEAN)
                    || (punit->activity == ACTIVITY_TRANSFORM && type->transform_result == T_OCEAN);
    if (to_ocean) {
      unit_request_activity(punit, ACTIVITY_IDLE);
    }
  }
}

// Sets what must hold before the first refresh. The one citizen starts as a specialist because no
// square is worked yet, and the percentages of 100 and the trade_retention of 12 stand for no
// bonus and no corruption.
void city_initial_state(city *pcity, player *owner)
{
  pcity->size = 1;
  pcity->nelvis = 1;
  pcity->citizens_content[CITY_MOOD_FINAL] = 1;
  pcity->original = owner->player_no;
  pcity->did_buy = -1;  // nothing can be bought in the first turn
  pcity->is_building_unit = 1;
  int first = role_unit_best_for_city(pcity, L_FIRSTBUILD);
  if (first == U_LAST) {
    // The rulesets make the first such type need no advance; a city that
    // could build none of them still starts with one.
    first = role_unit_count(L_FIRSTBUILD) > 0 ? role_unit_at(L_FIRSTBUILD, 0) : 0;
  }
  pcity->currently_building = first;
  pcity->worklist = worklist_allocate();
  for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
    for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
      bool corner = (cx == 0 || cx == CITY_MAP_SIZE - 1) && (cy == 0 || cy == CITY_MAP_SIZE - 1);
      pcity->city_map[cx][cy] = corner ? C_TILE_UNAVAILABLE : C_TILE_EMPTY;
    }
  }
  pcity->turn_last_built = game.year;
  pcity->turn_changed_target = game.year;
  pcity->city_options = 15;  // the four automatic-attack bits
  pcity->ai.trade_retention = 12;
  pcity->shield_bonus = 100;
  pcity->tax_bonus = 100;
  pcity->science_bonus = 100;
}

}  // namespace

// The city needs its id, owner and position before it is indexed, and must stand on its tile
// before the neighbours give up the square and workers are placed. The refresh follows the workers
// because it counts worked squares, and the city is sent to the players once its numbers are set.
// The name is copied into the city, so the caller keeps its own buffer.
city *city_found_new(player *pplayer, int x, int y, const char *name)
{
  x = map_wrap_x(x);
  gamelog_write(5, "%s (%i, %i) founded by the %s", name, x, y,
                get_nation_name_plural(pplayer->race));
  city *pcity = city_alloc();
  pcity->id = id_next_free();
  pcity->owner = pplayer->player_no;
  pcity->x = x;
  pcity->y = y;
  safe_strcpy_array(pcity->name, name);
  id_index_add_city(pcity);
  city_initial_state(pcity, pplayer);
  // A player whose capital flag is not yet set gets a capital with this city for free. The memo
  // has to be cleared, since a running pass may have remembered that there is none.
  if (!pplayer->capital) {
    pplayer->capital = 1;
    pcity->improvements[B_CAPITAL] = 1;
    capital_cache_forget(pplayer);
  }

  city_vision_add(pcity);
  tile_set_city(x, y, pcity);
  city_list_put_front(&pplayer->cities, pcity);
  site_claims_add_city(x, y);
  neighbours_yield_square(pcity);

  city_squares_recheck(pplayer, pcity);
  city_assign_workers(pcity);
  city_recompute(pcity);
  pcity->incite_cost = city_incite_price(pcity);
  city_square_values_cache(pcity);
  tile_recompute_step_costs(x, y);
  nearby_cities_recompute(pcity);
  city_info_send(nullptr, pcity);
  contact_check_around(x, y, pplayer->player_no);
  oceanward_work_stop(x, y);
  return pcity;
}

// Rows are cut off at the map's edge while columns wrap. On a map 7 squares wide the offsets -4
// and 3 name the same column, and without the search its cities would be checked and sent twice.
void nearby_cities_recompute(const city *pcity)
{
  // The 9 x 9 block around the city, each column once also on a map
  // narrower than the block.
  int columns[9];
  int ncolumns = 0;
  for (int dx = -4; dx <= 4; dx++) {
    int x = map_wrap_x(pcity->x + dx);
    if (std::find(columns, columns + ncolumns, x) == columns + ncolumns) {
      columns[ncolumns++] = x;
    }
  }
  for (int y = std::max(0, pcity->y - 4); y <= std::min(map.ysize - 1, pcity->y + 4); y++) {
    for (int i = 0; i < ncolumns; i++) {
      city *other = map_tile_at(columns[i], y)->city;
      if (other && other != pcity) {
        player *owner = city_owner_player(other);
        city_squares_recheck(owner, other);
        city_info_send(owner, other);
      }
    }
  }
}

int city_specialist_count(const city *pcity)
{
  return pcity->nelvis + pcity->nscientist + pcity->ntaxman;
}

city *wonder_holder_city(int id)
{
  return city_lookup_id(game.wonder_city_ids[id]);
}

namespace {

// The route slot of a city that holds the partner's id, or its first free
// one; -1 when there is none.
int route_slot_of(const city *pcity, int partner_id)
{
  for (int i = 0; i < NUM_TRADEROUTES; i++) {
    if (pcity->traderoute[i] == partner_id) {
      return i;
    }
  }
  return -1;
}

// An id of 0 marks a free slot, so the search for a partner finds one too. With all slots taken
// nothing is stored.
void route_slot_fill(city *pcity, int partner_id)
{
  int slot = route_slot_of(pcity, 0);
  if (slot >= 0) {
    pcity->traderoute[slot] = partner_id;
  }
}

void route_slot_clear(city *pcity, int partner_id)
{
  int slot = route_slot_of(pcity, partner_id);
  if (slot >= 0) {
    pcity->traderoute[slot] = 0;
  }
}

}  // namespace

// Records the route in both cities and returns the revenue, which is not credited here. With
// distance 20 and trade of 10 and 14, 30 * 24 / 24 gives 30; a shared continent halves it to 15, a
// shared owner to 7, and one flagged advance known to the owner of a makes it 2 * 7 / 3 = 4.
int trade_route_open(city *a, city *b)
{
  route_slot_fill(a, b->id);
  route_slot_fill(b, a->id);
  long long distance = map_manhattan_dist(a->x, a->y, b->x, b->y);
  long long revenue =
      (distance + 10) * (static_cast<long long>(a->trade_output) + b->trade_output) / 24;
  if (tile_continent_at(a->x, a->y) == tile_continent_at(b->x, b->y)) {
    revenue /= 2;
  }
  if (a->owner == b->owner) {
    revenue /= 2;
  }
  const player *owner = city_owner_player(a);
  for (int tech = 0; tech < game.num_tech_types; tech++) {
    if ((advances[tech].flags & (1u << TF_TRADE_REVENUE_REDUCE))
        && tech_state_of(owner, tech) == TECH_KNOWN) {
      revenue = 2 * revenue / 3;
    }
  }
  return clamp_to_int(revenue);
}

// Takes ids and not pointers, so that one side is still cleared when the other city can no longer
// be found.
void trade_route_close(int a_id, int b_id)
{
  if (city *a = city_lookup_id(a_id)) {
    route_slot_clear(a, b_id);
  }
  if (city *b = city_lookup_id(b_id)) {
    route_slot_clear(b, a_id);
  }
}

namespace {

// The names in use, for one suggestion: every city's name by its hash
// without regard to case, so that each candidate costs one probe and not a
// walk of every city. The table is filled anew for each suggestion (one
// walk of the cities; the slots of earlier fillings are told apart by
// their stamp, so nothing is cleared or allocated once it has grown), and
// so it never goes stale whatever renames, transfers or loads happened in
// between.
struct city_name_slot {
  const city *pcity;
  uint32_t hash;
  uint32_t stamp;
};

// A hash table with open addressing. The length of slots is a power of two and mask is that length
// less 1, so a bitwise and replaces the division. A slot counts as used only when its stamp equals
// the table's.
struct city_name_table {
  std::vector<city_name_slot> slots;
  size_t mask = 0;
  uint32_t stamp = 0;
  // The numbers N of the names "city N" in use, for the last resort, up
  // to the number of cities.
  std::vector<bool> numbers_used;
};

unsigned char name_char_folded(unsigned char c)
{
  return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// An FNV-1a hash over the folded letters. Names that differ only in the case of plain letters must
// get the same hash, or city_name_table_has would miss a name that str_casecmp calls equal.
uint32_t city_name_hash(const char *name)
{
  uint32_t hash = 2166136261u;
  for (const unsigned char *c = reinterpret_cast<const unsigned char *>(name); *c; c++) {
    hash = (hash ^ name_char_folded(*c)) * 16777619u;
  }
  return hash;
}

// N when the name reads "city N" in any case, N written without leading
// zeros; -1 otherwise.
int generated_name_number(const char *name)
{
  static const char prefix[] = "city ";
  for (int i = 0; prefix[i]; i++) {
    if (name_char_folded(static_cast<unsigned char>(name[i])) != prefix[i]) {
      return -1;
    }
  }
  const char *digits = name + sizeof(prefix) - 1;
  if (digits[0] < '0' || digits[0] > '9' || (digits[0] == '0' && digits[1] != '\0')) {
    return -1;
  }
  long number = 0;
  for (const char *d = digits; *d; d++) {
    // The limit is tested before the next digit is added, so number stays far from overflowing.
    // "City 12" gives 12, while "city 07" and "city 7b" give -1.
    if (*d < '0' || *d > '9' || number > 1000000) {
      return -1;
    }
    number = number * 10 + (*d - '0');
  }
  return static_cast<int>(number);
}

void city_name_table_fill(city_name_table *table)
{
  size_t cities = 0;
  for (int i = 0; i < game.nplayers; i++) {
    cities += static_cast<size_t>(genlist_count(&game.players[i].cities));
  }
  size_t size = 64;
  // At most half of the slots are filled, so each probe meets an unused slot and ends. For 40
  // cities, 80 slots are needed and the size becomes 128.
  while (size < 2 * cities) {
    size *= 2;
  }
  // A new stamp empties the table without touching the slots. When the table has to grow or the
  // stamp wraps to 0, all slots are reset to stamp 0 and counting starts again at 1, so no old
  // slot can pass for a current one.
  if (table->slots.size() < size || ++table->stamp == 0) {
    table->slots.assign(std::max(size, table->slots.size()), city_name_slot{nullptr, 0, 0});
    table->stamp = 1;
  }
  table->mask = table->slots.size() - 1;
  // Of cities + 1 numbers at least one is free.
  table->numbers_used.assign(cities + 1, false);
  for (int i = 0; i < game.nplayers; i++) {
    for (const city *pcity : genlist_items<city>(&game.players[i].cities)) {
      uint32_t hash = city_name_hash(pcity->name);
      size_t at = hash & table->mask;
      while (table->slots[at].stamp == table->stamp) {
        at = (at + 1) & table->mask;
      }
      table->slots[at] = city_name_slot{pcity, hash, table->stamp};
      int number = generated_name_number(pcity->name);
      // Larger numbers need no note, as they cannot be the smallest free one: 3 cities can use at
      // most three of the numbers 0 to 3.
      if (number >= 0 && static_cast<size_t>(number) <= cities) {
        table->numbers_used[static_cast<size_t>(number)] = true;
      }
    }
  }
}

bool city_name_table_has(const city_name_table *table, const char *name)
{
  uint32_t hash = city_name_hash(name);
  for (size_t at = hash & table->mask; table->slots[at].stamp == table->stamp;
       at = (at + 1) & table->mask) {
    const city_name_slot &slot = table->slots[at];
    if (slot.hash == hash && str_casecmp(slot.pcity->name, name) == 0) {
      return true;
    }
  }
  return false;
}

// The smallest N such that no city is named "city N".
int generated_name_first_free(const city_name_table *table)
{
  size_t number = 0;
  while (table->numbers_used[number]) {
    number++;
  }
  return static_cast<int>(number);
}

// The general list's length, counted once for each list the rulesets made.
int misc_city_name_count()
{
  static char **counted;
  static int count;
  if (counted != misc_city_names) {
    counted = misc_city_names;
    count = 0;
    while (misc_city_names && misc_city_names[count]) {
      count++;
    }
  }
  return count;
}

}  // namespace

// Tries the nation's own names in order, then the general list from a random start, and at last
// makes up a numbered name. The result points into the ruleset's lists or to a static buffer that
// the next made-up name overwrites, so a caller who keeps it must copy it. Nothing is reserved:
// until a city bears the name it may be suggested again.
const char *city_name_suggest(player *pplayer)
{
  static city_name_table table;
  static char generated[100];
  log_message(LOG_VERBOSE, "Suggesting city name for %s", pplayer->name);
  city_name_table_fill(&table);

  if (pplayer->race >= 0 && pplayer->race < game.nations_loaded) {
    char **own = nations[pplayer->race].cities;
    for (int i = 0; own && own[i]; i++) {
      if (!city_name_table_has(&table, own[i])) {
        return own[i];
      }
    }
  }
  int n = misc_city_name_count();
  if (n > 0) {
    int start = static_cast<int>(rand_next(static_cast<uint32_t>(n)));
    for (int i = 0; i < n; i++) {
      const char *name = misc_city_names[(start + i) % n];
      if (!city_name_table_has(&table, name)) {
        return name;
      }
    }
  }
  // Fewer cities than numbers: one is free.
  safe_snprintf(generated, sizeof(generated), "city %d", generated_name_first_free(&table));
  return generated;
}

// Returns null when no city qualifies. Among equally near cities the first in the player's list
// wins, as only a smaller distance replaces it.
city *player_nearest_city(player *pplayer, int x, int y, bool coastal_only,
                          const city *excluded)
{
  city *nearest = nullptr;
  int best = 0;
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    if (pcity == excluded || (coastal_only && !terrain_adjacent(pcity->x, pcity->y, T_OCEAN))) {
      continue;
    }
    int d = map_step_dist(x, y, pcity->x, pcity->y);
    if (!nearest || d < best) {
      nearest = pcity;
      best = d;
    }
  }
  return nearest;
}

bool city_makes_veteran_land_units(const city *pcity)
{
  return city_gets_wonder_effect(pcity, B_WONDER_VETERANS)
         || city_has_impr(pcity, B_VETERAN_LAND) || city_has_impr(pcity, B_VETERAN_LAND_2)
         || city_has_impr(pcity, B_VETERAN_LAND_3);
}

// The order of the tests matters. Diplomats depend on the government alone, and with variant 1 of
// B_VETERAN_LAND the land buildings decide for all other types, so the tests for sea units and
// B_AIRLIFT are not reached.
bool city_makes_veteran(const city *pcity, int type)
{
  if (unit_type_has_flag(type, F_DIPLOMAT)) {
    return government_flag_set(city_government(pcity), G_BUILD_VETERAN_DIPLOMATS);
  }
  if (unit_type_is_land(type) || impr_variant_of(B_VETERAN_LAND) == 1) {
    return city_makes_veteran_land_units(pcity);
  }
  if (unit_type_is_sea(type)) {
    return city_gets_wonder_effect(pcity, B_WONDER_SEA_MOVES) || city_has_impr(pcity, B_PORT);
  }
  return city_has_impr(pcity, B_AIRLIFT);
}

// B_SEWER lifts the limit even without B_AQUEDUCT. With limits of 8 and 16, a city of size 7 may
// grow freely, one of size 8 needs B_AQUEDUCT and one of size 16 B_SEWER; either building also
// counts once it has been bought, before it stands.
bool city_may_grow(const city *pcity)
{
  if (pcity->size < game.aqueduct_size || city_has_impr(pcity, B_SEWER)
      || (city_has_impr(pcity, B_AQUEDUCT) && pcity->size < game.sewer_size)) {
    return true;
  }
  // A new city's did_buy of -1 has bought nothing.
  bool buying_growth = !pcity->is_building_unit && pcity->did_buy == 1
                       && (pcity->currently_building == B_SEWER
                           || pcity->currently_building == B_AQUEDUCT);
  return buying_growth;
}

bool city_may_sell_impr(const city *pcity, int id)
{
  return city_has_impr(pcity, id) && !impr_is_wonder(id);
}

// Returns the first wonder found in the order of the owner's list, or 0 when no other city on the
// continent is building one.
int city_other_wonder_in_progress(const city *pcity)
{
  int continent = tile_continent_at(pcity->x, pcity->y);
  for (city *other : genlist_items<city>(&city_owner_player(pcity)->cities)) {
    if (other != pcity && !other->is_building_unit && impr_is_wonder(other->currently_building)
        && tile_continent_at(other->x, other->y) == continent) {
      return other->currently_building;
    }
  }
  return 0;
}

bool player_builds_wonder_elsewhere(const city *pcity, int id)
{
  for (city *other : genlist_items<city>(&city_owner_player(pcity)->cities)) {
    // The test of is_building_unit is needed because currently_building may hold a unit type whose
    // number equals id.
    if (other != pcity && !other->is_building_unit && other->currently_building == id) {
      return true;
    }
  }
  return false;
}

// Goes below zero when the stock exceeds the cost: 50 shields toward a price of 40 give -10.
int city_production_remaining(const city *pcity)
{
  int cost = pcity->is_building_unit ? unit_type_shield_price(pcity->currently_building)
                                     : impr_shield_cost(pcity->currently_building);
  return cost - pcity->shield_stock;
}

// Does the same work as player_cities_recompute_buffered, but leaves the player's output unheld,
// so a caller may hold it over a longer stretch.
void player_cities_recompute(player *pplayer)
{
  capital_cache_begin_pass();
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    city_recompute(pcity);
    city_info_send(pplayer, pcity);
  }
  capital_cache_end_pass();
}
