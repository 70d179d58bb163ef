// Barbarians: computer players of the barbarian nation (the last nation
// loaded) that rise from huts and are summoned each turn near the players'
// cities, on land (native unrest) or from the sea (raiders). There are at
// most two, one of each kind; each is made on first need and revived when
// it has died.
#pragma once

struct player;
struct unit;

enum barbarian_kind {
  LAND_BARBARIAN = 1,
  SEA_BARBARIAN = 2,
};

// What a hut's barbarians did with its visitors.
enum hut_barbarian_outcome {
  HUT_VISITORS_KILLED = 0,      // the units on the hut square died
  HUT_BARBARIANS_UNLEASHED = 1, // the visitors live; barbarians roam
  HUT_NO_BARBARIANS = 2,        // no barbarian player could be made: nothing happened
};

// Once a turn, after the players' input.
void barbarians_summon_turn();
// One attempt at an uprising near a random square.
void barbarians_maybe_summon();
// Barbarians rise from the hut at (x, y) that the unit entered; a
// hut_barbarian_outcome.
int hut_release_barbarians(unit *punit, int x, int y);

// The land (land set) or sea barbarian player, made or revived, with 100
// gold more; none when every player slot is taken.
player *barbarian_player_get(bool land);
bool player_is_land_barbarian(const player *pplayer);
bool player_is_sea_barbarian(const player *pplayer);

// A random neighbour of (x, y); from the top and bottom rows only the
// neighbours on the map are drawn.
void barbarian_random_adjacent_tile(int x, int y, int *nx, int *ny);
// On the map, land (or ocean), and without units not allied with the
// player.
bool barbarian_land_spot_free(int x, int y, const player *pplayer);
bool barbarian_sea_spot_free(int x, int y, const player *pplayer);
// Some land in the 9 x 9 square around (x, y).
bool barbarian_land_near(int x, int y);
// The first square without units among (x, y) and its eight neighbours
// (rows clipped to the map); false when all hold units.
bool barbarian_find_empty_adjacent(int x, int y, int *ex, int *ey);
