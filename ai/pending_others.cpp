// TEMPORARY stand-ins; removed before landing.
#include "pending_others.h"

#include <cassert>
#include <deque>

#include "city.h"
#include "map.h"
#include "mem.h"
#include "unit.h"

warmap_record warmap;

namespace {
void fill(unsigned char **table, int x0, int y0, bool sea)
{
  for (int x = 0; x < map.xsize; x++)
    for (int y = 0; y < map.ysize; y++)
      table[x][y] = 255;
  table[x0][y0] = 0;
  std::deque<std::pair<int, int>> q{{x0, y0}};
  while (!q.empty()) {
    auto [x, y] = q.front();
    q.pop_front();
    for (int dx = -1; dx <= 1; dx++)
      for (int dy = -1; dy <= 1; dy++) {
        int nx = map_wrap_x(x + dx), ny = y + dy;
        if (!map_row_valid(ny) || (dx == 0 && dy == 0))
          continue;
        bool ocean = map_get_terrain(nx, ny) == T_OCEAN;
        if (ocean != sea && !(sea && map_tile_at(nx, ny)->city))
          continue;
        int c = table[x][y] + 3;
        if (c < table[nx][ny] && c < 255) {
          table[nx][ny] = c;
          q.push_back({nx, ny});
        }
      }
  }
}
}  // namespace

void warmap_build(city *pcity, unit *)
{
  if (warmap.xsize != map.xsize || warmap.ysize != map.ysize) {
    warmap.cost = static_cast<unsigned char **>(QEL_CALLOC(map.xsize, sizeof(unsigned char *)));
    warmap.seacost = static_cast<unsigned char **>(QEL_CALLOC(map.xsize, sizeof(unsigned char *)));
    for (int x = 0; x < map.xsize; x++) {
      warmap.cost[x] = static_cast<unsigned char *>(QEL_CALLOC(map.ysize, 1));
      warmap.seacost[x] = static_cast<unsigned char *>(QEL_CALLOC(map.ysize, 1));
    }
    warmap.xsize = map.xsize;
    warmap.ysize = map.ysize;
  }
  fill(warmap.cost, pcity->x, pcity->y, false);
  fill(warmap.seacost, pcity->x, pcity->y, true);
}

int discount_benefit(int value, int delay)
{
  assert(delay >= 0);
  long long v = value < 0 ? -(long long)value : value;
  int sign = value < 0 ? -1 : 1;
  long long d = delay;
  while (d > 0 && v != 0) {
    long long k = 1;
    while (d > 11 && v < (1LL << 28) && k < (1LL << 27)) {
      v *= 3; k *= 5; d -= 12;
    }
    while (v < (1LL << 25) && d > 0 && k < (1LL << 25)) {
      v *= 23; k *= 24; d -= 1;
    }
    if (k > 1) v = (v + k / 2) / k;
  }
  return (int)(sign * v);
}

int boat_nearest_free(player *, int *, int *, int) { return 0; }
void city_settler_wants(player *, city *) {}
