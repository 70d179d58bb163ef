#include "gamelog.h"

// Placeholders until the game log is built.
void gamelog_setup(const char *)
{
}

void gamelog_set_threshold(int)
{
}

void gamelog_write(int, const char *)
{
}

void gamelog_map()
{
}

void gamelog_ranking()
{
}
