/*
 * Holds the table through which the turn code reaches the other modules, so that entries can be
 * replaced at run time and restored together.
 */
#include "aisteps.h"

#include "advspace.h"
#include "aibarbarian.h"
#include "aicaravan.h"
#include "aidiplomat.h"
#include "aiferry.h"
#include "aicity.h"
#include "aihand.h"
#include "airates.h"
#include "aitech.h"
#include "aiunit.h"
#include "settlers.h"

namespace {

// Entries are matched by position and must follow the member order of ai_step_table; swapping two
// of the same signature would still compile.
constexpr ai_step_table module_functions = {
  ai_turn_begin_hook,
  diplomat_step,
  caravan_step,
  barbarian_leader_step,
  ferry_step,
  military_unit_step,
  unit_explore_step,
  research_steps_reset,
  ai_cities_turn,
  ai_rates_set,
  ai_manage_government,
  ai_diplomacy_hook,
  research_switch_check,
  ai_spaceship_turn,
  ai_turn_end_hook,
  settler_claims_mark_all,
  enemy_reach_build,
  city_square_values_cache,
  settler_choose_work,
};

}  // namespace

ai_step_table ai_steps = module_functions;

void ai_steps_reset()
{
  ai_steps = module_functions;
}
