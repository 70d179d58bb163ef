#include "aihand.h"

// Placeholders until the computer players' turn is built: their units and
// cities stay as they are.
void ai_turn_begin(player *)
{
}

void ai_turn_end(player *)
{
}
