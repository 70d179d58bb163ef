// The tile set: how game state maps to pictures.
#pragma once

// Reads the top-level tile-set file of the name (none: the default).
void tileset_read_main_file(const char *tileset_name);
