/*
 * Runs a computer player's turn in two halves, calling the ai_steps table for everything but the
 * unit pass. The end half counts the research steps first, because the research switch check near
 * its end reads those counts.
 */
#include "aihand.h"

#include "aisteps.h"
#include "aiunit.h"
#include "log.h"
#include "player.h"
#include "timing.h"

namespace {

timer *units_timer;
unit_id_snapshot units_snapshot;

}  // namespace

void ai_turn_begin(player *pplayer)
{
  ai_steps.ai_turn_begin_hook();
  ai_units_turn(pplayer);
}

void ai_turn_end(player *pplayer)
{
  ai_steps.research_steps_reset(pplayer);
  ai_steps.ai_cities_turn(pplayer);
  ai_steps.ai_rates_set(pplayer);
  ai_steps.ai_manage_government(pplayer);
  ai_steps.ai_diplomacy_hook();
  ai_steps.research_switch_check(pplayer);
  ai_steps.ai_spaceship_turn(pplayer);
  ai_steps.ai_turn_end_hook();
}

void ai_units_turn(player *pplayer)
{
  units_timer = timer_renew_start(units_timer, TIMER_KIND_CPU, TIMER_USE_IGNORE);
  // The ids are copied before any unit acts, because a step can remove units or add new ones to
  // the list that would otherwise be walked.
  unit_id_snapshot_take(&units_snapshot, &pplayer->units);
  unit_id_snapshot_visit(&units_snapshot, pplayer,
                         [pplayer](unit *punit) { ai_unit_step(pplayer, punit); });
  if (timer_is_active(units_timer)) {
    log_message(LOG_VERBOSE, "%s's units consumed %g milliseconds.", pplayer->name,
                1000.0 * timer_read_seconds(units_timer));
  }
}

// Room left for the computer players' own moments of the turn: nothing
// happens in them.
void ai_turn_begin_hook()
{
}

void ai_diplomacy_hook()
{
}

void ai_turn_end_hook()
{
}
