// Saved games.
#pragma once

struct sectionfile;

// Reads a saved game into the game model; false when the file cannot be
// read as a section file.
bool savegame_load(const char *filename);
// The game, map and player sections of the running game.
void savegame_write_game(sectionfile *file);
