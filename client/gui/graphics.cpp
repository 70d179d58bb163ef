/*
 * Creates the shared X drawing resources and turns XPM files, character pictures and unit types
 * into pixmaps, cursors and sprites. graphics_setup has to run before the loading of intro
 * pictures, cropping or drawing, because those use its graphics contexts and main_font;
 * standard_pixels must be filled even earlier. Files become sprites through graphics_load_file,
 * cells are cut from them by graphics_crop_sprite, and pixmap_put_sprite lays them on a target.
 * The contexts are shared and changed in place, so a function either sets what it needs before
 * drawing or restores it afterwards.
 */
#include "graphics.h"

#include <X11/xpm.h>

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "colors.h"
#include "game.h"
#include "gui_main.h"
#include "log.h"
#include "mem.h"
#include "nation.h"
#include "options.h"
#include "shared.h"
#include "support.h"
#include "tilespec.h"
#include "unittype.h"

GC copy_gc;
GC font_gc;
GC prod_font_gc;
GC fill_bg_gc;
GC fill_tile_gc;
Pixmap stipple_gray50;
Pixmap stipple_gray25;
XFontStruct *main_font;
XFontStruct *prod_font;
Cursor goto_cursor;
Cursor drop_cursor;
Cursor nuke_cursor;
sprite *intro_sprite;
sprite *radar_sprite;

namespace {

// Both the number of rows and the length of each row; bitmap_bits_from_picture asserts the length
// in debug builds.
constexpr int CURSOR_SIZE = 27;

// One cursor to build: where to store the handle, the hot spot in pixels from the top left corner,
// and the drawing. The hot spot is the point that counts as the pointer position, so it has to
// move with the drawing: (25, 1) lies in the arrow's tip, (13, 25) on the lowest drawn row of the
// second picture, (13, 13) at the centre of the third.
struct cursor_picture {
  Cursor *cursor;
  int hot_x;
  int hot_y;
  const char *rows[CURSOR_SIZE];
};

// White on black; the mask adds a black outline so that the cursor shows
// on any map.
const cursor_picture cursor_pictures[] = {
    {&goto_cursor, 25, 1, {
        "........................##.",
        ".......................####",
        "......................#####",
        ".....................#####.",
        "....................#####..",
        "...................#####...",
        "..................#####....",
        ".................#####.....",
        "..........#.....#####......",
        "........####...#####.......",
        ".....#######..#####........",
        "...########..#####.........",
        "...##############..........",
        "...######.######...........",
        "....######.#####...........",
        "....##.####.####...........",
        "....###.####.###...........",
        "...#####.####.###..........",
        ".....####.####.#...........",
        "....#.####.#####...........",
        "....##.####.####...........",
        ".....##.####.##............",
        "......##.#####.............",
        "...........................",
        "...........................",
        "...........................",
        "...........................",
    }},
    {&drop_cursor, 13, 25, {
        "...........................",
        ".............#.............",
        "........###########........",
        "......###############......",
        "....###################....",
        "...#####################...",
        "..#######################..",
        "..#######################..",
        ".#########################.",
        ".#########################.",
        "..###.###.###.###.###.###..",
        ".#.....#.....#.....#.....#.",
        "..#.....#....#....#.....#..",
        "...#....#....#....#....#...",
        "....##...#...#...#...##....",
        "......#..#...#...#..#......",
        ".......#..#..#..#..#.......",
        "........#..#.#.#..#........",
        ".........###.#.###.........",
        "...........#####...........",
        "............###............",
        "...........#####...........",
        "...........#####...........",
        "...........#####...........",
        "...........#####...........",
        "...........#####...........",
        "...........................",
    }},
    {&nuke_cursor, 13, 13, {
        "...........................",
        "..........#######..........",
        "........###########........",
        "......###.........###......",
        ".....##.............##.....",
        "....##...............##....",
        "...##......#####......##...",
        "...#.....#########.....#...",
        "..##....##.......##....##..",
        "..#....##...###...##....#..",
        ".##....#....###....#....##.",
        ".##...##....###....##...##.",
        ".##...##.#########.##...##.",
        ".##...##.#########.##...##.",
        ".##...##.#########.##...##.",
        ".##...##....###....##...##.",
        ".##....#....###....#....##.",
        "..#....##...###...##....#..",
        "..##....##.......##....##..",
        "...#.....#########.....#...",
        "...##......#####......##...",
        "....##...............##....",
        ".....##.............##.....",
        "......###.........###......",
        "........###########........",
        "..........#######..........",
        "...........................",
    }},
};

const unsigned char stipple_gray50_bits[] = {0x03, 0x0C, 0x03, 0x0C};
const unsigned char stipple_gray25_bits[] = {0x08, 0x02, 0x08, 0x02};

XFontStruct *font_load(const char *name)
{
  XFontStruct *font = XLoadQueryFont(display, name);
  if (!font) {
    log_message(LOG_FATAL, "Failed loading font: %s", name);
    fatal_exit();
  }
  return font;
}

// Adds graphics_exposures = False to whatever the caller asks for, so that XCopyArea with these
// contexts does not queue an exposure event for each copy. X reads only the fields named in the
// mask, so the caller may leave the others unset, but the structure passed in is modified.
GC gc_create(unsigned long mask, XGCValues *values)
{
  values->graphics_exposures = False;
  return XCreateGC(display, root_window, mask | GCGraphicsExposures, values);
}

// Reads standard_pixels at the time of the call, so the standard colours must be allocated before.
GC font_gc_create(XFontStruct *font)
{
  XGCValues values;
  values.foreground = standard_pixels[COLOR_STD_WHITE];
  values.background = standard_pixels[COLOR_STD_BLACK];
  values.font = font->fid;
  return gc_create(GCForeground | GCBackground | GCFont, &values);
}

// Coordinates outside the picture count as unset, and the bounds are tested before the row is
// read. The outline search relies on this when it probes column -1 or the row below the last.
bool picture_pixel_set(const char *const *rows, int width, int height, int x, int y)
{
  return x >= 0 && y >= 0 && x < width && y < height && rows[y][x] == '#';
}

// Subtracting on the right avoids an overflow in x + width. In a source 100 wide, a cell 30 wide
// fits at x = 70 but not at 71; a cell wider than the source makes the right side negative, which
// no x >= 0 can satisfy.
bool crop_rectangle_fits(const sprite *source, int x, int y, int width, int height)
{
  return width > 0 && height > 0 && x >= 0 && y >= 0 && x <= source->width - width &&
         y <= source->height - height;
}

// The intro picture's motto in the text colour, centred, two lines above
// the bottom.
void intro_motto_draw(unsigned long pixel)
{
  int line_height = main_font->ascent + main_font->descent;
  const char *motto = program_motto();
  // font_gc keeps this foreground afterwards; text_draw_shadowed sets its own before each string.
  XSetForeground(display, font_gc, pixel);
  XDrawString(display, intro_sprite->pixmap, font_gc,
              text_centre_x(main_font, intro_sprite->width, motto),
              intro_sprite->height - 2 * line_height, motto,
              static_cast<int>(strlen(motto)));
}

// The word "version" over the version number, shadowed, at the bottom of
// the overview picture.
void radar_version_draw()
{
  int line_height = main_font->ascent + main_font->descent;
  // Baseline of the upper line. With ascent 12 and descent 3, line_height is 15 and 3 * 3 / 2
  // gives 4, so the baselines lie 19 and 4 pixels above the bottom edge. The lower line's descent
  // then leaves one row free, which its shadow takes.
  int y = radar_sprite->height - (main_font->descent * 3 / 2 + line_height);
  char version[64];
  safe_snprintf(version, sizeof(version), "%d.%d.%d%s", MAJOR_VERSION, MINOR_VERSION,
                PATCH_VERSION, VERSION_LABEL);
  const char *word = "version";
  text_draw_shadowed(radar_sprite->pixmap, font_gc,
                     text_centre_x(main_font, radar_sprite->width, word), y, word);
  text_draw_shadowed(radar_sprite->pixmap, font_gc,
                     text_centre_x(main_font, radar_sprite->width, version),
                     y + line_height, version);
}

// Returns an index into standard_pixels, not a pixel value; a move type not listed here gets
// black.
int move_type_color(int move_type)
{
  switch (move_type) {
  case LAND_MOVING:
    return COLOR_STD_GREEN;
  case SEA_MOVING:
    return COLOR_STD_BLUE;
  case HELI_MOVING:
    return COLOR_STD_YELLOW;
  case AIR_MOVING:
    return COLOR_STD_TURQUOISE;
  default:
    return COLOR_STD_BLACK;
  }
}

// Gives null when there is no own player or its race is not among the loaded nations, so the
// nation lookup is reached only with a valid index. Callers must be ready to draw without a flag.
const sprite *own_flag_sprite()
{
  const player *own = game.own_player;
  if (!own || own->race < 0 || own->race >= game.nations_loaded) {
    return nullptr;
  }
  return get_nation_by_plr(own)->flag_sprite;
}

}  // namespace

// The order matters: font_gc_create needs the id of a loaded font, and fill_tile_gc needs an
// existing stipple.
void graphics_setup()
{
  main_font = font_load(city_names_font);
  prod_font = font_load(city_productions_font);

  stipple_gray50 = XCreateBitmapFromData(
      display, root_window, reinterpret_cast<const char *>(stipple_gray50_bits), 4, 4);
  stipple_gray25 = XCreateBitmapFromData(
      display, root_window, reinterpret_cast<const char *>(stipple_gray25_bits), 4, 4);

  XGCValues values;
  copy_gc = gc_create(0, &values);
  font_gc = font_gc_create(main_font);
  prod_font_gc = font_gc_create(prod_font);

  values.foreground = 0;
  values.background = 0;
  fill_bg_gc = gc_create(GCForeground | GCBackground, &values);
  // values still holds the zero foreground and background from above, and the mask below applies
  // them here too.
  values.fill_style = FillStippled;
  values.stipple = stipple_gray50;
  fill_tile_gc = gc_create(GCForeground | GCBackground | GCFillStyle | GCStipple, &values);
}

const char **graphics_file_extensions()
{
  // Static, so the returned pointer stays valid after the call.
  static const char *extensions[] = {"xpm", nullptr};
  return extensions;
}

sprite *graphics_load_file(const char *filename)
{
  // Only a colour shortage repeats the loop; the other paths return or end the program. The
  // attributes are set up afresh on each pass so that the second read uses the colormap in force
  // after the switch.
  for (;;) {
    XpmAttributes attributes;
    attributes.valuemask = XpmColormap | XpmCloseness;
    attributes.colormap = colormap;
    // Lets a colour that cannot be allocated be replaced by a near one already in the colormap;
    // the distance is measured on X's 0 to 65535 scale for each colour component.
    attributes.closeness = 40000;
    Pixmap pixmap = 0;
    Pixmap mask = 0;
    int status = XpmReadFileToPixmap(display, root_window, filename, &pixmap, &mask,
                                     &attributes);
    // XpmColorError is a partial success that can still deliver pixmaps, hence the release below
    // before trying again.
    if (status == XpmColorError || status == XpmColorFailed) {
      // Once more in a private colormap; a second shortage ends the program.
      if (pixmap) {
        XFreePixmap(display, pixmap);
      }
      if (mask) {
        XFreePixmap(display, mask);
      }
      XpmFreeAttributes(&attributes);
      private_colormap_switch();
      continue;
    }
    if (status != XpmSuccess) {
      log_message(LOG_FATAL, "Failed reading XPM file: %s", filename);
      fatal_exit();
    }
    // The read reports the picture's size in attributes. The sprite takes over both pixmaps, so
    // only the attributes are freed here; a file without transparent pixels leaves mask at 0,
    // which makes a sprite without a mask.
    sprite *picture = graphics_new_sprite(pixmap, mask, static_cast<int>(attributes.width),
                                          static_cast<int>(attributes.height));
    XpmFreeAttributes(&attributes);
    return picture;
  }
}

// Copies the pixels instead of sharing them, so the cell and its source are freed independently.
sprite *graphics_crop_sprite(const sprite *source, int x, int y, int width, int height)
{
  if (!crop_rectangle_fits(source, x, y, width, height)) {
    log_message(LOG_FATAL,
                "The tile set names a cell of %dx%d pixels at (%d, %d) in a picture of %dx%d.",
                width, height, x, y, source->width, source->height);
    fatal_exit();
  }
  Pixmap pixmap = pixmap_create(root_window, width, height);
  XCopyArea(display, source->pixmap, pixmap, copy_gc, x, y, width, height, 0, 0);
  Pixmap mask = 0;
  if (source->has_mask) {
    mask = XCreatePixmap(display, root_window, width, height, 1);
    // A graphics context works only on drawables of the depth it was made for. The mask is one bit
    // deep, so copy_gc, made for the root window, cannot be used on it.
    GC mask_gc = XCreateGC(display, mask, 0, nullptr);
    XCopyArea(display, source->mask, mask, mask_gc, x, y, width, height, 0, 0);
    XFreeGC(display, mask_gc);
  }
  return graphics_new_sprite(pixmap, mask, width, height);
}

sprite *graphics_new_sprite(Pixmap pixmap, Pixmap mask, int width, int height)
{
  sprite *picture = static_cast<sprite *>(QEL_MALLOC(sizeof(sprite)));
  picture->pixmap = pixmap;
  picture->mask = mask;
  picture->width = width;
  picture->height = height;
  // Kept in step with mask here, since cropping, drawing and freeing test has_mask rather than the
  // pixmap.
  picture->has_mask = mask != 0;
  return picture;
}

// Releases the pixmaps along with the structure, so neither may be in use elsewhere. The picture
// itself must not be null.
void graphics_free_sprite(sprite *picture)
{
  if (picture->pixmap) {
    XFreePixmap(display, picture->pixmap);
  }
  if (picture->has_mask) {
    XFreePixmap(display, picture->mask);
  }
  free(picture);
}

void intro_pictures_load()
{
  XColor text_color;
  // XAllocColor needs the components that parsing fills in, so it runs only after a successful
  // parse. If either step fails, the motto is drawn in standard white, and there is nothing to
  // give back at the end.
  bool allocated = XParseColor(display, colormap, "#2D71E3", &text_color) &&
                   XAllocColor(display, colormap, &text_color);
  unsigned long pixel = allocated ? text_color.pixel : standard_pixels[COLOR_STD_WHITE];

  intro_sprite = graphics_load_file(main_intro_filename);
  intro_motto_draw(pixel);
  radar_sprite = graphics_load_file(minimap_intro_filename);
  radar_version_draw();

  if (allocated) {
    XFreeColors(display, colormap, &pixel, 1, 0);
  }
}

// Clearing the pointers makes a second call harmless and a new load possible.
void intro_pictures_release()
{
  if (intro_sprite) {
    graphics_free_sprite(intro_sprite);
    intro_sprite = nullptr;
  }
  if (radar_sprite) {
    graphics_free_sprite(radar_sprite);
    radar_sprite = nullptr;
  }
}

void cursors_load()
{
  XColor colors[2];
  colors[0].pixel = standard_pixels[COLOR_STD_WHITE];
  colors[1].pixel = standard_pixels[COLOR_STD_BLACK];
  // XCreatePixmapCursor takes its colours from the red, green and blue fields and not from pixel,
  // so these must be looked up first.
  XQueryColors(display, colormap, colors, 2);
  for (const cursor_picture &picture : cursor_pictures) {
    // A bit set in both bitmaps shows white, one set only in the mask shows black, and one missing
    // from the mask lets the map through. The outlined mask covers every source pixel as well as
    // its neighbours.
    std::vector<unsigned char> source_bits =
        bitmap_bits_from_picture(picture.rows, CURSOR_SIZE, CURSOR_SIZE, false);
    std::vector<unsigned char> mask_bits =
        bitmap_bits_from_picture(picture.rows, CURSOR_SIZE, CURSOR_SIZE, true);
    Pixmap source = XCreateBitmapFromData(display, root_window,
                                          reinterpret_cast<const char *>(source_bits.data()),
                                          CURSOR_SIZE, CURSOR_SIZE);
    Pixmap mask = XCreateBitmapFromData(display, root_window,
                                        reinterpret_cast<const char *>(mask_bits.data()),
                                        CURSOR_SIZE, CURSOR_SIZE);
    *picture.cursor = XCreatePixmapCursor(display, source, mask, &colors[0], &colors[1],
                                          picture.hot_x, picture.hot_y);
    // The cursor does not need its pixmaps once it is created.
    XFreePixmap(display, source);
    XFreePixmap(display, mask);
  }
}

// Paints from back to front: move-type colour, then the own flag unless solid_color_behind_units
// is set, then the unit. A type out of range is not an error: it gets black and no unit picture,
// though the flag may still appear.
Pixmap unit_type_pixmap_build(int type)
{
  Pixmap pixmap = pixmap_create(root_window, normal_tile_width, normal_tile_height);
  int color = type >= 0 && type < game.num_unit_types ? move_type_color(unit_types[type].move_type)
                                                      : COLOR_STD_BLACK;
  XSetForeground(display, fill_bg_gc, standard_pixels[color]);
  XFillRectangle(display, pixmap, fill_bg_gc, 0, 0, normal_tile_width, normal_tile_height);
  if (!solid_color_behind_units) {
    const sprite *flag = own_flag_sprite();
    if (flag) {
      pixmap_put_sprite(pixmap, flag, 0, 0);
    }
  }
  if (type >= 0 && type < game.num_unit_types && unit_types[type].sprite_ref) {
    pixmap_put_sprite(pixmap, unit_types[type].sprite_ref, 0, 0);
  }
  return pixmap;
}

// Raises each side separately, so a request for 0 by 20 gives 1 by 20.
Pixmap pixmap_create(Drawable drawable, int width, int height)
{
  return XCreatePixmap(display, drawable, width > 0 ? width : 1, height > 0 ? height : 1,
                       display_depth);
}

void pixmap_put_sprite(Drawable target, const sprite *picture, int x, int y)
{
  if (picture->has_mask) {
    // The clip origin is in target coordinates; moving it to (x, y) lines the mask up with the
    // place where the sprite lands.
    XSetClipOrigin(display, copy_gc, x, y);
    XSetClipMask(display, copy_gc, picture->mask);
  }
  XCopyArea(display, picture->pixmap, target, copy_gc, 0, 0, picture->width, picture->height,
            x, y);
  if (picture->has_mask) {
    // copy_gc is shared, so a mask left in place would cut holes in later copies, such as those of
    // graphics_crop_sprite. The leftover origin has no effect without a mask.
    XSetClipMask(display, copy_gc, None);
  }
}

void text_draw_shadowed(Drawable target, GC gc, int x, int y, const char *text)
{
  int length = static_cast<int>(strlen(text));
  // The shadow goes first so that the white text covers it where they overlap. The context is left
  // with a white foreground.
  XSetForeground(display, gc, standard_pixels[COLOR_STD_BLACK]);
  XDrawString(display, target, gc, x + 1, y + 1, text, length);
  XSetForeground(display, gc, standard_pixels[COLOR_STD_WHITE]);
  XDrawString(display, target, gc, x, y, text, length);
}

// For a column of 100 and a text 41 pixels wide this gives 50 - 20 = 30. A text wider than the
// column gives a negative x and sticks out on both sides: 120 pixels gives -10.
int text_centre_x(XFontStruct *font, int column, const char *text)
{
  return column / 2 - XTextWidth(font, text, static_cast<int>(strlen(text))) / 2;
}

std::vector<unsigned char> bitmap_bits_from_picture(const char *const *rows, int width,
                                                    int height, bool outline)
{
  // Rounds up to whole bytes: a width of 27 needs 4 bytes per row, so a cursor takes 108 bytes.
  int row_bytes = (width + 7) / 8;
  std::vector<unsigned char> bits(static_cast<size_t>(row_bytes * height), 0);
  // With reach 1 the loops look at the 3 by 3 block around the pixel, diagonals included; with
  // reach 0 they look at the pixel alone. They stop at the first hit.
  int reach = outline ? 1 : 0;
  for (int y = 0; y < height; y++) {
    // A shorter row would be read past its end, because picture_pixel_set checks x only against
    // width.
    assert(strlen(rows[y]) == static_cast<size_t>(width));
    for (int x = 0; x < width; x++) {
      bool set = false;
      for (int dy = -reach; dy <= reach && !set; dy++) {
        for (int dx = -reach; dx <= reach && !set; dx++) {
          set = picture_pixel_set(rows, width, height, x + dx, y + dy);
        }
      }
      if (set) {
        // For x = 10, y = 2 and 4 bytes per row this is byte 2 * 4 + 1 = 9 and bit 2, the value 4.
        // Counting bits from the lowest matches the order XCreateBitmapFromData expects.
        bits[static_cast<size_t>(y * row_bytes + x / 8)] |=
            static_cast<unsigned char>(1 << (x % 8));
      }
    }
  }
  return bits;
}
