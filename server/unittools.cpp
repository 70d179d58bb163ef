#include "unittools.h"

// Placeholders until units at the turn's end and the unit information are
// built.
void known_units_send(player *)
{
}

void player_units_turn_end(player *)
{
}

void player_units_activity_step(player *)
{
}
