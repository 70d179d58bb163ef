#include "mapgen.h"

#include "map.h"

// Placeholder until the map generator is built: a blank world of the set
// size, so that the turn has squares to walk.
void map_generate_world()
{
  if (map_has_no_tiles()) {
    map_allocate();
  }
}
