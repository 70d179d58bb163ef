/*
 * Takes a client from its join request to a seat in game.players, and clears up when its
 * connection is lost. A request passes the capability and name checks, then a lookup decides
 * between a new seat, a return to an existing one, and a refusal that closes the connection. A
 * player and its connection are tied by the player's conn pointer, which must be set before
 * anything is sent to that player and is cleared first when the connection goes. What is permitted
 * depends on server_state, which admitting the last player also moves on.
 */
#include "connecthand.h"

#include <unistd.h>

#include <cassert>
#include <cstring>

#include "capability.h"
#include "game.h"
#include "gamehand.h"
#include "log.h"
#include "meta.h"
#include "packets_request.h"
#include "player.h"
#include "plrhand.h"
#include "ruleset.h"
#include "sernet.h"
#include "shared.h"
#include "srv_main.h"
#include "srv_turn.h"
#include "stdinhand.h"
#include "support.h"

namespace {

// Stands in for the peer's address once a player has lost its connection, until player_reconnect
// writes a real one.
const char *const NO_ADDRESS = "---.---.---.---";

// A peer's text made fit for a log line: bytes that would steer a terminal
// become '?'.
void text_printable_copy(char *dest, size_t n, const char *src)
{
  // The copy is cut to n bytes and terminated, which the loop below needs in order to stop. The
  // peer's own text stays unchanged.
  safe_strlcpy(dest, src, n);
  // Reading the bytes as unsigned keeps accented letters: 0xe9 is 233 here, but as a signed char
  // it would be negative, fall below 0x20 and become '?'.
  for (unsigned char *c = reinterpret_cast<unsigned char *>(dest); *c; c++) {
    // Catches the control codes below the space, DEL, and the range 0x80 to 0xa0 above it. An
    // escape byte 0x1b followed by "[2J" is logged as "?[2J".
    if (*c < 0x20 || (*c >= 0x7f && *c <= 0xa0)) {
      *c = '?';
    }
  }
}

// The reply has to be written before the slot is closed, or the client would not learn the reason.
// Callers do nothing more with the connection afterwards than log and return.
void join_refuse_and_close(connection *pc, const char *text)
{
  player_refuse(text, pc);
  connection_slot_close(pc);
}

// Both lists' '+' words must be in the other list.
bool join_capabilities_match(connection *pc, const join_request_packet *req,
                             const char *name)
{
  const char *missing_side = nullptr;
  const char *log_format = nullptr;
  // The first argument is the list whose '+' words are demanded, the second the list searched for
  // them. The two calls swap the lists, and if both directions fail the client's lack is the one
  // reported.
  if (!mandatory_caps_present(own_capabilities, req->capability)) {
    missing_side = "The client is missing a capability that this server needs.";
    log_format = "%s was rejected: mismatched capabilities.";
  } else if (!mandatory_caps_present(req->capability, own_capabilities)) {
    missing_side = "The server is missing a capability that the client needs.";
    log_format = "%s was rejected: mismatched capabilities";
  } else {
    return true;
  }
  char text[MAX_LEN_MSG];
  // The peer's raw version label goes back to the peer alone; the log line below uses the cleaned
  // name.
  safe_snprintf(text, sizeof(text),
                "%s\nServer version: %d.%d.%d%s Client version: %d.%d.%d%s."
                "  Upgrading may help!",
                missing_side, MAJOR_VERSION, MINOR_VERSION, PATCH_VERSION,
                VERSION_LABEL, req->major_version, req->minor_version,
                req->patch_version, req->version_label);
  join_refuse_and_close(pc, text);
  log_message(LOG_NORMAL, log_format, name);
  return false;
}

// A name must name someone: not empty, and nothing that would steer a
// terminal or a log.
bool join_name_valid(connection *pc, const char *name, const char *shown)
{
  // The test runs on the name as sent, not on the cleaned copy in shown, where bad bytes have
  // already become '?' and would pass.
  if (name[0] != '\0' && printable_name(name)) {
    return true;
  }
  join_refuse_and_close(pc, "Sorry, a player name must not be empty or hold "
                            "characters that cannot be printed.");
  log_message(LOG_NORMAL, "%s was rejected: invalid name.", shown);
  return false;
}

// Gives an existing seat a new connection. The connection and address are stored first because
// send_join_accept writes to the one and announces the other.
void player_reconnect(player *pplayer, connection *pc)
{
  pplayer->conn = pc;
  pplayer->is_connected = 1;
  safe_strcpy_array(pplayer->addr, pc->addr);
  send_join_accept(pplayer, true);
  send_greeting_lines(pplayer);
  // A client joining a running game has to be brought up to date; the rulesets go ahead of the
  // game data that refers to them. Before the game runs, the greeting is enough.
  if (server_state == RUN_GAME_STATE) {
    rulesets_send_all(pplayer);
    send_everything_to(pplayer);
    game_state_send(pplayer, 4);
    player_info_send(nullptr, nullptr);
  }
  // Counterpart of the takeover in player_connection_lost. The test looks at the present state
  // alone, so a player put under AI control by other means is toggled as well.
  if (game.auto_ai_toggle && pplayer->ai.control) {
    player_toggle_ai(nullptr, pplayer);
  }
}

// No seat is free: the table is full, or the game is (maxplayers may have
// been set below the count, and a loaded game may hold more players).
bool game_is_full()
{
  return game.nplayers >= game.max_players || game.nplayers >= MAX_NUM_PLAYERS;
}

// The found player is connected already.
void join_refuse_taken_name(connection *pc, const player *found, const char *name)
{
  // Once the pre-game is over, the message shows found->name rather than the requested one, as the
  // two can differ when the match came through the login name.
  if (server_state != PRE_GAME_STATE) {
    char text[MAX_LEN_MSG];
    safe_snprintf(text, sizeof(text), "You can't join the game.  %s is already connected.",
                  found->name);
    join_refuse_and_close(pc, text);
    // A full game is reported ahead of a taken name, because choosing another name would not help
    // then.
    log_message(LOG_NORMAL, "%s was rejected.", found->name);
  } else if (game_is_full()) {
    join_refuse_and_close(pc, "Sorry, you can't join.  The game is full.");
    log_message(LOG_NORMAL, "Game full - %s was rejected.", name);
  } else {
    join_refuse_and_close(pc, "Sorry, someone else already has that name.");
    log_message(LOG_NORMAL, "%s was rejected, name already used.", name);
  }
}

// New seats are given out in the pre-game state alone. When player_admit fills the last seat it
// leaves that state, so the next newcomer is told that the game is already running.
void join_new_player(connection *pc, const join_request_packet *req)
{
  if (server_state != PRE_GAME_STATE) {
    join_refuse_and_close(pc, "Sorry, you can't join.  The game is already running.");
    log_message(LOG_NORMAL, "Game running - %s was rejected.", req->name);
  } else if (game_is_full()) {
    join_refuse_and_close(pc, "Sorry, you can't join.  The game is full.");
    log_message(LOG_NORMAL, "game full - %s was rejected.", req->name);
  } else {
    player_admit(req->name, pc);
  }
}

// Death outranks AI control, so a dead AI player shows " (R.I.P.)". The leading space belongs to
// the suffix, which lets an empty one follow the name directly.
const char *greeting_suffix(const player *pplayer, const char *ai_text)
{
  if (!pplayer->is_alive) {
    return " (R.I.P.)";
  }
  return pplayer->ai.control ? ai_text : "";
}

void greeting_player_lists(player *pplayer)
{
  int connected = 0, barbarians = 0;
  for (int i = 0; i < game.nplayers; i++) {
    connected += game.players[i].is_connected ? 1 : 0;
    barbarians += player_is_barbarian(&game.players[i]) ? 1 : 0;
  }
  if (connected == 1) {
    player_notify(pplayer, "There is currently 1 player connected:");
  } else {
    player_notify(pplayer, "There are currently %d players connected:", connected);
  }
  for (int i = 0; i < game.nplayers; i++) {
    const player *other = &game.players[i];
    if (other->is_connected) {
      player_notify(pplayer, "  <%s@%s>%s", other->name, other->addr,
                    greeting_suffix(other, " (AI mode)"));
    }
  }
  // Subtracting both counts assumes that no barbarian is connected, which handle_join_request
  // upholds by refusing them. With 7 players, 2 connected and 2 barbarians, 3 others remain, the
  // same players that the last loop lists.
  int others = game.nplayers - connected - barbarians;
  if (others <= 0) {
    return;
  }
  if (others == 1) {
    player_notify(pplayer, "There is 1 other player:");
  } else {
    player_notify(pplayer, "There are %d other players:", others);
  }
  for (int i = 0; i < game.nplayers; i++) {
    const player *other = &game.players[i];
    if (!player_is_barbarian(other) && !other->is_connected) {
      player_notify(pplayer, "  %s%s", other->name,
                    greeting_suffix(other, " (an AI player)"));
    }
  }
}

}  // namespace

// Linear search by pointer. The argument must not be null, since players without a connection hold
// a null conn and the first of them would match.
player *player_of_connection(const connection *pc)
{
  for (int i = 0; i < game.nplayers; i++) {
    if (game.players[i].conn == pc) {
      return &game.players[i];
    }
  }
  return nullptr;
}

void handle_join_request(connection *pc, const join_request_packet *req)
{
  char name[MAX_LEN_NAME], label[MAX_LEN_VERSION_LABEL], caps[MAX_LEN_CAPSTR];
  text_printable_copy(name, sizeof(name), req->name);
  text_printable_copy(label, sizeof(label), req->version_label);
  text_printable_copy(caps, sizeof(caps), req->capability);
  log_message(LOG_NORMAL, "Connection request from %s with client version %d.%d.%d%s",
              name, req->major_version, req->minor_version, req->patch_version,
              label);
  log_message(LOG_VERBOSE, "Client caps: %s", caps);
  log_message(LOG_VERBOSE, "Server caps: %s", own_capabilities);
  // The encoders and decoders test the peer's words from now on.
  safe_strcpy_array(pc->capability, req->capability);

  // The order matters: a failed check has already closed the connection, and the short circuit
  // keeps the second check from refusing it again.
  if (!join_capabilities_match(pc, req, name) || !join_name_valid(pc, req->name, name)) {
    return;
  }
  // The player's name takes precedence over the login name, so a request that fits one player's
  // name and another's login reaches the former.
  player *found = player_by_name(req->name);
  if (!found) {
    found = player_by_login(req->name);
  }
  if (!found) {
    join_new_player(pc, req);
  } else if (found->is_connected) {
    join_refuse_taken_name(pc, found, req->name);
  } else if (player_is_barbarian(found)) {
    join_refuse_and_close(pc, "Sorry, you can't observe a barbarian.");
    log_message(LOG_NORMAL, "No observation of barbarians - %s was rejected.",
                req->name);
  } else {
    player_reconnect(found, pc);
  }
}

// Appends a player to the table; a null connection makes it an AI-controlled one. Returns null
// when the table has no slot left, so callers must check before using the result.
player *player_admit(const char *name, connection *pc)
{
  if (game.nplayers >= MAX_NUM_PLAYERS) {
    // The callers check for a free seat first; the table must never be
    // written past its end.
    log_message(LOG_FATAL, "No player slot is free for %s: %d players are in the game.",
                name, game.nplayers);
    return nullptr;
  }
  player *pplayer = &game.players[game.nplayers];
  player_server_setup(pplayer, false);
  safe_strcpy_array(pplayer->name, name);
  safe_strcpy_array(pplayer->username, name);
  pplayer->conn = pc;
  pplayer->is_connected = pc ? 1 : 0;
  // Counted before the notices and the test below: with max_players at 4, the fourth admission
  // raises the count to 4 and moves the server on to choosing nations. AI players fill seats in
  // the same way.
  game.nplayers++;
  if (pc) {
    safe_strcpy_array(pplayer->addr, pc->addr);
    send_join_accept(pplayer, false);
  } else {
    log_message(LOG_NORMAL, "%s has been added as an AI-controlled player.", name);
    player_notify(nullptr, "Game: %s has been added as an AI-controlled player.",
                  name);
  }
  if (server_state == PRE_GAME_STATE && game.nplayers >= game.max_players) {
    server_state = SELECT_RACES_STATE;
  }
  send_greeting_lines(pplayer);
  metaserver_report_send(1, 0);
  return pplayer;
}

// Sends the refusal but leaves the connection open; join_refuse_and_close adds the closing. The
// server's capabilities go along even in a refusal.
void player_refuse(const char *text, connection *pc)
{
  join_reply_packet reply;
  reply.accepted = 0;
  safe_strcpy_array(reply.message, text);
  safe_strcpy_array(reply.capability, own_capabilities);
  write_packet_join_reply(pc, &reply);
}

// Requires conn, name and addr to be set already: the reply goes out over conn, and the log line
// and the notices to the others quote the other two.
void send_join_accept(player *pplayer, bool rejoining)
{
  assert(pplayer!=NULL && pplayer->conn!=NULL);
  join_reply_packet reply;
  reply.accepted = 1;
  safe_snprintf(reply.message, sizeof(reply.message), "%s %s.",
                rejoining ? "Welcome back" : "Welcome", pplayer->name);
  safe_strcpy_array(reply.capability, own_capabilities);
  write_packet_join_reply(pplayer->conn, &reply);

  const char *how = rejoining ? "rejoined" : "joined";
  log_message(LOG_NORMAL, "<%s@%s> has %s the game.", pplayer->name, pplayer->addr, how);
  const char *notice = rejoining ? "reconnected" : "connected";
  for (int i = 0; i < game.nplayers; i++) {
    if (&game.players[i] != pplayer) {
      player_notify(&game.players[i], "Game: Player <%s@%s> has %s.", pplayer->name,
                    pplayer->addr, notice);
    }
  }
}

// Does nothing for a player without a connection, which lets player_admit call it for AI players
// too.
void send_greeting_lines(player *pplayer)
{
  if (!pplayer->conn) {
    return;
  }
  char host[256];
  if (gethostname(host, sizeof(host)) == 0) {
    // gethostname need not terminate a name that it had to cut short, so the last byte is forced
    // to zero.
    host[sizeof(host) - 1] = '\0';
    player_notify(pplayer, "Welcome to the %s Server running at %s.",
                  MAROVAN_NAME_VERSION, host);
  } else {
    player_notify(pplayer, "Welcome to the %s Server.", MAROVAN_NAME_VERSION);
  }
  if (game.turnblock) {
    for (int i = 0; i < game.nplayers; i++) {
      const player *other = &game.players[i];
      // Names those the turn is really held up by: living humans, other than the one greeted, who
      // have not finished.
      if (other != pplayer && other->is_alive && !other->ai.control && !other->turn_done) {
        player_notify(pplayer, "Turn-blocking game play: waiting on %s to finish turn...",
                      other->name);
      }
    }
  }
  if (server_state != RUN_GAME_STATE) {
    greeting_player_lists(pplayer);
  }
}

// The player is looked up before conn is cleared, since the search depends on that pointer.
// Clearing it ahead of the notices keeps them from being addressed to the connection that has just
// gone.
void player_connection_lost(connection *pc)
{
  player *pplayer = player_of_connection(pc);
  if (!pplayer) {
    log_message(LOG_FATAL, "Lost connection to <unknown>.");
    return;
  }
  log_message(LOG_NORMAL, "Lost connection to %s.", pplayer->name);
  pplayer->conn = nullptr;
  pplayer->is_connected = 0;
  safe_strcpy_array(pplayer->addr, NO_ADDRESS);
  // A send below that loses another connection only marks it (sernet), so
  // the players stay where they are and pplayer stays this player.
  player_info_send(pplayer, nullptr);
  player_notify(nullptr, "Game: Lost connection to %s.", pplayer->name);

  // Before a fresh game starts the seat is given up altogether. In a loaded or running game it
  // stays, so that the same name can claim it again through player_reconnect.
  if (game.fresh_game && (server_state == PRE_GAME_STATE
                          || server_state == SELECT_RACES_STATE)) {
    player_remove(pplayer);
  } else if (game.auto_ai_toggle && !pplayer->ai.control) {
    player_toggle_ai(nullptr, pplayer);
  }
  // Comes last because the turn may have been waiting for this player alone, and its removal or
  // the AI's takeover can change the answer. pplayer must not be used here, as it may have been
  // removed.
  turn_input_complete_check();
}
