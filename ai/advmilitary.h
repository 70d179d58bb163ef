// The computer players' military advisor: the danger to their cities from
// other players' units and productions, how well the garrison defends,
// the wants of the defensive buildings, and what a city should build for
// war.
#pragma once

#include "city.h"

struct government;
struct player;
struct unit;

// Fills the city's danger fields (city_danger, ai.diplomat_threat,
// ai.urgency, ai.grave_danger, ai.wall_value) from every unit of another
// player and every unit another player's city finishes this turn, and the
// wants of walls, coastal defence, SAM battery and SDI defence that
// already had a positive want. Returns ai.urgency.
int city_danger_assess(city *pcity);
// city_danger_assess for every city of the player.
void player_danger_assess(player *pplayer);
// How hard the unit hits the city: 0 for a unit that cannot attack it.
int enemy_unit_strength_vs_city(const city *pcity, const unit *punit);
// How far the unit is from the city, in thirds of a move (at least 3), by
// the warmaps built from the city; a land unit with a boat of its owner
// (boat_id) boat_distance away may come by sea at the boat factor.
int unit_turns_to_city(const city *pcity, const unit *punit, int move_rate, int boat_id,
                       int boat_distance, int boat_factor);

// The garrison: the square of the summed defence (walls weighed in by
// ai.wall_value), and the sum of each defender's squared defence (walls
// left out with ignore_walls set); one defender's term of that sum.
int assess_defense_quadratic(const city *pcity);
int city_defense_sum(const city *pcity, int ignore_walls);
int unit_defense_against(const city *pcity, const unit *punit, int ignore_walls);
int city_defense_total(const city *pcity);

// The advisor's proposal for the city's production, after assessing its
// danger: a diplomat against diplomats, a defensive building, a defender,
// or an attacker for the best target within reach.
void advisor_military_build_choice(player *pplayer, city *pcity, build_choice *choice);
// The defender the city should build against the want w, into the choice;
// the better defenders still to be researched raise their advances' wants.
void defender_build_want(player *pplayer, city *pcity, int w, build_choice *choice);
// The attack desire of the real or virtual unit (id 0, on the city's
// square) against its best target, into the choice when it beats it.
void attack_plan_with_unit(player *pplayer, city *pcity, unit *punit, build_choice *choice);

// How a boat would carry a land attacker: none, or where it stands and
// how many squares a turn it makes (12, 6 for slow boats).
struct attack_boat {
  bool available = false;
  int x = 0;
  int y = 0;
  int factor = 6;
  int land_cost = 0; // the attacker's land cost to the boat
  int cost = 0;      // 40 when the attacker needs a boat it does not have
};
// The turns the attacker type needs from (ox, oy) to (x, y) by the warmap
// last built (land costs from the attacker, sea costs from its boat or
// city), by boat when by_boat is set.
int attack_travel_turns(int type, int ox, int oy, int x, int y, const attack_boat &boat,
                        bool by_boat);
// Compares every unit type the city could build or research for one
// attack on (tx, ty) against a defender of the type: the best buildable
// one and its desire in *best_type, *best_want; the ones to be researched
// raise their advances' wants.
void attacker_build_want(player *pplayer, city *pcity, int benefit, int defender_type,
                         int defender_veteran, int tx, int ty, int belligerent,
                         int *best_want, int *best_type, const attack_boat &boat);

// The warmap of the city (both tables), unless it holds it already: the
// virtual units at the city search on it.
void city_warmap_ensure(city *pcity);
// The sea table from the boat, for a land unit's travel by boat; the
// tables are then no single origin's.
void warmap_sea_from_boat(unit *boat);

// The best defender the city can build within the shield limit, of the
// move type (0: land or sea); 0 when none.
int best_defender_type(const city *pcity, int shield_limit, int move_type);
// best_defender_type within the stock and 40 shields more, of the move
// type; of any move type.
int defender_type_versus(const city *pcity, int move_type);
int defender_type_best(const city *pcity);
// The buildable land (sea) type that attacks best; U_LAST when none.
int attacker_type_land(const city *pcity);
int attacker_type_sea(const city *pcity);
// The buildable land or sea type that defends best at the city against
// the type; U_LAST when none.
int attacker_type_vs_unit(const city *pcity, int type);
// 1 when a land unit in the city is a defender of a type the city can
// build and worth a field unit beside it.
int city_modern_defender(const city *pcity);
// 1 when a city of the player within the sea cost (warmap last built) has
// or finishes a port, or builds a warship before knowing ports.
int port_city_near(player *pplayer, int sea_distance);
// The unhappiness the city's units cause under the government.
int city_military_unhappiness(const city *pcity, const government *gov);

// The terms of one attack's desire.
struct attack_terms {
  int attacker_type = 0;
  long long power = 0;         // the attacker's attack power / 30
  long long benefit = 0;       // what the kill is worth in shields
  long long vulnerability = 0; // the defender's squared defence power / 30
  int defenders = 1;           // units on the target square, plus 1
  int turns = 0;               // to reach it
  int belligerence = 0;        // military unhappiness at the attacker's home
  bool walls_count = false;    // a virtual attacker (or a type) that meets walls
  bool needs_boat = false;     // a land attacker without the boat it needs
  long long research_cost = 0; // taken off before discounting
};
// The desire of the attack on the target (a city, or none for a unit):
// its gain against the loss, discounted over the turns and per shield of
// the attacker. 0 when nothing is to be gained. Worked in 64 bits (128 for
// products) and clamped into an int.
int attack_desire(const player *pplayer, const city *target, const attack_terms &terms);
// The defender's squared defence power per 30 against an attack.
long long attack_vulnerability(long long defence, int hp, int firepower, bool veteran);
// The attacker type's share of its cost that goes into attacking: 2 x cost
// x attack / (attack + defence); 0 for a type with neither.
long long attack_type_cost(int type);
