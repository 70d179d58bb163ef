// The [map] section of a saved game: the world map as rows of text (one
// character per square: terrain, special bits and known bits in hexadecimal
// nibbles) and the start positions. Hand-made scenario maps use the same
// rows.
#pragma once

struct sectionfile;

void savegame_write_map(sectionfile *sf);
// The start positions; a max_players above their number is lowered to it.
void savegame_read_start_positions(sectionfile *sf);
// The size and the terrain rows; then the continents are numbered.
void savegame_read_terrain(sectionfile *sf);
// Terrain, start positions, special and known bits.
void savegame_read_map(sectionfile *sf);
// River bits only, over the terrain already read.
void savegame_read_rivers(sectionfile *sf);

// The messages of the private maps' rows are those of the real map's.
extern const char *const SAVEGAME_TERRAIN_MESSAGE;
extern const char *const SAVEGAME_SPECIAL_MESSAGES[4];
