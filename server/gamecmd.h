// The console commands that steer the server and its connections: start,
// score, quit, cut, list, save, log, crash, rename, the two output styles,
// rulesout and cmdlevel. Each takes (caller, argument) from the executor
// and answers through its replies; a null caller is the console.
#pragma once

struct player;

void start_command(player *caller, const char *arg);
void score_command(player *caller, const char *arg);
[[noreturn]] void quit_game(player *caller, const char *arg);
void cut_command(player *caller, const char *arg);
void list_command(player *caller, const char *arg);
void save_command(player *caller, const char *arg);
void log_command(player *caller, const char *arg);
[[noreturn]] void crash_command(player *caller, const char *arg);
void rename_command(player *caller, const char *arg);
void rfcstyle_command(player *caller, const char *arg);
void freestyle_command(player *caller, const char *arg);
void rulesout_command(player *caller, const char *arg);
void cmdlevel_command(player *caller, const char *arg);

// Gives the connected player the level unless a player caller would lower
// a level above its own; true when the level was set.
bool set_cmdlevel(player *caller, player *pplayer, int level);

// Moves the server out of the pregame: the players choose their nations.
void game_start_request();
