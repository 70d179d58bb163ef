// The game log: game events for later study of a game.
#pragma once

#include "log.h"

// Events above this level are not written; the gamelog setting.
extern int gamelog_level;

void gamelog_setup(const char *filename);
void gamelog_set_threshold(int level);
void gamelog_write(int level, const char *text);
// gamelog_write of a formatted text.
void gamelog_printf(int level, const char *format, ...) QEL_PRINTF(2, 3);
// The map at game start, and the players' ranking at each autosave.
void gamelog_map();
void gamelog_ranking();
