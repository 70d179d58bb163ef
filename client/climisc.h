// Upkeep of the client's copy of the game: removing units, cities and
// players with the redraws that follow, dropping the whole model, the
// client's own numbering of continents, the units of investigated cities,
// changing the production of many cities at once, and small texts and
// picture indices for the info panel.
#pragma once

#include "astring.h"
#include "genlist.h"
#include "packets_world.h"

struct city;
struct clause;
struct player;

// On the client a tile's known field holds what the client knows of it,
// tile_known_state (packets_world.h), not the server's per-player bits.

constexpr int MAX_NUM_CONT = 32767;

// Continent numbers run from 1; ocean and unknown tiles keep 0.
extern int max_cont_used;
// Numbers freed by merges, taken back last in, first out.
extern dyn_array recycled_continents;

void client_remove_unit(int id);
void client_remove_city(city *pcity);
void client_remove_player(int player_no);
// Every unit and city of every slot, the players' connection records and
// then the players themselves (state 1).
void client_game_drop_all();
// Every unit and city, before the map is made anew.
void client_map_drop_contents();

void client_continent_assign(int x, int y);
void client_continent_renumber(int x, int y, int new_number);
void client_continents_reset();
// Numbers every known land tile afresh, row by row from the top.
void client_continents_renumber_all();

// The units of a foreign city as its last investigation showed them:
// use 1 the units it supports, use 2 those inside. Records copied from the
// packets, in no index, tile or player list; created on first use.
genlist *city_investigated_units(const city *pcity, int use);
// Frees both lists' units and the lists (the city dialog when it closes,
// and the city's removal).
void city_investigated_units_free(const city *pcity);

// Production ids: improvements below 68, unit types plus 68.
void client_change_all(int from, int to);

// What the city can build now, in the order of the change lists: the
// improvements, then the unit types, each with its production id and its
// row "%s (%d) %d turns" of name, cost and turns ("%s (XX)" for the
// improvement that turns shields into gold). The text lasts until the
// next visit.
using change_target_visitor = void (*)(int production, const char *text, void *data);
void city_change_targets_visit(city *pcity, change_target_visitor visit, void *data);

void format_duration(char *buffer, int size, int seconds);
// A treaty clause as the meeting dialog lists it.
void clause_text(char *buffer, int size, const clause *pclause);

// Whether a server notice may open a dialog: not while the own player is
// under computer control, unless ai_popup_windows asks for them.
bool client_popups_allowed();

// Whether a message's position names a tile: the server sends (0, 0) for
// an event on a tile the player does not know, and a position off the
// map (255) for an event without one.
bool message_tile_known(int x, int y);

int research_sprite_index();
int warming_sprite_index();
int cooling_sprite_index();
