// The messages window in the X start-up of this process, fed the server's
// text messages and turn packets through the client core: what it stores
// and shows, its size and scrolling, the buttons by the message's tile,
// the turn's clearing and delay, the computer player's quiet, and F10 and
// the window manager's close. Then against the real qelserver, whose
// computer players fill the turns with messages.
#include <gtest/gtest.h>

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

#include "city.h"
#include "client_feed.h"
#include "game.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "map.h"
#include "mapview.h"
#include "messagewin.h"
#include "options.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "real_game.h"
#include "support.h"
#include "test_world.h"

namespace {

// The tiles used below depend on this size: (43, 4), which is MAP_W + 3, lies off a map 40 wide,
// while both cities stand well inside it.
constexpr int MAP_W = 40;
constexpr int MAP_H = 30;
constexpr int OWN_CITY_X = 10;
constexpr int OWN_CITY_Y = 12;
constexpr int FOREIGN_CITY_X = 20;
constexpr int FOREIGN_CITY_Y = 15;

// Finds a part of the open window by its name at any depth, since "*" binds loosely. A closed
// window gives null, and many tests use that as their check for "closed". The shell is looked up
// first because the second lookup needs a widget to start from.
Widget window_part(const char *name)
{
  Widget shell = XtNameToWidget(toplevel, "meswinpopup");
  if (!shell || std::string(name) == "meswinpopup") {
    return shell;
  }
  return XtNameToWidget(shell, (std::string("*") + name).c_str());
}

// Copies the rows out of the list widget, so a result stays valid after the window changes or
// goes. A closed window gives no rows at all, which differs from the single blank row of an open
// window without messages.
std::vector<std::string> rows_shown()
{
  Widget list = window_part("meswinlist");
  std::vector<std::string> rows;
  if (!list) {
    return rows;
  }
  String *items = nullptr;
  int count = 0;
  XtVaGetValues(list, XtNlist, &items, XtNnumberStrings, &count, nullptr);
  for (int i = 0; i < count; i++) {
    rows.emplace_back(items[i]);
  }
  return rows;
}

// The variable must be a Dimension: XtVaGetValues writes a value of the resource's own size
// through the pointer, so an int here could be filled only in part.
Dimension height_of(Widget w)
{
  Dimension height = 0;
  XtVaGetValues(w, XtNheight, &height, nullptr);
  return height;
}

// Xt counts a widget as sensitive only if its ancestors are too. The window must be open, as the
// widget found is used without a check for null.
bool sensitive(const char *name)
{
  return XtIsSensitive(window_part(name)) == True;
}

// Feeds a chat packet through the client core, as if the server had sent it. The default tile (0,
// 0) counts as no tile, and the default event is one that reaches the messages window, unlike
// E_IMP_BUY.
void message_send(const char *text, int x = 0, int y = 0, int event = E_UNIT_BUILD)
{
  client_receives_message(PKT_CHAT_MSG, text, x, y, event);
}

void turn_end_send()
{
  client_receives([](connection *pc) { write_packet_end_of_turn_notice(pc); });
}

// Only the year is filled in, 20 past the current one; the other fields of the packet stay zero.
void new_year_send()
{
  new_year_packet year = {};
  year.year = game.year + 20;
  client_receives([&](connection *pc) { write_packet_new_year(pc, &year); });
}

// The form in which the window stores a short text: "Tarn celebrates." has 16 characters and gets
// 34 spaces after it, while a text of 50 or more stays as it is.
std::string padded(const std::string &text)
{
  return text.size() >= 50 ? text : text + std::string(50 - text.size(), ' ');
}

class MessagesWindow : public MainWindowTest {
protected:
  // The players must exist before the own player is looked up and the cities are given to them.
  // The routing is set and the store emptied last, so that each test starts without messages and
  // its first message is row 0.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    main_window_game_ready();
    world_reset(MAP_W, MAP_H);
    world_players(2);
    game.own_player_index = 0;
    game.own_player = player_by_number(0);
    world_add_city(0, 101, OWN_CITY_X, OWN_CITY_Y, "Tarn");
    world_add_city(1, 102, FOREIGN_CITY_X, FOREIGN_CITY_Y, "Velm");
    client_state_set(CLIENT_GAME_RUNNING_STATE);
    message_where_init();
    meswin_clear();
  }
  // The store, the turn's delay and ai_popup_windows are state of the process and outlive a test.
  // They are put back here, so that a test that stops between the turn's end and the new year does
  // not hold up the next one's window.
  void TearDown() override
  {
    meswin_dialog_destroy(nullptr);
    meswin_clear();
    meswin_update_delay_off();
    ai_popup_windows = 0;
    MainWindowTest::TearDown();
  }
};

TEST_F(MessagesWindow, F10OpensAnEmptyStoreAsOneBlankRowThatTheManagerCloses)
{
  key_press(map_canvas, XK_F10);
  x_events_run(50);
  ASSERT_NE(window_part("meswinpopup"), nullptr);
  // The placeholder is 56 spaces, wider than the 50 a short message is padded to, so the two
  // cannot be confused.
  EXPECT_EQ(rows_shown(), std::vector<std::string>{std::string(56, ' ')});
  EXPECT_FALSE(sensitive("meswingotocommand"));
  EXPECT_FALSE(sensitive("meswinpopcitycommand"));
  const char *title = nullptr;
  XtVaGetValues(window_part("meswinpopup"), XtNtitle, &title, nullptr);
  EXPECT_STREQ(title, "Messages");

  // The close arrives as an event, so the window goes only once the loop has handled it. The check
  // therefore runs events until the lookup gives null or the wait ends.
  client_window_close(display, XtWindow(window_part("meswinpopup")));
  x_events_run_until([] { return window_part("meswinpopup") == nullptr; }, 2000);
  EXPECT_EQ(window_part("meswinpopup"), nullptr);
}

TEST_F(MessagesWindow, AMessagePopsTheWindowUpWithoutTheGamePrefixPaddedTo50)
{
  const std::string long_text(70, 'x');
  message_send("Game: Tarn celebrates.");
  ASSERT_NE(window_part("meswinpopup"), nullptr);
  message_send("Velm: hello");
  message_send(long_text.c_str());
  // A purchase goes to the output window only.
  message_send("Game: Temple bought.", 0, 0, E_IMP_BUY);
  // Three rows from four messages: "Game: " is cut from the first, the 70 characters are kept
  // whole, and the purchase is missing.
  EXPECT_EQ(rows_shown(),
            (std::vector<std::string>{padded("Tarn celebrates."), padded("Velm: hello"),
                                      long_text}));
  EXPECT_EQ(last_line_of(output_window_text), "Game: Temple bought.");

  // Closed and opened again, it shows every message stored so far.
  meswin_dialog_destroy(nullptr);
  // The message itself brings the closed window back, or rows_shown would be empty. The count is
  // the three rows from before plus this one.
  message_send("Game: One more.");
  EXPECT_EQ(rows_shown().size(), 4u);
  meswin_dialog_open();
  EXPECT_EQ(rows_shown().back(), padded("One more."));
}

TEST_F(MessagesWindow, TwentyFourRowsShowWholeAndTheTwentyFifthScrollsToTheNewest)
{
  for (int i = 0; i < 24; i++) {
    message_send(("Game: message " + std::to_string(i)).c_str());
  }
  x_events_run(50);
  Widget viewport = window_part("meswinviewport");
  Widget list = window_part("meswinlist");
  // Up to 24 rows the view is as high as the list, so nothing is hidden and the list stays at y 0.
  EXPECT_EQ(height_of(viewport), height_of(list));
  Position list_y = 0;
  XtVaGetValues(list, XtNy, &list_y, nullptr);
  EXPECT_EQ(list_y, 0);

  message_send("Game: message 24");
  x_events_run(50);
  Dimension internal = 0;
  XtVaGetValues(list, XtNinternalHeight, &internal, nullptr);
  // The list's height is its rows plus a margin above and below. With rows of 15 and a margin of
  // 2, 25 rows make 379, and (379 - 4) / 25 gives 15 again. The view then has to stay at 24 * 15 +
  // 4 = 364.
  int row_height = (height_of(list) - 2 * internal) / 25;
  EXPECT_EQ(height_of(viewport), 24 * row_height + 2 * internal);
  // Scrolled to the end: the newest row is inside the view.
  XtVaGetValues(list, XtNy, &list_y, nullptr);
  // Scrolling moves the list up inside the view, so its y turns negative. With the same numbers, y
  // is -15 at the end and the last row's bottom is -15 + 379 - 2 = 362, within the 364 of the
  // view.
  int last_row_bottom = list_y + height_of(list) - internal;
  EXPECT_LT(list_y, 0);
  EXPECT_LE(last_row_bottom, height_of(viewport));
  window_screenshot(test_display(), XtWindow(window_part("meswinpopup")),
                    test_output_file("messages-window.png"), 3);
}

TEST_F(MessagesWindow, TheButtonsFollowTheSelectedMessagesTile)
{
  struct tile_case {
    const char *what;
    int x, y;
    bool goto_on, popcity_on;
  };
  const tile_case cases[] = {
      {"no tile", 0, 0, false, false},
      {"no tile (255)", 255, 255, false, false},
      {"off the map", MAP_W + 3, 4, false, false},
      {"a plain tile", 3, 4, true, false},
      {"a foreign city", FOREIGN_CITY_X, FOREIGN_CITY_Y, true, false},
      {"an own city", OWN_CITY_X, OWN_CITY_Y, true, true},
  };
  // The store was emptied in SetUp and keeps the order of arrival, so the row number of a message
  // is also its index in the table.
  for (const tile_case &c : cases) {
    message_send(c.what, c.x, c.y);
  }
  x_events_run(100);
  for (int row = 0; row < 6; row++) {
    list_row_click(window_part("meswinlist"), row);
    EXPECT_EQ(sensitive("meswingotocommand"), cases[row].goto_on) << cases[row].what;
    EXPECT_EQ(sensitive("meswinpopcitycommand"), cases[row].popcity_on) << cases[row].what;
  }

  // Goto location centres the map on the foreign city's tile.
  list_row_click(window_part("meswinlist"), 4);
  // Row 4 is the foreign city, where Goto works although the city popup does not.
  simulate_button_click(window_part("meswingotocommand"));
  int x = 0;
  int y = 0;
  mapcanvas_center_tile(&x, &y);
  EXPECT_EQ(x, FOREIGN_CITY_X);
  EXPECT_EQ(y, FOREIGN_CITY_Y);

  // Clearing shows the placeholder and takes both buttons away.
  list_row_click(window_part("meswinlist"), 5);
  meswin_clear();
  EXPECT_EQ(rows_shown(), std::vector<std::string>{std::string(56, ' ')});
  EXPECT_FALSE(sensitive("meswingotocommand"));
  EXPECT_FALSE(sensitive("meswinpopcitycommand"));
}

// The end of turn empties the store and starts a delay in which messages are stored but not shown;
// the new year ends the delay. Both an open and a closed window are tried during it.
TEST_F(MessagesWindow, TheEndOfTurnClearsAndTheNewYearShowsWhatCameBetween)
{
  message_send("Game: last turn's news");
  ASSERT_NE(window_part("meswinpopup"), nullptr);
  turn_end_send();
  EXPECT_EQ(rows_shown(), std::vector<std::string>{std::string(56, ' ')});
  message_send("Game: between the turns");
  // The window waits for the new year.
  EXPECT_EQ(rows_shown(), std::vector<std::string>{std::string(56, ' ')});
  // With the window closed, a message during the delay must not open it either, though the same
  // message would at any other time.
  meswin_dialog_destroy(nullptr);
  message_send("Game: still between");
  EXPECT_EQ(window_part("meswinpopup"), nullptr);

  new_year_send();
  ASSERT_NE(window_part("meswinpopup"), nullptr);
  // Both held messages appear in the order they came, and the news from before the end of turn is
  // gone.
  EXPECT_EQ(rows_shown(), (std::vector<std::string>{padded("between the turns"),
                                                     padded("still between")}));
}

TEST_F(MessagesWindow, AComputerPlayerStoresWithoutPoppingUpUnlessAsked)
{
  // Under computer control a message is stored but opens no window. Opening it by hand then proves
  // that nothing was lost.
  game.own_player->ai.control = 1;
  message_send("Game: quiet one");
  message_send("Game: quiet two");
  EXPECT_EQ(window_part("meswinpopup"), nullptr);
  meswin_dialog_open();
  EXPECT_EQ(rows_shown(), (std::vector<std::string>{padded("quiet one"), padded("quiet two")}));

  meswin_dialog_destroy(nullptr);
  ai_popup_windows = 1;
  message_send("Game: asked for");
  EXPECT_NE(window_part("meswinpopup"), nullptr);
  game.own_player->ai.control = 0;
}

// The real server's turn: F10 opens the window and the window manager
// closes it; then the computer players' moves and the cities' news of the
// turn bring it up by itself after the new year.
class MessagesWindowGame : public RealGameTest {
protected:
  // The routing is set before the game starts, so that messages arriving during the base class's
  // set-up already find it.
  void SetUp() override
  {
    message_where_init();
    RealGameTest::SetUp();
  }
  void TearDown() override
  {
    meswin_dialog_destroy(nullptr);
    RealGameTest::TearDown();
  }
};

TEST_F(MessagesWindowGame, F10OpensItAndTheTurnsNewsBringsItUpAfterTheNewYear)
{
  // F10 through the real keyboard, then the window manager's close.
  meswin_dialog_destroy(nullptr);
  // The real key press names no window, so the click first brings the pointer to the map.
  pointer_click(map_canvas, 5, 5);
  xdotool_run({"key", "F10"});
  ASSERT_TRUE(x_events_run_until([] { return window_part("meswinpopup") != nullptr; }, 3000));
  x_events_run(200);
  // A second connection sees the window as another X client does, by its title, and sends the
  // close from outside. The client's own loop must still run afterwards to handle it.
  Display *other = XOpenDisplay(test_display().c_str());
  ASSERT_NE(other, nullptr);
  Window shown = titled_window_wait(other, "Messages", 5);
  ASSERT_NE(shown, 0u);
  window_screenshot(test_display(), shown, test_output_file("messages-window-game.png"), 3);
  client_window_close(other, shown);
  EXPECT_TRUE(x_events_run_until([] { return window_part("meswinpopup") == nullptr; }, 3000));
  XCloseDisplay(other);

  // Every other player to the computer, for more news.
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = player_by_number(i);
    // "aitoggle" switches both ways, so a player already under computer control is left out, or
    // the command would hand it back. Waiting for the reply each time makes sure the switch is
    // done before the turn ends.
    if (pplayer != game.own_player && pplayer->is_alive && !pplayer->ai.control) {
      process_send(server.child, std::string("aitoggle ") + pplayer->name + "\n");
      ASSERT_TRUE(process_wait_output(server.child, "is now under AI control.", 10.0))
          << server.child.out;
    }
  }
  // The window must be closed here, or its presence after the turn would prove nothing.
  meswin_dialog_destroy(nullptr);
  ASSERT_TRUE(turn_passed()) << server.child.out;
  x_events_run(300);
  // The turn's news brought the window up by itself.
  ASSERT_NE(window_part("meswinpopup"), nullptr);
  std::vector<std::string> rows = rows_shown();
  ASSERT_FALSE(rows.empty());
  EXPECT_NE(rows[0], std::string(56, ' '));
  for (const std::string &row : rows) {
    EXPECT_GE(row.size(), 50u) << row;
    // Searching backwards from position 0 can match only at the start of the row, so "Game: "
    // later in a text would be accepted.
    EXPECT_NE(row.rfind("Game: ", 0), 0u) << row;
  }
  Widget viewport = window_part("meswinviewport");
  Widget list = window_part("meswinlist");
  // How much news a real turn brings is not fixed, so both sides of the limit of 24 rows are
  // allowed for.
  if (rows.size() <= 24) {
    EXPECT_EQ(height_of(viewport), height_of(list));
  } else {
    EXPECT_LT(height_of(viewport), height_of(list));
  }
}

}  // namespace
