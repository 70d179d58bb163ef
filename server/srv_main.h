// Server states and the outer loop of a game.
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

// Start-up settings from the command line.
extern int server_port;
extern char server_host[64];
