/*
 * Gives the X tests a private server, toolkit sessions inside the test process, and ways to drive
 * and inspect widgets and windows. The environment registered in main starts the server before the
 * first test, and later sessions find it through DISPLAY or test_display. Opening a session fills
 * the globals toplevel, display and app_context, which many helpers rely on until x_session_close
 * clears them. Input is either dispatched in process or sent by an xdotool child, whose events
 * reach the widgets only when the event loop runs again. The window searches take a Display of
 * their own and poll the root's children.
 */
#include "gui_test_support.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include <X11/Xaw/AsciiText.h>
#include <X11/Xaw/List.h>

#include "clinet.h"
#include "colors.h"
#include "game.h"
#include "graphics.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "mem.h"
#include "options.h"
#include "player.h"
#include "qelclient.h"
#include "test_process.h"
#include "test_world.h"
#include "tilespec.h"
#include "xvfb.h"

namespace {

xvfb_server server;

class xvfb_environment : public ::testing::Environment {
public:
  void SetUp() override
  {
    server = xvfb_start({"1024x768x24", "320x240x8"});
    // The last argument overwrites a DISPLAY inherited from the desktop, so children and toolkit
    // calls without an explicit display reach the private server.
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
  // The globals own heap copies of the font names, so the old ones are freed and the new ones
  // duplicated; a plain literal here would be freed by the next session.
  free(city_names_font);
  free(city_productions_font);
  city_names_font = QEL_STRDUP("10x20");
  city_productions_font = QEL_STRDUP("8x16");
  flags_are_transparent = 0;
}

// The closure is the address of a local in x_events_run_until, so the timer must not outlive that
// call.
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
  // Static storage keeps the strings valid after this function returns; only the argv array itself
  // is local.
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
  if (XtIsRealized(toplevel)) {
    XUnmapWindow(display, XtWindow(toplevel));
    // Nothing flushes this connection again.
    XSync(display, False);
  }
  // Only the references are dropped; the widgets of the session are not destroyed here. The next
  // session fills the globals again.
  app_context = nullptr;
  toplevel = nullptr;
  display = nullptr;
  colormap_is_private = 0;
}

void x_events_run(int milliseconds)
{
  x_events_run_until(never, milliseconds);
}

// The condition is tested before each event, so one that already holds returns without handling
// anything. XtAppProcessEvent blocks while nothing is pending; the timer makes sure that it wakes
// by the deadline, and its callback ends the loop.
bool x_events_run_until(bool (*done)(), int milliseconds)
{
  bool timed_out = false;
  XtIntervalId timer = XtAppAddTimeOut(app_context, static_cast<unsigned long>(milliseconds),
                                       flag_set, &timed_out);
  while (!done() && !timed_out) {
    XtAppProcessEvent(app_context, XtIMAll);
  }
  // A timer that has fired is already gone; one still pending would later write into the dead
  // local.
  if (!timed_out) {
    XtRemoveTimeOut(timer);
  }
  // Asked once more, so a condition that came true just as the time ran out still counts as
  // success.
  return done();
}

namespace {

// The option values as the program starts; a test that reads an options
// file (or toggles a view) must not hand them on to the next test.
std::vector<int> options_at_start;

// Pointers to the live option variables, the client options first and then the views, each table
// ending at an entry without a name. The fixed order lets TearDown match entry i with
// options_at_start[i].
std::vector<int *> option_values()
{
  std::vector<int *> values;
  for (const client_option *o = client_option_table; o->name; o++) {
    values.push_back(o->value);
  }
  for (const view_option *o = view_option_table; o->name; o++) {
    values.push_back(o->value);
  }
  return values;
}

// The player slots as a fresh program has them: a game run earlier in the
// process leaves names, rates and research points in them.
void player_slots_reset()
{
  for (player &slot : game.players) {
    slot.research = player_research{};
    player_set_defaults(&slot);
  }
}

}  // namespace

void MainWindowTest::SetUp()
{
  // The snapshot is taken once per process, before the first start-up can read an options file;
  // later tests find it filled and keep it.
  if (options_at_start.empty()) {
    for (int *value : option_values()) {
      options_at_start.push_back(*value);
    }
  }
  FatalCaptureTest::SetUp();
  const std::string &data = test_data_path_set();
  // Without a named file the path leads to one that test_tileset_write does not create, so the
  // options of whoever runs the tests stay out. The joined string is a temporary that lives until
  // setenv has copied it.
  setenv("MAROVAN_OPT", options_path.empty() ? (data + "/no-options").c_str()
                                             : options_path.c_str(), 1);
  tileset_setting = tileset_name.empty() ? nullptr : tileset_name.c_str();
  world_reset();
  player_slots_reset();
  client_state_set(CLIENT_BOOT_STATE);
  // The client start-up reads the top-level file before the X start-up.
  tileset_read_main_file(tileset_setting);
  static char program[] = "qelclient";
  char *argv[] = {program, nullptr};
  gui_main_setup(1, argv);
}

void MainWindowTest::TearDown()
{
  // The help browser through its own close: it keeps pointers to its
  // widgets that a plain destroy would leave dangling for the next test.
  help_dialog_close();
  // A test may have closed any of these itself; the lookup then gives null and there is nothing to
  // destroy.
  for (const char *dialog : {"connectdialog", "metadialog", "racespopup"}) {
    Widget shell = XtNameToWidget(toplevel, dialog);
    if (shell) {
      XtDestroyWidget(shell);
    }
  }
  if (server_connection.sock >= 0) {
    close(server_connection.sock);
    server_connection.sock = -1;
  }
  net_input_unregister();
  client_state_set(CLIENT_BOOT_STATE);
  game.own_player = nullptr;
  world_reset();
  player_slots_reset();
  std::vector<int *> values = option_values();
  for (size_t i = 0; i < values.size(); i++) {
    *values[i] = options_at_start[i];
  }
  // Goes before x_session_close, while the display global is still set.
  tileset_free_all();
  x_session_close();
  FatalCaptureTest::TearDown();
}

// Both parts are needed, as the state and the dialog need not appear in the same step. The lambda
// captures nothing because x_events_run_until takes a plain function pointer.
bool pre_game_reached()
{
  return x_events_run_until(
      [] {
        return client_state_get() == CLIENT_PRE_GAME_STATE
               && XtNameToWidget(toplevel, "connectdialog") != nullptr;
      },
      10000);
}

bool connect_dialog_skipped()
{
  if (!pre_game_reached()) {
    return false;
  }
  // The lookup cannot give null here: pre_game_reached succeeds only with the dialog present, and
  // no event is handled in between.
  XtDestroyWidget(XtNameToWidget(toplevel, "connectdialog"));
  XtSetSensitive(toplevel, True);
  return true;
}

std::string text_of(Widget w)
{
  // The string belongs to the widget, so it is copied and not freed; null becomes an empty text.
  const char *text = nullptr;
  XtVaGetValues(w, XtNstring, &text, nullptr);
  return text ? text : "";
}

std::string last_line_of(Widget w)
{
  std::string text = text_of(w);
  // "one\ntwo" gives "two", a text without a newline comes back whole, and one that ends in a
  // newline gives an empty line.
  size_t newline = text.rfind('\n');
  return newline == std::string::npos ? text : text.substr(newline + 1);
}

// The event is built and dispatched here without passing through the server, so its handlers have
// run on return. The modifier state stays 0: a keysym that needs shift arrives as the plain key,
// 'A' as 'a'. The widget must be realized to have a window.
void key_press(Widget w, unsigned long keysym)
{
  XKeyEvent event = {};
  event.type = KeyPress;
  event.display = XtDisplay(w);
  event.window = XtWindow(w);
  event.root = RootWindowOfScreen(XtScreen(w));
  event.time = CurrentTime;
  event.same_screen = True;
  event.keycode = XKeysymToKeycode(XtDisplay(w), static_cast<KeySym>(keysym));
  XtDispatchEvent(reinterpret_cast<XEvent *>(&event));
  event.type = KeyRelease;
  XtDispatchEvent(reinterpret_cast<XEvent *>(&event));
}

void xdotool_run(const std::vector<std::string> &args)
{
  std::vector<std::string> argv = {tool_path("xdotool")};
  argv.insert(argv.end(), args.begin(), args.end());
  process_result r = process_run(argv, "", 30.0, {"DISPLAY=" + test_display()});
  EXPECT_EQ(r.exit_status, 0) << r.err;
}

// One xdotool run does both parts, so the typing cannot overtake the deletions. At most 40
// characters go: a text of 45 would keep its first five.
void xdotool_field_retype(const std::string &text)
{
  // Backspaces from the end of the line: the text widget's kill (ctrl+k)
  // keeps a record of the killed text that the toolkit never frees.
  xdotool_run({"key", "ctrl+e", "key", "--repeat", "40", "--delay", "0", "BackSpace", "type",
               text});
}

void pointer_click(Widget w, int x, int y, int button, const std::string &modifier)
{
  // What this process asked for must be on the screen first.
  XSync(XtDisplay(w), False);
  // Handles what the sync brought in, so that the position is read after pending moves and
  // resizes.
  x_events_run(50);
  Position root_x = 0;
  Position root_y = 0;
  // A negative offset means the middle on that axis alone: x = -1 in a widget 100 wide gives 50,
  // whatever y is.
  XtTranslateCoords(w, static_cast<Position>(x < 0 ? widget_width(w) / 2 : x),
                    static_cast<Position>(y < 0 ? widget_height(w) / 2 : y), &root_x, &root_y);
  std::vector<std::string> args = {"mousemove", std::to_string(root_x), std::to_string(root_y)};
  if (!modifier.empty()) {
    args.insert(args.end(), {"keydown", modifier});
  }
  args.insert(args.end(), {"click", std::to_string(button)});
  // Released in the same run that pressed it; a modifier left down would affect the clicks and
  // keys that follow.
  if (!modifier.empty()) {
    args.insert(args.end(), {"keyup", modifier});
  }
  xdotool_run(args);
}

// The variable has to be a Dimension, because XtVaGetValues writes exactly the size of the
// resource through the pointer.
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

// Fetches an image of one pixel, hence the read at (0, 0). The point must lie inside the drawable,
// or XGetImage fails. The result is a raw pixel value of the drawable's depth, not an RGB triple.
unsigned long drawable_pixel(Drawable drawable, int x, int y)
{
  XImage *image = XGetImage(display, drawable, x, y, 1, 1, AllPlanes, ZPixmap);
  unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

std::string xpm_text(const std::vector<std::string> &rows, bool transparent)
{
  // The first string holds width, height, three colours and one character per pixel: the rows
  // "rb." and "bbb" give "3 2 3 1". The width comes from the first row, so there must be one, and
  // the others must be as long.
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
  // One setting serves both directions, so the normal tiles are square.
  std::string width = std::to_string(set.tile_width);
  file_write_all(dir + "/qeltest.tilespec",
                 "[tilespec]\noptions = \"+tilespec2\"\nname = \"qeltest\"\n"
                 "normal_tile_width = " + width + "\nnormal_tile_height = " + width +
                 "\nsmall_tile_width = 15\nsmall_tile_height = 20\n"
                 "city_names_font = \"" + set.names_font + "\"\n"
                 "city_productions_font = \"8x16\"\nflags_are_transparent = 1\n"
                 "main_intro_file = \"qeltest/intro\"\nminimap_intro_file = \"qeltest/radar\"\n"
                 "files = \"qeltest/small.spec\"\n");
  // Three icons of 15 x 20 in one row use the left 45 x 20 pixels of the 80 x 50 radar picture, so
  // they fit without a picture of their own.
  file_write_all(dir + "/qeltest/small.spec",
                 "[spec]\noptions = \"+spec2\"\n[file]\ngfx = \"qeltest/radar\"\n"
                 "[grid_small]\nx_top_left = 0\ny_top_left = 0\ndx = 15\ndy = 20\n"
                 "tiles = { \"row\", \"column\", \"tag\"\n"
                 "  0, 0, \"citizen.scientist\"\n  0, 1, \"citizen.tax_collector\"\n"
                 "  0, 2, \"s.right_arrow\"\n}\n");
  return dir;
}

const std::string &test_data_path_set()
{
  // The initializer runs once, so later calls return the folder without setting the variable
  // again; a test that changes MAROVAN_PATH has to restore it itself.
  static const std::string dir = [] {
    std::string written = test_tileset_write({});
    setenv("MAROVAN_PATH", (written + ":" + QEL_DATA_DIR).c_str(), 1);
    return written;
  }();
  return dir;
}

// The first executable match in PATH order wins, as in a shell. If none is found the bare name
// comes back, and the failure shows when the tool is run.
std::string tool_path(const std::string &name)
{
  std::istringstream path(getenv("PATH") ? getenv("PATH") : "/usr/bin");
  std::string dir;
  while (std::getline(path, dir, ':')) {
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return name;
}

int window_screenshot(const std::string &display_name, Window window, const std::string &path,
                      int min_colours)
{
  char id[32];
  snprintf(id, sizeof(id), "0x%lx", window);
  std::vector<std::string> env = {"DISPLAY=" + display_name};
  int colours = 0;
  // Fifty rounds with a sleep of 0.1 s make the five seconds, the tools' own time coming on top.
  // With min_colours of 0 or less no capture is made and 0 is returned.
  for (int attempt = 0; attempt < 50 && colours < min_colours; attempt++) {
    usleep(100000);
    process_result capture = process_run({tool_path("import"), "-window", id, path}, "", 30.0, env);
    EXPECT_EQ(capture.exit_status, 0) << capture.err;
    process_result count = process_run({tool_path("identify"), "-format", "%k", path}, "", 30.0);
    // The leading "0" turns empty output into 0 where std::stoi would throw; "12" becomes "012",
    // still read as decimal 12.
    colours = std::stoi("0" + count.out);
  }
  return colours;
}

std::string test_output_file(const std::string &name)
{
  std::filesystem::create_directories(QEL_TEST_OUTPUT_DIR);
  return std::string(QEL_TEST_OUTPUT_DIR) + "/" + name;
}

Window client_window_wait(Display *dpy, int seconds)
{
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    Window root_return;
    Window parent;
    Window *children = nullptr;
    unsigned count = 0;
    // Only direct children of the root are listed, so this relies on no window manager putting the
    // client inside a frame.
    XQueryTree(dpy, DefaultRootWindow(dpy), &root_return, &parent, &children, &count);
    Window found = 0;
    for (unsigned i = 0; i < count && !found; i++) {
      XClassHint hint;
      // Windows of this process's earlier sessions stay, unmapped.
      XWindowAttributes attributes;
      bool viewable = XGetWindowAttributes(dpy, children[i], &attributes)
                      && attributes.map_state == IsViewable;
      if (viewable && XGetClassHint(dpy, children[i], &hint)) {
        if (std::string(hint.res_class) == "Marovan"
            && std::string(hint.res_name) == "qelclient") {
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
  // The message only asks: the window stays until its client acts on it. With an empty event mask
  // the server delivers it to the client that created the window.
  event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, window, False, NoEventMask, &event);
  // The caller may make no further request on this connection, so the message is pushed out now.
  XFlush(dpy);
}

namespace {

// A single pass without waiting, from the bottom of the stack upwards, so the lowest of several
// windows with the same title is found. The title must match exactly, and unmapped or unnamed
// windows do not count.
Window titled_window_find(Display *dpy, const std::string &title)
{
  Window root_return;
  Window parent;
  Window *children = nullptr;
  unsigned count = 0;
  XQueryTree(dpy, DefaultRootWindow(dpy), &root_return, &parent, &children, &count);
  Window found = 0;
  for (unsigned i = 0; i < count && !found; i++) {
    char *name = nullptr;
    if (XFetchName(dpy, children[i], &name) && name) {
      XWindowAttributes attributes;
      bool mapped = XGetWindowAttributes(dpy, children[i], &attributes)
                    && attributes.map_state == IsViewable;
      if (mapped && title == name) {
        found = children[i];
      }
      XFree(name);
    }
  }
  if (children) {
    XFree(children);
  }
  return found;
}

}  // namespace

Window titled_window_wait(Display *dpy, const std::string &title, int seconds)
{
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    Window found = titled_window_find(dpy, title);
    if (found) {
      return found;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

bool titled_window_present(Display *dpy, const std::string &title)
{
  return titled_window_find(dpy, title) != 0;
}

// With three children, index 0 is children[2] and index 2 is children[0]; an index outside the
// range gives 0. An empty path returns the parent itself.
Window child_window(Display *dpy, Window parent, const std::vector<int> &path)
{
  Window current = parent;
  for (int index : path) {
    Window root_return;
    Window up;
    Window *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, current, &root_return, &up, &children, &count)) {
      return 0;
    }
    // Bottom to top; the toolkit makes the windows of a form's children
    // last child first, so the first child is on top.
    current = index >= 0 && static_cast<unsigned>(index) < count ? children[count - 1 - index]
                                                                 : 0;
    if (children) {
      XFree(children);
    }
    if (!current) {
      return 0;
    }
  }
  return current;
}

std::vector<std::string> pointer_to_window(Display *dpy, Window window)
{
  XWindowAttributes attributes;
  if (!window || !XGetWindowAttributes(dpy, window, &attributes)) {
    return {};
  }
  int x = 0;
  int y = 0;
  Window child;
  // Translating to root coordinates works at any nesting depth: the middle of a 200 x 100 window
  // at (30, 40) on the root is (130, 90).
  XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), attributes.width / 2,
                        attributes.height / 2, &x, &y, &child);
  return {"mousemove", std::to_string(x), std::to_string(y)};
}

void window_click(Display *dpy, Window window)
{
  std::vector<std::string> args = pointer_to_window(dpy, window);
  // A failed assertion leaves only this function, so nothing is clicked but the caller carries on.
  ASSERT_FALSE(args.empty()) << "no window to click";
  args.insert(args.end(), {"click", "1"});
  xdotool_run(args);
}

// The environment is made with a plain new because googletest takes ownership of it; its SetUp
// runs inside RUN_ALL_TESTS.
int main(int argc, char **argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new xvfb_environment);
  return RUN_ALL_TESTS();
}

void list_row_choose(Widget list, int row)
{
  XawListHighlight(list, row);
  // The toolkit allocates the answer anew for every call.
  XawListReturnStruct *current = XawListShowCurrent(list);
  // The callbacks run before this returns and get the same kind of record as from a real click, so
  // it can be freed right after.
  XtCallCallbacks(list, XtNcallback, current);
  XtFree(reinterpret_cast<char *>(current));
}

void list_row_click(Widget list, int row)
{
  Dimension height = 0;
  Dimension internal = 0;
  int rows = 0;
  XtVaGetValues(list, XtNheight, &height, XtNinternalHeight, &internal, XtNnumberStrings, &rows,
                nullptr);
  // The rows share the height left between the two margins: height 104, margin 2 and five rows
  // give 20 each, and row 2 is clicked at y = 2 + 40 + 10 = 52. An empty list avoids the division
  // by zero.
  int row_height = rows > 0 ? (height - 2 * internal) / rows : 0;
  pointer_click(list, 20, internal + row * row_height + row_height / 2);
  x_events_run(50);
}
