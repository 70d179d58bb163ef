/*
 * Turns pointer and key events on the map canvas into unit-control clicks, re-centring, server
 * requests and a popup. Each handler first checks that the game runs and the map exists, then
 * turns the pixel into a tile with mapcanvas_tile_at. The worker click and the overlay key share
 * city_near_tile_find, which remembers its last choice so that repeated use near several cities
 * stays with one. The tile popup gathers its crossed tiles while its lines are built, draws the
 * crosses, and removes them when it pops down.
 */
#include "mapctrl.h"

#include <X11/StringDefs.h>
#include <X11/Xaw/SimpleMenu.h>
#include <X11/Xaw/SmeBSB.h>

#include <cstdint>

#include "city.h"
#include "clinet.h"
#include "control.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "inputdlg.h"
#include "map.h"
#include "mapview.h"
#include "nation.h"
#include "packets.h"
#include "packets_request.h"
#include "packets_world.h"
#include "packhand.h"
#include "player.h"
#include "qelclient.h"
#include "support.h"
#include "tilespec.h"
#include "unit.h"
#include "unittype.h"

namespace {

// The own city last found for a tile: preferred when several could work
// it. An id, since the city may go.
int last_chosen_city_id = 0;
// The colour the overlay key showed last, 1 to 3; 0 before the first.
int overlay_colour = 0;

// The tiles crossed while the tile popup is up: the tile and, for an own
// unit on goto, its destination.
struct tile_mark {
  int x;
  int y;
};
// One for the tile clicked and one for a goto's destination; at most one unit is described, so two
// suffice.
constexpr int TILE_MARKS_MAX = 2;
tile_mark tile_marks[TILE_MARKS_MAX];
int tile_marks_count = 0;

void tile_mark_add(int x, int y)
{
  if (tile_marks_count < TILE_MARKS_MAX) {
    tile_marks[tile_marks_count++] = {x, y};
  }
}

constexpr int INFO_LINE_SIZE = 256;

// A line is an entry whose name is its text, which the entry shows.
void info_line_add(Widget popup, const char *text)
{
  XtVaCreateManagedWidget(text, smeBSBObjectClass, popup, nullptr);
}

void unit_info_lines_add(Widget popup, const unit *punit)
{
  const unit_type &type = unit_types[punit->type];
  const player *owner = player_by_number(punit->owner);
  const char *nation = owner ? get_nation_name(owner->race) : "";
  char line[INFO_LINE_SIZE];
  bool own = punit->owner == game.own_player_index;

  char home[64] = "";
  const city *home_city = own && punit->homecity ? city_lookup_id(punit->homecity) : nullptr;
  if (home_city) {
    safe_snprintf(home, sizeof(home), "/%s", home_city->name);
  }
  safe_snprintf(line, sizeof(line), "Unit: %s(%s%s)", type.name, nation, home);
  info_line_add(popup, line);

  if (own) {
    char more[32] = "";
    int count = unit_list_count(&map_tile_at(punit->x, punit->y)->units);
    // The count includes the shown unit itself: three units on the tile read as 2 more.
    if (count > 1) {
      safe_snprintf(more, sizeof(more), "  (%d more)", count - 1);
    }
    safe_snprintf(line, sizeof(line), "A:%d D:%d FP:%d HP:%d/%d%s%s", type.attack, type.defense,
                  type.firepower, punit->hp, type.hitpoints, punit->veteran ? " V" : "", more);
    if (punit->activity == ACTIVITY_GOTO) {
      tile_mark_add(punit->goto_x, punit->goto_y);
    }
  } else {
    // Health in tens of percent, rounded up.
    int health = type.hitpoints > 0 ? (punit->hp * 100 / type.hitpoints + 9) / 10 : 0;
    // The zero after the number turns tens into percent: 7 of 20 points are 35 percent, (35 + 9) /
    // 10 is 4, shown as 40%.
    safe_snprintf(line, sizeof(line), "A:%d D:%d FP:%d HP:%d0%%", type.attack, type.defense,
                  type.firepower, health);
  }
  info_line_add(popup, line);
}

void tile_info_lines_add(Widget popup, const tile *ptile, int x, int y)
{
  char line[INFO_LINE_SIZE];
  safe_snprintf(line, sizeof(line), "Terrain: %s", tile_info_text(x, y));
  info_line_add(popup, line);
  if (ptile->special & S_HUT) {
    info_line_add(popup, "Minor Tribe Village");
  }
  if (const city *pcity = ptile->city) {
    const player *owner = player_by_number(pcity->owner);
    safe_snprintf(line, sizeof(line), "City: %s(%s) %s", pcity->name,
                  owner ? get_nation_name(owner->race) : "",
                  city_has_walls_effect(pcity) ? "with City Walls" : "");
    info_line_add(popup, line);
  }
  if (int infrastructure = tile_infrastructure_bits(ptile)) {
    safe_snprintf(line, sizeof(line), "Infrastructure: %s", infrastructure_text(infrastructure));
    info_line_add(popup, line);
  }
  // A city on the tile takes the place of the unit lines, so units inside it are not described.
  if (!ptile->city) {
    if (const unit *punit = unit_to_draw_on_tile(const_cast<tile *>(ptile))) {
      unit_info_lines_add(popup, punit);
    }
  }
}

// Its bottom edge on the top of the pointer's cell, centred on the cell's
// middle, and inside the display.
void tile_info_popup_place(Widget popup, int px, int py)
{
  Position root_x = 0, root_y = 0;
  // The division drops the offset within the cell: with tiles 30 wide, pixel 100 gives 90, and
  // half a tile more is 105.
  XtTranslateCoords(map_canvas,
                    static_cast<Position>(px / normal_tile_width * normal_tile_width
                                          + normal_tile_width / 2),
                    static_cast<Position>(py / normal_tile_height * normal_tile_height), &root_x,
                    &root_y);
  // Realized before it is measured, since the menu settles its size from its entries then.
  XtRealizeWidget(popup);
  Dimension width = 0, height = 0, border = 0;
  XtVaGetValues(popup, XtNwidth, &width, XtNheight, &height, XtNborderWidth, &border, nullptr);
  int outer_width = width + 2 * border;
  int outer_height = height + 2 * border;
  int left = root_x - outer_width / 2;
  int top = root_y - outer_height;
  int display_width = DisplayWidth(display, screen_number);
  int display_height = DisplayHeight(display, screen_number);
  // The right and bottom edges are fitted first and the left and top last, so a popup larger than
  // the display keeps its first lines in view.
  if (left + outer_width > display_width) {
    left = display_width - outer_width;
  }
  if (top + outer_height > display_height) {
    top = display_height - outer_height;
  }
  left = left < 0 ? 0 : left;
  top = top < 0 ? 0 : top;
  XtVaSetValues(popup, XtNx, left, XtNy, top, nullptr);
}

void tile_info_popdown_callback(Widget w, XtPointer, XtPointer)
{
  // The crosses are on the window alone; repainting their tiles from the map takes them off. The
  // popup is made anew for each opening, so it is destroyed here.
  for (int i = 0; i < tile_marks_count; i++) {
    mapcanvas_refresh_tile(tile_marks[i].x, tile_marks[i].y, 1);
  }
  tile_marks_count = 0;
  XtDestroyWidget(w);
}

// Ok carries the settler's id, Cancel none. A settler that has gone in
// the meantime founds nothing.
void newcity_name_callback(Widget w, XtPointer client_data, XtPointer)
{
  int unit_id = static_cast<int>(reinterpret_cast<intptr_t>(client_data));
  unit *settler = unit_id ? unit_lookup_id(unit_id) : nullptr;
  if (settler) {
    unit_request_packet request = {};
    request.unit_id = settler->id;
    // The request's field holds 31 characters.
    safe_strcpy_array(request.name, input_dialog_text(w));
    write_packet_unit_request(server_connection_if_open(), &request, PKT_UNIT_BUILD_CITY);
  }
  // Last, since the text read above belongs to the popup's field.
  destroy_input_dialog(w);
}

}  // namespace

// The cell under the pixel is added to the view's origin; the column wraps round the map and the
// row is clipped to it.
void mapcanvas_tile_at(int px, int py, int *x, int *y)
{
  *x = map_wrap_x(px / normal_tile_width + map_view_x0);
  *y = map_clip_y(py / normal_tile_height + map_view_y0);
}

void mapcanvas_button_press(XEvent *event)
{
  if (client_state_get() != CLIENT_GAME_RUNNING_STATE || !map.tiles
      || event->type != ButtonPress) {
    return;
  }
  const XButtonEvent &press = event->xbutton;
  int x, y;
  mapcanvas_tile_at(press.x, press.y, &x, &y);
  // Control with any button asks for the tile information, as the second button does alone; the
  // buttons that remain re-centre.
  if (press.button == Button1 && !(press.state & ControlMask)) {
    map_tile_click(x, y);
  } else if (press.button == Button2 || (press.state & ControlMask)) {
    tile_info_popup_open(press.x, press.y, x, y);
  } else {
    mapcanvas_center_on(x, y);
  }
}

void city_workers_adjust_click(XEvent *event)
{
  if (client_state_get() != CLIENT_GAME_RUNNING_STATE || !map.tiles
      || event->type != ButtonPress) {
    return;
  }
  int x, y;
  mapcanvas_tile_at(event->xbutton.x, event->xbutton.y, &x, &y);
  city *pcity = city_near_tile_find(x, y);
  if (!pcity) {
    return;
  }
  int cx = city_square_x(pcity, x);
  int cy = city_square_y(pcity, y);
  // The centre is always worked: it cannot become a specialist.
  bool centre = cx == CITY_MAP_SIZE / 2 && cy == CITY_MAP_SIZE / 2;
  int state = city_square_state(pcity, cx, cy);
  // A worked square sends its worker off to be a specialist and an empty one gets a worker; any
  // other state sends nothing. The map is not changed here: the server is only asked.
  if (!centre && (state == C_TILE_WORKER || state == C_TILE_EMPTY)) {
    city_request_packet request = {};
    request.city_id = pcity->id;
    request.worker_x = cx;
    request.worker_y = cy;
    write_packet_city_request(server_connection_if_open(), &request,
                              state == C_TILE_WORKER ? PKT_CITY_MAKE_SPECIALIST
                                                     : PKT_CITY_MAKE_WORKER);
  }
  city_workers_overlay_city = pcity;
}

void city_workers_key_press(XEvent *event)
{
  if (client_state_get() != CLIENT_GAME_RUNNING_STATE || !map.tiles) {
    return;
  }
  int x, y;
  mapcanvas_tile_at(event->xkey.x, event->xkey.y, &x, &y);
  if (city *pcity = city_near_tile_find(x, y)) {
    // Runs 1, 2, 3, 1 and so on; the starting 0 gives 1.
    overlay_colour = overlay_colour % 3 + 1;
    draw_city_workers_overlay(pcity, overlay_colour);
  }
}

city *city_near_tile_find(int x, int y)
{
  const tile *ptile = map_tile_at(x, y);
  // A tile already worked belongs to that city alone, so no search is made; a foreign city's tile
  // yields none.
  if (ptile->worked) {
    if (ptile->worked->owner != game.own_player_index) {
      return nullptr;
    }
    last_chosen_city_id = ptile->worked->id;
    return ptile->worked;
  }
  city *found = nullptr;
  for (int dy = -2; dy <= 2; dy++) {
    if (!map_row_valid(y + dy)) {
      continue;
    }
    for (int dx = -2; dx <= 2; dx++) {
      if ((dx == -2 || dx == 2) && (dy == -2 || dy == 2)) {
        continue;
      }
      // Seen from the city the offset is reversed: for a city one column east, dx is 1 and the
      // tile is column 2 - 1 = 1 of its map, just west of the centre at 2.
      city *pcity = tile_city_at(map_wrap_x(x + dx), y + dy);
      if (!pcity || pcity->owner != game.own_player_index
          || city_square_state(pcity, 2 - dx, 2 - dy) != C_TILE_EMPTY) {
        continue;
      }
      // The remembered city wins at once; without it the last match of the scan is taken and
      // remembered.
      if (pcity->id == last_chosen_city_id) {
        return pcity;
      }
      found = pcity;
    }
  }
  last_chosen_city_id = found ? found->id : 0;
  return found;
}

void tile_info_popup_open(int px, int py, int x, int y)
{
  const tile *ptile = map_tile_at(x, y);
  if (ptile->known == TILE_UNKNOWN) {
    return;
  }
  Widget popup = XtCreatePopupShell("popupinfo", simpleMenuWidgetClass, map_canvas, nullptr, 0);
  // Emptied before the lines are added, since the unit's lines may already add a goto mark.
  tile_marks_count = 0;
  tile_info_lines_add(popup, ptile, x, y);
  tile_mark_add(x, y);
  XtAddCallback(popup, XtNpopdownCallback, tile_info_popdown_callback, nullptr);
  tile_info_popup_place(popup, px, py);
  for (int i = 0; i < tile_marks_count; i++) {
    draw_cross_overlay(tile_marks[i].x, tile_marks[i].y);
  }
  XtPopupSpringLoaded(popup);
}

// Both buttons share one callback and differ in their data. The id is passed, not the pointer,
// because the unit may be gone before the name is typed.
void newcity_dialog_open(unit *punit, const char *suggested_name)
{
  input_dialog_open(toplevel, "shellnewcityname", "What should we call our new city?",
                    suggested_name, newcity_name_callback,
                    reinterpret_cast<XtPointer>(static_cast<intptr_t>(punit->id)),
                    newcity_name_callback, nullptr);
}
