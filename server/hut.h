// Huts: the villages of minor tribes that a unit finds on the map. The
// first unit to end a step on one learns what it holds: gold, scrolls of
// an advance, mercenaries, barbarians, or nomads who found a city or join.
#pragma once

struct unit;

// Entered by the move core once the unit stands on the hut's square; 0
// when the unit died there, else 1.
int unit_hut_enter(unit *punit);
