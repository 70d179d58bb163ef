// What a diplomat or a spy does to a foreign city or unit once its player
// has chosen the action: embassies, investigations, sabotage, theft of
// advances, incited revolts, poisoned water, bribes and sabotaged units,
// the duels with the defending diplomats, the spy's way home and the
// diplomatic incidents that cost reputation. The unit requests check that
// the action is possible (diplomat_action_possible) before calling these.
// The setting diplchance is the chance, in percent, of every roll.
#pragma once

struct city;
struct player;
struct unit;

// The sabotage targets beside an improvement: the production, and one
// chosen by the saboteur's luck.
constexpr int SABOTAGE_PRODUCTION = -1;
constexpr int SABOTAGE_RANDOM = 68;

// Action 0: the victim's lone unit passes to the player for gold.
void diplomat_bribe(player *pplayer, unit *pdiplomat, unit *victim);
// Action 1; a spy stays, a diplomat is used up.
void diplomat_embassy_action(player *pplayer, unit *pdiplomat, city *pcity);
// Action 2 (at war only): an improvement of 0..67, the production or a
// random target.
void diplomat_sabotage_action(player *pplayer, unit *pdiplomat, city *pcity, int improvement);
// Action 3: an advance, or the number of advances for one at random.
void diplomat_steal_action(player *pplayer, unit *pdiplomat, city *pcity, int tech);
// Action 4: the city revolts and passes to the player for gold.
void diplomat_incite(player *pplayer, unit *pdiplomat, city *pcity);
// Action 5 (a spy at war only): the city loses one size.
void spy_poison_action(player *pplayer, unit *pdiplomat, city *pcity);
// Action 6: the player sees the city and its units as their owner does.
void diplomat_investigate_action(player *pplayer, unit *pdiplomat, city *pcity);
// Action 7 (a spy only): the victim's unit loses half its hit points.
void spy_sabotage_unit_action(player *pplayer, unit *pdiplomat, unit *victim);
// Action 8: the improvements the spy could sabotage in the city.
void spy_sabotage_list_send(player *pplayer, unit *pdiplomat, city *pcity);

// The diplomats standing in the victim's city duel the intruder one after
// the other; 1 when the intruder beat them all, 0 when it died.
int diplomat_pass_defenders(player *pplayer, player *victim, unit *pdiplomat, city *pcity);
// One duel: whether the intruder beats this defender.
bool diplomat_duel_won(const unit *defender);
// After a successful mission: a spy may return to its home city, anybody
// else is used up. pcity: where the mission was, or none.
void diplomat_escape(player *pplayer, unit *pdiplomat, city *pcity);
// The unit spends the step cost towards (x, y), not below 0.
void diplomat_reduce_moves(unit *pdiplomat, int x, int y);
// An action against a player not at war may be a diplomatic incident,
// which costs the actor reputation. The victim is the city's owner, else
// the unit's.
void maybe_cause_incident(int action, player *pplayer, unit *victim_unit, city *victim_city);
