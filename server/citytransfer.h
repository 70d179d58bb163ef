// A city changing hands: by conquest, by treaty, by a diplomat's
// incitement or in a civil war. The taker gets a copy of the city under a
// new id, the units that belong to the city pass or are lost, the old
// record goes the way of every removed city, and everybody is told. A
// civil war splits a nation whose capital has fallen: a new computer
// player takes about half of its cities.
#pragma once

struct city;
struct player;

// The city passes from giver to taker; the new city, or none when the city
// is missing, the taker is the giver, the giver is missing or the city is
// not the giver's. kill_outside: the distance within which the city's
// units outside cities survive (-1 all of them, 0 none); verbose: the
// giver hears of each unit; resolve_stacks: the squares of the city's
// units are cleared of units that may no longer stand together; raze:
// buildings may be destroyed.
city *city_give_to_player(player *taker, player *giver, city *pcity, int kill_outside,
                          bool verbose, bool resolve_stacks, bool raze);
// The units of the old city that is about to go: those of the giver in it
// and those it supports pass to the new city (none: they are lost), to the
// city they stand in, or, outside cities, within kill_outside of it.
void city_units_transfer(player *taker, player *giver, city *new_city, city *old_city,
                         int kill_outside, bool verbose);
// Every worked square names the city as its worker again.
void city_relink_worked_tiles(city *pcity);
// Each route is opened again where a route is still allowed; the revenue
// is dropped.
void city_reestablish_trade_routes(city *pcity);

// Whether the nation whose capital fell splits: the dice against the
// government's chance, raised by cities in disorder and lowered by
// celebrating ones.
int civil_war_due(player *pplayer);
// Rebels take about half of the player's cities, never the capital.
// Nothing happens when no playable nation or player slot is free.
void civil_war_split(player *pplayer);
// The rebel leader in the next slot, with half the gold, the advances and
// the whole map of the player, which falls into anarchy; none when no
// playable nation or slot is free.
player *civil_war_player_create(player *pplayer);
