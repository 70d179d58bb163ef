/*
 * Holds the console commands as a constant table and translates both ways between what a person
 * types and a command's number. A typed word goes through command_by_prefix, which hands the
 * table's names one by one to the shared prefix matcher and turns its verdict into a table index
 * or one of two special results. That number can then index server_commands or go to command_name,
 * which also has a text for the special results. Nothing here runs a command or checks a level;
 * the table merely records the level for others to compare.
 */
#include "commands.h"

#include "player.h"
#include "shared.h"
#include "support.h"

// Rows are found by position, so row n must describe the command_id with value n: "start" is row 0
// for CMD_START and "crash" is row 27 for CMD_CRASH. A new command needs its enumerator and its
// row at the same place, or each later command answers with its neighbour's name, level and help.
// The size is fixed by CMD_NUM, so a forgotten row still compiles and leaves the last one with a
// null name. Synopsis and extra_help may be null, as in the "rename" row, and readers of the table
// have to allow for that.
const server_command server_commands[CMD_NUM] = {
    {"start", ALLOW_CTRL,
     "start",
     "Start the game, or restart after loading a savegame.",
     "This command starts the game.  When starting a new game, it should be used after "
     "all human players have connected, and AI players have been created (if required), "
     "and any desired changes to initial server options have been made.  After 'start', "
     "each human player will be able to choose their nation, and then the game will "
     "begin.  This command is also required after loading a savegame for the game to "
     "recommence.  Once the game is running this command is no longer available, since "
     "it would have no effect."},
    {"help", ALLOW_INFO,
     "help\n"
     "help commands\n"
     "help options\n"
     "help <command-name>\n"
     "help <option-name>",
     "Show help about server commands and server options.",
     "With no arguments gives some introductory help.  With argument \"commands\" or "
     "\"options\" gives respectively a list of all commands or all options.  Otherwise "
     "the argument is taken as a command name or option name, and help is given for that "
     "command or option.  For options, the help information includes the current and "
     "default values for that option.  The argument may be abbreviated where unambiguous."},
    {"list", ALLOW_INFO,
     "list",
     "Show a list of players.", nullptr},
    {"quit", ALLOW_HACK,
     "quit",
     "Quit the game and shutdown the server.", nullptr},
    {"cut", ALLOW_CTRL,
     "cut <player-name>",
     "Cut connection to player.", nullptr},
    {"explain", ALLOW_INFO,
     "explain\n"
     "explain <option-name>",
     "Explain server options.",
     "The 'explain' command gives a subset of the functionality of 'help', and is "
     "included for backward compatibility.  With no arguments it gives a list of options "
     "(like 'help options'), and with an argument it gives help for a particular option "
     "(like 'help <option-name>')."},
    {"show", ALLOW_INFO,
     "show\n"
     "show <option-name>\n"
     "show <option-prefix>",
     "Show server options.",
     "With no arguments, shows all server options (or available options, when used by "
     "clients).  With an argument, show only the named option, or options with that "
     "prefix."},
    {"score", ALLOW_CTRL,
     "score",
     "Show current scores.",
     "For each connected client, pops up a window showing the current player scores."},
    {"set", ALLOW_CTRL,
     "set <option-name> "
     "<value>",
     "Set server options.", nullptr},
    {"rename", ALLOW_CTRL,
     nullptr,
     "This command is not currently implemented.", nullptr},
    {"meta", ALLOW_HACK,
     "meta u|up\n"
     "meta d|down\n"
     "meta ?",
     "Control metaserver connection.",
     "'meta ?' reports on the status of the connection to metaserver..\n"
     "'meta d' or 'meta down' brings the metaserver connection down.\n"
     "'meta u' or 'meta up' brings the metaserver connection up."},
    {"metainfo", ALLOW_CTRL,
     "metainfo <meta-line>",
     "Set metaserver info line.", nullptr},
    {"metaserver", ALLOW_HACK,
     "metaserver <address>",
     "Set address for metaserver to report to.", nullptr},
    {"aitoggle", ALLOW_CTRL,
     "aitoggle "
     "<player-name>",
     "Toggle AI status of player.", nullptr},
    {"create", ALLOW_CTRL,
     "create <player-name>",
     "Create an AI player with a given name.",
     "The 'create' command is only available before the game has been started."},
    {"easy", ALLOW_CTRL,
     "easy\n"
     "easy <player-name>",
     "Set one or all AI players to 'easy'.",
     "With no arguments, sets all AI players to skill level 'easy', and sets the default "
     "level for any new AI players to 'easy'.  With an argument, sets the skill level "
     "for that player only."},
    {"normal", ALLOW_CTRL,
     "normal\n"
     "normal <player-name>",
     "Set one or all AI players to 'normal'.",
     "With no arguments, sets all AI players to skill level 'normal', and sets the "
     "default level for any new AI players to 'normal'.  With an argument, sets the "
     "skill level for that player only."},
    {"hard", ALLOW_CTRL,
     "hard\n"
     "hard <player-name>",
     "Set one or all AI players to 'hard'.",
     "With no arguments, sets all AI players to skill level 'hard', and sets the default "
     "level for any new AI players to 'hard'.  With an argument, sets the skill level "
     "for that player only."},
    {"cmdlevel", ALLOW_HACK,
     "cmdlevel\n"
     "cmdlevel <level>\n"
     "cmdlevel <level> new\n"
     "cmdlevel <level> "
     "first\n"
     "cmdlevel <level> "
     "<player-name>",
     "Query or set command-level access.",
     "The command-level controls which server commands are available to players via the "
     "client chatline.  The available levels are:\n"
     "    none  -  no commands\n"
     "    info  -  informational commands only\n"
     "    ctrl  -  commands that affect the game and users\n"
     "    hack  -  *all* commands - dangerous!\n"
     "With no arguments, the current command-levels are reported.\n"
     "With a single argument, the level is set for all existing connections, and the "
     "default is set for future connections.\n"
     "If 'new' is specified, the level is set for newly connecting players.\n"
     "If 'first' is specified, the level is set for the first player connected.\n"
     "If a player name is specified, the level is set for that player only.\n"
     "Command-levels do not persist if a player disconnects, because some untrusted "
     "person could reconnect as that player.\n"
     "If the first player to connect disconnects, then the next player to connect "
     "receives 'first' status."},
    {"remove", ALLOW_CTRL,
     "remove <player-name>",
     "Fully remove player from game.",
     "This *completely* removes a player from the game, including all cities and units "
     "etc.  Use with care!"},
    {"save", ALLOW_HACK,
     "save <file-name>",
     "Save game to file.",
     "Save the current game to a file.  Currently there may be some problems with saving "
     "the game before it has been started.  To reload a savegame created by 'save', "
     "start the server with the command-line argument:\n"
     "    --file <filename>\n"
     "and use the 'start' command once players have reconnected."},
    {"read", ALLOW_HACK,
     "read <file-name>",
     "Process server commands from file.", nullptr},
    {"write", ALLOW_HACK,
     "write <file-name>",
     "Write current settings as server commands to file.", nullptr},
    {"rulesout", ALLOW_HACK,
     "rulesout "
     "<rules-type> "
     "<file-name>",
     "Write selected rules information to file.",
     "Write a file with information from currently loaded ruleset data.  Requires that "
     "the ruleset data has been loaded (e.g., after 'start').  Currently the only option "
     "for <rules-type> is 'techs', which writes information about all the advances "
     "(technologies).  This can be used by the 'techtree' utility program to produce a "
     "graph of the advances."},
    {"log", ALLOW_HACK,
     "log <message>",
     "Generate a log message.",
     "Generates a 'log message' with level 1.  This is mostly useful for debugging the "
     "logging system."},
    {"rfcstyle", ALLOW_HACK,
     "rfcstyle",
     "Change server output style to 'RFC-style'.", nullptr},
    {"freestyle", ALLOW_HACK,
     "freestyle",
     "Change server output style to normal style.", nullptr},
    {"crash", ALLOW_HACK,
     "crash",
     "Abort the server and generate a 'core' file.",
     "This is mostly useful for debugging purposes."},
};

namespace {

// Adapter that lets prefix_match walk the table without knowing its type: it is passed as a
// callback and asked for names by index. It does no range check and relies on the count CMD_NUM
// given along with it.
const char *command_name_at(int index)
{
  return server_commands[index].name;
}

}  // namespace

// The result is either a row of server_commands or a value above CMD_NUM, so a caller has to rule
// out the two special results before indexing the table. For example "sta" fits "start" alone and
// gives 0, while "cr" fits both "create" and "crash" and gives CMD_AMBIGUOUS unless ambiguity is
// allowed. "meta" is a full name and gives CMD_META, although "metainfo" and "metaserver" begin
// with it too.
int command_by_prefix(const char *word, bool allow_ambiguous)
{
  // Receives the matching row from prefix_match. The initial 0 is itself a valid command,
  // CMD_START, so the value means something only together with a verdict that reports a match.
  int index = 0;
  // str_ncasecmp is what makes the match ignore case, so "START" and "start" find the same row.
  // Replacing it with a case-sensitive comparison would change what the console accepts.
  switch (prefix_match(command_name_at, CMD_NUM, 0, str_ncasecmp, word, &index)) {
  case PREFIX_EXACT:
  case PREFIX_ONLY:
    return index;
  case PREFIX_AMBIGUOUS:
    // Allowing ambiguity suits a caller that can live with one candidate of several. A caller that
    // is about to carry out the command should pass false, since "re" could otherwise settle on
    // one of "rename", "remove" and "read" without telling anyone.
    return allow_ambiguous ? index : CMD_AMBIGUOUS;
  // Every verdict other than the three above ends here, so a word that cannot be matched for
  // whatever reason is treated as unknown and index is ignored.
  default:
    return CMD_UNRECOGNIZED;
  }
}

// Accepts any int and returns a non-null string literal, so the result of command_by_prefix can be
// passed straight into a message without a check first.
const char *command_name(int cmd)
{
  // The range test has to come before the table access because the special results, 29 and 30, lie
  // beyond the last row, 27. CMD_NUM itself, 28, names no command either and falls through to the
  // default text, as does a negative number.
  if (cmd >= 0 && cmd < CMD_NUM) {
    return server_commands[cmd].name;
  }
  switch (cmd) {
  case CMD_UNRECOGNIZED:
    return "(unknown)";
  case CMD_AMBIGUOUS:
    return "(ambiguous)";
  default:
    return "(?!?)";
  }
}
