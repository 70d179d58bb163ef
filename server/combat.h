// Combat: attack and defence strength with every multiplier, the choice of
// defender and attacker on a square, whether a unit may attack, the rounds
// of a fight, promotion, the loss of one unit or a whole stack, the whole
// attack with its messages and packet, and nuclear attacks with their
// interception. The type-only estimates serve the computer players.
#pragma once

struct city;
struct player;
struct unit;

// Strengths in tenths of a point.
int unit_attack_strength(const unit *punit);
int unit_attack_power(const unit *attacker, const unit *defender);
// A unit of a type the rules do not hold is an internal fault: fatal.
int unit_defence_strength(const unit *punit);
// The defence strength with the multipliers against this attacker.
int unit_defence_total(const unit *attacker, const unit *defender);
// (total defence x hit points) squared per shield of build cost.
long long unit_defence_rating(const unit *defender, const unit *attacker);
long long unit_attack_rating(const unit *punit);

// The best defender on (x, y) against the attacker among the units not
// allied with the player; none when no such unit may defend there.
unit *tile_best_defender(player *pplayer, const unit *attacker, int x, int y);
// The best attacker on (x, y); none when a unit allied with the player
// stands there.
unit *tile_best_attacker(player *pplayer, const unit *defender, int x, int y);
bool unit_can_attack_unit(const unit *attacker, const unit *defender, int x, int y);
// unit_can_attack_unit against the square's best defender; false without
// one.
bool unit_can_attack_tile(const unit *attacker, int x, int y);

// A survivor that is not yet a veteran may become one.
void unit_maybe_veteran(unit *punit);
// The rounds of one fight: both units' hit points and the winner's veteran
// state change.
void combat_resolve(unit *attacker, unit *defender);
// The loser dies, alone or with its whole stack.
void kill_unit(unit *winner, unit *loser);
// The whole attack on the defender's square, whose best defender the
// defender is. A nuclear unit given as its own defender detonates where it
// stands. An attack between players that may not fight is an internal
// fault: fatal.
void unit_attack_resolve(player *pplayer, unit *attacker, unit *defender);

// The first city of another player with missile defence in the 5 x 5
// square around (x, y), or none.
city *sdi_city_near(const player *pplayer, int x, int y);
// The blast on the 3 x 3 square around (x, y).
void nuke_explode(int x, int y);
void nuke_tile_effect(int x, int y);

// Estimates for the computer players, in tenths, without veterans and
// fortification.
int unit_type_terrain_defence(int type, int x, int y);
int unit_type_defence_against(int attacker_type, int defender_type, int x, int y);

// What the city on the unit's square holds against attackers.
bool unit_in_walled_city(const unit *punit);
bool unit_on_fortress(const unit *punit);
bool unit_city_sea_defence(const unit *punit);
bool unit_city_air_defence(const unit *punit);
bool unit_city_missile_defence(const unit *punit);
bool unit_ignores_city_walls(const unit *punit);
