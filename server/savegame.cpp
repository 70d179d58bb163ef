#include "savegame.h"

// Placeholder until saved games are built: no file can be loaded yet.
bool savegame_load(const char *)
{
  return false;
}

// Placeholder until saved games are built: a save holds no sections yet.
void savegame_write_game(sectionfile *)
{
}
