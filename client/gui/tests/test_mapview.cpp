// The map view and the overview in the X start-up of this process, over a
// world built in the client's model with pictures of one colour each: the
// coordinates, centring and scrolling, what a tile looks like (unknown,
// terrain, grid lines, the row below the map), city names, repaints when
// packets arrive, the animations, the work-area overlay, and the pointer
// on the map canvas, the scroll bars and the overview.
#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Scrollbar.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "city.h"
#include "client_feed.h"
#include "clinet.h"
#include "colors.h"
#include "control.h"
#include "fake_server.h"
#include "game.h"
#include "graphics.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "gui_test_support.h"
#include "map.h"
#include "mapview.h"
#include "options.h"
#include "overview.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_request.h"
#include "packets_world.h"
#include "player.h"
#include "qelclient.h"
#include "rand.h"
#include "support.h"
#include "test_world.h"
#include "tilespec.h"
#include "unit.h"
#include "unittype.h"

namespace {

constexpr int TILE = 30;
constexpr int MAP_W = 80;
constexpr int MAP_H = 50;
// Player colours nothing else of the view uses.
constexpr int GRASS_COLOR = 17;
constexpr int OCEAN_COLOR = 16;
constexpr int UNIT_COLOR = 13;

struct saved_options {
  int grid = draw_map_grid;
  int names = draw_city_names;
  int productions = draw_city_productions;
  int steps = smooth_move_unit_steps;
  int combat = do_combat_animation;
  int centre = auto_center_on_unit;
};

class MapView : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    // The idle procedure has run: the model is not dropped again.
    ASSERT_TRUE(connect_dialog_skipped());
    game_id_release_hook_set(control_unit_removed);
    world_reset(MAP_W, MAP_H);
    world_players_alive(2, 0);
    tiles_know(0, MAP_W);
    grass = solid_sprite(GRASS_COLOR, false);
    ocean = solid_sprite(OCEAN_COLOR, false);
    soldier = solid_sprite(UNIT_COLOR, true);
    for (int i = 0; i < 16; i++) {
      tile_types[T_GRASSLAND].sprites[i] = grass;
      tile_types[T_OCEAN].sprites[i] = ocean;
    }
    unit_types[TEST_LAND_UNIT].sprite_ref = soldier;
    unit_types[TEST_LAND_UNIT].hitpoints = 10;
    safe_strcpy_array(unit_types[TEST_LAND_UNIT].name, "Warrior");
    unit_types[TEST_LAND_UNIT].build_cost = 10;
    rand_seed(36);
    client_state_set(CLIENT_GAME_RUNNING_STATE);
    // The canvas of the fallback resources; the form has made it taller.
    view_size_set(17, 10);
    x_events_run(50);
  }
  void TearDown() override
  {
    draw_map_grid = options.grid;
    draw_city_names = options.names;
    draw_city_productions = options.productions;
    smooth_move_unit_steps = options.steps;
    do_combat_animation = options.combat;
    auto_center_on_unit = options.centre;
    if (server.listener >= 0) {
      fake_server_stop(server);
    }
    unit_focus_set_quiet(nullptr);
    pending_order_clear();
    combat_units_mark(nullptr, nullptr);
    game_id_release_hook_set(nullptr);
    for (sprite *picture : {grass, ocean, soldier}) {
      graphics_free_sprite(picture);
    }
    MainWindowTest::TearDown();
  }

  // A tile-sized picture of one standard colour; masked, only its middle
  // third is drawn.
  static sprite *solid_sprite(int color, bool masked)
  {
    Pixmap pixmap = pixmap_create(root_window, TILE, TILE);
    XSetForeground(display, fill_bg_gc, standard_pixels[color]);
    XFillRectangle(display, pixmap, fill_bg_gc, 0, 0, TILE, TILE);
    Pixmap mask = 0;
    if (masked) {
      mask = XCreatePixmap(display, root_window, TILE, TILE, 1);
      GC bits = XCreateGC(display, mask, 0, nullptr);
      XSetForeground(display, bits, 0);
      XFillRectangle(display, mask, bits, 0, 0, TILE, TILE);
      XSetForeground(display, bits, 1);
      XFillRectangle(display, mask, bits, TILE / 3, TILE / 3, TILE / 3, TILE / 3);
      XFreeGC(display, bits);
    }
    return graphics_new_sprite(pixmap, mask, TILE, TILE);
  }

  // Columns from..to-1 known and seen, the others unknown.
  static void tiles_know(int from, int to)
  {
    for (int y = 0; y < MAP_H; y++) {
      for (int x = 0; x < MAP_W; x++) {
        map_tile_at(x, y)->known = x >= from && x < to ? TILE_KNOWN_SEEN : TILE_UNKNOWN;
      }
    }
  }

  // The canvas made that many tiles large, and the store with it.
  static void view_size_set(int cols, int rows)
  {
    // The form lets a child grow by itself only when it may.
    XtVaSetValues(map_canvas, XtNresizable, True, nullptr);
    XtVaSetValues(map_canvas, XtNwidth, cols * TILE, XtNheight, rows * TILE, nullptr);
    map_canvas_resize();
    ASSERT_EQ(map_view_width, cols);
    ASSERT_EQ(map_view_height, rows);
  }

  static unsigned long window_pixel(int x, int y)
  {
    XSync(display, False);
    return drawable_pixel(XtWindow(map_canvas), x, y);
  }

  // The middle of a view cell, or another point of it.
  static unsigned long cell_pixel(int col, int row, int dx = TILE / 2, int dy = TILE / 2)
  {
    return window_pixel(col * TILE + dx, row * TILE + dy);
  }

  static unsigned long overview_pixel(int x, int y)
  {
    XSync(display, False);
    return drawable_pixel(XtWindow(overview_canvas), x, y);
  }

  // How many pixels of the rectangle of the drawable have the pixel value.
  static int pixels_counted(Drawable drawable, int x, int y, int width, int height,
                            unsigned long pixel)
  {
    XSync(display, False);
    XImage *image = XGetImage(display, drawable, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    int count = 0;
    for (int j = 0; j < height; j++) {
      for (int i = 0; i < width; i++) {
        count += XGetPixel(image, i, j) == pixel ? 1 : 0;
      }
    }
    XDestroyImage(image);
    return count;
  }

  static unsigned long std_pixel(int color) { return standard_pixels[color]; }

  void connect()
  {
    server = fake_server_start();
    fake_server_connect_client(server);
    int type = 0;
    packet_record_free(PKT_JOIN_REQUEST, fake_server_next_packet(server, &type));
  }

  // The next packet the client sent, as "type unit x y" for unit requests
  // and "type unit activity select" for unit information; "" for none.
  std::string next_sent()
  {
    int type = 0;
    void *packet = fake_server_next_packet(server, &type, 1000);
    if (!packet) {
      return "";
    }
    std::string line = std::to_string(type);
    if (type == PKT_UNIT_INFO) {
      auto *info = static_cast<unit_info_packet *>(packet);
      line += " " + std::to_string(info->id) + " " + std::to_string(info->activity) + " " +
              std::to_string(info->select_it);
    } else {
      auto *request = static_cast<unit_request_packet *>(packet);
      line += " " + std::to_string(request->unit_id) + " " + std::to_string(request->x) + " " +
              std::to_string(request->y);
    }
    packet_record_free(type, packet);
    return line;
  }

  static void events_until(bool (*done)()) { EXPECT_TRUE(x_events_run_until(done, 5000)); }

  // Every event the server has queued for this process, handled.
  static void events_drain()
  {
    XSync(display, False);
    while (XtAppPending(app_context) & XtIMXEvent) {
      XtAppProcessEvent(app_context, XtIMXEvent);
    }
  }

  static void click(Widget w, int x, int y, int button, const std::string &modifier = "")
  {
    pointer_click(w, x, y, button, modifier);
    events_drain();
  }

  saved_options options;
  fake_server server;
  sprite *grass = nullptr;
  sprite *ocean = nullptr;
  sprite *soldier = nullptr;
};

TEST_F(MapView, CoordinatesCentringAndScrollingByTheTable)
{
  // A view 20 wide from x0 70 crosses the east edge.
  view_size_set(20, 15);
  map_view_x0 = 70;
  map_view_y0 = 0;
  struct column_case {
    int x;
    int col;
  };
  for (const column_case &c : std::vector<column_case>{{5, 15}, {65, -1}, {70, 0}, {79, 9},
                                                      {9, 19}, {10, -1}}) {
    EXPECT_EQ(map_to_canvas_x(c.x), c.col) << c.x;
    EXPECT_EQ(mapcanvas_tile_visible(c.x, 3), c.col >= 0 ? 1 : 0) << c.x;
  }

  view_size_set(21, 15);
  enum action { CENTRE, SCROLL_RIGHT, SCROLL_LEFT, SCROLL_DOWN, SCROLL_UP, JUMP_ACROSS,
                JUMP_DOWN };
  struct view_case {
    const char *what;
    int x0;
    int y0;
    action act;
    int x;  // the tile to centre on, or the jump's fraction in percent
    int y;
    int want_x0;
    int want_y0;
  };
  const std::vector<view_case> cases = {
      {"centre on the corner", 10, 10, CENTRE, 0, 0, 70, 0},
      {"centre on the last row", 10, 10, CENTRE, 10, 49, 0, 36},
      {"centre in the middle", 0, 0, CENTRE, 40, 25, 30, 18},
      {"scroll left over the seam", 0, 5, SCROLL_LEFT, 0, 0, 79, 5},
      {"scroll right over the seam", 79, 5, SCROLL_RIGHT, 0, 0, 0, 5},
      {"scroll down to the row below the map", 35, 35, SCROLL_DOWN, 0, 0, 35, 36},
      {"scroll down no further", 35, 36, SCROLL_DOWN, 0, 0, 35, 36},
      {"scroll up no further", 35, 0, SCROLL_UP, 0, 0, 35, 0},
      {"jump across", 3, 3, JUMP_ACROSS, 50, 0, 40, 3},
      {"jump down to the limit", 3, 3, JUMP_DOWN, 90, 0, 3, 36},
  };
  for (const view_case &c : cases) {
    SCOPED_TRACE(c.what);
    map_view_x0 = c.x0;
    map_view_y0 = c.y0;
    float fraction = static_cast<float>(c.x) / 100.0f;
    switch (c.act) {
    case CENTRE:
      mapcanvas_center_on(c.x, c.y);
      break;
    case SCROLL_RIGHT:
      scrollbar_scroll_callback(map_horizontal_scrollbar, nullptr, reinterpret_cast<XtPointer>(5));
      break;
    case SCROLL_LEFT:
      scrollbar_scroll_callback(map_horizontal_scrollbar, nullptr,
                                reinterpret_cast<XtPointer>(-5));
      break;
    case SCROLL_DOWN:
      scrollbar_scroll_callback(map_vertical_scrollbar, nullptr, reinterpret_cast<XtPointer>(5));
      break;
    case SCROLL_UP:
      scrollbar_scroll_callback(map_vertical_scrollbar, nullptr, reinterpret_cast<XtPointer>(-5));
      break;
    case JUMP_ACROSS:
      scrollbar_jump_callback(map_horizontal_scrollbar, nullptr, &fraction);
      break;
    case JUMP_DOWN:
      scrollbar_jump_callback(map_vertical_scrollbar, nullptr, &fraction);
      break;
    }
    EXPECT_EQ(map_view_x0, c.want_x0);
    EXPECT_EQ(map_view_y0, c.want_y0);
  }

  // The thumbs show the origin's share of the map (and of the row below).
  mapcanvas_center_on(40, 25);
  float top = 0, shown = 0;
  XtVaGetValues(map_horizontal_scrollbar, XtNtopOfThumb, &top, XtNshown, &shown, nullptr);
  EXPECT_FLOAT_EQ(top, 30.0f / 80.0f);
  EXPECT_FLOAT_EQ(shown, 21.0f / 80.0f);
  XtVaGetValues(map_vertical_scrollbar, XtNtopOfThumb, &top, XtNshown, &shown, nullptr);
  EXPECT_FLOAT_EQ(top, 18.0f / 51.0f);
  EXPECT_FLOAT_EQ(shown, 15.0f / 51.0f);

  // Well inside: two cells from each edge, unless the map ends there.
  struct inside_case {
    int x0;
    int y0;
    int x;
    int y;
    int inside;
  };
  for (const inside_case &c : std::vector<inside_case>{{30, 18, 32, 20, 1},
                                                      {30, 18, 31, 20, 0},
                                                      {30, 18, 48, 20, 1},
                                                      {30, 18, 49, 20, 0},
                                                      {30, 18, 40, 19, 0},
                                                      {30, 18, 40, 31, 0},
                                                      {30, 0, 40, 0, 1},
                                                      {30, 36, 40, 49, 1},
                                                      {70, 10, 8, 12, 1},
                                                      {70, 10, 9, 12, 0}}) {
    map_view_x0 = c.x0;
    map_view_y0 = c.y0;
    EXPECT_EQ(tile_visible_and_not_on_border(c.x, c.y), c.inside)
        << c.x0 << "," << c.y0 << ": " << c.x << "," << c.y;
  }
  map_view_x0 = 70;
  map_view_y0 = 40;
  int cx = -1, cy = -1;
  mapcanvas_center_tile(&cx, &cy);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, 47);

  for (int option : {0, 1, 2, 3, 30, 31, 100}) {
    EXPECT_EQ(unit_move_steps(option, 30, 30), option < 2 ? 2 : (option > 30 ? 30 : option));
  }
  EXPECT_EQ(unit_move_steps(100, 45, 30), 30);
}

TEST_F(MapView, ScrollBarClicksAndTheOverviewMoveTheView)
{
  mapcanvas_center_on(40, 25);
  ASSERT_EQ(map_view_x0, 32);
  ASSERT_EQ(map_view_y0, 20);
  pointer_click(map_vertical_scrollbar, -1, -1, 1);
  events_until([] { return map_view_y0 == 21; });
  pointer_click(map_vertical_scrollbar, -1, -1, 3);
  pointer_click(map_vertical_scrollbar, -1, -1, 3);
  events_until([] { return map_view_y0 == 19; });
  pointer_click(map_horizontal_scrollbar, -1, -1, 1);
  events_until([] { return map_view_x0 == 33; });

  // Button 2 drags the thumb: the view jumps to the pointer's share.
  Dimension length = widget_width(map_horizontal_scrollbar);
  pointer_click(map_horizontal_scrollbar, length / 4, -1, 2);
  events_until([] { return map_view_x0 < 25; });
  float top = 0;
  XtVaGetValues(map_horizontal_scrollbar, XtNtopOfThumb, &top, nullptr);
  EXPECT_EQ(map_view_x0, static_cast<int>(top * MAP_W));

  // Button 3 on the overview centres there; the overview is unshifted
  // while the view's centre column is the map's middle.
  mapcanvas_center_on(40, 25);
  ASSERT_EQ(overview_shift(), 0);
  pointer_click(overview_canvas, 2 * 10, 2 * 15, 3);
  events_until([] { return map_view_x0 == 10 - 8; });
  EXPECT_EQ(map_view_y0, 15 - 5);
  // Button 3 on the map canvas too: the tile under the pointer.
  pointer_click(map_canvas, 5 * TILE + 3, 8 * TILE + 3, 3);
  events_until([] { return map_view_x0 == MAP_W + 2 + 5 - 8; });
  EXPECT_EQ(map_view_y0, 10 + 8 - 5);
}

TEST_F(MapView, UnknownTilesAreBlackKnownOnesShowTerrainAndGridLines)
{
  tiles_know(0, 18);
  tile_set_terrain(15, 8, T_OCEAN);
  world_add_city(0, 101, 10, 5, "Tarn");
  draw_map_grid = 1;
  mapcanvas_center_on(12, 6);
  ASSERT_EQ(map_view_x0, 4);
  ASSERT_EQ(map_view_y0, 1);
  auto col = [](int x) { return x - 4; };
  auto row = [](int y) { return y - 1; };

  EXPECT_EQ(cell_pixel(col(13), row(9)), std_pixel(GRASS_COLOR));
  EXPECT_EQ(cell_pixel(col(15), row(8)), std_pixel(OCEAN_COLOR));
  EXPECT_EQ(cell_pixel(col(19), row(3)), std_pixel(COLOR_STD_BLACK));
  // An unknown tile has no grid, so a known one beside it neither.
  EXPECT_EQ(cell_pixel(col(19), row(3), 0, 0), std_pixel(COLOR_STD_BLACK));
  // Between known tiles far from the own cities the lines are black...
  EXPECT_EQ(cell_pixel(col(16), row(9), 0, 10), std_pixel(COLOR_STD_BLACK));
  EXPECT_EQ(cell_pixel(col(16), row(9), 10, 0), std_pixel(COLOR_STD_BLACK));
  EXPECT_EQ(cell_pixel(col(16), row(9), 1, 10), std_pixel(GRASS_COLOR));
  // ...and white where a work area reaches, on either side of the line.
  EXPECT_EQ(cell_pixel(col(11), row(6), 0, 10), std_pixel(COLOR_STD_WHITE));
  EXPECT_EQ(cell_pixel(col(13), row(5), 0, 10), std_pixel(COLOR_STD_WHITE));
  EXPECT_EQ(cell_pixel(col(14), row(5), 0, 10), std_pixel(COLOR_STD_BLACK));

  // The last view row is the row below the map: black, without lines.
  mapcanvas_center_on(12, 49);
  ASSERT_EQ(map_view_y0, MAP_H - 10 + 1);
  EXPECT_EQ(cell_pixel(5, 9, 0, 10), std_pixel(COLOR_STD_BLACK));
  EXPECT_EQ(cell_pixel(5, 9), std_pixel(COLOR_STD_BLACK));
  EXPECT_EQ(cell_pixel(5, 8), std_pixel(GRASS_COLOR));

  // Without the option no line is drawn.
  draw_map_grid = 0;
  visible_map_redraw();
  EXPECT_EQ(cell_pixel(5, 8, 0, 10), std_pixel(GRASS_COLOR));
}

TEST_F(MapView, CityNamesAndProductionsUnderTheirCities)
{
  city *own = world_add_city(0, 101, 10, 5, "Tarn");
  own->is_building_unit = 1;
  own->currently_building = TEST_LAND_UNIT;
  own->shield_net = 2;
  world_add_city(1, 102, 14, 5, "Orlo");
  draw_city_productions = 1;
  mapcanvas_center_on(12, 6);
  Window window = XtWindow(map_canvas);
  unsigned long white = std_pixel(COLOR_STD_WHITE);
  // The names in the row below the city, the production of the own city
  // under its name.
  int name_top = (5 - 1 + 1) * TILE;
  int production_top = name_top + main_font->ascent + main_font->descent;
  EXPECT_GT(pixels_counted(window, 6 * TILE - 10, name_top, TILE + 20, main_font->ascent, white), 5);
  EXPECT_GT(pixels_counted(window, 10 * TILE - 10, name_top, TILE + 20, main_font->ascent, white),
            5);
  EXPECT_GT(pixels_counted(window, 6 * TILE - 30, production_top, TILE + 60, prod_font->ascent,
                           white),
            5);
  EXPECT_EQ(pixels_counted(window, 10 * TILE - 30, production_top, TILE + 60,
                           prod_font->ascent, white),
            0);
  // Names live on the window only: the store under them is terrain.
  EXPECT_EQ(pixels_counted(map_canvas_store, 6 * TILE - 10, name_top, TILE + 20,
                           main_font->ascent, white),
            0);

  draw_city_names = 0;
  draw_city_productions = 0;
  visible_map_redraw();
  EXPECT_EQ(pixels_counted(window, 6 * TILE - 10, name_top, TILE + 20, main_font->ascent, white),
            0);
}

TEST_F(MapView, TilesRepaintWhenTheirPacketsArrive)
{
  mapcanvas_center_on(40, 25);
  ASSERT_EQ(overview_shift(), 0);
  int col = 38 - map_view_x0, row = 24 - map_view_y0;

  tile_info_packet to_ocean = {38, 24, T_OCEAN, 0, TILE_KNOWN_SEEN};
  client_receives([&](connection *pc) { write_packet_tile_info(pc, &to_ocean); });
  EXPECT_EQ(cell_pixel(col, row), std_pixel(OCEAN_COLOR));
  EXPECT_EQ(overview_pixel(2 * 38, 2 * 24), std_pixel(COLOR_STD_BLUE));

  unit_info_packet soldier_info = {};
  soldier_info.id = 301;
  soldier_info.x = 39;
  soldier_info.y = 24;
  soldier_info.hp = 10;
  soldier_info.activity = ACTIVITY_FORTIFIED;
  client_receives([&](connection *pc) { write_packet_unit_info(pc, &soldier_info); });
  EXPECT_EQ(cell_pixel(col + 1, row), std_pixel(UNIT_COLOR));
  EXPECT_EQ(cell_pixel(col + 1, row, 2, 2), std_pixel(GRASS_COLOR));
  EXPECT_EQ(overview_pixel(2 * 39 + 1, 2 * 24 + 1), std_pixel(COLOR_STD_YELLOW));

  city_info_packet c = {};
  c.id = 101;
  c.owner = 1;
  c.x = 40;
  c.y = 24;
  c.size = 1;
  safe_strcpy_array(c.name, "Orlo");
  strcpy(c.city_map, "2000200000001000000020002");
  memset(c.improvements, '0', B_LAST);
  worklist_set_empty(&c.worklist);
  client_receives([&](connection *pc) { write_packet_city_info(pc, &c); });
  EXPECT_EQ(overview_pixel(2 * 40, 2 * 24), std_pixel(COLOR_STD_TURQUOISE));
  // Only its square changed.
  EXPECT_EQ(overview_pixel(2 * 41, 2 * 24), std_pixel(COLOR_STD_GREEN));
  EXPECT_EQ(overview_pixel(2 * 40, 2 * 23), std_pixel(COLOR_STD_GREEN));
}

TEST_F(MapView, AMoveSlidesInAsManyStepsAsTheOptionAsks)
{
  auto_center_on_unit = 0;
  mapcanvas_center_on(40, 25);
  unit_info_packet info = {};
  info.id = 301;
  info.x = 40;
  info.y = 25;
  info.hp = 10;
  info.movesleft = 3;
  info.activity = ACTIVITY_SENTRY;
  client_receives([&](connection *pc) { write_packet_unit_info(pc, &info); });
  int col = 40 - map_view_x0, row = 25 - map_view_y0;
  ASSERT_EQ(cell_pixel(col, row), std_pixel(UNIT_COLOR));

  // Every step but the last waits 10 ms: 30 steps take 290 ms at least.
  auto move_seconds = [&](int steps, int to_x) {
    smooth_move_unit_steps = steps;
    info.x = to_x;
    auto start = std::chrono::steady_clock::now();
    client_receives([&](connection *pc) { write_packet_unit_info(pc, &info); });
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double slow = move_seconds(100, 41);
  double fast = move_seconds(0, 42);
  EXPECT_GE(slow, 0.29);
  EXPECT_LT(fast, 0.15);
  EXPECT_EQ(cell_pixel(col + 2, row), std_pixel(UNIT_COLOR));
  EXPECT_EQ(cell_pixel(col + 1, row), std_pixel(GRASS_COLOR));
  EXPECT_EQ(cell_pixel(col, row), std_pixel(GRASS_COLOR));
}

TEST_F(MapView, ACombatIsShownPointByPointUnlessTheOptionIsOff)
{
  mapcanvas_center_on(40, 25);
  unit *attacker = world_add_unit(0, 301, 40, 25);
  unit *defender = world_add_unit(1, 302, 41, 25);
  attacker->hp = defender->hp = 10;
  auto combat_seconds = [&](int final_attacker, int final_defender) {
    auto start = std::chrono::steady_clock::now();
    combat_animation(attacker, final_attacker, defender, final_defender);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };

  do_combat_animation = 0;
  EXPECT_LT(combat_seconds(0, 5), 0.05);
  EXPECT_EQ(attacker->hp, 0);
  EXPECT_EQ(defender->hp, 5);
  EXPECT_EQ(unit_to_draw_on_tile(map_tile_at(41, 25)), defender);

  // Fifteen points at 10 ms each; a final count above the shown one ends
  // the fight at once with the server's count.
  do_combat_animation = 1;
  attacker->hp = 10;
  defender->hp = 10;
  EXPECT_GE(combat_seconds(0, 5), 0.15);
  EXPECT_EQ(attacker->hp, 0);
  EXPECT_EQ(defender->hp, 5);
  EXPECT_LT(combat_seconds(3, 5), 0.05);
  EXPECT_EQ(attacker->hp, 3);
}

TEST_F(MapView, TheAutomaticOverlayColourChangesWithTheCity)
{
  mapcanvas_center_on(40, 25);
  city *first = world_add_city(0, 101, 38, 24);
  city *second = world_add_city(0, 102, 42, 24);
  city *third = world_add_city(0, 103, 40, 27);
  Window window = XtWindow(map_canvas);
  // The stipple shades the free square west of each city in the colour.
  auto shaded = [&](city *pcity, int color) {
    int col = map_to_canvas_x(pcity->x - 1), row = map_to_canvas_y(pcity->y);
    return pixels_counted(window, col * TILE, row * TILE, TILE, TILE, std_pixel(color));
  };
  struct overlay_step {
    city *pcity;
    int color;
  };
  for (const overlay_step &step :
       std::vector<overlay_step>{{first, COLOR_STD_RED}, {second, COLOR_STD_YELLOW},
                                 {third, COLOR_STD_WHITE}, {third, COLOR_STD_WHITE},
                                 {first, COLOR_STD_RED}}) {
    visible_map_redraw();
    draw_city_workers_overlay(step.pcity, -1);
    EXPECT_GT(shaded(step.pcity, step.color), TILE) << step.pcity->id;
  }
  // The overlay is on the window only.
  EXPECT_EQ(pixels_counted(map_canvas_store, map_to_canvas_x(37) * TILE,
                           map_to_canvas_y(24) * TILE, TILE, TILE, std_pixel(COLOR_STD_RED)),
            0);
}

TEST_F(MapView, TheOverviewShowsTheMapShiftedWithTheViewFramedInTheMiddle)
{
  world_add_city(0, 101, 0, 10);
  tile_set_terrain(1, 10, T_OCEAN);
  mapcanvas_center_on(40, 25);
  overview_refresh();
  overview_refresh_viewrect();
  ASSERT_EQ(overview_shift(), 0);
  EXPECT_EQ(overview_pixel(0, 20), std_pixel(COLOR_STD_WHITE));
  EXPECT_EQ(overview_pixel(3, 21), std_pixel(COLOR_STD_BLUE));
  EXPECT_EQ(overview_pixel(5, 21), std_pixel(COLOR_STD_GREEN));
  int frame_left = (overview_width - 2 * map_view_width) / 2;
  EXPECT_EQ(overview_pixel(frame_left, 2 * map_view_y0 + 5), std_pixel(COLOR_STD_WHITE));

  // Centred on column 0 the map is shifted by half its width.
  mapcanvas_center_on(0, 25);
  ASSERT_EQ(overview_shift(), -40);
  EXPECT_EQ(overview_pixel(2 * 40, 20), std_pixel(COLOR_STD_WHITE));
  EXPECT_EQ(overview_pixel(2 * 41 + 1, 21), std_pixel(COLOR_STD_BLUE));
  EXPECT_EQ(overview_pixel(frame_left, 2 * map_view_y0 + 5), std_pixel(COLOR_STD_WHITE));

  // The leftmost pixel column of the shifted overview is column 40.
  connect();
  unit *runner = world_add_unit(0, 301, 5, 5);
  pending_order_unit = runner->id;
  click(overview_canvas, 0, 20, 1);
  EXPECT_EQ(next_sent(), "37 301 40 10");
  EXPECT_EQ(pending_order_unit, 0);
}

TEST_F(MapView, OutsideAGameTheOverviewShowsTheRadarAndTakesNoClicks)
{
  client_state_set(CLIENT_WAITING_STATE);
  force_widget_expose(overview_canvas);
  // The test tile set's radar picture is red.
  EXPECT_EQ(overview_pixel(5, 5), std_pixel(COLOR_STD_RED));
  int x0 = map_view_x0;
  click(overview_canvas, 100, 50, 3);
  EXPECT_EQ(map_view_x0, x0);
  EXPECT_EQ(overview_pixel(5, 5), std_pixel(COLOR_STD_RED));
}

TEST_F(MapView, ButtonOneOnTheMapIsTheUnitControlClick)
{
  connect();
  mapcanvas_center_on(40, 25);
  unit *lone = world_add_unit(0, 301, 41, 26);
  int x0 = map_view_x0, y0 = map_view_y0;
  auto pixel_of = [&](int x) { return (x - x0) * TILE + TILE / 2; };
  auto pixel_of_row = [&](int y) { return (y - y0) * TILE + TILE / 2; };

  click(map_canvas, pixel_of(41), pixel_of_row(26), 1);
  EXPECT_EQ(next_sent(), "3 301 0 1");
  // With Shift or Control button 1 is something else; the view stays.
  click(map_canvas, pixel_of(41), pixel_of_row(26), 1, "shift");
  click(map_canvas, pixel_of(41), pixel_of_row(26), 1, "ctrl");
  click(map_canvas, pixel_of(41), pixel_of_row(26), 2);
  pending_order_unit = lone->id;
  click(map_canvas, pixel_of(44), pixel_of_row(20), 1);
  EXPECT_EQ(next_sent(), "37 301 44 20");
  EXPECT_EQ(map_view_x0, x0);
  EXPECT_EQ(map_view_y0, y0);
}

}  // namespace
