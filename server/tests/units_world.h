// Unit types for the tests of unit movement and the unit life cycle, and
// for the move benchmark (no gtest here): foot soldiers, a fast rider, a
// scout that ignores zones of control, marines, boats, paratroopers, an
// agent, partisans and a stronger foot type to upgrade to.
#pragma once

#include "game.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"
#include "support.h"

enum units_world_type {
  UW_FOOT, UW_BARGE, UW_RIDER, UW_SCOUT, UW_MARINE, UW_RAFT, UW_JUMPER, UW_AGENT,
  UW_IRREGULAR, UW_GUARD, UW_COUNT,
};

struct units_world_row {
  const char *name;
  int move_type;
  unsigned flags;
  unsigned roles;
  int move_rate;  // thirds of a move
  int hitpoints;
  int vision_range;
  int transport_cap;
  int attack;
};

inline constexpr unsigned units_world_flag(int flag)
{
  return 1u << flag;
}

inline const units_world_row units_world_rows[UW_COUNT] = {
  {"Footman", LAND_MOVING, 0, 0, 3, 10, 1, 0, 1},
  {"Barge", SEA_MOVING, 0, 0, 9, 10, 1, 4, 0},
  {"Rider", LAND_MOVING, 0, 0, 6, 10, 1, 0, 2},
  {"Scout", LAND_MOVING, units_world_flag(F_IGZOC), 0, 3, 10, 1, 0, 0},
  {"Marine", LAND_MOVING, units_world_flag(F_MARINES), 0, 3, 10, 1, 0, 2},
  {"Raft", SEA_MOVING, 0, 0, 6, 10, 1, 1, 0},
  {"Jumper", LAND_MOVING, units_world_flag(F_PARATROOPERS), 0, 3, 10, 1, 0, 1},
  {"Agent", LAND_MOVING, units_world_flag(F_DIPLOMAT) | units_world_flag(F_SPY)
                             | units_world_flag(F_NONMIL), 0, 6, 10, 1, 0, 0},
  {"Irregular", LAND_MOVING, units_world_flag(F_IGTER), 1u << (L_PARTISAN - L_FIRST), 3, 10, 1,
   0, 1},
  {"Guard", LAND_MOVING, 0, 0, 3, 20, 2, 0, 2},
};

// The types replace whatever the unit table held; the role and flag
// caches follow.
inline void units_world_types_set()
{
  for (int type = 0; type < UW_COUNT; type++) {
    const units_world_row &row = units_world_rows[type];
    unit_type &entry = unit_types[type];
    entry = unit_type{};
    safe_strcpy_array(entry.name, row.name);
    entry.move_type = row.move_type;
    entry.flags = row.flags;
    entry.roles = row.roles;
    entry.move_rate = row.move_rate;
    entry.hitpoints = row.hitpoints;
    entry.vision_range = row.vision_range;
    entry.transport_cap = row.transport_cap;
    entry.attack = row.attack;
    entry.defense = 1;
    entry.firepower = 1;
    entry.build_cost = 10;
    entry.tech_req = A_NONE;
    entry.obsolete_by = -1;
    entry.paratroopers_range = 3;
    entry.paratroopers_mr_req = 3;
    entry.paratroopers_mr_sub = 1;
  }
  unit_types[UW_FOOT].obsolete_by = UW_GUARD;
  game.num_unit_types = UW_COUNT;
  game.firepower_factor = 1;
  role_cache_rebuild();
}
