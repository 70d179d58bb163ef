#include "spacerace.h"

// Placeholder until the space race is built.
void spaceship_info_send(player *, player *)
{
}
