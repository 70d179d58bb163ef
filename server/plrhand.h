// What the server tells players and does to them as a whole: notices, and
// the research and revolution steps that the city turn triggers.
#pragma once

#include "log.h"

struct player;

// A notice as handed to the notice layer: one per receiver.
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

// To dest, or to every player when dest is null. Callers without a square
// pass (0, 0).
void player_notify_at(player *dest, int x, int y, int event, const char *format, ...)
    QEL_PRINTF(5, 6);
void player_notify(player *dest, const char *format, ...) QEL_PRINTF(2, 3);
// To every player with an embassy with pplayer, except the excluded one.
void embassy_holders_notify(player *pplayer, player *excluded, const char *format, ...)
    QEL_PRINTF(3, 4);

// 1 when the points completed the current research.
int player_research_add(player *pplayer, int points);
void player_research_done(player *pplayer);
void handle_player_revolution(player *pplayer);
