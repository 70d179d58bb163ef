/*
 * Decides attacks between units: strengths and ratings, who defends a square, the fight, its
 * losses and nuclear blasts. unit_attack_resolve drives an attack: it checks the players' states,
 * lets combat_resolve fight, charges the moves, shrinks a city, sends the result, then removes the
 * loser and may move the winner in. Attack and defence figures are both kept at ten per ruleset
 * point, so they can be weighed against each other. The estimates by unit type near the end share
 * the terrain, building and flag helpers with the unit rule. Units vanish along the way, so what
 * is needed later is read beforehand.
 */
#include "combat.h"

#include <cassert>

#include "city.h"
#include "citytools.h"
#include "cityrefresh.h"
#include "cityturn.h"
#include "cityworkers.h"
#include "connection.h"
#include "events.h"
#include "game.h"
#include "gamelog.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "nation.h"
#include "packets_world.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "shared.h"
#include "unit.h"
#include "unitmove.h"
#include "unittools.h"
#include "unittype.h"

namespace {

// A move, in thirds.
constexpr int ATTACK_MOVE_COST = SINGLE_MOVE;
constexpr int BARBARIAN_RANSOM_MAX = 100;
// Above this a rating's square would leave 64 bits; no ruleset comes near.
constexpr long long RATING_BASE_MAX = 3000000000LL;
// Missile defence reaches this many squares from a city.
constexpr int SDI_RANGE = 2;

const unit_type *type_of(const unit *punit)
{
  return unit_type_at(punit->type);
}

const char *type_name(const unit *punit)
{
  return type_of(punit)->name;
}

const tile *unit_square(const unit *punit)
{
  return map_tile_at(punit->x, punit->y);
}

const char *nation_plural(const player *pplayer)
{
  return get_nation_name_plural(pplayer->race);
}

bool tile_is_land(const tile *ptile)
{
  return ptile->terrain != T_OCEAN;
}

// Strength x 1.5, rounded down.
long long times_one_and_half(long long value)
{
  return value * 3 / 2;
}

// Squaring makes strength count for more than price, while of two equally strong units the cheaper
// rates higher. A base of 200 at a cost of 20 gives 40000 / 20 = 2000.
long long rating_of(long long base, int build_cost)
{
  // The units ruleset refuses a build cost below 1.
  assert(build_cost >= 1);
  if (base > RATING_BASE_MAX) {
    base = RATING_BASE_MAX;
  }
  return base * base / build_cost;
}

// The terrain's bonus in tenths, the river's share included.
long long terrain_defence_bonus(const tile *ptile)
{
  long long bonus = tile_types[ptile->terrain].defense_bonus;
  // The river adds a percentage of the terrain's own bonus: 10 tenths with a river bonus of 50
  // become 15.
  if (ptile->special & S_RIVER) {
    bonus += bonus * terrain_rules.river_defense_bonus / 100;
  }
  return bonus;
}

// A null city has no buildings, so callers may pass a square's city without a check.
bool city_has_building(const city *pcity, int id)
{
  return pcity && city_has_impr(pcity, id);
}

// A sea attacker ignores walls unless the ruleset's walls reach out to sea.
bool sea_attack_meets_walls()
{
  return impr_variant_of(B_CITY_WALLS) == 1;
}

// The building multipliers that depend on the attacker's kind and flags,
// shared by the unit rule and the computer players' estimate.
long long building_defence(long long defence, const city *pcity, int attacker_type)
{
  // The two air doublings stack: a defence of 20 becomes 80 against a missile when the city has
  // both buildings.
  if (unit_type_is_air(attacker_type)) {
    if (city_has_building(pcity, B_AIR_DEFENSE)) {
      defence *= 2;
    }
    if (city_has_building(pcity, B_MISSILE_DEFENSE)
        && unit_type_has_flag(attacker_type, F_MISSILE)) {
      defence *= 2;
    }
  } else if (unit_type_is_sea(attacker_type) && city_has_building(pcity, B_COAST_DEFENSE)) {
    defence *= 2;
  }
  return defence;
}

long long flag_defence(long long defence, int attacker_type, int defender_type)
{
  if (unit_type_has_flag(defender_type, F_PIKEMEN) && unit_type_has_flag(attacker_type, F_HORSE)) {
    defence *= 2;
  }
  // Helicopters are named beside air units because the air test alone does not cover them. A
  // defence of 20 becomes 100.
  if (unit_type_has_flag(defender_type, F_AEGIS)
      && (unit_type_is_air(attacker_type) || unit_type_is_heli(attacker_type))) {
    defence *= 5;
  }
  return defence;
}

void player_send_combat(const unit_combat_packet *packet, int x1, int y1, int x2, int y2)
{
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    // Seeing one of the two squares is enough, so a player who sees only the defender's square
    // still gets the fight.
    if (pplayer->conn
        && (tile_known_and_seen_by(x1, y1, i) || tile_known_and_seen_by(x2, y2, i))) {
      write_packet_unit_combat(pplayer->conn, packet);
    }
  }
}

// Goes to every connected player, whether or not the square is in sight.
void nuke_tile_send_all(int x, int y)
{
  nuke_tile_packet packet{x, y};
  for (int i = 0; i < game.nplayers; i++) {
    if (game.players[i].conn) {
      write_packet_nuke_tile(game.players[i].conn, &packet);
    }
  }
}

[[noreturn]] void attack_refused_fatal(const char *format, int x, int y) QEL_PRINTF(1, 0);
void attack_refused_fatal(const char *format, int x, int y)
{
  log_message(LOG_FATAL, format, x, y);
  fatal_exit();
}

// Callers attack only units at war; anything else is an internal fault.
void attack_states_check(const unit *attacker, const unit *defender, int x, int y)
{
  const player *us = unit_owner_player(attacker);
  const player *them = unit_owner_player(defender);
  // Peace and cease-fire are refused before alliance is looked at; both refusals end the server.
  if (players_no_attack(us, them)) {
    attack_refused_fatal(
        "Trying to attack a unit with which you have peace or cease-fire at %i, %i", x, y);
  }
  // A nuclear unit set off where it stands is its own target, so the alliance test is waived for
  // it.
  bool nuke_in_place = attacker == defender && unit_has_flag(attacker, F_NUCLEAR);
  if (players_in_alliance(us, them) && !nuke_in_place) {
    attack_refused_fatal("Trying to attack a unit with which you have alliance at %i, %i", x,
                         y);
  }
}

// Missiles are stopped by another player's missile defence nearby;
// otherwise the blast takes the attacker with everything around.
void nuclear_attack(player *pplayer, unit *attacker, int x, int y)
{
  // The defence is looked for around the target, not around the missile's starting square.
  city *shield = sdi_city_near(pplayer, x, y);
  if (shield) {
    player_notify_at(pplayer, attacker->x, attacker->y, E_UNIT_LOST_ATT,
                     "Game: Your Nuclear missile was shot down by SDI defences, what a waste.");
    player_notify_at(city_owner_player(shield), x, y, E_UNIT_WIN,
                     "Game: The nuclear attack on %s was avoided by your SDI defense.",
                     shield->name);
    // Wiped only after the messages, which still read its position.
    unit_wipe(attacker);
    return;
  }
  nuke_tile_send_all(x, y);
  nuke_explode(x, y);
}

// One move per attack; damage also lowers a ship's rate for the rest of
// the turn.
void attack_moves_spend(unit *attacker, int rate_before, int moves_before)
{
  int left;
  // What a ship has used this turn is taken from its rate after the damage. With a rate of 15 and
  // 12 left before the fight, and a rate of 9 after it, 9 - 3 - 3 = 3 thirds remain.
  if (unit_is_sea(attacker)) {
    left = unit_moves_per_turn(attacker) - (rate_before - moves_before) - ATTACK_MOVE_COST;
  } else {
    left = attacker->moves_left - ATTACK_MOVE_COST;
  }
  attacker->moves_left = left < 0 ? 0 : left;
}

void city_population_loss(const unit *attacker, int x, int y)
{
  city *pcity = tile_city_at(x, y);
  // Only an attacker that survived costs the city a citizen, and a city of size 1 is never emptied
  // this way.
  if (attacker->hp <= 0 || !pcity || pcity->size <= 1 || city_has_walls_effect(pcity)
      || !attack_reduces_city(attacker)) {
    return;
  }
  // The size drops first, so that the shrinking, the recompute and the packet work from the new
  // one.
  pcity->size--;
  city_shrink(pcity);
  city_recompute(pcity);
  city_info_send(nullptr, pcity);
}

// Must run before the attacker is wiped, as both texts name its type. x and y are the attacked
// square.
void attack_failed_notify(unit *attacker, unit *winner, int x, int y)
{
  player *us = unit_owner_player(attacker);
  player *them = unit_owner_player(winner);
  player_notify_at(them, winner->x, winner->y, E_UNIT_WIN,
                   "Game: Your %s%s survived the pathetic attack from %s's %s.", type_name(winner),
                   unit_location_in_text(them, winner->x, winner->y, " "), us->name,
                   type_name(attacker));
  player_notify_at(us, x, y, E_UNIT_LOST_ATT, "Game: Your attacking %s failed against %s's %s%s!",
                   type_name(attacker), them->name, type_name(winner),
                   unit_location_at_text(us, x, y, " "));
}

// Must run before the loser is removed, for its owner and type are read here.
void attack_succeeded_notify(unit *attacker, unit *loser, int x, int y)
{
  player *us = unit_owner_player(attacker);
  player_notify_at(us, attacker->x, attacker->y, E_UNIT_WIN_ATT,
                   "Game: Your attacking %s succeeded against %s's %s%s!", type_name(attacker),
                   unit_owner_player(loser)->name, type_name(loser),
                   unit_location_at_text(us, x, y, " "));
}

// The winner may step onto the emptied square at no more than the step's
// cost; a refused step costs nothing.
void occupy_attempt(unit *attacker, int x, int y)
{
  player *pplayer = unit_owner_player(attacker);
  // The draw runs from 0 to 99, so a chance of 0 never moves in and 100 always passes. It comes
  // before the look at the square and so uses a random number either way.
  if (static_cast<int>(rand_next(100)) >= game.occupychance
      || tile_has_unallied_units(map_tile_at(x, y), pplayer->player_no)) {
    return;
  }
  int old_moves = attacker->moves_left;
  int full = unit_moves_per_turn(attacker);
  int id = attacker->id;
  // Full moves are lent for the attempt, so that a winner with little left is not refused for lack
  // of moves.
  attacker->moves_left = full;
  if (!unit_move_attempt(pplayer, attacker, x, y, false)) {
    attacker->moves_left = old_moves;
    return;
  }
  // A hut on the square may have taken the unit.
  if (unit_lookup_id(id) != attacker) {
    return;
  }
  // The step's price is what it took from the full moves. With 2 thirds left before, 3 lent and 0
  // remaining, 2 - 3 falls below zero and the unit ends with 0.
  int left = old_moves - (full - attacker->moves_left);
  attacker->moves_left = left < 0 ? 0 : left;
}

// The units on the square at war with the winner's owner, in all and per
// player.
int hostile_units_count(const tile *ptile, const player *winner_owner, int counts[])
{
  // The counts are added to, not cleared, so the caller has to pass zeros and room for each player
  // number.
  int total = 0;
  for (const unit *punit : genlist_items<unit>(const_cast<genlist *>(&ptile->units))) {
    if (players_hostile(unit_owner_player(punit), winner_owner)) {
      counts[punit->owner]++;
      total++;
    }
  }
  return total;
}

void loss_gamelog(const player *loser_owner, const unit *loser, const player *winner_owner)
{
  const char *lost = type_name(loser);
  gamelog_write(22, "%s lose a%s %s to the %s", nation_plural(loser_owner),
                 article_suffix(lost[0]), lost, nation_plural(winner_owner));
}

// Messages and game log come before the wipe because they read the loser's type, owner and
// position.
void single_loss(unit *winner, unit *loser)
{
  player *them = unit_owner_player(loser);
  player *us = unit_owner_player(winner);
  const char *lost = type_name(loser);
  player_notify_at(them, loser->x, loser->y, E_UNIT_LOST,
                   "Game: You lost a%s %s under an attack from %s's %s%s.",
                   article_suffix(lost[0]), lost, us->name, type_name(winner),
                   unit_location_in_text(them, loser->x, loser->y, ", "));
  loss_gamelog(them, loser, us);
  unit_wipe(loser);
}

void stack_loss(unit *winner, tile *ptile, int x, int y, const int counts[])
{
  player *us = unit_owner_player(winner);
  // Each owner first gets one message with the number lost, from counts taken before the stack is
  // touched; the loop below then reports unit by unit.
  for (int i = 0; i < game.nplayers; i++) {
    if (counts[i] > 0) {
      player *them = &game.players[i];
      player_notify_at(them, x, y, E_UNIT_LOST,
                       "Game: You lost %d units under an attack from %s's %s%s.", counts[i],
                       us->name, type_name(winner), unit_location_in_text(them, x, y, ", "));
    }
  }
  // The list shrinks while it is walked, so the cursor is handed to wipe_unit_safe with each unit.
  genlist_cursor cursor;
  genlist_cursor_at(&cursor, &ptile->units, 0);
  while (unit *punit = static_cast<unit *>(genlist_cursor_next(&cursor))) {
    player *them = unit_owner_player(punit);
    // Units not at war with the winner's owner stay on the square; they were left out of the
    // counts as well.
    if (!players_hostile(them, us)) {
      continue;
    }
    const char *lost = type_name(punit);
    player_notify_at(them, x, y, E_UNIT_LOST, "Game: You lost a%s %s under an attack from %s's %s.",
                     article_suffix(lost[0]), lost, us->name, type_name(winner));
    loss_gamelog(them, punit, us);
    wipe_unit_safe(punit, &cursor, true);
  }
}

// A captured barbarian leader buys its captor off with what its player
// has, up to a limit.
bool barbarian_leader_ransom(unit *winner, unit *loser)
{
  player *barbarian = unit_owner_player(loser);
  // The leader must be alone on its square, and only ground units and helicopters can take it.
  if (!player_is_barbarian(barbarian) || !unit_type_has_role(loser->type, L_BARBARIAN_LEADER)
      || unit_list_count(&unit_square(loser)->units) != 1
      || !(is_ground_unit(winner) || unit_is_heli(winner))) {
    return false;
  }
  int gold = barbarian->economic.gold;
  // Held between 0 and the limit: 250 gold pays 100, 40 pays 40, and a debt pays nothing.
  int ransom = gold < 0 ? 0 : (gold < BARBARIAN_RANSOM_MAX ? gold : BARBARIAN_RANSOM_MAX);
  player *captor = unit_owner_player(winner);
  barbarian->economic.gold -= ransom;
  captor->economic.gold = clamp_to_int(static_cast<long long>(captor->economic.gold) + ransom);
  player_notify_at(captor, winner->x, winner->y, E_UNIT_WIN_ATT,
                   "Game: Barbarian leader captured, %d gold ransom paid.", ransom);
  player_info_send(nullptr, nullptr);
  // True even for a ransom of 0; the caller then removes the leader as a single loss.
  return true;
}

}  // namespace

bool unit_in_walled_city(const unit *punit)
{
  const city *pcity = unit_square(punit)->city;
  return pcity && city_has_walls_effect(pcity);
}

bool unit_on_fortress(const unit *punit)
{
  return unit_square(punit)->special & S_FORTRESS;
}

bool unit_city_sea_defence(const unit *punit)
{
  return city_has_building(unit_square(punit)->city, B_COAST_DEFENSE);
}

bool unit_city_air_defence(const unit *punit)
{
  return city_has_building(unit_square(punit)->city, B_AIR_DEFENSE);
}

bool unit_city_missile_defence(const unit *punit)
{
  return city_has_building(unit_square(punit)->city, B_MISSILE_DEFENSE);
}

// The wall flag and flying settle it at once; for ships it hangs on the walls variant.
// unit_defence_total triples the defence only when this is false.
bool unit_ignores_city_walls(const unit *punit)
{
  return unit_has_flag(punit, F_IGWALL) || unit_is_air(punit)
         || (unit_is_sea(punit) && !sea_attack_meets_walls());
}

int unit_attack_strength(const unit *punit)
{
  // Ten per point keeps fractions alive through the roundings. A veteran with attack 4 has 40,
  // then 60; with one third of a move left it strikes with 20, with two thirds 40.
  long long attack = type_of(punit)->attack * 10LL;
  if (punit->veteran) {
    attack = times_one_and_half(attack);
  }
  if (!unit_has_flag(punit, F_IGTIRED)) {
    // A unit short of a whole move strikes with the share it has left.
    if (punit->moves_left == 1) {
      attack /= 3;
    } else if (punit->moves_left == 2) {
      attack = attack * 2 / 3;
    }
  }
  return clamp_to_int(attack);
}

// The attack figure is the same against each defender; what depends on the pairing sits in
// unit_defence_total and in the firepower changes of combat_resolve.
int unit_attack_power(const unit *attacker, const unit *)
{
  return unit_attack_strength(attacker);
}

int unit_defence_strength(const unit *punit)
{
  // The type indexes the rules' tables, so a number outside them stops the server before the
  // lookup.
  if (punit->type < 0 || punit->type >= U_LAST || punit->type >= game.num_unit_types) {
    log_message(LOG_FATAL, "Unit %d has the unit type %d, which the rules do not hold",
                punit->id, punit->type);
    fatal_exit();
  }
  long long defence = type_of(punit)->defense * 10LL;
  if (punit->veteran) {
    defence = times_one_and_half(defence);
  }
  // The bonus is in tenths, hence the division: a veteran with defence 2 has 30, and on terrain
  // worth 15 tenths 45.
  return clamp_to_int(defence * terrain_defence_bonus(unit_square(punit)) / 10);
}

// The multipliers build on each other, each on the result so far. A ground unit with 20 in a
// walled city gets 60 from the walls and then 90 for being in a city, when the attacker meets
// walls and no other bonus applies.
int unit_defence_total(const unit *attacker, const unit *defender)
{
  long long defence = unit_defence_strength(defender);
  defence = flag_defence(defence, attacker->type, defender->type);
  const city *pcity = unit_square(defender)->city;
  defence = building_defence(defence, pcity, attacker->type);
  if (!unit_ignores_city_walls(attacker) && unit_in_walled_city(defender)) {
    defence *= 3;
  }
  // A fortress counts only outside a city, so it never adds to walls.
  if (unit_on_fortress(defender) && !pcity) {
    defence *= 2;
  }
  // A ground unit in a city counts as fortified whatever it is doing, and being both does not
  // raise the bonus twice.
  if ((defender->activity == ACTIVITY_FORTIFIED || pcity) && is_ground_unit(defender)) {
    defence = times_one_and_half(defence);
  }
  return clamp_to_int(defence);
}

// Hit points enter before the squaring, so a unit at half strength rates about a quarter.
long long unit_defence_rating(const unit *defender, const unit *attacker)
{
  long long base = static_cast<long long>(unit_defence_total(attacker, defender)) * defender->hp;
  return rating_of(base, type_of(defender)->build_cost);
}

long long unit_attack_rating(const unit *punit)
{
  // 15 against 10 is the veteran's half more, on the same scale of ten per point. Moves left play
  // no part, unlike in unit_attack_strength.
  long long base = type_of(punit)->attack * (punit->veteran ? 15LL : 10LL) * punit->hp;
  return rating_of(base, type_of(punit)->build_cost);
}

// Allied units are passed over rather than closing the square. Null comes back when there is no
// one else, or no one who may defend here.
unit *tile_best_defender(player *pplayer, const unit *attacker, int x, int y)
{
  tile *ptile = map_tile_at(x, y);
  unit *best = nullptr;
  const unit *unallied = nullptr;
  long long best_rating = 0;
  for (unit *punit : genlist_items<unit>(&ptile->units)) {
    if (players_in_alliance(unit_owner_player(punit), pplayer)) {
      continue;
    }
    unallied = punit;
    if (!unit_may_defend_here(punit)) {
      continue;
    }
    long long rating = unit_defence_rating(punit, attacker);
    // The test on best lets a unit with a rating of 0 be chosen. On equal ratings the first in the
    // list stays.
    if (!best || rating > best_rating) {
      best = punit;
      best_rating = rating;
    }
  }
  // Units stand here but none may defend, which is logged; a square that is empty or wholly allied
  // is not.
  if (!best && unallied) {
    log_message(LOG_NORMAL,
                "Get_def bugged at (%d,%d). The most likely course is a unit on an ocean square "
                "without a transport. The owner of the unit is %s",
                x, y, unit_owner_player(unallied)->name);
  }
  return best;
}

unit *tile_best_attacker(player *pplayer, const unit *, int x, int y)
{
  unit *best = nullptr;
  long long best_rating = 0;
  for (unit *punit : genlist_items<unit>(&map_tile_at(x, y)->units)) {
    // A single allied unit rules out the whole square, unlike in tile_best_defender.
    if (players_in_alliance(unit_owner_player(punit), pplayer)) {
      return nullptr;
    }
    long long rating = unit_attack_rating(punit);
    if (!best || rating > best_rating) {
      best = punit;
      best_rating = rating;
    }
  }
  return best;
}

bool unit_can_attack_unit(const unit *attacker, const unit *defender, int x, int y)
{
  const tile *target = map_tile_at(x, y);
  const tile *from = unit_square(attacker);
  if (unit_has_flag(attacker, F_NONMIL)) {
    return false;
  }
  // An air unit in flight can be attacked only by fighters; in a city or on an airbase it is open
  // to others too.
  if (unit_is_air(defender) && !unit_has_flag(attacker, F_FIGHTER) && !target->city
      && !(target->special & S_AIRBASE)) {
    return false;
  }
  // A ground unit on an ocean square may attack from there only if it has the marines flag.
  if (is_ground_unit(attacker) && !tile_is_land(from) && !unit_has_flag(attacker, F_MARINES)) {
    return false;
  }
  if (!tile_is_land(target) && is_ground_unit(attacker)) {
    return false;
  }
  if (unit_has_flag(attacker, F_NO_LAND_ATTACK) && tile_is_land(target)) {
    return false;
  }
  if (!players_hostile(unit_owner_player(attacker), unit_owner_player(defender))) {
    return false;
  }
  // A ship firing from sea at land needs some attack strength. Elsewhere a strength of 0 is not
  // refused here, and combat_resolve lets such an attacker lose.
  if (unit_is_sea(attacker) && !tile_is_land(from) && tile_is_land(target)) {
    return unit_attack_strength(attacker) > 0;
  }
  return true;
}

bool unit_can_attack_tile(const unit *attacker, int x, int y)
{
  // Only the best defender is put to the test: if it cannot be attacked, neither can the square,
  // even when a weaker unit there could be.
  const unit *defender = tile_best_defender(unit_owner_player(attacker), attacker, x, y);
  return defender && unit_can_attack_unit(attacker, defender, x, y);
}

void unit_maybe_veteran(unit *punit)
{
  if (punit->veteran) {
    return;
  }
  // The wonder makes promotion certain; without it the chance is one in two, and a random number
  // is drawn only then.
  if (player_has_active_wonder(unit_owner_player(punit), B_WONDER_VETERANS)) {
    punit->veteran = 1;
  } else {
    punit->veteran = static_cast<int>(rand_next(2));
  }
}

// Leaves exactly one of the two with hit points above 0 and removes neither; callers read the
// outcome from hp.
void combat_resolve(unit *attacker, unit *defender)
{
  int attack = unit_attack_power(attacker, defender);
  int defence = unit_defence_total(attacker, defender);
  int attack_fp = type_of(attacker)->firepower;
  int defence_fp = type_of(defender)->firepower;
  // Ships in harbour and ships shelling the shore fight as plain units.
  if (unit_is_sea(defender) && unit_square(defender)->city) {
    defence_fp = 1;
  }
  if (unit_is_sea(attacker) && is_ground_unit(defender) && tile_is_land(unit_square(defender))) {
    attack_fp = 1;
    defence_fp = 1;
  }
  log_message(LOG_VERBOSE, "attack:%d, defense:%d, attack firepower:%d, defense firepower:%d",
              attack, defence, attack_fp, defence_fp);
  // A side without strength loses before a round is fought. The attacker is tested first, so it
  // loses when both are 0, and the loop never draws from an empty range.
  if (attack == 0) {
    attacker->hp = 0;
  } else if (defence == 0) {
    defender->hp = 0;
  }
  long long attacker_loss = static_cast<long long>(defence_fp) * game.firepower_factor;
  long long defender_loss = static_cast<long long>(attack_fp) * game.firepower_factor;
  // Each figure fits an int, so their sum fits 32 unsigned bits where an int could overflow.
  uint32_t range = static_cast<uint32_t>(attack) + static_cast<uint32_t>(defence);
  while (attacker->hp > 0 && defender->hp > 0) {
    // The attacker loses a round with the chance defence / (attack + defence): 40 against 20 means
    // one round in three.
    if (static_cast<int>(rand_next(range)) < defence) {
      attacker->hp = clamp_to_int(attacker->hp - attacker_loss);
    } else {
      defender->hp = clamp_to_int(defender->hp - defender_loss);
    }
  }
  // The last hit may go below zero; 0 is what the combat packet should carry.
  attacker->hp = attacker->hp < 0 ? 0 : attacker->hp;
  defender->hp = defender->hp < 0 ? 0 : defender->hp;
  if (attacker->hp > 0) {
    unit_maybe_veteran(attacker);
  } else if (defender->hp > 0) {
    unit_maybe_veteran(defender);
  }
}

void kill_unit(unit *winner, unit *loser)
{
  player *us = unit_owner_player(winner);
  tile *ptile = map_tile_at(loser->x, loser->y);
  // Tried first, because a paid leader dies as a single loss whatever the square holds.
  if (barbarian_leader_ransom(winner, loser)) {
    single_loss(winner, loser);
    return;
  }
  // The zeros matter, since hostile_units_count only adds.
  int counts[MAX_NUM_PLAYERS] = {};
  int hostile = hostile_units_count(ptile, us, counts);
  // Cities, fortresses and airbases shelter a stack; a lone unit dies
  // alone. A loser that counts as no enemy dies alone too: the stack's
  // loss would pass it over.
  if (ptile->city || (ptile->special & (S_FORTRESS | S_AIRBASE)) || hostile <= 1) {
    single_loss(winner, loser);
    return;
  }
  stack_loss(winner, ptile, loser->x, loser->y, counts);
}

void unit_attack_resolve(player *pplayer, unit *attacker, unit *defender)
{
  // Copied now, because the square is still needed after the defender is gone.
  int x = defender->x;
  int y = defender->y;
  attack_states_check(attacker, defender, x, y);
  if (unit_has_flag(attacker, F_NUCLEAR)) {
    nuclear_attack(pplayer, attacker, x, y);
    return;
  }
  // Both are read before the fight, as damage can lower a ship's rate and attack_moves_spend needs
  // the old figures.
  int rate_before = unit_moves_per_turn(attacker);
  int moves_before = attacker->moves_left;
  combat_resolve(attacker, defender);
  attack_moves_spend(attacker, rate_before, moves_before);
  city_population_loss(attacker, x, y);
  // Comes after the normal charge, so that it has the last word on the moves.
  if (unit_has_flag(attacker, F_ONEATTACK)) {
    attacker->moves_left = 0;
  }
  bool attacker_won = attacker->hp > 0;
  unit *winner = attacker_won ? attacker : defender;
  // The packet carries hit points without the firepower factor: 200 with a factor of 10 goes out
  // as 20. It is filled and sent while both units exist.
  unit_combat_packet packet{attacker->id, defender->id, attacker->hp / game.firepower_factor,
                            defender->hp / game.firepower_factor, winner->veteran};
  player_send_combat(&packet, attacker->x, attacker->y, x, y);
  if (!attacker_won) {
    attack_failed_notify(attacker, winner, x, y);
    unit_wipe(attacker);
    unit_info_send(nullptr, winner);
    return;
  }
  attacker->moved = 1;
  attack_succeeded_notify(attacker, defender, x, y);
  kill_unit(attacker, defender);
  // A missile is used up by winning too, and it never gets to occupy the square.
  if (unit_has_flag(attacker, F_MISSILE)) {
    unit_wipe(attacker);
    return;
  }
  // Moving in may cost the unit its life, so it is looked up by the saved id before its state is
  // sent.
  int id = attacker->id;
  occupy_attempt(attacker, x, y);
  if (unit_lookup_id(id) == attacker) {
    unit_info_send(nullptr, attacker);
  }
}

// Searches the five by five squares around the target. The player's own cities do not count, but
// an ally's would stop the missile as well.
city *sdi_city_near(const player *pplayer, int x, int y)
{
  for (int dx = -SDI_RANGE; dx <= SDI_RANGE; dx++) {
    for (int dy = -SDI_RANGE; dy <= SDI_RANGE; dy++) {
      city *pcity = tile_city_at(map_wrap_x(x + dx), y + dy);
      if (pcity && pcity->owner != pplayer->player_no
          && city_has_impr(pcity, B_MISSILE_DEFENSE)) {
        return pcity;
      }
    }
  }
  return nullptr;
}

void nuke_explode(int x, int y)
{
  for (int dx = -1; dx <= 1; dx++) {
    for (int dy = -1; dy <= 1; dy++) {
      nuke_tile_effect(map_wrap_x(x + dx), map_clip_y(y + dy));
    }
  }
}

void nuke_tile_effect(int x, int y)
{
  tile *ptile = map_tile_at(x, y);
  // Takes the first unit until the list is empty, so no cursor is needed. Owners are not looked
  // at, and a nuclear attacker standing here goes with the rest.
  while (unit *punit = unit_list_item_at(&ptile->units, 0)) {
    wipe_unit_safe(punit, nullptr, false);
  }
  if (city *pcity = ptile->city) {
    // Halved and rounded down: 5 becomes 2, while a city of 1 stays at 1.
    if (pcity->size >= 2) {
      pcity->size /= 2;
      // The citizens are placed anew because the worked squares and specialists have to add up to
      // the new size plus one.
      city_assign_workers(pcity);
      city_info_send(nullptr, pcity);
    }
    return;
  }
  // City squares have already returned, so contamination falls on other land, with a chance of one
  // in two.
  if (ptile->terrain >= T_LAST || !tile_is_land(ptile) || rand_next(2) == 0) {
    return;
  }
  int contamination = game.nuke_contamination == 1 ? S_POLLUTION : S_FALLOUT;
  // A square that already has this contamination needs no new packet.
  if (!(ptile->special & contamination)) {
    tile_add_specials(x, y, contamination);
    tile_info_send(nullptr, x, y);
  }
}

// Judges a unit type on a square with no attacker in view, so walls, buildings and flags are left
// out, as are veterans and hit points. 0 means a land unit that cannot stand there.
int unit_type_terrain_defence(int type, int x, int y)
{
  const tile *ptile = map_tile_at(x, y);
  if (unit_type_is_land(type) && !tile_is_land(ptile)) {
    return 0;
  }
  long long defence = unit_type_at(type)->defense * terrain_defence_bonus(ptile);
  // The ruleset's percentage is added: 20 with a bonus of 100 becomes 40.
  if ((ptile->special & S_FORTRESS) && !ptile->city) {
    defence += defence * terrain_rules.fortress_defense_bonus / 100;
  }
  if (ptile->city && unit_type_is_land(type)) {
    defence = times_one_and_half(defence);
  }
  return clamp_to_int(defence);
}

// Estimates a type against a type where no unit need exist yet. The order follows
// unit_defence_total, but without veterans, and a land type in a city gets the half more while
// fortifying elsewhere is not assumed.
int unit_type_defence_against(int attacker_type, int defender_type, int x, int y)
{
  const tile *ptile = map_tile_at(x, y);
  if (unit_type_is_land(defender_type) && !tile_is_land(ptile)) {
    return 0;
  }
  long long defence = unit_type_at(defender_type)->defense * terrain_defence_bonus(ptile);
  defence = flag_defence(defence, attacker_type, defender_type);
  const city *pcity = ptile->city;
  defence = building_defence(defence, pcity, attacker_type);
  // The counterpart of unit_ignores_city_walls for types, put the other way round: it names those
  // that walls stop, and the flag is tested separately below.
  bool meets_walls = unit_type_is_land(attacker_type) || unit_type_is_heli(attacker_type)
                     || (unit_type_is_sea(attacker_type) && sea_attack_meets_walls());
  if (meets_walls && !unit_type_has_flag(attacker_type, F_IGWALL) && pcity
      && city_has_walls_effect(pcity)) {
    defence *= 3;
  }
  if ((ptile->special & S_FORTRESS) && !pcity) {
    // Here the fortress gives the ruleset's percentage, where unit_defence_total doubles outright;
    // the two agree at a bonus of 100.
    defence += defence * terrain_rules.fortress_defense_bonus / 100;
  }
  if (pcity && unit_type_is_land(defender_type)) {
    defence = times_one_and_half(defence);
  }
  return clamp_to_int(defence);
}
