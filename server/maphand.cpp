#include "maphand.h"

// Placeholder until vision and the tile packets are built.
void tile_info_send(player *, int, int)
{
}
