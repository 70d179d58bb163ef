// The life of units on the server: creation, removal (alone or with the
// land units a boat alone carries), telling players about them, upgrades,
// airlifts and paradrops, what a conquest does to advances, partisans and
// buildings; the tile predicates and zones of control that movement and
// combat share, and the danger test. The turn's end is server/unitturn.
#pragma once

#include "genlist.h"

struct city;
struct player;
struct tile;
struct unit;
struct unit_info_packet;

// moves -1: the full move rate (any other negative value too); hp -1: the
// type's hit points. A y off the map is logged and clipped into it.
unit *unit_spawn_full(player *pplayer, int x, int y, int type, bool veteran, int homecity_id,
                      int moves, int hp);
unit *unit_spawn(player *pplayer, int x, int y, int type, bool veteran, int homecity_id,
                 int moves);

// The one removal of a unit: its vision ends, every player is told, it
// leaves the model, and its home city and the city it stood in are
// refreshed.
void unit_destroy(unit *punit);
// With strand set, a boat lost at sea takes along the land units that the
// other transports there cannot hold. A walk of a list that may hold the
// removed units passes its cursor, which is moved past each of them.
void wipe_unit_safe(unit *punit, genlist_cursor *cursor, bool strand);
void unit_wipe_in_loop(unit *punit, genlist_cursor *cursor);
void unit_wipe(unit *punit);

// To dest, or to everybody who sees the unit when dest is null.
void unit_info_send(player *dest, unit *punit);
// The same, to whoever sees the unit's square or (x0, y0), where it came
// from; carried and select travel as given.
void unit_info_send_to(player *dest, unit *punit, int x0, int y0, bool carried, bool select);
// Every unit on a square that dest (each player when null) sees.
void known_units_send(player *dest);
// new_serial starts a new investigation: the serial counts on, 0 never
// used.
void unit_info_pack(const unit *punit, unit_info_packet *packet, bool carried, bool select,
                    int packet_use, int info_city_id, bool new_serial);

// "<prefix>at City" (at set) or "<prefix>in City" on a city square, else
// "<prefix>outside City" next to the nearest city the player knows on the
// continent, "<prefix>near City" farther away, "" without one. A static
// buffer the next call reuses.
const char *unit_location_text(player *pplayer, int x, int y, const char *prefix, bool at);
const char *unit_location_in_text(player *pplayer, int x, int y, const char *prefix);
const char *unit_location_at_text(player *pplayer, int x, int y, const char *prefix);

// A full-health unit stays at full health; the veteran state stays.
void unit_upgrade_apply(unit *punit, int new_type);
bool upgrade_would_strand(const unit *punit, int new_type);

// 1 when the unit flew from its city to the player's city on (x, y).
int unit_airlift_move(unit *punit, int x, int y);
// The move's result, or 0 when refused (with a notice).
int unit_paradrop_move(unit *punit, int x, int y);

// The unit moves to a city of its owner at the cost (-1: all its moves),
// without passengers; 0 when the city is not the owner's. notify: the
// owner is told.
int unit_teleport_to_city(unit *punit, city *pcity, int move_cost, bool notify);

// The conqueror takes an advance of the victim, or a future advance.
void get_a_tech(player *conqueror, player *victim);
// Partisans for the city's owner, who is about to lose it.
void partisans_create(city *pcity);
void partisans_place(city *pcity, int count);
// The palace goes; other buildings each at the raze chance.
void city_raze_buildings(city *pcity);

// Tile predicates toward the player number: the tile's city or the first
// matching unit, or none.
city *tile_has_enemy_city(const tile *ptile, int player_no);
city *tile_has_allied_city(const tile *ptile, int player_no);
city *tile_has_peaceful_city(const tile *ptile, int player_no);
city *tile_has_unallied_city(const tile *ptile, int player_no);
// False for a tile without units.
bool tile_has_allied_units(const tile *ptile, int player_no);
unit *tile_has_enemy_units(const tile *ptile, int player_no);
unit *tile_has_unallied_units(const tile *ptile, int player_no);
unit *tile_has_peaceful_units(const tile *ptile, int player_no);
// No city, no unit, land.
bool find_free_tile_near(int x, int y);
// After a treaty or a change of hands: units that may no longer share the
// square go to their owners' nearest cities or are disbanded (notify: the
// owners are told), until all that stay are allied and the boats at sea
// hold their owners' land units.
void unit_stack_resolve(int x, int y, bool notify);
// Removed with the land units it alone carries; notify: the owner is told.
void unit_disband_with_notice(unit *punit, bool notify);
// Units with the Diplomat flag on the square.
int tile_diplomat_count(int x, int y);
// What bribing the unit costs, from its owner's gold, the distance to the
// owner's capital, its build cost and its health; callers store it.
int unit_bribe_price(const unit *punit);

// Zones of control of ground units.
bool unit_ignores_zoc(const unit *punit);
bool zoc_clear_around(const unit *punit, int x, int y);
bool zoc_allows_step(const unit *punit, int x1, int y1, int x2, int y2);
bool zoc_allows_move(const unit *punit, int x, int y);
// Whether the enemies around (x, y) could beat the unit there.
bool unit_in_danger(const unit *punit, int x, int y);

// A unit type drawn at random among those of the role; with a preferred
// role (-1: none), among the preferred types whose advance more than one
// player knows, when there are any. U_LAST when the role has no type.
int random_unit_type_for_role(int role, int preferred);

