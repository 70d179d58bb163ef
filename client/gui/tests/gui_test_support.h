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

// The whole X start-up of qelclient in this process (gui_main_setup) with
// the test tile set (or the one named, empty for the default), from client
// state 0, reading the options file named (none by default). The dialogs
// left up are destroyed afterwards and a connection left open is closed.
class MainWindowTest : public FatalCaptureTest {
protected:
  void SetUp() override;
  void TearDown() override;

  std::string tileset_name = "qeltest";
  std::string options_path;
};

// Runs the event loop until the client is in pre-game with its connect
// dialog up; false when that does not happen in time.
bool pre_game_reached();
// Pre-game reached, then its connect dialog destroyed and the main window
// sensitive, as for a game that the test builds itself.
bool connect_dialog_skipped();

// The text of an Athena text widget, and its last line.
std::string text_of(Widget w);
std::string last_line_of(Widget w);
// A key as the X server would deliver it to the widget's window.
void key_press(Widget w, unsigned long keysym);

// Runs xdotool with the arguments against the test display, to its end.
void xdotool_run(const std::vector<std::string> &args);
// The keyboard empties the text field that has it and types the text.
void xdotool_field_retype(const std::string &text);
// The pointer moved to the middle of the widget's window (or to the
// offset from its corner) and the button clicked there, with the modifier
// key ("shift", "ctrl") held when one is named.
void pointer_click(Widget w, int x = -1, int y = -1, int button = 1,
                   const std::string &modifier = "");

// The middle of a row of an Athena list of one column, clicked with the
// real pointer; the events that follow are handled.
void list_row_click(Widget list, int row);
// A row of a list selected as a click selects it, wherever the list is
// scrolled, and the list's callbacks called.
void list_row_choose(Widget list, int row);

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
// The data path of this process, built on its first use and kept: a folder
// with the default test tile set, then the shipped data. Returns the
// folder.
const std::string &test_data_path_set();

// The full path of an X tool run as a child (import, identify, xwininfo).
std::string tool_path(const std::string &name);
// Captures the window of the display into the PNG file, again until the
// picture holds at least min_colours colours or five seconds have gone by;
// returns the colours of the last capture.
int window_screenshot(const std::string &display_name, Window window, const std::string &path,
                      int min_colours);
// The path of a file in the folder of the test output, which is made.
std::string test_output_file(const std::string &name);

// From a separate connection: the main window of a qelclient (class
// Marovan) shown on the display, waited for; 0 when none shows in time.
Window client_window_wait(Display *dpy, int seconds);
// Sends the window manager's close message to the window.
void client_window_close(Display *dpy, Window window);

// From a separate connection: the window of the root whose title is the
// text, waited for; 0 when none shows in time.
Window titled_window_wait(Display *dpy, const std::string &title, int seconds);
// Whether a window of the root has the title now.
bool titled_window_present(Display *dpy, const std::string &title);
// The window reached from the parent through the child indices, each in
// the order the widgets were made; 0 when a step is missing.
Window child_window(Display *dpy, Window parent, const std::vector<int> &path);
// The xdotool words that move the pointer to the middle of the window;
// none when the window is gone.
std::vector<std::string> pointer_to_window(Display *dpy, Window window);
// xdotool moves the pointer to the middle of the window and clicks.
void window_click(Display *dpy, Window window);
