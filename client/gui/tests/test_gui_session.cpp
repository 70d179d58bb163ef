// qelclient itself under the test program's X server, driven by xdotool
// as a player would drive it: the connect dialog against a scripted
// server (a refusal, the join request byte for byte, a lost connection,
// Quit), and the way into a game against the real qelserver through the
// nation dialog.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "capability.h"
#include "fake_server.h"
#include "gui_test_support.h"
#include "server_process.h"
#include "test_process.h"
#include "test_socket.h"

namespace {

const std::string connect_title = "Connect to Marovan Server";
const std::string nation_title = "What Nation Will You Be?";

// The children of the connect dialog's form, in the order they are made.
enum connect_part { NAME_FIELD = 2, HOST_FIELD = 4, PORT_FIELD = 6, CONNECT_BUTTON = 7,
                    QUIT_BUTTON = 9 };

class ClientSession : public ::testing::Test {
protected:
  void SetUp() override
  {
    dpy = XOpenDisplay(test_display().c_str());
    ASSERT_NE(dpy, nullptr);
    capability_setup();
    options = temp_dir_make() + "/options";
    file_write_all(options, "");
  }
  void TearDown() override
  {
    if (dpy) {
      XCloseDisplay(dpy);
    }
  }

  process_handle start(const std::vector<std::string> &args)
  {
    std::vector<std::string> argv = {QELCLIENT_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return process_start(argv, {"MAROVAN_PATH=" QEL_DATA_DIR, "MAROVAN_OPT=" + options});
  }

  Window part_of(Window dialog, connect_part part) { return child_window(dpy, dialog, {0, part}); }

  // A click into the field, its line emptied and the text typed.
  void field_type(Window field, const std::string &text)
  {
    window_click(dpy, field);
    xdotool_field_retype(text);
  }

  bool window_gone(const std::string &title)
  {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (titled_window_present(dpy, title) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !titled_window_present(dpy, title);
  }

  void shot(Window window, const std::string &name)
  {
    std::string path = test_output_file(name);
    EXPECT_GE(window_screenshot(test_display(), window, path, 4), 4) << path;
    RecordProperty("screenshot", path);
  }

  Display *dpy = nullptr;
  std::string options;
};

}  // namespace

TEST_F(ClientSession, TheConnectDialogJoinsComesBackAfterALossAndQuits)
{
  fake_server server = fake_server_start();
  int closed = loopback_free_port();
  process_handle child =
      start({"--name", "dora", "--server", "127.0.0.1", "--port", std::to_string(closed)});
  Window dialog = titled_window_wait(dpy, connect_title, 30);
  ASSERT_NE(dialog, 0u);
  shot(dialog, "qelclient-connect-session.png");

  // Nobody listens there: the dialog stays for another try.
  window_click(dpy, part_of(dialog, CONNECT_BUTTON));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(titled_window_present(dpy, connect_title));

  field_type(part_of(dialog, PORT_FIELD), std::to_string(server.port));
  xdotool_run({"key", "Return"});
  ASSERT_TRUE(fake_server_accept(server));
  std::vector<unsigned char> expected = join_request_bytes("dora");
  EXPECT_EQ(fake_server_raw(server, expected.size()), expected);
  EXPECT_TRUE(window_gone(connect_title));

  fake_server_hang_up(server);
  Window again = titled_window_wait(dpy, connect_title, 10);
  ASSERT_NE(again, 0u);
  window_click(dpy, part_of(again, QUIT_BUTTON));
  process_result r = process_finish(child, 30.0);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  fake_server_stop(server);
}

TEST_F(ClientSession, ThroughTheNationDialogIntoAGameOfTheRealServer)
{
  running_server server = server_start({});
  process_handle child = start({"--name", "erin", "--port", std::to_string(server.port)});
  Window dialog = titled_window_wait(dpy, connect_title, 30);
  ASSERT_NE(dialog, 0u);
  window_click(dpy, part_of(dialog, NAME_FIELD));
  xdotool_run({"key", "Return"});
  ASSERT_TRUE(wait_line(server, "1: <erin@127.0.0.1> has joined the game."));

  process_send(server.child, "start\n");
  Window nations = titled_window_wait(dpy, nation_title, 30);
  ASSERT_NE(nations, 0u);
  shot(nations, "qelclient-nation-session.png");
  // The leader field: the form, its leader form, its first child.
  field_type(child_window(dpy, nations, {0, 2, 0}), "zorro");
  xdotool_run({"key", "Return"});
  EXPECT_TRUE(process_wait_output(server.child, " ruler Zorro.\n", 20.0)) << server.child.out;
  EXPECT_TRUE(window_gone(nation_title));

  Window main_window = client_window_wait(dpy, 10);
  ASSERT_NE(main_window, 0u);
  client_window_close(dpy, main_window);
  process_result r = process_finish(child, 30.0);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  process_send(server.child, "quit\n");
  process_finish(server.child);
}
