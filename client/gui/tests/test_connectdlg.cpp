// The connect dialog and the directory list in the X start-up of this
// process: the dialog that pre-game opens, Return in each field joining a
// scripted server with the exact join request, refusals and the port
// field, a lost connection, and the directory's rows from a web stub.
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/ShellP.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "capability.h"
#include "clinet.h"
#include "connectdlg.h"
#include "directory_list.h"
#include "fake_server.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "gui_test_support.h"
#include "http_stub.h"
#include "qelclient.h"
#include "support.h"
#include "test_process.h"
#include "test_socket.h"
#include "widget_probe.h"

namespace {

// Starts each test with the same name, the loopback host and the port of a scripted server, which
// pre-game then copies into the dialog's fields. Tests of the directory also start a web stub and
// point directory_url at it. These settings are global to the process, so the URL and the fetch
// timeout are put back at the end.
class ConnectDialog : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    capability_setup();
    safe_strcpy_array(user_name_setting, "alice");
    safe_strcpy_array(connect_host, "127.0.0.1");
    server = fake_server_start();
    connect_port = server.port;
    saved_url = directory_url;
    // A proxy set in the environment could draw the directory request away from the stub on this
    // machine.
    unsetenv("http_proxy");
  }
  void TearDown() override
  {
    fake_server_stop(server);
    // Also reached by tests that started no stub and by one that has already stopped it.
    http_stub_stop(stub);
    safe_strcpy_array(directory_url, saved_url.c_str());
    // One test cuts this limit to 300 for a silent directory, and the tests after it must not
    // inherit that.
    directory_fetch_timeout_ms = 30000;
    MainWindowTest::TearDown();
  }

  Widget dialog_widget(const char *name)
  {
    // Looks the dialog up by name on each call, because a connect destroys it and a later pre-game
    // builds a new one. A widget kept from before would point to the old dialog. The result is
    // null while no dialog is up.
    Widget shell = XtNameToWidget(toplevel, "connectdialog");
    return shell ? XtNameToWidget(shell, name) : nullptr;
  }

  // Replaces the whole text of a field without going through the keyboard. The dialog has to be
  // up, as the widget is used unchecked.
  void field_set(const char *name, const std::string &text)
  {
    XtVaSetValues(dialog_widget(name), XtNstring, text.c_str(), nullptr);
  }

  // The widget's window is on the screen and the event loop has run.
  void settle() { x_events_run(100); }

  fake_server server;
  http_stub stub;
  std::string saved_url;
};

using named_class = std::pair<std::string, std::string>;

// Pairs the name of each child with its widget class in the order the parent keeps them, so one
// comparison covers presence, kind and order.
std::vector<named_class> children_of(Widget parent)
{
  WidgetList children = nullptr;
  Cardinal count = 0;
  XtVaGetValues(parent, XtNchildren, &children, XtNnumChildren, &count, nullptr);
  std::vector<named_class> found;
  for (Cardinal i = 0; i < count; i++) {
    found.emplace_back(XtName(children[i]), XtClass(children[i])->core_class.class_name);
  }
  return found;
}

bool popped_up(Widget shell)
{
  // That a shell exists does not mean it is on the screen. The flag for that sits in the shell's
  // private part, which is why ShellP.h is included; a null shell counts as not popped up.
  return shell && reinterpret_cast<ShellWidget>(shell)->shell.popped_up;
}

// Takes the length from the widget's own count and copies the strings, so the result stays valid
// after the list is filled again or destroyed.
std::vector<std::string> list_rows(Widget list)
{
  String *rows = nullptr;
  int count = 0;
  XtVaGetValues(list, XtNlist, &rows, XtNnumberStrings, &count, nullptr);
  return std::vector<std::string>(rows, rows + count);
}

// Wraps the rows in a small HTTP/1.0 answer. It gives no content length, so the end of the
// connection marks the end of the page.
std::string page_of(const std::vector<std::string> &rows)
{
  std::string page = "HTTP/1.0 200 OK\r\n\r\n<TABLE>\n";
  for (const std::string &row : rows) {
    page += row;
  }
  return page + "</TABLE>\n";
}

}  // namespace

TEST_F(ConnectDialog, PreGameOpensItWithTheNameHostAndPort)
{
  ASSERT_TRUE(pre_game_reached());
  Widget shell = XtNameToWidget(toplevel, "connectdialog");
  ASSERT_TRUE(popped_up(shell));
  const char *title = nullptr;
  XtVaGetValues(shell, XtNtitle, &title, nullptr);
  EXPECT_STREQ(title, "Connect to Marovan Server");
  Widget form = XtNameToWidget(shell, "cform");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(children_of(form),
            (std::vector<named_class>{{"cheadline", "Label"},  {"cnamel", "Label"},
                                      {"cnamei", "Text"},      {"chostl", "Label"},
                                      {"chosti", "Text"},      {"cportl", "Label"},
                                      {"cporti", "Text"},      {"cconnectc", "Command"},
                                      {"cmetac", "Command"},   {"cquitc", "Command"}}));
  EXPECT_EQ(label_of(dialog_widget("cform.cheadline")), "Marovan Server Selection");
  EXPECT_EQ(widget_width(dialog_widget("cform.cheadline")), 300);
  EXPECT_EQ(label_of(dialog_widget("cform.cconnectc")), "Connect");
  EXPECT_EQ(text_of(dialog_widget("cform.cnamei")), "alice");
  EXPECT_EQ(text_of(dialog_widget("cform.chosti")), "127.0.0.1");
  EXPECT_EQ(text_of(dialog_widget("cform.cporti")), std::to_string(server.port));
  EXPECT_EQ(widget_width(dialog_widget("cform.cporti")), 256);
  // The main window is shut off while the dialog is up. The dialog is a popup of that same shell,
  // but XtSetSensitive() passes the state to normal children and not to popups, so its buttons
  // still work.
  EXPECT_FALSE(XtIsSensitive(toplevel));
  EXPECT_FALSE(XtIsSensitive(turn_done_button));
  EXPECT_TRUE(XtIsSensitive(dialog_widget("cform.cconnectc")));

  // A second pre-game while it is up raises it; no second one is made.
  client_state_set(CLIENT_PRE_GAME_STATE);
  EXPECT_EQ(XtNameToWidget(toplevel, "connectdialog"), shell);

  // The events have to run first, so that the window is drawn before its picture is taken.
  settle();
  std::string shot = test_output_file("qelclient-connect-dialog.png");
  EXPECT_GE(window_screenshot(test_display(), XtWindow(shell), shot, 4), 4);
  RecordProperty("screenshot", shot);
}

TEST_F(ConnectDialog, ReturnInEachFieldJoinsWithTheFieldsAsTyped)
{
  const char *fields[] = {"cform.cnamei", "cform.chosti", "cform.cporti"};
  // The names differ in length, 4, 20 and 3 letters, so the expected bytes change from round to
  // round.
  const char *names[] = {"dora", "abcdefghijklmnopqrst", "eve"};
  // Each round enters pre-game again, which opens a new dialog, and presses Return in a different
  // field. The name is the field that changes; host and port stay those of the scripted server.
  for (int i = 0; i < 3; i++) {
    client_state_set(CLIENT_PRE_GAME_STATE);
    ASSERT_TRUE(pre_game_reached());
    field_set("cform.cnamei", names[i]);
    settle();
    // The real keyboard, through the dialog's translations.
    pointer_click(dialog_widget(fields[i]));
    xdotool_run({"key", "Return"});
    ASSERT_TRUE(x_events_run_until([] { return XtNameToWidget(toplevel, "connectdialog") == nullptr; },
                                   5000))
        << fields[i];
    ASSERT_TRUE(fake_server_accept(server));
    // The whole request is compared byte for byte, so a wrong length or padding of the name would
    // show as well.
    std::vector<unsigned char> expected = join_request_bytes(names[i]);
    EXPECT_EQ(fake_server_raw(server, expected.size()), expected) << fields[i];
    EXPECT_STREQ(user_name_setting, names[i]);
    EXPECT_TRUE(XtIsSensitive(toplevel));
    // A connection alone starts no turn, so Turn Done stays off although the rest of the window is
    // usable again.
    EXPECT_FALSE(XtIsSensitive(turn_done_button));
    // Ends the connection from the client's side, so that the next round connects afresh.
    server_disconnect();
  }
}

TEST_F(ConnectDialog, ARefusalLeavesOneLineAndTheDialog)
{
  ASSERT_TRUE(pre_game_reached());
  // A free port with nobody listening on it, so the connection is refused at once.
  int closed = loopback_free_port();
  field_set("cform.cporti", std::to_string(closed));
  std::string before = text_of(output_window_text);
  simulate_button_click(dialog_widget("cform.cconnectc"));
  EXPECT_EQ(text_of(output_window_text), before + "\nConnection refused");
  // The typed port is taken over even though the connection failed, which makes it the port in
  // force for the cases below.
  EXPECT_EQ(connect_port, closed);
  EXPECT_TRUE(popped_up(XtNameToWidget(toplevel, "connectdialog")));
  EXPECT_FALSE(XtIsSensitive(toplevel));

  // Ports outside 0..65535 and words keep the port in force, the first
  // with a line; 0 is the default port.
  std::string kept = " is not from 0 to 65535; port " + std::to_string(closed) + " stays.";
  struct {
    const char *text;
    int port;
    std::vector<std::string> lines;
  } cases[] = {
      {"70000", closed, {std::string("Port 70000") + kept, "Invalid hostname"}},
      {"-1", closed, {std::string("Port -1") + kept, "Invalid hostname"}},
      {"http", closed, {"Invalid hostname"}},
      {"0", 0, {"Invalid hostname"}},
  };
  // This host cannot be resolved, so each attempt below ends before a connection and the cases can
  // look at the port alone.
  field_set("cform.chosti", "1.2.x");
  // The port is judged before the host. With 70000 the first line says that the old port stays,
  // and the attempt then goes on to "Invalid hostname"; with 0 there is no such line and
  // connect_port becomes 0.
  for (const auto &c : cases) {
    field_set("cform.cporti", c.text);
    before = text_of(output_window_text);
    simulate_button_click(dialog_widget("cform.cconnectc"));
    EXPECT_EQ(connect_port, c.port) << c.text;
    std::string added;
    for (const std::string &line : c.lines) {
      added += "\n" + line;
    }
    EXPECT_EQ(text_of(output_window_text), before + added) << c.text;
  }
}

TEST_F(ConnectDialog, ALostConnectionBringsAFreshDialogWithTheLastSettings)
{
  ASSERT_TRUE(pre_game_reached());
  field_set("cform.cnamei", "frank");
  simulate_button_click(dialog_widget("cform.cconnectc"));
  ASSERT_EQ(XtNameToWidget(toplevel, "connectdialog"), nullptr);
  ASSERT_TRUE(fake_server_accept(server));
  // The server's side closes after the join, and the client finds out through its event loop while
  // pre_game_reached() waits.
  fake_server_hang_up(server);
  ASSERT_TRUE(pre_game_reached());
  EXPECT_EQ(last_line_of(output_window_text), "Lost connection to server!");
  // The name typed before the connect, not the "alice" from SetUp(): the fresh dialog is filled
  // from the settings the connect stored.
  EXPECT_EQ(text_of(dialog_widget("cform.cnamei")), "frank");
  EXPECT_EQ(text_of(dialog_widget("cform.chosti")), "127.0.0.1");
  EXPECT_EQ(text_of(dialog_widget("cform.cporti")), std::to_string(server.port));
  EXPECT_FALSE(XtIsSensitive(toplevel));
}

TEST_F(ConnectDialog, TheDirectoryListFillsTheRowsAndAPickFillsHostAndPort)
{
  // The page has four rows, the second with a single cell. That one is left out, and the other
  // three appear in the reverse order of the page, so gamma comes first.
  http_stub_start(stub, page_of({directory_row("alpha.example", "5555", "1.11.4", "Pregame", "3",
                                               "first"),
                                 "<TR BGCOLOR=\"#ffffff\"><TD><a href=\"x\">short</a></TD></TR>\n",
                                 directory_row(std::string(70, 'b'), "5556", "1.11.4",
                                               "Running", "12", "long name"),
                                 directory_row("gamma.example", "6000", "1.11.3", "Pregame",
                                               "0", "")}));
  safe_strcpy_array(directory_url,
                    ("http://127.0.0.1:" + std::to_string(stub.port) + "/list/").c_str());
  ASSERT_TRUE(pre_game_reached());
  simulate_button_click(dialog_widget("cform.cmetac"));
  Widget meta = XtNameToWidget(toplevel, "metadialog");
  ASSERT_TRUE(popped_up(meta));
  const char *title = nullptr;
  XtVaGetValues(meta, XtNtitle, &title, nullptr);
  EXPECT_STREQ(title, "Metaserver List");
  Widget list = XtNameToWidget(meta, "metaform.metalist");
  ASSERT_NE(list, nullptr);
  char gamma[256];
  // Builds the expected row with fixed column widths; the empty comment still leaves the three
  // blanks before it.
  safe_snprintf(gamma, sizeof(gamma), "%-35s %-5s %-11s %-11s %2s   %s", "gamma.example", "6000",
                "1.11.3", "Pregame", "0", "");
  std::vector<std::string> rows = list_rows(list);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], gamma);
  // The name column is 35 wide, but that is a minimum: the 70 letters stay whole and push the
  // other columns to the right.
  EXPECT_EQ(rows[1].substr(0, 71), std::string(70, 'b') + " ");
  EXPECT_EQ(rows[2].substr(0, 14), "alpha.example ");
  EXPECT_EQ(label_of(XtNameToWidget(meta, "metaform.legend")),
            "Server Name                         Port  Version     Status  Players  Comment");
  EXPECT_EQ(widget_width(XtNameToWidget(meta, "metaform.legend")), widget_width(list));
  // A second press while it is up makes nothing new.
  simulate_button_click(dialog_widget("cform.cmetac"));
  EXPECT_EQ(XtNameToWidget(toplevel, "metadialog"), meta);

  // A pick of the second row, with the pointer: the host word is cut to
  // its 63 first characters.
  settle();
  XFontStruct *font = nullptr;
  Dimension internal = 0;
  Dimension spacing = 0;
  XtVaGetValues(list, XtNfont, &font, XtNinternalHeight, &internal, XtNrowSpacing, &spacing,
                nullptr);
  // The height of one list row, worked out from the list's own font and spacing, so the click does
  // not depend on which font was loaded.
  int row_height = font->max_bounds.ascent + font->max_bounds.descent + spacing;
  // Skips the inner margin and one full row, then goes half a row further, which lands in the
  // middle of the second row.
  pointer_click(list, 20, internal + row_height + row_height / 2);
  settle();
  EXPECT_EQ(text_of(dialog_widget("cform.chosti")), std::string(63, 'b'));
  EXPECT_EQ(text_of(dialog_widget("cform.cporti")), "5556");

  std::string shot = test_output_file("qelclient-directory-list.png");
  EXPECT_GE(window_screenshot(test_display(), XtWindow(meta), shot, 3), 3);
  RecordProperty("screenshot", shot);

  // Update asks again; Close takes the dialog down with its rows.
  simulate_button_click(XtNameToWidget(meta, "metaform.update"));
  // The same list widget is read after Update, so the rows were replaced in place and not added to
  // the old ones.
  EXPECT_EQ(list_rows(list).size(), 3u);
  simulate_button_click(XtNameToWidget(meta, "metaform.closecommand"));
  x_events_run(50);
  EXPECT_EQ(XtNameToWidget(toplevel, "metadialog"), nullptr);
  // One request came from opening the list and one from Update. The second press of the directory
  // button while the list was up sent none.
  EXPECT_EQ(http_stub_stop(stub).size(), 2u);
}

TEST_F(ConnectDialog, AnEmptyListIsShownAndAConnectClosesBothDialogs)
{
  // A proper page with a table but no rows. This counts as an answer, so the dialog opens with an
  // empty list and not with an error line.
  http_stub_start(stub, page_of({}));
  // Here the address ends after the port, without the path that the other tests give.
  safe_strcpy_array(directory_url, ("http://127.0.0.1:" + std::to_string(stub.port)).c_str());
  ASSERT_TRUE(pre_game_reached());
  simulate_button_click(dialog_widget("cform.cmetac"));
  Widget meta = XtNameToWidget(toplevel, "metadialog");
  ASSERT_TRUE(popped_up(meta));
  EXPECT_TRUE(list_rows(XtNameToWidget(meta, "metaform.metalist")).empty());
  // The connect is made while the directory list is still open, and has to take that dialog down
  // along with its own.
  simulate_button_click(dialog_widget("cform.cconnectc"));
  x_events_run(50);
  EXPECT_EQ(XtNameToWidget(toplevel, "connectdialog"), nullptr);
  EXPECT_EQ(XtNameToWidget(toplevel, "metadialog"), nullptr);
  EXPECT_TRUE(fake_server_accept(server));
}

TEST_F(ConnectDialog, MoreThanSixtyThreeServersShowTheFirstSixtyThree)
{
  std::vector<std::string> rows;
  // Seven more servers than the list has room for, numbered so that the rows tell which ones were
  // kept.
  for (int i = 0; i < 70; i++) {
    rows.push_back(directory_row("host" + std::to_string(i), "5555", "1.11.4", "Pregame", "1", ""));
  }
  http_stub_start(stub, page_of(rows));
  safe_strcpy_array(directory_url, ("http://127.0.0.1:" + std::to_string(stub.port)).c_str());
  ASSERT_TRUE(pre_game_reached());
  simulate_button_click(dialog_widget("cform.cmetac"));
  Widget meta = XtNameToWidget(toplevel, "metadialog");
  ASSERT_NE(meta, nullptr);
  std::vector<std::string> shown = list_rows(XtNameToWidget(meta, "metaform.metalist"));
  ASSERT_EQ(shown.size(), static_cast<size_t>(META_ROWS_MAX));
  // The rows run backwards from the end of the page, so host69 comes first and the 63rd row is
  // host7 (69 - 62 = 7). The seven left out, host0 to host6, stood at the top of the page.
  EXPECT_EQ(shown.front().substr(0, 7), "host69 ");
  EXPECT_EQ(shown.back().substr(0, 6), "host7 ");
}

TEST_F(ConnectDialog, ARefusedOrSilentDirectoryShowsALineAndNoDialog)
{
  ASSERT_TRUE(pre_game_reached());
  safe_strcpy_array(directory_url,
                    ("http://127.0.0.1:" + std::to_string(loopback_free_port()) + "/").c_str());
  simulate_button_click(dialog_widget("cform.cmetac"));
  EXPECT_EQ(XtNameToWidget(toplevel, "metadialog"), nullptr);
  EXPECT_EQ(last_line_of(output_window_text), "Connection refused");

  // This stub takes the connection but sends no answer, so just the timeout can end the fetch.
  http_stub_start(stub, "", true);
  safe_strcpy_array(directory_url, ("http://127.0.0.1:" + std::to_string(stub.port) + "/").c_str());
  directory_fetch_timeout_ms = 300;
  // A steady clock, so that a change of the system time cannot disturb the measurement.
  auto start = std::chrono::steady_clock::now();
  simulate_button_click(dialog_widget("cform.cmetac"));
  auto waited = std::chrono::steady_clock::now() - start;
  // Well above the 300 ms set here and far below the usual 30000, so passing shows that the
  // shorter limit was in force.
  EXPECT_LT(waited, std::chrono::seconds(3));
  EXPECT_EQ(XtNameToWidget(toplevel, "metadialog"), nullptr);
  EXPECT_EQ(last_line_of(output_window_text), "Connection timed out");
  // The dialog still answers.
  simulate_button_click(dialog_widget("cform.cconnectc"));
  EXPECT_EQ(XtNameToWidget(toplevel, "connectdialog"), nullptr);
}
