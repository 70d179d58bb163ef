// The real X main window of qelclient in the benchmark's process, on a
// private Xvfb of the given geometry that ends with the process: the
// shipped data, no options file and a silent log.
#pragma once

#include <cstdlib>

#include "gui_main.h"
#include "log.h"
#include "tilespec.h"
#include "xvfb.h"

inline void x_main_window_start(const char *geometry)
{
  static xvfb_server server;
  static bool ready = [geometry] {
    server = xvfb_start({geometry});
    atexit([] { xvfb_stop(server); });
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("MAROVAN_PATH", QEL_DATA_DIR, 1);
    setenv("MAROVAN_OPT", "/nonexistent/qel-bench-options", 1);
    log_setup(nullptr, LOG_NORMAL, [](int, const char *) {});
    tileset_read_main_file(nullptr);
    static char program[] = "qelclient";
    char *argv[] = {program, nullptr};
    gui_main_setup(1, argv);
    return true;
  }();
  (void)ready;
}
