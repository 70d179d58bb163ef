// Server states, the outer loop of a game, and what the network loop hands
// on: decoded client packets and lost connections.
#pragma once

#include "connection.h"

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

// Handles one decoded packet from a client and frees it.
void dispatch_client_packet(connection *pc, void *packet, int type);
// Tells the player layer that a connection is gone, before its slot closes.
void player_connection_lost(connection *pc);

// Start-up settings from the command line.
extern int server_port;
extern char server_host[64];
