/*
 * Answers questions about unit types from one global table, unit_types, indexed by type number.
 * The name tables and the header's enums form pairs: a lookup returns a table position, shifted by
 * the enum's first value where that is not 0, so both sides must keep the same order. The type
 * tests index the table directly, so an id of unknown origin has to pass unit_type_is_valid first.
 * Upkeep and upgrade sums are worked out in long long and clamped on the way back to int.
 */
#include "unittype.h"

#include <cassert>
#include <cstring>

#include "city.h"
#include "game.h"
#include "government.h"
#include "shared.h"
#include "support.h"
#include "tech.h"

unit_type unit_types[U_LAST];

// The position is the flag's number, and so its bit in unit_type.flags; a name inserted out of
// step with unit_flag_number would shift the meaning of those after it.
const char *const unit_flag_names[F_LAST] = {
  "Caravan", "Missile", "IgZOC", "NonMil", "IgTer", "Carrier", "OneAttack",
  "Pikemen", "Horse", "IgWall", "FieldUnit", "AEGIS", "Fighter", "Marines",
  "Partial_Invis", "Settlers", "Diplomat", "Trireme", "Nuclear", "Spy",
  "Transform", "Paratroopers", "Airbase", "Cities", "IgTired",
  "Missile_Carrier", "No_Land_Attack",
};

// Position 0 stands for L_FIRST, so "Hut" at position 2 is L_HUT, 66.
const char *const unit_role_names[L_LAST - L_FIRST] = {
  "FirstBuild", "Explorer", "Hut", "HutTech", "Partisan", "DefendOk",
  "DefendGood", "AttackFast", "AttackStrong", "Ferryboat", "Barbarian",
  "BarbarianTech", "BarbarianBoat", "BarbarianBuild", "BarbarianBuildTech",
  "BarbarianLeader", "BarbarianSea", "BarbarianSeaTech",
};

const char *const move_type_names[MOVETYPE_LAST] = {
  "", "Land", "Sea", "Heli", "Air",
};

const char *const unit_class_names[UCL_LAST] = {
  "Air", "Helicopter", "Land", "Missile", "Nuclear", "Sea",
};

namespace {

// One factor is widened before the multiplication, so the product cannot overflow int before the
// clamp sees it.
int upkeep_times(int base, int factor)
{
  return clamp_to_int(static_cast<long long>(base) * factor);
}

}  // namespace

unit_type *unit_type_at(int type)
{
  return &unit_types[type];
}

unit_type *unit_type_of(int type)
{
  return &unit_types[type];
}

bool unit_type_is_valid(int type)
{
  // The range tests come first because the tech_req test reads the table; an id of -1 or U_LAST
  // stops before it.
  return type >= 0 && type < U_LAST && type < game.num_unit_types
         && unit_types[type].tech_req != A_LAST;
}

bool unit_type_has_flag(int type, int flag)
{
  assert(flag>=0 && flag<F_LAST);
  // The flag number is a bit position: F_CARRIER is 5 and tests 0x20. The 27 flags fit a 32-bit
  // unsigned.
  return (unit_types[type].flags & (1u << flag)) != 0;
}

bool unit_type_has_role(int type, int role)
{
  assert(role>=L_FIRST && role<L_LAST);
  // Roles count from 64, so the offset is taken off before the shift: L_HUT, 66, tests bit 2.
  return (unit_types[type].roles & (1u << (role - L_FIRST))) != 0;
}

bool unit_type_is_land(int type)
{
  return unit_types[type].move_type == LAND_MOVING;
}

bool unit_type_is_sea(int type)
{
  return unit_types[type].move_type == SEA_MOVING;
}

bool unit_type_is_heli(int type)
{
  return unit_types[type].move_type == HELI_MOVING;
}

bool unit_type_is_air(int type)
{
  return unit_types[type].move_type == AIR_MOVING;
}

bool unit_type_carries_land(int type)
{
  // Capacity counts as land capacity unless a carrier flag claims it, so a type never carries both
  // by these two tests.
  return unit_types[type].transport_cap > 0 && !unit_type_carries_air(type);
}

bool unit_type_carries_air(int type)
{
  return unit_types[type].transport_cap > 0
         && (unit_type_has_flag(type, F_MISSILE_CARRIER) || unit_type_has_flag(type, F_CARRIER));
}

int unit_type_shield_price(int type)
{
  return unit_types[type].build_cost;
}

int unit_type_shield_upkeep(int type, const government *pgov)
{
  return upkeep_times(unit_types[type].uk_shield, pgov->unit_shield_factor);
}

int unit_type_food_upkeep(int type, const government *pgov)
{
  return upkeep_times(unit_types[type].uk_food, pgov->unit_food_factor);
}

int unit_type_unhappy_upkeep(int type, const government *pgov)
{
  return upkeep_times(unit_types[type].uk_happy, pgov->unit_unhappy_factor);
}

int unit_type_gold_upkeep(int type, const government *pgov)
{
  return upkeep_times(unit_types[type].uk_gold, pgov->unit_gold_factor);
}

int unit_type_by_name(const char *name)
{
  // Bounds the scan by the table size even if the loaded count were larger. Names are compared
  // with case, and the first of two equal names wins.
  int count = game.num_unit_types < U_LAST ? game.num_unit_types : U_LAST;
  for (int type = 0; type < count; type++) {
    if (strcmp(unit_types[type].name, name) == 0) {
      return type;
    }
  }
  return U_LAST;
}

int move_type_by_name(const char *name)
{
  // Entry 0 names no move type.
  int found = name_table_index(move_type_names + LAND_MOVING, MOVETYPE_LAST - LAND_MOVING, name);
  // The search starts at entry 1, so "Sea" is found at 1 and becomes 2, SEA_MOVING. A result of 4,
  // the length searched, means no match.
  return found == MOVETYPE_LAST - LAND_MOVING ? MOVETYPE_NONE : found + LAND_MOVING;
}

int unit_class_by_name(const char *name)
{
  return name_table_index(unit_class_names, UCL_LAST, name);
}

int unit_flag_by_name(const char *name)
{
  return name_table_index(unit_flag_names, F_LAST, name);
}

int unit_role_by_name(const char *name)
{
  // A failed search yields the table length, 18, and 64 + 18 is L_LAST, so the miss needs no case
  // of its own.
  return L_FIRST + name_table_index(unit_role_names, L_LAST - L_FIRST, name);
}

const char *unit_class_text(int uclass)
{
  return uclass >= 0 && uclass < UCL_LAST ? unit_class_names[uclass] : "";
}

int unit_type_upgrade_target(const player *pplayer, int type)
{
  // The type itself must pass this test before the chain is followed. Callers have to check for -1
  // before they use the result as an index.
  if (!player_unit_buildable_ignoring_chain(pplayer, type)) {
    return -1;
  }
  return player_chain_last_buildable(pplayer, type);
}

// Half the old type's cost, rounded down, counts towards the new one. The shields still missing
// cost 2 gold each plus their square over 20: from cost 20 to cost 40, 30 are missing, which makes
// 60 + 45 = 105 gold.
int unit_upgrade_gold(const player *, int from, int to)
{
  long long half = unit_types[from].build_cost / 2;
  long long target = unit_types[to].build_cost;
  if (half >= target) {
    return 0;
  }
  long long missing = target - half;
  return clamp_to_int(2 * missing + missing * missing / 20);
}

const char *unit_type_summary(int type)
{
  static char text[256];
  const unit_type *ptype = &unit_types[type];
  // move_rate is in thirds and the division drops the rest. With fuel, the bracket adds moves
  // times fuel: a move_rate of 30 and fuel 2 show as 10(20).
  int moves = ptype->move_rate / 3;
  if (ptype->fuel) {
    safe_snprintf(text, sizeof(text), "%s [%d/%d/%d(%d)]", ptype->name, ptype->attack,
                  ptype->defense, moves, clamp_to_int(static_cast<long long>(moves) * ptype->fuel));
  } else {
    safe_snprintf(text, sizeof(text), "%s [%d/%d/%d]", ptype->name, ptype->attack,
                  ptype->defense, moves);
  }
  return text;
}
