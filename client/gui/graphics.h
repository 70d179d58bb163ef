// The fixed X resources every picture is drawn with (graphics contexts,
// stipples, fonts, cursors), the pictures themselves (`sprite`), read
// from XPM files and cut into cells, and the two intro pictures.
#pragma once

#include <X11/Xlib.h>

#include <vector>

struct sprite {
  Pixmap pixmap;  // at display_depth
  Pixmap mask;    // one bit deep; 0 without
  int width;
  int height;
  int has_mask;
};

extern GC copy_gc;       // every copy, masked overlays, lines and frames
extern GC font_gc;       // main_font, white on black
extern GC prod_font_gc;  // prod_font, white on black
extern GC fill_bg_gc;    // solid fills; foreground set before each use
extern GC fill_tile_gc;  // stippled fills; stipple and foreground set before each use
extern Pixmap stipple_gray50;
extern Pixmap stipple_gray25;
extern XFontStruct *main_font;
extern XFontStruct *prod_font;
extern Cursor goto_cursor;
extern Cursor drop_cursor;
extern Cursor nuke_cursor;
extern sprite *intro_sprite;
extern sprite *radar_sprite;

// The fonts of the tile set (a font that does not load ends the program),
// the stipples and the graphics contexts.
void graphics_setup();

// Null-terminated.
const char **graphics_file_extensions();
// Does not return when the file cannot be read.
sprite *graphics_load_file(const char *filename);
// A new sprite of that rectangle, with a mask exactly when the source has
// one. A rectangle that is empty or leaves the source ends the program.
sprite *graphics_crop_sprite(const sprite *source, int x, int y, int width, int height);
// Takes over both pixmaps.
sprite *graphics_new_sprite(Pixmap pixmap, Pixmap mask, int width, int height);
void graphics_free_sprite(sprite *picture);

void intro_pictures_load();
void intro_pictures_release();
void cursors_load();
// A tile-sized picture of the unit type on its move-type colour; the
// caller frees it.
Pixmap unit_type_pixmap_build(int type);

// A pixmap at display_depth of at least 1 x 1 pixels: X refuses a zero
// size, and widgets and tile sets may ask for one.
Pixmap pixmap_create(Drawable drawable, int width, int height);
// The sprite at (x, y), through its mask when it has one.
void pixmap_put_sprite(Drawable target, const sprite *picture, int x, int y);
// Text with its baseline at y, one pixel shadow in standard colour 0 under
// standard colour 1; gc carries the font.
void text_draw_shadowed(Drawable target, GC gc, int x, int y, const char *text);
// x that centres the text on the column.
int text_centre_x(XFontStruct *font, int column, const char *text);

// Bitmap data (rows padded to bytes, least significant bit leftmost) from
// a picture drawn with '#' for set pixels; with outline, every pixel next
// to a set one is set too (the mask of a cursor).
std::vector<unsigned char> bitmap_bits_from_picture(const char *const *rows, int width,
                                                    int height, bool outline);
