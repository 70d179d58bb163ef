// qelclient itself under the test program's X server: the resources and
// their version check, the fatal ends of a broken tile set, the private
// colormap, the close message, and a screenshot of the main window.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "resources.h"
#include "test_process.h"

namespace {

// The path of the client executable is fixed when the tests are compiled.
const std::string client_path = QELCLIENT_PATH;

// Runs the client as a child process, while the test watches its window over a connection of its
// own. A test may replace data before it calls start, which reads the directory anew at each call.
class ClientProgram : public ::testing::Test {
protected:
  void SetUp() override
  {
    data = test_tileset_write({});
    // A help file without topics, so that the children start up quietly.
    file_write_all(data + "/helpdata.txt", "");
    dpy = XOpenDisplay(test_display().c_str());
    ASSERT_NE(dpy, nullptr);
  }
  void TearDown() override
  {
    // TearDown also runs when the assertion in SetUp has failed, and then there is no connection
    // to close.
    if (dpy) {
      XCloseDisplay(dpy);
    }
  }

  // The entries in env are added after the two fixed ones. MAROVAN_OPT names a file that these
  // tests do not write, so the child does not start from the options of whoever runs them.
  process_handle start(const std::vector<std::string> &env = {},
                       const std::vector<std::string> &args = {"--tiles", "qeltest"})
  {
    std::vector<std::string> argv = {client_path};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> full_env = {"MAROVAN_PATH=" + data,
                                         "MAROVAN_OPT=" + data + "/no-options"};
    full_env.insert(full_env.end(), env.begin(), env.end());
    return process_start(argv, full_env);
  }

  // The client's window shows and the close message ends it with 0.
  process_result run_until_closed(process_handle &child, Display *on)
  {
    Window window = client_window_wait(on, 30);
    // An ASSERT cannot be used in a function that returns a value. Without a window the child is
    // still waited for, so the caller gets its exit status and its messages.
    EXPECT_NE(window, 0u);
    if (window) {
      client_window_close(on, window);
    }
    return process_finish(child, 30.0);
  }

  // The child's data path. Expected messages that quote the path are built from it as well.
  std::string data;
  Display *dpy = nullptr;
};

// Matches a whole line only. The added newline lets the first line of the text match too, and a
// last line without its newline does not count. With the text "ab\n", the line "ab" is found and
// "b" is not.
bool has_line(const std::string &text, const std::string &line)
{
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Returns the full path, which tests pass on as XENVIRONMENT or as the whole XFILESEARCHPATH. As
// it has no substitutions such as %N, Xt looks for exactly this file.
std::string resource_file(const std::string &content)
{
  std::string path = temp_dir_make() + "/Marovan";
  file_write_all(path, content);
  return path;
}

// The fallback list as an application-defaults file, without the lines
// that begin with the text to leave out.
std::string app_defaults_from_fallback(const std::string &leave_out)
{
  std::string content;
  // The list ends with a null pointer, not with a count.
  for (int i = 0; fallback_resources[i]; i++) {
    std::string line = fallback_resources[i];
    // The test for an empty text is needed because an empty text begins every line, and the
    // comparison alone would then leave out the whole list.
    if (leave_out.empty() || line.compare(0, leave_out.size(), leave_out) != 0) {
      content += line + "\n";
    }
  }
  return content;
}

std::vector<std::string> window_protocols(Display *on, Window window)
{
  Atom *atoms = nullptr;
  int count = 0;
  std::vector<std::string> names;
  // The call fails while the window has no such property yet. The result is then empty, which the
  // start-up test uses to go on waiting.
  if (XGetWMProtocols(on, window, &atoms, &count)) {
    for (int i = 0; i < count; i++) {
      char *name = XGetAtomName(on, atoms[i]);
      names.push_back(name);
      // Xlib allocates each name and the list of atoms separately, so each is freed on its own
      // after the copy is made.
      XFree(name);
    }
    XFree(atoms);
  }
  return names;
}

// Child counts of the windows of `xwininfo -tree` by their indentation,
// the window asked about first.
struct window_node {
  // Counted in leading spaces, not in levels.
  int depth;
  int children;
};

std::vector<window_node> window_tree(const std::string &text)
{
  // The window asked about has no line of its own that begins with an id, so its node is made
  // beforehand. The first count in the output then goes to it.
  std::vector<window_node> nodes = {{0, 0}};
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) {
      continue;
    }
    // Only lines that begin with an id after their spaces are windows of the tree. The heading
    // lines have their ids further along and are passed over.
    if (line.compare(start, 2, "0x") == 0) {
      nodes.push_back({static_cast<int>(start), 0});
    } else if ((line.find(" child:") != std::string::npos ||
                                  line.find(" children:") != std::string::npos)) {
      // A count follows the line of its window, so it belongs to the newest node. The number
      // stands first, and stoi stops at the blank: "3 children:" gives 3.
      nodes.back().children = std::stoi(line.substr(start));
    }
  }
  return nodes;
}

}  // namespace

TEST_F(ClientProgram, StartsOnTheFallbackResourcesAndQuitsOnTheCloseMessage)
{
  process_handle child = start();
  Window window = client_window_wait(dpy, 30);
  ASSERT_NE(window, 0u);
  XClassHint hint;
  ASSERT_TRUE(XGetClassHint(dpy, window, &hint));
  // The instance name is that of the program and the class is the application's, under which its
  // resources are looked up.
  EXPECT_STREQ(hint.res_name, "qelclient");
  EXPECT_STREQ(hint.res_class, "Marovan");
  XFree(hint.res_name);
  XFree(hint.res_class);
  char *title = nullptr;
  ASSERT_TRUE(XFetchName(dpy, window, &title));
  EXPECT_STREQ(title, "Marovan");
  XFree(title);
  // The protocols come right after the window; the close message quits
  // although the window is still insensitive then.
  for (int i = 0; i < 200 && window_protocols(dpy, window).empty(); i++) {
    // At most 200 waits of 20 milliseconds, so four seconds, before the check below decides.
    usleep(20000);
  }
  EXPECT_EQ(window_protocols(dpy, window), std::vector<std::string>{"WM_DELETE_WINDOW"});
  client_window_close(dpy, window);
  process_result r = process_finish(child, 30.0);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(has_line(r.err, "1: Using fallback resources - which is OK")) << r.err;
  // Xt starts its own complaints, for example about a value it cannot convert, with this word. Its
  // absence shows that the fallback list is accepted without one.
  EXPECT_EQ(r.err.find("Warning"), std::string::npos) << r.err;
}

TEST_F(ClientProgram, TheVersionResourceMustBeginTheGameVersion)
{
  // XENVIRONMENT names a resource file that takes precedence over the fallback list, so its
  // version replaces the one built into the client.
  for (std::string version : {"1.11", "1.1", ""}) {
    process_handle child =
        start({"XENVIRONMENT=" + resource_file("Marovan.version: " + version + "\n")});
    process_result r = run_until_closed(child, dpy);
    EXPECT_EQ(r.exit_status, 0) << version << "\n" << r.err;
  }
  for (std::string version : {"1.11.5", "1.11.40"}) {
    process_handle child =
        start({"XENVIRONMENT=" + resource_file("Marovan.version: " + version + "\n")});
    process_result r = process_finish(child, 30.0);
    EXPECT_EQ(r.exit_status, 1) << version;
    // The whole error output is compared, so the client must end before it reports the use of the
    // fallback resources.
    EXPECT_EQ(r.err, "0: Game version does not match Resource version.\n"
                     "0: Game version: 1.11.4 - Resource version: " + version + "\n"
                     "0: You might have an old Marovan resourcefile in "
                     "/usr/lib/X11/app-defaults\n");
  }
}

TEST_F(ClientProgram, AnApplicationDefaultsFileTakesThePlaceOfTheFallbackList)
{
  // Xt takes the fallback list only if it finds no application-defaults file. A file without the
  // version line therefore leaves the client with no version at all, not with the built-in one.
  std::string without_version = resource_file(app_defaults_from_fallback("Marovan.version:"));
  process_handle child = start({"XFILESEARCHPATH=" + without_version});
  process_result r = process_finish(child, 30.0);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "0: No version number in resources.\n"
                   "0: You probably have an old (circa V1.0) Marovan resource file "
                   "somewhere.\n");

  // The same list with nothing left out must start the client as usual, so the missing line alone
  // caused the failure above.
  std::string complete = resource_file(app_defaults_from_fallback(""));
  child = start({"XFILESEARCHPATH=" + complete});
  r = run_until_closed(child, dpy);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_FALSE(has_line(r.err, "1: Using fallback resources - which is OK")) << r.err;
}

TEST_F(ClientProgram, ABrokenTileSetEndsTheStartWithStatusOne)
{
  // Replaces the good set from SetUp. The client must end by itself, so no window is waited for.
  data = test_tileset_write({30, "qel-no-such-font", ""});
  process_handle child = start();
  process_result r = process_finish(child, 30.0);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(has_line(r.err, "0: Failed loading font: qel-no-such-font")) << r.err;

  // The font is one that loads this time, which leaves the picture as the reason for the failure.
  data = test_tileset_write({30, "10x20", "this is no picture\n"});
  child = start();
  r = process_finish(child, 30.0);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(has_line(r.err, "0: Failed reading XPM file: " + data + "/qeltest/intro.xpm"))
      << r.err;
}

TEST_F(ClientProgram, ATileSetThatIsNotThereGivesWayToTheDefaultOne)
{
  // The real data directory is needed here because it holds the default set that the client falls
  // back on.
  data = QEL_DATA_DIR;
  process_handle child = start({}, {"--tiles", "nosuch"});
  process_result r = run_until_closed(child, dpy);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  const std::vector<std::string> fallback = {
      "1: Could not find readable file \"nosuch.tilespec\" in data path.",
      "1: The data path may be set via the environment variable MAROVAN_PATH.",
      "1: Current data path is: \"" + data + "\"",
      "1: Trying \"vizodur\" tileset.",
  };
  for (const std::string &line : fallback) {
    EXPECT_TRUE(has_line(r.err, line)) << line << "\n" << r.err;
  }

  // Without the default set nothing can be drawn.
  data = temp_dir_make();
  child = start({}, {"--tiles", "nosuch"});
  r = process_finish(child, 30.0);
  EXPECT_EQ(r.exit_status, 1);
  // The message for the missing default set begins with 0, where the one for the requested set
  // above began with 1: this one ends the client, the other let it go on.
  EXPECT_TRUE(has_line(r.err, "0: Could not find readable file \"vizodur.tilespec\" in data path."))
      << r.err;
  EXPECT_TRUE(has_line(r.err, "0: Current data path is: \"" + data + "\"")) << r.err;
}

TEST_F(ClientProgram, AFullColormapMovesTheClientToAPrivateOne)
{
  // The suffix selects screen 1 of the same test server.
  Display *eight_bit = XOpenDisplay((test_display() + ".1").c_str());
  ASSERT_NE(eight_bit, nullptr);
  Colormap shared = DefaultColormap(eight_bit, DefaultScreen(eight_bit));
  unsigned long pixel;
  // Takes one cell after another until none is left. Cells taken this way are writable and belong
  // to this connection, so the client cannot share them even for the same colour.
  while (XAllocColorCells(eight_bit, shared, False, nullptr, 0, &pixel, 1)) {
  }
  XSync(eight_bit, False);

  process_handle child = start({"DISPLAY=" + test_display() + ".1"});
  Window window = client_window_wait(eight_bit, 30);
  ASSERT_NE(window, 0u);
  XWindowAttributes attributes;
  XGetWindowAttributes(eight_bit, window, &attributes);
  EXPECT_NE(attributes.colormap, shared);
  client_window_close(eight_bit, window);
  process_result r = process_finish(child, 30.0);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(has_line(r.err, "1: Ran out of colors -  trying with a private colormap."))
      << r.err;
  // Closing the connection gives the cells back. It has to stay open until the client has ended,
  // or the shared colormap would have room again.
  XCloseDisplay(eight_bit);
}

TEST_F(ClientProgram, ScreenshotOfTheMainWindow)
{
  data = QEL_DATA_DIR;
  process_handle child = start({}, {});
  Window window = client_window_wait(dpy, 30);
  ASSERT_NE(window, 0u);
  char id[32];
  // xwininfo takes the window id as hexadecimal text.
  snprintf(id, sizeof(id), "0x%lx", window);
  std::vector<std::string> env = {"DISPLAY=" + test_display()};

  // The window tree: the shell over "mainform" with its three forms; the
  // form below the menus holds the left column (21 widgets and, with the
  // default tiles 45 pixels wide, 3 unit canvases) and the map's form (3).
  process_result tree = process_run({tool_path("xwininfo"), "-tree", "-id", id}, "", 30.0, env);
  ASSERT_EQ(tree.exit_status, 0) << tree.err;
  std::vector<window_node> nodes = window_tree(tree.out);
  ASSERT_GE(nodes.size(), 6u) << tree.out;
  EXPECT_EQ(nodes[0].children, 1) << tree.out;  // the shell
  EXPECT_EQ(nodes[1].children, 3) << tree.out;  // mainform
  int left_column = 0;
  int map_form = 0;
  for (const window_node &node : nodes) {
    // The tree is indented by three columns a level, so six more than mainform means two levels
    // below it, where the left column and the map's form lie. A match adds 1, and the sums below
    // must be exactly 1.
    left_column += node.depth == nodes[1].depth + 6 && node.children == 24;
    map_form += node.depth == nodes[1].depth + 6 && node.children == 3;
  }
  EXPECT_EQ(left_column, 1) << tree.out;
  EXPECT_EQ(map_form, 1) << tree.out;

  // Captured once the window has painted: more than a handful of colours.
  std::string shot = test_output_file("qelclient-main-window.png");
  // The function returns a count, and the same 6 is both its last argument and the least result
  // accepted.
  EXPECT_GE(window_screenshot(test_display(), window, shot, 6), 6) << shot;
  RecordProperty("screenshot", shot);

  client_window_close(dpy, window);
  EXPECT_EQ(process_finish(child, 30.0).exit_status, 0);
}
