// The front end without a display: it connects once with the settings of
// the command line, shows the output window's lines on standard output and
// feeds the server socket to the client core until the connection ends.
// The windows, dialogs and the map view are not there, so asking for them
// does nothing.
#include <sys/select.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "clinet.h"
#include "gui_iface.h"
#include "options.h"
#include "qelclient.h"
#include "shared.h"

namespace {

int net_socket = -1;
bool connect_requested = false;

// Ends with the connection: the connect dialog this loop stands in for
// would wait for someone who is not there.
void headless_loop()
{
  bool tried = false;
  for (;;) {
    if (connect_requested) {
      connect_requested = false;
      if (tried) {
        return;
      }
      tried = true;
      char reason[512];
      if (server_connect(user_name_setting, connect_host, connect_port, reason,
                         sizeof(reason)) != 0) {
        output_window_append(reason);
        return;
      }
    }
    if (net_socket < 0) {
      return;
    }
    fd_set readfs;
    FD_ZERO(&readfs);
    FD_SET(net_socket, &readfs);
    timeval tv = {1, 0};
    int ready = select(net_socket + 1, &readfs, nullptr, nullptr, &tv);
    if (ready < 0 && errno != EINTR) {
      return;
    }
    if (ready > 0) {
      client_read_server_input(net_socket);
    }
  }
}

}  // namespace

void gui_main_run(int argc, char **argv)
{
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      fprintf(stderr, "Report bugs to <%s>.\n", QEL_BUG_ADDRESS);
      exit(EXIT_SUCCESS);
    }
  }
  options_load();
  client_state_set(CLIENT_PRE_GAME_STATE);
  headless_loop();
  exit(EXIT_SUCCESS);
}

void net_input_register(int sock)
{
  net_socket = sock;
}

void net_input_unregister()
{
  net_socket = -1;
}

void output_window_append(const char *text)
{
  printf("%s\n", text);
  fflush(stdout);
}

void connect_dialog_open()
{
  connect_requested = true;
}

void new_turn_buttons_update() {}
void turn_done_button_blink(int) {}
int map_to_canvas_x(int map_x) { return map_x; }
int map_to_canvas_y(int map_y) { return map_y; }
void mapcanvas_redraw_area(int, int, int, int, int) {}
void mapcanvas_refresh_tile(int, int, int) {}
void draw_city_workers_overlay(city *, int) {}
void overview_set_size(int, int) {}
void overview_refresh() {}
void overview_refresh_viewrect() {}
void mapcanvas_center_on(int, int) {}
void map_view_refresh() {}
// Without a view every tile counts as well inside it: nothing re-centres.
int tile_visible_and_not_on_border(int, int) { return 1; }
void mapcanvas_center_tile(int *map_x, int *map_y)
{
  *map_x = 0;
  *map_y = 0;
}
void draw_cross_overlay(int, int) {}
void unit_move_animation(unit *, int, int, int, int) {}
void turn_done_button_enable(int) {}
int num_units_below = 0;
void unit_icon_set(int, unit *) {}
void unit_icons_more_arrow(int) {}
void unit_select_dialog_open(tile *) {}
int caravan_dialog_shown() { return 0; }
void caravan_dialog_open(unit *, city *, city *) {}
int diplomat_dialog_shown() { return 0; }
void diplomat_dialog_open(unit *, int, int) {}
void unit_connect_dialog_open(unit *, int, int) {}
void pillage_dialog_open(unit *, int) {}
void menus_refresh() {}
void info_label_refresh() {}
void unit_info_label_refresh(unit *) {}
void city_dialog_open(city *, int) {}
void city_dialog_refresh(city *) {}
void city_dialogs_refresh_for_unit(unit *) {}
void city_dialog_close(city *) {}
void city_dialogs_close_all() {}
void city_report_dialog_refresh() {}
void races_dialog_open() {}
void races_dialog_close() {}
void races_toggles_set_sensitive(int, int) {}
void government_dialog_open() {}
void players_dialog_refresh() {}
void worklists_dialog_refresh() {}
void science_dialog_open(int) {}
void science_dialog_refresh() {}
void meswin_clear() {}
void notify_dialog_open(const char *, const char *, const char *) {}
void notify_goto_dialog_open(const char *, const char *, int, int) {}
void ring_bell() {}
int mapcanvas_tile_visible(int, int) { return 1; }
void combat_animation(unit *, int, unit *, int) {}
void nuke_animation(int, int) {}
void meswin_add(const generic_message_packet *) {}
void meswin_dialog_refresh() {}
void meswin_update_delay_on() {}
void meswin_update_delay_off() {}
void report_update_delay_on() {}
void report_update_delay_off() {}
void report_dialogs_refresh() {}
void incite_dialog_open(city *) {}
void bribe_dialog_open(unit *) {}
void sabotage_dialog_open(city *) {}
void newcity_dialog_open(unit *, const char *) {}
void spaceship_dialog_refresh(player *) {}
void help_dialog_close() {}
void diplodlg_handle_init_meeting(const diplomacy_info_packet *) {}
void diplodlg_handle_create_clause(const diplomacy_info_packet *) {}
void diplodlg_handle_remove_clause(const diplomacy_info_packet *) {}
void diplodlg_handle_cancel_meeting(const diplomacy_info_packet *) {}
void diplodlg_handle_accept_treaty(const diplomacy_info_packet *) {}

// Without a display no picture is ever loaded: the tile set's files are
// found and read, its images never are.
const char **graphics_file_extensions()
{
  static const char *extensions[] = {"xpm", nullptr};
  return extensions;
}
sprite *graphics_load_file(const char *) { return nullptr; }
sprite *graphics_crop_sprite(const sprite *, int, int, int, int) { return nullptr; }
void graphics_free_sprite(sprite *) {}
void intro_pictures_release() {}
