/*
 * Starts a private X server and points the process's environment at it, then opens the client's
 * main window there. The display has to come first, because X programs find their server through
 * DISPLAY.
 */
#include "bench_x.h"

#include <cstdlib>

#include "gui_main.h"
#include "log.h"
#include "tilespec.h"
#include "xvfb.h"

namespace {

// Kept at file scope because an atexit handler takes no argument.
xvfb_server server;

void log_discard(int, const char *)
{
}

void xvfb_end()
{
  xvfb_stop(server);
}

}  // namespace

void bench_x_display_start(const char *screen)
{
  server = xvfb_start({screen});
  atexit(xvfb_end);
  setenv("DISPLAY", server.display.c_str(), 1);
  setenv("MAROVAN_PATH", QEL_DATA_DIR, 1);
  setenv("MAROVAN_OPT", "/nonexistent/qel-bench-options", 1);
  log_setup(nullptr, LOG_NORMAL, log_discard);
}

void bench_x_main_window_open()
{
  tileset_read_main_file(nullptr);
  static char program[] = "qelclient";
  char *argv[] = {program, nullptr};
  gui_main_setup(1, argv);
}

void bench_x_main_window_once(const char *screen)
{
  static bool ready = [screen] {
    bench_x_display_start(screen);
    bench_x_main_window_open();
    return true;
  }();
  (void)ready;
}
