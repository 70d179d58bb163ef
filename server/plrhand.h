// What the server tells players and does to them as a whole: notices,
// player information, the set-up of a slot, the removal of a player before
// the game starts, each player's start and end of a turn, and the research
// and revolution steps that the city turn triggers.
#pragma once

#include "game.h"
#include "log.h"

struct player;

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

// The rates brought within the government's limit, the player told of
// each one that changed.
void player_limit_rates(player *pplayer);

// A player's own start and end of each turn.
void player_turn_begin(player *pplayer);
void player_turn_end_update(player *pplayer);
// The steps of the turn's end that belong to research, governments and
// the fate of a player.
void great_library_step(player *pplayer);
void player_revolution_countdown(player *pplayer);
void player_defeat_check(player *pplayer);

// A new game's count of advances, each drawn among the reachable ones.
void player_give_initial_techs(player *pplayer, int count);
// The two players meet (x, y: where), unless they have met already.
void player_first_contact(player *pplayer, player *other, int x, int y);
// The player meets the owners of the cities and units on the 3 x 3 block
// around (x, y).
void contact_check_around(int x, int y, int player_no);

// One step of the player's pact with the other towards war, with its
// reputation loss and notices (PKT_PLAYER_CANCEL_PACT).
void handle_player_cancel_pact(player *pplayer, int other_no);
// Every pact of the player with a live player it has met is cancelled
// step by step until the two are at war; nothing in a new game.
void cancel_pacts_until_war(player *pplayer);

// 1 when the points completed the current research.
int player_research_add(player *pplayer, int points);
void player_research_done(player *pplayer);
// The advance becomes known. railroad_notices: the railroad texts when it
// brings railroads; keep_points: the bulbs gathered stay.
void player_gain_tech(player *pplayer, int tech, bool railroad_notices, bool keep_points);
// An advance taken from a conquered city costs the conquercost share of
// the next advance's price.
void research_penalty_conquest(player *pplayer);
// An advance from a treaty costs the diplcost share.
void research_penalty_diplomacy(player *pplayer);
void handle_player_revolution(player *pplayer);
