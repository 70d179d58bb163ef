#include "spacerace.h"

// Placeholders until the space race is built: no ship is under way.
void spaceship_info_send(player *, player *)
{
}

void spaceship_arrivals_check()
{
}
