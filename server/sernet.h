// The server's network loop and its 32 connection slots: one select over
// the console, the listening socket and every connection, with a timeout of
// one second.
#pragma once

#include "connection.h"

#define MAX_NUM_CONNECTIONS 32

extern connection connections[MAX_NUM_CONNECTIONS];
extern int listen_socket;
// Console command levels given on accept: slot 0 gets the first level.
extern int new_connection_level;
extern int first_connection_level;
// Set to end the current wait at once (the game starts, the turn is done).
extern int turn_end_requested;

void connection_slots_reset();
// Exits the process when the socket cannot be set up.
void listen_socket_open();
// 0 when the connection took a slot, -1 when it was refused or failed.
int connection_accept(int sock);
void connection_slot_close(connection *pc);
void connection_slots_close_all();

// A connection is lost: its socket closes at once, so that nothing more is
// sent to it, but its player steps ("Lost connection to %s.", the removal
// before a new game, the hand-over to the computer) wait for
// connection_losses_finish. A send may fail in the middle of any loop over
// the players, and those steps would change the players under the loop.
// It is also the send path's close callback.
void connection_closed_callback(connection *pc);
// Runs the player steps of every connection lost since the last call, each
// on the player of its own slot, then frees the slots. The network loop
// calls it after every handler and console line and before each select;
// code outside the loop may call it wherever it walks no players.
void connection_losses_finish();

// 2 when a turn end was requested, 0 when the turn timeout passed, else 1.
int wait_for_input();
// Handles what is ready now, without waiting: a turn that waits for nobody
// still serves the console and the connections once.
void input_poll();
