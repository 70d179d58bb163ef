// What players know of the map and what they see of it now: the known and
// border-sent masks of the real map, each player's private map with its
// seen counts and remembered cities, the vision of units and cities, and
// sending the map to the players. A tile whose seen count falls to 0 is
// fogged: its owner keeps the last picture of it and gets no updates.
#pragma once

#include <cstdint>

#include "packets_world.h"

struct city;
struct player;
struct unit;

// What a player remembers of a city on its private map.
struct player_city_copy {
  int id;
  char name[MAX_LEN_CITY_NAME];
  int size;  // 16 bits in a saved game
  int has_walls;
  int owner;
};

// One tile as a player last saw it.
struct player_tile {
  int terrain;
  int special;
  uint16_t seen;  // the player's vision sources covering the tile
  int16_t last_seen_year;
  player_city_copy *city;  // remembered city, or none
};

// A seen count above this went below zero.
constexpr int SEEN_COUNT_WRAP = 60000;

// The masks of the real map.
bool tile_known_by(int x, int y, const player *pplayer);
bool tile_known_and_seen_by(int x, int y, int player_no);
void tile_mark_known(int x, int y, const player *pplayer);
void tile_unmark_known(int x, int y, const player *pplayer);
void tile_mark_border_sent(int x, int y, const player *pplayer);
void tile_unmark_border_sent(int x, int y, const player *pplayer);
bool tile_border_sent(int x, int y, const player *pplayer);
void tiles_clear_border_sent(const player *pplayer);

// The private map: made for a player at game start or load, and replaced
// whole (with its remembered cities) when made again. player_map_free
// releases it.
void player_map_create(player *pplayer);
void player_map_free(player *pplayer);
void player_tile_reset(player_tile *ptile);
// x wraps once; a y off the map is logged and clamped into it.
player_tile *player_tile_at(int x, int y, int player_no);
void player_tile_refresh(player *pplayer, int x, int y);
void player_tile_stamp_seen(player *pplayer, int x, int y);
int tile_seen_count(int x, int y, int player_no);
void tile_seen_adjust(int x, int y, int player_no, int delta);

// Vision. Reveal and cover come in pairs from the vision sources only:
// units as they are created, move and are removed, cities as they are
// founded and removed.
void vision_reveal_area(player *pplayer, int x, int y, int radius);
void vision_cover_area(player *pplayer, int x, int y, int radius);
void border_ring_send(player *pplayer, int x, int y, int radius);
void vision_reveal_city(player *pplayer, int x, int y);
void vision_cover_city(player *pplayer, int x, int y);
void city_vision_add(city *pcity);
void city_vision_remove(city *pcity);
void unit_vision_add(unit *punit);
// After the unit moved from (old_x, old_y): its new square is revealed
// before the old one is covered.
void unit_vision_moved(unit *punit, int old_x, int old_y);
// The two halves of a move, for a mover that is sent in between: the
// unit's range is revealed around the square it is about to stand on, and
// covered around the square it has left.
void unit_vision_enter(unit *punit, int x, int y);
void unit_vision_leave(unit *punit, int x, int y);
// After the unit's type changed: the new range is revealed before the old
// type's range is covered.
void unit_vision_retyped(unit *punit, int old_type);
void unit_vision_remove(unit *punit);
// Known with current contents, but not seen.
void vision_show_area(player *pplayer, int x, int y, int radius);
// The whole map known and seen for good: the game's end, a lost player.
void vision_grant_all(player *pplayer);
void known_city_copies_send(player *pplayer);

// Sending. A null player is everybody concerned.
void tile_info_send(player *dest, int x, int y);
void known_tiles_send(player *dest);
void map_info_send(player *dest);

// Map exchange: what the giver knows and the receiver knows less recently.
void tile_knowledge_copy(player *from, player *to, int x, int y);
void map_give_world(player *from, player *to);
void map_give_sea(player *from, player *to);
void map_give_cities(city *pcity, player *from, player *to);

// When the player learns railroads; first tells whether it is the first
// to learn them.
void city_rails_upgrade(player *pplayer, bool first);

// A changed fog-of-war setting for every player: with the fog on, every
// seen count loses the one that fog off added, and the other way round.
void fog_turn_on();
void fog_turn_off();
void player_fog_turn_on(player *pplayer);
void player_fog_turn_off(player *pplayer);
