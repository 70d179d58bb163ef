// One line appended to the output window of the real X main window, on a
// private Xvfb, after 100, 1,000 and 10,000 lines: the cost must not grow
// with what the window already holds. Each append waits for the X server
// to have drawn it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_x.h"
#include "chatline.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "qelclient.h"

namespace {

const char *const notice =
    "Game: You found 25 gold in the ruins of an ancient city near Tarnholm, and the people "
    "there join your empire.";

void BM_OutputWindowAppend(benchmark::State &state)
{
  bench_x_main_window_once("1024x768x24");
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
