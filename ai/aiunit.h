// The computer players' handling of single units: exploring, the nearest
// city, and the plain attack and defence ratings the danger tests use.
#pragma once

struct city;
struct player;
struct unit;

// Non-zero while the unit may go on exploring. The unit may die on the way:
// callers look it up again by id.
int unit_explore_step(player *pplayer, unit *punit);

// The city of any player nearest to (x, y) in steps, closer than
// max(map.ysize, map.xsize / 2). Only cities on the continent of (x, y)
// unless everywhere is set or (x, y) has no continent; with a player, only
// cities on squares it knows, and none of its own when exclude is set. The
// first found wins a tie (players in number order, cities in list order).
city *nearest_city_find(player *pplayer, int x, int y, int everywhere, int exclude);

// attack x firepower x hit points x (15 veteran, else 10) / 30.
int unit_attack_rating_basic(const unit *punit);
// (defence x hit points x (15 veteran, else 10) / 30), squared.
int unit_defense_rating_basic(const unit *punit);
