// The whole X client, on a private Xvfb with the shipped tile set and the
// animations off, replaying the recorded game of bench_client_game: after
// each turn's packets it waits until the X server has drawn everything
// asked of it. Prints the time per turn and per packet around turns 50,
// 150 and 300.
#include <X11/Intrinsic.h>

#include <cstdio>
#include <cstdlib>

#include "capability.h"
#include "client_game_stream.h"
#include "climisc.h"
#include "game.h"
#include "gui_main.h"
#include "log.h"
#include "options.h"
#include "qelclient.h"
#include "rand.h"
#include "tilespec.h"
#include "xvfb.h"

namespace {

xvfb_server server;

void log_discard(int, const char *) {}

void xvfb_end()
{
  xvfb_stop(server);
}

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
  server = xvfb_start({"1280x1024x24"});
  atexit(xvfb_end);
  setenv("DISPLAY", server.display.c_str(), 1);
  setenv("MAROVAN_PATH", QEL_DATA_DIR, 1);
  setenv("MAROVAN_OPT", "/nonexistent/qel-bench-options", 1);
  log_setup(nullptr, LOG_NORMAL, log_discard);
  message_where_init();
  game_set_defaults();
  // The client's start-up seeds the generator; the dialogs draw from it.
  rand_seed(1);
  tileset_read_main_file(nullptr);
  static char program[] = "qelclient";
  char *argv[] = {program, nullptr};
  gui_main_setup(1, argv);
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
