/*
 * Stands in for the user interface by turning calls into text. An operation builds one line from
 * its arguments and passes it to record, which appends it to gui_calls; questions about the view
 * or the dialogs add no line and are answered from gui_stand_in. Tests compare the whole list or
 * pick lines by prefix. The state is global and outlives a test, so gui_calls_clear has to run
 * before the calls that a test wants to compare.
 */
#include "gui_recorder.h"

#include "city.h"
#include "map.h"
#include "gui_iface.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "player.h"
#include "unit.h"

std::vector<std::string> gui_calls;
// Follows net_input_register and net_input_unregister alone. gui_calls_clear leaves it as it is,
// so a log cleared in mid-connection still knows the registered socket.
int gui_net_socket = -1;
gui_stand_in_state gui_stand_in;
// Not part of gui_stand_in, so gui_calls_clear does not restore it: a test that changes it must
// put the 2 back.
int num_units_below = 2;

namespace {

// Shared by the writer and by gui_output_lines, which cuts off exactly this many characters. The
// trailing space belongs to the prefix, so the text comes back without a leading blank.
const std::string OUTPUT_CALL = "output_window_append ";

void record(const std::string &line)
{
  gui_calls.push_back(line);
}

// Puts a space before each value, so the result joins straight onto a name: ints({5, 5, 1}) is " 5
// 5 1". An empty list gives an empty string.
std::string ints(std::initializer_list<int> values)
{
  std::string text;
  for (int value : values) {
    text += " " + std::to_string(value);
  }
  return text;
}

// A null city is written as 0, so calls made without a city can be recorded too.
int city_id(const city *pcity)
{
  return pcity ? pcity->id : 0;
}

// A null unit becomes 0: "unit_icon_set 1 0" means that icon 1 was given no unit.
int unit_id(const unit *punit)
{
  return punit ? punit->id : 0;
}

// The five diplomacy handlers share this order: both parties, the giver, the clause type, the
// value. Fields are written as the packet holds them, whether or not that kind of message uses
// them.
std::string meeting(const diplomacy_info_packet *p)
{
  return ints({p->plrno0, p->plrno1, p->plrno_from, p->clause_type, p->value});
}

}  // namespace

void gui_calls_clear()
{
  gui_calls.clear();
  gui_stand_in = gui_stand_in_state{};
}

std::vector<std::string> gui_calls_starting(const std::string &prefix)
{
  std::vector<std::string> found;
  for (const std::string &line : gui_calls) {
    // Plain prefix match: "overview_refresh" also finds "overview_refresh_viewrect", and an empty
    // prefix finds every line. A line shorter than the prefix does not match.
    if (line.compare(0, prefix.size(), prefix) == 0) {
      found.push_back(line);
    }
  }
  return found;
}

std::vector<std::string> gui_output_lines()
{
  std::vector<std::string> texts;
  for (const std::string &line : gui_calls_starting(OUTPUT_CALL)) {
    texts.push_back(line.substr(OUTPUT_CALL.size()));
  }
  return texts;
}

void gui_main_run(int argc, char **) { record("gui_main_run" + ints({argc})); }
void net_input_register(int sock)
{
  // The number is kept here and left out of the recorded line, because descriptors differ from run
  // to run and would upset an exact comparison.
  gui_net_socket = sock;
  record("net_input_register");
}
void net_input_unregister()
{
  gui_net_socket = -1;
  record("net_input_unregister");
}
void new_turn_buttons_update() { record("new_turn_buttons_update"); }
void turn_done_button_blink(int restore_only)
{
  record("turn_done_button_blink" + ints({restore_only}));
}
// Canvas and map coordinates are equal here, so expected values need no scrolling or scaling
// worked in.
int map_to_canvas_x(int map_x) { return map_x; }
int map_to_canvas_y(int map_y) { return map_y; }
void mapcanvas_redraw_area(int col, int row, int width, int height, int to_window)
{
  record("mapcanvas_redraw_area" + ints({col, row, width, height, to_window}));
}
void mapcanvas_refresh_tile(int map_x, int map_y, int to_window)
{
  record("mapcanvas_refresh_tile" + ints({map_x, map_y, to_window}));
}
void draw_city_workers_overlay(city *pcity, int colour)
{
  record("draw_city_workers_overlay" + ints({city_id(pcity), colour}));
}
int tile_visible_and_not_on_border(int map_x, int map_y)
{
  // Compares exact pairs without wrapping x: on a map 12 wide, a listed (0, 3) does not answer for
  // (12, 3).
  for (const auto &[x, y] : gui_stand_in.tiles_near_edge) {
    if (x == map_x && y == map_y) {
      return 0;
    }
  }
  return 1;
}
void mapcanvas_center_tile(int *map_x, int *map_y)
{
  *map_x = gui_stand_in.centre_x;
  *map_y = gui_stand_in.centre_y;
}
void draw_cross_overlay(int map_x, int map_y)
{
  record("draw_cross_overlay" + ints({map_x, map_y}));
}
void unit_move_animation(unit *punit, int x, int y, int dx, int dy)
{
  record("unit_move_animation" + ints({unit_id(punit), x, y, dx, dy}));
}
void turn_done_button_enable(int sensitive)
{
  record("turn_done_button_enable" + ints({sensitive}));
}
void unit_icon_set(int index, unit *punit)
{
  record("unit_icon_set" + ints({index, unit_id(punit)}));
}
void unit_icons_more_arrow(int on) { record("unit_icons_more_arrow" + ints({on})); }
void unit_select_dialog_open(tile *ptile)
{
  // The tile must lie inside map.tiles, since its position comes from the pointer difference.
  // Tiles are stored row by row: with 12 columns, index 41 is 41 % 12 = 5 and 41 / 12 = 3, so tile
  // (5, 3).
  const int index = static_cast<int>(ptile - map.tiles);
  record("unit_select_dialog_open" + ints({index % map.xsize, index / map.xsize}));
}
// Returns what the test has set. caravan_dialog_open records its line without raising this flag,
// and the diplomat pair works the same way.
int caravan_dialog_shown() { return gui_stand_in.caravan_dialog_up; }
void caravan_dialog_open(unit *caravan, city *home, city *destination)
{
  record("caravan_dialog_open" + ints({unit_id(caravan), city_id(home), city_id(destination)}));
}
int diplomat_dialog_shown() { return gui_stand_in.diplomat_dialog_up; }
void diplomat_dialog_open(unit *diplomat, int map_x, int map_y)
{
  record("diplomat_dialog_open" + ints({unit_id(diplomat), map_x, map_y}));
}
void unit_connect_dialog_open(unit *punit, int map_x, int map_y)
{
  record("unit_connect_dialog_open" + ints({unit_id(punit), map_x, map_y}));
}
void pillage_dialog_open(unit *punit, int avail)
{
  record("pillage_dialog_open" + ints({unit_id(punit), avail}));
}
void overview_set_size(int width, int height)
{
  record("overview_set_size" + ints({width, height}));
}
void overview_refresh() { record("overview_refresh"); }
void overview_refresh_viewrect() { record("overview_refresh_viewrect"); }
void mapcanvas_center_on(int map_x, int map_y)
{
  record("mapcanvas_center_on" + ints({map_x, map_y}));
}
void map_view_refresh() { record("map_view_refresh"); }
void menus_refresh() { record("menus_refresh"); }
void output_window_append(const char *text) { record(OUTPUT_CALL + text); }
void info_label_refresh() { record("info_label_refresh"); }
void unit_info_label_refresh(unit *punit)
{
  record("unit_info_label_refresh" + ints({unit_id(punit)}));
}
void city_dialog_open(city *pcity, int modal)
{
  record("city_dialog_open" + ints({city_id(pcity), modal}));
}
void city_dialog_refresh(city *pcity) { record("city_dialog_refresh" + ints({city_id(pcity)})); }
void city_dialogs_refresh_for_unit(unit *punit)
{
  record("city_dialogs_refresh_for_unit" + ints({unit_id(punit)}));
}
void city_dialog_close(city *pcity) { record("city_dialog_close" + ints({city_id(pcity)})); }
void city_dialogs_close_all() { record("city_dialogs_close_all"); }
void city_report_dialog_refresh() { record("city_report_dialog_refresh"); }
void connect_dialog_open() { record("connect_dialog_open"); }
void races_dialog_open() { record("races_dialog_open"); }
void races_dialog_close() { record("races_dialog_close"); }
void races_toggles_set_sensitive(int taken_low, int taken_high)
{
  record("races_toggles_set_sensitive" + ints({taken_low, taken_high}));
}
void government_dialog_open() { record("government_dialog_open"); }
void players_dialog_refresh() { record("players_dialog_refresh"); }
void worklists_dialog_refresh() { record("worklists_dialog_refresh"); }
void science_dialog_open(int modal) { record("science_dialog_open" + ints({modal})); }
void science_dialog_refresh() { record("science_dialog_refresh"); }
void meswin_clear() { record("meswin_clear"); }
void help_dialog_close() { record("help_dialog_close"); }
void intro_pictures_release() { record("intro_pictures_release"); }
void diplodlg_handle_init_meeting(const diplomacy_info_packet *p)
{
  record("diplodlg_handle_init_meeting" + meeting(p));
}
void diplodlg_handle_create_clause(const diplomacy_info_packet *p)
{
  record("diplodlg_handle_create_clause" + meeting(p));
}
void diplodlg_handle_remove_clause(const diplomacy_info_packet *p)
{
  record("diplodlg_handle_remove_clause" + meeting(p));
}
void diplodlg_handle_cancel_meeting(const diplomacy_info_packet *p)
{
  record("diplodlg_handle_cancel_meeting" + meeting(p));
}
void diplodlg_handle_accept_treaty(const diplomacy_info_packet *p)
{
  record("diplodlg_handle_accept_treaty" + meeting(p));
}
void ring_bell() { record("ring_bell"); }
int mapcanvas_tile_visible(int map_x, int map_y)
{
  // A separate list from tiles_near_edge: a tile listed here still counts as well inside the view
  // for tile_visible_and_not_on_border unless it is listed there too.
  for (const auto &[x, y] : gui_stand_in.tiles_outside_view) {
    if (x == map_x && y == map_y) {
      return 0;
    }
  }
  return 1;
}
void combat_animation(unit *attacker, int attacker_hp, unit *defender, int defender_hp)
{
  record("combat_animation" + ints({unit_id(attacker), attacker_hp, unit_id(defender),
                                    defender_hp}));
}
void nuke_animation(int map_x, int map_y) { record("nuke_animation" + ints({map_x, map_y})); }
void notify_dialog_open(const char *caption, const char *headline, const char *lines)
{
  // Brackets mark where each free text begins and ends, as the texts may hold spaces themselves.
  // None of the three pointers may be null.
  record(std::string("notify_dialog_open [") + caption + "] [" + headline + "] [" + lines + "]");
}
void notify_goto_dialog_open(const char *headline, const char *lines, int map_x, int map_y)
{
  record(std::string("notify_goto_dialog_open [") + headline + "] [" + lines + "]"
         + ints({map_x, map_y}));
}
void meswin_add(const generic_message_packet *message)
{
  record(std::string("meswin_add [") + message->message + "]"
         + ints({message->x, message->y, message->event}));
}
void meswin_dialog_refresh() { record("meswin_dialog_refresh"); }
// The delay calls hold nothing back here: refreshes asked for between on and off still appear as
// lines of their own, in order.
void meswin_update_delay_on() { record("meswin_update_delay_on"); }
void meswin_update_delay_off() { record("meswin_update_delay_off"); }
void report_update_delay_on() { record("report_update_delay_on"); }
void report_update_delay_off() { record("report_update_delay_off"); }
void report_dialogs_refresh() { record("report_dialogs_refresh"); }
void incite_dialog_open(city *pcity) { record("incite_dialog_open" + ints({city_id(pcity)})); }
void bribe_dialog_open(unit *punit) { record("bribe_dialog_open" + ints({unit_id(punit)})); }
void sabotage_dialog_open(city *pcity)
{
  record("sabotage_dialog_open" + ints({city_id(pcity)}));
}
void newcity_dialog_open(unit *punit, const char *suggested_name)
{
  // The name comes last and without brackets, so it runs to the end of the line even when it
  // contains spaces.
  record("newcity_dialog_open" + ints({unit_id(punit)}) + " " + suggested_name);
}
void spaceship_dialog_refresh(player *pplayer)
{
  // A null player is -1 rather than 0, because 0 is a real player number.
  record("spaceship_dialog_refresh" + ints({pplayer ? pplayer->player_no : -1}));
}
