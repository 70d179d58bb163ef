#include "savegame.h"

// Placeholder until saved games are built: no file can be loaded yet.
bool savegame_load(const char *)
{
  return false;
}
