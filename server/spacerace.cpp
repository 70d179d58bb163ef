#include "spacerace.h"

// Placeholder until the space race is built.
void spaceship_info_send(player *, player *)
{
}

// Placeholder until the space race is built: no ship is under way.
void spaceship_arrivals_check()
{
}
