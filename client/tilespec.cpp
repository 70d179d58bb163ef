#include "tilespec.h"

#include <cassert>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "astring.h"
#include "capability.h"
#include "city.h"
#include "game.h"
#include "government.h"
#include "gui_iface.h"
#include "hash.h"
#include "log.h"
#include "map.h"
#include "mem.h"
#include "nation.h"
#include "registry.h"
#include "sbuffer.h"
#include "shared.h"
#include "support.h"
#include "unittype.h"

int normal_tile_width;
int normal_tile_height;
int small_tile_width;
int small_tile_height;
char *city_names_font;
char *city_productions_font;
int flags_are_transparent;
char *main_intro_filename;
char *minimap_intro_filename;
int num_spec_files;
char **spec_filenames;
hash_map *sprite_hash;
sprite_table_record sprite_table;

namespace {

const char *const TILESET_DEFAULT_NAME = "vizodur";
const char *const TILESPEC_CAPABILITIES = "+tilespec2 duplicates_ok";
const char *const SPEC_CAPABILITIES = "+spec2";

// The tags of sprite_hash, and every sprite cut (a sprite whose tags were
// all defined again later is in no slot of the table, but still ours).
sbuffer *sprite_tags;
dyn_array cut_sprites = {nullptr, sizeof(sprite *), 0, 0};

// Owned copies of the settings, released before a second read.
void settings_release()
{
  free(city_names_font);
  free(city_productions_font);
  free(main_intro_filename);
  free(minimap_intro_filename);
  for (int i = 0; i < num_spec_files; i++) {
    free(spec_filenames[i]);
  }
  free(spec_filenames);
  city_names_font = city_productions_font = nullptr;
  main_intro_filename = minimap_intro_filename = nullptr;
  spec_filenames = nullptr;
  num_spec_files = 0;
}

void data_path_report(int level, const char *filename)
{
  log_message(level, "Could not find readable file \"%s\" in data path.", filename);
  log_message(level, "The data path may be set via the environment variable MAROVAN_PATH.");
  log_message(level, "Current data path is: \"%s\"", find_data_file(nullptr));
}

// The full path of the top-level file; a named set that is not there
// gives way to the default one, and without the default nothing can be
// drawn.
char *tileset_file_find(const char *name)
{
  if (!name) {
    name = TILESET_DEFAULT_NAME;
  }
  for (;;) {
    char filename[512];
    safe_snprintf(filename, sizeof(filename), "%s.tilespec", name);
    const char *found = find_data_file(filename);
    if (found) {
      return QEL_STRDUP(found);
    }
    if (strcmp(name, TILESET_DEFAULT_NAME) == 0) {
      data_path_report(LOG_FATAL, filename);
      fatal_exit();
    }
    data_path_report(LOG_NORMAL, filename);
    log_message(LOG_NORMAL, "Trying \"%s\" tileset.", TILESET_DEFAULT_NAME);
    name = TILESET_DEFAULT_NAME;
  }
}

sectionfile *tileset_file_read(sectionfile *sf, const char *path)
{
  if (!sectionfile_read_lenient(sf, path)) {
    log_message(LOG_FATAL, "Could not open \"%s\".", path);
    fatal_exit();
  }
  return sf;
}

// The file must hold every word we require, and we every word it does.
void tileset_caps_check(sectionfile *sf, const char *path, const char *which,
                        const char *ours)
{
  const char *theirs = sectionfile_get_str(sf, "%s.options", which);
  if (!mandatory_caps_present(ours, theirs)) {
    log_message(LOG_FATAL, "%s file appears incompatible:", which);
  } else if (!mandatory_caps_present(theirs, ours)) {
    log_message(LOG_FATAL, "%s file claims required option(s) which we don't support:",
                which);
  } else {
    return;
  }
  log_message(LOG_FATAL, "file: \"%s\"", path);
  log_message(LOG_FATAL, "file options: %s", theirs);
  log_message(LOG_FATAL, "supported options: %s", ours);
  fatal_exit();
}

// A size of 0 would divide the map view by zero, and no picture is less
// than a pixel.
int tileset_size_get(sectionfile *sf, const char *key, const char *path)
{
  int size = sectionfile_get_int(sf, "tilespec.%s", key);
  if (size < 1) {
    log_message(LOG_FATAL, "The %s of %d in \"%s\" is not a size: tile sizes are 1 or more.",
                key, size, path);
    fatal_exit();
  }
  return size;
}

// The first picture file of the name with an extension we can read, or
// null.
const char *gfx_file_find(const char *name)
{
  const char **extensions = graphics_file_extensions();
  for (int i = 0; extensions[i]; i++) {
    char filename[512];
    safe_snprintf(filename, sizeof(filename), "%s.%s", name, extensions[i]);
    const char *found = find_data_file(filename);
    if (found) {
      return found;
    }
  }
  return nullptr;
}

char *intro_file_find(sectionfile *sf, const char *key)
{
  const char *name = sectionfile_get_str(sf, "tilespec.%s", key);
  const char *found = gfx_file_find(name);
  if (!found) {
    log_message(LOG_FATAL, "Couldn't find a supported gfx file extension for %s", name);
    fatal_exit();
  }
  return QEL_STRDUP(found);
}

// The picture of a spec file: the first file of the name, in the order of
// the extensions, that the graphics layer loads.
sprite *spec_image_load(const char *name, const char *spec_path)
{
  const char **extensions = graphics_file_extensions();
  for (int i = 0; extensions[i]; i++) {
    char filename[512];
    safe_snprintf(filename, sizeof(filename), "%s.%s", name, extensions[i]);
    const char *found = find_data_file(filename);
    if (!found) {
      continue;
    }
    char *path = QEL_STRDUP(found);
    sprite *image = graphics_load_file(path);
    if (!image) {
      log_message(LOG_VERBOSE, "loading the gfx file %s failed", path);
    }
    free(path);
    if (image) {
      return image;
    }
  }
  log_message(LOG_FATAL, "Couldn't load gfx file for the spec file %s", spec_path);
  fatal_exit();
}

void cut_sprite_keep(sprite *cell)
{
  size_t n = cut_sprites.n;
  dyn_array_reserve(&cut_sprites, n + 1);
  static_cast<sprite **>(cut_sprites.ptr)[n] = cell;
}

// A cell position past the range of an int lies outside any picture; the
// graphics layer refuses it as it refuses every cell outside its picture.
int cell_coordinate(int top_left, int index, int step)
{
  long long at = static_cast<long long>(top_left) + static_cast<long long>(index) * step;
  return at > INT_MAX ? INT_MAX : (at < INT_MIN ? INT_MIN : static_cast<int>(at));
}

// A row whose tags are all missing or empty names no sprite: the set is
// broken there, not merely short of a picture.
bool tags_name_something(const char *const *tags, int count)
{
  for (int i = 0; i < count; i++) {
    if (tags[i][0] != '\0') {
      return true;
    }
  }
  return false;
}

void row_without_tag(const char *grid, int row, const char *path)
{
  log_message(LOG_FATAL, "Row %d of the tiles of section %s in \"%s\" has no tag.", row,
              grid, path);
  fatal_exit();
}

// Cuts every listed cell of one grid and files it under each of its tags;
// a tag defined before gets the new cell.
void grid_cells_cut(sectionfile *sf, const char *grid, const sprite *image, const char *path)
{
  int x_top_left = sectionfile_get_int(sf, "%s.x_top_left", grid);
  int y_top_left = sectionfile_get_int(sf, "%s.y_top_left", grid);
  int dx = sectionfile_get_int(sf, "%s.dx", grid);
  int dy = sectionfile_get_int(sf, "%s.dy", grid);
  if (dx < 1 || dy < 1) {
    log_message(LOG_FATAL, "Section %s of \"%s\" has cells of %dx%d pixels: cells are 1x1 or more.",
                grid, path, dx, dy);
    fatal_exit();
  }
  int i = 0;
  for (; sectionfile_has_entry(sf, "%s.tiles%d.tag", grid, i); i++) {
    int row = sectionfile_get_int(sf, "%s.tiles%d.row", grid, i);
    int column = sectionfile_get_int(sf, "%s.tiles%d.column", grid, i);
    int count = 0;
    const char **tags = sectionfile_get_str_vector(sf, &count, "%s.tiles%d.tag", grid, i);
    if (!tags_name_something(tags, count)) {
      free(tags);
      row_without_tag(grid, i, path);
    }
    sprite *cell = graphics_crop_sprite(image, cell_coordinate(x_top_left, column, dx),
                                        cell_coordinate(y_top_left, row, dy), dx, dy);
    cut_sprite_keep(cell);
    for (int t = 0; t < count; t++) {
      hash_map_put(sprite_hash, sbuffer_copy_string(sprite_tags, tags[t]), cell);
    }
    free(tags);
  }
  // The rows are read until the first without a tag; one that has a place
  // but no tag would hide every row after it.
  if (sectionfile_has_entry(sf, "%s.tiles%d.row", grid, i)
      || sectionfile_has_entry(sf, "%s.tiles%d.column", grid, i)) {
    row_without_tag(grid, i, path);
  }
}

void tileset_load_spec(const char *path)
{
  sectionfile sf;
  tileset_file_read(&sf, path);
  tileset_caps_check(&sf, path, "spec", SPEC_CAPABILITIES);
  sectionfile_get_str_or(&sf, "", "info.artists");
  sprite *image = spec_image_load(sectionfile_get_str(&sf, "file.gfx"), path);
  int num_grids = 0;
  const char **grids = sectionfile_sections_with_prefix(&sf, "grid_", &num_grids);
  if (num_grids == 0) {
    log_message(LOG_FATAL, "spec %s has no grid_* sections", path);
    fatal_exit();
  }
  for (int g = 0; g < num_grids; g++) {
    grid_cells_cut(&sf, grids[g], image, path);
  }
  free(grids);
  graphics_free_sprite(image);
  sectionfile_report_unused(&sf, path);
  sectionfile_release(&sf);
}

// How the slots of one row of the fixed-sprite table get their tags.
enum fixed_tag_form {
  FIXED_ONE,        // the format is the tag
  FIXED_NUMBERED,   // slot k: the number first + k * step
  FIXED_DIRECTION,  // slot k: the direction code of index first + k
  FIXED_PAIR,       // slot k: the two digits k / step and k % step
  FIXED_LETTER,     // slot k: letter k of "nsew"
};

struct fixed_tag_row {
  const char *format;
  sprite **slots;
  int form;
  int count;
  int first;
  int step;
};

constexpr sprite_table_record &st = sprite_table;

// Every fixed slot with its tag, in the order of the table.
const fixed_tag_row fixed_tag_rows[] = {
  {"s.science_bulb_%d", st.bulb, FIXED_NUMBERED, NUM_TILES_PROGRESS, 0, 1},
  {"s.warming_sun_%d", st.warming, FIXED_NUMBERED, NUM_TILES_PROGRESS, 0, 1},
  {"s.cooling_flake_%d", st.cooling, FIXED_NUMBERED, NUM_TILES_PROGRESS, 0, 1},
  {"citizen.entertainer", &st.citizen[CITIZEN_ENTERTAINER], FIXED_ONE, 1, 0, 0},
  {"citizen.scientist", &st.citizen[CITIZEN_SCIENTIST], FIXED_ONE, 1, 0, 0},
  {"citizen.tax_collector", &st.citizen[CITIZEN_TAX_COLLECTOR], FIXED_ONE, 1, 0, 0},
  {"citizen.content_0", &st.citizen[CITIZEN_CONTENT_0], FIXED_ONE, 1, 0, 0},
  {"citizen.content_1", &st.citizen[CITIZEN_CONTENT_1], FIXED_ONE, 1, 0, 0},
  {"citizen.happy_0", &st.citizen[CITIZEN_HAPPY_0], FIXED_ONE, 1, 0, 0},
  {"citizen.happy_1", &st.citizen[CITIZEN_HAPPY_1], FIXED_ONE, 1, 0, 0},
  {"citizen.unhappy_0", &st.citizen[CITIZEN_UNHAPPY_0], FIXED_ONE, 1, 0, 0},
  {"citizen.unhappy_1", &st.citizen[CITIZEN_UNHAPPY_1], FIXED_ONE, 1, 0, 0},
  {"treaty.disagree_thumb_down", &st.treaty_thumb[0], FIXED_ONE, 1, 0, 0},
  {"treaty.agree_thumb_up", &st.treaty_thumb[1], FIXED_ONE, 1, 0, 0},
  {"s.right_arrow", &st.right_arrow, FIXED_ONE, 1, 0, 0},
  {"spaceship.solar_panels", &st.spaceship.solar_panels, FIXED_ONE, 1, 0, 0},
  {"spaceship.life_support", &st.spaceship.life_support, FIXED_ONE, 1, 0, 0},
  {"spaceship.habitation", &st.spaceship.habitation, FIXED_ONE, 1, 0, 0},
  {"spaceship.structural", &st.spaceship.structural, FIXED_ONE, 1, 0, 0},
  {"spaceship.fuel", &st.spaceship.fuel, FIXED_ONE, 1, 0, 0},
  {"spaceship.propulsion", &st.spaceship.propulsion, FIXED_ONE, 1, 0, 0},
  {"r.road_isolated", &st.road.isolated, FIXED_ONE, 1, 0, 0},
  {"r.c_road_%s", &st.road.cardinal[1], FIXED_DIRECTION, NUM_DIRECTION_CODES - 1, 1, 0},
  {"r.d_road_%s", &st.road.diagonal[1], FIXED_DIRECTION, NUM_DIRECTION_CODES - 1, 1, 0},
  {"r.rail_isolated", &st.rail.isolated, FIXED_ONE, 1, 0, 0},
  {"r.c_rail_%s", &st.rail.cardinal[1], FIXED_DIRECTION, NUM_DIRECTION_CODES - 1, 1, 0},
  {"r.d_rail_%s", &st.rail.diagonal[1], FIXED_DIRECTION, NUM_DIRECTION_CODES - 1, 1, 0},
  {"explode.nuke_%d%d", &st.explode_nuke[0][0], FIXED_PAIR, 9, 0, 3},
  {"unit.hp_%d", st.unit_hp, FIXED_NUMBERED, NUM_TILES_HP_BAR, 0, 10},
  {"unit.auto_attack", &st.unit.auto_attack, FIXED_ONE, 1, 0, 0},
  {"unit.auto_settler", &st.unit.auto_settler, FIXED_ONE, 1, 0, 0},
  {"unit.auto_explore", &st.unit.auto_explore, FIXED_ONE, 1, 0, 0},
  {"unit.fallout", &st.unit.fallout, FIXED_ONE, 1, 0, 0},
  {"unit.fortified", &st.unit.fortified, FIXED_ONE, 1, 0, 0},
  {"unit.fortifying", &st.unit.fortifying, FIXED_ONE, 1, 0, 0},
  {"unit.fortress", &st.unit.fortress, FIXED_ONE, 1, 0, 0},
  {"unit.airbase", &st.unit.airbase, FIXED_ONE, 1, 0, 0},
  {"unit.goto", &st.unit.go_to, FIXED_ONE, 1, 0, 0},
  {"unit.irrigate", &st.unit.irrigate, FIXED_ONE, 1, 0, 0},
  {"unit.mine", &st.unit.mine, FIXED_ONE, 1, 0, 0},
  {"unit.pillage", &st.unit.pillage, FIXED_ONE, 1, 0, 0},
  {"unit.pollution", &st.unit.pollution, FIXED_ONE, 1, 0, 0},
  {"unit.road", &st.unit.road, FIXED_ONE, 1, 0, 0},
  {"unit.sentry", &st.unit.sentry, FIXED_ONE, 1, 0, 0},
  {"unit.stack", &st.unit.stack, FIXED_ONE, 1, 0, 0},
  {"unit.transform", &st.unit.transform, FIXED_ONE, 1, 0, 0},
  {"unit.connect", &st.unit.connect, FIXED_ONE, 1, 0, 0},
  {"upkeep.food", &st.upkeep.food[0], FIXED_ONE, 1, 0, 0},
  {"upkeep.food2", &st.upkeep.food[1], FIXED_ONE, 1, 0, 0},
  {"upkeep.unhappy", &st.upkeep.unhappy[0], FIXED_ONE, 1, 0, 0},
  {"upkeep.unhappy2", &st.upkeep.unhappy[1], FIXED_ONE, 1, 0, 0},
  {"upkeep.shield", &st.upkeep.shield, FIXED_ONE, 1, 0, 0},
  {"city.disorder", &st.city.disorder, FIXED_ONE, 1, 0, 0},
  {"city.size_%d", st.city.size, FIXED_NUMBERED, NUM_TILES_DIGITS, 0, 1},
  {"city.size_%d", &st.city.size_tens[1], FIXED_NUMBERED, NUM_TILES_DIGITS - 1, 10, 10},
  {"city.t_food_%d", st.city.tile_food, FIXED_NUMBERED, NUM_TILES_DIGITS, 0, 1},
  {"city.t_shields_%d", st.city.tile_shields, FIXED_NUMBERED, NUM_TILES_DIGITS, 0, 1},
  {"city.t_trade_%d", st.city.tile_trade, FIXED_NUMBERED, NUM_TILES_DIGITS, 0, 1},
  {"user.attention", &st.user_attention, FIXED_ONE, 1, 0, 0},
  {"tx.farmland", &st.tx.farmland, FIXED_ONE, 1, 0, 0},
  {"tx.irrigation", &st.tx.irrigation, FIXED_ONE, 1, 0, 0},
  {"tx.mine", &st.tx.mine, FIXED_ONE, 1, 0, 0},
  {"tx.oil_mine", &st.tx.oil_mine, FIXED_ONE, 1, 0, 0},
  {"tx.pollution", &st.tx.pollution, FIXED_ONE, 1, 0, 0},
  {"tx.village", &st.tx.village, FIXED_ONE, 1, 0, 0},
  {"tx.fortress", &st.tx.fortress, FIXED_ONE, 1, 0, 0},
  {"tx.airbase", &st.tx.airbase, FIXED_ONE, 1, 0, 0},
  {"tx.fallout", &st.tx.fallout, FIXED_ONE, 1, 0, 0},
  {"tx.fog", &st.tx.fog, FIXED_ONE, 1, 0, 0},
  {"tx.s_river_%s", st.tx.spec_river, FIXED_DIRECTION, NUM_DIRECTION_CODES, 0, 0},
  {"tx.coast_cape_%s", &st.tx.coast_cape[1], FIXED_DIRECTION, NUM_DIRECTION_CODES - 1, 1, 0},
  {"tx.darkness_%s", &st.tx.darkness[1], FIXED_DIRECTION, NUM_DIRECTION_CODES - 1, 1, 0},
  {"tx.river_outlet_%c", st.tx.river_outlet, FIXED_LETTER, 4, 0, 0},
  {"tx.denmark_%d%d", &st.tx.denmark[0][0], FIXED_PAIR, 6, 0, 3},
};

sprite *sprite_by_tag(const char *tag)
{
  return static_cast<sprite *>(hash_map_get(sprite_hash, tag));
}

void fixed_tag_format(char *tag, size_t size, const fixed_tag_row &row, int k)
{
  switch (row.form) {
  case FIXED_ONE:
    safe_strlcpy(tag, row.format, size);
    break;
  case FIXED_NUMBERED:
    safe_snprintf(tag, size, row.format, row.first + k * row.step);
    break;
  case FIXED_DIRECTION:
    safe_snprintf(tag, size, row.format, tileset_dir_code(row.first + k));
    break;
  case FIXED_PAIR:
    safe_snprintf(tag, size, row.format, k / row.step, k % row.step);
    break;
  case FIXED_LETTER:
    safe_snprintf(tag, size, row.format, "nsew"[k]);
    break;
  }
}

// Frames after a gap are never seen: the count ends at the first missing
// one.
void explosion_frames_lookup()
{
  char tag[512];
  int count = 0;
  for (;; count++) {
    safe_snprintf(tag, sizeof(tag), "explode.unit_%d", count);
    if (!sprite_by_tag(tag)) {
      break;
    }
  }
  sprite_table.num_explode_unit = count;
  sprite_table.explode_unit = nullptr;
  if (count == 0) {
    return;
  }
  sprite_table.explode_unit = static_cast<sprite **>(QEL_CALLOC(count, sizeof(sprite *)));
  for (int i = 0; i < count; i++) {
    safe_snprintf(tag, sizeof(tag), "explode.unit_%d", i);
    sprite_table.explode_unit[i] = sprite_by_tag(tag);
  }
}

void tileset_lookup_fixed_sprites()
{
  assert(sprite_hash);
  char tag[512];
  for (const fixed_tag_row &row : fixed_tag_rows) {
    for (int k = 0; k < row.count; k++) {
      fixed_tag_format(tag, sizeof(tag), row, k);
      row.slots[k] = sprite_by_tag(tag);
    }
  }
  explosion_frames_lookup();
  sprite_table.city_style_tiles = nullptr;
  sprite_table.num_city_style_tiles = 0;
}

// The sprite of a ruleset item: its own tag, else its alternate, else
// none; with report set, say which.
sprite *item_sprite_lookup(const char *tag, const char *alt_tag, const char *kind,
                           const char *item_name, bool report)
{
  if (!sprite_hash) {
    log_message(LOG_FATAL, "attempt to lookup for %s %s before sprite_hash setup", kind,
                item_name);
    fatal_exit();
  }
  sprite *found = sprite_by_tag(tag);
  if (found) {
    return found;
  }
  found = sprite_by_tag(alt_tag);
  if (report) {
    if (found) {
      log_message(LOG_NORMAL, "Using alternate graphic %s (instead of %s) for %s %s", alt_tag,
                  tag, kind, item_name);
    } else {
      log_message(LOG_NORMAL, "Don't have graphics tags %s or %s for %s %s", tag, alt_tag,
                  kind, item_name);
    }
  }
  return found;
}

// The size steps of a style under one base name, with its walls and
// occupied mark once it has a step.
void tileset_city_style_sprites(int style, const char *base)
{
  city_style_sprites *tiles = &sprite_table.city_style_tiles[style];
  tiles->num_steps = 0;
  char tag[128];
  for (int n = 0; n < 32 && tiles->num_steps < MAX_CITY_TILES; n++) {
    safe_snprintf(tag, sizeof(tag), "%s_%d", base, n);
    sprite *step = sprite_by_tag(tag);
    if (step) {
      tiles->tiles[tiles->num_steps] = step;
      tiles->thresholds[tiles->num_steps] = n;
      tiles->num_steps++;
    }
  }
  if (tiles->num_steps == 0) {
    return;
  }
  safe_snprintf(tag, sizeof(tag), "%s_wall", base);
  tiles->tiles[tiles->num_steps] = sprite_by_tag(tag);
  if (!tiles->tiles[tiles->num_steps]) {
    log_message(LOG_NORMAL, "Warning: no wall tile for graphic %s", base);
  }
  safe_snprintf(tag, sizeof(tag), "%s_occupied", base);
  tiles->tiles[tiles->num_steps + 1] = sprite_by_tag(tag);
  if (!tiles->tiles[tiles->num_steps + 1]) {
    log_message(LOG_NORMAL, "Warning: no occupied tile for graphic %s", base);
  }
}

}  // namespace

const char *tileset_dir_code(int index)
{
  static char code[16];
  safe_snprintf(code, sizeof(code), "n%ds%de%dw%d", index & 1, (index >> 1) & 1,
                (index >> 2) & 1, (index >> 3) & 1);
  return code;
}

void tileset_read_main_file(const char *tileset_name)
{
  settings_release();
  char *path = tileset_file_find(tileset_name);
  log_message(LOG_VERBOSE, "tilespec file is %s", path);
  sectionfile sf;
  tileset_file_read(&sf, path);
  tileset_caps_check(&sf, path, "tilespec", TILESPEC_CAPABILITIES);

  sectionfile_get_str_or(&sf, "", "tilespec.name");
  normal_tile_width = tileset_size_get(&sf, "normal_tile_width", path);
  normal_tile_height = tileset_size_get(&sf, "normal_tile_height", path);
  small_tile_width = tileset_size_get(&sf, "small_tile_width", path);
  small_tile_height = tileset_size_get(&sf, "small_tile_height", path);
  log_message(LOG_VERBOSE, "tile sizes %dx%d, %dx%d small", normal_tile_width,
              normal_tile_height, small_tile_width, small_tile_height);
  city_names_font = QEL_STRDUP(sectionfile_get_str_or(&sf, "10x20", "tilespec.city_names_font"));
  city_productions_font =
      QEL_STRDUP(sectionfile_get_str_or(&sf, "8x16", "tilespec.city_productions_font"));
  flags_are_transparent = sectionfile_get_int(&sf, "tilespec.flags_are_transparent");

  main_intro_filename = intro_file_find(&sf, "main_intro_file");
  minimap_intro_filename = intro_file_find(&sf, "minimap_intro_file");

  int count = 0;
  const char **files = sectionfile_get_str_vector(&sf, &count, "tilespec.files");
  if (count == 0) {
    log_message(LOG_FATAL, "No tile files specified in \"%s\"", path);
    fatal_exit();
  }
  spec_filenames = static_cast<char **>(QEL_CALLOC(count, sizeof(char *)));
  for (int i = 0; i < count; i++) {
    spec_filenames[i] = QEL_STRDUP(find_data_file_required(files[i]));
    num_spec_files = i + 1;
  }
  free(files);

  sectionfile_report_unused(&sf, path);
  sectionfile_release(&sf);
  log_message(LOG_VERBOSE, "finished reading %s", path);
  free(path);
}

void tileset_load_all()
{
  assert(num_spec_files > 0);
  sprite_hash = hash_map_create(hash_string_key, hash_string_compare);
  sprite_tags = sbuffer_create();
  for (int i = 0; i < num_spec_files; i++) {
    tileset_load_spec(spec_filenames[i]);
  }
  tileset_lookup_fixed_sprites();
}

void tileset_unit_type_sprite(int type)
{
  assert(type >= 0 && type < U_LAST);
  unit_type *ut = &unit_types[type];
  ut->sprite_ref = item_sprite_lookup(ut->graphic, ut->graphic_alt, "unit_type", ut->name,
                                      unit_type_is_valid(type));
}

void tileset_terrain_sprites(int terrain)
{
  assert(terrain >= 0 && terrain < T_LAST);
  tile_type *tt = &tile_types[terrain];
  if (tt->terrain_name[0] == '\0') {
    for (sprite *&base : tt->sprites) {
      base = nullptr;
    }
    tt->special[0].sprite_ref = tt->special[1].sprite_ref = nullptr;
    return;
  }
  for (int i = 0; i < NUM_DIRECTION_CODES; i++) {
    const char *code = tileset_dir_code(i);
    char tag[52], alt_tag[52];
    safe_snprintf(tag, sizeof(tag), "%s_%s", tt->graphic, code);
    safe_snprintf(alt_tag, sizeof(alt_tag), "%s_%s", tt->graphic_alt, code);
    tt->sprites[i] = item_sprite_lookup(tag, alt_tag, "tile_type", tt->terrain_name, true);
  }
  const char *special_names[2] = {tt->special_1_name, tt->special_2_name};
  for (int k = 0; k < 2; k++) {
    special_graphic *special = &tt->special[k];
    special->sprite_ref = item_sprite_lookup(special->graphic, special->graphic_alt,
                                             "tile_type special", special_names[k],
                                             special_names[k][0] != '\0');
  }
}

void tileset_government_sprite(int government_index)
{
  assert(government_index >= 0 && government_index < game.government_count);
  government *gov = &governments[government_index];
  gov->sprite_ref =
      item_sprite_lookup(gov->graphic, gov->graphic_alt, "government", gov->name, true);
}

void tileset_nation_flag_sprite(int nation_id)
{
  assert(nation_id >= 0 && nation_id < game.nations_loaded);
  nation *pnation = &nations[nation_id];
  pnation->flag_sprite = item_sprite_lookup(pnation->flag_graphic, pnation->flag_graphic_alt,
                                            "nation", pnation->name, true);
}

void tileset_city_styles_free(int)
{
  free(sprite_table.city_style_tiles);
  sprite_table.city_style_tiles = nullptr;
  sprite_table.num_city_style_tiles = 0;
}

void tileset_city_styles_alloc(int count)
{
  sprite_table.city_style_tiles =
      count > 0 ? static_cast<city_style_sprites *>(QEL_CALLOC(count, sizeof(city_style_sprites)))
                : nullptr;
  sprite_table.num_city_style_tiles = count > 0 ? count : 0;
}

void tileset_all_city_style_sprites(int style)
{
  assert(style >= 0 && style < sprite_table.num_city_style_tiles);
  const citystyle *cs = &city_styles[style];
  if (!sprite_hash) {
    log_message(LOG_FATAL, "attempt to lookup for %s %s before sprite_hash setup", "city_style",
                cs->name);
    fatal_exit();
  }
  city_style_sprites *tiles = &sprite_table.city_style_tiles[style];
  tileset_city_style_sprites(style, cs->graphic);
  if (tiles->num_steps > 0) {
    return;
  }
  log_message(LOG_NORMAL, "No tiles for %s style, trying alternate %s style", cs->graphic,
              cs->graphic_alt);
  tileset_city_style_sprites(style, cs->graphic_alt);
  if (tiles->num_steps > 0) {
    return;
  }
  log_message(LOG_NORMAL, "No tiles for alternate %s style, using default tiles",
              cs->graphic_alt);
  tiles->tiles[0] = sprite_by_tag("cd.city");
  tiles->tiles[1] = sprite_by_tag("cd.city_wall");
  tiles->tiles[2] = sprite_by_tag("cd.occupied");
  tiles->num_steps = 1;
  tiles->thresholds[0] = 0;
}

void tileset_free_all()
{
  settings_release();
  sprite **cells = static_cast<sprite **>(cut_sprites.ptr);
  for (size_t i = 0; i < cut_sprites.n; i++) {
    graphics_free_sprite(cells[i]);
  }
  dyn_array_free(&cut_sprites);
  if (sprite_hash) {
    hash_map_destroy(sprite_hash);
    sbuffer_release(sprite_tags);
  }
  sprite_hash = nullptr;
  sprite_tags = nullptr;
  free(sprite_table.explode_unit);
  free(sprite_table.city_style_tiles);
  sprite_table = sprite_table_record{};
}
