// City tools of the server: queries the city turn, the requests and the
// units share, with the removal of a city and the city information sent
// to the players.
#pragma once

struct city;
struct player;

// To dest, or to its owner and everybody who sees it when dest is null.
void city_info_send(player *dest, city *pcity);
void city_destroy(city *pcity);
// Moves the units of the old city to the new one (none: they are lost).
void city_units_transfer(player *taker, player *giver, city *new_city, city *old_city,
                         int kill_outside, bool verbose);

city *player_nearest_city(player *pplayer, int x, int y, bool coastal_only,
                          const city *excluded);
bool city_makes_veteran_land_units(const city *pcity);
bool city_makes_veteran(const city *pcity, int type);

// Refreshes every city of the player and sends each to it.
void player_cities_recompute(player *pplayer);
// The cities that pplayer (every player when null) remembers.
void known_cities_send(player *pplayer);
