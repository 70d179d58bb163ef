/*
 * Reads and writes files of console commands. Reading passes each line to command_line_execute,
 * which may come back here when the line is itself a read command, so script_depth counts the
 * scripts that are open. Writing prints the current settings as commands that reading can run
 * again.
 */
#include "cmdscript.h"

#include <cstdio>
#include <cstring>

#include "aicmd.h"
#include "commands.h"
#include "game.h"
#include "log.h"
#include "meta.h"
#include "player.h"
#include "sernet.h"
#include "settings.h"
#include "shared.h"
#include "stdinhand.h"

namespace {

// Longer lines are run in pieces of this many characters.
constexpr int SCRIPT_LINE_MAX = 511;
// A script may read another, but one that reads itself would never end.
constexpr int SCRIPT_NESTING_MAX = 16;

// Goes up only after a file has opened and down when it ends; a failed open must leave it alone,
// or later scripts would be refused.
int script_depth;

bool metaserver_is_default()
{
  return strcmp(game.metaserver, DEFAULT_META_SERVER_ADDR) == 0
         && game.metaserver_port == DEFAULT_META_SERVER_PORT;
}

void script_lines_write(FILE *file)
{
  fprintf(file, "#MAROVAN SERVER COMMAND FILE, version %s\n", VERSION_STRING);
  fprintf(file, "# These are server options saved from a running qelserver.\n");
  fprintf(file, "cmdlevel %s new\n", access_level_name(new_connection_level));
  fprintf(file, "cmdlevel %s first\n", access_level_name(first_connection_level));
  fprintf(file, "%s\n", server_commands[skill_command(game.skill_level)].name);
  // An empty or default address is left out, so a server that reads the script keeps its own
  // default.
  if (game.metaserver[0] != '\0' && !metaserver_is_default()) {
    fprintf(file, "metaserver %s\n", metaserver_address_text());
  }
  if (game.metastring[0] != '\0' && strcmp(game.metastring, "(default)") != 0) {
    fprintf(file, "metainfo %s\n", game.metastring);
  }
  for (const server_option &op : server_options) {
    // A setting without a number pointer holds text.
    if (op.value) {
      fprintf(file, "set %s %i\n", op.name, *op.value);
    } else {
      fprintf(file, "set %s %s\n", op.name, op.text_value);
    }
  }
}

}  // namespace

bool command_script_run(const char *filename)
{
  if (script_depth >= SCRIPT_NESTING_MAX) {
    log_message(LOG_NORMAL, "Could not read script file '%s': scripts nest too deeply.",
                filename);
    return false;
  }
  FILE *file = fopen(filename, "r");
  if (!file) {
    log_message(LOG_NORMAL, "Could not read script file '%s'.", filename);
    return false;
  }
  script_depth++;
  char line[SCRIPT_LINE_MAX + 1];
  // fgets keeps the newline, which is cut off before the line runs. A line of 600 characters runs
  // as two commands, of 511 and 89.
  while (fgets(line, sizeof(line), file)) {
    trim_trailing_char(line, '\n');
    command_line_execute(nullptr, line);
  }
  script_depth--;
  fclose(file);
  return true;
}

bool command_script_write(const char *filename)
{
  FILE *file = fopen(filename, "w");
  if (!file) {
    log_message(LOG_NORMAL, "Could not write script file '%s'.", filename);
    return false;
  }
  script_lines_write(file);
  // A full disk shows only when the buffered lines go out.
  bool written = !ferror(file);
  // fclose stands first in the test so that the file is closed even when an earlier write failed.
  if (fclose(file) != 0 || !written) {
    log_message(LOG_NORMAL, "Could not write script file '%s'.", filename);
    return false;
  }
  return true;
}

void read_command(player *caller, const char *arg)
{
  if (caller_file_name_check(CMD_READ, caller, arg)) {
    command_script_run(arg);
  }
}

void write_command(player *caller, const char *arg)
{
  if (caller_file_name_check(CMD_WRITE, caller, arg)) {
    command_script_write(arg);
  }
}
