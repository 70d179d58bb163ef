// Climate change: global warming from pollution, nuclear winter from
// fallout.
#pragma once

// The magnitude grows with the map's size and the accumulated damage.
void climate_warming_event(int magnitude);
void climate_winter_event(int magnitude);
