#include "tilespec.h"

#include <cstdio>

#include "log.h"
#include "mem.h"
#include "registry.h"
#include "shared.h"
#include "support.h"

int normal_tile_width;
int normal_tile_height;
int small_tile_width;
int small_tile_height;
char *city_names_font;
char *city_productions_font;
int flags_are_transparent;
char *main_intro_filename;
char *minimap_intro_filename;
sprite_table_record sprite_table;

namespace {

// Until the spec files are read the only pictures are the two intro
// pictures, and XPM is the one format the graphics layer reads.
char *tileset_intro_file_find(const char *name)
{
  char filename[512];
  safe_snprintf(filename, sizeof(filename), "%s.xpm", name);
  const char *found = find_data_file(filename);
  if (!found) {
    log_message(LOG_FATAL, "Couldn't find a supported gfx file extension for %s", name);
    fatal_exit();
  }
  return QEL_STRDUP(found);
}

// Every later size is a divisor or a pixmap size: none may be below 1.
int tileset_size_get(sectionfile *sf, const char *path, const char *filename)
{
  int size = sectionfile_get_int(sf, "%s", path);
  if (size < 1) {
    log_message(LOG_FATAL, "%s is %d in \"%s\": tile sizes must be positive.", path, size,
                filename);
    fatal_exit();
  }
  return size;
}

}  // namespace

void tileset_settings_read(const char *tileset_name)
{
  char filename[512];
  safe_snprintf(filename, sizeof(filename), "%s.tilespec",
                tileset_name ? tileset_name : "vizodur");
  char *path = QEL_STRDUP(find_data_file_required(filename));
  sectionfile sf;
  if (!sectionfile_read_lenient(&sf, path)) {
    log_message(LOG_FATAL, "Could not open \"%s\".", path);
    fatal_exit();
  }
  normal_tile_width = tileset_size_get(&sf, "tilespec.normal_tile_width", path);
  normal_tile_height = tileset_size_get(&sf, "tilespec.normal_tile_height", path);
  small_tile_width = tileset_size_get(&sf, "tilespec.small_tile_width", path);
  small_tile_height = tileset_size_get(&sf, "tilespec.small_tile_height", path);
  city_names_font = QEL_STRDUP(sectionfile_get_str_or(&sf, "10x20", "tilespec.city_names_font"));
  city_productions_font =
      QEL_STRDUP(sectionfile_get_str_or(&sf, "8x16", "tilespec.city_productions_font"));
  flags_are_transparent = sectionfile_get_int(&sf, "tilespec.flags_are_transparent");
  main_intro_filename =
      tileset_intro_file_find(sectionfile_get_str(&sf, "tilespec.main_intro_file"));
  minimap_intro_filename =
      tileset_intro_file_find(sectionfile_get_str(&sf, "tilespec.minimap_intro_file"));
  sectionfile_release(&sf);
  free(path);
}

// Placeholder until the tile-set files are built: nothing is read here.
void tileset_read_main_file(const char *)
{
}

// Placeholder until the tile-set files are built: the spec files and their
// sprites come with the reader.
void tileset_load_all()
{
}
