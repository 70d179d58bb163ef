// The 21 standard colours every picture of the client is drawn with, and
// the one switch to a private colormap when the default one runs out.
#pragma once

#include <X11/Xlib.h>

constexpr int STANDARD_COLOR_COUNT = 21;

// Names of the indices with fixed uses; 7 to 20 are the player colours.
enum standard_color_index {
  COLOR_STD_BLACK = 0,
  COLOR_STD_WHITE = 1,
  COLOR_STD_RED = 2,
  COLOR_STD_YELLOW = 3,
  COLOR_STD_TURQUOISE = 4,
  COLOR_STD_GREEN = 5,
  COLOR_STD_BLUE = 6,
};

// The answers of visual_class_get.
enum visual_class_value {
  VISUAL_MONO = 0,
  VISUAL_GRAYSCALE = 1,
  VISUAL_COLOR = 2,
};

struct rgb_color {
  int red;  // 0..255 each
  int green;
  int blue;
};

extern const rgb_color standard_colors[STANDARD_COLOR_COUNT];
extern unsigned long standard_pixels[STANDARD_COLOR_COUNT];

// The default colormap of the screen until it runs out once.
extern Colormap colormap;
extern int colormap_is_private;

int visual_class_get();
void color_system_setup();
void standard_colors_allocate();
void private_colormap_switch();
