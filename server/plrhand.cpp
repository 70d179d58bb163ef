#include "plrhand.h"

#include <cstdarg>

#include "aihand.h"
#include "cityturn.h"
#include "game.h"
#include "packets.h"
#include "packets_generic.h"
#include "player.h"
#include "sernet.h"
#include "support.h"
#include "unittools.h"

void player_notify(player *dest, const char *format, ...)
{
  generic_message_packet notice;
  va_list args;
  va_start(args, format);
  safe_vsnprintf(notice.message, sizeof(notice.message), format, args);
  va_end(args);
  notice.x = -1;
  notice.y = -1;
  notice.event = -1;
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if (!dest || dest == pplayer) {
      write_packet_generic_message(pplayer->conn, PKT_CHAT_MSG, &notice);
    }
  }
}

// Placeholder until the player information packet is built: nothing to
// send yet.
void player_info_send(player *, player *)
{
}

void player_server_setup(player *pplayer, bool with_map)
{
  if (with_map) {
    // Placeholder until the players' private maps are built: nothing to
    // allocate yet.
  }
  player_set_defaults(pplayer);
}

// Placeholder until player removal is built: the connection is closed and
// the player leaves the model; the notices and the remove-player packet
// come with it.
void player_remove(player *pplayer)
{
  connection *pc = pplayer->conn;
  pplayer->conn = nullptr;
  pplayer->is_connected = 0;
  if (pc) {
    connection_slot_close(pc);
  }
  int player_no = pplayer->player_no;
  game_drop_player(player_no);
  game_shift_players_down(player_no);
}

void player_turn_begin(player *pplayer)
{
  player_cities_remember_production(pplayer);
}

void player_turn_end_update(player *pplayer)
{
  if (pplayer->ai.control) {
    ai_turn_end(pplayer);
  }
  great_library_step(pplayer);
  player_revolution_countdown(pplayer);
  player_units_turn_end(pplayer);
  player_cities_end_turn(pplayer);
  pplayer->research.changed_from = -1;
  player_units_activity_step(pplayer);
  player_defeat_check(pplayer);
}

// Placeholder until the Great Library is built.
void great_library_step(player *)
{
}

void player_revolution_countdown(player *pplayer)
{
  if (pplayer->revolution > 0) {
    pplayer->revolution--;
  }
}

// Placeholder until the death of a player is built: nobody loses
// everything yet.
void player_defeat_check(player *)
{
}

// Placeholder until research is built: nobody starts with advances yet.
void player_give_initial_techs(player *, int)
{
}

// Placeholder until contact between players is built.
void player_first_contact(player *, player *, int, int)
{
}
