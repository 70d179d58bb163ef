// A whole game as players and an operator see it: two qelclient windows
// under the test program's X server, driven by xdotool, and computer
// players, on the real qelserver with the default data and its console on
// a pipe. The game is saved and resumed, one client is killed mid-turn and
// comes back, a stranger's connection breaks the packet limit, and the
// game runs to its end year, its final report and the quit.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui_test_support.h"
#include "registry.h"
#include "server_process.h"
#include "test_process.h"
#include "test_socket.h"

namespace {

const std::string connect_title = "Connect to Marovan Server";
const std::string nation_title = "What Nation Will You Be?";
const std::string turn_end_line = "End/start-turn server/ai activities";

// Windows of the main window, as child indices in the order the widgets
// are made: the main form, then its forms.
const std::vector<int> map_canvas_path = {0, 1, 1, 1};
const std::vector<int> info_path = {0, 1, 0, 1};
const std::vector<int> turn_done_path = {0, 1, 0, 17};
const std::vector<int> output_path = {0, 2, 0};
// Of the connect dialog's form.
enum { NAME_FIELD = 2, HOST_FIELD = 4, PORT_FIELD = 6, CONNECT_BUTTON = 7 };

std::string window_name(Display *dpy, Window w)
{
  char *name = nullptr;
  std::string text;
  if (XFetchName(dpy, w, &name) && name) {
    text = name;
    XFree(name);
  }
  return text;
}

bool window_viewable(Display *dpy, Window w)
{
  XWindowAttributes attributes;
  return XGetWindowAttributes(dpy, w, &attributes) && attributes.map_state == IsViewable;
}

std::vector<Window> root_children(Display *dpy)
{
  Window root_return;
  Window parent;
  Window *children = nullptr;
  unsigned count = 0;
  XQueryTree(dpy, DefaultRootWindow(dpy), &root_return, &parent, &children, &count);
  std::vector<Window> list(children, children + count);
  if (children) {
    XFree(children);
  }
  return list;
}

bool is_client_main_window(Display *dpy, Window w)
{
  XClassHint hint;
  if (!window_viewable(dpy, w) || !XGetClassHint(dpy, w, &hint)) {
    return false;
  }
  bool main = std::string(hint.res_class) == "Marovan" && std::string(hint.res_name) == "qelclient";
  XFree(hint.res_name);
  XFree(hint.res_class);
  return main;
}

// Waits for the condition, checked every 50 ms.
template <typename Check> bool wait_for(Check check, double seconds)
{
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!check()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::string image_signature(const std::string &path)
{
  return process_run({tool_path("identify"), "-format", "%#", path}, "", 30.0).out;
}

// Windows of the clients go while the test looks at them.
int x_error_ignore(Display *, XErrorEvent *)
{
  return 0;
}

size_t count_of(const std::string &text, const std::string &needle)
{
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    count++;
  }
  return count;
}

// Lines that begin with the level 0 ("0: "), less those that say a
// connection was lost.
std::vector<std::string> level_zero_lines(const std::string &log)
{
  std::vector<std::string> found;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("0: ", 0) == 0 && line.find("Lost connection") == std::string::npos
        && line.find("lost connection") == std::string::npos) {
      found.push_back(line);
    }
  }
  return found;
}

// One player at a qelclient window.
struct x_player {
  std::string name;
  std::string leader;
  int nation_toggle;
  std::string city;
  std::string options;
  process_handle child = {};
  Window main = 0;
  bool running = false;
};

// A saved game read back: each human's cities and units by name.
struct saved_player {
  std::string username;
  std::vector<std::string> cities;
  std::vector<int> city_sizes;
  std::vector<std::pair<int, int>> unit_squares;
  std::vector<std::pair<int, int>> city_squares;
  bool ai = false;
};

class GameAtXClients : public ::testing::Test {
protected:
  void SetUp() override
  {
    dpy = XOpenDisplay(test_display().c_str());
    ASSERT_NE(dpy, nullptr);
    XSetErrorHandler(x_error_ignore);
    dir = temp_dir_make();
    for (x_player *p : {&ann, &bob}) {
      p->options = dir + "/" + p->name + ".options";
      file_write_all(p->options, "");
    }
  }
  void TearDown() override
  {
    for (x_player *p : {&ann, &bob}) {
      if (p->running) {
        kill(p->child.pid, SIGKILL);
        process_finish(p->child);
      }
    }
    if (server_running) {
      kill(server.child.pid, SIGKILL);
      process_finish(server.child);
    }
    if (dpy) {
      XCloseDisplay(dpy);
    }
  }

  // The server in the test's folder, where its saves land, on the port.
  void server_start_on(const std::string &arguments)
  {
    // The first start takes a free port; a restart takes the same one,
    // which the clients know.
    for (int attempt = 0; attempt < 5; attempt++) {
      int chosen = port ? port : loopback_free_port();
      std::string command = "cd '" + dir + "' && exec '" + server_path + "' --debug 2 --port " +
                            std::to_string(chosen) + " " + arguments;
      server = {process_start({"/bin/sh", "-c", command},
                              {std::string("MAROVAN_PATH=") + QEL_DATA_DIR}),
                chosen};
      server_running = true;
      if (process_wait_output(server.child, server_intro, 30.0)) {
        port = chosen;
        return;
      }
      process_finish(server.child);
      server_running = false;
      // The port the clients know may still be held for a moment.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    FAIL() << "the server did not start: " << server.child.out;
  }

  void console(const std::string &line) { process_send(server.child, line + "\n"); }

  // The operator's quit: status 0, and no level-0 line in the log but
  // the lost connections.
  void server_quit()
  {
    console("quit");
    process_result ended = process_finish(server.child, 30.0);
    server_running = false;
    EXPECT_EQ(ended.exit_status, 0);
    EXPECT_EQ(level_zero_lines(ended.out + ended.err), std::vector<std::string>{});
  }
  bool server_says(const std::string &text, double seconds = 30.0)
  {
    return process_wait_output(server.child, text, seconds);
  }

  // The client starts; its main window is the one that was not there.
  void client_start(x_player &p)
  {
    std::set<Window> known;
    for (Window w : root_children(dpy)) {
      if (is_client_main_window(dpy, w)) {
        known.insert(w);
      }
    }
    p.child = process_start({QELCLIENT_PATH},
                            {"MAROVAN_PATH=" QEL_DATA_DIR, "MAROVAN_OPT=" + p.options});
    p.running = true;
    bool found = wait_for(
        [&] {
          for (Window w : root_children(dpy)) {
            if (is_client_main_window(dpy, w) && !known.count(w)) {
              p.main = w;
              return true;
            }
          }
          return false;
        },
        30.0);
    ASSERT_TRUE(found) << p.name;
  }

  // A dialog of the player's client: its title, and transient for the
  // player's main window.
  Window dialog_find(const x_player &p, const std::string &title)
  {
    for (Window w : root_children(dpy)) {
      Window owner = 0;
      if (window_viewable(dpy, w) && window_name(dpy, w) == title
          && XGetTransientForHint(dpy, w, &owner) && owner == p.main) {
        return w;
      }
    }
    return 0;
  }
  Window dialog_wait(const x_player &p, const std::string &title, double seconds = 30.0)
  {
    Window found = 0;
    wait_for([&] { return (found = dialog_find(p, title)) != 0; }, seconds);
    return found;
  }
  // A window of the root by its title alone (a city dialog).
  Window titled_wait(const std::string &title, double seconds = 20.0)
  {
    Window found = 0;
    wait_for(
        [&] {
          for (Window w : root_children(dpy)) {
            if (window_viewable(dpy, w) && window_name(dpy, w) == title) {
              found = w;
              return true;
            }
          }
          return false;
        },
        seconds);
    return found;
  }

  void raise(Window w)
  {
    XRaiseWindow(dpy, w);
    XSync(dpy, False);
  }

  // Child windows are found by their stacking order, which raising one
  // would change: only whole dialogs are raised.
  void click(Window w) { window_click(dpy, w); }

  void field_type(Window field, const std::string &text)
  {
    window_click(dpy, field);
    xdotool_field_retype(text);
  }

  // The connect dialog: name, server and port typed, then Connect. A
  // player who chose a nation is known by the leader's name.
  void connect_through_dialog(x_player &p, const std::string &joined_how)
  {
    const std::string &shown = joined_how == "joined" ? p.name : p.leader;
    Window dialog = dialog_wait(p, connect_title);
    ASSERT_NE(dialog, 0u) << p.name;
    raise(dialog);
    field_type(child_window(dpy, dialog, {0, NAME_FIELD}), p.name);
    field_type(child_window(dpy, dialog, {0, HOST_FIELD}), "127.0.0.1");
    field_type(child_window(dpy, dialog, {0, PORT_FIELD}), std::to_string(port));
    click(child_window(dpy, dialog, {0, CONNECT_BUTTON}));
    ASSERT_TRUE(server_says("<" + shown + "@127.0.0.1> has " + joined_how + " the game."))
        << server.child.out;
  }

  // The nation dialog: a nation, the leader's name, the sex and the city
  // style, then Ok.
  void nation_choose(x_player &p)
  {
    Window dialog = dialog_wait(p, nation_title);
    ASSERT_NE(dialog, 0u) << p.name;
    raise(dialog);
    // A click on a set toggle unsets it, and the dialog sets some itself:
    // a click on another of the row first sets the one wanted for sure.
    auto choose = [&](int row, int toggle) {
      click(child_window(dpy, dialog, {0, row, toggle + 1}));
      click(child_window(dpy, dialog, {0, row, toggle}));
    };
    choose(1, p.nation_toggle);
    field_type(child_window(dpy, dialog, {0, 2, 0}), p.leader);
    choose(4, 0);
    choose(6, 0);
    shot(dialog, "game-" + p.name + "-nation.png");
    click(child_window(dpy, dialog, {0, 7, 0}));
    ASSERT_TRUE(server_says(" ruler " + p.leader + ".")) << server.child.out;
  }

  // Keys typed with the pointer over the player's map.
  void map_keys(x_player &p, const std::vector<std::string> &keys)
  {
    raise(p.main);
    Window canvas = child_window(dpy, p.main, map_canvas_path);
    ASSERT_NE(canvas, 0u);
    std::vector<std::string> args = pointer_to_window(dpy, canvas);
    for (const std::string &key : keys) {
      args.insert(args.end(), {"key", key});
    }
    xdotool_run(args);
  }

  // A screenshot of the window (its top window raised first) that is more
  // than a blank.
  std::string shot(Window w, const std::string &name, Window top = 0, int colours = 4)
  {
    raise(top ? top : w);
    std::string path = test_output_file(name);
    // A window just popped up may not be drawn yet on a loaded machine.
    int shown = 0;
    wait_for([&] { return (shown = window_screenshot(test_display(), w, path, colours)) >= colours; },
             5.0);
    EXPECT_GE(shown, colours) << path;
    RecordProperty(name, path);
    return path;
  }

  // The text that the player's output window shows, selected with the
  // pointer from its top left to its bottom right and read through the
  // primary selection.
  std::string output_text(x_player &p)
  {
    raise(p.main);
    Window output = child_window(dpy, p.main, output_path);
    XWindowAttributes attributes;
    XGetWindowAttributes(dpy, output, &attributes);
    // A click at the top left puts the anchor before the first line shown,
    // the extending button at the bottom right takes the selection to the
    // end of the text.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    Window child;
    XTranslateCoordinates(dpy, output, DefaultRootWindow(dpy), 24, 4, &left, &top, &child);
    XTranslateCoordinates(dpy, output, DefaultRootWindow(dpy), attributes.width - 6,
                          attributes.height - 6, &right, &bottom, &child);
    xdotool_run({"mousemove", std::to_string(left), std::to_string(top), "click", "1", "sleep",
                 "0.3", "mousemove", std::to_string(right), std::to_string(bottom), "click", "3"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Window me = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    Atom property = XInternAtom(dpy, "QEL_SELECTION", False);
    XConvertSelection(dpy, XA_PRIMARY, XA_STRING, property, me, CurrentTime);
    XFlush(dpy);
    std::string text;
    bool answered = wait_for(
        [&] {
          XEvent event;
          while (XCheckTypedWindowEvent(dpy, me, SelectionNotify, &event)) {
            if (event.xselection.property == None) {
              return true;
            }
            Atom type;
            int format;
            unsigned long items;
            unsigned long left;
            unsigned char *data = nullptr;
            XGetWindowProperty(dpy, me, property, 0, 1 << 20, True, AnyPropertyType, &type,
                               &format, &items, &left, &data);
            if (data) {
              text.assign(reinterpret_cast<char *>(data), items);
              XFree(data);
            }
            return true;
          }
          return false;
        },
        5.0);
    EXPECT_TRUE(answered) << p.name;
    XDestroyWindow(dpy, me);
    return text;
  }

  // Where a window stands on the screen, or nothing when it is gone.
  std::optional<std::pair<int, int>> screen_place(Window w)
  {
    int x = 0;
    int y = 0;
    Window child;
    if (!w || !window_viewable(dpy, w)
        || !XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child)) {
      return std::nullopt;
    }
    return std::pair{x, y};
  }

  // The deepest window under the pointer.
  Window window_under_pointer()
  {
    Window w = DefaultRootWindow(dpy);
    for (;;) {
      Window root = 0;
      Window child = 0;
      int root_x = 0;
      int root_y = 0;
      int x = 0;
      int y = 0;
      unsigned mask = 0;
      if (!XQueryPointer(dpy, w, &root, &child, &root_x, &root_y, &x, &y, &mask) || !child) {
        return w;
      }
      w = child;
    }
  }

  // A click on a dialog's button that lands on nothing else: another
  // dialog of the same shape may pop up over it at any time (a notice over
  // a notice, the final report over both), so the dialog is raised and
  // the pointer must stand on the button when it clicks.
  void click_on_top(Window dialog, Window button)
  {
    raise(dialog);
    std::vector<std::string> move = pointer_to_window(dpy, button);
    if (move.empty()) {
      return;
    }
    xdotool_run(move);
    if (window_under_pointer() == button) {
      xdotool_run({"click", "1"});
    }
  }

  // Closes a dialog with one of its buttons. A dialog that has just popped
  // up may still be laid out by its client (a loaded machine draws late),
  // so the button is clicked once it stands still, and again if the click
  // went where the button no longer was.
  bool dialog_close(Window dialog, const std::vector<int> &button)
  {
    for (int attempt = 0; attempt < 3 && window_viewable(dpy, dialog); attempt++) {
      std::optional<std::pair<int, int>> place;
      wait_for(
          [&] {
            std::optional<std::pair<int, int>> before = screen_place(child_window(dpy, dialog, button));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            place = screen_place(child_window(dpy, dialog, button));
            return place && place == before;
          },
          5.0);
      if (place) {
        click_on_top(dialog, child_window(dpy, dialog, button));
      }
      if (wait_for([&] { return !window_viewable(dpy, dialog); }, 5.0)) {
        return true;
      }
    }
    return !window_viewable(dpy, dialog);
  }

  // The notices that stand in front of a main window are read and closed.
  void notices_close(x_player &p)
  {
    for (const char *title : {"Message:", "Popup Request"}) {
      while (Window notice = dialog_find(p, title)) {
        if (!dialog_close(notice, {0, 2})) {
          ADD_FAILURE() << p.name << ": the notice \"" << title << "\" stays up";
          return;
        }
      }
    }
    // A new research target opens the science report, modal: its Close
    // is the ninth widget of its form.
    while (Window report = dialog_find(p, "Science Report")) {
      raise(report);
      if (!dialog_close(report, {0, 8})) {
        ADD_FAILURE() << p.name << ": the science report stays up";
        return;
      }
    }
  }

  size_t turns_ended() { return count_of(server.child.out, turn_end_line); }
  // Waits for the server to end the turns so far and one more.
  bool turn_ends(size_t before, double seconds = 30.0)
  {
    return wait_for(
        [&] {
          process_wait_output(server.child, "\n", 0.05);
          return turns_ended() > before;
        },
        seconds);
  }

  // A saved game read back with the loader's own reader.
  std::vector<saved_player> saved_read(const std::string &file)
  {
    sectionfile sf;
    EXPECT_TRUE(sectionfile_read_lenient(&sf, file.c_str())) << file;
    std::vector<saved_player> players;
    int count = sectionfile_get_int_or(&sf, 0, "game.nplayers");
    for (int n = 0; n < count; n++) {
      saved_player p;
      p.username = sectionfile_get_str_or(&sf, "", "player%d.username", n);
      p.ai = sectionfile_get_int_or(&sf, 0, "player%d.ai.control", n) != 0;
      int cities = sectionfile_get_int_or(&sf, 0, "player%d.ncities", n);
      for (int i = 0; i < cities; i++) {
        p.cities.push_back(sectionfile_get_str_or(&sf, "", "player%d.c%d.name", n, i));
        p.city_sizes.push_back(sectionfile_get_int_or(&sf, 0, "player%d.c%d.size", n, i));
        p.city_squares.push_back({sectionfile_get_int_or(&sf, -1, "player%d.c%d.x", n, i),
                                  sectionfile_get_int_or(&sf, -1, "player%d.c%d.y", n, i)});
      }
      int units = sectionfile_get_int_or(&sf, 0, "player%d.nunits", n);
      for (int i = 0; i < units; i++) {
        p.unit_squares.push_back({sectionfile_get_int_or(&sf, -1, "player%d.u%d.x", n, i),
                                  sectionfile_get_int_or(&sf, -1, "player%d.u%d.y", n, i)});
      }
      players.push_back(p);
    }
    sectionfile_release(&sf);
    return players;
  }

  // The operator saves; the file the server named.
  std::string save(const std::string &name)
  {
    size_t from = server.child.out.size();
    console("save " + name);
    EXPECT_TRUE(server_says("Game saved as ")) << server.child.out;
    std::string rest = server.child.out.substr(from);
    size_t at = rest.find("Game saved as ");
    if (at == std::string::npos) {
      return "";
    }
    size_t start = at + std::string("Game saved as ").size();
    return rest.substr(start, rest.find('\n', start) - start);
  }

  Display *dpy = nullptr;
  std::string dir;
  running_server server = {};
  bool server_running = false;
  int port = 0;
  x_player ann = {"ann", "Ilse", 2, "Amberley", ""};
  x_player bob = {"bob", "Tomas", 5, "Brackwater", ""};
};

}  // namespace

TEST_F(GameAtXClients, TwoPlayersAndTheComputerPlayTheWholeGame)
{
  auto started_at = std::chrono::steady_clock::now();
  server_start_on("");
  ASSERT_FALSE(HasFatalFailure());
  for (const char *setting : {"aifill 4", "endyear -3800", "timeout 0", "seed 49",
                              "randseed 49", "xsize 40", "ysize 25", "explorer 0"}) {
    console(std::string("set ") + setting);
  }
  ASSERT_TRUE(server_says("Option: explorer has been set to 0.")) << server.child.out;

  // Both join through the connect dialog; the operator starts; each
  // takes a nation.
  for (x_player *p : {&ann, &bob}) {
    client_start(*p);
    ASSERT_FALSE(HasFatalFailure());
    connect_through_dialog(*p, "joined");
    ASSERT_FALSE(HasFatalFailure());
  }
  console("start");
  for (x_player *p : {&ann, &bob}) {
    nation_choose(*p);
    ASSERT_FALSE(HasFatalFailure());
  }
  std::string at_start = save("start");
  ASSERT_FALSE(at_start.empty());

  // Each founds a city with 'b' on a settler and names it; its city
  // dialog shows it. Ann moves her second settler with the keys.
  size_t before = turns_ended();
  for (x_player *p : {&ann, &bob}) {
    SCOPED_TRACE(p->name);
    notices_close(*p);
    shot(p->main, "game-" + p->name + "-start.png");
    map_keys(*p, {"b"});
    Window naming = dialog_wait(*p, "Build New City", 20.0);
    ASSERT_NE(naming, 0u) << server.child.out;
    raise(naming);
    field_type(child_window(dpy, naming, {0, 1}), p->city);
    xdotool_run({"key", "Return"});
    Window city_dialog = titled_wait(p->city);
    ASSERT_NE(city_dialog, 0u);
    shot(city_dialog, "game-" + p->name + "-city-dialog.png");
  }
  map_keys(ann, {"6"});
  shot(ann.main, "game-ann-map-moved.png");

  // Ann ends her turn with the key, Bob with the button; the year label
  // of both moves on.
  std::string info_before[2];
  for (int i = 0; i < 2; i++) {
    x_player &p = i == 0 ? ann : bob;
    info_before[i] = image_signature(
        shot(child_window(dpy, p.main, info_path), "game-" + p.name + "-year-1.png", p.main, 2));
  }
  auto turn_started = std::chrono::steady_clock::now();
  map_keys(ann, {"Return"});
  raise(bob.main);
  click(child_window(dpy, bob.main, turn_done_path));
  ASSERT_TRUE(turn_ends(before)) << server.child.out;
  double turn_seconds = 0;
  for (int i = 0; i < 2; i++) {
    x_player &p = i == 0 ? ann : bob;
    Window info = child_window(dpy, p.main, info_path);
    EXPECT_TRUE(wait_for(
        [&] {
          return image_signature(shot(info, "game-" + p.name + "-year-2.png", p.main, 2))
                 != info_before[i];
        },
        10.0))
        << p.name;
    if (i == 0) {
      turn_seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - turn_started).count();
    }
  }

  // The saved game: each human's city of size 1 where it was founded,
  // Ann's unit moved, and the computer players' cities and units.
  std::string mid = save("midgame");
  ASSERT_FALSE(mid.empty());
  std::vector<saved_player> first = saved_read(dir + "/" + at_start);
  std::vector<saved_player> saved = saved_read(dir + "/" + mid);
  ASSERT_EQ(saved.size(), 4u);
  ASSERT_EQ(first.size(), 4u);
  int computers = 0;
  for (size_t n = 0; n < saved.size(); n++) {
    const saved_player &p = saved[n];
    if (p.ai) {
      computers++;
      EXPECT_FALSE(p.unit_squares.empty()) << n;
      continue;
    }
    const x_player &human = p.username == "ann" ? ann : bob;
    EXPECT_EQ(p.cities, std::vector<std::string>{human.city}) << p.username;
    EXPECT_EQ(p.city_sizes, std::vector<int>{1}) << p.username;
    if (&human == &ann) {
      ASSERT_EQ(p.unit_squares.size(), 1u);
      EXPECT_NE(p.unit_squares[0], first[n].unit_squares[0]);
      EXPECT_NE(p.unit_squares[0], first[n].unit_squares[1]);
    }
  }
  EXPECT_EQ(computers, 2);

  // The server stops and starts again on the saved game; both come back
  // through the connect dialog by name and the operator starts.
  server_quit();
  server_start_on("-f " + mid);
  ASSERT_FALSE(HasFatalFailure());
  for (x_player *p : {&ann, &bob}) {
    connect_through_dialog(*p, "rejoined");
    ASSERT_FALSE(HasFatalFailure());
  }
  console("start");
  // Each finds its city and units where they were.
  for (x_player *p : {&ann, &bob}) {
    SCOPED_TRACE(p->name);
    notices_close(*p);
    shot(p->main, "game-" + p->name + "-resumed.png");
  }
  std::vector<saved_player> resumed = saved_read(dir + "/" + save("resumed"));
  ASSERT_EQ(resumed.size(), saved.size());
  for (size_t n = 0; n < saved.size(); n++) {
    if (!saved[n].ai) {
      EXPECT_EQ(resumed[n].cities, saved[n].cities) << n;
      EXPECT_EQ(resumed[n].city_squares, saved[n].city_squares) << n;
      EXPECT_EQ(resumed[n].unit_squares, saved[n].unit_squares) << n;
    }
  }

  // Bob's client is killed mid-turn; a stranger's connection breaks the
  // packet limit and is closed; Ann's turn done ends the turn.
  before = turns_ended();
  kill(bob.child.pid, SIGKILL);
  process_finish(bob.child);
  bob.running = false;
  ASSERT_TRUE(server_says("Lost connection to " + bob.leader + ".")) << server.child.out;
  int stranger = loopback_connect(port);
  ASSERT_GE(stranger, 0);
  // A length above the limit read either way round.
  std::string oversized = {'\x11', '\x11', '\x01'};
  oversized += std::string(5000, 'x');
  EXPECT_EQ(write(stranger, oversized.data(), oversized.size()),
            static_cast<ssize_t>(oversized.size()));
  EXPECT_TRUE(server_says("Lost connection to <unknown>.")) << server.child.out;
  close(stranger);
  map_keys(ann, {"Return"});
  ASSERT_TRUE(turn_ends(before)) << server.child.out;

  // Bob starts again and comes back by name before the end year.
  client_start(bob);
  ASSERT_FALSE(HasFatalFailure());
  connect_through_dialog(bob, "rejoined");
  ASSERT_FALSE(HasFatalFailure());

  // The last turns, until the end year ends the game with its final
  // report.
  bool over = false;
  for (int turn = 0; turn < 4 && !over; turn++) {
    before = turns_ended();
    // A client that has not yet read the new turn takes its key for the
    // turn it already ended and sends nothing: the keys are pressed again
    // while the turn goes on.
    bool ended = false;
    for (int press = 0; press < 6 && !ended; press++) {
      for (x_player *p : {&ann, &bob}) {
        notices_close(*p);
        map_keys(*p, {"Return"});
      }
      ended = wait_for(
          [&] {
            process_wait_output(server.child, "\n", 0.05);
            over = dialog_find(ann, "Final Report:") != 0;
            return over || turns_ended() > before;
          },
          5.0);
    }
    ASSERT_TRUE(ended) << server.child.out;
  }
  ASSERT_TRUE(over) << server.child.out;
  // The messages windows that the last turns brought up would cover the
  // reports: closed as the window manager closes them.
  for (int i = 0; i < 2 && titled_window_present(dpy, "Messages"); i++) {
    client_window_close(dpy, titled_window_wait(dpy, "Messages", 1));
    wait_for([&] { return false; }, 0.3);
  }
  for (x_player *p : {&ann, &bob}) {
    SCOPED_TRACE(p->name);
    Window report = dialog_wait(*p, "Final Report:");
    ASSERT_NE(report, 0u);
    shot(report, "game-" + p->name + "-final-report.png");
    // The report holds the main window insensitive until it is closed.
    ASSERT_TRUE(dialog_close(report, {0, 2}));
    std::string text = output_text(*p);
    EXPECT_NE(text.find("Game: The game is over..."), std::string::npos) << text;
  }
  // The computer players went on after the restart: their units moved on
  // and they hold cities.
  std::vector<saved_player> last = saved_read(dir + "/" + save("final"));
  ASSERT_EQ(last.size(), saved.size());
  int computer_cities = 0;
  for (size_t n = 0; n < last.size(); n++) {
    if (last[n].ai) {
      EXPECT_NE(last[n].unit_squares, saved[n].unit_squares) << n;
      computer_cities += static_cast<int>(last[n].cities.size());
    }
  }
  EXPECT_GT(computer_cities, 0);

  // The quit closes both connections; the server ends with 0, each
  // client with 0 once its window is closed.
  server_quit();
  for (x_player *p : {&ann, &bob}) {
    SCOPED_TRACE(p->name);
    Window again = dialog_wait(*p, connect_title, 20.0);
    EXPECT_NE(again, 0u);
    client_window_close(dpy, p->main);
    process_result r = process_finish(p->child, 30.0);
    p->running = false;
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(level_zero_lines(r.err), std::vector<std::string>{});
    EXPECT_NE(r.err.find("lost connection to server"), std::string::npos) << r.err;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_at)
                       .count();
  RecordProperty("wall_seconds", std::to_string(seconds));
  RecordProperty("turn_seconds", std::to_string(turn_seconds));
  fprintf(stderr, "The whole game: %.1f s; a turn from turn done to the year label: %.2f s\n",
          seconds, turn_seconds);
}
