#include "srv_main.h"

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

// Placeholder until the turn loop's senders are built: nothing to send yet.
void send_everything_to(player *)
{
}

// Placeholder until the turn loop is built: no turn waits for input yet.
int turn_input_complete_check()
{
  return 0;
}
