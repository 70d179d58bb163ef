/*
 * Turns randomly drawn land squares into other terrain for global warming and nuclear winter. Each
 * of the two entry points fills a climate_event with its log line, counter, result function and
 * messages, and climate_event_run does the shared work. It draws a square, asks the result
 * function for the new terrain, applies and sends a change, and idles units whose work no longer
 * fits. The players read the news last, after the changed squares have gone out.
 */
#include "climate.h"

#include "events.h"
#include "game.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "plrhand.h"
#include "rand.h"
#include "unit.h"
#include "unithand.h"

namespace {

// result has to hand back the terrain it was given when the square stays, because the run compares
// the two to decide whether the square counts.
struct climate_event {
  const char *log_format;
  const int *counted;  // the squares counted this turn, for the log
  int (*result)(int terrain, bool near_water);
  int specials_lost_in_swamp;
  const char *headline;
  const char *description;
};

// A new terrain leaves fortifying as possible as it was; anything else a
// worker does is judged by the new terrain.
bool activity_still_allowed(const unit *punit)
{
  if (punit->activity == ACTIVITY_FORTIFIED) {
    return true;
  }
  return unit_activity_allowed(punit, punit->activity);
}

void units_idle_where_work_stopped(int x, int y)
{
  for (unit *punit : genlist_items<unit>(&map_tile_at(x, y)->units)) {
    if (!punit->connecting && !activity_still_allowed(punit)) {
      unit_request_activity(punit, ACTIVITY_IDLE);
    }
  }
}

void square_change(const climate_event &event, int x, int y, int terrain)
{
  // The terrain goes first and the packet last, so that the step costs and the clients see the
  // finished square.
  tile_set_terrain(x, y, terrain);
  if (terrain == T_SWAMP) {
    tile_remove_specials(x, y, event.specials_lost_in_swamp);
  }
  tile_recompute_step_costs(x, y);
  tile_info_send(nullptr, x, y);
}

void climate_event_run(const climate_event &event, int magnitude)
{
  log_message(LOG_NORMAL, event.log_format, *event.counted);
  // Each draw uses up a try, even on ocean, so an 80 by 50 map allows 4000 draws and the loop ends
  // when nothing can change. Squares may be drawn again: inland plains can become tundra and then
  // arctic in one winter.
  long long tries = static_cast<long long>(map.xsize) * map.ysize;
  // Two draws per try, x first, so that a saved random state replays the
  // same event.
  while (magnitude > 0 && tries-- > 0) {
    int x = static_cast<int>(rand_next(map.xsize));
    int y = static_cast<int>(rand_next(map.ysize));
    int terrain = map_get_terrain(x, y);
    if (terrain == T_OCEAN) {
      continue;
    }
    int changed = event.result(terrain, water_within_one(x, y));
    if (changed != terrain) {
      magnitude--;
      square_change(event, x, y, changed);
    }
    // Done for unchanged land squares too.
    units_idle_where_work_stopped(x, y);
  }
  player_notify_at(nullptr, 0, 0, E_GLOBAL_ECO, "%s", event.headline);
  player_notify(nullptr, "%s", event.description);
}

}  // namespace

int climate_warming_result(int terrain, bool near_water)
{
  // Swamp and jungle fall to the default, so a flooded square stays as it is when drawn again.
  switch (terrain) {
  case T_FOREST:
    return near_water ? T_JUNGLE : T_DESERT;
  case T_DESERT:
    return near_water ? T_SWAMP : T_DESERT;
  case T_GRASSLAND:
  case T_PLAINS:
    return near_water ? T_SWAMP : T_DESERT;
  default:
    return terrain;
  }
}

int climate_winter_result(int terrain, bool near_water)
{
  switch (terrain) {
  case T_GRASSLAND:
  case T_JUNGLE:
  case T_PLAINS:
  case T_SWAMP:
    return near_water ? T_DESERT : T_TUNDRA;
  case T_TUNDRA:
    return T_ARCTIC;
  default:
    return terrain;
  }
}

void climate_warming_event(int magnitude)
{
  const climate_event warming = {
    "Global warming: %d",
    &game.heating,
    climate_warming_result,
    S_FARMLAND | S_IRRIGATION,
    "Game: Global warming has occurred!",
    "Game: Coastlines have been flooded and vast ranges of grassland have become deserts.",
  };
  climate_event_run(warming, magnitude);
}

void climate_winter_event(int magnitude)
{
  // Winter makes no swamps.
  const climate_event winter = {
    "Nuclear winter: %d",
    &game.cooling,
    climate_winter_result,
    S_NO_SPECIAL,
    "Game: Nuclear winter has occurred!",
    "Game: Wetlands have dried up and vast ranges of grassland have become tundra.",
  };
  climate_event_run(winter, magnitude);
}
