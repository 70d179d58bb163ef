// The whole X client, on a private Xvfb with the shipped tile set and the
// animations off, replaying the recorded game of bench_client_game: after
// each turn's packets it waits until the X server has drawn everything
// asked of it. Prints the time per turn and per packet around turns 50,
// 150 and 300.
#include <X11/Intrinsic.h>

#include <cstdio>
#include <cstdlib>

#include "bench_x.h"
#include "capability.h"
#include "client_game_stream.h"
#include "climisc.h"
#include "game.h"
#include "gui_main.h"
#include "options.h"
#include "qelclient.h"
#include "rand.h"

namespace {

// Every request drawn and every event that came of it handled.
void x_settle()
{
  XSync(display, False);
  while (XtAppPending(app_context) & (XtIMXEvent | XtIMAlternateInput)) {
    XtAppProcessEvent(app_context, XtIMXEvent | XtIMAlternateInput);
  }
}

}  // namespace

int main()
{
  capability_setup();
  const client_game_recording &recording = client_game_recording_get();
  bench_x_display_start("1280x1024x24");
  message_where_init();
  game_set_defaults();
  // The client's start-up seeds the generator; the dialogs draw from it.
  rand_seed(1);
  bench_x_main_window_open();
  do_combat_animation = 0;
  smooth_move_units = 0;
  // Each pass from the connect dialog of pre-game, as after a connection.
  auto reset = [] {
    if (client_state_get() != CLIENT_BOOT_STATE) {
      client_game_drop_all();
      game_set_defaults();
      client_state_set(CLIENT_PRE_GAME_STATE);
    }
    while (client_state_get() != CLIENT_PRE_GAME_STATE
           || !XtNameToWidget(toplevel, "connectdialog")) {
      XtAppProcessEvent(app_context, XtIMAll);
    }
    XtDestroyWidget(XtNameToWidget(toplevel, "connectdialog"));
    XtSetSensitive(toplevel, True);
  };
  client_game_replay(recording, "X client under Xvfb", 3, reset, x_settle);
  return 0;
}
