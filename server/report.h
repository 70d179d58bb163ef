// Reports as pages: the historian's rankings of the nations, sent to all,
// and the three that a player asks for (the wonders of the world, the five
// greatest cities, its own demographics). All read the score records that
// the turn's end fills.
#pragma once

#include <string>

struct city;
struct player;

constexpr int HISTORIAN_KINDS = 5;

// The word of a rank position 0..31 ("Magnificent" first).
const char *rank_word(int position);

// Kind 0 richest, 1 most advanced, 2 most militarized, 3 happiest,
// 4 largest; the page goes to every player.
void historian_report(int kind);
void wonders_report(player *pplayer);
void top_cities_report(player *pplayer);
void demographics_report(player *pplayer);

int city_wonder_count(const city *pcity);

// A value and its unit as one text.
std::string demography_join_text(const char *value, const char *unit);
// A rank as "(1st)", "(2nd)", "(3rd)", "(4th)" and so on; with
// parentheses false the same without them.
std::string demography_row_text(int rank, bool parentheses);
