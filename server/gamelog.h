// The game log: game events for later study of a game, each with a level;
// only events at or below the threshold go into the file named at start-up.
#pragma once

#include "log.h"

// The file name is kept, not copied; none (null) means no game log. The
// threshold goes back to 20.
// Events above this level are not written; the gamelog setting.
extern int gamelog_level;

void gamelog_setup(const char *filename);
void gamelog_set_threshold(int level);
// While held, events gather in memory and go to the file in one write at
// the release: the end of a turn writes many events, and a file opened for
// each would cost a large share of the turn.
void gamelog_hold();
void gamelog_release();
// One event line: level 3 texts that do not begin with '(' are map rows
// written bare, level 19 is the ranking line, every other event is
// prefixed with the year.
void gamelog_write(int level, const char *format, ...) QEL_PRINTF(2, 3);
// The map at game start, and the players' ranking at each autosave.
void gamelog_map();
void gamelog_ranking();
