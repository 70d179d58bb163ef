#include "city.h"

#include <climits>
#include <new>

#include "game.h"
#include "map.h"
#include "mem.h"
#include "support.h"

citystyle *city_styles;

city *city_alloc()
{
  return new (QEL_CALLOC(1, sizeof(city))) city;
}

city *city_list_by_id(genlist *list, int id)
{
  if (id == 0) {
    return nullptr;
  }
  for (city *pcity : genlist_items<city>(list)) {
    if (pcity->id == id) {
      return pcity;
    }
  }
  return nullptr;
}

city *city_list_by_name(genlist *list, const char *name)
{
  for (city *pcity : genlist_items<city>(list)) {
    if (str_casecmp(pcity->name, name) == 0) {
      return pcity;
    }
  }
  return nullptr;
}

player *city_owner_player(const city *pcity)
{
  return player_by_number(pcity->owner);
}

bool city_has_impr(const city *pcity, int id)
{
  return impr_is_available(id) && pcity->improvements[id];
}

int city_nominal_population(const city *pcity)
{
  // A loaded city may be large enough to overflow the product.
  long long size = pcity->size;
  long long population = size * (size + 1) * 5000;
  return population > INT_MAX ? INT_MAX : static_cast<int>(population);
}

namespace {

bool city_map_inside(int cx, int cy)
{
  return cx >= 0 && cx < CITY_MAP_SIZE && cy >= 0 && cy < CITY_MAP_SIZE;
}

bool city_map_corner(int cx, int cy)
{
  return (cx == 0 || cx == CITY_MAP_SIZE - 1) && (cy == 0 || cy == CITY_MAP_SIZE - 1);
}

}  // namespace

int city_square_state(const city *pcity, int cx, int cy)
{
  if (!city_map_inside(cx, cy) || city_map_corner(cx, cy)) {
    return C_TILE_UNAVAILABLE;
  }
  return pcity->city_map[cx][cy];
}

tile *city_square_set_state(city *pcity, int cx, int cy, int state)
{
  if (!city_map_inside(cx, cy)) {
    return &blank_tile;
  }
  int x = pcity->x + cx - CITY_MAP_CENTER;
  int y = pcity->y + cy - CITY_MAP_CENTER;
  tile *ptile = map_tile_at(x, y);
  // A square whose row lies off the map is blank_tile, which keeps no
  // worker.
  bool on_map = map_row_valid(y);
  int old = pcity->city_map[cx][cy];
  pcity->city_map[cx][cy] = state;
  if (on_map && old == C_TILE_WORKER && state != C_TILE_WORKER) {
    ptile->worked = nullptr;
  } else if (on_map && old != C_TILE_WORKER && state == C_TILE_WORKER) {
    ptile->worked = pcity;
  }
  return ptile;
}
