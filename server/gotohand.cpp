#include "gotohand.h"

#include "game.h"
#include "map.h"
#include "player.h"
#include "unit.h"
#include "unitmove.h"
#include "unittools.h"

namespace {

int sign(int value)
{
  return (value > 0) - (value < 0);
}

// The neighbour one step nearer to (gx, gy), going round the wrap the
// shorter way.
map_position step_toward(const unit *punit, int gx, int gy)
{
  int dx = map_wrap_x(gx) - punit->x;
  if (dx > map.xsize / 2) {
    dx -= map.xsize;
  } else if (dx < -map.xsize / 2) {
    dx += map.xsize;
  }
  return {map_wrap_x(punit->x + sign(dx)), punit->y + sign(gy - punit->y)};
}

void goto_end(unit *punit)
{
  unit_set_activity(punit, ACTIVITY_IDLE);
  unit_info_send(nullptr, punit);
}

}  // namespace

// Placeholder until goto execution is built: the unit walks the straight
// way, a step at a time, until it arrives, runs out of moves or is refused;
// a human's unit that steps against enemies stops there.
void unit_goto_run(player *pplayer, unit *punit, int)
{
  int id = punit->id;
  while (true) {
    if (map_same_tile(punit->x, punit->y, punit->goto_x, punit->goto_y)) {
      goto_end(punit);
      return;
    }
    if (punit->moves_left == 0) {
      unit_info_send(nullptr, punit);
      return;
    }
    map_position next = step_toward(punit, punit->goto_x, punit->goto_y);
    bool against_enemies = tile_has_enemy_units(map_tile_at(next.x, next.y), punit->owner);
    bool taken = unit_move_attempt(pplayer, punit, next.x, next.y, false);
    punit = unit_lookup_id(id);
    if (!punit) {
      return;
    }
    bool human_met_enemies = against_enemies && !pplayer->ai.control;
    bool stepped = map_same_tile(punit->x, punit->y, next.x, next.y);
    if (!(taken || punit->moves_left == 0) || human_met_enemies || !stepped) {
      goto_end(punit);
      return;
    }
  }
}

// Placeholder until the warmap is built: one move per step.
int warmap_move_cost(player *, unit *punit, int x, int y)
{
  return SINGLE_MOVE * map_step_dist(punit->x, punit->y, x, y);
}
