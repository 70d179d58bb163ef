// Saved games.
#pragma once

// Reads a saved game into the game model; false when the file cannot be
// read as a section file.
bool savegame_load(const char *filename);
