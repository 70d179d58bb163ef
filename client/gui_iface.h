// What the client core asks of the user interface: show a line, redraw a
// tile, refresh or close a dialog, watch the server socket. The core calls
// nothing else of the windows, so any front end that defines these
// operations can run it: the X application, the headless loop of
// gui_headless.cpp, or the recording stand-in of the tests.
//
// Cities and units handed over are the model's records; the front end
// keeps ids, never the pointers, past the call.
#pragma once

struct city;
struct player;
struct tile;
struct unit;
struct diplomacy_info_packet;
struct generic_message_packet;
struct sprite;

// The front end's main: runs until the program ends. The X application
// never returns; a stand-in may.
void gui_main_run(int argc, char **argv);

// The server socket as an input source: each time it is readable the
// front end calls client_read_server_input (clinet.h) with it.
void net_input_register(int sock);
void net_input_unregister();

// A new turn: turn-done button (and turn done at once for a computer-
// controlled player that does not end its turns by hand).
void new_turn_buttons_update();
void turn_done_button_blink(int restore_only);
void turn_done_button_enable(int sensitive);
void ring_bell();

// The unit icons under the information panel: index -1 is the focus
// unit's, 0 .. num_units_below - 1 the other units of its tile; a null
// unit empties the icon. The arrow tells of more units than icons.
extern int num_units_below;
void unit_icon_set(int index, unit *punit);
void unit_icons_more_arrow(int on);

// The map view. Cells are view positions; map_to_canvas_x/y turn map
// positions into them.
int map_to_canvas_x(int map_x);
int map_to_canvas_y(int map_y);
void mapcanvas_redraw_area(int col, int row, int width, int height, int to_window);
void mapcanvas_refresh_tile(int map_x, int map_y, int to_window);
// Colour -1 picks the next overlay colour.
void draw_city_workers_overlay(city *pcity, int colour);
void overview_set_size(int map_width, int map_height);
// The whole overview again, then the frame of the visible part.
void overview_refresh();
void overview_refresh_viewrect();
void mapcanvas_center_on(int map_x, int map_y);
// Every tile of the view repainted, with the city names.
void map_view_refresh();
// Whether the tile is in view at least two tiles from the view's edges
// (where the map itself ends, its edge counts as inside).
int tile_visible_and_not_on_border(int map_x, int map_y);
void mapcanvas_center_tile(int *map_x, int *map_y);
// The cross mark on the tile, on the window only.
void draw_cross_overlay(int map_x, int map_y);
// The unit slides from (x, y) to its neighbour (x + dx, y + dy); the caller
// redraws both tiles afterwards.
void unit_move_animation(unit *punit, int x, int y, int dx, int dy);
// Whether the tile is inside the map view at all.
int mapcanvas_tile_visible(int map_x, int map_y);
// Both block the event loop while they run.
void combat_animation(unit *attacker, int attacker_hp, unit *defender, int defender_hp);
void nuke_animation(int map_x, int map_y);

void menus_refresh();
// The one way the client shows a line of text; the caller keeps the text.
void output_window_append(const char *text);

void info_label_refresh();
void unit_info_label_refresh(unit *punit);

void city_dialog_open(city *pcity, int modal);
void city_dialog_refresh(city *pcity);
void city_dialogs_refresh_for_unit(unit *punit);
void city_dialog_close(city *pcity);
void city_dialogs_close_all();
void city_report_dialog_refresh();

// The choices that a map click or an arrival offers.
void unit_select_dialog_open(tile *ptile);
int caravan_dialog_shown();
void caravan_dialog_open(unit *caravan, city *home, city *destination);
int diplomat_dialog_shown();
void diplomat_dialog_open(unit *diplomat, int map_x, int map_y);
void unit_connect_dialog_open(unit *punit, int map_x, int map_y);
// The choice of what to pillage among the infrastructure bits.
void pillage_dialog_open(unit *punit, int avail);

void connect_dialog_open();
void races_dialog_open();
void races_dialog_close();
// One bit per nation: nations 0 to 31 in taken_low, 32 to 62 in
// taken_high.
void races_toggles_set_sensitive(int taken_low, int taken_high);
void government_dialog_open();
void players_dialog_refresh();
void worklists_dialog_refresh();
void science_dialog_open(int modal);
void science_dialog_refresh();

// The notices of the server. Texts are shown as they are, never used as a
// format; the caller keeps them.
// A caption (the window's title), a headline and lines of text; the main
// window waits until it is closed.
void notify_dialog_open(const char *caption, const char *headline, const char *lines);
// The same for an event on a tile, with a button that centres the map on
// it; (0, 0) stands for no tile and gives the plain dialog.
void notify_goto_dialog_open(const char *headline, const char *lines, int map_x, int map_y);

// The messages window: it copies what it keeps of the message, whose x
// and y may lie outside the map (no tile). While delayed (between the end
// of a turn and the new year) it stores without showing.
void meswin_add(const generic_message_packet *message);
void meswin_clear();
void meswin_dialog_refresh();
void meswin_update_delay_on();
void meswin_update_delay_off();
// The reports, delayed the same way; the refresh does the military, trade,
// city and science reports in that order.
void report_update_delay_on();
void report_update_delay_off();
void report_dialogs_refresh();

// The answers to the player's diplomats and settlers. The city's incite
// cost, the unit's bribe cost and the city's improvements are stored
// before the dialog opens.
void incite_dialog_open(city *pcity);
void bribe_dialog_open(unit *punit);
void sabotage_dialog_open(city *pcity);
// Asks for the new city's name with the server's suggestion filled in.
void newcity_dialog_open(unit *punit, const char *suggested_name);
void spaceship_dialog_refresh(player *pplayer);

// The help browser shows the topic list it was opened with: reloading the
// help closes it.
void help_dialog_close();

// The treaty meetings: the dialogs keep the treaties. Every player number
// in the record has been checked to name a player in use.
void diplodlg_handle_init_meeting(const diplomacy_info_packet *packet);
void diplodlg_handle_create_clause(const diplomacy_info_packet *packet);
void diplodlg_handle_remove_clause(const diplomacy_info_packet *packet);
void diplodlg_handle_cancel_meeting(const diplomacy_info_packet *packet);
void diplodlg_handle_accept_treaty(const diplomacy_info_packet *packet);

// The pictures, which the front end owns: the tile-set reader finds files
// with the extensions it can read (a null-terminated list), loads whole
// images and cuts cells out of them. A load that gives null sends the
// reader on to the next extension; a cell outside its image, or of no
// size, ends the program.
const char **graphics_file_extensions();
sprite *graphics_load_file(const char *filename);
sprite *graphics_crop_sprite(const sprite *source, int x, int y, int width, int height);
void graphics_free_sprite(sprite *picture);
// The start-up pictures are not shown again once a game runs.
void intro_pictures_release();
