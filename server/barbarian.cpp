#include "barbarian.h"

// Placeholder until barbarians are built: no uprising yet.
void barbarians_summon_turn()
{
}
