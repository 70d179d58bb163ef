// The automatic settlers of every player: the settlers' pass of each turn;
// the choice of terrain work or a city site by gains discounted over the
// turns it takes to get there and do it; the cities' caches of what each
// change of a square would be worth; the claims that keep settlers apart
// and the enemies' reach that keeps them out of danger; and the small
// movement helpers the computer players share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "citysite.h"

struct city;
struct player;
struct unit;

// The work kind that stands for founding a city (the activities name the
// others).
constexpr int SETTLER_WORK_CITY = 13;

// Bit p of a square: no unit of another player can reach the square this
// turn, so it is safe for player p.
struct enemy_reach_table {
  std::vector<uint32_t> bits; // [y * xsize + x]
  int xsize = 0;
  int ysize = 0;
};
extern enemy_reach_table enemy_reach;
// The square's bits; every bit for a square the table does not cover.
uint32_t enemy_reach_value(int x, int y);

// Once a turn, after the barbarians: the claims and the enemies' reach
// are marked afresh, then every player's automatic settlers work, human
// players' included.
void settlers_turn();
// One player's part of the pass: its cities' caches, its warmth, and work
// for each automatic settler that is idle or may choose again.
void settlers_run_player(player *pplayer);
// The unit is under automatic control; a unit without a task becomes an
// automatic settler.
void settler_set_auto_mode(player *pplayer, unit *punit);

// The square claims of the settlers at work: squares where others' units
// stand, the targets of settlers walking, the squares of settlers working.
void settler_claims_mark_all();
void settler_claims_mark_player(player *pplayer);
// Nonzero when the square is taken for the settler: claimed for its
// owner, or, on its own square and its goto target, held by a unit of
// another player or by another settler.
int square_taken_by_settler(const unit *punit, const player *pplayer, int x, int y);

void enemy_reach_build();
void enemy_reach_mark_player(player *pplayer);
// The squares within the radius of (x, y) become unsafe for every player
// but the one given; coast_only leaves squares away from the ocean alone.
void enemy_reach_mark_area(int x, int y, int player_no, int radius, bool coast_only);

// A value received after the delay in turns, at 23/24 a turn, rounded.
int discount_benefit(int value, int delay);

// The best candidate of a work choice so far.
struct settler_best {
  int value = 0;
  int old_value = 9999;
  int kind = 0;
  int x = -1;
  int y = -1;
};
// Offers one candidate: the work kind on (x, y), a square worth old_value
// now and new_value after the work (extra: what the work adds besides the
// square, -1 when nothing), worked by its city or not, done after the
// delay.
void settler_gain_compare(const player *pplayer, int kind, int extra, int new_value,
                          int old_value, bool in_use, int delay, settler_best *best, int x,
                          int y);

// Refills the city's seven caches of square values.
void city_square_values_cache(city *pcity);
// What city-map square (cx, cy) would be worth to the city after one
// change, -1 when the change cannot be made there. worst is the lowest
// value among the city's workable squares.
int square_value_cleaned_pollution(const city *pcity, const player *pplayer, int cx, int cy,
                                   int worst);
int square_value_cleaned_fallout(const city *pcity, const player *pplayer, int cx, int cy,
                                 int worst);
int square_value_mined(const city *pcity, const player *pplayer, int cx, int cy);
int square_value_irrigated(const city *pcity, const player *pplayer, int cx, int cy);
int square_value_transformed(const city *pcity, const player *pplayer, int cx, int cy);
int square_value_road(const city *pcity, const player *pplayer, int cx, int cy);
int square_value_railroad(const city *pcity, const player *pplayer, int cx, int cy);
// Water for irrigation on (x, y): ocean, the river terrain, irrigation or
// a river; a human player counts only the squares it knows.
bool square_has_water_access(const player *pplayer, int x, int y);
// 0..8: how many ways a Road or Railroad (special) on (x, y) would join
// the roads around it.
int road_network_bonus(int x, int y, int special);

// The work, or the city site, an idle automatic settler goes for; 0 for
// a real unit. A virtual unit (id 0, on a city's square) only rates: the
// best want, negated when the best site needs a boat.
int settler_choose_work(player *pplayer, unit *punit);

// Sends the unit towards (x, y) at once; the unit may die on the way.
// Always 1.
int set_unit_goto(player *pplayer, unit *punit, int x, int y);
// The player's boat for land units nearest on the warmap last built, and
// where it stands; a boat not on the origin needs `places` free places.
// Its id, or 0 when there is none.
int boat_nearest_free(player *pplayer, int *x, int *y, int places);
// boat_nearest_free among the given boats for land units of the player,
// in their list order.
int boat_nearest_free_among(player *pplayer, const unit *const *boats, size_t count, int *x,
                            int *y, int places);
// The first ground unit on the unit's square other than itself, or null.
unit *other_ground_unit_on_tile(const unit *punit);
