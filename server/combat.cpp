#include "combat.h"

// Placeholder until combat is built: no square has a defender.
unit *tile_best_defender(player *, unit *, int, int)
{
  return nullptr;
}

// Placeholder until combat is built: no unit may attack.
bool unit_can_attack_unit(const unit *, const unit *, int, int)
{
  return false;
}

// Placeholder until combat is built: no unit may attack.
bool unit_can_attack_tile(unit *, int, int)
{
  return false;
}

// Placeholder until combat is built: nothing happens.
void unit_attack_resolve(player *, unit *, unit *)
{
}
