#include "gamehand.h"

#include "game.h"
#include "packets.h"
#include "packets_generic.h"
#include "player.h"

void game_state_send(player *dest, int state)
{
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if (!dest || dest == pplayer) {
      write_packet_generic_integer(pplayer->conn, PKT_GAME_STATE, &state);
    }
  }
}
