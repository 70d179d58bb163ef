// The client core without a display (the recording stand-in of the tests
// for the interface) replaying a whole recorded game of the real server:
// 300 turns on a 200 x 100 map with 29 computer players. Prints the time
// per turn and per packet around turns 50, 150 and 300; the cost of a
// packet must not grow with the length of the game.
#include <cstdio>

#include "capability.h"
#include "client_game_stream.h"
#include "climisc.h"
#include "game.h"
#include "gui_recorder.h"
#include "log.h"
#include "options.h"
#include "qelclient.h"

namespace {

void log_discard(int, const char *) {}

}  // namespace

int main()
{
  capability_setup();
  const client_game_recording &recording = client_game_recording_get();
  log_setup(nullptr, LOG_NORMAL, log_discard);
  message_where_init();
  auto reset = [] {
    client_game_drop_all();
    game_set_defaults();
    client_state_set(CLIENT_PRE_GAME_STATE);
  };
  // What the stand-in writes down is dropped turn by turn.
  client_game_replay(recording, "client without a display", 5, reset, [] { gui_calls_clear(); });
  return 0;
}
