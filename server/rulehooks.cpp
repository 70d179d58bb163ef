/*
 * Fills the global table of function pointers with the owning modules' functions, once at program
 * start and again on each reset, so a replaced entry lasts until rule_hooks_reset() runs.
 */
#include "rulehooks.h"

#include "advmilitary.h"
#include "aihand.h"
#include "autoattack.h"
#include "barbarian.h"
#include "citytools.h"
#include "cityturn.h"
#include "climate.h"
#include "gamehand.h"
#include "gamelog.h"
#include "maphand.h"
#include "mapgen.h"
#include "plrhand.h"
#include "score.h"
#include "scorelog.h"
#include "settlers.h"
#include "spacerace.h"
#include "startpos.h"

namespace {

// The values match the fields by position alone, and many share the type void (*)(), so two
// swapped lines would still compile.
constexpr rule_hook_table module_functions = {
  map_generate_world,
  continents_number,
  gamelog_map,
  player_map_create,
  player_give_initial_techs,
  start_positions_create,
  site_claims_init,
  player_score_fill,
  player_danger_assess,
  new_game_place_units,
  player_turn_begin,
  player_cities_recompute,
  ai_turn_begin,
  barbarians_summon_turn,
  settlers_turn,
  auto_attack_all_players,
  player_turn_end_update,
  climate_warming_event,
  climate_winter_event,
  scorelog_turn_write,
  player_cities_growth_advice,
  spaceship_arrivals_check,
  player_info_send,
  game_info_send,
  year_notice_send,
  final_scores_report,
  map_show_everyone,
};

}  // namespace

rule_hook_table rule_hooks = module_functions;

void rule_hooks_reset()
{
  rule_hooks = module_functions;
}
