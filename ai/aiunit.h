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
// 1 while the unit still has a plan, 0 when it found nothing to explore.
// The unit may die on the way: callers look it up again by id.
int unit_explore_step(player *pplayer, unit *punit);

// The military unit's job: sets ai.role (and ai.charge).
void military_job_choose(player *pplayer, unit *punit);
// 1 when the unit became the garrison of the own city it stands in (not
// its home, and no other military unit there).
int unit_rehome_to_empty_city(player *pplayer, unit *punit);
// The most needy unit or city of the player for the unit to guard, into
// *charge_unit or *charge_city (at most one set): its value in percent of
// the unit's own squared defence; 0 when none.
int unit_charge_find(player *pplayer, unit *punit, unit **charge_unit, city **charge_city);
// The jobs carried out; the unit may die in each.
void unit_escort_move(player *pplayer, unit *punit);
void unit_return_home(player *pplayer, unit *punit);
void unit_attack_step(player *pplayer, unit *punit);
// The value of the best action on a neighbouring square, the square in
// *x, *y (the unit's own when nothing beats doing nothing).
int unit_adjacent_target(player *pplayer, unit *punit, int *x, int *y);
// The best target on the map, in *x, *y (the unit's own square when none):
// its attack desire. Refills the other players' cities' ai.attack_near,
// ai.attack_cost_near and ai.invasion for this unit's side.
int unit_attack_target_find(player *pplayer, unit *punit, int *x, int *y);
// Sends the unit to (x, y), by boat and with a bodyguard when it needs
// them: 1 when it moved, 0 when not, -1 when it died.
int unit_travel_with_escort(player *pplayer, unit *punit, int x, int y);

// Whole turns the unit needs to reach (x, y) by the warmap last built.
int unit_turns_to_square(const unit *punit, int x, int y);
// 0 when (x, y) is the land unit's own square, or an adjacent square with
// a unit not allied with its owner, or such a unit stands on a land square
// next to it; else 1.
int no_enemy_next_to_unit(const unit *myunit, int x, int y);
// The attack ratings of the unit owner's other units around (x, y).
int stack_attack_sum(const unit *punit, int x, int y);
// 0 when another unit of the owner next to the target would attack it
// better.
int no_better_attacker(const unit *punit, const unit *target);
// The best square next to (x, y) for the unit to land on from a boat, in
// *lx, *ly; its score, 0 when there is none.
int invasion_landing_find(const unit *punit, int x, int y, int *lx, int *ly);
// The square nearest the unit within one step less than its distance to
// the city, on the city's continent; the unit's own square when none.
void barbarian_target_square(const city *pcity, const unit *punit, int *x, int *y);
// The unit owner's other units around the city: their attack ratings into
// ai.attack_near, their build costs into ai.attack_cost_near.
void city_attack_stack_store(city *pcity, const unit *punit);
// ORs the bit into ai.invasion of the other players' cities within the
// radius of the unit's goto target (use_goto) or of the unit itself.
void invasion_mark(const unit *punit, int use_goto, int radius, int bit);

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
