// Saved games: one section file holding the game's settings, its options
// words, the random state, the destroyed wonders, the players
// (savegame_player) and the map (savegame_map). A game in any state but the
// pregame of a new game is written whole and reloads as a running game; a
// new game's pregame save holds its settings and reloads as a new game.
#pragma once

struct sectionfile;

constexpr int SAVEGAME_VERSION = 11104;

// Fills an empty section file with the whole game.
void savegame_write_game(sectionfile *file);
// Rebuilds the game from a file read with duplicate entries refused. The
// caller reports the entries nothing read and releases the file.
void savegame_read_game(sectionfile *file);
// The load at start-up: the file read strictly, the game rebuilt, unread
// entries reported, the file released; a loaded running game's id counter
// moves past the ids in use. False when the file cannot be read.
bool savegame_load(const char *filename);

// A running game's rulesets are loaded while it is read: rulesets_read_all.
// Tests and fuzz drivers whose process holds the rulesets already set their
// own step here.
extern void (*savegame_rulesets_load)();
