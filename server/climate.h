// Climate change: global warming from pollution floods coasts and dries the
// inland; nuclear winter from fallout dries wetlands and freezes the land.
// Both change land squares drawn at random and then tell every player.
#pragma once

// magnitude: the number of squares that are to change; the map's squares
// bound the draws.
void climate_warming_event(int magnitude);
void climate_winter_event(int magnitude);

// The terrain a square of that terrain becomes, given whether water lies
// within one square of it; the same terrain when it stays.
int climate_warming_result(int terrain, bool near_water);
int climate_winter_result(int terrain, bool near_water);
