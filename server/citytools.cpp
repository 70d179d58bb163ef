#include "citytools.h"

// Placeholders until the city refresh and the city information are built.
void player_cities_recompute(player *)
{
}

void known_cities_send(player *)
{
}
