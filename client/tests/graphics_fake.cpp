#include "graphics_fake.h"

#include <cstdio>
#include <fstream>

#include "gui_iface.h"
#include "log.h"

int fake_sprites_alive = 0;

namespace {

sprite *fake_sprite_new(const std::string &file, int x, int y, int width, int height)
{
  fake_sprites_alive++;
  return new sprite{file, x, y, width, height};
}

}  // namespace

const char **graphics_file_extensions()
{
  static const char *extensions[] = {"xpm", nullptr};
  return extensions;
}

// The size from the first quoted line, "width height colours chars"; a
// file without one holds no picture.
sprite *graphics_load_file(const char *filename)
{
  std::ifstream in(filename);
  if (!in) {
    log_message(LOG_FATAL, "Failed reading XPM file: %s", filename);
    fatal_exit();
  }
  std::string line;
  while (std::getline(in, line)) {
    size_t quote = line.find('"');
    if (quote == std::string::npos) {
      continue;
    }
    int width = 0, height = 0;
    if (sscanf(line.c_str() + quote + 1, "%d %d", &width, &height) != 2 || width < 1
        || height < 1) {
      return nullptr;
    }
    return fake_sprite_new(filename, 0, 0, width, height);
  }
  return nullptr;
}

// Refuses what the X layer refuses: a cell of no size or outside its image.
sprite *graphics_crop_sprite(const sprite *source, int x, int y, int width, int height)
{
  if (width < 1 || height < 1 || x < 0 || y < 0 || x > source->width - width
      || y > source->height - height) {
    log_message(LOG_FATAL, "A cell of %dx%d pixels at (%d, %d) in a picture of %dx%d.", width,
                height, x, y, source->width, source->height);
    fatal_exit();
  }
  return fake_sprite_new(source->file, source->x + x, source->y + y, width, height);
}

void graphics_free_sprite(sprite *picture)
{
  fake_sprites_alive--;
  delete picture;
}
