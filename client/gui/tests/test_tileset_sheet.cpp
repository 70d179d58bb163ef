// Every sprite of the shipped tile set, cut by the real graphics layer and
// laid out on one sheet in a window of a large private X server, captured
// into the test output for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "colors.h"
#include "graphics.h"
#include "gui_main.h"
#include "gui_test_support.h"
#include "hash.h"
#include "tilespec.h"
#include "xvfb.h"

namespace {

const int SHEET_WIDTH = 2400;
const int SHEET_MAX_HEIGHT = 2400;
const int GAP = 3;
const int HEADING = 24;

struct sheet_cell {
  const sprite *picture;
  int x;
  int y;
};

struct sheet_heading {
  std::string text;
  int y;  // baseline
};

struct sheet_layout {
  std::vector<sheet_cell> cells;
  std::vector<sheet_heading> headings;
  int height = 0;
};

// One name per sprite, the first of its tags.
std::map<std::string, const sprite *> sprites_by_first_tag()
{
  std::map<const sprite *, std::string> first;
  for (unsigned i = 0; i < sprite_hash->num_buckets; i++) {
    const hash_slot &slot = sprite_hash->buckets[i];
    if (slot.used != HASH_SLOT_USED) {
      continue;
    }
    const sprite *picture = static_cast<const sprite *>(slot.data);
    std::string tag = static_cast<const char *>(slot.key);
    auto found = first.find(picture);
    if (found == first.end() || tag < found->second) {
      first[picture] = tag;
    }
  }
  std::map<std::string, const sprite *> sorted;
  for (const auto &[picture, tag] : first) {
    sorted[tag] = picture;
  }
  return sorted;
}

// Rows of sprites in tag order; each group of tags (the text before the
// first '.') starts a new row under its heading.
sheet_layout sheet_lay_out()
{
  sheet_layout layout;
  std::string group;
  int x = GAP;
  int y = 0;
  int row_height = 0;
  for (const auto &[tag, picture] : sprites_by_first_tag()) {
    std::string own = tag.substr(0, tag.find('.'));
    bool new_group = own != group;
    if (new_group || x + picture->width + GAP > SHEET_WIDTH) {
      y += row_height + GAP;
      x = GAP;
      row_height = 0;
    }
    if (new_group) {
      group = own;
      y += HEADING;
      layout.headings.push_back({group, y - 6});
    }
    layout.cells.push_back({picture, x, y});
    x += picture->width + GAP;
    row_height = std::max(row_height, picture->height);
  }
  layout.height = y + row_height + GAP;
  return layout;
}

Pixmap sheet_draw(const sheet_layout &layout)
{
  Pixmap sheet = pixmap_create(root_window, SHEET_WIDTH, layout.height);
  XSetForeground(display, fill_bg_gc, standard_pixels[COLOR_STD_BLACK]);
  XFillRectangle(display, sheet, fill_bg_gc, 0, 0, SHEET_WIDTH, layout.height);
  for (const sheet_heading &heading : layout.headings) {
    text_draw_shadowed(sheet, font_gc, GAP, heading.y, heading.text.c_str());
  }
  for (const sheet_cell &cell : layout.cells) {
    pixmap_put_sprite(sheet, cell.picture, cell.x, cell.y);
  }
  return sheet;
}

}  // namespace

TEST(TilesetSheet, EverySpriteOfTheDefaultSetOnOneSheet)
{
  std::string size = std::to_string(SHEET_WIDTH) + "x" + std::to_string(SHEET_MAX_HEIGHT);
  xvfb_server large = xvfb_start({size + "x24"});
  x_session_open(large.display);
  test_data_path_set();
  tileset_read_main_file("vizodur");
  tileset_load_all();

  sheet_layout layout = sheet_lay_out();
  ASSERT_LE(layout.height, SHEET_MAX_HEIGHT);
  EXPECT_GE(layout.cells.size(), 600u) << "the set has shrunk";
  // The sheet is the window's background, so the server repaints it itself.
  Pixmap sheet = sheet_draw(layout);
  Window window = XCreateSimpleWindow(display, root_window, 0, 0, SHEET_WIDTH,
                                      static_cast<unsigned>(layout.height), 0, 0, 0);
  XSetWindowBackgroundPixmap(display, window, sheet);
  XMapRaised(display, window);
  XSync(display, False);

  // Terrain, units, flags and cities in their own colours: far more than
  // the few colours of a sheet that failed to draw.
  std::string shot = test_output_file("vizodur-sprites.png");
  EXPECT_GE(window_screenshot(large.display, window, shot, 120), 120) << shot;
  RecordProperty("screenshot", shot);

  XDestroyWindow(display, window);
  XFreePixmap(display, sheet);
  tileset_free_all();
  XSync(display, False);
  x_session_close();
  xvfb_stop(large);
}
