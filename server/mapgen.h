// The world generator.
#pragma once

// A new world on the map's own seed; the game's random state is the same
// afterwards.
void map_generate_world();
