#include "plrhand.h"

#include <cstdarg>

#include "game.h"
#include "player.h"
#include "rand.h"
#include "support.h"

namespace {

constexpr int MAX_LEN_NOTICE = 1536;

notice_recorder_fn notice_recorder;

// Placeholder until notices are sent to the players' connections: each
// notice is handed to the recorder.
void notice_deliver(const player *receiver, int x, int y, int event, const char *text)
{
  if (notice_recorder) {
    notice_record notice = {receiver->player_no, x, y, event, text};
    notice_recorder(&notice);
  }
}

void notice_to(player *dest, int x, int y, int event, const char *text)
{
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if (!dest || dest == pplayer) {
      notice_deliver(pplayer, x, y, event, text);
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
  char text[MAX_LEN_NOTICE];
  va_list args;
  va_start(args, format);
  safe_vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  notice_to(dest, x, y, event, text);
}

void player_notify(player *dest, const char *format, ...)
{
  char text[MAX_LEN_NOTICE];
  va_list args;
  va_start(args, format);
  safe_vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  notice_to(dest, -1, -1, -1, text);
}

void embassy_holders_notify(player *pplayer, player *excluded, const char *format, ...)
{
  char text[MAX_LEN_NOTICE];
  va_list args;
  va_start(args, format);
  safe_vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  for (int i = 0; i < game.nplayers; i++) {
    player *other = &game.players[i];
    if (other != excluded && player_embassy_with(other, pplayer)) {
      notice_deliver(other, -1, -1, -1, text);
    }
  }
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
