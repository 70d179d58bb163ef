// The treaty meeting dialogs over a game in the client's model, opened
// and changed by a scripted server's packets 43 to 47: the menus by what
// each side can give, the requests byte for byte, the gold input, the
// clause list and the thumbs, and two meetings side by side.
#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

#include "chatline.h"
#include "city.h"
#include "dialog_world.h"
#include "diplodlg.h"
#include "game.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "improvement.h"
#include "mapview.h"
#include "packets.h"
#include "packets_request.h"
#include "player.h"
#include "tech.h"
#include "test_world.h"

namespace {

// Scripted server packets open and change the treaty dialogs. Each test looks a dialog up by its
// pair of players and then reads or works its widgets directly. MeetingDialog first sets the
// advances, gold and cities that the expected menus, gold limits and clause rows follow from.
// Requests from the controls are compared with whole packets built by bytes(). A control only
// sends its request, while clauses and thumbs change when a packet comes back, so a test that
// needs them must play the server's part itself.
constexpr int ALDER = 204;
constexpr int BETA = 203;

class MeetingDialog : public DialogWorldTest {
protected:
  void SetUp() override
  {
    DialogWorldTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // lines below would go on with a world that may not exist.
    if (HasFatalFailure()) {
      return;
    }
    player *own = game.own_player;
    player *cyrus = player_by_number(CYRUS);
    // Advance 1 is known to both sides, so neither menu may offer it. Advances 2 (Bronze) and 3
    // (Ceramics) are known only to Cyrus. The own player can reach 3 but does not know it, so it
    // must still be offered.
    tech_state_set(own, 1, TECH_KNOWN);
    tech_state_set(cyrus, 1, TECH_KNOWN);
    tech_state_set(cyrus, 2, TECH_KNOWN);
    tech_state_set(own, 3, TECH_REACHABLE);
    tech_state_set(cyrus, 3, TECH_KNOWN);
    // Differs from the own treasury of 100, so a gold limit taken from the wrong side shows up in
    // the labels and in the gold cases.
    cyrus->economic.gold = 250;
    // The ids run against the alphabet: 201 is Zeta and 204 is Alder. A menu in id order would
    // therefore fail, and the small letter in "beta" also catches a sort by plain character codes,
    // which would put it after Zeta.
    world_add_city(OWN, 201, 2, 2, "Zeta");
    // The capital keeps Home out of the city menu, which lists only the other three.
    world_add_city(OWN, 202, 4, 2, "Home")->improvements[B_CAPITAL] = 1;
    world_add_city(OWN, BETA, 6, 2, "beta");
    world_add_city(OWN, ALDER, 8, 2, "Alder");
    world_add_city(CYRUS, 301, 2, 10, "Capitol")->improvements[B_CAPITAL] = 1;
  }

  // Returns null when the packet opened no meeting for the pair, so callers check the result
  // before using it. For a pair that is already meeting it returns the existing record.
  diplodlg_record *opened(int other)
  {
    server_sends_diplomacy(PKT_DIPLOMACY_INIT_MEETING, OWN, other);
    return diplomacy_dialog_find(game.own_player, player_by_number(other));
  }
  // What the client sent for one meeting request.
  std::vector<unsigned char> request() { return sent(23); }
  // The five 32-bit fields take 20 bytes. With the 3 bytes of the packet header that makes the 23
  // that request() reads.
  static std::vector<unsigned char> bytes(int type, int plrno0, int plrno1, int giver,
                                          int clause_type, int value)
  {
    return packet_bytes(type, uint32_fields({plrno0, plrno1, giver, clause_type, value}));
  }
  // Relies on the menu being a child of its button and on each entry's widget name being the same
  // as its label. A label that is not in the menu gives null.
  static Widget entry(Widget menu_button, const char *label)
  {
    return XtNameToWidget(menu_button, (std::string("menu.") + label).c_str());
  }
  static std::vector<std::string> entries(Widget menu_button)
  {
    std::vector<std::string> labels;
    Widget menu = XtNameToWidget(menu_button, "menu");
    WidgetList children = nullptr;
    Cardinal count = 0;
    // The children array belongs to the menu widget, so it is read at once and not freed.
    XtVaGetValues(menu, XtNchildren, &children, XtNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; i++) {
      labels.push_back(label_of(children[i]));
    }
    return labels;
  }
  // Runs the entry's callbacks without popping the menu up, so the result does not depend on
  // pointer grabs or the menu's position.
  static void choose(Widget menu_button, const char *label)
  {
    XtCallCallbacks(entry(menu_button, label), XtNcallback, nullptr);
  }
  // Copies the rows into strings, so the result stays usable when the dialog later gives its list
  // widget new rows.
  static std::vector<std::string> clause_rows(const diplodlg_record *d)
  {
    String *list = nullptr;
    int count = 0;
    XtVaGetValues(d->dipclauselist, XtNlist, &list, XtNnumberStrings, &count, nullptr);
    return std::vector<std::string>(list, list + count);
  }
  // Reads the pixmap the widget shows, not the treaty's flags, so it tests what the player sees. A
  // bitmap that is neither thumb fails the test and counts as down.
  static bool thumb_up(Widget thumb)
  {
    Pixmap bitmap = 0;
    XtVaGetValues(thumb, XtNbitmap, &bitmap, nullptr);
    EXPECT_TRUE(bitmap == thumb_pixmap_for(0) || bitmap == thumb_pixmap_for(1));
    return bitmap == thumb_pixmap_for(1);
  }
  // Replaces whatever the input held, then presses Return. The events are run here so that the
  // callback has done its work before the caller looks at the connection.
  static void gold_enter(Widget input, const char *text)
  {
    XtVaSetValues(input, XtNstring, text, nullptr);
    key_press(input, XK_Return);
    x_events_run(20);
  }
};

TEST_F(MeetingDialog, OpensOnePerPairWithMenusByWhatEachSideCanGive)
{
  diplodlg_record *d = opened(CYRUS);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->treaty.plr0, game.own_player);
  x_events_run(300);
  EXPECT_TRUE(is_popped_up(d->shell));
  EXPECT_EQ(label_of(d->dipheadline[0]), "The Valdor offerings");
  EXPECT_EQ(label_of(d->dipheadline[1]), "The Talmor offerings");
  EXPECT_EQ(label_of(d->dipheadlinem),
            "              This Eternal Treaty\n"
            "marks the results of the diplomatic work between\n"
            "              The Valdor Lord Ada\n"
            "                      and\n"
            "             The Talmor Lord Cyrus");
  EXPECT_EQ(label_of(d->dipgoldlabel[0]), "Gold(max 100)");
  EXPECT_EQ(label_of(d->dipgoldlabel[1]), "Gold(max 250)");
  EXPECT_EQ(label_of(d->dipacceptlabel[1]), "Talmor view:");

  // The own side knows nothing that Cyrus lacks; he gives what the own
  // player does not know or can reach next, and has only his capital.
  EXPECT_FALSE(is_sensitive(d->diptechmenubutton[0]));
  EXPECT_TRUE(is_sensitive(d->diptechmenubutton[1]));
  EXPECT_EQ(entries(d->diptechmenubutton[1]), (std::vector<std::string>{"Bronze", "Ceramics"}));
  EXPECT_TRUE(is_sensitive(d->dipcitymenubutton[0]));
  // Sorted by name without regard to case, and without the capital Home.
  EXPECT_EQ(entries(d->dipcitymenubutton[0]),
            (std::vector<std::string>{"Alder", "beta", "Zeta"}));
  EXPECT_FALSE(is_sensitive(d->dipcitymenubutton[1]));
  EXPECT_EQ(entries(d->dippactmenubutton),
            (std::vector<std::string>{"Cease-fire", "Peace", "Alliance"}));
  window_screenshot(test_display(), XtWindow(d->shell), test_output_file("qelclient-meeting.png"),
                    4);

  // The same pair again: the same dialog; another pair: a dialog of its
  // own; player numbers that name no player in use: none.
  EXPECT_EQ(opened(CYRUS), d);
  diplodlg_record *with_bram = opened(BRAM);
  ASSERT_NE(with_bram, nullptr);
  EXPECT_NE(with_bram, d);
  server_sends_diplomacy(PKT_DIPLOMACY_INIT_MEETING, OWN, 7);
  server_sends_diplomacy(PKT_DIPLOMACY_INIT_MEETING, OWN, 40);
  server_sends_diplomacy(PKT_DIPLOMACY_INIT_MEETING, -1, CYRUS);
  EXPECT_EQ(diplomacy_dialog_find(game.own_player, player_by_number(7)), nullptr);

  // The server closes one meeting; the other stays.
  server_sends_diplomacy(PKT_DIPLOMACY_CANCEL_MEETING, OWN, BRAM);
  EXPECT_EQ(diplomacy_dialog_find(game.own_player, player_by_number(BRAM)), nullptr);
  // The players are given in the opposite order here, so the lookup must find a meeting whichever
  // of the two comes first.
  EXPECT_EQ(diplomacy_dialog_find(player_by_number(CYRUS), game.own_player), d);
}

TEST_F(MeetingDialog, EveryControlSendsItsRequestAndNothingElseChanges)
{
  diplodlg_record *d = opened(CYRUS);
  ASSERT_NE(d, nullptr);
  x_events_run(200);
  choose(d->dipmapmenubutton[0], "World-map");
  // The fields after the pair are the giver, the clause type and its value. A map needs no value,
  // so 0 is sent.
  EXPECT_EQ(request(), bytes(44, OWN, CYRUS, OWN, 2, 0));
  choose(d->dipmapmenubutton[1], "Sea-map");
  EXPECT_EQ(request(), bytes(44, OWN, CYRUS, CYRUS, 3, 0));
  choose(d->diptechmenubutton[1], "Ceramics");
  // Cyrus stands first in the pair here because he is the giver, unlike in the sea map request
  // above, where the own player stays first. The byte comparison pins both orders. The value 3 is
  // the advance Ceramics.
  EXPECT_EQ(request(), bytes(44, CYRUS, OWN, CYRUS, 0, 3));
  choose(d->dipcitymenubutton[0], "beta");
  EXPECT_EQ(request(), bytes(44, OWN, CYRUS, OWN, 4, BETA));
  choose(d->dippactmenubutton, "Peace");
  // A pact has no giving side, so the own player is sent as the giver.
  EXPECT_EQ(request(), bytes(44, OWN, CYRUS, OWN, 6, 0));
  choose(d->dippactmenubutton, "Alliance");
  EXPECT_EQ(request(), bytes(44, OWN, CYRUS, OWN, 7, 0));
  // Nothing listed until the server's echo.
  EXPECT_TRUE(clause_rows(d).empty());
  EXPECT_EQ(clause_list_count(&d->treaty.clauses), 0);

  pointer_click(d->dipacceptcommand);
  x_events_run(100);
  EXPECT_EQ(request(), bytes(47, OWN, CYRUS, OWN, 0, 0));
  // The click alone does not raise the thumb; that waits for the server's acceptance packet.
  EXPECT_FALSE(thumb_up(d->dipacceptthumb[0]));
  // Erase without a selection sends nothing.
  simulate_button_click(d->diperaseclausecommand);
  expect_nothing_sent();

  pointer_click(d->dipclosecommand);
  x_events_run(100);
  EXPECT_EQ(request(), bytes(46, OWN, CYRUS, 0, 0, 0));
  // The dialog goes as soon as Close is pressed, without a cancel packet from the server.
  EXPECT_EQ(diplomacy_dialog_find(game.own_player, player_by_number(CYRUS)), nullptr);
}

// side picks the input, 0 for the own player and 1 for Cyrus, and amount counts only when the text
// is accepted.
struct gold_case {
  const char *text;
  int side;
  bool accepted;
  int amount;
};

// Each limit is tried at its edge: 100 and 101 for the own side, 250 and 251 for Cyrus. Leading
// blanks and trailing words are ignored, so "  42 coins" gives 42, and text without a number
// counts as 0, which is a valid offer. A number too long for an integer must be refused, not
// wrapped into range.
const gold_case gold_cases[] = {
    {"0", 0, true, 0},
    {"100", 0, true, 100},
    {"101", 0, false, 0},
    {"250", 1, true, 250},
    {"251", 1, false, 0},
    {"-1", 0, false, 0},
    {"gold", 0, true, 0},
    {"  42 coins", 1, true, 42},
    {"99999999999999999999", 0, false, 0},
};

TEST_F(MeetingDialog, GoldUpToTheGiversTreasuryIsOfferedWithReturn)
{
  diplodlg_record *d = opened(CYRUS);
  ASSERT_NE(d, nullptr);
  x_events_run(200);
  // From the real keyboard first.
  pointer_click(d->dipgoldinput[0]);
  xdotool_run({"type", "--delay", "0", "60"});
  xdotool_run({"key", "Return"});
  x_events_run(100);
  EXPECT_EQ(request(), bytes(44, OWN, CYRUS, OWN, 1, 60));
  EXPECT_EQ(text_of(d->dipgoldinput[0]), "");

  for (const gold_case &c : gold_cases) {
    SCOPED_TRACE(c.text);
    // Puts a different line last in the output window, so the message checked below cannot be one
    // left by an earlier refused case.
    output_window_append("-");
    gold_enter(d->dipgoldinput[c.side], c.text);
    int giver = c.side == 0 ? OWN : CYRUS;
    if (c.accepted) {
      EXPECT_EQ(request(), bytes(44, OWN, CYRUS, giver, 1, c.amount));
      EXPECT_EQ(text_of(d->dipgoldinput[c.side]), "");
    } else {
      expect_nothing_sent();
      EXPECT_EQ(last_line_of(output_window_text), "Game: Invalid amount of gold specified.");
      // A refused text stays in the input for correction, while an accepted one is cleared.
      EXPECT_EQ(text_of(d->dipgoldinput[c.side]), c.text);
    }
  }
}

TEST_F(MeetingDialog, TheServersEchoesChangeTheClausesAndTheThumbs)
{
  diplodlg_record *d = opened(CYRUS);
  diplodlg_record *other = opened(BRAM);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(other, nullptr);
  server_sends_diplomacy(PKT_DIPLOMACY_CREATE_CLAUSE, OWN, CYRUS, OWN, CLAUSE_GOLD, 50);
  server_sends_diplomacy(PKT_DIPLOMACY_CREATE_CLAUSE, OWN, CYRUS, CYRUS, CLAUSE_ADVANCE, 2);
  server_sends_diplomacy(PKT_DIPLOMACY_CREATE_CLAUSE, OWN, CYRUS, OWN, CLAUSE_CITY, ALDER);
  server_sends_diplomacy(PKT_DIPLOMACY_CREATE_CLAUSE, OWN, CYRUS, CYRUS, CLAUSE_SEAMAP, 0);
  server_sends_diplomacy(PKT_DIPLOMACY_CREATE_CLAUSE, OWN, CYRUS, OWN, CLAUSE_CEASEFIRE, 0);
  // The rows keep the order in which the clauses arrived, which the row numbers used further down
  // depend on.
  EXPECT_EQ(clause_rows(d), (std::vector<std::string>{
                                "The Valdorians give 50 gold", "The Talmori give Bronze",
                                "The Valdorians give Alder", "The Talmori give their seamap",
                                "The parties agree on a cease-fire"}));
  EXPECT_TRUE(clause_rows(other).empty());

  // The own player's acceptance is the left thumb, any other the right;
  // a second one takes it back.
  EXPECT_FALSE(thumb_up(d->dipacceptthumb[0]));
  server_sends_diplomacy(PKT_DIPLOMACY_ACCEPT_TREATY, OWN, CYRUS, OWN);
  EXPECT_TRUE(thumb_up(d->dipacceptthumb[0]));
  EXPECT_FALSE(thumb_up(d->dipacceptthumb[1]));
  server_sends_diplomacy(PKT_DIPLOMACY_ACCEPT_TREATY, OWN, CYRUS, CYRUS);
  EXPECT_TRUE(thumb_up(d->dipacceptthumb[1]));
  EXPECT_FALSE(thumb_up(other->dipacceptthumb[1]));
  // The second meeting's dialog may lie over this one, so it is raised before its picture is
  // taken.
  XRaiseWindow(display, XtWindow(d->shell));
  x_events_run(200);
  window_screenshot(test_display(), XtWindow(d->shell),
                    test_output_file("qelclient-meeting-clauses.png"), 4);
  server_sends_diplomacy(PKT_DIPLOMACY_ACCEPT_TREATY, OWN, CYRUS, OWN);
  EXPECT_FALSE(thumb_up(d->dipacceptthumb[0]));

  // Every change of the clauses withdraws both acceptances.
  server_sends_diplomacy(PKT_DIPLOMACY_ACCEPT_TREATY, OWN, CYRUS, OWN);
  // Both thumbs are up at this point, Cyrus's from his earlier acceptance and the own one from the
  // packet just before, so each check below sees a real change.
  server_sends_diplomacy(PKT_DIPLOMACY_CREATE_CLAUSE, OWN, CYRUS, CYRUS, CLAUSE_MAP, 0);
  EXPECT_FALSE(thumb_up(d->dipacceptthumb[0]));
  EXPECT_FALSE(thumb_up(d->dipacceptthumb[1]));
  server_sends_diplomacy(PKT_DIPLOMACY_ACCEPT_TREATY, OWN, CYRUS, OWN);
  server_sends_diplomacy(PKT_DIPLOMACY_ACCEPT_TREATY, OWN, CYRUS, CYRUS);
  // The clause to remove is named by giver, type and value together, not by its row.
  server_sends_diplomacy(PKT_DIPLOMACY_REMOVE_CLAUSE, OWN, CYRUS, OWN, CLAUSE_GOLD, 50);
  EXPECT_FALSE(thumb_up(d->dipacceptthumb[0]));
  EXPECT_FALSE(thumb_up(d->dipacceptthumb[1]));
  EXPECT_EQ(clause_rows(d).front(), "The Talmori give Bronze");

  // Erasing asks for the selected row's clause.
  XawListHighlight(d->dipclauselist, 1);
  // With the gold gone the rows are Bronze, Alder, seamap, cease-fire and worldmap, so row 1 is
  // the city Alder.
  simulate_button_click(d->diperaseclausecommand);
  EXPECT_EQ(request(), bytes(45, OWN, CYRUS, OWN, CLAUSE_CITY, ALDER));
  // The row stays until the server confirms the removal: six clauses less the gold still make
  // five.
  EXPECT_EQ(clause_rows(d).size(), 5u);

  // Packets for a pair without a meeting change nothing.
  server_sends_diplomacy(PKT_DIPLOMACY_CANCEL_MEETING, OWN, BRAM);
  server_sends_diplomacy(PKT_DIPLOMACY_CREATE_CLAUSE, OWN, BRAM, BRAM, CLAUSE_MAP, 0);
  server_sends_diplomacy(PKT_DIPLOMACY_ACCEPT_TREATY, OWN, BRAM, BRAM);
  EXPECT_EQ(diplomacy_dialog_find(game.own_player, player_by_number(BRAM)), nullptr);
  EXPECT_EQ(clause_rows(d).size(), 5u);
}

TEST_F(MeetingDialog, ListsSixtyFourClausesAndKeepsTheRest)
{
  diplodlg_record *d = opened(CYRUS);
  ASSERT_NE(d, nullptr);
  // Cities the client never saw and advances it does not hold are named
  // as unknown.
  server_sends_diplomacy(PKT_DIPLOMACY_CREATE_CLAUSE, OWN, CYRUS, CYRUS, CLAUSE_ADVANCE, 150);
  server_sends_diplomacy(PKT_DIPLOMACY_CREATE_CLAUSE, OWN, CYRUS, CYRUS, CLAUSE_ADVANCE, -4);
  // Two advances and the 63 cities 1000 to 1062 make 65 clauses, one more than the list shows.
  for (int id = 1000; id < 1063; id++) {
    diplomacy_info_packet clause = {OWN, CYRUS, CYRUS, CLAUSE_CITY, id};
    write_packet_diplomacy_info(server.pc, PKT_DIPLOMACY_CREATE_CLAUSE, &clause);
  }
  // The packets were only written above, so the client must take them all in here before anything
  // is counted.
  client_pump(1000);
  EXPECT_EQ(clause_list_count(&d->treaty.clauses), 65);
  std::vector<std::string> rows = clause_rows(d);
  ASSERT_EQ(rows.size(), 64u);
  EXPECT_EQ(rows[0], "The Talmori give an unknown advance");
  EXPECT_EQ(rows[1], "The Talmori give an unknown advance");
  EXPECT_EQ(rows[63], "The Talmori give an unknown city");

  // The last listed row erases the 64th clause; the 65th has no row.
  XawListHighlight(d->dipclauselist, 63);
  simulate_button_click(d->diperaseclausecommand);
  // The advances fill rows 0 and 1, so row r holds city 1000 + r - 2, and row 63 gives 1061.
  EXPECT_EQ(request(), bytes(45, OWN, CYRUS, CYRUS, CLAUSE_CITY, 1061));
  server_sends_diplomacy(PKT_DIPLOMACY_REMOVE_CLAUSE, OWN, CYRUS, CYRUS, CLAUSE_CITY, 1061);
  EXPECT_EQ(clause_list_count(&d->treaty.clauses), 64);
  // Removing city 1061 lets the 65th clause, city 1062, move up into the last row, so the list
  // stays full.
  EXPECT_EQ(clause_rows(d).size(), 64u);
}

}  // namespace
