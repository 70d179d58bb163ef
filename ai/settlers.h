// The automatic settlers of every player: the city-site claim map, the
// settlers' pass of each turn, the square-value caches of the cities, and
// the square tests that the hut outcomes share with the settlers.
#pragma once

struct city;
struct player;
struct unit;

constexpr int SITE_CLAIM_MAP_XSIZE = 200;
constexpr int SITE_CLAIM_MAP_YSIZE = 100;

// One value per square, indexed [x][y]: below 0, minus the number of cities
// whose work area covers the square; above 0, a settler's claim (the cached
// value of a city there); 0, free. Squares of a map larger than the table
// are never claimed.
extern int site_claim_map[SITE_CLAIM_MAP_XSIZE][SITE_CLAIM_MAP_YSIZE];

// Clears the map and claims the 21 work squares of every city.
void site_claims_init();
// The squares around a city founded or lost at (x, y).
void site_claims_add_city(int x, int y);
void site_claims_remove_city(int x, int y);

void city_square_values_cache(city *pcity);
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
// The square claims of the settlers at work, and where enemies reach.
void settler_claims_mark_all();
void enemy_reach_build();
// The work, or the city site, an idle automatic settler goes for.
void settler_choose_work(player *pplayer, unit *punit);

// 1 when a city stands in the 5 x 5 square around (x, y) without its
// corners.
int city_within_radius_2(int x, int y);
// 1 when nomads from a hut may found a city at (x, y).
int hut_nomads_site_ok(int x, int y);
// The first ground unit on the unit's square other than itself, or null.
unit *other_ground_unit_on_tile(const unit *punit);
