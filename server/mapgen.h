// The world generator: the frame that runs one of the four generators on
// the map seed and hands the game's random sequence back untouched,
// generator 1 (land cut from a height map) with its terrain shaping passes,
// and the finishing passes shared by every generator (tiny islands,
// resources, huts). The island generators live in mapgen_islands.
#pragma once

#include <cstdint>

#include "rand.h"

// The whole generation of a new world, on its own seed (`map.seed`, chosen
// and stored when 0); the game's random state is the same afterwards.
void map_generate_world();
// Scales the terrain shares for the island generators (nothing for
// generator 1).
void terrain_params_adjust();

// Generator 1 and its passes. The height map (one int per tile, in rows)
// exists only while generator 1 runs; `height_span` is the height range
// after normalisation and `forest_count` the tiles turned into forest or
// jungle, both per generated map.
extern int *height_map;
extern int height_span;
extern int forest_count;

void map_generator_1();
void smooth_height_map();
void normalise_height_map(int amount);
int height_map_at(int x, int y);
void terrain_make_land();
void terrain_polar_passages();
void terrain_raise_mountains(int threshold);
void terrain_plant_forests();
void grow_forest_blob(int x, int y, int base, int spread);
void terrain_make_swamps();
void terrain_make_deserts();
void grow_desert_blob(int x, int y, int base, int spread);
void terrain_make_plains();
void terrain_make_poles();
void rivers_create();
// 1 when the river traced from (x, y) reached the sea.
int river_trace(int x, int y);
void terrain_make_hills();

// Finishing passes.
void islands_remove_tiny();
bool island_is_tiny(int x, int y);
void specials_place(int riches);
void huts_place(int huts);

// A draw in 0 .. size - 1 for the generators: a size that rounding made 0
// (a flat height map, an empty weight) draws as 1, so the sequence goes on
// instead of stopping at the generator's assertion.
inline int mapgen_rand(int size)
{
  return static_cast<int>(rand_next(size > 0 ? static_cast<uint32_t>(size) : 1u));
}
