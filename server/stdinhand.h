// The operator's commands, the game-control and computer-player commands
// the server also runs on its own, and command scripts.
#pragma once

struct player;

// Runs one command line; a null caller is the console.
void command_line_execute(player *caller, const char *text);

// Moves the server out of the pregame: the players choose their nations.
void game_start_request();

// Hands a player from the human to the computer or back; a null caller is
// the console.
void player_toggle_ai(player *caller, player *pplayer);

// Computer players' skill levels 1 to 10: the name of a level, and setting
// a player's parameters for one, with or without a console line.
const char *ai_skill_text(int level);
void ai_skill_set(player *pplayer, int level);
void ai_skill_set_announce(player *pplayer, int level);

// Packet 42's server options reports: which 1 or 2.
void report_server_options(player *pplayer, int which);

// Runs a command script; false when it cannot be read.
bool command_script_run(const char *filename);
