// Reports that players ask for: pages about the world and its cities.
#pragma once

struct player;

void wonders_report(player *pplayer);
void top_cities_report(player *pplayer);
void demographics_report(player *pplayer);
