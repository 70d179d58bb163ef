// The X start-up of qelclient for the benchmarks of the real front end: a
// private Xvfb (stopped when the program ends), the shipped data and tile
// set, no options file and no log output. Needs xvfb.cpp and QEL_DATA_DIR.
#pragma once

#include <cstdlib>
#include <string>

#include "gui_main.h"
#include "log.h"
#include "tilespec.h"
#include "xvfb.h"

inline void x_bench_log_discard(int, const char *)
{
}

// Once per program, on a screen of the size given ("1024x768x24").
inline void x_bench_main_window_start(const std::string &screen)
{
  static xvfb_server server;
  server = xvfb_start({screen});
  atexit([] { xvfb_stop(server); });
  setenv("DISPLAY", server.display.c_str(), 1);
  setenv("MAROVAN_PATH", QEL_DATA_DIR, 1);
  setenv("MAROVAN_OPT", "/nonexistent/qel-bench-options", 1);
  log_setup(nullptr, LOG_NORMAL, x_bench_log_discard);
  tileset_read_main_file(nullptr);
  static char program[] = "qelclient";
  char *argv[] = {program, nullptr};
  gui_main_setup(1, argv);
}
