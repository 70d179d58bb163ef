/*
 * Splits a line of text into a command word and its argument, finds the command by prefix, checks
 * the caller's access and calls the handler from a table. Replies go back through
 * command_reply_va, where a null caller stands for the console. The command number links
 * server_commands, command_handlers and the first help topics, so a new command must take the same
 * place in both tables. Help matches its argument over one combined list of commands, two listing
 * words and the settings.
 */
#include "stdinhand.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <string>

#include "commands.h"
#include "console.h"
#include "game.h"
#include "log.h"
#include "meta.h"
#include "player.h"
#include "plrhand.h"
#include "sernet.h"
#include "settings.h"
#include "shared.h"
#include "support.h"

namespace {

const char *const HELP_INTRO =
    "Welcome - this is the introductory help text for the Marovan server.\n"
    "\n"
    "Two important server concepts are Commands and Options.\n"
    "Commands, such as 'help', are used to interact with the server.\n"
    "Some commands take one or more parameters, separated by spaces.\n"
    "In many cases commands and command arguments may be abbreviated.\n"
    "Options are settings which control the server as it is running.\n"
    "\n"
    "To find out how to get more information about commands and options,\n"
    "use 'help help'.\n"
    "\n"
    "For the impatient, the main commands to get going are:\n"
    "  show   -  to see current options\n"
    "  set    -  to set options\n"
    "  start  -  to start the game once players have connected\n"
    "  save   -  to save the current game\n"
    "  quit   -  to exit";

// The slash that a player types before a command, for the hints of the
// replies.
const char *command_prefix_of(const player *caller)
{
  return caller ? "/" : "";
}

// Formats the whole reply before splitting it, so the 4096 bytes bound all pieces together, not
// each one. With a prefix of two spaces, "a\nb" goes out as "a" and then "  b". An empty text
// still sends one empty piece, because the loop sends before it tests for the end.
void command_reply_va(int cmd, player *caller, int code, const char *prefix,
                      const char *format, va_list args)
{
  char text[4096];
  safe_vsnprintf(text, sizeof(text), format, args);
  const char *piece = text;
  const char *lead = "";
  for (;;) {
    const char *newline = strchr(piece, '\n');
    int length = static_cast<int>(newline ? newline - piece : strlen(piece));
    if (caller) {
      player_notify(caller, "/%s: %s%.*s", command_name(cmd), lead, length, piece);
    } else {
      console_printf(code, "%s%.*s", lead, length, piece);
    }
    if (!newline) {
      break;
    }
    piece = newline + 1;
    lead = prefix;
  }
}

using command_handler = void (*)(player *caller, const char *arg);

// In the order of the command table.
const command_handler command_handlers[CMD_NUM] = {
    start_command,
    show_help,
    list_command,
    quit_game,
    cut_command,
    explain_command,
    show_command,
    score_command,
    set_command,
    rename_command,
    meta_command,
    metainfo_command,
    metaserver_command,
    aitoggle_command,
    create_ai_command,
    easy_command,
    normal_command,
    hard_command,
    cmdlevel_command,
    remove_player_command,
    save_command,
    read_command,
    write_command,
    rulesout_command,
    log_command,
    rfcstyle_command,
    freestyle_command,
    crash_command,
};

const char *command_name_at(int index)
{
  return server_commands[index].name;
}

bool command_usable_at(const player *caller, int index)
{
  return caller_may_use_command(caller, index);
}

// Help topics in index order: the commands, "commands", "options", then
// the settings.
constexpr int HELP_COMMANDS = CMD_NUM;
constexpr int HELP_OPTIONS = CMD_NUM + 1;
constexpr int HELP_FIRST_OPTION = CMD_NUM + 2;

// Turns the combined topic index back into a name for prefix_match; index CMD_NUM + 2, for
// example, is setting 0. Indexes from HELP_FIRST_OPTION + SETTINGS_NUM on are not caught here, so
// the caller's count has to stop there.
const char *help_topic_at(int index)
{
  if (index < CMD_NUM) {
    return server_commands[index].name;
  }
  if (index == HELP_COMMANDS) {
    return "commands";
  }
  if (index == HELP_OPTIONS) {
    return "options";
  }
  return server_options[index - HELP_FIRST_OPTION].name;
}

void help_intro(player *caller)
{
  // wordwrap_text works in place, so the constant text is copied first.
  std::string text = HELP_INTRO;
  wordwrap_text(text.data(), 78);
  command_reply(CMD_HELP, caller, C_PLAIN, "%s", text.c_str());
}

// Access is not asked here: a caller may read the help of a command above its level, and the Level
// line tells what it would need.
void command_help(player *caller, int cmd)
{
  const server_command *command = &server_commands[cmd];
  command_reply(CMD_HELP, caller, C_PLAIN, "%s %s  -  %s", "Command:", command->name,
                command->short_help);
  if (command->synopsis) {
    // Further lines of the synopsis stand under the first one.
    command_reply_prefixed(CMD_HELP, caller, C_PLAIN, "          ", "%s%s", "Synopsis: ",
                           command->synopsis);
  }
  command_reply(CMD_HELP, caller, C_PLAIN, "Level: %s", access_level_name(command->level));
  if (command->extra_help) {
    command_reply_description(CMD_HELP, caller, command->extra_help);
  }
}

void commands_list(player *caller)
{
  command_reply_separator(CMD_HELP, caller);
  command_reply(CMD_HELP, caller, C_PLAIN, "The following server commands are available:");
  command_reply_separator(CMD_HELP, caller);
  command_reply_names(CMD_HELP, caller, CMD_NUM, command_name_at, command_usable_at);
  command_reply_separator(CMD_HELP, caller);
}

}  // namespace

// The steps depend on their order: access, blank and comment lines, command word, lookup,
// permission, argument. For "/set  timeout 30" the word is "set" and the handler receives "timeout
// 30".
void command_line_execute(player *caller, const char *text)
{
  // Echoed before the checks, so the console also shows lines that are refused or blank.
  if (caller) {
    console_printf(C_PLAIN, "%s: '%s'", caller->name, text);
  }
  if (may_use_nothing(caller)) {
    command_reply(CMD_HELP, caller, C_FAIL, "Sorry, you are not allowed to use server commands.");
    return;
  }
  while (isspace(static_cast<unsigned char>(*text))) {
    text++;
  }
  // The '#' has to be seen before the next loop, which would skip it as a sign and take the first
  // word of the remark for a command.
  if (*text == '\0' || *text == '#') {
    return;
  }
  // A player's leading '/' and other signs before the command word.
  while (*text && !isalnum(static_cast<unsigned char>(*text))) {
    text++;
  }
  char word[4096];
  size_t length = 0;
  while (isalnum(static_cast<unsigned char>(text[length])) && length < sizeof(word) - 1) {
    length++;
  }
  memcpy(word, text, length);
  word[length] = '\0';
  text += length;

  // With false an ambiguous prefix is reported; the second call, with true, settles on one
  // command, whose number must be a valid index for the tables below.
  int cmd = command_by_prefix(word, false);
  if (cmd == CMD_AMBIGUOUS) {
    cmd = command_by_prefix(word, true);
    command_reply(cmd, caller, C_SYNTAX,
                  "Warning: '%s' interpreted as '%s', but it is ambiguous.  Try '%shelp'.", word,
                  server_commands[cmd].name, command_prefix_of(caller));
  } else if (cmd == CMD_UNRECOGNIZED) {
    command_reply(cmd, caller, C_SYNTAX, "Unknown command.  Try '%shelp'.",
                  command_prefix_of(caller));
    return;
  }
  if (!caller_may_use_command(caller, cmd)) {
    command_reply(cmd, caller, C_FAIL, "You are not allowed to use this command.");
    return;
  }
  while (isspace(static_cast<unsigned char>(*text))) {
    text++;
  }
  // A private copy lets the trailing spaces be trimmed in place. It lives until the handler
  // returns, so a handler that needs the text longer must copy it.
  char arg[4097];
  safe_strlcpy(arg, text, sizeof(arg));
  trim_trailing_spaces(arg);
  command_handlers[cmd](caller, arg);
}

int player_access_level(const player *pplayer)
{
  return pplayer->conn ? pplayer->conn->access_level : new_connection_level;
}

// The null test comes first because player_access_level reads through the pointer. Levels are
// ordered numbers: a player may use commands at or below its own.
bool caller_may_use_command(const player *caller, int cmd)
{
  return !caller || server_commands[cmd].level <= player_access_level(caller);
}

bool may_use_nothing(const player *caller)
{
  return caller && player_access_level(caller) == ALLOW_NONE;
}

void command_reply(int cmd, player *caller, int code, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  command_reply_va(cmd, caller, code, "", format, args);
  va_end(args);
}

// The prefix reaches only the pieces after a newline; an indent for the first piece belongs in the
// format, as command_reply_description does with "  %s".
void command_reply_prefixed(int cmd, player *caller, int code, const char *prefix,
                            const char *format, ...)
{
  va_list args;
  va_start(args, format);
  command_reply_va(cmd, caller, code, prefix, format, args);
  va_end(args);
}

void command_reply_description(int cmd, player *caller, const char *text)
{
  std::string wrapped = text;
  // Wrapping at 76 plus the indent of 2 makes 78 columns, the width of the separator rule.
  wordwrap_text(wrapped.data(), 76);
  command_reply(cmd, caller, C_PLAIN, "Description:");
  command_reply_prefixed(cmd, caller, C_PLAIN, "  ", "  %s", wrapped.c_str());
}

void command_reply_separator(int cmd, player *caller)
{
  command_reply(cmd, caller, C_PLAIN, "%s", std::string(78, '-').c_str());
}

// Collects padded cells into a row and sends it when it holds four; six visible names make one row
// of four and one of two.
void command_reply_names(int cmd, player *caller, int count, name_at_fn name_at,
                         name_visible_fn visible)
{
  bool one_to_a_line = !caller && console_rfc_style_get();
  char line[128] = "";
  int in_line = 0;
  for (int i = 0; i < count; i++) {
    if (!visible(caller, i)) {
      continue;
    }
    if (one_to_a_line) {
      command_reply(cmd, caller, C_PLAIN, "%s", name_at(i));
      continue;
    }
    char cell[64];
    // Four cells of 19 make 76 characters and fit the line. A longer name is not cut at 19 and
    // shifts the cells after it.
    safe_snprintf(cell, sizeof(cell), "%-19s", name_at(i));
    safe_strlcat(line, cell, sizeof(line));
    if (++in_line == 4) {
      command_reply(cmd, caller, C_PLAIN, "%s", line);
      line[0] = '\0';
      in_line = 0;
    }
  }
  if (in_line > 0) {
    command_reply(cmd, caller, C_PLAIN, "%s", line);
  }
}

void player_match_error(int cmd, player *caller, const char *name, int result)
{
  switch (result) {
  case PREFIX_EMPTY:
    command_reply(cmd, caller, C_SYNTAX, "Name is empty, so cannot be a player.");
    break;
  case PREFIX_TOO_LONG:
    command_reply(cmd, caller, C_SYNTAX, "Name is too long, so cannot be a player.");
    break;
  case PREFIX_AMBIGUOUS:
    command_reply(cmd, caller, C_FAIL, "Player name prefix '%s' is ambiguous.", name);
    break;
  case PREFIX_NO_MATCH:
    command_reply(cmd, caller, C_FAIL, "No player by the name of '%s'.", name);
    break;
  default:
    command_reply(cmd, caller, C_FAIL, "Unexpected match_result %d (%s) for '%s'.", result,
                  match_result_text(result), name);
    log_message(LOG_NORMAL, "Unexpected match_result %d (%s) for '%s'.", result,
                match_result_text(result), name);
    break;
  }
}

player *player_match_or_reply(int cmd, player *caller, const char *name)
{
  int result;
  player *pplayer = player_by_name_prefix(name, &result);
  if (!pplayer) {
    player_match_error(cmd, caller, name, result);
  }
  return pplayer;
}

// A '/' anywhere or a '.' in front is refused, so "game1" passes while "../game1", "/game1",
// ".game1" and "" do not.
bool file_name_is_plain(const char *name)
{
  return name[0] != '\0' && name[0] != '.' && !strchr(name, '/');
}

bool caller_file_name_check(int cmd, player *caller, const char *name)
{
  if (!caller || file_name_is_plain(name)) {
    return true;
  }
  command_reply(cmd, caller, C_FAIL,
                "File names from players must be plain names in the server's folder.");
  return false;
}

void show_help(player *caller, const char *arg)
{
  int index = 0;
  int result = prefix_match(help_topic_at, HELP_FIRST_OPTION + SETTINGS_NUM, 0, str_ncasecmp,
                            arg, &index);
  switch (result) {
  case PREFIX_EMPTY:
    help_intro(caller);
    return;
  case PREFIX_AMBIGUOUS:
    command_reply(CMD_HELP, caller, C_FAIL, "Help argument '%s' is ambiguous.", arg);
    return;
  case PREFIX_EXACT:
  case PREFIX_ONLY:
    break;
  default:
    command_reply(CMD_HELP, caller, C_FAIL, "No match for help argument '%s'.", arg);
    return;
  }
  // These tests mirror the order of help_topic_at: what is left after the commands and the two
  // words is a setting, numbered from 0 again.
  if (index < CMD_NUM) {
    command_help(caller, index);
  } else if (index == HELP_COMMANDS) {
    commands_list(caller);
  } else if (index == HELP_OPTIONS) {
    options_list(caller, CMD_HELP);
  } else {
    option_explain_text(caller, CMD_HELP, index - HELP_FIRST_OPTION);
  }
}

// Reads one word per call and moves the caller's pointer past it. With a class of non-space
// characters, " a bc" gives "a", then "bc", then an empty string, by which a loop can tell the
// end.
std::string command_word_next(const char *&text, bool (*in_word)(char))
{
  while (*text && !in_word(*text)) {
    text++;
  }
  const char *start = text;
  while (*text && in_word(*text)) {
    text++;
  }
  return std::string(start, text);
}
