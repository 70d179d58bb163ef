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

// Placeholders until the game and year packets are built: the clients
// learn nothing of the game's numbers yet.
void game_info_send(player *)
{
}

void year_notice_send(int)
{
}

// Placeholder until the new game's set-up is built: nobody gets starting
// units yet.
void new_game_place_units()
{
}
