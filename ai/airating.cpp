/*
 * Rates unit types and single units by multiplying their strengths, clamping only the final
 * product. Type ratings use the type's full hit points, while unit ratings use the hit points the
 * unit has left and whether it is a veteran.
 */
#include "airating.h"

#include "shared.h"
#include "unit.h"
#include "unittype.h"

namespace {

constexpr int COMBAT_CANDIDATE_MAX_CAPACITY = 7;

long long veteran_hp(const unit *punit)
{
  return static_cast<long long>(punit->veteran ? 15 : 10) * punit->hp;
}

// Multiplies before dividing, so 5 gives 7.
long long half_again(long long value)
{
  return value * 3 / 2;
}

}  // namespace

int unit_type_rating(int type, int defend)
{
  const unit_type *ptype = unit_type_of(type);
  long long rating = ptype->hitpoints;
  if (!(defend && ptype->move_type == SEA_MOVING)) {
    rating *= ptype->firepower;
  }
  if (defend) {
    // A land type with the Pikemen flag, 10 hit points, firepower 1 and defence 2 goes from 60 to
    // 90 to 135.
    rating *= 3LL * ptype->defense;
    if (ptype->flags & (1u << F_PIKEMEN)) {
      rating = half_again(rating);
    }
    if (ptype->move_type == LAND_MOVING) {
      rating = half_again(rating);
    }
  } else {
    if (ptype->defense > ptype->attack) {
      return 0;
    }
    rating *= static_cast<long long>(ptype->move_rate) * ptype->attack;
    if (ptype->flags & (1u << F_IGTER)) {
      rating *= 3;
    }
  }
  return clamp_to_int(rating);
}

int unit_type_attack_rating(int type)
{
  return unit_type_rating(type, 0);
}

int unit_attack_rating_basic(const unit *punit)
{
  const unit_type *type = unit_type_of(punit->type);
  long long rating = static_cast<long long>(type->attack) * type->firepower * veteran_hp(punit) / 30;
  return clamp_to_int(rating);
}

int unit_defense_rating_basic(const unit *punit)
{
  const unit_type *type = unit_type_of(punit->type);
  // Truncated before it is squared: defence 1 with 10 hit points and no veteran status gives 100 /
  // 30 = 3, then 9.
  long long rating = type->defense * veteran_hp(punit) / 30;
  return clamp_to_int(rating * rating);
}

int unit_type_is_combat_candidate(int type)
{
  bool fights = !unit_type_has_flag(type, F_NONMIL) && !unit_type_has_flag(type, F_MISSILE)
                && !unit_type_has_flag(type, F_NO_LAND_ATTACK);
  return fights && unit_type_of(type)->transport_cap <= COMBAT_CANDIDATE_MAX_CAPACITY ? 1 : 0;
}
