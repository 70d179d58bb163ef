// Combat: the defender of a square, whether a unit may attack, and the
// whole attack.
#pragma once

struct player;
struct unit;

// The best defender on (x, y) against the attacker among the units not
// allied with the player; none when no such unit may defend there.
unit *tile_best_defender(player *pplayer, unit *attacker, int x, int y);
bool unit_can_attack_unit(const unit *attacker, const unit *defender, int x, int y);
// unit_can_attack_unit against the square's best defender.
bool unit_can_attack_tile(unit *attacker, int x, int y);
// The attack of the defender's square; the defender is its best defender.
void unit_attack_resolve(player *pplayer, unit *attacker, unit *defender);
