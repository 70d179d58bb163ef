// The table of the server's console commands: each command's name, the
// access level it needs and its help texts, in the fixed order that the
// executor, the replies and the help follow.
#pragma once

enum command_id {
  CMD_START,
  CMD_HELP,
  CMD_LIST,
  CMD_QUIT,
  CMD_CUT,
  CMD_EXPLAIN,
  CMD_SHOW,
  CMD_SCORE,
  CMD_SET,
  CMD_RENAME,
  CMD_META,
  CMD_METAINFO,
  CMD_METASERVER,
  CMD_AITOGGLE,
  CMD_CREATE,
  CMD_EASY,
  CMD_NORMAL,
  CMD_HARD,
  CMD_CMDLEVEL,
  CMD_REMOVE,
  CMD_SAVE,
  CMD_READ,
  CMD_WRITE,
  CMD_RULESOUT,
  CMD_LOG,
  CMD_RFCSTYLE,
  CMD_FREESTYLE,
  CMD_CRASH,
  CMD_NUM,
  // What a lookup gives for a word that names no command, and for one that
  // begins the names of several.
  CMD_UNRECOGNIZED = 29,
  CMD_AMBIGUOUS = 30,
};

struct server_command {
  const char *name;
  int level;              // access_level needed from a player
  const char *synopsis;   // lines of usage, or null
  const char *short_help;
  const char *extra_help; // or null
};

extern const server_command server_commands[CMD_NUM];

// The command that the word names exactly or begins alone, without regard
// to case; several: CMD_AMBIGUOUS, or the first of them when allowed;
// none (or an empty word): CMD_UNRECOGNIZED.
int command_by_prefix(const char *word, bool allow_ambiguous);
// A command's name as the replies show it, also for the two lookup
// results.
const char *command_name(int cmd);
