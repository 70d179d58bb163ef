#include "srv_main.h"

#include <cstdlib>

#include "log.h"
#include "sernet.h"

int server_state = PRE_GAME_STATE;
int server_port = 5555;
char server_host[64];

// Placeholder until the outer loop of a game is built: keep serving the
// console until the operator quits.
void srv_main_loop()
{
  for (;;) {
    wait_for_input();
  }
}

// Placeholder until the packet dispatcher and join handshake are built: no
// connection belongs to a player yet, so only a join request would count.
void dispatch_client_packet(connection *, void *packet, int type)
{
  if (type != 0) {
    log_message(LOG_VERBOSE, "got game packet from unaccepted connection");
  }
  free(packet);
}

// Placeholder until the join handshake is built: no connection has a player
// yet.
void player_connection_lost(connection *)
{
  log_message(LOG_FATAL, "Lost connection to <unknown>.");
}
