// Barbarians: uprisings on land and landings from the sea.
#pragma once

// Once a turn, after the players' input.
void barbarians_summon_turn();
