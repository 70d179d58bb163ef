// The players dialog and the intelligence report over a game in the
// client's model: the rows, the buttons acting on the row's player, what
// they send to a scripted server, and the report's lines.
#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>

#include <string>

#include "chatline.h"
#include "dialog_world.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "player.h"
#include "plrdlg.h"
#include "support.h"
#include "tech.h"

namespace {

// Fixture that gives the own player two rivals who differ in each thing the dialog reacts to: Bram
// is computer controlled, at war and without an embassy, Cyrus has an embassy and a cease-fire.
// The helpers look widgets up afresh on each call, so they hold no pointer into a popup that has
// been closed.
class PlayersDialog : public DialogWorldTest {
protected:
  void SetUp() override
  {
    DialogWorldTest::SetUp();
    player *own = game.own_player;
    // An embassy with Cyrus only; a cease-fire with him.
    own->embassy = 1u << CYRUS;
    // The 16 is the number expected in the row as "Cease-fire (16)".
    own->diplstates[CYRUS] = {DS_CEASEFIRE, 16, 0};
    own->diplstates[BRAM] = {DS_WAR, 0, 0};
    player *bram = player_by_number(BRAM);
    // Longer than the name column on purpose: with the "*" of a computer player in front, the row
    // keeps 16 characters, "*Bartholomew-the".
    safe_strcpy_array(bram->name, "Bartholomew-the-Great");
    bram->ai.control = 1;
    bram->nturns_idle = 3;
    bram->reputation = 1000;
    bram->is_connected = 0;
    player *cyrus = player_by_number(CYRUS);
    // A count of 4 is expected in the row as "(idle 3 turns)", one less than the field. Bram's
    // count of 3 adds no such text to his row.
    cyrus->nturns_idle = 4;
    cyrus->turn_done = 1;
    cyrus->reputation = 600;
    safe_strcpy_array(cyrus->addr, "10.0.0.7");
    own->reputation = -1;
  }
  static Widget widget(const char *name)
  {
    // The leading and middle "*" skip the forms in between, so only the popup and widget names
    // must match. The result is null while the popup does not exist, which the F3 test uses to
    // wait for it.
    std::string path = std::string("*playerspopup*") + name;
    return XtNameToWidget(toplevel, path.c_str());
  }
  static std::vector<std::string> rows()
  {
    // XtVaGetValues hands back the widget's own list pointer, not a copy. The strings are copied
    // into the vector so that a later refresh cannot change rows already read. The dialog must be
    // open.
    String *list = nullptr;
    int count = 0;
    XtVaGetValues(widget("playerslist"), XtNlist, &list, XtNnumberStrings, &count, nullptr);
    return std::vector<std::string>(list, list + count);
  }
  static void select_row(int row)
  {
    // XawListHighlight marks a row without running the list's callbacks, so both halves of a click
    // are done here: the highlight, then the callback with the row's index. The string in the
    // structure stays null.
    XawListHighlight(widget("playerslist"), row);
    XawListReturnStruct selected = {nullptr, row};
    XtCallCallbacks(widget("playerslist"), XtNcallback, &selected);
  }
  // XtCallCallbacks runs the callbacks even of an insensitive button, which a real click would not
  // do. This lets a test reach the checks inside a handler.
  static void press(const char *name) { XtCallCallbacks(widget(name), XtNcallback, nullptr); }
};

TEST_F(PlayersDialog, RowsShowEveryPlayerButTheBarbariansAndF3OpensThem)
{
  // F3 over the map, from the real keyboard, once the menus know the game.
  menus_refresh();
  x_events_run(100);
  Position x = 0;
  Position y = 0;
  // mousemove takes positions on the screen, so the point (20, 20) inside the map is translated to
  // root window coordinates first.
  XtTranslateCoords(map_canvas, 20, 20, &x, &y);
  xdotool_run({"mousemove", std::to_string(x), std::to_string(y), "key", "F3"});
  // The key travels through the X server, so the dialog appears only after some turns of the event
  // loop.
  ASSERT_TRUE(x_events_run_until([] { return widget("playerslist") != nullptr; }, 3000));
  Widget shell = XtNameToWidget(toplevel, "playerspopup");
  x_events_run(200);
  EXPECT_TRUE(is_popped_up(shell));
  // A second connection sees the window as another X client does, by its title on the server.
  Display *watcher = XOpenDisplay(test_display().c_str());
  ASSERT_NE(watcher, nullptr);
  EXPECT_NE(titled_window_wait(watcher, "Players", 3), 0u);
  XCloseDisplay(watcher);

  // Three rows for four player slots. The own row has "-" for both the pact and the reputation,
  // and its embassy column is blank.
  const std::vector<std::string> want = {
      "Ada              Valdor                -               -             moving   ---.---.---.---",
      "*Bartholomew-the Kessan                War             Spotless               ---.---.---.---",
      "Cyrus            Talmor          X     Cease-fire (16) Questionable  done     10.0.0.7       "
      "(idle 3 turns)",
  };
  EXPECT_EQ(rows(), want);
  window_screenshot(test_display(), XtWindow(shell), test_output_file("qelclient-players.png"), 4);

  // A refresh after a player's news: a dead player's row.
  player_by_number(CYRUS)->is_alive = 0;
  // Changing the model does not touch the list; the rows are rebuilt only by the refresh.
  players_dialog_refresh();
  EXPECT_NE(rows()[2].find("R.I.P"), std::string::npos);

  // The rows stop at 30, however many players the server names.
  game.nplayers = MAX_NUM_PLAYERS;
  players_dialog_refresh();
  EXPECT_EQ(rows().size(), 30u);
}

TEST_F(PlayersDialog, ButtonsActOnTheRowsPlayerAndSendItsNumber)
{
  players_dialog_open();
  // Row 2 is player 3: the barbarian in slot 2 has no row.
  select_row(2);
  EXPECT_TRUE(is_sensitive(widget("playersmeetcommand")));
  EXPECT_TRUE(is_sensitive(widget("playersintcommand")));
  EXPECT_TRUE(is_sensitive(widget("playerswarcommand")));
  EXPECT_FALSE(is_sensitive(widget("playerssshipcommand")));
  press("playersmeetcommand");
  // 23 bytes are three of header (two of length, one of type) and five fields of four bytes. The
  // player's number is sent, 3 for Cyrus, and not the row, 2.
  EXPECT_EQ(sent(23), packet_bytes(43, uint32_fields({OWN, CYRUS, 0, 0, 0})));
  press("playerswarcommand");
  EXPECT_EQ(sent(7), packet_bytes(59, uint32_fields({CYRUS})));
  // Player news rebuilds the rows; the selection stays with its player.
  players_dialog_refresh();
  press("playerswarcommand");
  EXPECT_EQ(sent(7), packet_bytes(59, uint32_fields({CYRUS})));

  // Bram: at war and no embassy.
  select_row(1);
  EXPECT_FALSE(is_sensitive(widget("playersmeetcommand")));
  EXPECT_FALSE(is_sensitive(widget("playersintcommand")));
  EXPECT_FALSE(is_sensitive(widget("playerswarcommand")));
  // The button is grey, but the callback is run directly, so the handler's own embassy check has
  // to answer with the message and send nothing.
  press("playersmeetcommand");
  EXPECT_EQ(last_line_of(output_window_text),
            "Game: You need an embassy to establish a diplomatic meeting.");
  expect_nothing_sent();

  // The own row: no pact with oneself.
  game.own_player->spaceship.state = SSHIP_STARTED;
  // The spaceship state is set before the row is selected because selecting is what works out
  // which buttons are sensitive.
  select_row(0);
  EXPECT_FALSE(is_sensitive(widget("playerswarcommand")));
  EXPECT_TRUE(is_sensitive(widget("playerssshipcommand")));

  // A dead player: no meeting and no report; the pact button keeps its
  // state.
  select_row(2);
  // The selection just before this, with Cyrus alive, turns the pact button on again after the own
  // row had turned it off. Without it the last check below would test the state left by row 0.
  player_by_number(CYRUS)->is_alive = 0;
  select_row(2);
  EXPECT_FALSE(is_sensitive(widget("playersmeetcommand")));
  EXPECT_FALSE(is_sensitive(widget("playersintcommand")));
  EXPECT_TRUE(is_sensitive(widget("playerswarcommand")));

  // Nothing selected: the buttons do nothing.
  XawListUnhighlight(widget("playerslist"));
  press("playerswarcommand");
  expect_nothing_sent();

  press("playersclosecommand");
  EXPECT_EQ(XtNameToWidget(toplevel, "playerspopup"), nullptr);
  // With the dialog gone a refresh must simply return; getting past this call is the check.
  players_dialog_refresh();
}

TEST_F(PlayersDialog, TheIntelligenceReportMarksTheAdvancesTheOwnPlayerLacks)
{
  player *cyrus = player_by_number(CYRUS);
  // Cyrus knows advances 1 and 2, the own player only 1, so the report lists both and puts the
  // star on the second, "Bronze*".
  tech_state_set(cyrus, 1, TECH_KNOWN);
  tech_state_set(cyrus, 2, TECH_KNOWN);
  tech_state_set(game.own_player, 1, TECH_KNOWN);
  // The order is gold, tax, science, luxury, as the four labels below confirm.
  cyrus->economic = {321, 40, 50, 10};
  cyrus->research.researching = 3;
  cyrus->research.researched = 5;
  cyrus->government = GOV_TRIBE;
  players_dialog_open();
  select_row(2);
  press("playersintcommand");
  Widget report = XtNameToWidget(toplevel, "intelpopup");
  ASSERT_NE(report, nullptr);
  x_events_run(200);
  EXPECT_FALSE(is_sensitive(main_form));
  auto text = [](const char *name) {
    return label_of(XtNameToWidget(toplevel, (std::string("*intelpopup*") + name).c_str()));
  };
  EXPECT_EQ(text("inteltitlelabel"), "Intelligence Information for the Talmor Empire");
  EXPECT_EQ(text("intelnamelabel"), "Ruler: Lord Cyrus");
  EXPECT_EQ(text("intelgovlabel"), "Government: Tribe");
  EXPECT_EQ(text("intelgoldlabel"), "Gold: 321");
  EXPECT_EQ(text("inteltaxlabel"), "Tax: 40%");
  EXPECT_EQ(text("intelscilabel"), "Science: 50%");
  EXPECT_EQ(text("intelluxlabel"), "Luxury: 10%");
  EXPECT_EQ(text("intelreslabel"),
            "Researching: Ceramics(5/" + std::to_string(research_points_needed(cyrus)) + ")");
  EXPECT_EQ(text("intelcapitallabel"), "Capital: (Unknown)");
  String *list = nullptr;
  int count = 0;
  XtVaGetValues(XtNameToWidget(toplevel, "*intelpopup*inteltechlist"), XtNlist, &list,
                XtNnumberStrings, &count, nullptr);
  EXPECT_EQ(std::vector<std::string>(list, list + count),
            (std::vector<std::string>{"Alphabet", "Bronze*"}));
  window_screenshot(test_display(), XtWindow(report), test_output_file("qelclient-intel.png"), 3);

  // A second report waits for the first to close.
  intel_dialog_open(player_by_number(BRAM));
  // The same widget and the title still naming Cyrus's nation show that the call for Bram neither
  // replaced nor refilled the open report.
  EXPECT_EQ(XtNameToWidget(toplevel, "intelpopup"), report);
  EXPECT_EQ(text("inteltitlelabel"), "Intelligence Information for the Talmor Empire");
  simulate_button_click(XtNameToWidget(toplevel, "*intelpopup*intelclosecommand"));
  x_events_run(50);
  EXPECT_EQ(XtNameToWidget(toplevel, "intelpopup"), nullptr);
  EXPECT_TRUE(is_sensitive(main_form));

  // With no advance being researched the report names the next future one: 2 are held, so it says
  // 3. The 5 points set earlier still count.
  cyrus->research.researching = A_NONE;
  cyrus->futuretech = 2;
  intel_dialog_open(cyrus);
  EXPECT_EQ(text("intelreslabel"), "Researching Future Tech. 3: 5/" +
                                       std::to_string(research_points_needed(cyrus)));
}

}  // namespace
