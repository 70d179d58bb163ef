// Where the computer players found their cities: the claim map of the
// work areas of cities standing and planned, with the cached value of
// founding a city on each free square; the value itself, a simulated
// city growing on the site; the founding by a settler that has arrived;
// each city's wants of settlers and founders; and the square tests that
// the hut outcomes share with the settlers.
#pragma once

#include <vector>

struct city;
struct player;
struct unit;

// One value per square of the map: below 0, minus the number of cities
// (standing or a settler's target) whose work area covers the square; 0,
// free with no value known; above 0, the cached value of a city there.
struct site_claim_table {
  std::vector<int> values; // [x * ysize + y]
  int xsize = 0;
  int ysize = 0;
};
extern site_claim_table minimap;

// The table sized to the map; a new size starts with every square free.
void minimap_fit();
// The square's value; 0 for a square the table does not cover.
int minimap_value(int x, int y);

// Clears the map and claims the 21 work squares of every city.
void site_claims_init();
// The squares around a city founded or planned at (x, y), and around one
// lost or given up.
void site_claims_add_city(int x, int y);
void site_claims_remove_city(int x, int y);

// The value of founding a city at (x, y), or of joining the city there;
// 0 for a site no city should take.
int city_site_value(player *pplayer, int x, int y);
// How often a new site's value was asked for and how often the claim map
// held the answer, for the benchmarks' hit rate.
struct site_value_counts {
  long long asked;
  long long cached;
};
extern site_value_counts site_value_stats;

// The unit founds a city where it stands, through the server's request;
// 1 when a city stands there afterwards.
int settler_found_city(player *pplayer, unit *punit);
// The player's next city name; "city0", "city1", ... counted across all
// players when the nation has no name left to suggest.
const char *settler_city_name(player *pplayer);
// The city's ai.settler_want and ai.founder_want, from a settler that
// the city could build now, rated where it stands.
void city_settler_wants(player *pplayer, city *pcity);

// 1 when a city stands in the 5 x 5 square around (x, y) without its
// corners and without its centre.
int city_near_square(int x, int y);
// 1 when a city stands in the 5 x 5 square around (x, y) without its
// corners.
int city_within_radius_2(int x, int y);
// 1 when nomads from a hut may found a city at (x, y).
int hut_nomads_site_ok(int x, int y);
