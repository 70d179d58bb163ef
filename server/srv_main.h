// Server states and the outer loop of a game: the nation selection, the
// game's start, its turns and the game over.
#pragma once

enum server_states {
  PRE_GAME_STATE = 0,
  SELECT_RACES_STATE = 1,
  RUN_GAME_STATE = 2,
  GAME_OVER_STATE = 3,
};

extern int server_state;

// Runs the game from the end of the pregame on; returns only by ending the
// process.
[[noreturn]] void srv_main_loop();

// The rulesets go out and every human without a nation chooses one. True
// when the game may start; false when every player left, after the
// pregame that followed has ended.
bool nations_choose();
// From the seed to the clients' running state; the turns follow.
void game_start();
// The final scores and the notice; the server state stays game over.
void game_over_announce();

// Start-up settings from the command line.
extern int server_port;
extern char server_host[64];
