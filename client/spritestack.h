// What a map tile, a city or a unit looks like: each builder writes an
// ordered list of sprites that the drawing code paints first to last and
// returns how many it wrote. Entry 0 is painted opaque; an empty entry 0
// asks for a fill with a player's colour (the unit's owner when entry 1 is
// empty too, else the owner of the city on the tile); later entries are
// painted through their masks and empty ones are skipped.
//
// The builders run for every tile of every redraw: they read the model
// and the resolved sprites only, and allocate nothing.
#pragma once

struct city;
struct player;
struct sprite;
struct unit;

// Room a caller gives each kind of list.
constexpr int MAX_TILE_SPRITES = 40;
constexpr int MAX_CITY_SPRITES = 10;
constexpr int MAX_UNIT_SPRITES = 7;

// While set, the unit that would stand on the focus unit's tile is left
// out (the focus unit blinks).
extern int focus_unit_hidden;
// Set only while the list of a unit drawn over a city is built: it starts
// without the flag or colour entries, which the city's list has.
extern int unit_under_city;

// x already wrapped; y may lie one row below the map. citymode: the tile
// is drawn in a city dialog's map.
int tile_sprite_stack(sprite **list, int x, int y, int citymode);
int city_sprite_stack(sprite **list, const city *pcity);
int unit_sprite_stack(sprite **list, const unit *punit);

// The player's drawing colour among the standard colours: 7 to 20.
int player_color_index(const player *pplayer);
// The standard colour of the tile's cell in the overview.
int overview_tile_color(int x, int y);
void set_focus_unit_hidden(int flag);
