// The command executor: every console line, script line and player's '/'
// line goes through command_line_execute, which checks the caller's access,
// recognises the command by a prefix and runs its handler. Replies go to
// the console with a code, or to the calling player as chat notices. Also
// the help command and the helpers that the command modules share; the
// handlers themselves live in gamecmd (game control), aicmd (computer
// players), cmdscript (scripts), settings and meta.
#pragma once

#include <cstddef>
#include <string>

#include "aicmd.h"
#include "cmdscript.h"
#include "gamecmd.h"
#include "log.h"

struct player;

// Runs one command line; a null caller is the console, which may use every
// command.
void command_line_execute(player *caller, const char *text);

// A player's console access: its connection's level, or the level of new
// connections when it has none.
int player_access_level(const player *pplayer);
bool caller_may_use_command(const player *caller, int cmd);
// A player whose access is none may not even ask for help.
bool may_use_nothing(const player *caller);

// The text is split at its newlines; each piece goes to a player caller as
// the notice "/command: piece" or to the console with the code. Pieces
// after the first begin with the continuation prefix.
void command_reply(int cmd, player *caller, int code, const char *format, ...)
    QEL_PRINTF(4, 5);
void command_reply_prefixed(int cmd, player *caller, int code, const char *prefix,
                            const char *format, ...) QEL_PRINTF(5, 6);
// "Description:" and the text wrapped at 76 columns, indented by two.
void command_reply_description(int cmd, player *caller, const char *text);
// The rule of 78 '-' around listings.
void command_reply_separator(int cmd, player *caller);
// The names the caller may see, four to a line; on the console in RFC
// style one to a line, for programs that read them.
using name_at_fn = const char *(*)(int index);
using name_visible_fn = bool (*)(const player *caller, int index);
void command_reply_names(int cmd, player *caller, int count, name_at_fn name_at,
                         name_visible_fn visible);
// The reply for a player-name lookup (player_by_name_prefix) that found no
// single player.
void player_match_error(int cmd, player *caller, const char *name, int result);
// The player the name or its prefix names alone; otherwise null, and the
// caller got the reason.
player *player_match_or_reply(int cmd, player *caller, const char *name);

// Names of files that a player's command reads or writes must stay in the
// server's folder: not empty, no '/', no leading '.'.
bool file_name_is_plain(const char *name);
// True when the caller may use the file name; otherwise the caller gets the
// refusal. The console chooses any path.
bool caller_file_name_check(int cmd, player *caller, const char *name);

void show_help(player *caller, const char *arg);

// The next run of characters of the class, skipping what comes before it;
// text moves behind the run. The commands' argument words.
std::string command_word_next(const char *&text, bool (*in_word)(char));
