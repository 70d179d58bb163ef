#include "advspace.h"

// Placeholder until the computer players' spaceship is built: no part is
// placed and nothing is launched.
void ai_spaceship_turn(player *)
{
}
