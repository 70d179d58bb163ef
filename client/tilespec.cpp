#include "tilespec.h"

// Placeholder until the tile-set files are built: nothing is read.
void tileset_read_main_file(const char *)
{
}
