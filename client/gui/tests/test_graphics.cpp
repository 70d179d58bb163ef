// Colours, the private colormap, fonts, stipples and pictures: XPM files
// with and without transparency, cells cut from them, the broken cases
// that end the program, the intro pictures and a unit type's picture.
#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

#include "colors.h"
#include "game.h"
#include "graphics.h"
#include "gui_main.h"
#include "gui_test_support.h"
#include "nation.h"
#include "options.h"
#include "test_process.h"
#include "test_world.h"
#include "tilespec.h"

namespace {

using Colors = XSessionTest;
using Pictures = XSessionTest;

// The session is not opened in the set-up: a test first fills the colormap and then calls
// x_session_open, because the start-up has to meet a colormap that is already full. TearDown
// closes both connections.
class EightBitColors : public FatalCaptureTest {
protected:
  void TearDown() override
  {
    // The filler is null when no test step opened it or when XOpenDisplay failed. Closing the
    // connection gives its colour cells back to the server, so they are not freed one by one.
    if (filler) {
      XCloseDisplay(filler);
    }
    x_session_close();
    FatalCaptureTest::TearDown();
  }
  // Another client takes every free cell of the default colormap.
  void default_colormap_fill()
  {
    // The suffix ".1" selects the display's second screen, the same one the test later opens its
    // session on; each screen has a default colormap of its own.
    filler = XOpenDisplay((test_display() + ".1").c_str());
    ASSERT_NE(filler, nullptr);
    Colormap shared = DefaultColormap(filler, DefaultScreen(filler));
    unsigned long pixel;
    // Takes one read/write cell at a time until the server refuses. Such cells belong to this
    // client alone, so another client's XAllocColor cannot share them even for an equal colour.
    // The pixel is overwritten each time since its value is not needed.
    while (XAllocColorCells(filler, shared, False, nullptr, 0, &pixel, 1)) {
    }
    XSync(filler, False);
  }
  Display *filler = nullptr;
};

// Each string is a row and each character a pixel, so {"rrbb", "rrbb", "bbbb"} gives a picture 4
// wide and 3 high.
std::string picture_file(const std::vector<std::string> &rows, bool transparent)
{
  std::string path = temp_dir_make() + "/picture.xpm";
  file_write_all(path, xpm_text(rows, transparent));
  return path;
}

unsigned long pixel_of(int index)
{
  return standard_pixels[index];
}

// The colours of xpm_text's 'r' and 'b' among the standard ones.
constexpr int XPM_RED = COLOR_STD_RED;
constexpr int XPM_BLUE = 16;

// Scans from the top left corner and stops at the first match. The width and height must lie
// within the pixmap, or XGetImage fails with an X error.
bool pixmap_has_pixel(Pixmap pixmap, int width, int height, unsigned long pixel)
{
  XImage *image = XGetImage(display, pixmap, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  bool found = false;
  for (int y = 0; y < height && !found; y++) {
    for (int x = 0; x < width && !found; x++) {
      found = XGetPixel(image, x, y) == pixel;
    }
  }
  XDestroyImage(image);
  return found;
}

}  // namespace

TEST_F(Colors, TheTwentyOneStandardColoursAreAllocatedExactly)
{
  ASSERT_EQ(visual_class_get(), VISUAL_COLOR);
  EXPECT_EQ(colormap_is_private, 0);
  for (int i = 0; i < STANDARD_COLOR_COUNT; i++) {
    XColor color;
    color.pixel = standard_pixels[i];
    XQueryColor(display, colormap, &color);
    // X returns 16 bits a channel and the table holds 8, so only the high byte is compared: 0xFFFF
    // >> 8 is 255.
    EXPECT_EQ(color.red >> 8, standard_colors[i].red) << i;
    EXPECT_EQ(color.green >> 8, standard_colors[i].green) << i;
    EXPECT_EQ(color.blue >> 8, standard_colors[i].blue) << i;
  }
  // Two entries may share one pixel value, so a pixel does not always tell which entry it came
  // from.
  EXPECT_EQ(standard_pixels[9], standard_pixels[2]);
}

TEST_F(Colors, StipplesAreLeftmostBitFirst)
{
  // Row bytes 0x03, 0x0C: pixels 0 and 1, then 2 and 3.
  XImage *half = XGetImage(display, stipple_gray50, 0, 0, 4, 4, 1, XYPixmap);
  XImage *quarter = XGetImage(display, stipple_gray25, 0, 0, 4, 4, 1, XYPixmap);
  const char *half_rows[] = {"##..", "..##", "##..", "..##"};
  // With the leftmost pixel in the lowest bit, "...#" is 0x08 and ".#.." is 0x02: one pixel in
  // four is set, against two in four above.
  const char *quarter_rows[] = {"...#", ".#..", "...#", ".#.."};
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 4; x++) {
      EXPECT_EQ(XGetPixel(half, x, y), half_rows[y][x] == '#' ? 1u : 0u) << x << "," << y;
      EXPECT_EQ(XGetPixel(quarter, x, y), quarter_rows[y][x] == '#' ? 1u : 0u)
          << x << "," << y;
    }
  }
  XDestroyImage(half);
  XDestroyImage(quarter);
}

TEST_F(Colors, ASecondColormapShortageEndsTheProgram)
{
  // The flag set by hand makes the switch count as already done, so the fatal path is reached
  // without filling a colormap.
  colormap_is_private = 1;
  EXPECT_THROW(private_colormap_switch(), fatal_stop);
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "0: Private colormap ran out of entries -  exiting."}));
}

TEST_F(EightBitColors, AFullDefaultColormapSwitchesToAPrivateOneOnce)
{
  default_colormap_fill();
  x_session_open(test_display() + ".1");
  EXPECT_EQ(visual_class_get(), VISUAL_COLOR);
  // The whole list is compared, so a second message, and with it a second attempt to switch, would
  // fail here.
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "1: Ran out of colors -  trying with a private colormap."}));
  EXPECT_EQ(colormap_is_private, 1);
  EXPECT_NE(colormap, DefaultColormap(display, screen_number));
  // The shell must carry the new colormap too, since window managers install the one named by the
  // top-level window.
  Colormap shell_colormap = 0;
  XtVaGetValues(toplevel, XtNcolormap, &shell_colormap, nullptr);
  EXPECT_EQ(shell_colormap, colormap);
  // Every colour, the one that ran out included, stands in the new map.
  for (int i = 0; i < STANDARD_COLOR_COUNT; i++) {
    XColor color;
    color.pixel = standard_pixels[i];
    XQueryColor(display, colormap, &color);
    EXPECT_EQ(color.red >> 8, standard_colors[i].red) << i;
    EXPECT_EQ(color.blue >> 8, standard_colors[i].blue) << i;
  }
}

TEST_F(Pictures, MasksOnlyWhereThePictureHasTransparentPixels)
{
  sprite *opaque = graphics_load_file(picture_file({"rrbb", "rrbb", "bbbb"}, false).c_str());
  EXPECT_EQ(opaque->width, 4);
  EXPECT_EQ(opaque->height, 3);
  EXPECT_EQ(opaque->has_mask, 0);
  // Columns 2 and 3 over all three rows, which are blue throughout. A cell is a sprite of its own
  // and is freed apart from its picture.
  sprite *cell = graphics_crop_sprite(opaque, 2, 0, 2, 3);
  EXPECT_EQ(cell->has_mask, 0);
  EXPECT_EQ(drawable_pixel(cell->pixmap, 0, 0), pixel_of(XPM_BLUE));
  graphics_free_sprite(cell);
  graphics_free_sprite(opaque);

  sprite *masked = graphics_load_file(picture_file({"r..b", ".rb."}, true).c_str());
  ASSERT_EQ(masked->has_mask, 1);
  // Cuts ".b" over "b." out of "r..b" over ".rb.", so the mask has to be cut at the same offset as
  // the picture.
  sprite *corner = graphics_crop_sprite(masked, 2, 0, 2, 2);
  ASSERT_EQ(corner->has_mask, 1);
  EXPECT_EQ(corner->width, 2);
  EXPECT_EQ(drawable_pixel(corner->mask, 0, 0), 0u);  // '.'
  EXPECT_EQ(drawable_pixel(corner->mask, 1, 0), 1u);  // 'b'
  EXPECT_EQ(drawable_pixel(corner->mask, 0, 1), 1u);  // 'b'
  EXPECT_EQ(drawable_pixel(corner->pixmap, 1, 0), pixel_of(XPM_BLUE));
  graphics_free_sprite(corner);
  graphics_free_sprite(masked);
}

TEST_F(Pictures, CellsOutsideThePictureOrOfNoSizeEndTheProgram)
{
  sprite *picture = graphics_load_file(picture_file({"rrbb", "rrbb"}, false).c_str());
  // The picture is 4 by 2. {3, 0, 2, 2} would end at column 5 and {0, 1, 2, 2} at row 3. In the
  // last case 2 + 2147483647 does not fit an int, so a bounds check that simply adds the two
  // cannot be relied on to refuse it.
  struct {
    int x, y, width, height;
  } cells[] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {3, 0, 2, 2}, {0, 1, 2, 2},
               {0, 0, 0, 2}, {0, 0, 2, 0},  {0, 0, -1, 1}, {2, 0, 2147483647, 1}};
  for (const auto &c : cells) {
    captured.clear();
    EXPECT_THROW(graphics_crop_sprite(picture, c.x, c.y, c.width, c.height), fatal_stop)
        << c.x << " " << c.y << " " << c.width << " " << c.height;
    ASSERT_EQ(captured.size(), 1u);
    // Only the fixed first 29 characters are compared; the rest of the message is left open.
    EXPECT_EQ(captured[0].substr(0, 29), "0: The tile set names a cell ");
  }
  // The whole picture is a cell too.
  graphics_free_sprite(graphics_crop_sprite(picture, 0, 0, 4, 2));
  graphics_free_sprite(picture);
}

TEST_F(Pictures, FilesThatAreNoPicturesAndMissingFontsEndTheProgram)
{
  std::string dir = temp_dir_make();
  // The header promises 2 by 2 pixels in one colour, but the text ends before any colour or pixel
  // line.
  file_write_all(dir + "/broken.xpm", "/* XPM */\nstatic char *x[] = {\n\"2 2 1 1\",\n");
  for (std::string path : {dir + "/broken.xpm", dir + "/missing.xpm"}) {
    captured.clear();
    EXPECT_THROW(graphics_load_file(path.c_str()), fatal_stop);
    EXPECT_EQ(captured, std::vector<std::string>{"0: Failed reading XPM file: " + path});
  }

  // The font name is heap memory, so the old one is freed and the new one made with strdup. It
  // must be in place before graphics_setup loads the fonts.
  free(city_productions_font);
  city_productions_font = strdup("qel-no-such-font");
  captured.clear();
  EXPECT_THROW(graphics_setup(), fatal_stop);
  EXPECT_EQ(captured, std::vector<std::string>{"0: Failed loading font: qel-no-such-font"});
}

TEST_F(Pictures, IntroPicturesCarryTheirTexts)
{
  std::string dir = temp_dir_make();
  std::string intro = dir + "/intro.xpm";
  std::string radar = dir + "/radar.xpm";
  // Both pictures are plain red, so any other colour found in them later was drawn by the loading.
  file_write_all(intro, xpm_text(std::vector<std::string>(100, std::string(400, 'r'))));
  file_write_all(radar, xpm_text(std::vector<std::string>(100, std::string(160, 'r'))));
  main_intro_filename = strdup(intro.c_str());
  minimap_intro_filename = strdup(radar.c_str());

  intro_pictures_load();
  ASSERT_NE(intro_sprite, nullptr);
  ASSERT_NE(radar_sprite, nullptr);
  EXPECT_EQ(intro_sprite->width, 400);
  // The motto in #2D71E3 (a TrueColor pixel of that value); the version
  // in white over its black shadow.
  EXPECT_TRUE(pixmap_has_pixel(intro_sprite->pixmap, 400, 100, 0x2D71E3));
  EXPECT_TRUE(pixmap_has_pixel(radar_sprite->pixmap, 160, 100, pixel_of(COLOR_STD_WHITE)));
  EXPECT_TRUE(pixmap_has_pixel(radar_sprite->pixmap, 160, 100, pixel_of(COLOR_STD_BLACK)));
  EXPECT_FALSE(pixmap_has_pixel(radar_sprite->pixmap, 160, 100, 0x2D71E3));
  intro_pictures_release();
  EXPECT_EQ(intro_sprite, nullptr);
  EXPECT_EQ(radar_sprite, nullptr);
  free(main_intro_filename);
  free(minimap_intro_filename);
}

TEST_F(Pictures, AUnitTypePictureShowsItsMoveTypeColourTypeAndFlag)
{
  world_reset();
  world_players(1);
  // The flag is looked up through the player's race, here 0, which is why nations[0] gets the flag
  // picture below.
  game.own_player = &game.players[0];
  game.own_player->race = 0;
  nations_allocate(1);
  game.nations_loaded = 1;
  // The type's picture covers the top left pixel, the flag the one right
  // of it; the rest of the tile shows the colour of sea units.
  nations[0].flag_sprite = graphics_load_file(picture_file({"..r.", "...."}, true).c_str());
  unit_types[TEST_SEA_UNIT].sprite_ref =
      graphics_load_file(picture_file({"b...", "...."}, true).c_str());

  // Pixel (2, 0) tells the two modes apart: it is the flag's red without the solid colour and the
  // background's blue with it. Pixel (29, 29) lies outside both 4 by 2 pictures and shows the
  // background in either mode.
  for (int solid : {0, 1}) {
    solid_color_behind_units = solid;
    Pixmap picture = unit_type_pixmap_build(TEST_SEA_UNIT);
    EXPECT_EQ(drawable_pixel(picture, 0, 0), pixel_of(XPM_BLUE));
    EXPECT_EQ(drawable_pixel(picture, 2, 0), pixel_of(solid ? COLOR_STD_BLUE : XPM_RED));
    EXPECT_EQ(drawable_pixel(picture, 29, 29), pixel_of(COLOR_STD_BLUE));
    XFreePixmap(display, picture);
  }
  // A type the rules do not have: black, with the flag only.
  solid_color_behind_units = 0;
  // Type ids run from 0, so the count itself is the first id without a type. The caller owns the
  // returned pixmap here as well.
  Pixmap none = unit_type_pixmap_build(game.num_unit_types);
  EXPECT_EQ(drawable_pixel(none, 0, 0), pixel_of(COLOR_STD_BLACK));
  EXPECT_EQ(drawable_pixel(none, 2, 0), pixel_of(XPM_RED));
  XFreePixmap(display, none);

  // The flag is freed while nations[0] still exists, before nations_release. The unit type's
  // pointer is cleared after its sprite is freed, so that later code does not meet a dangling one.
  graphics_free_sprite(nations[0].flag_sprite);
  graphics_free_sprite(unit_types[TEST_SEA_UNIT].sprite_ref);
  unit_types[TEST_SEA_UNIT].sprite_ref = nullptr;
  nations_release(1);
  game.own_player = nullptr;
  world_reset();
}
