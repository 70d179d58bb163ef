#include "climate.h"

// Placeholders until climate change is built: the terrain stays as it is.
void climate_warming_event(int)
{
}

void climate_winter_event(int)
{
}
