#include "gui_test_support.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "colors.h"
#include "graphics.h"
#include "gui_main.h"
#include "mem.h"
#include "test_process.h"
#include "tilespec.h"
#include "xvfb.h"

namespace {

xvfb_server server;

class xvfb_environment : public ::testing::Environment {
public:
  void SetUp() override
  {
    server = xvfb_start({"1024x768x24", "320x240x8"});
    setenv("DISPLAY", server.display.c_str(), 1);
  }
  void TearDown() override { xvfb_stop(server); }
};

void tileset_settings_for_tests()
{
  normal_tile_width = 30;
  normal_tile_height = 30;
  small_tile_width = 15;
  small_tile_height = 20;
  free(city_names_font);
  free(city_productions_font);
  city_names_font = QEL_STRDUP("10x20");
  city_productions_font = QEL_STRDUP("8x16");
  flags_are_transparent = 0;
}

void flag_set(XtPointer flag, XtIntervalId *)
{
  *static_cast<bool *>(flag) = true;
}

bool never()
{
  return false;
}

}  // namespace

const std::string &test_display()
{
  return server.display;
}

void x_session_open(const std::string &display_name)
{
  tileset_settings_for_tests();
  std::string name = display_name.empty() ? server.display : display_name;
  static char program[] = "qeltest";
  static char option[] = "-display";
  static std::string display_arg;
  display_arg = name;
  char *argv[] = {program, option, display_arg.data(), nullptr};
  toolkit_open(3, argv);
  color_system_setup();
  graphics_setup();
}

void x_session_close()
{
  // The connection stays open: the toolkit and its helpers keep caches per
  // screen that a closed and reopened display would make stale.
  XUnmapWindow(display, XtWindow(toplevel));
  app_context = nullptr;
  toplevel = nullptr;
  display = nullptr;
  colormap_is_private = 0;
}

void x_events_run(int milliseconds)
{
  x_events_run_until(never, milliseconds);
}

bool x_events_run_until(bool (*done)(), int milliseconds)
{
  bool timed_out = false;
  XtIntervalId timer = XtAppAddTimeOut(app_context, static_cast<unsigned long>(milliseconds),
                                       flag_set, &timed_out);
  while (!done() && !timed_out) {
    XtAppProcessEvent(app_context, XtIMAll);
  }
  if (!timed_out) {
    XtRemoveTimeOut(timer);
  }
  return done();
}

Dimension widget_width(Widget w)
{
  Dimension width = 0;
  XtVaGetValues(w, XtNwidth, &width, nullptr);
  return width;
}

Dimension widget_height(Widget w)
{
  Dimension height = 0;
  XtVaGetValues(w, XtNheight, &height, nullptr);
  return height;
}

unsigned long drawable_pixel(Drawable drawable, int x, int y)
{
  XImage *image = XGetImage(display, drawable, x, y, 1, 1, AllPlanes, ZPixmap);
  unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

std::string xpm_text(const std::vector<std::string> &rows, bool transparent)
{
  std::string text = "/* XPM */\nstatic char *picture[] = {\n\"" +
                     std::to_string(rows[0].size()) + " " + std::to_string(rows.size()) +
                     " 3 1\",\n\"r c #FF0000\",\n\"b c #0000FF\",\n\". c " +
                     (transparent ? "None" : "#FFFFFF") + "\",\n";
  for (const std::string &row : rows) {
    text += "\"" + row + "\",\n";
  }
  return text + "};\n";
}

std::string test_tileset_write(const test_tileset &set)
{
  std::string dir = temp_dir_make();
  mkdir((dir + "/qeltest").c_str(), 0700);
  std::string picture = set.intro_xpm.empty()
                            ? xpm_text(std::vector<std::string>(40, std::string(60, 'b')))
                            : set.intro_xpm;
  file_write_all(dir + "/qeltest/intro.xpm", picture);
  file_write_all(dir + "/qeltest/radar.xpm",
                 xpm_text(std::vector<std::string>(50, std::string(80, 'r'))));
  std::string width = std::to_string(set.tile_width);
  file_write_all(dir + "/qeltest.tilespec",
                 "[tilespec]\noptions = \"+tilespec2\"\nname = \"qeltest\"\n"
                 "normal_tile_width = " + width + "\nnormal_tile_height = " + width +
                 "\nsmall_tile_width = 15\nsmall_tile_height = 20\n"
                 "city_names_font = \"" + set.names_font + "\"\n"
                 "city_productions_font = \"8x16\"\nflags_are_transparent = 1\n"
                 "main_intro_file = \"qeltest/intro\"\nminimap_intro_file = \"qeltest/radar\"\n"
                 "files = \"qeltest/small.spec\"\n");
  file_write_all(dir + "/qeltest/small.spec",
                 "[spec]\noptions = \"+spec2\"\n[file]\ngfx = \"qeltest/radar\"\n"
                 "[grid_small]\nx_top_left = 0\ny_top_left = 0\ndx = 15\ndy = 20\n"
                 "tiles = { \"row\", \"column\", \"tag\"\n"
                 "  0, 0, \"citizen.scientist\"\n  0, 1, \"citizen.tax_collector\"\n"
                 "  0, 2, \"s.right_arrow\"\n}\n");
  return dir;
}

Window client_window_wait(Display *dpy, int seconds)
{
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    Window root_return;
    Window parent;
    Window *children = nullptr;
    unsigned count = 0;
    XQueryTree(dpy, DefaultRootWindow(dpy), &root_return, &parent, &children, &count);
    Window found = 0;
    for (unsigned i = 0; i < count && !found; i++) {
      XClassHint hint;
      if (XGetClassHint(dpy, children[i], &hint)) {
        if (std::string(hint.res_class) == "Marovan") {
          found = children[i];
        }
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
    }
    if (children) {
      XFree(children);
    }
    if (found) {
      return found;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

void client_window_close(Display *dpy, Window window)
{
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, window, False, NoEventMask, &event);
  XFlush(dpy);
}

int main(int argc, char **argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new xvfb_environment);
  return RUN_ALL_TESTS();
}
