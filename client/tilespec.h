// The tile set: the top-level file with its settings, the spec files that
// cut images into sprites filed by tag in sprite_hash, the fixed sprites
// the client names itself (sprite_table), and the sprites that ruleset
// items name, looked up as each item arrives.
//
// Reading is split in three: the top-level file at start-up, before any
// display exists; the images once the display is open; the ruleset items
// as their packets arrive. Every fault of the files themselves ends the
// program; a missing picture never does.
#pragma once

struct hash_map;
struct sprite;

// The settings of the top-level file, for the whole run: the pixel sizes
// of a map tile and of the small icons, the two map fonts, how units and
// flags are layered (sprite stacks), and the full paths of the intro
// picture, the overview's picture and the spec files.
extern int normal_tile_width;
extern int normal_tile_height;
extern int small_tile_width;
extern int small_tile_height;
extern char *city_names_font;
extern char *city_productions_font;
extern int flags_are_transparent;
extern char *main_intro_filename;
extern char *minimap_intro_filename;
extern int num_spec_files;
extern char **spec_filenames;

// Tag -> sprite; null until tileset_load_all.
extern hash_map *sprite_hash;

constexpr int NUM_TILES_PROGRESS = 8;
constexpr int NUM_TILES_CITIZEN = 9;
constexpr int NUM_TILES_HP_BAR = 11;
constexpr int NUM_TILES_DIGITS = 10;
constexpr int NUM_DIRECTION_CODES = 16;
// Size steps of a city style; its slots hold the steps, then the walls and
// the occupied mark.
constexpr int MAX_CITY_TILES = 8;

// The citizens, in the order of their slots.
enum citizen_sprite {
  CITIZEN_ENTERTAINER = 0,
  CITIZEN_SCIENTIST = 1,
  CITIZEN_TAX_COLLECTOR = 2,
  CITIZEN_CONTENT_0 = 3,
  CITIZEN_CONTENT_1 = 4,
  CITIZEN_HAPPY_0 = 5,
  CITIZEN_HAPPY_1 = 6,
  CITIZEN_UNHAPPY_0 = 7,
  CITIZEN_UNHAPPY_1 = 8,
};

// River mouths, by the side of the ocean tile the river comes from.
enum river_outlet_side {
  OUTLET_NORTH = 0,
  OUTLET_SOUTH = 1,
  OUTLET_EAST = 2,
  OUTLET_WEST = 3,
};

// Road or railroad pieces by direction code; slot 0 of each set is never
// filled (a piece joins at least one neighbour).
struct way_sprites {
  sprite *isolated;
  sprite *cardinal[NUM_DIRECTION_CODES];
  sprite *diagonal[NUM_DIRECTION_CODES];
};

// The pictures of one city style: slots 0 to num_steps - 1 the size steps
// in increasing threshold order (the smallest city size that uses each),
// slot num_steps the walls, slot num_steps + 1 the occupied mark.
struct city_style_sprites {
  sprite *tiles[MAX_CITY_TILES + 2];
  int num_steps;
  int thresholds[MAX_CITY_TILES];
};

// The fixed sprites; a slot is empty when the tile set lacks its tag.
struct sprite_table_record {
  sprite *bulb[NUM_TILES_PROGRESS];
  sprite *warming[NUM_TILES_PROGRESS];
  sprite *cooling[NUM_TILES_PROGRESS];
  sprite *citizen[NUM_TILES_CITIZEN];
  sprite *treaty_thumb[2];  // 0 disagree, 1 agree
  sprite *right_arrow;
  struct {
    sprite *solar_panels;
    sprite *life_support;
    sprite *habitation;
    sprite *structural;
    sprite *fuel;
    sprite *propulsion;
  } spaceship;
  way_sprites road;
  way_sprites rail;
  sprite *explode_nuke[3][3];  // row, column
  int num_explode_unit;
  sprite **explode_unit;  // num_explode_unit frames, or none
  sprite *unit_hp[NUM_TILES_HP_BAR];  // slot k: k tenths of the hit points
  struct {
    sprite *auto_attack;
    sprite *auto_settler;
    sprite *auto_explore;
    sprite *fallout;
    sprite *fortified;
    sprite *fortifying;
    sprite *fortress;
    sprite *airbase;
    sprite *go_to;
    sprite *irrigate;
    sprite *mine;
    sprite *pillage;
    sprite *pollution;
    sprite *road;
    sprite *sentry;
    sprite *stack;
    sprite *transform;
    sprite *connect;
  } unit;
  struct {
    sprite *food[2];
    sprite *unhappy[2];
    sprite *shield;
  } upkeep;
  struct {
    sprite *disorder;
    sprite *size[NUM_TILES_DIGITS];       // ones digits 0..9
    sprite *size_tens[NUM_TILES_DIGITS];  // tens digits; slot 0 stays empty
    sprite *tile_food[NUM_TILES_DIGITS];
    sprite *tile_shields[NUM_TILES_DIGITS];
    sprite *tile_trade[NUM_TILES_DIGITS];
  } city;
  // One record per city style (tileset_city_styles_alloc), or none.
  city_style_sprites *city_style_tiles;
  int num_city_style_tiles;
  sprite *user_attention;
  struct {
    sprite *farmland;
    sprite *irrigation;
    sprite *mine;
    sprite *oil_mine;
    sprite *pollution;
    sprite *village;
    sprite *fortress;
    sprite *airbase;
    sprite *fallout;
    sprite *fog;
    sprite *spec_river[NUM_DIRECTION_CODES];
    sprite *coast_cape[NUM_DIRECTION_CODES];  // slot 0 stays empty
    sprite *darkness[NUM_DIRECTION_CODES];    // slot 0 stays empty
    sprite *river_outlet[4];                  // by river_outlet_side
    sprite *denmark[2][3];
  } tx;
};
extern sprite_table_record sprite_table;

// The four-neighbour index written as "n%ds%de%dw%d" (bits 1, 2, 4, 8), in
// a buffer that the next call overwrites.
const char *tileset_dir_code(int index);

// Reads the top-level file of the tile set of the name (none: the
// default); a set that cannot be found falls back to the default.
void tileset_read_main_file(const char *tileset_name);
// Loads every spec file with its image and looks up the fixed sprites;
// the graphics layer must be ready.
void tileset_load_all();

// The sprites of one ruleset item, stored into its record once the item
// has arrived.
void tileset_unit_type_sprite(int type);
void tileset_terrain_sprites(int terrain);
void tileset_government_sprite(int government_index);
void tileset_nation_flag_sprite(int nation_id);

// Around a new count of city styles: free the records of the old count,
// then make empty ones for the new.
void tileset_city_styles_free(int old_count);
void tileset_city_styles_alloc(int count);
void tileset_all_city_style_sprites(int style);

// The program keeps its tile set until it ends; tests that read one set
// after another free everything in between.
void tileset_free_all();
