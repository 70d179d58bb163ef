/*
 * Sets up the colormap and the pixel values that drawing uses. color_system_setup starts from the
 * screen's default colormap and allocates the standard colours in index order; the first that
 * fails moves the client to a private copy of the map, and a failure after that ends the program.
 * colormap, colormap_is_private and standard_pixels are shared state, and display, screen_number
 * and display_depth must be set before the calls.
 */
#include "colors.h"

#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include "gui_main.h"
#include "log.h"

const rgb_color standard_colors[STANDARD_COLOR_COUNT] = {
    {0, 0, 0},       {255, 255, 255}, {255, 0, 0},     {255, 255, 0},   {0, 255, 200},
    {0, 200, 0},     {0, 0, 200},     {128, 0, 0},     {128, 255, 255}, {255, 0, 0},
    {255, 0, 128},   {0, 0, 128},     {255, 0, 255},   {255, 128, 0},   {255, 255, 128},
    {255, 128, 128}, {0, 0, 255},     {0, 255, 0},     {0, 128, 128},   {0, 64, 64},
    {198, 198, 198},
};
unsigned long standard_pixels[STANDARD_COLOR_COUNT];

Colormap colormap;
int colormap_is_private;

namespace {

[[noreturn]] void private_colormap_full()
{
  log_message(LOG_FATAL, "Private colormap ran out of entries -  exiting.");
  fatal_exit();
}

bool standard_color_try(int index)
{
  XColor color;
  // X takes 16 bits per channel, so 255 becomes 255 << 8 = 65280.
  color.red = static_cast<unsigned short>(standard_colors[index].red << 8);
  color.green = static_cast<unsigned short>(standard_colors[index].green << 8);
  color.blue = static_cast<unsigned short>(standard_colors[index].blue << 8);
  color.flags = DoRed | DoGreen | DoBlue;
  if (!XAllocColor(display, colormap, &color)) {
    return false;
  }
  standard_pixels[index] = color.pixel;
  return true;
}

}  // namespace

int visual_class_get()
{
  if (display_depth == 1) {
    log_message(LOG_VERBOSE, "found B/W display.");
    return VISUAL_MONO;
  }
  // The best class the screen offers at its depth decides.
  static const int classes[] = {DirectColor, TrueColor, PseudoColor,
                                StaticColor, GrayScale, StaticGray};
  XVisualInfo info;
  for (int visual_class : classes) {
    if (XMatchVisualInfo(display, screen_number, display_depth, visual_class, &info)) {
      if (visual_class == DirectColor || visual_class == TrueColor ||
          visual_class == PseudoColor) {
        log_message(LOG_VERBOSE, "color system booted ok.");
        return VISUAL_COLOR;
      }
      // A StaticColor, GrayScale or StaticGray match ends the search and counts as grayscale.
      break;
    }
  }
  log_message(LOG_VERBOSE, "found grayscale(?) display.");
  return VISUAL_GRAYSCALE;
}

void color_system_setup()
{
  colormap = DefaultColormap(display, screen_number);
  colormap_is_private = 0;
  standard_colors_allocate();
}

void standard_colors_allocate()
{
  for (int i = 0; i < STANDARD_COLOR_COUNT; i++) {
    if (standard_color_try(i)) {
      continue;
    }
    private_colormap_switch();
    if (!standard_color_try(i)) {
      private_colormap_full();
    }
  }
}

void private_colormap_switch()
{
  if (colormap_is_private) {
    private_colormap_full();
  }
  log_message(LOG_NORMAL, "Ran out of colors -  trying with a private colormap.");
  // XCopyColormapAndFree carries this client's allocations into the new map with the same pixel
  // values, so the entries of standard_pixels filled so far stay valid and only the failed index
  // is tried again.
  colormap = XCopyColormapAndFree(display, colormap);
  if (toplevel) {
    XtVaSetValues(toplevel, XtNcolormap, colormap, nullptr);
  }
  colormap_is_private = 1;
}
