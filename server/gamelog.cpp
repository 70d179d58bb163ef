#include "gamelog.h"

#include <cstdarg>

#include "support.h"

int gamelog_level = 20;

// Placeholder until the game log is built: only the threshold is kept.
void gamelog_setup(const char *)
{
  gamelog_level = 20;
}

void gamelog_set_threshold(int level)
{
  gamelog_level = level;
}

// Placeholders until the game log is built.

void gamelog_write(int, const char *)
{
}

void gamelog_map()
{
}

void gamelog_ranking()
{
}

void gamelog_printf(int level, const char *format, ...)
{
  char text[512];
  va_list args;
  va_start(args, format);
  safe_vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  gamelog_write(level, text);
}
