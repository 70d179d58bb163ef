// The tests' graphics layer: a picture is the name and size of its XPM
// file, read from the file's header, and a cell remembers where it was
// cut. No pixel is read, so the tile-set reader and the sprite stacks run
// without a display.
#pragma once

#include <string>

struct sprite {
  std::string file;  // the image file the picture comes from
  int x;             // where in it the cell was cut (0, 0: the whole image)
  int y;
  int width;
  int height;
};

// Pictures made and not yet freed.
extern int fake_sprites_alive;
