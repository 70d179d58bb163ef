// The tile set: how game state maps to pictures.
#pragma once

struct sprite;

// Reads the top-level tile-set file of the name (none: the default).
void tileset_read_main_file(const char *tileset_name);

// The settings of the top-level file, for the whole run: the pixel sizes
// of a map tile and of the small icons, the two map fonts, how units and
// flags are layered, and the full paths of the two intro pictures.
extern int normal_tile_width;
extern int normal_tile_height;
extern int small_tile_width;
extern int small_tile_height;
extern char *city_names_font;
extern char *city_productions_font;
extern int flags_are_transparent;
extern char *main_intro_filename;
extern char *minimap_intro_filename;

// The fixed sprites the windows name; a slot is empty when the tile set
// lacks its tag.
constexpr int NUM_TILES_CITIZEN = 9;
struct sprite_table_record {
  sprite *citizen[NUM_TILES_CITIZEN];
  sprite *right_arrow;
};
extern sprite_table_record sprite_table;

// Placeholder until the tile-set files are built: reads the settings above
// from the top-level file of the name (none: the default). The X front end
// calls it before it opens the display, where the client start-up will.
void tileset_settings_read(const char *tileset_name);

// Loads the pictures of the tile set; the X start-up calls it once the
// display is open.
void tileset_load_all();
