// Units in cities that attack enemies near them on their own: a city's
// option bits 0..3 (land, sea, helicopter, air) name the kinds of enemy
// its idle military units under automatic control go for; they attack the
// most attractive one in reach and come back.
#pragma once

struct city;
struct player;
struct unit;

// Once a turn, after the computer players have moved; timed.
void auto_attack_all_players();
void auto_attack_player(player *pplayer);
void auto_attack_city_units(player *pplayer, city *pcity);
void auto_attack_with_unit(player *pplayer, city *pcity, unit *punit);
// How far the unit looks for enemies, in squares each way: its moves
// left, halved unless it attacks once a turn, 3 at least.
int auto_attack_reach(const unit *punit);
// The enemy to attack, or none. An enemy far stronger than the unit takes
// it out of automatic control instead.
unit *auto_attack_choose_target(player *pplayer, city *pcity, unit *punit);
