// What the server tells players and does to them as a whole: notices,
// player information, the set-up of a slot, the removal of a player before
// the game starts, each player's start and end of a turn, the rates,
// revolutions and governments, and the player's requests. Research is
// techtools'; this header brings it along for the callers of both.
#pragma once

#include "game.h"
#include "log.h"
#include "techtools.h"

struct player;
struct player_request_packet;

// A notice as the callers hand it to the notice layer: one per receiver.
struct notice_record {
  int player_no; // the receiver
  int x;
  int y;
  int event; // event_type, E_NOEVENT for none
  const char *text;
};
using notice_recorder_fn = void (*)(const notice_record *notice);
// Tests watch the notices through this; none by default.
void notice_recorder_set(notice_recorder_fn recorder);

// To dest, or to every player when dest is null. A receiver gets the
// square only while the game runs and when it knows the square; callers
// without a square pass (0, 0).
void player_notify_at(player *dest, int x, int y, int event, const char *format, ...)
    QEL_PRINTF(5, 6);
// A notice without square or event: to one player, or to every player when
// dest is null. Players without a connection get nothing.
void player_notify(player *dest, const char *format, ...) QEL_PRINTF(2, 3);
// To every player with an embassy with pplayer, except the excluded one.
void embassy_holders_notify(player *pplayer, player *excluded, const char *format, ...)
    QEL_PRINTF(3, 4);

// Whether dest (any player when null) has a connection: senders build no
// packet that nobody would receive.
bool players_connected(const player *dest);

// A page of caption, headline and body (a report dialog at the client) to
// dest, or to every player when dest is null. A page longer than a packet
// holds is not sent at all.
void page_player(player *dest, const char *caption, const char *headline, const char *body);
void page_player_generic(player *dest, const char *caption, const char *headline,
                         const char *body, int event);

struct player_info_packet;

// send(source, receiver) for every receiver (dest, or each player when
// null) that has a connection and, within it, every source (src, or each
// player when null). Nothing is packed for players nobody would receive
// it for: a turn of computer players sends nothing.
template <typename Send>
void player_pairs_visit(player *src, player *dest, Send send)
{
  for (int d = 0; d < game.nplayers; d++) {
    player *receiver = &game.players[d];
    if ((dest && dest != receiver) || !receiver->conn) {
      continue;
    }
    for (int s = 0; s < game.nplayers; s++) {
      if (!src || src == &game.players[s]) {
        send(&game.players[s], receiver);
      }
    }
  }
}

// The record of src (every player when null) to dest (every player when
// null); every receiver gets the full record.
void player_info_send(player *src, player *dest);
void player_info_pack(const player *pplayer, player_info_packet *packet);

// A slot made ready for a new player; with_map also gives it its own map.
void player_server_setup(player *pplayer, bool with_map);

// Only before a new game starts: the player is told, its connection
// closed, everybody told, and the later slots move down one place. A game
// that has started (or was loaded) keeps its players: false, and only a
// log line.
bool player_remove(player *pplayer);

// Every pact of the player with each live player it has met is cancelled
// step by step until the two are at war; nothing before a new game starts.
void cancel_pacts_until_war(player *pplayer);

// A player's own start and end of each turn.
void player_turn_begin(player *pplayer);
void player_turn_end_update(player *pplayer);
// The steps of the turn's end that belong to governments and the fate of
// a player (the Great Library's is research's, techtools.h).
void player_revolution_countdown(player *pplayer);
// A live player without units and cities is no longer alive.
void player_defeat_check(player *pplayer);

// The player meets the other (x, y: where), unless they have met already.
void player_first_contact(player *pplayer, player *other, int x, int y);
// The player meets the owners of the cities and units on the 3 x 3 block
// around (x, y).
void contact_check_around(int x, int y, int player_no);

// The rates brought within the government's limit (human players only),
// the player told of each rate that changed.
void player_limit_rates(player *pplayer);

// The player's requests. The dispatcher's checks have made sure that the
// government, advance and worklist index name something.
// PKT_PLAYER_RATES: new rates, only in a running game and within the
// government's limit.
void handle_player_rates(player *pplayer, const player_request_packet *packet);
// PKT_PLAYER_REVOLUTION, and forced revolutions: one to five turns of
// anarchy, one with a government wonder; nothing while one is under way.
void handle_player_revolution(player *pplayer);
// PKT_PLAYER_GOVERNMENT: the new government once the anarchy is over.
void handle_player_government(player *pplayer, const player_request_packet *packet);
// PKT_PLAYER_RESEARCH, PKT_PLAYER_TECH_GOAL and PKT_PLAYER_WORKLIST, each
// answered with the player's record.
void handle_player_research(player *pplayer, const player_request_packet *packet);
void handle_player_tech_goal(player *pplayer, const player_request_packet *packet);
void handle_player_worklist(player *pplayer, const player_request_packet *packet);
// PKT_PLAYER_CANCEL_PACT, and each step of cancel_pacts_until_war: the pact
// with the player of that number one step nearer to war, at the price in
// reputation that the senate may not stand for.
void handle_player_cancel_pact(player *pplayer, int other_no);
