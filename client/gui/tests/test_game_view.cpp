// The map view of a real game: the X start-up of this process with the
// shipped tile set and an options file that asks for the grid, joined to
// the real qelserver that has loaded a saved game with cities, units and
// unknown land (a fixed map seed). What the view shows against the
// client's model, the scroll bar, the overview, the repaints of a whole
// turn's packets, and the information panel and a report page of the
// server.
#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "capability.h"
#include "city.h"
#include "clinet.h"
#include "colors.h"
#include "control.h"
#include "game.h"
#include "graphics.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "gui_test_support.h"
#include "real_game.h"
#include "map.h"
#include "mapview.h"
#include "options.h"
#include "overview.h"
#include "packets_world.h"
#include "player.h"
#include "qelclient.h"
#include "server_process.h"
#include "shared.h"
#include "spritestack.h"
#include "test_process.h"
#include "tilespec.h"
#include "unit.h"
#include "unittype.h"

namespace {

// A view cell of an image of the store or the window.
struct cell_image {
  XImage *image = nullptr;
  int width = 0;
  int height = 0;

  // The whole store, or as much of the view as the window shows.
  explicit cell_image(Drawable drawable)
  {
    XSync(display, False);
    width = map_view_width * normal_tile_width;
    height = map_view_height * normal_tile_height;
    if (drawable != map_canvas_store) {
      width = std::min(width, static_cast<int>(widget_width(map_canvas)));
      height = std::min(height, static_cast<int>(widget_height(map_canvas)));
    }
    image = XGetImage(display, drawable, 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), AllPlanes, ZPixmap);
  }
  ~cell_image() { XDestroyImage(image); }
  cell_image(const cell_image &) = delete;
  cell_image &operator=(const cell_image &) = delete;

  unsigned long at(int x, int y) const { return XGetPixel(image, x, y); }
  // How many pixels of the cell have the value.
  int counted(int col, int row, unsigned long pixel) const
  {
    int count = 0;
    for (int j = 0; j < normal_tile_height; j++) {
      for (int i = 0; i < normal_tile_width; i++) {
        count += at(col * normal_tile_width + i, row * normal_tile_height + j) == pixel;
      }
    }
    return count;
  }
  bool cell_equals(int col, int row, const cell_image &other, int other_col) const
  {
    for (int j = 0; j < normal_tile_height; j++) {
      for (int i = 0; i < normal_tile_width; i++) {
        int y = row * normal_tile_height + j;
        if (at(col * normal_tile_width + i, y) != other.at(other_col * normal_tile_width + i, y)) {
          return false;
        }
      }
    }
    return true;
  }
};

class GameView : public RealGameTest {
protected:
  // The view cell of the focus unit, which blinks; -1 when none is in view.
  static int focus_col()
  {
    unit *focus = unit_focus_get();
    return focus && mapcanvas_tile_visible(focus->x, focus->y) ? map_to_canvas_x(focus->x) : -1;
  }
  static int focus_row()
  {
    unit *focus = unit_focus_get();
    return focus ? map_to_canvas_y(focus->y) : -1;
  }

};

bool own_city_near(int x, int y)
{
  return player_city_within_box(game.own_player, x, y);
}

struct view_counts {
  int unknown = 0;
  int known = 0;
  int white_lines = 0;
  int black_lines = 0;
  int names = 0;
};

// The store's cells against the model: unknown tiles all black, known ones
// their terrain, the left grid line of each known pair in one colour; and
// each city's name on the window in the row under it.
void view_check(view_counts &counts)
{
  cell_image store(map_canvas_store);
  unsigned long black = standard_pixels[COLOR_STD_BLACK];
  unsigned long white = standard_pixels[COLOR_STD_WHITE];
  int area = normal_tile_width * normal_tile_height;
  for (int row = 0; row < map_view_height; row++) {
    int y = map_view_y0 + row;
    for (int col = 0; col < map_view_width; col++) {
      int x = map_wrap_x(map_view_x0 + col);
      if (!map_row_valid(y) || map_tile_at(x, y)->known == TILE_UNKNOWN) {
        EXPECT_EQ(store.counted(col, row, black), area) << x << "," << y;
        counts.unknown++;
        continue;
      }
      EXPECT_LT(store.counted(col, row, black), area * 9 / 10) << x << "," << y;
      counts.known++;
      if (map_tile_at(x - 1, y)->known == TILE_UNKNOWN) {
        continue;
      }
      unsigned long want = own_city_near(x, y) || own_city_near(x - 1, y) ? white : black;
      // The corner belongs to the top line.
      for (int j = 1; j < normal_tile_height; j++) {
        ASSERT_EQ(store.at(col * normal_tile_width, row * normal_tile_height + j), want)
            << x << "," << y << " at " << j;
      }
      (want == white ? counts.white_lines : counts.black_lines)++;
    }
  }

  cell_image window(XtWindow(map_canvas));
  for (int row = 0; (row + 1) * normal_tile_height + main_font->ascent <= window.height; row++) {
    for (int col = 0; (col + 1) * normal_tile_width <= window.width; col++) {
      city *pcity = tile_city_at(map_wrap_x(map_view_x0 + col), map_view_y0 + row);
      if (!pcity) {
        continue;
      }
      int differ = 0;
      for (int j = 0; j < main_font->ascent; j++) {
        for (int i = 0; i < normal_tile_width; i++) {
          int px = col * normal_tile_width + i, py = (row + 1) * normal_tile_height + j;
          differ += window.at(px, py) != store.at(px, py);
        }
      }
      EXPECT_GT(differ, 10) << pcity->name;
      counts.names++;
    }
  }
}

TEST_F(GameView, TheViewShowsTheGameTheGridAndTheCityNames)
{
  EXPECT_EQ(draw_map_grid, 1);
  visible_map_redraw();
  window_screenshot(test_display(), XtWindow(toplevel),
                    test_output_file("qelclient-game-view.png"), 16);
  RecordProperty("screenshot", test_output_file("qelclient-game-view.png"));

  // The whole map, one view after the other.
  view_counts counts;
  for (int y = 0; y < map.ysize + map_view_height; y += map_view_height) {
    for (int x = 0; x < map.xsize; x += map_view_width) {
      mapcanvas_center_on(x + map_view_width / 2, y + map_view_height / 2);
      view_check(counts);
    }
  }
  EXPECT_GT(counts.unknown, 0);
  EXPECT_GT(counts.known, 0);
  EXPECT_GT(counts.white_lines, 0);
  EXPECT_GT(counts.black_lines, 0);
  EXPECT_GT(counts.names, 0);
}

TEST_F(GameView, TheScrollBarMovesThePictureByOneTile)
{
  visible_map_redraw();
  int x0 = map_view_x0;
  int before_col = focus_col(), before_row = focus_row();
  cell_image before(map_canvas_store);
  pointer_click(map_horizontal_scrollbar, -1, -1, 1);
  static int wanted;
  wanted = map_wrap_x(x0 + 1);
  ASSERT_TRUE(x_events_run_until([] { return map_view_x0 == wanted; }, 5000));
  cell_image after(map_canvas_store);
  for (int row = 0; row < map_view_height; row++) {
    for (int col = 0; col + 1 < map_view_width; col++) {
      // The blinking focus unit may be shown or not.
      bool blinking = (row == before_row && col + 1 == before_col)
                      || (row == focus_row() && col == focus_col());
      if (!blinking) {
        EXPECT_TRUE(after.cell_equals(col, row, before, col + 1)) << col << "," << row;
      }
    }
  }
}

TEST_F(GameView, TheOverviewAndTheViewFollowAWholeTurnOfPackets)
{
  ASSERT_TRUE(turn_passed()) << server.child.out;
  x_events_run(300);

  // The tiles each packet repainted are what a full repaint gives.
  int col = focus_col(), row = focus_row();
  cell_image repainted(map_canvas_store);
  visible_map_redraw();
  cell_image full(map_canvas_store);
  for (int r = 0; r < map_view_height; r++) {
    for (int c = 0; c < map_view_width; c++) {
      if (!(r == row && c == col)) {
        EXPECT_TRUE(repainted.cell_equals(c, r, full, c)) << c << "," << r;
      }
    }
  }

  // Every tile's square of the overview in its colour, shifted, inside
  // the white frame's border.
  XSync(display, False);
  XImage *overview = XGetImage(display, XtWindow(overview_canvas), 0, 0,
                               static_cast<unsigned>(overview_width),
                               static_cast<unsigned>(overview_height), AllPlanes, ZPixmap);
  int frame_x = (overview_width - 2 * map_view_width) / 2, frame_y = 2 * map_view_y0;
  int frame_right = frame_x + 2 * map_view_width, frame_bottom = frame_y + 2 * map_view_height - 1;
  int wrong = 0;
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      int column = ((x + overview_shift()) % map.xsize + map.xsize) % map.xsize;
      int px = 2 * column + 1, py = 2 * y + 1;
      bool on_frame = ((px == frame_x || px == frame_right) && py >= frame_y && py <= frame_bottom)
                      || ((py == frame_y || py == frame_bottom) && px >= frame_x && px <= frame_right);
      if (!on_frame && XGetPixel(overview, px, py) != standard_pixels[overview_tile_color(x, y)]) {
        wrong++;
      }
    }
  }
  XDestroyImage(overview);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(drawable_pixel(XtWindow(overview_canvas), frame_x, frame_y + 1),
            standard_pixels[COLOR_STD_WHITE]);
}

}  // namespace

TEST_F(GameView, ThePanelFollowsTheTurnAndAReportPageOpensItsDialog)
{
  // The server's greeting is chat: the output window has it.
  EXPECT_NE(text_of(output_window_text).find("Welcome to the Marovan version"),
            std::string::npos);

  send_report_request(1);
  ASSERT_TRUE(x_events_run_until(
      [] { return XtNameToWidget(toplevel, "Traveler's Report:") != nullptr; }, 10000));
  Widget page = XtNameToWidget(toplevel, "Traveler's Report:");
  const char *headline = nullptr;
  XtVaGetValues(XtNameToWidget(page, "notifyform.notifyheadline"), XtNlabel, &headline, nullptr);
  EXPECT_STREQ(headline, "The Five Greatest Cities in the World!");
  EXPECT_FALSE(XtIsSensitive(main_form));
  simulate_button_click(XtNameToWidget(page, "notifyform.notifycommand"));
  x_events_run(100);
  EXPECT_EQ(XtNameToWidget(toplevel, "Traveler's Report:"), nullptr);
  EXPECT_TRUE(XtIsSensitive(main_form));

  ASSERT_TRUE(turn_passed()) << server.child.out;
  x_events_run(300);
  const char *info = nullptr;
  XtVaGetValues(info_command, XtNlabel, &info, nullptr);
  EXPECT_NE(std::string(info).find(std::string("\nYear: ") + year_text(game.year) + "\n"),
            std::string::npos)
      << info;
  const char *timeout = nullptr;
  XtVaGetValues(timeout_label, XtNlabel, &timeout, nullptr);
  EXPECT_STREQ(timeout, "off");
  window_screenshot(test_display(), XtWindow(left_column_form),
                    test_output_file("qelclient-info-panel.png"), 8);
}
