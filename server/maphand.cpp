/*
 * Keeps what each player knows and sees of the map and sends the changes over that player's
 * connection. The state is split: masks on the shared tiles hold one bit per player (known,
 * border_sent), while a private tile array per player holds remembered terrain, a city copy and a
 * count of vision sources. Units and cities raise that count through the reveal functions and
 * lower it through the cover functions, so each reveal needs a later cover with the same centre
 * and radius. Tiles go out through tile_info_send, which reads mask and count to choose seen,
 * fogged or unknown; update both before calling it.
 */
#include "maphand.h"

#include <cstdlib>

#include "city.h"
#include "citytools.h"
#include "connection.h"
#include "game.h"
#include "log.h"
#include "map.h"
#include "mem.h"
#include "player.h"
#include "plrhand.h"
#include "unit.h"
#include "unittools.h"
#include "unittype.h"

namespace {

// The city's 21 squares: the 5 x 5 block without its corners.
constexpr int CITY_VISION_RADIUS = 2;

// The tile masks have 32 bits, so player_no has to stay below 32. Player 3 gets 1 << 3 = 8.
uint32_t player_bit(const player *pplayer)
{
  return 1u << pplayer->player_no;
}

// The real tile, y clamped into the map: the masks are never written into
// the blank square that readers get for rows off the map.
tile *real_tile_at(int x, int y)
{
  return &map.tiles[map_clip_y(y) * map.xsize + map_wrap_x(x)];
}

// The private array exists only between player_map_create and player_map_free. player_tile_on_map
// and player_tile_at index it unchecked and rely on their callers to ask here first.
bool player_has_map(const player *pplayer)
{
  return pplayer->private_map.tiles != nullptr;
}

// The tile of a square already on the map.
player_tile *player_tile_on_map(const player *pplayer, int x, int y)
{
  // There is no wrapping or clamping here: x must be in 0..xsize-1 and y in 0..ysize-1, or the
  // index lands on another square or outside the array.
  return &pplayer->private_map.tiles[y * map.xsize + x];
}

// Calls visit(x, y) for the square of the radius around (x, y), x wrapped;
// rows off the map are skipped, or clamped onto the edge row.
template <typename Visit>
void square_visit(int x, int y, int radius, bool clamp_rows, Visit visit)
{
  for (int dy = -radius; dy <= radius; dy++) {
    int row = y + dy;
    if (!map_row_valid(row)) {
      if (!clamp_rows) {
        continue;
      }
      // Clamping visits the edge row more than once: y = 0 with radius 1 gives rows 0, 0, 1. This
      // suits only visitors that leave the seen counts alone; the reveal and cover walks skip such
      // rows.
      row = map_clip_y(row);
    }
    for (int dx = -radius; dx <= radius; dx++) {
      visit(map_wrap_x(x + dx), row);
    }
  }
}

// The 21 squares of a city at (x, y), rows off the map skipped.
template <typename Visit>
void city_area_visit(int x, int y, Visit visit)
{
  for (int dy = -CITY_VISION_RADIUS; dy <= CITY_VISION_RADIUS; dy++) {
    for (int dx = -CITY_VISION_RADIUS; dx <= CITY_VISION_RADIUS; dx++) {
      bool corner = (dx == -CITY_VISION_RADIUS || dx == CITY_VISION_RADIUS)
                    && (dy == -CITY_VISION_RADIUS || dy == CITY_VISION_RADIUS);
      if (!corner && map_row_valid(y + dy)) {
        visit(map_wrap_x(x + dx), y + dy);
      }
    }
  }
}

void tile_units_send(player *pplayer, tile *ptile)
{
  for (unit *punit : genlist_items<unit>(&ptile->units)) {
    unit_info_send(pplayer, punit);
  }
}

// The ring square, once per full resend of the map.
void border_square_send(player *pplayer, int x, int y)
{
  tile *ptile = real_tile_at(x, y);
  // x and y may lie off the map. real_tile_at and tile_info_send wrap and clamp them alike, so the
  // bit tested belongs to the square that is sent.
  if (!(ptile->border_sent & player_bit(pplayer))) {
    tile_info_send(pplayer, x, y);
    ptile->border_sent |= player_bit(pplayer);
  }
}

// A square comes into the player's sight: on a square already known and
// seen only the count rises; otherwise everything on it goes out.
void square_reveal(player *pplayer, int x, int y)
{
  tile *ptile = real_tile_at(x, y);
  player_tile *plrtile = player_tile_on_map(pplayer, x, y);
  // Read before the bit is set below. The count alone cannot tell whether a square was ever sent,
  // since vision_reveal_city also counts unknown squares and with fog off they start at 1.
  bool known = ptile->known & player_bit(pplayer);
  plrtile->seen++;
  if (known && plrtile->seen > 1) {
    return;
  }
  ptile->known |= player_bit(pplayer);
  tile_units_send(pplayer, ptile);
  remove_player_city_copy(pplayer, x, y);
  if (ptile->city) {
    city_info_send(pplayer, ptile->city);
  }
  tile_info_send(pplayer, x, y);
}

// A square leaves one vision source of the player; out of every source it
// is fogged and goes out once more as last seen.
void square_cover(player *pplayer, int x, int y)
{
  player_tile *plrtile = player_tile_on_map(pplayer, x, y);
  plrtile->seen--;
  // Taking one from an unsigned 16-bit count of 0 gives 65535, so an unpaired cover shows up as a
  // huge value, not a negative one.
  if (plrtile->seen > SEEN_COUNT_WRAP) {
    // Reveal and cover always come in pairs: a wrap is an internal fault.
    log_message(LOG_FATAL, "square %i,%i has a seen value > 60000 (wrap)for player %s", x, y,
                pplayer->name);
    abort();
  }
  if (plrtile->seen == 0) {
    player_tile_stamp_seen(pplayer, x, y);
    tile_info_send(pplayer, x, y);
  }
}

// Known with current contents, the city there remembered as it is now.
void square_show_known(player *pplayer, int x, int y)
{
  tile *ptile = real_tile_at(x, y);
  ptile->known |= player_bit(pplayer);
  // tile_info_send refreshes the memory only of squares in sight, so without this a fogged square
  // would go out with its old terrain.
  player_tile_refresh(pplayer, x, y);
  tile_info_send(pplayer, x, y);
  remove_player_city_copy(pplayer, x, y);
  if (ptile->city) {
    update_player_city_copy(pplayer, ptile->city);
    city_info_send(pplayer, ptile->city);
  }
}

void player_map_release(player_tile *tiles, int count)
{
  // Each private tile owns its city copy, so the copies are freed before the array that points to
  // them. Tiles without one hold null, which free accepts.
  for (int i = 0; i < count; i++) {
    free(tiles[i].city);
  }
  free(tiles);
}

// Every tile, rows outer, or only the ocean's.
void map_give_tiles(player *from, player *to, bool sea_only)
{
  connection_hold_output(to->conn);
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      // The terrain tested is the map's, not what the giver remembers. Whether the square is
      // passed on at all is decided in tile_knowledge_copy.
      if (!sea_only || map_get_terrain(x, y) == T_OCEAN) {
        tile_knowledge_copy(from, to, x, y);
      }
    }
  }
  connection_release_output(to->conn);
}

int unit_vision_radius(const unit *punit)
{
  return unit_type_at(punit->type)->vision_range;
}

}  // namespace

bool tile_known_by(int x, int y, const player *pplayer)
{
  return tile_known_mask(x, y) & player_bit(pplayer);
}

// A player without a private map has a count of 0 and never passes. For player 3 a mask of 10
// (binary 1010) shifts down to 1, so the known half holds.
bool tile_known_and_seen_by(int x, int y, int player_no)
{
  return (tile_known_mask(x, y) >> player_no & 1u) && tile_seen_count(x, y, player_no) > 0;
}

// Changes the mask alone: remembered terrain and seen count stay as they are, and nothing is sent.
void tile_mark_known(int x, int y, const player *pplayer)
{
  real_tile_at(x, y)->known |= player_bit(pplayer);
}

void tile_unmark_known(int x, int y, const player *pplayer)
{
  real_tile_at(x, y)->known &= ~player_bit(pplayer);
}

void tile_mark_border_sent(int x, int y, const player *pplayer)
{
  real_tile_at(x, y)->border_sent |= player_bit(pplayer);
}

void tile_unmark_border_sent(int x, int y, const player *pplayer)
{
  real_tile_at(x, y)->border_sent &= ~player_bit(pplayer);
}

bool tile_border_sent(int x, int y, const player *pplayer)
{
  return real_tile_at(x, y)->border_sent & player_bit(pplayer);
}

void tiles_clear_border_sent(const player *pplayer)
{
  int count = map.xsize * map.ysize;
  for (int i = 0; i < count; i++) {
    map.tiles[i].border_sent &= ~player_bit(pplayer);
  }
}

void player_map_create(player *pplayer)
{
  // Releases any earlier map first, so a second call leaks neither the old array nor its city
  // copies.
  player_map_free(pplayer);
  int count = map.xsize * map.ysize;
  player_tile *tiles = static_cast<player_tile *>(QEL_MALLOC(count * sizeof(player_tile)));
  for (int i = 0; i < count; i++) {
    player_tile_reset(&tiles[i]);
  }
  pplayer->private_map.tiles = tiles;
  // The count is stored with the array so that player_map_free walks the size that was allocated,
  // even if the map's dimensions have changed since.
  pplayer->private_map.count = count;
}

void player_map_free(player *pplayer)
{
  if (pplayer->private_map.tiles) {
    player_map_release(pplayer->private_map.tiles, pplayer->private_map.count);
    pplayer->private_map.tiles = nullptr;
    pplayer->private_map.count = 0;
  }
}

// Overwrites the city pointer without freeing it, so use it on fresh memory or on a tile whose
// copy is already released.
void player_tile_reset(player_tile *ptile)
{
  ptile->terrain = T_VOID;
  ptile->special = S_NO_SPECIAL;
  // With fog off each square starts with one standing count, on top of which units and cities add
  // theirs. player_fog_turn_on takes it away again.
  ptile->seen = game.fogofwar ? 0 : 1;
  ptile->city = nullptr;
  ptile->last_seen_year = -4000;
}

// x is wrapped silently, while a row off the map is logged and then clamped to the edge row.
player_tile *player_tile_at(int x, int y, int player_no)
{
  if (!map_row_valid(y)) {
    log_message(LOG_FATAL, "Trying to get nonexistant tile at %i,%i", x, y);
    y = map_clip_y(y);
  }
  return player_tile_on_map(&game.players[player_no], map_wrap_x(x), y);
}

// Copies terrain and specials only; the city copy, the seen count and the year are left alone.
void player_tile_refresh(player *pplayer, int x, int y)
{
  const tile *ptile = real_tile_at(x, y);
  player_tile *plrtile = player_tile_at(x, y, pplayer->player_no);
  plrtile->terrain = ptile->terrain;
  plrtile->special = ptile->special;
}

void player_tile_stamp_seen(player *pplayer, int x, int y)
{
  player_tile_at(x, y, pplayer->player_no)->last_seen_year =
      static_cast<int16_t>(game.year);
}

int tile_seen_count(int x, int y, int player_no)
{
  if (!player_has_map(&game.players[player_no])) {
    return 0;
  }
  return player_tile_at(x, y, player_no)->seen;
}

// Nothing catches a wrap here, unlike in square_cover: 0 lowered by 1 is stored as 65535, so a
// negative delta must match an earlier raise.
void tile_seen_adjust(int x, int y, int player_no, int delta)
{
  player_tile *plrtile = player_tile_at(x, y, player_no);
  plrtile->seen = static_cast<uint16_t>(plrtile->seen + delta);
}

void border_ring_send(player *pplayer, int x, int y, int radius)
{
  if (!player_has_map(pplayer)) {
    return;
  }
  int ring = radius + 1;
  connection_hold_output(pplayer->conn);
  // The side columns take the full height and the rows below leave out the corners, so these are
  // not visited twice. Radius 1 gives ring 2 and 5 + 5 + 3 + 3 = 16 squares, the edge of a 5 x 5
  // block.
  for (int dy = -ring; dy <= ring; dy++) {
    border_square_send(pplayer, x - ring, y + dy);
    border_square_send(pplayer, x + ring, y + dy);
  }
  for (int dx = -radius; dx <= radius; dx++) {
    border_square_send(pplayer, x + dx, y - ring);
    border_square_send(pplayer, x + dx, y + ring);
  }
  connection_release_output(pplayer->conn);
}

void vision_reveal_area(player *pplayer, int x, int y, int radius)
{
  if (!player_has_map(pplayer)) {
    return;
  }
  border_ring_send(pplayer, x, y, radius);
  connection_hold_output(pplayer->conn);
  square_visit(x, y, radius, false,
               [pplayer](int sx, int sy) { square_reveal(pplayer, sx, sy); });
  connection_release_output(pplayer->conn);
}

void vision_cover_area(player *pplayer, int x, int y, int radius)
{
  if (!player_has_map(pplayer)) {
    return;
  }
  connection_hold_output(pplayer->conn);
  square_visit(x, y, radius, false,
               [pplayer](int sx, int sy) { square_cover(pplayer, sx, sy); });
  connection_release_output(pplayer->conn);
}

// A known square is revealed with radius 0, which also sends its 8 neighbours as a ring. An
// unknown square stays unknown and unsent and only gains a count, so the city's sight is already
// in the total when something else reveals it.
void vision_reveal_city(player *pplayer, int x, int y)
{
  if (!player_has_map(pplayer)) {
    return;
  }
  city_area_visit(x, y, [pplayer](int sx, int sy) {
    if (tile_known_by(sx, sy, pplayer)) {
      vision_reveal_area(pplayer, sx, sy, 0);
    } else {
      player_tile_on_map(pplayer, sx, sy)->seen++;
    }
  });
}

// A square may have become known since vision_reveal_city ran and so take the other branch here.
// Both branches move the count by exactly one, so the pair still balances.
void vision_cover_city(player *pplayer, int x, int y)
{
  if (!player_has_map(pplayer)) {
    return;
  }
  city_area_visit(x, y, [pplayer](int sx, int sy) {
    if (tile_known_by(sx, sy, pplayer)) {
      vision_cover_area(pplayer, sx, sy, 0);
    } else {
      player_tile_on_map(pplayer, sx, sy)->seen--;
    }
  });
}

void city_vision_add(city *pcity)
{
  if (pcity) {
    vision_reveal_city(city_owner_player(pcity), pcity->x, pcity->y);
  }
}

void city_vision_remove(city *pcity)
{
  if (pcity) {
    vision_cover_city(city_owner_player(pcity), pcity->x, pcity->y);
  }
}

void unit_vision_add(unit *punit)
{
  vision_reveal_area(unit_owner_player(punit), punit->x, punit->y, unit_vision_radius(punit));
}

// The unit must already stand on its new square. Entering before leaving keeps squares in both
// areas from dropping to 0: with radius 1 and one step east, 6 of the 9 squares go 1, 2, 1 and are
// neither fogged nor sent again.
void unit_vision_moved(unit *punit, int old_x, int old_y)
{
  unit_vision_enter(punit, punit->x, punit->y);
  unit_vision_leave(punit, old_x, old_y);
}

void unit_vision_enter(unit *punit, int x, int y)
{
  vision_reveal_area(unit_owner_player(punit), x, y, unit_vision_radius(punit));
}

void unit_vision_leave(unit *punit, int x, int y)
{
  vision_cover_area(unit_owner_player(punit), x, y, unit_vision_radius(punit));
}

// punit->type must already be the new type, with the former one in old_type. The new sight is
// added before the old is taken for the same reason as in unit_vision_moved.
void unit_vision_retyped(unit *punit, int old_type)
{
  player *owner = unit_owner_player(punit);
  vision_reveal_area(owner, punit->x, punit->y, unit_vision_radius(punit));
  vision_cover_area(owner, punit->x, punit->y, unit_type_at(old_type)->vision_range);
}

// Works from the unit's present owner, type and position, so call it while these still match the
// sight that was added.
void unit_vision_remove(unit *punit)
{
  vision_cover_area(unit_owner_player(punit), punit->x, punit->y, unit_vision_radius(punit));
}

// A single look: squares become known with their present contents but no seen count rises, so
// there is nothing to cover afterwards.
void vision_show_area(player *pplayer, int x, int y, int radius)
{
  if (!player_has_map(pplayer)) {
    return;
  }
  connection_hold_output(pplayer->conn);
  border_ring_send(pplayer, x, y, radius);
  square_visit(x, y, radius, true, [pplayer](int sx, int sy) {
    if (tile_known_and_seen_by(sx, sy, pplayer->player_no)) {
      return;
    }
    player_tile_stamp_seen(pplayer, sx, sy);
    square_show_known(pplayer, sx, sy);
    // A square that failed the test above can still have a count, if a city counted it while it
    // was unknown. It is now known and in sight, so its units go out too.
    if (player_tile_on_map(pplayer, sx, sy)->seen > 0) {
      tile_units_send(pplayer, real_tile_at(sx, sy));
    }
  });
  connection_release_output(pplayer->conn);
}

// Walks the whole map and sets the known bit on each square, renewing the remembered terrain and
// city. Seen counts do not change, so a square with count 0 goes out as fogged.
void known_city_copies_send(player *pplayer)
{
  if (!player_has_map(pplayer)) {
    return;
  }
  connection_hold_output(pplayer->conn);
  for (int x = 0; x < map.xsize; x++) {
    for (int y = 0; y < map.ysize; y++) {
      square_show_known(pplayer, x, y);
    }
  }
  connection_release_output(pplayer->conn);
}

// Unlike known_city_copies_send, this also raises each count by one, so the squares are in sight
// and their units are sent. A further call adds another count.
void vision_grant_all(player *pplayer)
{
  if (!player_has_map(pplayer)) {
    return;
  }
  connection_hold_output(pplayer->conn);
  for (int x = 0; x < map.xsize; x++) {
    for (int y = 0; y < map.ysize; y++) {
      tile *ptile = real_tile_at(x, y);
      ptile->known |= player_bit(pplayer);
      player_tile_on_map(pplayer, x, y)->seen++;
      tile_info_send(pplayer, x, y);
      remove_player_city_copy(pplayer, x, y);
      if (ptile->city) {
        city_info_send(pplayer, ptile->city);
      }
      tile_units_send(pplayer, ptile);
    }
  }
  connection_release_output(pplayer->conn);
}

void tile_info_send(player *dest, int x, int y)
{
  // Ring squares off the map stand for the edge row.
  x = map_wrap_x(x);
  y = map_clip_y(y);
  const tile *ptile = real_tile_at(x, y);
  tile_info_packet info = {x, y, ptile->terrain, ptile->special, TILE_KNOWN_SEEN};
  // Without a dest the square goes to the players who see it now; those who only remember it get
  // nothing and keep their old picture.
  if (!dest) {
    for (int i = 0; i < game.nplayers; i++) {
      player *pplayer = &game.players[i];
      if (tile_known_and_seen_by(x, y, i)) {
        player_tile_refresh(pplayer, x, y);
        write_packet_tile_info(pplayer->conn, &info);
      }
    }
    return;
  }
  if (!player_has_map(dest)) {
    return;
  }
  if (tile_known_by(x, y, dest)) {
    player_tile *plrtile = player_tile_at(x, y, dest->player_no);
    // A square in sight has its memory renewed from the real tile before the packet is filled. A
    // fogged one is sent from memory, so changes made out of sight do not show.
    if (plrtile->seen > 0) {
      player_tile_refresh(dest, x, y);
    } else {
      info.known = TILE_KNOWN_FOGGED;
    }
    info.type = plrtile->terrain;
    info.special = plrtile->special;
  } else {
    info.known = TILE_UNKNOWN;
  }
  write_packet_tile_info(dest->conn, &info);
}

void known_tiles_send(player *dest)
{
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if ((dest && dest != pplayer) || !player_has_map(pplayer)) {
      continue;
    }
    // Marks left from earlier sends would make border_square_send skip ring squares. During this
    // pass the new marks stop a ring square shared by several known squares from going out for
    // each of them.
    tiles_clear_border_sent(pplayer);
    connection_hold_output(pplayer->conn);
    for (int y = 0; y < map.ysize; y++) {
      for (int x = 0; x < map.xsize; x++) {
        if (tile_known_by(x, y, pplayer)) {
          border_ring_send(pplayer, x, y, 0);
          tile_info_send(pplayer, x, y);
        }
      }
    }
    connection_release_output(pplayer->conn);
  }
}

void map_info_send(player *dest)
{
  map_info_packet info = {map.xsize, map.ysize, map.is_earth};
  for (int i = 0; i < game.nplayers; i++) {
    if (!dest || dest == &game.players[i]) {
      write_packet_map_info(game.players[i].conn, &info);
    }
  }
}

// Squares the receiver sees now are left alone. Otherwise a square the giver sees is copied, and
// one he only remembers is copied if the receiver does not know it or has an older year: giver
// 1200 against receiver 1200 stops, 1210 against 1200 goes on.
void tile_knowledge_copy(player *from, player *to, int x, int y)
{
  if (!player_has_map(from) || !player_has_map(to)
      || tile_known_and_seen_by(x, y, to->player_no)) {
    return;
  }
  player_tile *from_tile = player_tile_at(x, y, from->player_no);
  player_tile *to_tile = player_tile_at(x, y, to->player_no);
  if (!tile_known_and_seen_by(x, y, from->player_no)) {
    if (!tile_known_by(x, y, from)) {
      return;
    }
    if (tile_known_by(x, y, to) && to_tile->last_seen_year >= from_tile->last_seen_year) {
      return;
    }
  }
  // Must come before the sends, or tile_info_send would report the square as unknown. If a city
  // had already counted it, it is now in sight and that call replaces the copied terrain with the
  // real one.
  tile_mark_known(x, y, to);
  to_tile->terrain = from_tile->terrain;
  to_tile->special = from_tile->special;
  to_tile->last_seen_year = from_tile->last_seen_year;
  border_ring_send(to, x, y, 0);
  tile_info_send(to, x, y);

  const player_city_copy *from_city = from_tile->city;
  // A copy of the same city is kept and overwritten below; it is removed if the giver remembers
  // another city here or none.
  if (to_tile->city && (!from_city || from_city->id != to_tile->city->id)) {
    remove_player_city_copy(to, x, y);
  }
  if (!from_city) {
    return;
  }
  // The receiver needs memory of its own: player_map_release frees every player's copies, so a
  // shared pointer would be freed twice.
  if (!to_tile->city) {
    to_tile->city = static_cast<player_city_copy *>(QEL_MALLOC(sizeof(player_city_copy)));
  }
  *to_tile->city = *from_city;
  city_info_send_at(to, x, y);
}

void map_give_world(player *from, player *to)
{
  map_give_tiles(from, to, false);
}

void map_give_sea(player *from, player *to)
{
  map_give_tiles(from, to, true);
}

void map_give_cities(city *pcity, player *from, player *to)
{
  connection_hold_output(to->conn);
  city_area_visit(pcity->x, pcity->y,
                  [from, to](int x, int y) { tile_knowledge_copy(from, to, x, y); });
  connection_release_output(to->conn);
}

// `first` only picks the message. Where the terrain rules allow no roads, neither the rails nor
// the notice happen.
void city_rails_upgrade(player *pplayer, bool first)
{
  if (!terrain_rules.may_road) {
    return;
  }
  connection_hold_output(pplayer->conn);
  if (first) {
    player_notify(pplayer, "Game: New hope sweeps like fire through the country as the "
                           "discovery of railroad is announced.\n      Workers spontaneously "
                           "gather and upgrade all cities with railroads.");
  } else {
    player_notify(pplayer, "Game: The people are pleased to hear that your scientists "
                           "finally know about railroads.\n      Workers spontaneously "
                           "gather and upgrade all cities with railroads.");
  }
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    tile_add_specials(pcity->x, pcity->y, S_RAILROAD);
    // With no dest the changed square goes to every player who sees it, not just the owner.
    tile_info_send(nullptr, pcity->x, pcity->y);
  }
  connection_release_output(pplayer->conn);
}

// Adjusts the players' counts only. game.fogofwar is not set here, yet player_tile_reset reads it
// for new maps, so the caller has to keep the two in step.
void fog_turn_on()
{
  for (int i = 0; i < game.nplayers; i++) {
    player_fog_turn_on(&game.players[i]);
  }
}

void fog_turn_off()
{
  for (int i = 0; i < game.nplayers; i++) {
    player_fog_turn_off(&game.players[i]);
  }
}

// The one count that fog off gave every square goes; a square out of every
// other sight is stamped with the year.
void player_fog_turn_on(player *pplayer)
{
  if (!player_has_map(pplayer)) {
    return;
  }
  for (int x = 0; x < map.xsize; x++) {
    for (int y = 0; y < map.ysize; y++) {
      // Relies on the standing count from player_tile_reset or player_fog_turn_off. Run twice in a
      // row, it would wrap a count of 0 to 65535.
      tile_seen_adjust(x, y, pplayer->player_no, -1);
      if (tile_seen_count(x, y, pplayer->player_no) == 0) {
        player_tile_stamp_seen(pplayer, x, y);
      }
    }
  }
  // Sent once all counts are lowered, so that squares now at 0 go out as fogged.
  known_tiles_send(pplayer);
}

// Every square is seen once more; the remembered cities on known squares
// are renewed.
void player_fog_turn_off(player *pplayer)
{
  if (!player_has_map(pplayer)) {
    return;
  }
  for (int x = 0; x < map.xsize; x++) {
    for (int y = 0; y < map.ysize; y++) {
      // Unknown squares are counted too, because player_fog_turn_on later takes one from every
      // square, known or not.
      tile_seen_adjust(x, y, pplayer->player_no, 1);
      if (tile_known_by(x, y, pplayer)) {
        remove_player_city_copy(pplayer, x, y);
        city *pcity = tile_city_at(x, y);
        if (pcity) {
          update_player_city_copy(pplayer, pcity);
        }
      }
    }
  }
  // Every count is now at least 1, so this send also renews the remembered terrain of each known
  // square from the real map.
  known_tiles_send(pplayer);
  known_units_send(pplayer);
  known_cities_send(pplayer);
}
