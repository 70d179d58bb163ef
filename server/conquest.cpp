/*
 * Settles what happens when a unit enters a city whose owner it is at war with. city_conquest
 * first lets capital_fall decide on the spaceship and the civil war, then sends the city to
 * city_destroy_by or city_take by its size, and splits the nation last. That order matters: the
 * decision needs the palace and the city list as they were before the fall, and pcity must not be
 * used once the city is destroyed.
 */
#include "conquest.h"

#include "city.h"
#include "citytools.h"
#include "citytransfer.h"
#include "cityturn.h"
#include "events.h"
#include "game.h"
#include "gamelog.h"
#include "nation.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "shared.h"
#include "settlers.h"
#include "spacerace.h"
#include "spaceship.h"
#include "support.h"
#include "unit.h"
#include "unittools.h"

namespace {

// Civil wars need enough cities to split, a free nation for the rebels
// and room for one more player.
constexpr int CIVIL_WAR_OFF_ABOVE = 999;
constexpr int CIVIL_WAR_MAX_PLAYERS = 29;

// Counts the city about to fall, since it runs before the handover: with civilwarsize 10, a victim
// with ten cities including this one can still split. A civilwarsize of 1000 or more switches
// civil wars off, and barbarians are left out of the count against the limit of 29.
bool civil_war_possible(player *victim)
{
  int players = 0;
  for (int i = 0; i < game.nplayers; i++) {
    players += !player_is_barbarian(&game.players[i]);
  }
  return game.civilwarsize <= CIVIL_WAR_OFF_ABOVE
         && city_list_count(&victim->cities) >= game.civilwarsize
         && game.nplayers < game.nations_loaded && players <= CIVIL_WAR_MAX_PLAYERS;
}

// The capital falls: a ship being built or in flight is lost, and the
// dice say whether the nation splits.
bool capital_fall(player *victim)
{
  int state = victim->spaceship.state;
  if (state == SSHIP_STARTED || state == SSHIP_LAUNCHED) {
    spaceship_lost(victim);
  }
  return civil_war_possible(victim) && civil_war_due(victim);
}

void city_destroy_by(player *conqueror, player *victim, city *pcity)
{
  int x = pcity->x;
  int y = pcity->y;
  player_notify_at(conqueror, x, y, E_NOEVENT, "Game: You destroy %s completely.", pcity->name);
  player_notify_at(victim, x, y, E_CITY_LOST, "Game: %s has been destroyed by %s.", pcity->name,
                   conqueror->name);
  gamelog_write(6, "%s (%s) (%i,%i) destroyed by %s", pcity->name,
                get_nation_name(victim->race), x, y, get_nation_name_plural(conqueror->race));
  // The texts above read pcity and the claims go by its square, so city_destroy comes last.
  site_claims_remove_city(x, y);
  city_destroy(pcity);
}

// G x size / 200 plus a random share of up to a twentieth of G, from the
// loser's treasury G.
int city_loot(const player *victim, const city *pcity)
{
  long long gold = victim->economic.gold > 0 ? victim->economic.gold : 0;
  // With 1000 gold and size 8 this gives 40, and the random share adds 0 to 50. The long long
  // keeps the product from overflowing an int.
  long long loot = gold * pcity->size / 200;
  loot += rand_next(static_cast<uint32_t>(gold / 20 + 1));
  return clamp_to_int(loot);
}

void city_take(player *conqueror, player *victim, city *pcity)
{
  int x = pcity->x;
  int y = pcity->y;
  // The size is above 1 on entry, so a citizen is left to rule. The loot below is reckoned from
  // the reduced size.
  pcity->size--;
  city_shrink(pcity);
  int loot = city_loot(victim, pcity);
  conqueror->economic.gold = clamp_to_int(static_cast<long long>(conqueror->economic.gold) + loot);
  victim->economic.gold -= loot;
  player_info_send(victim, victim);
  const char *victim_nation = get_nation_name(victim->race);
  const char *conqueror_plural = get_nation_name_plural(conqueror->race);
  if (pcity->original == conqueror->player_no) {
    player_notify_at(conqueror, x, y, E_NOEVENT,
                     "Game: You have liberated %s!! lootings accumulate to %d gold.",
                     pcity->name, loot);
    player_notify_at(victim, x, y, E_CITY_LOST,
                     "Game: %s liberated %s and looted %d gold from the city.", conqueror->name,
                     pcity->name, loot);
    gamelog_write(10, "%s (%s) (%i,%i) liberated by %s", pcity->name, victim_nation, x, y,
                  conqueror_plural);
  } else {
    player_notify_at(conqueror, x, y, E_NOEVENT,
                     "Game: You conquer %s, your lootings accumulate to %d gold!", pcity->name,
                     loot);
    player_notify_at(victim, x, y, E_CITY_LOST,
                     "Game: %s conquered %s and looted %d gold from the city.", conqueror->name,
                     pcity->name, loot);
    gamelog_write(10, "%s (%s) (%i,%i) conquered by %s", pcity->name, victim_nation, x, y,
                  conqueror_plural);
  }
  get_a_tech(conqueror, victim);
  // Partisans are raised while the city still belongs to the victim; the next call hands it over.
  partisans_create(pcity);
  city_give_to_player(conqueror, victim, pcity, 0, false, true, true);
  player_info_send(conqueror, conqueror);
}

}  // namespace

void city_conquest(unit *punit, city *pcity)
{
  player *conqueror = unit_owner_player(punit);
  player *victim = city_owner_player(pcity);
  if (!players_hostile(conqueror, victim)) {
    return;
  }
  // The && keeps capital_fall, which can cost the victim its ship, from running for a city without
  // the palace.
  bool civil_war = city_has_impr(pcity, B_CAPITAL) && capital_fall(victim);
  if (pcity->size <= 1) {
    city_destroy_by(conqueror, victim, pcity);
  } else {
    city_take(conqueror, victim, pcity);
  }
  if (civil_war) {
    civil_war_split(victim);
  }
}
