// What the X tests share: the private X server of the test program, an X
// session in the test's own process, a small tile set written for the
// tests, and looks at windows and pixels from outside.
#pragma once

// gtest comes before the X headers, whose macros (None, Bool) would clash
// with its names.
#include "test_fatal_capture.h"

#include <X11/Intrinsic.h>

#include <string>
#include <vector>

// The test program's X server: screen 0 of 24 bits, screen 1 of 8 bits
// (a colormap that can run out). Started before the
// first test, with DISPLAY pointing at screen 0.
const std::string &test_display();

// A session of the toolkit in this process on the display (default: the
// test server's screen 0), with the standard colours, fonts and graphics
// contexts; tile sizes of 30 x 30 and small icons of 15 x 20.
void x_session_open(const std::string &display_name = "");
void x_session_close();

class XSessionTest : public FatalCaptureTest {
protected:
  void SetUp() override
  {
    FatalCaptureTest::SetUp();
    x_session_open();
  }
  void TearDown() override
  {
    x_session_close();
    FatalCaptureTest::TearDown();
  }
};

// Runs the event loop for the time, or until the condition holds.
void x_events_run(int milliseconds);
bool x_events_run_until(bool (*done)(), int milliseconds);

Dimension widget_width(Widget w);
Dimension widget_height(Widget w);

// The pixel at (x, y) of a drawable of the session's display.
unsigned long drawable_pixel(Drawable drawable, int x, int y);

// An XPM picture; '.' in the rows is transparent when transparent is set.
std::string xpm_text(const std::vector<std::string> &rows, bool transparent = false);

struct test_tileset {
  int tile_width = 30;
  std::string names_font = "10x20";
  std::string intro_xpm;  // empty: a small valid picture
};
// Writes "qeltest.tilespec" with its two intro pictures into a new folder
// and returns the folder, to be used as the data path.
std::string test_tileset_write(const test_tileset &set);

// From a separate connection: the top-level window of class Marovan on
// the display, waited for; 0 when none shows in time.
Window client_window_wait(Display *dpy, int seconds);
// Sends the window manager's close message to the window.
void client_window_close(Display *dpy, Window window);
