// One line appended to the output window of the real X main window, on a
// private Xvfb, after 100, 1,000 and 10,000 lines: the cost must not grow
// with what the window already holds. Each append waits for the X server
// to have drawn it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "chatline.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "log.h"
#include "qelclient.h"
#include "tilespec.h"
#include "xvfb.h"

namespace {

xvfb_server server;

void log_discard(int, const char *)
{
}

void xvfb_end()
{
  xvfb_stop(server);
}

void main_window_once()
{
  static bool ready = [] {
    server = xvfb_start({"1024x768x24"});
    atexit(xvfb_end);
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("MAROVAN_PATH", QEL_DATA_DIR, 1);
    setenv("MAROVAN_OPT", "/nonexistent/qel-bench-options", 1);
    log_setup(nullptr, LOG_NORMAL, log_discard);
    tileset_read_main_file(nullptr);
    static char program[] = "qelclient";
    char *argv[] = {program, nullptr};
    gui_main_setup(1, argv);
    return true;
  }();
  (void)ready;
}

const char *const notice =
    "Game: You found 25 gold in the ruins of an ancient city near Tarnholm, and the people "
    "there join your empire.";

void BM_OutputWindowAppend(benchmark::State &state)
{
  main_window_once();
  output_window_clear();
  for (int i = 0; i < state.range(0); i++) {
    output_window_append(notice);
  }
  XSync(display, False);
  for (auto _ : state) {
    output_window_append(notice);
    XSync(display, False);
  }
}
BENCHMARK(BM_OutputWindowAppend)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
