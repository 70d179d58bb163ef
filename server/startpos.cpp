#include "startpos.h"

// Placeholders until continents and start positions are built.
void continents_number()
{
}

void start_positions_create()
{
}
