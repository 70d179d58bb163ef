// The X start-up that the benchmarks of the real front end share.
#pragma once

// A private Xvfb of one screen ("WIDTHxHEIGHTxDEPTH", stopped at the
// exit) as the display, the bundled data, no options file, and the log
// discarded.
void bench_x_display_start(const char *screen);
// The tile set and the main window, on the display started above.
void bench_x_main_window_open();
// Both, once per process: for benchmarks that need nothing in between.
void bench_x_main_window_once(const char *screen);
