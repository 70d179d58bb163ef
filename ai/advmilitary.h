// The computer players' military advisor: the danger to their cities from
// other players' units and productions, how well the garrison defends,
// the wants of the defensive buildings, and what a city should build for
// war.
#pragma once

#include "city.h"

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
// danger.
void advisor_military_build_choice(player *pplayer, city *pcity, build_choice *choice);
// The best defender the city can build within the shield limit, of the
// move type (0: land or sea); 0 when none.
int best_defender_type(const city *pcity, int shield_limit, int move_type);
