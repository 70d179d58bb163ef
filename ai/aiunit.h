// The computer players' handling of single units: the step each unit takes
// by its kind, the idle test of barbarian units, exploring and the nearest
// city.
#pragma once

#include "genlist.h"
#include "player.h"

struct city;
struct unit;

// The ids of a list's units at one moment, so that a pass over them skips
// units that died or changed hands and never meets units made during it.
// The array only grows and lives as long as its owner (the process).
struct unit_id_snapshot {
  int *ids;
  int capacity;
  int count;
};
// Copies the ids of the list's units in list order; a list without units
// leaves the array as it was.
void unit_id_snapshot_take(unit_id_snapshot *snapshot, genlist *units);
// Each unit of the snapshot that the player still owns, in order.
template <typename Visit>
void unit_id_snapshot_visit(const unit_id_snapshot *snapshot, player *pplayer, Visit visit);

// A unit's current task (unit ai.role).
enum ai_role {
  AI_NONE = 0,
  AI_AUTO_SETTLER = 1,
  AI_SETTLER_FOUND = 2,
  AI_DEFEND_HOME = 3,
  AI_ATTACK = 4,
  AI_DEFEND_HOME_ALT = 5,
  AI_ESCORT = 7,
  AI_EXPLORE = 8,
  AI_PILLAGE = 9,
};

// One step of one unit of the player, chosen by the unit's kind; the unit
// may die on the way.
void ai_unit_step(player *pplayer, unit *punit);
// 1 when a barbarian unit has nothing to do: its first turns are over, it
// stands in no city of its owner or an ally, and no enemy is near.
int barbarian_unit_idle(unit *punit);

// The steps by kind.
void military_unit_step(player *pplayer, unit *punit);
void ferry_step(player *pplayer, unit *boat);
// Non-zero while the unit may go on exploring. The unit may die on the way:
// callers look it up again by id.
int unit_explore_step(player *pplayer, unit *punit);

// The best square next to (x, y) for the unit to land on from a boat, in
// *lx, *ly; its score, 0 when there is none.
int invasion_landing_find(const unit *punit, int x, int y, int *lx, int *ly);

// Whether the unit may step from (x1, y1) to the adjacent (x2, y2): 1 it
// may, -1 only because no enemy stands next to it, 0 it may not.
int unit_move_test(unit *punit, int x1, int y1, int x2, int y2);

// The city of any player nearest to (x, y) in steps, closer than
// max(map.ysize, map.xsize / 2). Only cities on the continent of (x, y)
// unless everywhere is set or (x, y) has no continent; with a player, only
// cities on squares it knows, and none of its own when exclude is set. The
// first found wins a tie (players in number order, cities in list order).
city *nearest_city_find(player *pplayer, int x, int y, int everywhere, int exclude);

template <typename Visit>
void unit_id_snapshot_visit(const unit_id_snapshot *snapshot, player *pplayer, Visit visit)
{
  for (int i = 0; i < snapshot->count; i++) {
    unit *punit = player_unit_by_id(pplayer, snapshot->ids[i]);
    if (punit) {
      visit(punit);
    }
  }
}
