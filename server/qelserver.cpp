// qelserver: start-up and command line.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "capability.h"
#include "console.h"
#include "game.h"
#include "gamelog.h"
#include "log.h"
#include "meta.h"
#include "ruleset.h"
#include "savegame.h"
#include "sernet.h"
#include "shared.h"
#include "srv_ids.h"
#include "srv_main.h"
#include "stdinhand.h"
#include "support.h"
#include "timing.h"

namespace {

// Most options are only noted here during parsing and acted on later by main, which can then still
// leave for usage or version before any log, script or saved game is touched. A null filename
// means that the option was not given.
struct server_arguments {
  const char *load_filename = nullptr;
  const char *log_filename = nullptr;
  const char *gamelog_filename = nullptr;
  const char *script_filename = nullptr;
  int log_level = LOG_NORMAL;
  bool usage_requested = false;
  bool version_requested = false;
  // Starts true, so the metaserver is opened only when --meta or --Metaserver clears it.
  bool no_meta = true;
};

// A port must be a whole number that a socket can listen on; anything else
// would end up listening on an arbitrary port.
int parse_port_or_exit(const char *text)
{
  char *end = nullptr;
  // strtol reports overflow only through errno and never clears it, so an old error would
  // otherwise reject a good port. The check on end refuses text without digits, the one on *end
  // refuses leftovers: "5555x" stops at the x.
  errno = 0;
  long value = strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 1 || value > 65535) {
    fprintf(stderr, "Error: port '%s' is not a whole number from 1 to 65535.\n",
            text);
    fatal_exit();
  }
  return static_cast<int>(value);
}

// Port, server host and metaserver address go straight into globals, the rest into args. A bad
// option sets usage_requested, which makes main print the usage and exit instead of starting a
// server.
void parse_command_line(int argc, char **argv, server_arguments &args)
{
  for (int i = 1; i < argc; i++) {
    char *value;
    // The index goes in by address so that option_value can step past a value given as its own
    // argument.
    if ((value = option_value("--file", argv, &i, argc))) {
      args.load_filename = value;
    } else if (option_matches("--help", argv[i])) {
      args.usage_requested = true;
      break;
    } else if ((value = option_value("--log", argv, &i, argc))) {
      args.log_filename = value;
    } else if ((value = option_value("--gamelog", argv, &i, argc))) {
      args.gamelog_filename = value;
    } else if (option_matches("--nometa", argv[i])) {
      fprintf(stderr,
              "Warning: the %s option is obsolete.  Use -m to enable the metaserver.\n",
              argv[i]);
      // Parsing goes on after this option, but the server still won't start: main sees the usage
      // request and exits.
      args.usage_requested = true;
    } else if (option_matches("--meta", argv[i])) {
      args.no_meta = false;
    } else if ((value = option_value("--Metaserver", argv, &i, argc))) {
      safe_strcpy_array(game.metaserver, value);
      // The split takes no argument and works on the stored address, so it has to follow the copy.
      // Naming a metaserver also turns reporting on, without --meta.
      metaserver_address_split();
      args.no_meta = false;
    } else if ((value = option_value("--port", argv, &i, argc))) {
      server_port = parse_port_or_exit(value);
    } else if ((value = option_value("--read", argv, &i, argc))) {
      args.script_filename = value;
    } else if ((value = option_value("--server", argv, &i, argc))) {
      safe_strcpy_array(server_host, value);
    } else if ((value = option_value("--debug", argv, &i, argc))) {
      args.log_level = log_level_from_text(value);
      if (args.log_level == -1) {
        // -1 marks a level that could not be read; the normal level is put back so that args never
        // carries -1 out of here.
        args.log_level = LOG_NORMAL;
        args.usage_requested = true;
        break;
      }
    } else if (option_matches("--version", argv[i])) {
      args.version_requested = true;
    } else {
      fprintf(stderr, "Error: unknown option '%s'\n", argv[i]);
      args.usage_requested = true;
      break;
    }
  }
}

// This list is kept by hand beside parse_command_line, so a new option has to be added in both.
void print_usage(const char *program)
{
  fprintf(stderr, "Usage: %s [option ...]\nValid options are:\n", program);
  fputs("  -h, --help\t\tPrint a summary of the options\n"
        "  -r, --read FILE\tRead startup script FILE\n"
        "  -f, --file FILE\tLoad saved game FILE\n"
        "  -p, --port PORT\tListen for clients on port PORT\n"
        "  -g, --gamelog FILE\tUse FILE as game logfile\n"
        "  -l, --log FILE\tUse FILE as logfile\n"
        "  -m, --meta\t\tSend info to metaserver\n"
        "  -M, --Metaserver ADDR\tSet ADDR as metaserver address\n"
        "  -s, --server HOST\tList this server as host HOST\n"
        "  -d, --debug NUM\tSet debug log level (0,1,2)\n"
        "  -v, --version\t\tPrint the version number\n",
        stderr);
  fprintf(stderr, "Report bugs to <%s>.\n", QEL_BUG_ADDRESS);
}

// A failed load ends the program, so the server never opens its socket on a partly loaded game.
void load_saved_game(const char *filename)
{
  log_message(LOG_NORMAL, "Loading saved game: %s", filename);
  // Two clocks run over the load: processor time, and the elapsed time logged as "apparent".
  // Reading a timer also frees it, so each may be read just once.
  timer *cpu = timer_new_start(TIMER_KIND_CPU, TIMER_USE_ACTIVE);
  timer *wall = timer_new_start(TIMER_KIND_WALL, TIMER_USE_ACTIVE);
  if (!savegame_load(filename)) {
    log_message(LOG_FATAL, "Couldn't load savefile: %s", filename);
    fatal_exit();
  }
  double cpu_seconds = timer_read_seconds_free(cpu);
  log_message(LOG_VERBOSE, "Load time: %g seconds (%g apparent)", cpu_seconds,
              timer_read_seconds_free(wall));
}

}  // namespace

int main(int argc, char **argv)
{
  startup_hook_1();
  startup_hook_2();

  // These defaults come before the command line is parsed, so that --Metaserver can replace the
  // address.
  safe_strcpy_array(game.metastring, "(default)");
  safe_strcpy_array(game.metaserver, DEFAULT_META_SERVER_ADDR);
  game.metaserver_port = DEFAULT_META_SERVER_PORT;

  server_arguments args;
  parse_command_line(argc, argv, args);

  // The version alone is printed without the greeting. With a usage request as well, as in "-v
  // -h", the usage wins.
  if (args.version_requested && !args.usage_requested) {
    fprintf(stderr, "%s\n", MAROVAN_NAME_VERSION);
    return EXIT_SUCCESS;
  }

  console_printf(C_GREETING, "This is the server for %s", MAROVAN_NAME_VERSION);
  console_printf(C_PLAIN, "You can learn a lot about Marovan at %s",
                 QEL_WEB_ADDRESS);

  if (args.usage_requested) {
    // Flushed first so that the greeting comes out ahead of the usage text, which is written
    // directly to stderr.
    console_flush();
    print_usage(argv[0]);
    return EXIT_SUCCESS;
  }

  console_log_init(args.log_filename, args.log_level);

  gamelog_setup(args.gamelog_filename);
  gamelog_set_threshold(20);
  gamelog_write(1, "Starting new log");

  console_flush();
  capability_setup();
  // Removed units give their ids back; the client's build of the model
  // has no ids to give.
  game_id_release_hook_set(id_mark_free);
  // Defaults have to be in place before the script and the saved game, since both build on them;
  // set later, they would undo what those had changed.
  game_set_defaults();

  if (args.script_filename) {
    command_script_run(args.script_filename);
  }
  if (args.load_filename) {
    load_saved_game(args.load_filename);
  }

  // The slots are reset before the socket opens, so that no client can arrive while they are still
  // unprepared.
  connection_slots_reset();
  listen_socket_open();

  if (!args.no_meta) {
    log_message(LOG_NORMAL, "Sending info to metaserver [%s]",
                metaserver_address_text());
    metaserver_open();
  }
  metaserver_report_send(1, 0);

  log_message(LOG_NORMAL, "Now accepting new client connections.");

  server_state = PRE_GAME_STATE;
  // The body changes no state itself: the loop ends when something handled inside wait_for_input
  // moves server_state on.
  while (server_state == PRE_GAME_STATE) {
    wait_for_input();
  }

  metaserver_report_send(1, 0);
  // Read only after the wait, and only for a fresh game; otherwise the rules already in memory are
  // kept.
  if (game.fresh_game) {
    rulesets_read_all();
  }
  srv_main_loop();
}
