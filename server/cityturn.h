// The city turn: each city's production, growth, upkeep and the rest at
// the end of its owner's turn, and the growth advice.
#pragma once

struct player;

// At the start of each turn: what every city builds and its stock.
void player_cities_remember_production(player *pplayer);
// The city turn of every city of the player.
void player_cities_end_turn(player *pplayer);
// Every player's cities when pplayer is null.
void player_cities_growth_advice(player *pplayer);
