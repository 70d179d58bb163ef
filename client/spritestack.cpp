#include "spritestack.h"

#include <bit>

#include "city.h"
#include "control.h"
#include "game.h"
#include "map.h"
#include "nation.h"
#include "options.h"
#include "packets_world.h"
#include "player.h"
#include "tilespec.h"
#include "unit.h"
#include "unittype.h"

int focus_unit_hidden = 0;
int unit_under_city = 0;

namespace {

// The neighbours behind the bits of a direction index: north, south, east
// and west for the cardinal sets; north-east, south-west, south-east and
// north-west for the diagonal ones.
constexpr int cardinal_dirs[4] = {DIR8_NORTH, DIR8_SOUTH, DIR8_EAST, DIR8_WEST};
constexpr int diagonal_dirs[4] = {DIR8_NORTHEAST, DIR8_SOUTHWEST, DIR8_SOUTHEAST,
                                  DIR8_NORTHWEST};

// The eight neighbours of a tile, each read once. A row off the map has no
// tile and no specials; for joining terrain it repeats the tile's own row.
struct tile_neighbours {
  const tile *near[8];  // none off the map
  int terrain[8];
  int special[8];
};

void neighbours_read(tile_neighbours *nb, int x, int y)
{
  for (int d = 0; d < 8; d++) {
    int nx = map_wrap_x(x + DIR_DX[d]);
    int ny = y + DIR_DY[d];
    if (map_row_valid(ny)) {
      const tile *ptile = map_tile_at(nx, ny);
      nb->near[d] = ptile;
      nb->terrain[d] = ptile->terrain;
      nb->special[d] = ptile->special;
    } else {
      nb->near[d] = nullptr;
      nb->terrain[d] = map_tile_at(nx, y)->terrain;
      nb->special[d] = 0;
    }
  }
}

// The direction index of the four neighbours (cardinal or diagonal) that
// pass the test.
template <typename Test>
int direction_index(const int (&dirs)[4], Test test)
{
  int index = 0;
  for (int bit = 0; bit < 4; bit++) {
    if (test(dirs[bit])) {
      index |= 1 << bit;
    }
  }
  return index;
}

int bits_count(int index)
{
  return std::popcount(static_cast<unsigned>(index));
}

// Terrain layers add only the pictures the tile set has, so that a missing
// one never turns a later layer into the opaque first entry's place.
void list_add_present(sprite **list, int *n, sprite *picture)
{
  if (picture) {
    list[(*n)++] = picture;
  }
}

// A player who has no nation yet has no flag.
sprite *nation_flag_sprite(const player *pplayer)
{
  if (!pplayer || !nations || pplayer->race < 0 || pplayer->race >= game.nations_loaded) {
    return nullptr;
  }
  return nations[pplayer->race].flag_sprite;
}

const city_style_sprites *city_style_sprites_for(const city *pcity)
{
  int style = city_style_for(pcity);
  if (style < 0 || style >= sprite_table.num_city_style_tiles) {
    return nullptr;
  }
  return &sprite_table.city_style_tiles[style];
}

// The last step whose threshold the size reaches; a city smaller than the
// first threshold still shows the first step.
int city_style_step(const city_style_sprites *style, int size)
{
  int step = 0;
  while (step + 1 < style->num_steps && style->thresholds[step + 1] <= size) {
    step++;
  }
  return step;
}

// The unit that stands for the tile, unless the city dialog hides own
// units or the focus unit blinks off there.
unit *tile_shown_unit(tile *ptile, int citymode)
{
  unit *punit = unit_to_draw_on_tile(ptile);
  if (!punit) {
    return nullptr;
  }
  if (citymode && punit->owner == game.own_player_index) {
    return nullptr;
  }
  const unit *focus = unit_focus_get();
  if (focus_unit_hidden && focus && map_same_tile(focus->x, focus->y, punit->x, punit->y)) {
    return nullptr;
  }
  return punit;
}

int unit_with_stack_mark(sprite **list, tile *ptile, const unit *punit)
{
  int n = unit_sprite_stack(list, punit);
  if (unit_list_count(&ptile->units) > 1) {
    list[n++] = sprite_table.unit.stack;
  }
  return n;
}

int terrain_base_layer(sprite **list, int n, int x, int y, int terrain,
                       const tile_neighbours &nb)
{
  int earth_row = map.ysize * 24 / 100;
  if (map.is_earth && x >= 34 && x <= 36 && y >= earth_row && y <= earth_row + 1) {
    list_add_present(list, &n, sprite_table.tx.denmark[y - earth_row][x - 34]);
    return n;
  }
  // Rivers made of terrain run on into the sea.
  int index = direction_index(cardinal_dirs, [&](int d) {
    return nb.terrain[d] == terrain || (terrain == T_RIVER && nb.terrain[d] == T_OCEAN);
  });
  list_add_present(list, &n, tile_types[terrain].sprites[index]);
  return n;
}

int ocean_layer(sprite **list, int n, const tile_neighbours &nb)
{
  auto ocean = [&](int d) { return nb.terrain[d] == T_OCEAN; };
  int cape = 0;
  cape |= ocean(DIR8_NORTH) && ocean(DIR8_EAST) && !ocean(DIR8_NORTHEAST) ? 1 : 0;
  cape |= ocean(DIR8_SOUTH) && ocean(DIR8_WEST) && !ocean(DIR8_SOUTHWEST) ? 2 : 0;
  cape |= ocean(DIR8_EAST) && ocean(DIR8_SOUTH) && !ocean(DIR8_SOUTHEAST) ? 4 : 0;
  cape |= ocean(DIR8_NORTH) && ocean(DIR8_WEST) && !ocean(DIR8_NORTHWEST) ? 8 : 0;
  if (cape) {
    list_add_present(list, &n, sprite_table.tx.coast_cape[cape]);
  }
  struct outlet_side {
    int dir;
    int slot;
  };
  static constexpr outlet_side outlets[4] = {
    {DIR8_NORTH, OUTLET_NORTH}, {DIR8_WEST, OUTLET_WEST},
    {DIR8_SOUTH, OUTLET_SOUTH}, {DIR8_EAST, OUTLET_EAST},
  };
  for (const outlet_side &side : outlets) {
    if ((nb.special[side.dir] & S_RIVER) || nb.terrain[side.dir] == T_RIVER) {
      list_add_present(list, &n, sprite_table.tx.river_outlet[side.slot]);
    }
  }
  return n;
}

// The neighbours a tile's roads and railroads join, as four direction
// sets, with how many neighbours each set had before the railroads took
// their directions from the roads (or the roads from the railroads).
struct way_sets {
  int road_cardinal, road_diagonal, rail_cardinal, rail_diagonal;
  int road_cardinal_count, road_diagonal_count, rail_cardinal_count, rail_diagonal_count;
};

way_sets way_sets_read(int special, const tile_neighbours &nb)
{
  way_sets w;
  auto has = [&](int bit) { return [&nb, bit](int d) { return (nb.special[d] & bit) != 0; }; };
  w.road_cardinal = direction_index(cardinal_dirs, has(S_ROAD));
  w.road_diagonal = direction_index(diagonal_dirs, has(S_ROAD));
  w.rail_cardinal = direction_index(cardinal_dirs, has(S_RAILROAD));
  w.rail_diagonal = direction_index(diagonal_dirs, has(S_RAILROAD));
  w.road_cardinal_count = bits_count(w.road_cardinal);
  w.road_diagonal_count = bits_count(w.road_diagonal);
  w.rail_cardinal_count = bits_count(w.rail_cardinal);
  w.rail_diagonal_count = bits_count(w.rail_diagonal);
  // One piece per direction: a railroad hides the road beside it.
  if (special & S_RAILROAD) {
    w.road_cardinal &= ~w.rail_cardinal;
    w.road_diagonal &= ~w.rail_diagonal;
  } else {
    w.rail_cardinal &= ~w.road_cardinal;
    w.rail_diagonal &= ~w.road_diagonal;
  }
  return w;
}

// The piece of the smaller set goes first, so that the busier one lies on
// top.
int way_pieces(sprite **list, int n, const way_sprites &pieces, int cardinal, int diagonal,
               int cardinal_count, int diagonal_count)
{
  sprite *cardinal_piece = cardinal ? pieces.cardinal[cardinal] : nullptr;
  sprite *diagonal_piece = diagonal && draw_diagonal_roads ? pieces.diagonal[diagonal] : nullptr;
  if (cardinal_count < diagonal_count) {
    list_add_present(list, &n, cardinal_piece);
    list_add_present(list, &n, diagonal_piece);
  } else {
    list_add_present(list, &n, diagonal_piece);
    list_add_present(list, &n, cardinal_piece);
  }
  return n;
}

// A road or railroad that joins nothing drawn shows its lone piece.
sprite *way_isolated_piece(int special, const way_sets &w)
{
  int diagonal_rail = draw_diagonal_roads ? w.rail_diagonal : 0;
  int diagonal_road = draw_diagonal_roads ? w.road_diagonal : 0;
  if (special & S_RAILROAD) {
    return (w.rail_cardinal | diagonal_rail) == 0 ? sprite_table.rail.isolated : nullptr;
  }
  if (special & S_ROAD) {
    return (w.rail_cardinal | w.road_cardinal | diagonal_rail | diagonal_road) == 0
               ? sprite_table.road.isolated
               : nullptr;
  }
  return nullptr;
}

int marks_layer(sprite **list, int n, int special)
{
  struct special_mark {
    int bit;
    sprite *const *mark;
  };
  static const special_mark marks[] = {
    {S_HUT, &sprite_table.tx.village},       {S_FORTRESS, &sprite_table.tx.fortress},
    {S_AIRBASE, &sprite_table.tx.airbase},   {S_POLLUTION, &sprite_table.tx.pollution},
    {S_FALLOUT, &sprite_table.tx.fallout},
  };
  for (const special_mark &m : marks) {
    if (special & m.bit) {
      list_add_present(list, &n, *m.mark);
    }
  }
  return n;
}

int terrain_layers(sprite **list, int x, int y, const tile *ptile, int citymode)
{
  tile_neighbours nb;
  neighbours_read(&nb, x, y);
  int terrain = ptile->terrain;
  int special = ptile->special;
  int n = terrain_base_layer(list, 0, x, y, terrain, nb);
  if (terrain == T_OCEAN) {
    n = ocean_layer(list, n, nb);
  }
  if (special & S_RIVER) {
    int index = direction_index(cardinal_dirs, [&](int d) {
      return (nb.special[d] & S_RIVER) || nb.terrain[d] == T_OCEAN;
    });
    list_add_present(list, &n, sprite_table.tx.spec_river[index]);
  }
  if (special & S_IRRIGATION) {
    list_add_present(list, &n, special & S_FARMLAND ? sprite_table.tx.farmland
                                                    : sprite_table.tx.irrigation);
  }
  way_sets ways = {};
  bool has_ways = (special & (S_ROAD | S_RAILROAD)) != 0;
  if (has_ways) {
    ways = way_sets_read(special, nb);
    n = way_pieces(list, n, sprite_table.road, ways.road_cardinal, ways.road_diagonal,
                   ways.road_cardinal_count, ways.road_diagonal_count);
    n = way_pieces(list, n, sprite_table.rail, ways.rail_cardinal, ways.rail_diagonal,
                   ways.rail_cardinal_count, ways.rail_diagonal_count);
  }
  if (special & S_SPECIAL_1) {
    list_add_present(list, &n, tile_types[terrain].special[0].sprite_ref);
  } else if (special & S_SPECIAL_2) {
    list_add_present(list, &n, tile_types[terrain].special[1].sprite_ref);
  }
  if (special & S_MINE) {
    bool rock = terrain == T_HILLS || terrain == T_MOUNTAINS;
    list_add_present(list, &n, rock ? sprite_table.tx.mine : sprite_table.tx.oil_mine);
  }
  if (has_ways) {
    list_add_present(list, &n, way_isolated_piece(special, ways));
  }
  n = marks_layer(list, n, special);
  if (ptile->known == TILE_KNOWN_FOGGED) {
    list_add_present(list, &n, sprite_table.tx.fog);
  }
  if (!citymode) {
    // Off the map the nearest row is the tile's own, which is known.
    int dark = direction_index(cardinal_dirs, [&](int d) {
      return nb.near[d] && nb.near[d]->known == TILE_UNKNOWN;
    });
    if (dark) {
      list_add_present(list, &n, sprite_table.tx.darkness[dark]);
    }
  }
  return n;
}

// The marks of what a unit is doing; idle shows none, an activity without
// a mark an empty entry.
sprite *const *const activity_marks[ACTIVITY_LAST] = {
  nullptr,
  &sprite_table.unit.pollution,
  &sprite_table.unit.road,
  &sprite_table.unit.mine,
  &sprite_table.unit.irrigate,
  &sprite_table.unit.fortified,
  &sprite_table.unit.fortress,
  &sprite_table.unit.sentry,
  &sprite_table.unit.road,
  &sprite_table.unit.pillage,
  &sprite_table.unit.go_to,
  &sprite_table.unit.auto_explore,
  &sprite_table.unit.transform,
  nullptr,
  &sprite_table.unit.airbase,
  &sprite_table.unit.fortifying,
  &sprite_table.unit.fallout,
};

int hp_bar_slot(const unit *punit, const unit_type *type)
{
  // A type without hit points has nothing to measure against.
  if (!type || type->hitpoints <= 0) {
    return 0;
  }
  int slot = punit->hp * 10 / type->hitpoints;
  return slot < 0 ? 0 : (slot > NUM_TILES_HP_BAR - 1 ? NUM_TILES_HP_BAR - 1 : slot);
}

}  // namespace

int tile_sprite_stack(sprite **list, int x, int y, int citymode)
{
  if (!map_row_valid(y)) {
    return 0;
  }
  tile *ptile = map_tile_at(x, y);
  if (ptile->known == TILE_UNKNOWN) {
    return 0;
  }
  city *pcity = ptile->city;
  if (!flags_are_transparent || solid_color_behind_units) {
    if (unit *punit = tile_shown_unit(ptile, citymode)) {
      return unit_with_stack_mark(list, ptile, punit);
    }
    if (pcity) {
      return city_sprite_stack(list, pcity);
    }
  }
  int n = terrain_layers(list, x, y, ptile, citymode);
  if (flags_are_transparent) {
    if (pcity) {
      n += city_sprite_stack(list + n, pcity);
    }
    if (unit *punit = tile_shown_unit(ptile, citymode)) {
      unit_under_city = pcity != nullptr;
      n += unit_with_stack_mark(list + n, ptile, punit);
      unit_under_city = 0;
    }
  }
  return n;
}

int city_sprite_stack(sprite **list, const city *pcity)
{
  int n = 0;
  if (!unit_under_city) {
    list[n++] = solid_color_behind_units ? nullptr : nation_flag_sprite(city_owner_player(pcity));
  }
  const tile *ptile = map_tile_at(pcity->x, pcity->y);
  const city_style_sprites *style = city_style_sprites_for(pcity);
  if (style && style->num_steps > 0) {
    if (unit_list_count(&ptile->units) > 0) {
      list[n++] = style->tiles[style->num_steps + 1];
    }
    list[n++] = style->tiles[city_style_step(style, pcity->size)];
    if (city_has_walls_effect(pcity)) {
      list[n++] = style->tiles[style->num_steps];
    }
  }
  if (ptile->special & S_POLLUTION) {
    list[n++] = sprite_table.tx.pollution;
  }
  if (ptile->special & S_FALLOUT) {
    list[n++] = sprite_table.tx.fallout;
  }
  if (city_is_in_disorder_state(pcity)) {
    list[n++] = sprite_table.city.disorder;
  }
  if (ptile->known == TILE_KNOWN_FOGGED) {
    list[n++] = sprite_table.tx.fog;
  }
  // Two digits are all there are: larger cities show 99.
  int size = pcity->size > 99 ? 99 : (pcity->size < 0 ? 0 : pcity->size);
  if (size > 9) {
    list[n++] = sprite_table.city.size_tens[size / 10];
  }
  list[n++] = sprite_table.city.size[size % 10];
  return n;
}

int unit_sprite_stack(sprite **list, const unit *punit)
{
  int n = 0;
  if (!unit_under_city) {
    if (solid_color_behind_units) {
      // Two empty entries: the painter fills with the unit owner's colour.
      list[n++] = nullptr;
      list[n++] = nullptr;
    } else {
      list[n++] = nation_flag_sprite(player_by_number(punit->owner));
    }
  }
  const unit_type *type =
      punit->type >= 0 && punit->type < game.num_unit_types ? &unit_types[punit->type] : nullptr;
  list[n++] = type ? type->sprite_ref : nullptr;
  if (punit->activity != ACTIVITY_IDLE) {
    bool known = punit->activity > 0 && punit->activity < ACTIVITY_LAST;
    sprite *const *mark = known ? activity_marks[punit->activity] : nullptr;
    list[n++] = mark ? *mark : nullptr;
  }
  if (punit->ai.control) {
    list[n++] = unit_is_military(punit) ? sprite_table.unit.auto_attack
                                        : sprite_table.unit.auto_settler;
  }
  if (punit->connecting) {
    list[n++] = sprite_table.unit.connect;
  }
  list[n++] = sprite_table.unit_hp[hp_bar_slot(punit, type)];
  return n;
}

int player_color_index(const player *pplayer)
{
  return pplayer->player_no % 14 + 7;
}

int overview_tile_color(int x, int y)
{
  tile *ptile = map_tile_at(x, y);
  if (ptile->known == TILE_UNKNOWN) {
    return 0;
  }
  if (ptile->city) {
    return ptile->city->owner == game.own_player_index ? 1 : 4;
  }
  if (const unit *punit = unit_to_draw_on_tile(ptile)) {
    return punit->owner == game.own_player_index ? 3 : 2;
  }
  return ptile->terrain == T_OCEAN ? 6 : 5;
}

void set_focus_unit_hidden(int flag)
{
  focus_unit_hidden = flag;
}
