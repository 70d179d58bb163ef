// City tools of the server: queries the city turn, the requests and the
// units share, with the removal of a city and the city information sent
// to the players.
#pragma once

struct city;
struct city_info_packet;
struct player;

// To dest, or to its owner and everybody who sees it when dest is null.
void city_info_send(player *dest, city *pcity);
// The city on the square: its owner gets the full record, any other
// player the city as it remembers it; a player that sees the square gets
// its memory renewed first.
void city_info_send_at(player *dest, int x, int y);
// The full record; investigated marks the answer to a diplomat.
void city_info_pack(const city *pcity, city_info_packet *packet, bool investigated);
// The record as the player remembers the city on the square.
void city_copy_pack(player *pplayer, int x, int y, city_info_packet *packet);
void update_player_city_copy(player *pplayer, const city *pcity);
// Forgets the remembered city on the square unless it is the city that
// stands there now; the player is told to forget it.
void remove_player_city_copy(player *pplayer, int x, int y);
// Every city the player (each player when null) remembers.
void known_cities_send(player *dest);
// A new city of the player on (x, y), named as given (callers check the
// name; 31 characters are kept), arranged, refreshed and sent to everybody
// who sees it. The player's first city becomes its capital.
city *city_found_new(player *pplayer, int x, int y, const char *name);
// The city and what depends on it go: its supported units (those standing
// in another city of their owner live on there), its trade routes, its
// owner's vision of its area and the copies of those who see it.
void city_destroy(city *pcity);
// The other cities within 4 columns and rows re-check their squares and
// go to their owners.
void nearby_cities_recompute(const city *pcity);
// Each city takes the other into its first free route slot (a city with
// four routes takes none); the one-time revenue of the route.
int trade_route_open(city *a, city *b);
// Either city may be gone.
void trade_route_close(int a_id, int b_id);
// A name that no city of any player bears: the first free one of the
// nation's list, else of the general list from a random start, else
// "city N". Never empty; valid until the next call.
const char *city_name_suggest(player *pplayer);
int city_specialist_count(const city *pcity);
// The city that holds the wonder, or none.
city *wonder_holder_city(int id);
city *player_nearest_city(player *pplayer, int x, int y, bool coastal_only,
                          const city *excluded);
bool city_makes_veteran_land_units(const city *pcity);
// Below the aqueduct or sewer size, or with the building it needs (also
// one bought this turn, there by the next).
bool city_may_grow(const city *pcity);
// The city has the improvement and it is not a wonder.
bool city_may_sell_impr(const city *pcity, int id);
// The wonder another city of the owner on the same continent builds (the
// first in the owner's list), or 0.
int city_other_wonder_in_progress(const city *pcity);
// Another city of the owner builds the improvement.
bool player_builds_wonder_elsewhere(const city *pcity, int id);
// Shields still needed for the current production.
int city_production_remaining(const city *pcity);
bool city_makes_veteran(const city *pcity, int type);

// Refreshes every city of the player and sends each to it.
void player_cities_recompute(player *pplayer);
