// The player sections of a saved game, "player%d" each: the player record
// with its worklists, research, diplomatic states and spaceship, its cities
// and units, and with fog of war its private map and the cities it
// remembers.
#pragma once

struct player;
struct sectionfile;

void savegame_write_player(player *pplayer, int player_no, sectionfile *sf);
// The player with its cities and units, after the map.
void savegame_read_player(player *pplayer, int player_no, sectionfile *sf);
// Every player's private map, once every player is read.
void savegame_read_player_maps(sectionfile *sf);
