/*
 * Starts the client, keeps its state and sends a few of its requests to the server. client_main
 * sets the defaults, lets the command line overwrite them, prepares the log, the game and the
 * tileset, and then hands control to the user interface. From there on client_state_set moves the
 * client between its states and does the work that entering a state needs. The senders fill a
 * packet from their argument and write it to the server connection.
 */
#include "qelclient.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "capability.h"
#include "climisc.h"
#include "clinet.h"
#include "control.h"
#include "game.h"
#include "gui_iface.h"
#include "helpdata.h"
#include "idex.h"
#include "log.h"
#include "mem.h"
#include "options.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_world.h"
#include "rand.h"
#include "shared.h"
#include "support.h"
#include "tech.h"
#include "tilespec.h"
#include "unit.h"

// Settings shared with the rest of the client: defaults first, then whatever the command line
// gives. The arrays hold copies, but tileset_setting only points to the option's text, which must
// therefore stay alive.
char connect_host[512];
int connect_port;
char directory_url[256];
char user_name_setting[512];
const char *tileset_setting;

namespace {

// Private to this file, so other code has to go through client_state_set and cannot skip the work
// tied to a change.
int client_state = CLIENT_BOOT_STATE;

// Options needed only while client_main starts up; the others go straight into the shared
// settings.
struct client_arguments {
  const char *log_filename = nullptr;
  int log_level = LOG_NORMAL;
};

void print_usage(const char *program)
{
  fprintf(stderr, "Usage: %s [option ...]\nValid options are:\n", program);
  fputs("  -h, --help\t\tPrint a summary of the options\n"
        "  -l, --log FILE\tUse FILE as logfile\n"
        "  -n, --name NAME\tUse NAME as name\n"
        "  -p, --port PORT\tConnect to server port PORT\n"
        "  -s, --server HOST\tConnect to the server at HOST\n"
        "  -t, --tiles FILE\tUse data file FILE.tilespec for tiles\n"
        "  -m, --meta HOST\tConnect to the metaserver at HOST\n"
        "  -d, --debug NUM\tSet debug log level (0,1,2)\n"
        "  -v, --version\t\tPrint the version number\n",
        stderr);
}

// Decimal text as the port; text that is no number gives 0, which the
// connect step reads as the default port. Out-of-range values are kept for
// the connect step to refuse.
int port_from_text(const char *text)
{
  errno = 0;
  long value = strtol(text, nullptr, 10);
  // strtol stops at the limits of long, which may be wider than int. Without these tests a plain
  // cast could turn 4294967297 into the valid-looking port 1; here it becomes INT_MAX.
  if (value > INT_MAX) {
    return INT_MAX;
  }
  if (value < INT_MIN) {
    return INT_MIN;
  }
  return static_cast<int>(value);
}

// Writes over the defaults, so settings_set_defaults must have run. option_value gets the index by
// address so that it can step past a value given as a word of its own. When an option is repeated,
// the last value stands.
void parse_command_line(int argc, char **argv, client_arguments &args)
{
  for (int i = 1; i < argc; i++) {
    char *value;
    if (option_matches("--help", argv[i])) {
      print_usage(argv[0]);
    } else if (option_matches("--version", argv[i])) {
      fprintf(stderr, "%s\n", MAROVAN_NAME_VERSION);
      exit(EXIT_SUCCESS);
    } else if ((value = option_value("--log", argv, &i, argc))) {
      args.log_filename = QEL_STRDUP(value);
    } else if ((value = option_value("--name", argv, &i, argc))) {
      safe_strcpy_array(user_name_setting, value);
    } else if ((value = option_value("--metaserver", argv, &i, argc))) {
      safe_strcpy_array(directory_url, value);
    } else if ((value = option_value("--port", argv, &i, argc))) {
      connect_port = port_from_text(value);
    } else if ((value = option_value("--server", argv, &i, argc))) {
      safe_strcpy_array(connect_host, value);
    } else if ((value = option_value("--debug", argv, &i, argc))) {
      args.log_level = log_level_from_text(value);
      // -1 marks a level text that was not accepted, and the start ends there.
      if (args.log_level == -1) {
        fatal_exit();
      }
    } else if ((value = option_value("--tiles", argv, &i, argc))) {
      tileset_setting = value;
    } else {
      fprintf(stderr, "Unrecognized option: \"%s\"\n", argv[i]);
      fatal_exit();
    }
  }
}

// Two of these values mean that nothing was chosen: client_main replaces an empty user name with
// the login name, and a null tileset_setting is passed on as it is.
void settings_set_defaults()
{
  connect_port = DEFAULT_SERVER_PORT;
  safe_strcpy_array(connect_host, DEFAULT_SERVER_HOST);
  safe_strcpy_array(directory_url, DEFAULT_DIRECTORY_URL);
  user_name_setting[0] = '\0';
  tileset_setting = nullptr;
}

// The help texts are booted a second time here, since client_main did it before any ruleset had
// come from the server.
void state_enter_running()
{
  research_recompute_states(game.own_player);
  role_cache_rebuild();
  boot_help_texts();
  unit_focus_update();
}

// Clears what is left of the previous game. The city dialogs close first, so that none stays open
// on a city that has been dropped.
void state_enter_pre_game()
{
  city_dialogs_close_all();
  client_game_drop_all();
  unit_focus_set_quiet(nullptr);
  meswin_clear();
  id_index_reset();
}

}  // namespace

// The order matters: the log is set up only once the options have named its file and level, and
// the tileset is read before the interface starts. gui_main_run holds control until the interface
// ends.
int client_main(int argc, char **argv)
{
  settings_set_defaults();
  client_arguments args;
  parse_command_line(argc, argv, args);

  log_setup(args.log_filename, args.log_level, nullptr);
  // Also catches a name option with empty text, not just a missing one.
  if (user_name_setting[0] == '\0') {
    safe_strcpy_array(user_name_setting, login_name());
  }
  message_where_init();
  capability_setup();
  game_id_release_hook_set(control_unit_removed);
  game_set_defaults();
  rand_seed(static_cast<uint32_t>(time(nullptr)));
  boot_help_texts();
  tileset_read_main_file(tileset_setting);

  gui_main_run(argc, argv);
  return 0;
}

// Setting the state it already has skips all the work of a change, except that the connect dialog
// is still opened in the pre-game state.
void client_state_set(int new_state)
{
  if (new_state != client_state) {
    if (client_state == CLIENT_PRE_GAME_STATE
        && (new_state == CLIENT_SELECT_RACE_STATE
            || new_state == CLIENT_GAME_RUNNING_STATE)) {
      // Every ruleset has arrived by now.
      ruleset_names_keep_originals();
    }
    // Stored before the entry functions run, so that code they call sees the new state from
    // client_state_get.
    client_state = new_state;
    if (new_state == CLIENT_GAME_RUNNING_STATE) {
      state_enter_running();
    } else if (new_state == CLIENT_PRE_GAME_STATE) {
      state_enter_pre_game();
    }
    menus_refresh();
  }
  // Outside the test for a change, so a repeated pre-game state brings the connect dialog up
  // again.
  if (client_state == CLIENT_PRE_GAME_STATE) {
    connect_dialog_open();
  }
}

int client_state_get()
{
  return client_state;
}

// The message body is all zero; the packet type alone tells the server that the turn is done.
void send_turn_done()
{
  generic_message_packet packet = {};
  write_packet_generic_message(server_connection_if_open(), PKT_TURN_DONE, &packet);
}

void send_report_request(int report)
{
  write_packet_generic_integer(server_connection_if_open(), PKT_REPORT_REQUEST, &report);
}

// Sends the unit as it stands in the client, so changes to be reported must already be in punit.
// Fields not set here go out as zero.
void send_unit_info_to_server(const unit *punit)
{
  unit_info_packet info = {};
  info.id = punit->id;
  info.owner = punit->owner;
  info.x = punit->x;
  info.y = punit->y;
  info.veteran = punit->veteran;
  info.homecity = punit->homecity;
  info.type = punit->type;
  info.movesleft = punit->moves_left;
  info.activity = punit->activity;
  info.activity_target = punit->activity_target;
  write_packet_unit_info(server_connection_if_open(), &info);
}

// The target of the move is punit's own position, so the caller passes a unit whose x and y
// already hold the destination.
void send_move_unit(const unit *punit)
{
  move_unit_packet move = {};
  move.x = punit->x;
  move.y = punit->y;
  move.unit_id = punit->id;
  write_packet_move_unit(server_connection_if_open(), &move);
}
