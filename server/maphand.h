// What players know of the map: their private maps, vision, the fog of war
// and sending the map to them.
#pragma once

struct player;

// To dest, or to everybody who knows the square when dest is null.
void tile_info_send(player *dest, int x, int y);

void player_map_create(player *pplayer);
// To pplayer, or to every player when null.
void map_info_send(player *pplayer);
void known_tiles_send(player *pplayer);
// The square of radius r around (x, y) becomes known to the player, with
// its cities, but not seen.
void vision_show_area(player *pplayer, int x, int y, int r);
// Every square of the map becomes known to the player, with its cities.
void known_city_copies_send(player *pplayer);

// A changed fog-of-war setting for every player: with the fog on, every
// seen count loses the one that fog off added, and the other way round.
void fog_turn_on();
void fog_turn_off();
void player_fog_turn_on(player *pplayer);
void player_fog_turn_off(player *pplayer);
