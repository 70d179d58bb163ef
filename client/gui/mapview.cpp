/*
 * Draws the map view in two stages: cells are composed in map_canvas_store, an off-screen copy of
 * the whole view, and then copied to the canvas window. City names, crosses, the work-area overlay
 * and the animation frames go on the window alone, so copying the store over them removes them.
 * The view is an origin in map tiles and a size in cells; columns wrap round the map and rows do
 * not. Whatever moves the origin must repaint, and map_canvas_resize must have made the store
 * first. Outside a running game the canvas shows the scaled intro picture.
 */
#include "mapview.h"

#include <X11/StringDefs.h>
#include <X11/Xaw/Scrollbar.h>

#include <cstdio>
#include <cstring>

#include "city.h"
#include "colors.h"
#include "control.h"
#include "game.h"
#include "graphics.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "improvement.h"
#include "map.h"
#include "options.h"
#include "packets_world.h"
#include "overview.h"
#include "player.h"
#include "qelclient.h"
#include "rand.h"
#include "spritestack.h"
#include "support.h"
#include "tilespec.h"
#include "timing.h"
#include "unit.h"
#include "unittype.h"

// Whole cells in size, so it can reach past the canvas's right and bottom edges.
Pixmap map_canvas_store = 0;
int map_view_x0 = 0;
int map_view_y0 = 0;
int map_view_width = 0;
int map_view_height = 0;

namespace {

// The intro picture scaled to the canvas, outside a running game only.
struct scaled_intro_record {
  Pixmap pixmap = 0;
  int width = 0;
  int height = 0;
};
scaled_intro_record scaled_intro;

timer *combat_timer = nullptr;
timer *move_timer = nullptr;

// The automatic work-area overlay: its colour and the city it was last
// drawn for.
int overlay_color_index = COLOR_STD_WHITE;
int overlay_city_id = 0;

constexpr long COMBAT_STEP_USEC = 10000;
constexpr long EXPLOSION_FRAME_USEC = 20000;
constexpr long MOVE_STEP_USEC = 10000;
constexpr long NUKE_USEC = 1000000;

bool game_running()
{
  return client_state_get() == CLIENT_GAME_RUNNING_STATE;
}

Window map_window()
{
  return XtWindow(map_canvas);
}

int cell_x(int col)
{
  return col * normal_tile_width;
}

int cell_y(int row)
{
  return row * normal_tile_height;
}

void cell_fill(Drawable target, int col, int row, int color)
{
  XSetForeground(display, fill_bg_gc, standard_pixels[color]);
  XFillRectangle(display, target, fill_bg_gc, cell_x(col), cell_y(row),
                 static_cast<unsigned>(normal_tile_width),
                 static_cast<unsigned>(normal_tile_height));
}

// A whole sprite copied without its mask.
void sprite_put_opaque(Drawable target, const sprite *picture, int x, int y)
{
  XCopyArea(display, picture->pixmap, target, copy_gc, 0, 0,
            static_cast<unsigned>(picture->width), static_cast<unsigned>(picture->height), x,
            y);
}

// The owner whose colour fills a tile whose list starts empty.
const player *tile_fill_owner(sprite *const *list, int count, int x, int y)
{
  // An empty second entry as well means the colour is that of the unit drawn on the tile;
  // otherwise it is the city's.
  if (count > 1 && !list[1]) {
    const unit *punit = unit_to_draw_on_tile(map_tile_at(x, y));
    return punit ? unit_owner_player(punit) : nullptr;
  }
  const city *pcity = tile_city_at(x, y);
  return pcity ? city_owner_player(pcity) : nullptr;
}

bool own_city_near(int x, int y)
{
  return game.own_player && player_city_within_box(game.own_player, x, y);
}

// White where the line borders the own cities' work areas between known
// tiles, black elsewhere.
int grid_line_color(int x, int y, int nx, int ny)
{
  // The row is tested before the neighbour is looked up, as the row above the first has no tile.
  if (!map_row_valid(ny) || map_tile_at(nx, ny)->known == TILE_UNKNOWN) {
    return COLOR_STD_BLACK;
  }
  return own_city_near(nx, ny) || own_city_near(x, y) ? COLOR_STD_WHITE : COLOR_STD_BLACK;
}

// The lines end inside the cell: one more pixel would fall on the corner
// of the neighbour, whose picture would then depend on the order of the
// repaints.
void tile_grid_draw(Drawable target, int col, int row, int x, int y)
{
  int px = cell_x(col), py = cell_y(row);
  // Each cell draws its west and north lines; the other two sides come from the neighbours' own
  // drawing.
  XSetForeground(display, copy_gc, standard_pixels[grid_line_color(x, y, x - 1, y)]);
  XDrawLine(display, target, copy_gc, px, py, px, py + normal_tile_height - 1);
  XSetForeground(display, copy_gc, standard_pixels[grid_line_color(x, y, x, y - 1)]);
  XDrawLine(display, target, copy_gc, px, py, px + normal_tile_width - 1, py);
}

// The map column of a view cell.
int view_cell_map_x(int col)
{
  return map_wrap_x(map_view_x0 + col);
}

// The view's top row limit: the last view row may be the row below the
// map, no further.
int view_y0_limit()
{
  // With 50 map rows and 10 view rows the limit is 41: the view then ends on row 50, one below the
  // last row 49.
  return map.ysize - map_view_height + 1;
}

// A rectangle that starts beyond either side of the view but reaches into
// it across the east-west seam is moved there, so that callers may name a
// block by the canvas column of its first map column.
int area_col_across_seam(int col, int width)
{
  // With a map 80 wide and a view of 20, a block 3 wide at column 79 becomes -1 and covers cells 0
  // and 1; one at -78 becomes 2.
  if (col >= map_view_width && col - map.xsize + width > 0) {
    return col - map.xsize;
  }
  if (col + width <= 0 && col + map.xsize < map_view_width) {
    return col + map.xsize;
  }
  return col;
}

void view_repaint_all()
{
  mapcanvas_redraw_area(0, 0, map_view_width, map_view_height, 1);
}

// After every move of the origin.
void view_moved()
{
  view_repaint_all();
  map_scrollbars_refresh();
  overview_refresh_viewrect();
}

void store_copy_to_window(int x, int y, int width, int height)
{
  XCopyArea(display, map_canvas_store, map_window(), copy_gc, x, y,
            static_cast<unsigned>(width), static_cast<unsigned>(height), x, y);
}

void store_cell_to_window(int col, int row)
{
  store_copy_to_window(cell_x(col), cell_y(row), normal_tile_width, normal_tile_height);
}

bool view_cell_valid(int col, int row)
{
  return col >= 0 && col < map_view_width && row >= 0 && row < map_view_height;
}

const char *city_production_text(city *pcity, char *buffer, int size)
{
  int id = pcity->currently_building;
  if (pcity->is_building_unit) {
    safe_snprintf(buffer, static_cast<size_t>(size), "%s %d", unit_types[id].name,
                  city_build_turns_left(pcity, id, true));
  } else if (id == B_COINAGE) {
    safe_snprintf(buffer, static_cast<size_t>(size), "%s", impr_types[id].name);
  } else {
    safe_snprintf(buffer, static_cast<size_t>(size), "%s %d", impr_types[id].name,
                  city_build_turns_left(pcity, id, false));
  }
  return buffer;
}

void city_name_draw(city *pcity, int col, int row)
{
  int centre = cell_x(col) + normal_tile_width / 2;
  // Text starts under the city's cell. Each line first adds its font's ascent to reach the
  // baseline and the name adds its descent after, so the production line falls below it, or takes
  // its place when names are off.
  int baseline = cell_y(row + 1);
  if (draw_city_names) {
    baseline += main_font->ascent;
    text_draw_shadowed(map_window(), font_gc,
                       centre - XTextWidth(main_font, pcity->name,
                                           static_cast<int>(strlen(pcity->name)))
                                    / 2,
                       baseline, pcity->name);
    baseline += main_font->descent;
  }
  if (draw_city_productions && pcity->owner == game.own_player_index) {
    char text[96];
    city_production_text(pcity, text, sizeof(text));
    baseline += prod_font->ascent;
    text_draw_shadowed(map_window(), prod_font_gc,
                       centre - XTextWidth(prod_font, text, static_cast<int>(strlen(text))) / 2,
                       baseline, text);
  }
}

void intro_expose(Widget w, const XExposeEvent &expose, int cols, int rows)
{
  if (!intro_sprite) {
    intro_pictures_load();
  }
  Dimension width = 0, height = 0;
  XtVaGetValues(w, XtNwidth, &width, XtNheight, &height, nullptr);
  if (scaled_intro.pixmap && (scaled_intro.width != width || scaled_intro.height != height)) {
    XFreePixmap(display, scaled_intro.pixmap);
    scaled_intro.pixmap = 0;
  }
  if (!scaled_intro.pixmap) {
    scaled_intro.pixmap = scale_pixmap(intro_sprite->pixmap, intro_sprite->width,
                                       intro_sprite->height, width, height, XtWindow(w));
    scaled_intro.width = width;
    scaled_intro.height = height;
  }
  XCopyArea(display, scaled_intro.pixmap, XtWindow(w), copy_gc, expose.x, expose.y,
            static_cast<unsigned>(expose.width), static_cast<unsigned>(expose.height), expose.x,
            expose.y);
  if (cols != map_view_width || rows != map_view_height) {
    map_canvas_resize();
  }
}

void scaled_intro_release()
{
  if (scaled_intro.pixmap) {
    XFreePixmap(display, scaled_intro.pixmap);
  }
  scaled_intro = scaled_intro_record{};
}

// The unit's tile into the single tile pixmap, the unit over it and the
// frame over both, shown on the unit's cell.
void explosion_frame_show(unit *loser, const sprite *frame)
{
  // Composed off screen and copied in one go, so the window does not show the tile bare between
  // frames.
  draw_tile_pixmap(single_tile_pixmap, 0, 0, loser->x, loser->y, 0);
  draw_unit_pixmap(loser, single_tile_pixmap, 0, 0);
  pixmap_put_overlay(single_tile_pixmap, 0, 0, frame);
  XCopyArea(display, single_tile_pixmap, map_window(), copy_gc, 0, 0,
            static_cast<unsigned>(normal_tile_width), static_cast<unsigned>(normal_tile_height),
            cell_x(map_to_canvas_x(loser->x)), cell_y(map_to_canvas_y(loser->y)));
}

void combat_tiles_refresh(const unit *attacker, const unit *defender)
{
  mapcanvas_refresh_tile(attacker->x, attacker->y, 1);
  mapcanvas_refresh_tile(defender->x, defender->y, 1);
}

int points_to_lose(const unit *punit, int final_hp)
{
  return punit->hp > final_hp ? punit->hp - final_hp : 0;
}

// One hit point, drawn by chance in proportion to what each still loses.
void combat_point_take(unit *attacker, int attacker_hp, unit *defender, int defender_hp)
{
  int attacker_loses = points_to_lose(attacker, attacker_hp);
  int defender_loses = points_to_lose(defender, defender_hp);
  // With 10 points still to go for the attacker and 30 for the defender, a draw below 10 out of 40
  // hits the attacker, one time in four. combat_animation calls this only while one of them has
  // points to lose, so each call brings its loop nearer the end.
  if (attacker_loses > 0
      && rand_next(static_cast<uint32_t>(attacker_loses + defender_loses))
             < static_cast<uint32_t>(attacker_loses)) {
    attacker->hp--;
  } else if (defender_loses > 0) {
    defender->hp--;
  } else {
    attacker->hp--;
  }
}

// The tile-sized area of the store at a pixel position, with the unit over
// it, on the window.
void move_frame_show(unit *punit, int px, int py)
{
  XCopyArea(display, map_canvas_store, single_tile_pixmap, copy_gc, px, py,
            static_cast<unsigned>(normal_tile_width), static_cast<unsigned>(normal_tile_height),
            0, 0);
  draw_unit_pixmap(punit, single_tile_pixmap, 0, 0);
  XCopyArea(display, single_tile_pixmap, map_window(), copy_gc, 0, 0,
            static_cast<unsigned>(normal_tile_width), static_cast<unsigned>(normal_tile_height),
            px, py);
}

void stippled_cell_fill(int col, int row, Pixmap stipple)
{
  // Restoring the plain cell first keeps an earlier overlay's colour or numbers from remaining
  // under the new one.
  store_cell_to_window(col, row);
  XSetStipple(display, fill_tile_gc, stipple);
  // One origin for all cells lets the pattern run on unbroken from cell to cell.
  XSetTSOrigin(display, fill_tile_gc, 0, 0);
  XFillRectangle(display, map_window(), fill_tile_gc, cell_x(col), cell_y(row),
                 static_cast<unsigned>(normal_tile_width),
                 static_cast<unsigned>(normal_tile_height));
}

int digit_clamp(int value)
{
  return value < 0 ? 0 : (value > 9 ? 9 : value);
}

}  // namespace

int map_view_tiles_for(int pixels, int tile_size)
{
  // Rounds up so that a partly visible cell counts: with tiles of 30, 90 pixels need 3 and 91 need
  // 4. No size gives fewer than 1.
  return pixels > 0 ? (pixels - 1) / tile_size + 1 : 1;
}

int unit_move_steps(int option, int tile_width, int tile_height)
{
  // More steps than the tile's smaller side has pixels would repeat a position, so that side is
  // the most allowed; below two the unit would simply jump.
  int most = tile_width < tile_height ? tile_width : tile_height;
  if (option < 2) {
    return 2;
  }
  return option > most ? most : option;
}

int map_to_canvas_x(int map_x)
{
  // While the view does not cross the seam this is a plain difference, which may lie outside the
  // view. Across it, with a map 80 wide, origin 70 and 20 columns, x 75 gives 5, x 5 gives 5 + 80
  // - 70 = 15, and x 30, which is in neither part, gives -1.
  if (map_view_x0 + map_view_width <= map.xsize || map_x >= map_view_x0) {
    return map_x - map_view_x0;
  }
  if (map_x < map_view_x0 + map_view_width - map.xsize) {
    return map_x + map.xsize - map_view_x0;
  }
  return -1;
}

int map_to_canvas_y(int map_y)
{
  return map_y - map_view_y0;
}

int mapcanvas_tile_visible(int x, int y)
{
  if (y < map_view_y0 || y >= map_view_y0 + map_view_height) {
    return 0;
  }
  int last = map_view_x0 + map_view_width - 1;
  // The second test catches columns past the seam: origin 70 with 20 columns ends at 89, and x 5
  // counts as 85 on a map 80 wide.
  return (x >= map_view_x0 && x <= last) || (x + map.xsize >= map_view_x0 && x + map.xsize <= last);
}

int tile_visible_and_not_on_border(int x, int y)
{
  // Two rows at the top and bottom count as border, except where the view already stands at the
  // end of the map and cannot scroll further. The sides keep theirs everywhere, since the map
  // wraps.
  int top = map_view_y0 == 0 ? map_view_y0 : map_view_y0 + 2;
  int bottom_row = map_view_y0 + map_view_height - 1;
  int bottom = bottom_row == map.ysize ? bottom_row : bottom_row - 2;
  if (y < top || y > bottom) {
    return 0;
  }
  int first = map_view_x0 + 2;
  int last = map_view_x0 + map_view_width - 3;
  return (x >= first && x <= last) || (x + map.xsize >= first && x + map.xsize <= last);
}

void mapcanvas_center_tile(int *x, int *y)
{
  *x = map_wrap_x(map_view_x0 + map_view_width / 2);
  *y = map_clip_y(map_view_y0 + map_view_height / 2);
}

void draw_tile_pixmap(Pixmap pixmap, int col, int row, int x, int y, int city_mode)
{
  sprite *list[MAX_TILE_SPRITES];
  int count = tile_sprite_stack(list, x, y, city_mode);
  if (count == 0) {
    draw_black_tile(pixmap, col, row);
    return;
  }
  int px = cell_x(col), py = cell_y(row);
  // The first entry is the ground and covers the whole cell; an empty one asks for a fill in the
  // owner's colour. Later entries go over it in list order, with empty ones skipped.
  if (list[0]) {
    sprite_put_opaque(pixmap, list[0], px, py);
  } else if (const player *owner = tile_fill_owner(list, count, x, y)) {
    cell_fill(pixmap, col, row, player_color_index(owner));
  }
  for (int i = 1; i < count; i++) {
    if (list[i]) {
      pixmap_put_sprite(pixmap, list[i], px, py);
    }
  }
  if (draw_map_grid && !city_mode) {
    tile_grid_draw(pixmap, col, row, x, y);
  }
}

void draw_unit_pixmap(unit *punit, Pixmap pixmap, int col, int row)
{
  sprite *list[MAX_UNIT_SPRITES];
  int count = unit_sprite_stack(list, punit);
  if (count == 0) {
    return;
  }
  int px = cell_x(col), py = cell_y(row);
  // The first entry is the flag or, when empty, a block in the owner's colour. A transparent flag
  // lets the tile below show; an opaque one is copied whole, which covers it.
  if (!list[0]) {
    cell_fill(pixmap, col, row, player_color_index(unit_owner_player(punit)));
  } else if (flags_are_transparent) {
    pixmap_put_sprite(pixmap, list[0], px, py);
  } else {
    sprite_put_opaque(pixmap, list[0], px, py);
  }
  for (int i = 1; i < count; i++) {
    if (list[i]) {
      pixmap_put_sprite(pixmap, list[i], px, py);
    }
  }
}

void pixmap_put_overlay(Pixmap pixmap, int col, int row, const sprite *picture)
{
  if (picture) {
    pixmap_put_sprite(pixmap, picture, cell_x(col), cell_y(row));
  }
}

void draw_black_tile(Pixmap pixmap, int col, int row)
{
  cell_fill(pixmap, col, row, COLOR_STD_BLACK);
}

// Three rectangles, each one pixel further in, make a line three thick. X draws an outline one
// pixel wider and higher than the size given, hence the - 1.
void draw_tile_frame(Pixmap pixmap, int col, int row)
{
  XSetForeground(display, copy_gc, standard_pixels[COLOR_STD_RED]);
  for (int inset = 0; inset < 3; inset++) {
    XDrawRectangle(display, pixmap, copy_gc, cell_x(col) + inset, cell_y(row) + inset,
                   static_cast<unsigned>(normal_tile_width - 1 - 2 * inset),
                   static_cast<unsigned>(normal_tile_height - 1 - 2 * inset));
  }
}

void draw_city_map_numbers(Pixmap pixmap, int col, int row, int food, int shields, int trade)
{
  pixmap_put_overlay(pixmap, col, row, sprite_table.city.tile_food[digit_clamp(food)]);
  pixmap_put_overlay(pixmap, col, row, sprite_table.city.tile_shields[digit_clamp(shields)]);
  pixmap_put_overlay(pixmap, col, row, sprite_table.city.tile_trade[digit_clamp(trade)]);
}

void draw_unit_upkeep(unit *punit, Pixmap pixmap)
{
  XSetForeground(display, fill_bg_gc, standard_pixels[COLOR_STD_WHITE]);
  // The strip below the unit's tile is wiped white first, so icons of a former upkeep do not stay.
  // The icons share cell row 1, and food or unhappiness above 1 picks the second picture.
  XFillRectangle(display, pixmap, fill_bg_gc, 0, normal_tile_height,
                 static_cast<unsigned>(normal_tile_width),
                 static_cast<unsigned>(small_tile_height));
  if (punit->upkeep > 0) {
    pixmap_put_overlay(pixmap, 0, 1, sprite_table.upkeep.shield);
  }
  if (punit->upkeep_food > 0) {
    pixmap_put_overlay(pixmap, 0, 1, sprite_table.upkeep.food[punit->upkeep_food > 1 ? 1 : 0]);
  }
  if (punit->unhappiness > 0) {
    pixmap_put_overlay(pixmap, 0, 1,
                       sprite_table.upkeep.unhappy[punit->unhappiness > 1 ? 1 : 0]);
  }
}

Pixmap citizen_pixmap_for(int i)
{
  i = i < 0 ? 0 : (i >= NUM_TILES_CITIZEN ? NUM_TILES_CITIZEN - 1 : i);
  const sprite *picture = sprite_table.citizen[i];
  return picture ? picture->pixmap : 0;
}

Pixmap thumb_pixmap_for(int accepted)
{
  const sprite *picture = sprite_table.treaty_thumb[accepted ? 1 : 0];
  return picture ? picture->pixmap : 0;
}

void mapcanvas_redraw_area(int col, int row, int width, int height, int to_window)
{
  if (!map.tiles || !map_canvas_store) {
    return;
  }
  // The shift across the seam comes before the cutting to the view, which would otherwise drop the
  // whole block.
  col = area_col_across_seam(col, width);
  int first_col = col < 0 ? 0 : col;
  int first_row = row < 0 ? 0 : row;
  int end_col = col + width < map_view_width ? col + width : map_view_width;
  int end_row = row + height < map_view_height ? row + height : map_view_height;
  if (first_col >= end_col || first_row >= end_row) {
    return;
  }
  // The store is brought up to date even when nothing goes to the window, so a later copy shows
  // the current map.
  for (int r = first_row; r < end_row; r++) {
    for (int c = first_col; c < end_col; c++) {
      draw_tile_pixmap(map_canvas_store, c, r, view_cell_map_x(c), map_view_y0 + r, 0);
    }
  }
  // The intro picture stays until the game runs.
  if (!to_window || !game_running()) {
    return;
  }
  store_copy_to_window(cell_x(first_col), cell_y(first_row), cell_x(end_col - first_col),
                       cell_y(end_row - first_row));
  // The names are not in the store, so copying the whole view has covered them.
  if (first_col == 0 && first_row == 0 && end_col == map_view_width
      && end_row == map_view_height) {
    city_names_draw();
  }
}

void mapcanvas_refresh_tile(int x, int y, int to_window)
{
  if (!map.tiles) {
    return;
  }
  x = map_wrap_x(x);
  y = map_clip_y(y);
  // The overview is told of the tile even when the view does not hold it.
  if (mapcanvas_tile_visible(x, y)) {
    mapcanvas_redraw_area(map_to_canvas_x(x), map_to_canvas_y(y), 1, 1, to_window);
  }
  overview_redraw_tile(x, y);
}

void visible_map_redraw()
{
  view_repaint_all();
}

void map_view_refresh()
{
  visible_map_redraw();
}

void mapcanvas_center_on(int x, int y)
{
  if (!map.tiles) {
    return;
  }
  map_view_x0 = map_wrap_x(x - map_view_width / 2);
  map_view_y0 = map_clip_y(y - map_view_height / 2);
  // Near the south edge the origin is pulled back to the limit. That is negative when the view is
  // more than one row taller than the map, hence the second clipping.
  if (map_view_y0 > view_y0_limit()) {
    map_view_y0 = map_clip_y(view_y0_limit());
  }
  view_moved();
}

void city_names_draw()
{
  if ((!draw_city_names && !draw_city_productions) || !map.tiles) {
    return;
  }
  for (int row = 0; row < map_view_height; row++) {
    int y = map_view_y0 + row;
    if (!map_row_valid(y)) {
      continue;
    }
    for (int col = 0; col < map_view_width; col++) {
      if (city *pcity = tile_city_at(view_cell_map_x(col), y)) {
        city_name_draw(pcity, col, row);
      }
    }
  }
}

void draw_cross_overlay(int x, int y)
{
  if (!map.tiles) {
    return;
  }
  x = map_wrap_x(x);
  y = map_clip_y(y);
  if (mapcanvas_tile_visible(x, y)) {
    // Straight on the window, so that mapcanvas_refresh_tile can take the cross away again by
    // redrawing the cell.
    pixmap_put_overlay(map_window(), map_to_canvas_x(x), map_to_canvas_y(y),
                       sprite_table.user_attention);
  }
}

void draw_city_workers_overlay(city *pcity, int colour)
{
  // -1 asks for the automatic colour, which moves on through 1, 2 and 3 only when the city differs
  // from the last one; redrawing the same city keeps its colour.
  if (colour == -1) {
    if (pcity->id != overlay_city_id) {
      overlay_color_index = overlay_color_index % 3 + 1;
    }
    colour = overlay_color_index;
  }
  XSetForeground(display, fill_tile_gc, standard_pixels[colour]);
  int city_col = map_to_canvas_x(pcity->x);
  int city_row = map_to_canvas_y(pcity->y);
  for (int dy = 0; dy < CITY_MAP_SIZE; dy++) {
    for (int dx = 0; dx < CITY_MAP_SIZE; dx++) {
      bool corner = (dx == 0 || dx == CITY_MAP_SIZE - 1) && (dy == 0 || dy == CITY_MAP_SIZE - 1);
      // The city stands at square 2, 2 of its five by five map, so squares 0 to 4 lie from 2 cells
      // before it to 2 after.
      int col = city_col + dx - 2, row = city_row + dy - 2;
      if (corner || !view_cell_valid(col, row)) {
        continue;
      }
      int state = city_square_state(pcity, dx, dy);
      bool centre = dx == 2 && dy == 2;
      // The light stipple marks squares free to be worked and the denser one worked squares; the
      // centre has no stipple but still gets its figures when worked.
      if (!centre && state == C_TILE_EMPTY) {
        stippled_cell_fill(col, row, stipple_gray25);
      } else if (!centre && state == C_TILE_WORKER) {
        stippled_cell_fill(col, row, stipple_gray50);
      }
      if (state == C_TILE_WORKER) {
        draw_city_map_numbers(map_window(), col, row, city_square_food(dx, dy, pcity),
                              city_square_shields(dx, dy, pcity),
                              city_square_trade(dx, dy, pcity));
      }
    }
  }
  overlay_city_id = pcity->id;
}

void map_canvas_resize()
{
  Dimension width = 0, height = 0;
  XtVaGetValues(map_canvas, XtNwidth, &width, XtNheight, &height, nullptr);
  map_view_width = map_view_tiles_for(width, normal_tile_width);
  map_view_height = map_view_tiles_for(height, normal_tile_height);
  // The old store's picture is not carried over, so the caller has to repaint; the origin stays as
  // it is.
  if (map_canvas_store) {
    XFreePixmap(display, map_canvas_store);
  }
  map_canvas_store = pixmap_create(root_window, cell_x(map_view_width), cell_y(map_view_height));
}

void map_canvas_expose(Widget w, XEvent *event, Region, XtPointer)
{
  const XExposeEvent &expose = event->xexpose;
  Dimension width = 0, height = 0;
  XtVaGetValues(w, XtNwidth, &width, XtNheight, &height, nullptr);
  int cols = map_view_tiles_for(width, normal_tile_width);
  int rows = map_view_tiles_for(height, normal_tile_height);
  if (!game_running()) {
    intro_expose(w, expose, cols, rows);
    return;
  }
  scaled_intro_release();
  if (map.tiles) {
    // A new size in cells needs a new store and a full repaint; otherwise the exposed pixels are
    // copied back from the store and the names, which it lacks, are drawn again.
    if (cols != map_view_width || rows != map_view_height) {
      map_canvas_resize();
      XSetForeground(display, fill_bg_gc, standard_pixels[COLOR_STD_BLACK]);
      XFillRectangle(display, map_canvas_store, fill_bg_gc, 0, 0,
                     static_cast<unsigned>(cell_x(map_view_width)),
                     static_cast<unsigned>(cell_y(map_view_height)));
      view_moved();
    } else {
      store_copy_to_window(expose.x, expose.y, expose.width, expose.height);
      city_names_draw();
    }
  }
  overview_refresh();
}

void map_scrollbars_refresh()
{
  if (map.xsize <= 0 || map.ysize < 0) {
    return;
  }
  float columns = static_cast<float>(map.xsize);
  // The extra row is the one the view may show below the map: with 50 map rows and 10 view rows,
  // the lowest origin 41 puts the thumb's end at 51 of 51.
  float rows = static_cast<float>(map.ysize + 1);
  XawScrollbarSetThumb(map_horizontal_scrollbar, static_cast<float>(map_view_x0) / columns,
                       static_cast<float>(map_view_width) / columns);
  XawScrollbarSetThumb(map_vertical_scrollbar, static_cast<float>(map_view_y0) / rows,
                       static_cast<float>(map_view_height) / rows);
}

void scrollbar_jump_callback(Widget w, XtPointer, XtPointer percent)
{
  if (!game_running() || !map.tiles) {
    return;
  }
  // Xaw hands a jump a pointer to the thumb's position, from 0 to 1, which is scaled to map
  // columns or rows: 0.5 of 80 columns is column 40.
  float fraction = *static_cast<float *>(percent);
  if (w == map_horizontal_scrollbar) {
    map_view_x0 = map_wrap_x(static_cast<int>(fraction * static_cast<float>(map.xsize)));
  } else {
    int y0 = static_cast<int>(fraction * static_cast<float>(map.ysize + 1));
    y0 = y0 < 0 ? 0 : y0;
    map_view_y0 = y0 > view_y0_limit() ? view_y0_limit() : y0;
  }
  // view_moved is not used: it would set the thumb the user is dragging.
  view_repaint_all();
  overview_refresh_viewrect();
}

void scrollbar_scroll_callback(Widget w, XtPointer, XtPointer position)
{
  if (!game_running() || !map.tiles) {
    return;
  }
  // Xaw passes the scroll distance in the pointer itself, not behind it. Its sign alone counts, so
  // each call moves the view by one tile at most.
  auto step = reinterpret_cast<intptr_t>(position);
  if (w == map_horizontal_scrollbar) {
    map_view_x0 += step > 0 ? 1 : -1;
  } else if (step > 0 && map_view_y0 < view_y0_limit()) {
    map_view_y0++;
  } else if (step < 0 && map_view_y0 > 0) {
    map_view_y0--;
  }
  map_view_x0 = map_wrap_x(map_view_x0);
  map_view_y0 = map_clip_y(map_view_y0);
  view_moved();
}

void combat_animation(unit *attacker, int attacker_hp, unit *defender, int defender_hp)
{
  // Chosen from the final figures: the attacker when it ends on 0, the defender in every other
  // case.
  unit *loser = attacker_hp == 0 ? attacker : defender;
  if (!do_combat_animation) {
    attacker->hp = attacker_hp;
    defender->hp = defender_hp;
    combat_units_mark(nullptr, nullptr);
    combat_tiles_refresh(attacker, defender);
    return;
  }
  combat_units_mark(attacker, defender);
  while (points_to_lose(attacker, attacker_hp) > 0 || points_to_lose(defender, defender_hp) > 0) {
    // Started before the drawing, so that the time spent drawing counts towards the step and the
    // pace stays even.
    combat_timer = timer_renew_start(combat_timer, TIMER_KIND_WALL, TIMER_USE_ACTIVE);
    combat_point_take(attacker, attacker_hp, defender, defender_hp);
    combat_tiles_refresh(attacker, defender);
    XFlush(display);
    timer_sleep_remaining(combat_timer, COMBAT_STEP_USEC);
  }
  // A final count above the shown one is the server's word too.
  attacker->hp = attacker_hp;
  defender->hp = defender_hp;
  for (int i = 0; i < sprite_table.num_explode_unit; i++) {
    combat_timer = timer_renew_start(combat_timer, TIMER_KIND_WALL, TIMER_USE_ACTIVE);
    explosion_frame_show(loser, sprite_table.explode_unit[i]);
    XFlush(display);
    timer_sleep_remaining(combat_timer, EXPLOSION_FRAME_USEC);
  }
  combat_units_mark(nullptr, nullptr);
  combat_tiles_refresh(attacker, defender);
}

void unit_move_animation(unit *punit, int x, int y, int dx, int dy)
{
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || (dx == 0 && dy == 0) || !map.tiles
      || !game.own_player || !player_sees_unit(game.own_player, punit)) {
    return;
  }
  if (!mapcanvas_tile_visible(x, y)
      && !mapcanvas_tile_visible(map_wrap_x(x + dx), map_clip_y(y + dy))) {
    return;
  }
  int steps = unit_move_steps(smooth_move_unit_steps, normal_tile_width, normal_tile_height);
  // A start column below the origin lies beyond the seam and is counted one map width further.
  int start_x = cell_x(x < map_view_x0 ? x + map.xsize - map_view_x0 : x - map_view_x0);
  int start_y = cell_y(y - map_view_y0);
  int last_x = start_x, last_y = start_y;
  for (int i = 1; i <= steps; i++) {
    move_timer = timer_renew_start(move_timer, TIMER_KIND_WALL, TIMER_USE_ACTIVE);
    // The store's picture wipes the former frame before the next one is drawn a little further on.
    store_copy_to_window(last_x, last_y, normal_tile_width, normal_tile_height);
    // Multiplied before dividing, so the last step lands exactly on the next cell: 30 pixels in 4
    // steps give 7, 15, 22 and 30.
    last_x = start_x + (i * normal_tile_width / steps) * dx;
    last_y = start_y + (i * normal_tile_height / steps) * dy;
    move_frame_show(punit, last_x, last_y);
    XFlush(display);
    if (i < steps) {
      timer_sleep_remaining(move_timer, MOVE_STEP_USEC);
    }
  }
}

void nuke_animation(int x, int y)
{
  if (!map.tiles) {
    return;
  }
  for (int dy = -1; dy <= 1; dy++) {
    for (int dx = -1; dx <= 1; dx++) {
      int col = map_to_canvas_x(map_wrap_x(x + dx));
      int row = y + dy - map_view_y0;
      XCopyArea(display, map_canvas_store, single_tile_pixmap, copy_gc, cell_x(col),
                cell_y(row), static_cast<unsigned>(normal_tile_width),
                static_cast<unsigned>(normal_tile_height), 0, 0);
      // Each of the nine cells takes its own part of the explosion, row first: the north-west one
      // is [0][0].
      pixmap_put_overlay(single_tile_pixmap, 0, 0, sprite_table.explode_nuke[dy + 1][dx + 1]);
      XCopyArea(display, single_tile_pixmap, map_window(), copy_gc, 0, 0,
                static_cast<unsigned>(normal_tile_width),
                static_cast<unsigned>(normal_tile_height), cell_x(col), cell_y(row));
    }
  }
  // Without the flush the pictures could still wait in Xlib's buffer during the sleep.
  XFlush(display);
  sleep_usec(NUKE_USEC);
  // Names the block by its west column. With x 0 on a map 80 wide, the origin at 0 and a view of
  // 20 columns, that is column 79, which mapcanvas_redraw_area moves to -1 and cuts to the cells
  // in view.
  mapcanvas_redraw_area(map_to_canvas_x(map_wrap_x(x - 1)), y - 1 - map_view_y0, 3, 3, 1);
}
