/*
 * Carries out the missions of diplomats and spies against cities and units. A typical city mission
 * checks that it is allowed, fights its way past defending diplomats, rolls game.diplchance, takes
 * effect, may cause an incident, and ends in diplomat_escape. Any of the fights and rolls can
 * remove the acting unit, so a caller has to stop as soon as a step reports failure. Embassies and
 * investigations are the mild missions: they meet no defenders and no success roll.
 */
#include "diplomats.h"

#include <cstdlib>

#include "city.h"
#include "cityrefresh.h"
#include "citytools.h"
#include "citytransfer.h"
#include "cityturn.h"
#include "combat.h"
#include "events.h"
#include "game.h"
#include "gamelog.h"
#include "government.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "nation.h"
#include "packets_request.h"
#include "packets_world.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "shared.h"
#include "tech.h"
#include "unit.h"
#include "unitmove.h"
#include "unittools.h"
#include "unittype.h"

namespace {

// Reputation lost by an incident, by the actor's state toward the victim.
constexpr int INCIDENT_LOSS_NEUTRAL = 50;
// Applies to a cease-fire as well as to peace.
constexpr int INCIDENT_LOSS_PACT = 100;
constexpr int INCIDENT_LOSS_ALLIANCE = 200;
// Marks the victim's reason to cancel its pact with the actor.
constexpr int INCIDENT_REASON_TO_CANCEL = 2;

const char *type_name(const unit *punit)
{
  return unit_type_at(punit->type)->name;
}

const char *nation_adjective(const player *pplayer)
{
  return get_nation_name(pplayer->race);
}

const char *nation_plural(const player *pplayer)
{
  return get_nation_name_plural(pplayer->race);
}

// "n" when "a" should read "an" before the actor's adjective.
const char *adjective_article(const player *pplayer)
{
  return article_suffix(nation_adjective(pplayer)[0]);
}

// The draw is 0 to 99, so a diplchance of 80 succeeds on 0 to 79, which is 80 times in 100. A
// value of 0 fails in every case and 100 succeeds in every case.
bool chance_roll()
{
  return static_cast<int>(rand_next(100)) < game.diplchance;
}

// The mission failed with the diplomat in the victim's hands.
void diplomat_caught(player *pplayer, player *victim, unit *pdiplomat, city *pcity,
                     const char *actor_text, const char *victim_format)
{
  // actor_text takes one string, the unit type; victim_format takes four, the article suffix, the
  // adjective, the unit type and the city. Both messages read the diplomat, so it is removed after
  // them, and callers must not use it again.
  player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT, actor_text, type_name(pdiplomat));
  player_notify_at(victim, pcity->x, pcity->y, E_DIPLOMATED, victim_format,
                   adjective_article(pplayer), nation_adjective(pplayer), type_name(pdiplomat),
                   pcity->name);
  unit_wipe(pdiplomat);
}

// Nothing was done: the diplomat spends its step and stays.
void diplomat_stays(player *pplayer, unit *pdiplomat, const city *pcity)
{
  // Used when the diplomat got in but found nothing it could do. The attempt costs the step into
  // the city, and the owner's client is sent the new move count.
  diplomat_reduce_moves(pdiplomat, pcity->x, pcity->y);
  unit_info_send(pplayer, pdiplomat);
}

// Embassies and investigations take one third of a move.
void diplomat_spend_third(unit *pdiplomat)
{
  // moves_left counts thirds of a move, so 3 becomes 2, and 1 or less becomes 0.
  pdiplomat->moves_left = pdiplomat->moves_left > 1 ? pdiplomat->moves_left - 1 : 0;
}

bool government_unbribable(const government *pgov)
{
  return government_flag_set(pgov, G_UNBRIBABLE);
}

// Improvements that sabotage may destroy: neither wonders nor the palace.
bool impr_sabotage_target(int id)
{
  return !impr_is_wonder(id) && id != B_CAPITAL;
}

int sabotage_target_count(const city *pcity)
{
  int count = 0;
  for (int id = 0; id < B_LAST; id++) {
    // Adds 1 for an improvement that is both present and a permitted target.
    // sabotage_random_target relies on the same two tests to find its pick.
    count += city_has_impr(pcity, id) && impr_sabotage_target(id);
  }
  return count;
}

// The improvement that a random sabotage destroys, or the production
// (B_LAST): a toss between the two while there are improvements to hit.
int sabotage_random_target(const city *pcity)
{
  int count = sabotage_target_count(pcity);
  // With three targets the production is hit half the time and each improvement one time in six.
  // An empty count returns before the toss, which also keeps rand_next(0) from being called below.
  if (count == 0 || rand_next(2) != 0) {
    return B_LAST;
  }
  int pick = static_cast<int>(rand_next(count));
  for (int id = 0; id < B_LAST; id++) {
    // pick goes down just on valid targets, because the && stops earlier for other ids. If the
    // targets are ids 4 and 9 and pick is 1, id 4 lowers it to 0 and id 9 is returned.
    if (city_has_impr(pcity, id) && impr_sabotage_target(id) && pick-- == 0) {
      return id;
    }
  }
  return B_LAST;
}

void production_destroy(player *pplayer, player *victim, unit *pdiplomat, city *pcity)
{
  // The whole stock is lost, while the choice of what the city builds stays.
  pcity->shield_stock = 0;
  const char *production = city_production_name(pcity);
  player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                   "Game: Your %s succeeded in destroying the production of %s in %s.",
                   type_name(pdiplomat), production, pcity->name);
  player_notify_at(victim, pcity->x, pcity->y, E_DIPLOMATED,
                   "Game: The production of %s was destroyed in %s, %s are suspected.",
                   production, pcity->name, nation_plural(pplayer));
  city_info_send(nullptr, pcity);
}

// False when the diplomat was caught at it.
bool improvement_destroy(player *pplayer, player *victim, unit *pdiplomat, city *pcity,
                         int target, int requested)
{
  // The palace and city walls are guarded: a second chance to be caught.
  if ((city_has_impr(pcity, B_CAPITAL) || requested == B_CITY_WALLS) && rand_next(2) != 0) {
    // The test above looks at the request and not at the target. In a city with the palace any
    // target meets this even toss; elsewhere it is met when the walls were asked for, and walls
    // hit by a random pick escape it.
    player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                     "Game: Your %s was caught in the attempt of sabotage!",
                     type_name(pdiplomat));
    player_notify_at(victim, pcity->x, pcity->y, E_DIPLOMATED,
                     "Game: You caught a%s %s %s attempting to sabotage the %s in %s!",
                     adjective_article(pplayer), nation_adjective(pplayer),
                     type_name(pdiplomat), impr_name_of(target), pcity->name);
    unit_wipe(pdiplomat);
    // The diplomat no longer exists, so the caller must skip both the incident and the escape.
    return false;
  }
  pcity->improvements[target] = 0;
  player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT, "Game: Your %s destroyed the %s in %s.",
                   type_name(pdiplomat), impr_name_of(target), pcity->name);
  player_notify_at(victim, pcity->x, pcity->y, E_DIPLOMATED, "Game: The %s destroyed the %s in %s.",
                   nation_plural(pplayer), impr_name_of(target), pcity->name);
  // The city is worked out again without the improvement before its data is sent, so the clients
  // do not receive stale figures.
  city_recompute(pcity);
  city_info_send(nullptr, pcity);
  return true;
}

bool tech_steal_candidate(const player *thief, const player *victim, int tech)
{
  // Any state of the thief other than TECH_KNOWN counts as not known, so an advance it is still
  // researching can be stolen.
  return tech_state_of(victim, tech) == TECH_KNOWN && tech_state_of(thief, tech) != TECH_KNOWN;
}

int tech_steal_candidate_count(const player *thief, const player *victim)
{
  int count = 0;
  // Starts at 1, so entry 0 of the table is not a candidate. tech_steal_candidate_at walks the
  // same range with the same test; the two must stay alike for a random index to fit.
  for (int tech = 1; tech < game.num_tech_types; tech++) {
    count += tech_steal_candidate(thief, victim, tech);
  }
  return count;
}

int tech_steal_candidate_at(const player *thief, const player *victim, int index)
{
  for (int tech = 1; tech < game.num_tech_types; tech++) {
    // index counts candidates from 0 and goes down on candidates alone. With candidates 3, 7 and
    // 12, index 1 gives 7. An index at or past the count falls through to A_NONE.
    if (tech_steal_candidate(thief, victim, tech) && index-- == 0) {
      return tech;
    }
  }
  return A_NONE;
}

// The successes in a row that the theft needs: a city robbed before has
// more guards, and a chosen advance is harder to find. A plain diplomat
// never gets into a city that was robbed before.
bool steal_infiltration_succeeds(const unit *pdiplomat, const city *pcity, bool chosen)
{
  if (!unit_has_flag(pdiplomat, F_SPY) && pcity->steal > 0) {
    return false;
  }
  // A random theft from a city not robbed before needs one success and a chosen one two. After two
  // robberies a spy with a chosen advance needs four, which at a diplchance of 80 works about 41
  // times in 100.
  int needed = pcity->steal + 1 + (chosen ? 1 : 0);
  // The first failed roll ends the loop with needed above 0, and that is what the return value
  // tests.
  while (needed > 0 && chance_roll()) {
    needed--;
  }
  return needed == 0;
}

void tech_steal(player *pplayer, player *victim, unit *pdiplomat, city *pcity, int tech)
{
  // As with an advance gained by treaty, the penalty is taken before the advance is given, but
  // here it is the conquest penalty.
  research_penalty_conquest(pplayer);
  player_gain_tech(pplayer, tech, true, false);
  const char *name = advances[tech].name;
  player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT, "Game: Your %s stole %s from %s.",
                   type_name(pdiplomat), name, victim->name);
  player_notify_at(victim, pcity->x, pcity->y, E_DIPLOMATED, "Game: %s's %s stole %s from %s.",
                   pplayer->name, type_name(pdiplomat), name, pcity->name);
  embassy_holders_notify(pplayer, victim, "Game: The %s have stolen %s from the %s",
                         nation_plural(pplayer), name, nation_plural(victim));
  gamelog_write(7, "%s steals %s from the %s", nation_plural(pplayer), name,
                nation_plural(victim));
}

void future_tech_steal(player *pplayer, player *victim, unit *pdiplomat, city *pcity)
{
  // Raised before the messages, so they name the new number: a thief with 2 reports Future Tech.
  // 3, even when the victim has 5.
  pplayer->futuretech++;
  // A future advance counts as learned: the next one costs more.
  pplayer->research.researchpoints++;
  player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                   "Game: Your %s stole Future Tech. %d from %s.", type_name(pdiplomat),
                   pplayer->futuretech, victim->name);
  player_notify_at(victim, pcity->x, pcity->y, E_DIPLOMATED,
                   "Game: A%s %s %s stole Future Tech. %d from %s.", adjective_article(pplayer),
                   nation_adjective(pplayer), type_name(pdiplomat), pplayer->futuretech,
                   pcity->name);
  gamelog_write(7, "%s steals Future Tech. %d from the %s", nation_plural(pplayer),
                pplayer->futuretech, nation_plural(victim));
}

int incident_reputation_loss(const player *pplayer, const player *victim)
{
  // Reads the actor's own state toward the victim. States without a case here, war among them,
  // cost nothing and leave a log line.
  switch (pplayer->diplstates[victim->player_no].type) {
  case DS_NEUTRAL:
    return INCIDENT_LOSS_NEUTRAL;
  case DS_CEASEFIRE:
  case DS_PEACE:
    return INCIDENT_LOSS_PACT;
  case DS_ALLIANCE:
    return INCIDENT_LOSS_ALLIANCE;
  default:
    log_message(LOG_VERBOSE, "Trying to cause an incident between players at war");
    return 0;
  }
}

// The two texts of an incident, or false for the actions that cause none.
bool incident_announce(int action, player *pplayer, player *victim, const unit *victim_unit,
                       const city *victim_city, int x, int y)
{
  // The result decides whether maybe_cause_incident goes on to punish the actor, so an action
  // added here also starts to cost reputation.
  switch (action) {
  // This case needs victim_unit, so a bribe must be passed on with the unit.
  case ACTION_BRIBE_UNIT:
    player_notify_at(pplayer, x, y, E_DIPL_INCIDENT,
                     "Game: You have caused an incident while bribing %s's %s.", victim->name,
                     type_name(victim_unit));
    player_notify_at(victim, x, y, E_DIPL_INCIDENT,
                     "Game: %s has caused an incident while bribing your %s.", pplayer->name,
                     type_name(victim_unit));
    return true;
  case ACTION_STEAL_TECH:
    player_notify_at(pplayer, x, y, E_DIPL_INCIDENT,
                     "Game: You have caused an incident while stealing tech from %s.",
                     victim->name);
    player_notify_at(victim, x, y, E_DIPL_INCIDENT,
                     "Game: %s has caused an incident while stealing tech from you.",
                     pplayer->name);
    return true;
  // This case needs victim_city, which is null when a mission is aimed at a unit.
  case ACTION_INCITE:
    player_notify_at(pplayer, x, y, E_DIPL_INCIDENT,
                     "Game: You have caused an incident while inciting a revolt in %s.",
                     victim_city->name);
    player_notify_at(victim, x, y, E_DIPL_INCIDENT,
                     "Game: %s have caused an incident while inciting a revolt in %s.",
                     pplayer->name, victim_city->name);
    return true;
  default:
    // Embassies, investigations and the sabotage list are no incidents;
    // the other actions need war, where there are none.
    return false;
  }
}

}  // namespace

// True when the attacker beats this defender. A spy doubles the attacker's risk of failing and a
// veteran adds half of it, as long as the chance is high enough: 80 falls to 60 against a spy, to
// 70 against a veteran, and to 40 against a veteran spy. Lower chances are roughly halved instead,
// and the switch points are placed so that the result does not jump: 67 gives 34 and 66 gives 33.
bool diplomat_duel_won(const unit *defender)
{
  int chance = game.diplchance;
  if (unit_has_flag(defender, F_SPY)) {
    chance = chance > 66 ? 2 * chance - 100 : chance - chance / 2;
  }
  // Works on the chance already lowered for a spy, so the two penalties build on each other.
  if (defender->veteran) {
    chance = chance > 49 ? chance - (100 - chance) / 2 : chance - chance / 2;
  }
  return static_cast<int>(rand_next(100)) < chance;
}

// Fights the diplomats on the city's square one after another and returns 1 when the way is clear.
// On 0 the acting diplomat has been removed and must not be used again. With two ordinary
// defenders and a diplchance of 80 the way is cleared 64 times in 100.
int diplomat_pass_defenders(player *pplayer, player *victim, unit *pdiplomat, city *pcity)
{
  for (unit *defender : genlist_items<unit>(&map_tile_at(pcity->x, pcity->y)->units)) {
    // The actor's own diplomats do not stand in its way.
    if (!unit_has_flag(defender, F_DIPLOMAT) || defender->owner == pplayer->player_no) {
      // Just units of the actor itself are passed over, so the diplomats of an ally do take part
      // in the defense.
      continue;
    }
    if (!diplomat_duel_won(defender)) {
      player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                       "Game: Your %s was eliminated by a defending %s in %s.",
                       type_name(pdiplomat), type_name(defender), pcity->name);
      player_notify_at(victim, pcity->x, pcity->y, E_DIPLOMATED,
                       "Game: A%s %s %s was eliminated while infiltrating %s.",
                       adjective_article(pplayer), nation_adjective(pplayer),
                       type_name(pdiplomat), pcity->name);
      unit_wipe(pdiplomat);
      // Defenders beaten earlier in the loop stay eliminated, so the next diplomat meets fewer of
      // them.
      return 0;
    }
    player_notify_at(victim, pcity->x, pcity->y, E_DIPLOMATED,
                     "Game: Your %s has been eliminated defending against a %s in %s.",
                     type_name(defender), type_name(pdiplomat), pcity->name);
    // Removed after the message, which reads its type.
    unit_wipe(defender);
  }
  return 1;
}

// Ends a mission that took effect. A unit without F_SPY is used up; a spy rolls once more and is
// either captured or sent home. pcity is null after a mission against a unit, and then the spy's
// own square is used for the messages. The unit may be gone afterwards, so callers do not touch it
// again.
void diplomat_escape(player *pplayer, unit *pdiplomat, city *pcity)
{
  if (!unit_has_flag(pdiplomat, F_SPY)) {
    unit_wipe(pdiplomat);
    return;
  }
  int x = pcity ? pcity->x : pdiplomat->x;
  int y = pcity ? pcity->y : pdiplomat->y;
  if (!chance_roll()) {
    if (pcity) {
      player_notify_at(pplayer, x, y, E_MY_DIPLOMAT,
                       "Game: Your %s was captured after completing her mission in %s.",
                       type_name(pdiplomat), pcity->name);
    } else {
      player_notify_at(pplayer, x, y, E_MY_DIPLOMAT,
                       "Game: Your %s was captured after completing her mission.",
                       type_name(pdiplomat));
    }
    unit_wipe(pdiplomat);
    return;
  }
  // Looked up by id, because the home city may have been lost or changed hands since the spy was
  // built. In both cases the spy survives and stays where it stands.
  city *home = city_lookup_id(pdiplomat->homecity);
  if (!home) {
    log_message(LOG_NORMAL, "Bug in diplomat_escape: Unhomed Spy.");
  } else if (home->owner != pdiplomat->owner) {
    log_message(LOG_NORMAL, "Bug in diplomat_escape: Spy can't teleport.");
  } else {
    player_notify_at(pplayer, x, y, E_MY_DIPLOMAT,
                     "Game: Your %s has successfully completed her mission and returned "
                     "unharmed to %s.",
                     type_name(pdiplomat), home->name);
    // Promotion is tried just for a spy that gets home, before it is moved there.
    unit_maybe_veteran(pdiplomat);
    unit_teleport_to_city(pdiplomat, home, -1, false);
    return;
  }
  // Reached by a spy that could not go home; its owner gets its present state.
  unit_info_send(pplayer, pdiplomat);
}

void diplomat_reduce_moves(unit *pdiplomat, int x, int y)
{
  int left = pdiplomat->moves_left - unit_step_cost_to(pdiplomat, x, y);
  // A step that costs more than is left takes what there is: with 2 left and a cost of 3 the
  // result is 0, not -1.
  pdiplomat->moves_left = left > 0 ? left : 0;
}

// Decides whether a mission becomes an incident and applies the cost. The caller passes the unit
// or the city, and the city decides when both are given. The owner is read from that object, so
// the call must come before the city changes hands or the unit is removed.
void maybe_cause_incident(int action, player *pplayer, unit *victim_unit, city *victim_city)
{
  if (!victim_city && !victim_unit) {
    log_message(LOG_FATAL, "No victim in call to maybe_cause_incident()");
    abort();
  }
  player *victim = victim_city ? city_owner_player(victim_city) : unit_owner_player(victim_unit);
  int x = victim_city ? victim_city->x : victim_unit->x;
  int y = victim_city ? victim_city->y : victim_unit->y;
  // Players at war have no pact to break, so the call ends before any draw.
  if (players_hostile(pplayer, victim)) {
    return;
  }
  // The better both reputations, the likelier an incident passes quietly.
  int draw = static_cast<int>(rand_next(1000));
  // With an actor's reputation of 800 and a victim's of 600, draws up to 700 pass quietly and 701
  // to 999 go on. incident_announce comes second, so its messages go out just when the draw has
  // failed; it also stops actions that cause no incident before any reputation is lost.
  if (draw - pplayer->reputation <= 500 - victim->reputation
      || !incident_announce(action, pplayer, victim, victim_unit, victim_city, x, y)) {
    return;
  }
  int loss = incident_reputation_loss(pplayer, victim);
  // Stops at 0: a reputation of 120 that loses 200 becomes 0.
  pplayer->reputation = pplayer->reputation > loss ? pplayer->reputation - loss : 0;
  // This is the victim's state toward the actor, the opposite direction to the one that set the
  // loss.
  player_diplstate_toward(victim, pplayer)->has_reason_to_cancel = INCIDENT_REASON_TO_CANCEL;
  player_info_send(pplayer, nullptr);
  player_info_send(victim, nullptr);
}

void diplomat_bribe(player *pplayer, unit *pdiplomat, unit *victim_unit)
{
  player *victim = unit_owner_player(victim_unit);
  // Units of an ally cannot be bribed, and the request ends without a message.
  if (players_in_alliance(pplayer, victim)) {
    return;
  }
  // -1 stands for a price not yet worked out. It is filled in here, since comparing gold with -1
  // would let the bribe through at a negative price.
  if (victim_unit->bribe_cost == -1) {
    log_message(LOG_NORMAL, "Bribe cost -1 in diplomat_bribe by %s", pplayer->name);
    victim_unit->bribe_cost = unit_bribe_price(victim_unit);
  }
  // Kept apart from the unit, because the diplomat moves to this square after the unit has been
  // removed.
  int x = victim_unit->x;
  int y = victim_unit->y;
  if (government_unbribable(player_government(victim))) {
    player_notify_at(pplayer, pdiplomat->x, pdiplomat->y, E_MY_DIPLOMAT,
                     "Game: You can't bribe a unit from this nation.");
    return;
  }
  if (pplayer->economic.gold < victim_unit->bribe_cost) {
    player_notify_at(pplayer, x, y, E_MY_DIPLOMAT,
                     "Game: You don't have enough money to bribe %s's %s.", victim->name,
                     type_name(victim_unit));
    return;
  }
  // The bribed unit is not handed over: a new one of the same type, veteran status, moves and hit
  // points is created for the briber, with the diplomat's home city, and the old one is removed
  // further down.
  unit_spawn_full(pplayer, x, y, victim_unit->type, victim_unit->veteran, pdiplomat->homecity,
                  victim_unit->moves_left, victim_unit->hp);
  player_notify_at(pplayer, x, y, E_MY_DIPLOMAT, "Game: Your %s succeeded in bribing %s's %s.",
                   type_name(pdiplomat), victim->name, type_name(victim_unit));
  player_notify_at(victim, x, y, E_DIPLOMATED, "Game: Your %s was bribed by %s.",
                   type_name(victim_unit), pplayer->name);
  // The price, the messages and the incident all read victim_unit, so unit_wipe has to stay behind
  // them.
  pplayer->economic.gold -= victim_unit->bribe_cost;
  maybe_cause_incident(ACTION_BRIBE_UNIT, pplayer, victim_unit, nullptr);
  unit_wipe(victim_unit);

  // The diplomat follows its prize when it can, and stops where it is
  // when not.
  int diplomat_id = pdiplomat->id;
  if (!unit_move_attempt(pplayer, pdiplomat, x, y, false)) {
    // The attempt may have cost the diplomat its life, so it is looked up by id and not through
    // the old pointer. One that could not move loses the rest of its turn.
    if (unit *stayed = player_unit_by_id(pplayer, diplomat_id)) {
      stayed->moves_left = 0;
    }
  }
  // A second lookup covers both outcomes of the move, so the owner is told of the final state if
  // the diplomat still exists.
  if (unit *still = player_unit_by_id(pplayer, diplomat_id)) {
    unit_info_send(pplayer, still);
  }
  player_info_send(pplayer, nullptr);
}

void diplomat_embassy_action(player *pplayer, unit *pdiplomat, city *pcity)
{
  player *victim = city_owner_player(pcity);
  // A diplomat marked foul is killed before anything else is tried, and no embassy results.
  if (pdiplomat->foul) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                     "Game: Your %s was executed in %s on suspicion of spying.  The %s welcome "
                     "future diplomatic efforts providing the Ambassador is reputable.",
                     type_name(pdiplomat), pcity->name, nation_plural(victim));
    player_notify_at(victim, pcity->x, pcity->y, E_DIPLOMATED,
                     "You executed a %s the %s had sent to establish an embassy in %s",
                     type_name(pdiplomat), nation_plural(pplayer), pcity->name);
    unit_wipe(pdiplomat);
    return;
  }
  // Barbarians accept no embassy, so the diplomat is lost here too.
  if (player_is_barbarian(victim)) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                     "Game: Your %s was executed in %s by primitive %s.", type_name(pdiplomat),
                     pcity->name, nation_plural(victim));
    unit_wipe(pdiplomat);
    return;
  }
  // One bit per player number: an embassy with player 5 sets the value 32. Setting it again
  // changes nothing.
  pplayer->embassy |= 1u << victim->player_no;
  player_info_send(pplayer, pplayer);
  player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                   "Game: You have established an embassy in %s.", pcity->name);
  player_notify_at(victim, pcity->x, pcity->y, E_DIPLOMATED,
                   "Game: The %s have established an embassy in %s.", nation_plural(pplayer),
                   pcity->name);
  gamelog_write(8, "%s establish an embassy in %s (%s) (%i,%i)\n", nation_plural(pplayer),
                pcity->name, get_nation_name(victim->race), pcity->x, pcity->y);
  // Matters for a spy, which lives on with fewer moves; a plain diplomat is removed below.
  diplomat_spend_third(pdiplomat);
  // ACTION_EMBASSY has no case in incident_announce, so this call costs no reputation.
  maybe_cause_incident(ACTION_EMBASSY, pplayer, nullptr, pcity);
  if (unit_has_flag(pdiplomat, F_SPY)) {
    unit_info_send(pplayer, pdiplomat);
  } else {
    unit_wipe(pdiplomat);
  }
}

// improvement is an improvement id, SABOTAGE_RANDOM, or another value, which leaves the production
// as the target. The order is war, defenders, success roll, then target, so a spy learns that its
// target is missing just after it has taken the risk of getting in.
void diplomat_sabotage_action(player *pplayer, unit *pdiplomat, city *pcity, int improvement)
{
  player *victim = city_owner_player(pcity);
  if (!players_hostile(pplayer, victim)) {
    return;
  }
  // The choice of a target belongs to spies; whatever a plain diplomat asked for becomes a random
  // attack.
  if (!unit_has_flag(pdiplomat, F_SPY)) {
    improvement = SABOTAGE_RANDOM;
  }
  if (!diplomat_pass_defenders(pplayer, victim, pdiplomat, pcity)) {
    return;
  }
  // A chosen target is better guarded: a second chance to be caught.
  if (!chance_roll() || (improvement != SABOTAGE_RANDOM && !chance_roll())) {
    // With a diplchance of 80 a random attack avoids this 80 times in 100 and a chosen one 64
    // times.
    diplomat_caught(pplayer, victim, pdiplomat, pcity,
                    "Game: Your %s was caught in the attempt of industrial sabotage!",
                    "Game: You caught a%s %s %s attempting sabotage in %s!");
    return;
  }

  int target = B_LAST;  // the production
  if (improvement >= 0 && improvement < B_LAST) {
    bool refused = true;
    // Presence is tested first, so a wonder that the city lacks is reported as not found and not
    // as forbidden.
    if (!city_has_impr(pcity, improvement)) {
      player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                       "Game: Your %s could not find the %s to sabotage in %s.",
                       type_name(pdiplomat), impr_name_of(improvement), pcity->name);
    } else if (!impr_sabotage_target(improvement)) {
      player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                       "Game: You cannot sabotage a wonder or a %s!", impr_name_of(B_CAPITAL));
    } else {
      refused = false;
    }
    if (refused) {
      // A refused target costs moves but not the spy, and no incident follows.
      diplomat_stays(pplayer, pdiplomat, pcity);
      return;
    }
    target = improvement;
  } else if (improvement == SABOTAGE_RANDOM) {
    // Gives up when there is neither an improvement to hit nor a stock to destroy. With a stock
    // but no improvement, sabotage_random_target settles on the production.
    if (sabotage_target_count(pcity) == 0 && pcity->shield_stock == 0) {
      player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                       "Game: Your %s could not find anything to sabotage in %s.",
                       type_name(pdiplomat), pcity->name);
      diplomat_stays(pplayer, pdiplomat, pcity);
      return;
    }
    target = sabotage_random_target(pcity);
  }

  if (target == B_LAST) {
    // Has no further roll, unlike improvement_destroy, so the production is lost once this point
    // is reached.
    production_destroy(pplayer, victim, pdiplomat, pcity);
  } else if (!improvement_destroy(pplayer, victim, pdiplomat, pcity, target, improvement)) {
    return;
  }
  maybe_cause_incident(ACTION_SABOTAGE, pplayer, nullptr, pcity);
  diplomat_escape(pplayer, pdiplomat, pcity);
}

// A tech equal to game.num_tech_types asks for a random advance. The mission needs no war, which
// is why its incident can cost reputation.
void diplomat_steal_action(player *pplayer, unit *pdiplomat, city *pcity, int tech)
{
  player *victim = city_owner_player(pcity);
  // One past the last advance, so it cannot be mistaken for a real one.
  int random_choice = game.num_tech_types;
  if (!unit_has_flag(pdiplomat, F_SPY)) {
    tech = random_choice;
  }
  if (!diplomat_pass_defenders(pplayer, victim, pdiplomat, pcity)) {
    return;
  }
  // Decided before the list of advances is looked at, so a thief can be caught even where there
  // was nothing to steal.
  if (!steal_infiltration_succeeds(pdiplomat, pcity, tech != random_choice)) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                     "Game: Your %s was caught in the attempt of stealing technology from %s.",
                     type_name(pdiplomat), pcity->name);
    player_notify_at(victim, pcity->x, pcity->y, E_DIPLOMATED,
                     "Game: %s's %s failed to steal technology from %s.", pplayer->name,
                     type_name(pdiplomat), pcity->name);
    unit_wipe(pdiplomat);
    return;
  }

  int candidates = tech_steal_candidate_count(pplayer, victim);
  if (candidates > 0) {
    // This test is made just when something can be stolen. If the victim has no advance that the
    // thief lacks, a chosen tech is ignored and future advances are compared instead.
    if (tech != random_choice && !tech_steal_candidate(pplayer, victim, tech)) {
      player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                       "Game: Your %s could not find the %s technology to steal in %s.",
                       type_name(pdiplomat), advances[tech].name, pcity->name);
      diplomat_stays(pplayer, pdiplomat, pcity);
      return;
    }
    if (tech == random_choice) {
      // The draw runs from 0 to candidates - 1, which matches the index of
      // tech_steal_candidate_at.
      tech = tech_steal_candidate_at(pplayer, victim, static_cast<int>(rand_next(candidates)));
    }
    tech_steal(pplayer, victim, pdiplomat, pcity, tech);
  } else if (pplayer->futuretech >= victim->futuretech) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                     "Game: No new technology found in %s.", pcity->name);
    diplomat_stays(pplayer, pdiplomat, pcity);
    return;
  } else {
    future_tech_steal(pplayer, victim, pdiplomat, pcity);
  }
  // Counted after a success and not after a failed try. From now on plain diplomats are turned
  // away and a spy needs one more success.
  pcity->steal++;
  maybe_cause_incident(ACTION_STEAL_TECH, pplayer, nullptr, pcity);
  diplomat_escape(pplayer, pdiplomat, pcity);
}

// The refusals that cost nothing come first, with the gold check as the last of them. After that
// the diplomat risks the defenders and one roll, and the price is paid just when the revolt
// succeeds.
void diplomat_incite(player *pplayer, unit *pdiplomat, city *pcity)
{
  player *victim = city_owner_player(pcity);
  if (players_in_alliance(pplayer, victim)) {
    return;
  }
  if (government_unbribable(city_government(pcity))) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                     "Game: You can't subvert a city from this nation.");
    return;
  }
  if (city_has_impr(pcity, B_CAPITAL)) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                     "Game: You can't subvert the capital of a nation.");
    return;
  }
  // As with a bribe, -1 means that no price has been worked out yet, and it must be replaced
  // before the comparison with the gold.
  if (pcity->incite_cost == -1) {
    log_message(LOG_NORMAL, "Incite cost -1 in diplomat_incite by %s for %s", pplayer->name,
                pcity->name);
    pcity->incite_cost = city_incite_price(pcity);
  }
  // A city comes back to its founder for half the price.
  int cost = pcity->incite_cost;
  // The halving applies to the local cost and leaves the city's stored price alone. A price of 601
  // comes to 300.
  if (pcity->original == pplayer->player_no) {
    cost /= 2;
  }
  if (pplayer->economic.gold < cost) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                     "Game: You don't have enough money to subvert %s.", pcity->name);
    return;
  }
  if (!diplomat_pass_defenders(pplayer, victim, pdiplomat, pcity)) {
    return;
  }
  if (!chance_roll()) {
    diplomat_caught(pplayer, victim, pdiplomat, pcity,
                    "Game: Your %s was caught in the attempt of inciting a revolt!",
                    "Game: You caught a%s %s %s attempting to incite a revolt in %s!");
    return;
  }
  // A revolt costs a citizen, but a city of size 1 keeps its last one and changes hands as it is.
  if (pcity->size > 1) {
    pcity->size--;
    city_shrink(pcity);
  }
  pplayer->economic.gold -= cost;
  player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                   "Game: Revolt incited in %s, you now rule the city!", pcity->name);
  player_notify_at(victim, pcity->x, pcity->y, E_DIPLOMATED,
                   "Game: %s has revolted, %s influence suspected.", pcity->name,
                   nation_adjective(pplayer));
  pcity->shield_stock = 0;
  get_a_tech(pplayer, victim);
  // Must come before the transfer: the victim is taken from the city's owner, who would otherwise
  // be the inciting player.
  maybe_cause_incident(ACTION_INCITE, pplayer, nullptr, pcity);
  // Also settled before the transfer, while pcity still describes the victim's city. A plain
  // diplomat is used up by its success.
  diplomat_escape(pplayer, pdiplomat, pcity);
  city_give_to_player(pplayer, victim, pcity, 1, true, true, false);
  player_info_send(pplayer, nullptr);
}

void spy_poison_action(player *pplayer, unit *pdiplomat, city *pcity)
{
  player *victim = city_owner_player(pcity);
  // diplomat_pass_defenders stands last because it has effects: a unit that is no spy or a victim
  // not at war ends the action before any fight. When it returns 0 the spy is already gone.
  if (!unit_has_flag(pdiplomat, F_SPY) || !players_hostile(pplayer, victim)
      || !diplomat_pass_defenders(pplayer, victim, pdiplomat, pcity)) {
    return;
  }
  // Taking the last citizen would leave a city of size 0, so the attempt ends here. The spy stays,
  // with its moves untouched.
  if (pcity->size <= 1) {
    player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                     "Game: Your %s could not poison the water supply in %s.",
                     type_name(pdiplomat), pcity->name);
    return;
  }
  pcity->size--;
  city_shrink(pcity);
  player_notify_at(pplayer, pcity->x, pcity->y, E_MY_DIPLOMAT,
                   "Game: Your %s poisoned the water supply of %s.", type_name(pdiplomat),
                   pcity->name);
  player_notify_at(victim, pcity->x, pcity->y, E_DIPLOMATED,
                   "Game: %s is suspected of poisoning the water supply of %s.", pplayer->name,
                   pcity->name);
  // Done after the loss of the citizen and before the send, so that the clients get figures for
  // the new size.
  city_recompute(pcity);
  city_info_send(nullptr, pcity);
  maybe_cause_incident(ACTION_POISON, pplayer, nullptr, pcity);
  diplomat_escape(pplayer, pdiplomat, pcity);
}

void diplomat_investigate_action(player *pplayer, unit *pdiplomat, city *pcity)
{
  // The player's own copy of the city is brought up to date even when it has no connection to send
  // the details to.
  update_player_city_copy(pplayer, pcity);
  if (pplayer->conn) {
    // One investigation, one serial: the client gathers the units under
    // it.
    bool new_serial = true;
    // Captures the flag by reference, so it is true for the first unit sent and false for the
    // rest, across both calls below.
    auto units_send = [&](genlist *units, int packet_use) {
      for (unit *punit : genlist_items<unit>(units)) {
        unit_info_packet packet;
        unit_info_pack(punit, &packet, false, false, packet_use, pcity->id, new_serial);
        new_serial = false;
        write_packet_unit_info(pplayer->conn, &packet);
      }
    };
    // The last argument tells the two lists apart for the client: 1 for units the city supports, 2
    // for units on its square. A supported unit at home is sent in both.
    units_send(&pcity->supported_units, 1);
    units_send(&map_tile_at(pcity->x, pcity->y)->units, 2);
    // The city itself follows its units, so the client has gathered them by the time this packet
    // arrives.
    city_info_packet packet;
    city_info_pack(pcity, &packet, true);
    write_packet_city_info(pplayer->conn, &packet);
  }
  diplomat_spend_third(pdiplomat);
  // A spy can investigate again while it has moves; a plain diplomat is used up by one visit.
  if (unit_has_flag(pdiplomat, F_SPY)) {
    unit_info_send(pplayer, pdiplomat);
  } else {
    unit_wipe(pdiplomat);
  }
}

void spy_sabotage_unit_action(player *pplayer, unit *pdiplomat, unit *victim_unit)
{
  player *victim = unit_owner_player(victim_unit);
  // Forbidden against allies but open against others without a war, unlike sabotage in a city. It
  // also meets no defenders and no success roll.
  if (players_in_alliance(pplayer, victim) || !unit_has_flag(pdiplomat, F_SPY)) {
    return;
  }
  int x = victim_unit->x;
  int y = victim_unit->y;
  // Halving 1 would give 0, so such a unit is left alone and the spy keeps its moves.
  if (victim_unit->hp <= 1) {
    player_notify_at(pplayer, x, y, E_MY_DIPLOMAT, "Game: Your %s could not sabotage %s's %s.",
                     type_name(pdiplomat), victim->name, type_name(victim_unit));
    return;
  }
  // Rounds down, so 7 hit points become 3. The result is at least 1, and this mission does not
  // kill.
  victim_unit->hp /= 2;
  unit_info_send(nullptr, victim_unit);
  player_notify_at(pplayer, x, y, E_MY_DIPLOMAT, "Game: Your %s succeeded in sabotaging %s's %s.",
                   type_name(pdiplomat), victim->name, type_name(victim_unit));
  player_notify_at(victim, x, y, E_DIPLOMATED, "Game: Your %s was sabotaged by %s!",
                   type_name(victim_unit), pplayer->name);
  maybe_cause_incident(ACTION_SABOTAGE_UNIT, pplayer, victim_unit, nullptr);
  // Null, because no city is involved: the messages then use the spy's square and name no city.
  diplomat_escape(pplayer, pdiplomat, nullptr);
}

void spy_sabotage_list_send(player *pplayer, unit *pdiplomat, city *pcity)
{
  if (pplayer->conn) {
    sabotage_list_packet packet;
    packet.diplomat_id = pdiplomat->id;
    packet.city_id = pcity->id;
    for (int id = 0; id < B_LAST; id++) {
      // One character per improvement id, in id order. The wonders and the palace are marked as
      // well, although a sabotage of them is refused later.
      packet.improvements[id] = city_has_impr(pcity, id) ? '1' : '0';
    }
    // The array needs B_LAST + 1 places, the last one for the end of the string.
    packet.improvements[B_LAST] = '\0';
    write_packet_sabotage_list(pplayer->conn, &packet);
  }
  // The list is no incident in incident_announce, so the call leaves reputations alone. The spy
  // spends nothing and stays ready for the sabotage itself.
  maybe_cause_incident(ACTION_SABOTAGE_LIST, pplayer, nullptr, pcity);
}
