#include "advmilitary.h"

// Placeholder until the danger assessment is built: no city is in danger.
void player_danger_assess(player *)
{
}
