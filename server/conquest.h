// A unit that steps into a city of a player it is at war with takes the
// city, or destroys it when the city had one citizen; the loser's capital
// may take its spaceship along and split its nation in a civil war.
#pragma once

struct city;
struct unit;

// Entered by the move core once the unit stands on the city's square.
void city_conquest(unit *punit, city *pcity);
