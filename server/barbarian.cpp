/*
 * Raises barbarian players and their units, either through random uprisings near cities or out of
 * a hut that a unit entered. An uprising attempt draws a square, puts it through tests of
 * distance, terrain, city count and government, and then fills a landing square with units. Both
 * ways get their player from barbarian_player_get, which finds, creates or revives it, so units
 * are made only after that call has succeeded. The hut code carries its units as ids, because
 * moving them changes the list on the square.
 */
#include "barbarian.h"

#include <vector>

#include "aifill.h"
#include "aiunit.h"
#include "city.h"
#include "citytools.h"
#include "events.h"
#include "game.h"
#include "gamehand.h"
#include "government.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "support.h"
#include "unit.h"
#include "unitmove.h"
#include "unittools.h"
#include "unittype.h"

namespace {

// A created player starts with this sum and a revived one gets it on top of zero; later calls of
// barbarian_player_get add it again.
constexpr int BARBARIAN_GOLD = 100;
// An uprising needs a city this far away: near enough to threaten, not
// next door.
constexpr int UPRISING_DISTANCE_MIN = 5;
constexpr int UPRISING_DISTANCE_MAX = 8;
constexpr int LANDING_LAND_RADIUS = 4;
// What barbarians learn of the land around them.
constexpr int BARBARIAN_SHOWN_RADIUS = 3;
// The limit itself still counts as few: a victim with 50 cities faces at least one foot soldier
// per barbarian level, one with 51 at least three.
constexpr int MANY_CITIES = 50;
// Draws of a square for one unit leaving a hut; past them it stays.
constexpr int HUT_LEAVE_DRAWS = 100;
// Squares of map per summoning attempt and barbarian level.
constexpr int SQUARES_PER_ATTEMPT = 2000;

int barbarian_nation()
{
  return game.nations_loaded - 1;
}

// Dead players are found too. barbarian_player_get depends on this to revive the old one instead
// of using up another slot.
player *barbarian_find(int kind)
{
  for (int i = 0; i < game.nplayers; i++) {
    if (game.players[i].ai.is_barbarian == kind) {
      return &game.players[i];
    }
  }
  return nullptr;
}

void barbarian_name_pick(player *barbarian)
{
  char name[MAX_LEN_NAME];
  ai_player_name_pick(barbarian->race, name);
  safe_strcpy_array(barbarian->name, name);
  safe_strcpy_array(barbarian->username, name);
}

// The player knows nothing of the map any more. Its vision counts stay:
// they belong to whatever vision sources it still has.
void player_map_forget(player *pplayer)
{
  if (!pplayer->private_map.tiles) {
    return;
  }
  tiles_clear_border_sent(pplayer);
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      tile_unmark_known(x, y, pplayer);
      remove_player_city_copy(pplayer, x, y);
      player_tile *plrtile = player_tile_at(x, y, pplayer->player_no);
      plrtile->terrain = T_VOID;
      plrtile->special = S_NO_SPECIAL;
      plrtile->last_seen_year = -4000;
    }
  }
}

// Slot, nation and kind are left as they were. The gold goes to zero because barbarian_player_get
// adds its grant right after this call.
void barbarian_revive(player *barbarian)
{
  barbarian->economic.gold = 0;
  barbarian->is_alive = 1;
  barbarian_name_pick(barbarian);
  player_map_forget(barbarian);
}

// Takes the first slot past the players in use. The counts go up once the slot is filled in but
// before the infos are sent, so that what goes out already includes the new player. The gold is
// set here, which is why barbarian_player_get returns a new player without adding more.
player *barbarian_create(int kind)
{
  if (game.nplayers >= MAX_NUM_PLAYERS) {
    // A loaded game may fill every slot: the uprising does not happen.
    log_message(LOG_FATAL, "Too many players?");
    return nullptr;
  }
  player *barbarian = &game.players[game.nplayers];
  player_server_setup(barbarian, true);
  barbarian->race = barbarian_nation();
  barbarian_name_pick(barbarian);
  barbarian->is_connected = 0;
  barbarian->conn = nullptr;
  barbarian->government = game.anarchy_government;
  barbarian->capital = 0;
  barbarian->economic.gold = BARBARIAN_GOLD;
  barbarian->turn_done = 1;
  barbarian->ai.control = 1;
  barbarian->ai.is_barbarian = kind;
  barbarian->ai.skill_level = game.skill_level;
  game.nplayers++;
  game.barbarian_count++;
  game.max_players = game.nplayers;
  player_give_initial_techs(barbarian, game.tech);
  log_message(LOG_VERBOSE, "Created barbarian %s, player %d", barbarian->name,
              barbarian->player_no);
  game_info_send(nullptr);
  player_info_send(barbarian, nullptr);
  return barbarian;
}

unit *barbarian_unit_make(player *barbarian, int x, int y, int type, bool veteran)
{
  // U_LAST stands for no unit type at all. The null result matters to uprising_units_make, which
  // gives up without a boat.
  if (type == U_LAST) {
    return nullptr;
  }
  return unit_spawn(barbarian, x, y, type, veteran, 0, -1);
}

unit *foot_soldier_make(player *barbarian, int x, int y)
{
  return barbarian_unit_make(barbarian, x, y,
                             random_unit_type_for_role(L_BARBARIAN, L_BARBARIAN_TECH), false);
}

int boat_type_draw()
{
  return random_unit_type_for_role(L_BARBARIAN_BOAT, -1);
}

// The row is not checked here: both callers test map_row_valid first and rely on && to stop there.
bool spot_free_of_strangers(int x, int y, const player *pplayer)
{
  return !tile_has_unallied_units(map_tile_at(x, y), pplayer->player_no);
}

// The player's units on the square, in list order, as ids: moving them
// changes the list.
std::vector<int> owned_units_at(int x, int y, const player *pplayer)
{
  std::vector<int> ids;
  for (const unit *punit : genlist_items<unit>(&map_tile_at(x, y)->units)) {
    if (punit->owner == pplayer->player_no) {
      ids.push_back(punit->id);
    }
  }
  return ids;
}

// Every unit on the square not of the player (every unit when none is
// given) dies.
void square_units_wipe(int x, int y, const player *spared)
{
  genlist *units = &map_tile_at(x, y)->units;
  genlist_cursor cursor;
  genlist_cursor_at(&cursor, units, 0);
  // Wiping takes units off the very list being walked, so the walk uses a cursor that
  // unit_wipe_in_loop is given as well.
  while (unit *punit = static_cast<unit *>(genlist_cursor_next(&cursor))) {
    if (!spared || punit->owner != spared->player_no) {
      unit_wipe_in_loop(punit, &cursor);
    }
  }
}

void units_send(const std::vector<int> &ids)
{
  for (int id : ids) {
    if (unit *punit = unit_lookup_id(id)) {
      unit_info_send(nullptr, punit);
    }
  }
}

// Off onto free land around the hut, one unit after the other.
bool hut_units_spread(player *barbarian, const std::vector<int> &ids, int x, int y,
                      map_position *last)
{
  bool moved = false;
  for (int id : ids) {
    unit *punit = unit_lookup_id(id);
    if (!punit) {
      continue;
    }
    unit_info_send(nullptr, punit);
    // A refused move costs a draw and the next square is tried. The caller's last position ends up
    // as that of the last unit that got away.
    for (int draw = 0; draw < HUT_LEAVE_DRAWS; draw++) {
      int nx, ny;
      barbarian_random_adjacent_tile(x, y, &nx, &ny);
      if (barbarian_land_spot_free(nx, ny, barbarian)
          && unit_move_attempt(barbarian, punit, nx, ny, true)) {
        *last = {nx, ny};
        moved = true;
        break;
      }
    }
  }
  return moved;
}

// Off a hut on a small island: onto land or a boat that may take the
// unit, else into a boat made for it on the sea.
bool hut_units_embark(player *barbarian, const std::vector<int> &ids, int x, int y,
                      map_position *last)
{
  bool moved = false;
  bool boat_made = false;
  map_position boat = {x, y};
  for (int id : ids) {
    unit *punit = unit_lookup_id(id);
    if (!punit) {
      continue;
    }
    unit_info_send(nullptr, punit);
    for (int draw = 0; draw < HUT_LEAVE_DRAWS; draw++) {
      map_position to;
      barbarian_random_adjacent_tile(x, y, &to.x, &to.y);
      if (!unit_can_move_with_notify(punit, to.x, to.y, true)) {
        // The drawn square is out of reach for this unit. The boat made last is tried first; if it
        // cannot take the unit, a free sea square gets a new boat, which later units then try in
        // turn. With neither, another square is drawn.
        if (boat_made && unit_can_move_with_notify(punit, boat.x, boat.y, true)) {
          to = boat;
        } else if (barbarian_sea_spot_free(to.x, to.y, barbarian)
                   && barbarian_unit_make(barbarian, to.x, to.y, boat_type_draw(), false)) {
          boat = to;
          boat_made = true;
        } else {
          continue;
        }
      }
      if (unit_move_attempt(barbarian, punit, to.x, to.y, true)) {
        *last = to;
        moved = true;
      }
      // The first square chosen settles it, even when the move fails, unlike in hut_units_spread,
      // which goes on drawing.
      break;
    }
  }
  return moved;
}

void uprising_units_make(player *barbarian, player *victim, int x, int y, bool by_sea)
{
  if (by_sea) {
    unit *boat = barbarian_unit_make(barbarian, x, y, boat_type_draw(), true);
    if (!boat) {
      return;
    }
    // One place stays free for the leader added at the end: a boat that carries 4 gets 3 soldiers.
    int soldiers = unit_transport_capacity(boat) - 1;
    for (int i = 0; i < soldiers; i++) {
      barbarian_unit_make(barbarian, x, y,
                          random_unit_type_for_role(L_BARBARIAN_SEA, L_BARBARIAN_SEA_TECH),
                          true);
    }
  } else {
    int per_level = city_list_count(&victim->cities) > MANY_CITIES ? 3 : 1;
    // The bound is drawn afresh before each unit.
    for (int i = 0; i < static_cast<int>(rand_next(3)) + per_level * game.barbarians; i++) {
      foot_soldier_make(barbarian, x, y);
    }
  }
  // Rules without a leader unit are allowed for; role_unit_at needs at least one entry to take
  // number 0 from.
  if (role_unit_count(L_BARBARIAN_LEADER) > 0) {
    barbarian_unit_make(barbarian, x, y, role_unit_at(L_BARBARIAN_LEADER, 0), false);
  }
}

bool barbarians_active()
{
  return game.barbarians != 0 && game.year >= game.onsetbarbs;
}

}  // namespace

void barbarians_summon_turn()
{
  if (!barbarians_active()) {
    return;
  }
  // A map of 80 x 50 has 4000 squares and gives 2 here; at level 3 that makes 2 * 2 = 4 attempts.
  // Maps under 2000 squares are raised to 1, or they would get no attempts. Level 1 yields none on
  // any map.
  int per_level = map.xsize * map.ysize / SQUARES_PER_ATTEMPT;
  if (per_level == 0) {
    per_level = 1;
  }
  int attempts = per_level * (game.barbarians - 1);
  for (int i = 0; i < attempts; i++) {
    barbarians_maybe_summon();
  }
}

void barbarians_maybe_summon()
{
  // The odds below divide by barbarians - 1; a level of 1 never summons.
  if (game.barbarians <= 1 || map.ysize <= 2) {
    return;
  }
  int x = static_cast<int>(rand_next(map.xsize));
  // The top and bottom rows are left out: with 50 rows the draw gives 1 to 48. The check above
  // keeps the argument of rand_next at 1 or more.
  int y = static_cast<int>(rand_next(map.ysize - 2)) + 1;
  city *pcity = nearest_city_find(nullptr, x, y, 1, 0);
  if (!pcity) {
    return;
  }
  player *victim = city_owner_player(pcity);
  // Measured from the drawn square, not from the landing, which may be a neighbour and so lie a
  // little outside the limits.
  int distance = map_step_dist(x, y, pcity->x, pcity->y);
  if (distance < UPRISING_DISTANCE_MIN || distance > UPRISING_DISTANCE_MAX) {
    return;
  }
  map_position landing;
  if (!barbarian_find_empty_adjacent(x, y, &landing.x, &landing.y)) {
    return;
  }
  bool by_sea = map_get_terrain(landing.x, landing.y) == T_OCEAN;
  // An uprising on land needs a square the victim knows, while raiders may gather on unknown sea.
  // Land must be near in both cases, so ships do not appear in open ocean.
  if ((!by_sea && !tile_known_by(landing.x, landing.y, victim))
      || !barbarian_land_near(landing.x, landing.y)) {
    return;
  }
  int cities = city_list_count(&victim->cities);
  // Few cities protect the victim. At level 2 the threshold is 10: with 9 cities every draw
  // exceeds -1 and nothing happens, with 10 only a draw of 0 passes, and from 39 on all 30 draws
  // pass. Level 4 lowers the threshold to 3.
  int threshold = 10 / (game.barbarians - 1);
  if (static_cast<int>(rand_next(30)) > cities - threshold) {
    return;
  }
  // An equal draw still passes: a chance of 20 lets 0 to 20 through, 21 draws in 100, and a chance
  // of 0 still leaves one.
  if (static_cast<int>(rand_next(100)) > government_at(victim->government)->civil_war_chance) {
    return;
  }
  // The hut belongs to the drawn square, which need not be the landing square.
  if (tile_specials_at(x, y) & S_HUT) {
    tile_remove_specials(x, y, S_HUT);
    tile_info_send(nullptr, x, y);
  }
  player *barbarian = barbarian_player_get(!by_sea);
  if (!barbarian) {
    return;
  }
  uprising_units_make(barbarian, victim, landing.x, landing.y, by_sea);
  for (unit *punit : genlist_items<unit>(&map_tile_at(landing.x, landing.y)->units)) {
    unit_info_send(nullptr, punit);
  }
  vision_show_area(barbarian, landing.x, landing.y, BARBARIAN_SHOWN_RADIUS);
  // Showing the city too gives the barbarians a goal, since a new or revived player does not know
  // the map.
  vision_show_area(barbarian, pcity->x, pcity->y, BARBARIAN_SHOWN_RADIUS);
  if (!by_sea) {
    player_notify_at(victim, landing.x, landing.y, E_UPRISING, "Native unrest near %s led by %s.",
                     pcity->name, barbarian->name);
  } else if (tile_known_and_seen_by(landing.x, landing.y, victim->player_no)) {
    player_notify_at(victim, landing.x, landing.y, E_UPRISING, "Sea raiders seen near %s!",
                     pcity->name);
  }
}

int hut_release_barbarians(unit *, int x, int y)
{
  if (!barbarians_active()) {
    // Passing no spared player kills everyone on the square, the unit that entered included.
    square_units_wipe(x, y, nullptr);
    return HUT_VISITORS_KILLED;
  }
  player *barbarian = barbarian_player_get(true);
  if (!barbarian) {
    return HUT_NO_BARBARIANS;
  }
  // Gives 3 to 6 soldiers.
  int count = static_cast<int>(rand_next(4)) + 3;
  for (int i = 0; i < count; i++) {
    foot_soldier_make(barbarian, x, y);
  }
  std::vector<int> ids = owned_units_at(x, y, barbarian);
  if (ids.empty()) {
    // The rules hold no barbarian soldiers.
    return HUT_NO_BARBARIANS;
  }
  // Three free land squares are enough to spread out. With fewer, one free sea square sends the
  // units off by boat; one or two land squares without sea count as surrounded.
  int free_land = 0;
  int free_sea = 0;
  for (int dir = 0; dir < 8; dir++) {
    int nx = x + DIR_DX[dir];
    int ny = y + DIR_DY[dir];
    if (barbarian_land_spot_free(nx, ny, barbarian)) {
      free_land++;
    } else if (barbarian_sea_spot_free(nx, ny, barbarian)) {
      free_sea++;
    }
  }
  // Starts at the hut, so that the land around it is shown when no unit gets away.
  map_position last = {x, y};
  int outcome = HUT_BARBARIANS_UNLEASHED;
  if (free_land >= 3) {
    hut_units_spread(barbarian, ids, x, y, &last);
  } else if (free_sea > 0) {
    hut_units_embark(barbarian, ids, x, y, &last);
  } else {
    // The village is surrounded: its visitors have nowhere to go.
    units_send(ids);
    square_units_wipe(x, y, barbarian);
    outcome = HUT_VISITORS_KILLED;
  }
  vision_show_area(barbarian, last.x, last.y, BARBARIAN_SHOWN_RADIUS);
  return outcome;
}

// A call may change the player, as it hands out gold, so it is meant for an actual uprising and
// not for a mere lookup.
player *barbarian_player_get(bool land)
{
  int kind = land ? LAND_BARBARIAN : SEA_BARBARIAN;
  player *barbarian = barbarian_find(kind);
  if (!barbarian) {
    return barbarian_create(kind);
  }
  if (!barbarian->is_alive) {
    barbarian_revive(barbarian);
  }
  barbarian->economic.gold += BARBARIAN_GOLD;
  return barbarian;
}

bool player_is_land_barbarian(const player *pplayer)
{
  return pplayer->ai.is_barbarian == LAND_BARBARIAN;
}

bool player_is_sea_barbarian(const player *pplayer)
{
  return pplayer->ai.is_barbarian == SEA_BARBARIAN;
}

void barbarian_random_adjacent_tile(int x, int y, int *nx, int *ny)
{
  int dir;
  // This depends on the order of DIR_DX and DIR_DY: the first three directions lead up and the
  // last three down. The top row therefore draws 3 to 7 and the bottom row 0 to 4.
  if (y == 0) {
    dir = static_cast<int>(rand_next(5)) + 3;
  } else if (y == map.ysize - 1) {
    dir = static_cast<int>(rand_next(5));
  } else {
    dir = static_cast<int>(rand_next(8));
  }
  *nx = map_wrap_x(x + DIR_DX[dir]);
  *ny = y + DIR_DY[dir];
}

bool barbarian_land_spot_free(int x, int y, const player *pplayer)
{
  return map_row_valid(y) && map_get_terrain(x, y) != T_OCEAN
         && spot_free_of_strangers(x, y, pplayer);
}

bool barbarian_sea_spot_free(int x, int y, const player *pplayer)
{
  return map_row_valid(y) && map_get_terrain(x, y) == T_OCEAN
         && spot_free_of_strangers(x, y, pplayer);
}

bool barbarian_land_near(int x, int y)
{
  for (int dy = -LANDING_LAND_RADIUS; dy <= LANDING_LAND_RADIUS; dy++) {
    if (!map_row_valid(y + dy)) {
      continue;
    }
    for (int dx = -LANDING_LAND_RADIUS; dx <= LANDING_LAND_RADIUS; dx++) {
      int terrain = map_get_terrain(x + dx, y + dy);
      // Terrain values from T_LAST on are not real land and do not count.
      if (terrain != T_OCEAN && terrain < T_LAST) {
        return true;
      }
    }
  }
  return false;
}

bool barbarian_find_empty_adjacent(int x, int y, int *ex, int *ey)
{
  // Index -1 is the square itself, so it is preferred to its neighbours. Clipping may make a row
  // repeat at the map's edge, which costs a second look but does no harm.
  for (int i = -1; i < 8; i++) {
    int nx = map_wrap_x(x + (i < 0 ? 0 : DIR_DX[i]));
    int ny = map_clip_y(y + (i < 0 ? 0 : DIR_DY[i]));
    if (unit_list_count(&map_tile_at(nx, ny)->units) == 0) {
      *ex = nx;
      *ey = ny;
      return true;
    }
  }
  return false;
}
