// Small measures of how strong a unit type or a unit is, shared by the
// military advisor, the unit management, the rates and the server's danger
// test of a unit's square. Divisions truncate; every value is worked out
// in 64 bits and clamped into an int, since ruleset strengths have no
// upper bound.
#pragma once

struct unit;

// defend 1: hit points x firepower (not for a sea type) x 3 x defence,
// half as much again for Pikemen and again for a land type. defend 0: hit
// points x firepower x move rate x attack, three times for IgTer; 0 when
// the type defends better than it attacks.
int unit_type_rating(int type, int defend);
int unit_type_attack_rating(int type);
// attack x firepower x (15 x hit points when veteran, else 10 x hit
// points) / 30.
int unit_attack_rating_basic(const unit *punit);
// (defence x (15 x hit points when veteran, else 10 x hit points) / 30),
// squared.
int unit_defense_rating_basic(const unit *punit);
// 1 for a type that may fight on land: none of NonMil, Missile and
// No_Land_Attack, and a transport capacity of at most 7.
int unit_type_is_combat_candidate(int type);
