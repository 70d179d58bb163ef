#include "plrhand.h"

#include <cstdarg>

#include "aihand.h"
#include "cityturn.h"
#include "game.h"
#include "map.h"
#include "maphand.h"
#include "packets.h"
#include "packets_generic.h"
#include "player.h"
#include "rand.h"
#include "sernet.h"
#include "srv_main.h"
#include "support.h"
#include "unittools.h"

namespace {

notice_recorder_fn notice_recorder;

// With a square, the receiver gets it only when it knows the square and
// the game runs.
void notice_send(player *receiver, int x, int y, int event, const char *text, bool square)
{
  if (notice_recorder) {
    notice_record notice = {receiver->player_no, x, y, event, text};
    notice_recorder(&notice);
  }
  if (!receiver->conn) {
    return;
  }
  if (square) {
    bool known = server_state > SELECT_RACES_STATE && map_row_valid(y)
                 && (tile_known_mask(x, y) >> receiver->player_no & 1u);
    if (!known) {
      x = 0;
      y = 0;
    }
  }
  generic_message_packet packet;
  safe_strcpy_array(packet.message, text);
  packet.x = x;
  packet.y = y;
  packet.event = event;
  write_packet_generic_message(receiver->conn, PKT_CHAT_MSG, &packet);
}

// To dest, or to every player when dest is null.
void notices_send(player *dest, int x, int y, int event, bool square, const char *format,
                  va_list args)
{
  char text[MAX_LEN_MSG];
  safe_vsnprintf(text, sizeof(text), format, args);
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if (!dest || dest == pplayer) {
      notice_send(pplayer, x, y, event, text, square);
    }
  }
}

}  // namespace

void notice_recorder_set(notice_recorder_fn recorder)
{
  notice_recorder = recorder;
}

void player_notify_at(player *dest, int x, int y, int event, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  notices_send(dest, x, y, event, true, format, args);
  va_end(args);
}

void player_notify(player *dest, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  notices_send(dest, -1, -1, -1, false, format, args);
  va_end(args);
}

void embassy_holders_notify(player *pplayer, player *excluded, const char *format, ...)
{
  char text[MAX_LEN_MSG];
  va_list args;
  va_start(args, format);
  safe_vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  for (int i = 0; i < game.nplayers; i++) {
    player *other = &game.players[i];
    if (other != excluded && player_embassy_with(other, pplayer)) {
      notice_send(other, -1, -1, -1, text, false);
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
    player_map_create(pplayer);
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

// Placeholder until research is built: the points are gathered; completing
// the advance comes with research.
int player_research_add(player *pplayer, int points)
{
  pplayer->research.researched += points;
  return 0;
}

// Placeholder until research is built.
void player_research_done(player *)
{
}

// Placeholder until revolutions are built: the model goes into anarchy for
// one to five turns; the notices, rates and city updates come with it.
void handle_player_revolution(player *pplayer)
{
  if (pplayer->government == game.anarchy_government && pplayer->revolution >= 1
      && pplayer->revolution <= 5) {
    return;
  }
  pplayer->revolution = static_cast<int>(rand_next(5)) + 1;
  pplayer->government = game.anarchy_government;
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
