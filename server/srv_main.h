// Server states, the outer loop of a game and the turn's phases.
#pragma once

struct player;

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

// Everything the player may know of the game, or everyone everything when
// dest is null: at game start and on reconnection.
void send_everything_to(player *dest);
// Sets turn_end_requested and returns 1 when no player the turn waits for
// is left.
int turn_input_complete_check();

// Start-up settings from the command line.
extern int server_port;
extern char server_host[64];
