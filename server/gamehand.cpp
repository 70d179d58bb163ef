/*
 * Sends game-wide packets to the players, sets up the starting units of a new game, and carries
 * the order of the unit lists over a save. For a new game each player is first given an index into
 * map.start_positions, by nation or by shuffling; then its units are placed one by one, with huts
 * cleared and the land around shown. The numbering before a save and the sorting after a load are
 * a pair: both walk the same city and tile lists.
 */
#include "gamehand.h"

#include <cassert>
#include <cstdlib>
#include <ctime>

#include "city.h"
#include "game.h"
#include "genlist.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "mem.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "shared.h"
#include "unit.h"
#include "unittools.h"
#include "unittype.h"

void game_state_send(player *dest, int state)
{
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if (!dest || dest == pplayer) {
      write_packet_generic_integer(pplayer->conn, PKT_GAME_STATE, &state);
    }
  }
}

void game_info_send(player *dest)
{
  if (!players_connected(dest)) {
    return;
  }
  // One packet serves all receivers and only player_idx changes between them. Starting from zeros
  // leaves seconds_to_turndone at 0 when there is no timeout.
  game_info_packet info = {};
  info.gold = game.gold;
  info.qelstyle = game.qelstyle;
  info.tech = game.tech;
  info.techlevel = game.techlevel;
  info.skill_level = game.skill_level;
  info.timeout = game.timeout;
  info.end_year = game.end_year;
  info.year = game.year;
  info.min_players = game.min_players;
  info.max_players = game.max_players;
  info.nplayers = game.nplayers;
  info.globalwarming = game.globalwarming;
  info.heating = game.heating;
  info.nuclearwinter = game.nuclearwinter;
  info.cooling = game.cooling;
  for (int i = 0; i < A_LAST; i++) {
    info.global_advances[i] = game.tech_holder_counts[i];
  }
  for (int i = 0; i < B_LAST; i++) {
    info.great_wonders[i] = game.wonder_city_ids[i];
  }
  info.foodbox = game.foodbox;
  info.techpenalty = game.techpenalty;
  info.spacerace = game.spacerace;
  // Read once, so that every receiver of one call gets the same time.
  if (game.timeout != 0) {
    // With a timeout of 60 and a turn begun at 1000, a call at 1045 gives 15. Past the end of the
    // turn the value goes negative.
    info.seconds_to_turndone =
        static_cast<int>(game.timeout + game.turn_start - time(nullptr));
  }
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if ((!dest || dest == pplayer) && pplayer->conn) {
      info.player_idx = i;
      write_packet_game_info(pplayer->conn, &info);
    }
  }
}

// More than a notice: it clears turn_done and counts an idle turn for every player, connected or
// not, so it must run once a year. The packet carries the argument but the text game.year, which
// must already be the new year.
void year_notice_send(int year)
{
  new_year_packet packet = {year};
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    pplayer->turn_done = 0;
    pplayer->nturns_idle++;
    if (pplayer->conn) {
      write_packet_new_year(pplayer->conn, &packet);
    }
    player_notify(pplayer, "Year: %s", year_text(game.year));
  }
}

namespace {

// Positions that came with a loaded map belong to nations: a player whose
// nation has one takes it, the others draw among those left free.
void start_positions_assign_by_nation(int start_pos[])
{
  // The value npos marks a player still without a position, as real ones run from 0 to npos - 1.
  // Two passes are needed, so that no draw takes a position that belongs to a later player's
  // nation.
  int npos = map.num_start_positions;
  int *taken = static_cast<int *>(QEL_CALLOC(npos > 0 ? npos : 1, sizeof(int)));
  int nrem = npos;
  for (int i = 0; i < game.nplayers; i++) {
    int nation = game.players[i].race;
    if (nation >= 0 && nation < npos && !taken[nation]) {
      start_pos[i] = nation;
      taken[nation] = 1;
      nrem--;
    } else {
      start_pos[i] = npos;
    }
  }
  for (int i = 0; i < game.nplayers; i++) {
    if (start_pos[i] != npos) {
      continue;
    }
    assert(nrem>0);
    // Picks the k-th free position, counted from 0. With 5 positions, 0 and 3 taken and k = 1,
    // position 1 uses up the count and position 2 is chosen; taken ones do not count.
    int k = static_cast<int>(rand_next(static_cast<uint32_t>(nrem)));
    for (int j = 0; j < npos; j++) {
      if (!taken[j] && k-- == 0) {
        start_pos[i] = j;
        taken[j] = 1;
        nrem--;
        break;
      }
    }
    assert(start_pos[i] != npos);
  }
  free(taken);
}

// One position was made per player: the table is shuffled in place and
// player i takes entry i.
void start_positions_shuffle(int start_pos[])
{
  // The swaps reorder map.start_positions itself, so an index noted before this call may mean
  // another place afterwards.
  assert(game.nplayers==map.num_start_positions);
  for (int i = 0; i < game.nplayers; i++) {
    int j = static_cast<int>(rand_next(static_cast<uint32_t>(game.nplayers)));
    map_position swap = map.start_positions[i];
    map.start_positions[i] = map.start_positions[j];
    map.start_positions[j] = swap;
  }
  for (int i = 0; i < game.nplayers; i++) {
    start_pos[i] = i;
  }
}

bool start_unit_tile_fits(const player *pplayer, int x, int y, int sx, int sy)
{
  // The range tests must stay in front, as the later ones look at the tile. x can still be outside
  // after the single wrap in start_unit_tile_draw: on a map 40 wide, 5 - 50 = -45 becomes -5.
  return x >= 0 && x < map.xsize && map_row_valid(y) && tiles_share_continent(x, y, sx, sy)
         && map_get_terrain(x, y) != T_OCEAN
         && !tile_has_unallied_units(map_tile_at(x, y), pplayer->player_no);
}

// A square of the dispersion around the start tile, drawn x first. A square
// of water, other continents and foreign units has no tile that fits: after
// enough tries the unit stands on the start tile.
map_position start_unit_tile_draw(const player *pplayer, int sx, int sy, int dispersion)
{
  // A dispersion of 2 gives a side of 5 and 250 tries.
  uint32_t side = static_cast<uint32_t>(2 * dispersion + 1);
  int tries = 10 * static_cast<int>(side * side);
  for (int t = 0; t < tries; t++) {
    int x = sx + static_cast<int>(rand_next(side)) - dispersion;
    int y = sy + static_cast<int>(rand_next(side)) - dispersion;
    if (x < 0) {
      x += map.xsize;
    } else if (x >= map.xsize) {
      x -= map.xsize;
    }
    if (start_unit_tile_fits(pplayer, x, y, sx, sy)) {
      return {x, y};
    }
  }
  log_message(LOG_VERBOSE, "No land near the start position of %s: unit placed on it",
              pplayer->name);
  return {sx, sy};
}

// The points whose 3 x 3 squares together cover the disc of the squared
// radius around the tile.
void start_vision_show(player *pplayer, int x, int y, int radius_sq)
{
  // Each pair (k, g) reaches the tiles k across and g down, from centres one step nearer. For a
  // squared radius of 5, the pair (2, 1) fits and (2, 2), with 8, does not. Below 2 no pair fits
  // and nothing is shown.
  for (int k = 1; k * k <= radius_sq; k++) {
    for (int g = 1; g * g <= radius_sq; g++) {
      if (k * k + g * g > radius_sq) {
        continue;
      }
      for (int vx : {x - k + 1, x + k - 1}) {
        for (int vy : {y - g + 1, y + g - 1}) {
          vision_show_area(pplayer, vx, vy, 1);
        }
      }
    }
  }
}

void start_units_place(player *pplayer, map_position start)
{
  int count = game.settlers + game.explorer;
  for (int j = 0; j < count; j++) {
    map_position at = start;
    // The first unit stays on the start tile itself; only the later ones are spread. Settlers come
    // before explorers, so with 2 and 1 the third unit is the explorer.
    if (j > 0 && game.dispersion > 0) {
      at = start_unit_tile_draw(pplayer, start.x, start.y, game.dispersion);
    }
    if (tile_specials_at(at.x, at.y) & S_HUT) {
      tile_remove_specials(at.x, at.y, S_HUT);
      log_message(LOG_VERBOSE, "Removed hut on start position for %s", pplayer->name);
    }
    start_vision_show(pplayer, at.x, at.y, game.init_vis_radius_sq);
    int type = j < game.settlers ? role_unit_at(F_CITIES, 0) : role_unit_at(L_EXPLORER, 0);
    unit_spawn(pplayer, at.x, at.y, type, false, 0, -1);
  }
}

}  // namespace

void new_game_place_units()
{
  int start_pos[MAX_NUM_PLAYERS];
  if (map.start_positions_fixed) {
    start_positions_assign_by_nation(start_pos);
  } else {
    start_positions_shuffle(start_pos);
  }
  for (int i = 0; i < game.nplayers; i++) {
    start_units_place(&game.players[i], map.start_positions[start_pos[i]]);
  }
}

void unit_lists_number_for_save()
{
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    for (unit *punit : genlist_items<unit>(&pplayer->units)) {
      // Cleared for all units first, since the city loop below reaches only those with a home.
      punit->ord_city = 0;
    }
    for (city *pcity : genlist_items<city>(&pplayer->cities)) {
      int order = 0;
      for (unit *punit : genlist_items<unit>(&pcity->supported_units)) {
        punit->ord_city = order++;
      }
    }
  }
  // A game saved before the map was made has no tiles to number.
  if (map_has_no_tiles()) {
    return;
  }
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      int order = 0;
      for (unit *punit : genlist_items<unit>(&map_tile_at(x, y)->units)) {
        punit->ord_map = order++;
      }
    }
  }
}

// Relies on ord_city and ord_map as unit_lists_number_for_save set them; they must not be
// renumbered between the load and this call.
void unit_lists_restore_order()
{
  for (int i = 0; i < game.nplayers; i++) {
    for (city *pcity : genlist_items<city>(&game.players[i].cities)) {
      unit_list_order_for_city(&pcity->supported_units);
    }
  }
  if (map_has_no_tiles()) {
    return;
  }
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      unit_list_order_for_map(&map_tile_at(x, y)->units);
    }
  }
}
