/*
 * Keeps the whole map as an off-screen pixmap and copies it to the overview window, rotated
 * east-west around the main view. overview_set_size makes the pixmap and comes before any
 * painting; overview_refresh then repaints it whole, and overview_redraw_tile patches one square.
 * The pixmap holds the map unshifted, and the shift is applied on the way to the window, so a move
 * of the main view needs only overview_refresh_viewrect. Clicks go the other way, from window
 * pixel to map tile through overview_tile_at.
 */
#include "overview.h"

#include <X11/StringDefs.h>

#include <vector>

#include "colors.h"
#include "control.h"
#include "graphics.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "map.h"
#include "mapview.h"
#include "qelclient.h"
#include "spritestack.h"

Pixmap overview_store = 0;
int overview_width = 0;
int overview_height = 0;

namespace {

// Pixels per tile side. view_frame writes the same 2 out in its sizes, so the two must change
// together.
constexpr int OVERVIEW_TILE = 2;
// The colours of the tile classes: black, white, red, yellow, turquoise,
// green, blue.
constexpr int OVERVIEW_CLASSES = COLOR_STD_BLUE + 1;

// One list of squares per colour, kept between repaints so that a repaint
// allocates nothing once the lists have grown to the map.
std::vector<XRectangle> class_runs[OVERVIEW_CLASSES];

bool game_running()
{
  return client_state_get() == CLIENT_GAME_RUNNING_STATE;
}

void store_square_fill(Drawable target, int px, int py, int color)
{
  XSetForeground(display, fill_bg_gc, standard_pixels[color]);
  XFillRectangle(display, target, fill_bg_gc, px, py, OVERVIEW_TILE, OVERVIEW_TILE);
}

// A row's tiles as runs of one colour each.
void row_runs_collect(int y)
{
  // Tiles of colours 4 4 4 1 give two rectangles: x 0 with width 6 for colour 4, and x 6 with
  // width 2 for colour 1.
  int x = 0;
  while (x < map.xsize) {
    int color = overview_tile_color(x, y);
    int end = x + 1;
    while (end < map.xsize && overview_tile_color(end, y) == color) {
      end++;
    }
    class_runs[color].push_back({static_cast<short>(x * OVERVIEW_TILE),
                                 static_cast<short>(y * OVERVIEW_TILE),
                                 static_cast<unsigned short>((end - x) * OVERVIEW_TILE),
                                 OVERVIEW_TILE});
    x = end;
  }
}

struct frame_record {
  int x;
  int y;
  int width;
  int height;
};

frame_record view_frame()
{
  // The shift puts the view's centre column mid-window, so x depends only on the widths. With an
  // overview 160 wide and a view of 15 x 10 tiles from row 20, the frame is at (65, 40), 30 wide
  // and 19 high. XDrawRectangle also covers the far line, so height 19 fills rows 40 to 59, ten
  // tiles.
  return {(overview_width - 2 * map_view_width) / 2, OVERVIEW_TILE * map_view_y0,
          2 * map_view_width, 2 * map_view_height - 1};
}

void view_frame_draw(Window window)
{
  frame_record frame = view_frame();
  XSetForeground(display, copy_gc, standard_pixels[COLOR_STD_WHITE]);
  XDrawRectangle(display, window, copy_gc, frame.x, frame.y, static_cast<unsigned>(frame.width),
                 static_cast<unsigned>(frame.height));
}

// Whether the square at the pixel position touches the frame's lines.
bool square_on_frame(int px, int py)
{
  frame_record frame = view_frame();
  int right = frame.x + frame.width, bottom = frame.y + frame.height;
  bool across_x = px + OVERVIEW_TILE > frame.x && px <= right;
  bool across_y = py + OVERVIEW_TILE > frame.y && py <= bottom;
  // With sides at 65 and 95, the squares at px 64 and px 94 touch a side, while the one at px 66
  // does not.
  bool on_side = (px <= frame.x && frame.x < px + OVERVIEW_TILE)
                 || (px <= right && right < px + OVERVIEW_TILE);
  bool on_edge = (py <= frame.y && frame.y < py + OVERVIEW_TILE)
                 || (py <= bottom && bottom < py + OVERVIEW_TILE);
  return (on_side && across_y) || (on_edge && across_x);
}

void store_copy_columns(Window window, int from_x, int width, int to_x)
{
  // An unshifted map leaves a second part of width 0, which ends here. A negative width would
  // become a huge unsigned one.
  if (width > 0) {
    XCopyArea(display, overview_store, window, copy_gc, from_x, 0,
              static_cast<unsigned>(width), static_cast<unsigned>(overview_height), to_x, 0);
  }
}

}  // namespace

int overview_shift()
{
  // On a map 80 wide with the view 15 wide from column 10, the centre is column 17 and the shift
  // 40 - 17 = 23. From column 70 it is 40 - 77 = -37, so callers must cope with a negative shift.
  return map.xsize / 2 - (map_view_x0 + map_view_width / 2);
}

// Undoes the window's shift: with shift 23, pixel 80 is window column 40 and map column 17. Pixel
// 0 gives -23, hence the wrap.
void overview_tile_at(int px, int py, int *x, int *y)
{
  *x = map_wrap_x(px / OVERVIEW_TILE - overview_shift());
  *y = map_clip_y(py / OVERVIEW_TILE);
}

void overview_set_size(int map_width, int map_height)
{
  int width = OVERVIEW_TILE * map_width, height = OVERVIEW_TILE * map_height;
  XtVaSetValues(overview_canvas, XtNwidth, width, XtNheight, height, nullptr);
  Dimension column_height = 0, below_width = 0;
  // Read back only after the canvas has its new size, since that can change the layout around it.
  XtVaGetValues(left_column_form, XtNheight, &column_height, nullptr);
  XtVaSetValues(map_form, XtNheight, column_height, nullptr);
  XtVaGetValues(below_menu_form, XtNwidth, &below_width, nullptr);
  XtVaSetValues(menu_form, XtNwidth, below_width, nullptr);
  XtVaSetValues(bottom_form, XtNwidth, below_width, nullptr);
  overview_width = width;
  overview_height = height;
  // A pixmap lives in the X server until it is freed, so the old one must go before its handle is
  // overwritten.
  if (overview_store) {
    XFreePixmap(display, overview_store);
  }
  overview_store = pixmap_create(root_window, width, height);
}

// Touches only the store; the window shows the colour after the next copy. It doesn't test for a
// store, so overview_set_size must have run.
void overview_store_fill(int color)
{
  XSetForeground(display, fill_bg_gc, standard_pixels[color]);
  XFillRectangle(display, overview_store, fill_bg_gc, 0, 0,
                 static_cast<unsigned>(overview_width), static_cast<unsigned>(overview_height));
}

void overview_refresh()
{
  if (!map.tiles || !overview_store) {
    return;
  }
  for (std::vector<XRectangle> &runs : class_runs) {
    runs.clear();
  }
  for (int y = 0; y < map.ysize; y++) {
    row_runs_collect(y);
  }
  // One request per colour, so the foreground changes once per class and not once per run.
  for (int color = 0; color < OVERVIEW_CLASSES; color++) {
    std::vector<XRectangle> &runs = class_runs[color];
    if (!runs.empty()) {
      XSetForeground(display, fill_bg_gc, standard_pixels[color]);
      XFillRectangles(display, overview_store, fill_bg_gc, runs.data(),
                      static_cast<int>(runs.size()));
    }
  }
  XSetForeground(display, fill_bg_gc, 0);
}

void overview_redraw_tile(int x, int y)
{
  if (!map.tiles || !overview_store) {
    return;
  }
  int color = overview_tile_color(x, y);
  store_square_fill(overview_store, OVERVIEW_TILE * x, OVERVIEW_TILE * y, color);
  // Before the game the window shows the radar picture.
  if (game_running()) {
    int column = (x + overview_shift()) % map.xsize;
    // The remainder keeps the sign of a negative sum: x 5 with shift -37 on 80 columns gives -32,
    // which becomes column 48.
    column = column < 0 ? column + map.xsize : column;
    Window window = XtWindow(overview_canvas);
    store_square_fill(window, OVERVIEW_TILE * column, OVERVIEW_TILE * y, color);
    // A square on the frame's line would break it.
    if (square_on_frame(OVERVIEW_TILE * column, OVERVIEW_TILE * y)) {
      view_frame_draw(window);
    }
  }
}

void overview_refresh_viewrect()
{
  if (!overview_store || !XtIsRealized(overview_canvas)) {
    return;
  }
  Window window = XtWindow(overview_canvas);
  // The store is copied in two parts that swap places. With s = 46 and a width of 160, columns 0
  // to 113 go to 46 and 114 to 159 go to 0. With s = -74, the 86 columns from 74 go to 0 and the
  // first 74 go to 86.
  int s = OVERVIEW_TILE * (overview_shift() % map.xsize);
  if (s >= 0) {
    store_copy_columns(window, 0, overview_width - s, s);
    store_copy_columns(window, overview_width - s, s, 0);
  } else {
    store_copy_columns(window, -s, overview_width + s, 0);
    store_copy_columns(window, 0, -s, overview_width + s);
  }
  view_frame_draw(window);
}

void overview_canvas_expose(Widget w, XEvent *event, Region, XtPointer)
{
  // In a game the window is redrawn whole, whatever part was exposed; the radar picture is copied
  // only where it was exposed.
  if (game_running()) {
    overview_refresh_viewrect();
    return;
  }
  if (radar_sprite) {
    const XExposeEvent &expose = event->xexpose;
    XCopyArea(display, radar_sprite->pixmap, XtWindow(w), copy_gc, expose.x, expose.y,
              static_cast<unsigned>(expose.width), static_cast<unsigned>(expose.height),
              expose.x, expose.y);
  }
}

void overview_button_press(XEvent *event)
{
  // The button fields of the event hold only for a button event, so the type is tested before they
  // are read.
  if (!game_running() || !map.tiles || event->type != ButtonPress) {
    return;
  }
  int x, y;
  overview_tile_at(event->xbutton.x, event->xbutton.y, &x, &y);
  if (event->xbutton.button == Button1) {
    hover_goto_send(x, y);
  } else if (event->xbutton.button == Button3) {
    mapcanvas_center_on(x, y);
  }
}
