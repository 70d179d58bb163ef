// TEMPORARY: interfaces other helpers are building (warmap, settlers);
// removed before landing.
#pragma once
struct city;
struct player;
struct unit;
constexpr int WARMAP_UNREACHED = 255;
struct warmap_record {
  unsigned char **cost = nullptr;
  unsigned char **seacost = nullptr;
  int xsize = 0;
  int ysize = 0;
};
extern warmap_record warmap;
void warmap_build(city *pcity, unit *punit);
int discount_benefit(int value, int delay);
int boat_nearest_free(player *pplayer, int *x, int *y, int places);
void city_settler_wants(player *pplayer, city *pcity);
