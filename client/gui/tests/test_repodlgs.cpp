// The science, trade and military reports over a game built in the
// client's model: what each shows, what its menus and buttons send to a
// scripted server (byte for byte), the keys that open them, the window
// manager's close message, modal opening and the delay of the turn's end.
#include "game_dialog_fixture.h"

#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>

#include <string>
#include <vector>

#include "city.h"
#include "city_world.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "helpdlg.h"
#include "improvement.h"
#include "packets.h"
#include "player.h"
#include "repodlgs.h"
#include "shared.h"
#include "support.h"
#include "tech.h"
#include "test_world.h"
#include "unittype.h"
#include "worklist.h"

namespace {

constexpr int CODE = 3;    // the one reachable advance of the chain
constexpr int CHAIN_END = 13;
constexpr int LOST = 14;   // needs an advance that does not exist

// The tests share one pattern: fill the client's model by hand, open a report, read its widgets
// back by name under toplevel, then compare what reached the scripted server. A closing
// expect_nothing_sent matters as much as expect_sent, since it catches a request too many.
class Reports : public GameDialogTest {
protected:
  // Runs after a test stopped half way by an ASSERT too, so it closes whatever may still be open.
  // The destroy functions are called here even for reports the test never opened or has already
  // closed.
  void TearDown() override
  {
    science_dialog_destroy(nullptr);
    trade_report_dialog_destroy(nullptr);
    activeunits_report_dialog_destroy(nullptr);
    // The delay outlives a single report. A test that stops between switching it on and off would
    // otherwise leave the reports of the next test without rows.
    report_update_delay_off();
    help_dialog_close();
    // These two popups have no destroy function called here, so they are looked up by name.
    // XtNameToWidget gives null for one that is not there, and it is then skipped.
    for (const char *name : {"Sell-Off:", "upgradedialog"}) {
      if (Widget shell = XtNameToWidget(toplevel, name)) {
        XtDestroyWidget(shell);
      }
    }
    // Destroying a popup's shell directly bypasses its own buttons, so the main window is made
    // sensitive again by hand. Left insensitive, it would ignore the clicks and keys of later
    // tests.
    XtSetSensitive(toplevel, True);
    GameDialogTest::TearDown();
  }

  // Writing and alphabet known; Code needs alphabet, and each of T4 .. T13
  // the one before, so T13 lies 11 steps away; Lost needs what no ruleset
  // holds.
  static void advances_set()
  {
    // The count takes in id 0, which the loop leaves out: LOST + 1 = 15 gives the ids 1 to 14.
    game.num_tech_types = LOST + 1;
    for (int tech = 1; tech <= LOST; tech++) {
      advance &a = advances[tech];
      a = advance{};
      safe_snprintf(a.name, sizeof(a.name), "T%d", tech);
      // Each advance needs the id before it. With 1 and 2 known, advance n lies n - 2 steps away:
      // T6 takes 4 steps, T12 takes 10 and T13 takes 11. The step counts expected in the tests
      // rest on this.
      a.req1 = tech - 1;
      a.req2 = A_NONE;
    }
    safe_strcpy_array(advances[1].name, "Writing");
    safe_strcpy_array(advances[2].name, "alphabet");
    safe_strcpy_array(advances[CODE].name, "Code");
    safe_strcpy_array(advances[LOST].name, "Lost");
    // Overrides the chain's requirement, so no path leads to Lost. It must turn up in neither
    // menu, however near its id is to the others.
    advances[LOST].req1 = A_LAST;
    player *pplayer = own();
    tech_state_set(pplayer, 1, TECH_KNOWN);
    tech_state_set(pplayer, 2, TECH_KNOWN);
    // Must follow the two calls above: which advances are reachable is worked out from those
    // known. Without it the Change menu would have no ground for offering Code.
    research_recompute_states(pplayer);
    pplayer->research.researching = CODE;
    pplayer->research.researched = 7;
    pplayer->research.researchpoints = 5;
    pplayer->ai.tech_goal = 12;
  }

  // The loose binding "*" finds the widget at any depth below the popup, so the tests do not
  // depend on how the forms inside are nested.
  static Widget science(const char *name)
  {
    return widget((std::string("sciencepopup*") + name).c_str());
  }

  // xdotool moves the pointer in root window coordinates, so the point (20, 20) inside the widget
  // is translated first.
  static void pointer_over(Widget w)
  {
    Position x = 0;
    Position y = 0;
    XtTranslateCoords(w, 20, 20, &x, &y);
    xdotool_run({"mousemove", std::to_string(x), std::to_string(y)});
  }

  // The cost comes from the game's own rule rather than from a fixed number. It is asked at the
  // moment of comparison, because the tests change the known advances as they go.
  static std::string research_needed()
  {
    return std::to_string(research_points_needed(own()));
  }

  // An own city at (x, 5), of size 1.
  static city *own_city(int id, int x, const char *name)
  {
    return city_world_add(own(), id, x, 5, name, 1);
  }
};

TEST_F(Reports, TheScienceReportShowsResearchGoalAndTheKnownAdvances)
{
  advances_set();
  science_dialog_open(0);
  ASSERT_NE(widget("sciencepopup"), nullptr);
  // The advisor's title centred, then centred again with the turns.
  EXPECT_EQ(label_of(science("sciencelabel")),
            "     Science Advisor\nMonarchy of the Ardani\nKing Player0: 3000 BC\n"
            " (999 turns/advance)");
  EXPECT_EQ(label_of(science("sciencecurrentlabel")), "Researching Code: 7/" + research_needed());
  EXPECT_EQ(label_of(science("sciencegoallabel")), "Goal: T12 (10 steps)");
  // The order ignores case: by bytes, or by advance id, "Writing" would come before "alphabet".
  EXPECT_EQ(list_rows(science("sciencelist")), (std::vector<std::string>{"alphabet", "Writing"}));
  int columns = 0;
  XtVaGetValues(science("sciencelist"), XtNdefaultColumns, &columns, nullptr);
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(label_of(science("sciencehelptoggle")), "No");
  EXPECT_EQ(widget_width(science("sciencelabel")), 500);

  // Change offers what is reachable; Goal what lies at most 10 steps away.
  EXPECT_EQ(menu_entries(science("sciencechangemenubutton")), std::vector<std::string>{"Code"});
  // T12 at 12 - 2 = 10 steps is the last one in. T13 at 11 steps and Lost, which cannot be reached
  // at all, have to be missing.
  std::vector<std::string> goals = {"Code"};
  for (int tech = 4; tech <= 12; tech++) {
    goals.push_back("T" + std::to_string(tech));
  }
  EXPECT_EQ(menu_entries(science("sciencegoalmenubutton")), goals);
}

TEST_F(Reports, FutureTechAndEveryAdvanceKnownLeaveTheChangeMenuEmpty)
{
  // 62 advances, all known: four columns, nothing to research or aim at.
  game.num_tech_types = 63;
  for (int tech = 1; tech < 63; tech++) {
    safe_snprintf(advances[tech].name, sizeof(advances[tech].name), "Advance %02d", tech);
    advances[tech].req1 = advances[tech].req2 = A_NONE;
    // No advance is left unknown, so neither menu has a candidate. The ids run from 1 to 62, which
    // is the row count expected below.
    tech_state_set(own(), tech, TECH_KNOWN);
  }
  own()->research.researching = A_NONE;
  // Two future techs are already known, so the label names the next one: 2 + 1 = 3.
  own()->futuretech = 2;
  own()->research.researched = 4;
  science_dialog_open(0);
  EXPECT_EQ(label_of(science("sciencecurrentlabel")),
            "Researching Future Tech. 3: 4/" + research_needed());
  EXPECT_EQ(list_rows(science("sciencelist")).size(), 62u);
  int columns = 0;
  XtVaGetValues(science("sciencelist"), XtNdefaultColumns, &columns, nullptr);
  EXPECT_EQ(columns, 4);
  for (const char *button : {"sciencechangemenubutton", "sciencegoalmenubutton"}) {
    EXPECT_TRUE(menu_entries(science(button)).empty()) << button;
    EXPECT_FALSE(XtIsSensitive(science(button))) << button;
  }
}

TEST_F(Reports, TheMenusSendResearchAndGoalUnlessTheHelpToggleIsOn)
{
  advances_set();
  science_dialog_open(0);
  // The player request has room for a worklist even when it carries a tech goal or a research, and
  // an empty one is expected in the bytes.
  worklist none = {};
  menu_choose(science("sciencegoalmenubutton"), "T6");
  expect_sent(player_request_bytes(PKT_PLAYER_TECH_GOAL, 6, none, 0));
  // The test feeds the client no answer, so the dialog itself has to show the new goal after the
  // choice: 6 - 2 = 4 steps.
  EXPECT_EQ(label_of(science("sciencegoallabel")), "Goal: T6 (4 steps)");
  menu_choose(science("sciencechangemenubutton"), "Code");
  expect_sent(player_request_bytes(PKT_PLAYER_RESEARCH, CODE, none, 0));

  // Help instead: the browser opens on the advance and nothing goes out.
  Widget toggle = science("sciencehelptoggle");
  pointer_click(toggle);
  // The click is a real pointer event and takes effect when the event loop handles it. Choosing
  // from the menus before the toggle says "Yes" would still send requests.
  ASSERT_TRUE(x_events_run_until([] { return label_of(science("sciencehelptoggle")) == "Yes"; },
                                 2000));
  menu_choose(science("sciencechangemenubutton"), "Code");
  menu_choose(science("sciencegoalmenubutton"), "T6");
  expect_nothing_sent();
  EXPECT_NE(widget("helpdialog"), nullptr);
  // A row of the known advances is chosen with the toggle still on; this must not reach the server
  // either.
  list_row_choose(science("sciencelist"), 0);
  expect_nothing_sent();
}

TEST_F(Reports, TheRefreshFollowsTheModelAndWaitsForTheNewYear)
{
  advances_set();
  science_dialog_open(0);
  // The model moves one advance on: Code is known, T4 becomes reachable and is being researched.
  // The open report still shows the old state, which is what the checks below tell apart.
  tech_state_set(own(), CODE, TECH_KNOWN);
  research_recompute_states(own());
  own()->research.researching = 4;

  // Between the turn's end and the new year nothing moves.
  report_update_delay_on();
  // Both ways to refresh are held back, the report's own and the one for all reports: two rows
  // stay where the model already has three known advances.
  science_dialog_refresh();
  EXPECT_EQ(list_rows(science("sciencelist")).size(), 2u);
  report_dialogs_refresh();
  EXPECT_EQ(list_rows(science("sciencelist")).size(), 2u);
  // A trade report opened meanwhile stays without rows or totals.
  own_city(101, 5, "Tarn");
  trade_report_dialog_open(0);
  EXPECT_TRUE(list_rows(widget("reporttradepopup*reporttradelist")).empty());
  EXPECT_EQ(label_of(widget("reporttradepopup*reporttradelabel2")), "");

  report_update_delay_off();
  // One call brings both open reports up to date. The trade report gets its totals here for the
  // first time, all zero because Tarn has no building and no income.
  report_dialogs_refresh();
  EXPECT_EQ(list_rows(science("sciencelist")),
            (std::vector<std::string>{"alphabet", "Code", "Writing"}));
  EXPECT_EQ(label_of(science("sciencecurrentlabel")), "Researching T4: 7/" + research_needed());
  EXPECT_EQ(menu_entries(science("sciencechangemenubutton")), std::vector<std::string>{"T4"});
  EXPECT_EQ(label_of(widget("reporttradepopup*reporttradelabel2")),
            "Income:     0    Total Costs:      0");
}

TEST_F(Reports, AnOpenReportStaysAsItIsAndAModalOneHoldsTheMainWindow)
{
  advances_set();
  science_dialog_open(0);
  Widget first = widget("sciencepopup");
  // A research change asks for it modal: the open report stays.
  science_dialog_open(1);
  EXPECT_EQ(widget("sciencepopup"), first);
  EXPECT_TRUE(XtIsSensitive(main_form));
  science_dialog_destroy(nullptr);
  x_events_run(50);
  EXPECT_EQ(widget("sciencepopup"), nullptr);

  // All three reports are modal at once and hold the same main_form. The test looks at it again
  // after the last one is closed, when it must be sensitive.
  for (void (*open)(int) : {science_dialog_open, trade_report_dialog_open,
                            activeunits_report_dialog_open}) {
    open(1);
  }
  EXPECT_FALSE(XtIsSensitive(main_form));
  for (const char *close : {"sciencepopup*scienceclosecommand",
                            "reporttradepopup*reporttradeclosecommand",
                            "reportactiveunitspopup*reportactiveunitsclosecommand"}) {
    ASSERT_NE(widget(close), nullptr) << close;
    simulate_button_click(widget(close));
  }
  x_events_run(50);
  EXPECT_TRUE(XtIsSensitive(main_form));
  EXPECT_EQ(widget("reporttradepopup"), nullptr);
}

TEST_F(Reports, TheTradeReportCountsBuildingsAndIncome)
{
  // No city: one blank row and zeros.
  trade_report_dialog_open(0);
  Widget list = widget("reporttradepopup*reporttradelist");
  // The row is mere text to the list widget and stands for no building, so Sell All has to stay
  // insensitive beside it.
  EXPECT_EQ(list_rows(list), std::vector<std::string>{std::string(42, ' ')});
  EXPECT_EQ(label_of(widget("reporttradepopup*reporttradelabel2")),
            "Income:     0    Total Costs:      0");
  EXPECT_FALSE(XtIsSensitive(widget("reporttradepopup*reporttradesellallcommand")));
  // An open report is left as it is by a second open, so it is closed here to have the next one
  // built from the new cities. The list pointer dies with it and is looked up again.
  trade_report_dialog_destroy(nullptr);

  city *tarn = own_city(101, 5, "Tarn");
  city *vel = own_city(102, 10, "Vel");
  for (city *pcity : {tarn, vel}) {
    pcity->improvements[B_TEMPLE] = 1;
  }
  tarn->improvements[B_GRANARY] = 1;
  impr_types[B_GRANARY].upkeep = 2;
  // A wonder keeps no row.
  vel->improvements[B_WONDER_SPACE] = 1;
  tarn->tax_sum = 5;
  vel->tax_sum = 3;
  // A city building coinage adds its shield surplus to the income: 5 + 3 in taxes and 4 from Vel
  // make 12. Costs are 1 granary at 2 and 2 temples at 1, so 2 + 2 = 4.
  vel->currently_building = B_COINAGE;
  vel->shield_net = 4;
  trade_report_dialog_open(0);
  list = widget("reporttradepopup*reporttradelist");
  EXPECT_EQ(list_rows(list), (std::vector<std::string>{
                                 "Granary                 1    2     2",
                                 "Temple                  2    1     2",
                             }));
  EXPECT_EQ(label_of(widget("reporttradepopup*reporttradelabel2")),
            "Income:    12    Total Costs:      4");
  EXPECT_EQ(label_of(widget("reporttradepopup*reporttradelabel")),
            "    Trade Advisor\nMonarchy of the Ardani\nKing Player0: 3000 BC");
  list_row_choose(list, 1);
  EXPECT_TRUE(XtIsSensitive(widget("reporttradepopup*reporttradesellallcommand")));
  // Sell Obsolete is offered for any chosen building here, although the temple is not outdated.
  // Whether something can be sold is settled when the button is pressed.
  EXPECT_TRUE(XtIsSensitive(widget("reporttradepopup*reporttradesellobsoletecommand")));
}

TEST_F(Reports, SellingSendsOneRequestPerCityThatHasNotSoldAndSaysWhatSold)
{
  city *tarn = own_city(101, 5, "Tarn");
  city *vel = own_city(102, 10, "Vel");
  city *oro = own_city(103, 15, "Oro");
  for (city *pcity : {tarn, vel, oro}) {
    pcity->improvements[B_TEMPLE] = 1;
  }
  // A city that has already sold this turn is passed over, so of the three temples two can go.
  oro->did_sell = 1;
  trade_report_dialog_open(0);
  Widget list = widget("reporttradepopup*reporttradelist");
  list_row_choose(list, 0);

  // Neither outdated nor redundant anywhere.
  simulate_button_click(widget("reporttradepopup*reporttradesellobsoletecommand"));
  expect_nothing_sent();
  Widget notice = widget("Sell-Off:");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(label_of(XtNameToWidget(notice, "*notifylabel")), "No Temple could be sold");
  XtDestroyWidget(notice);
  // The notice was destroyed without its own button, so toplevel is made sensitive by hand before
  // the next button is pressed.
  XtSetSensitive(toplevel, True);

  simulate_button_click(widget("reporttradepopup*reporttradesellallcommand"));
  expect_sent(city_sell_bytes(101, B_TEMPLE));
  expect_sent(city_sell_bytes(102, B_TEMPLE));
  expect_nothing_sent();
  notice = widget("Sell-Off:");
  ASSERT_NE(notice, nullptr);
  // The sum counts the requests just sent, at 60 gold a temple: 2 * 60 = 120. Oro's temple is not
  // in it.
  EXPECT_EQ(label_of(XtNameToWidget(notice, "*notifylabel")), "Sold 2 Temple for 120 gold");
  XtDestroyWidget(notice);
  XtSetSensitive(toplevel, True);

  // Outdated for the player: Sell Obsolete sells it too.
  game.num_tech_types = 2;
  safe_strcpy_array(advances[1].name, "Mysticism");
  impr_types[B_TEMPLE].obsolete_by = 1;
  tech_state_set(own(), 1, TECH_KNOWN);
  // Sending the requests left the client's cities as they were, so Tarn and Vel would both sell
  // again. Marking Vel leaves exactly one request to expect. The Temple row is still the chosen
  // one.
  vel->did_sell = 1;
  simulate_button_click(widget("reporttradepopup*reporttradesellobsoletecommand"));
  expect_sent(city_sell_bytes(101, B_TEMPLE));
  expect_nothing_sent();
}

TEST_F(Reports, TheMilitaryReportCountsUnitsUpkeepAndProduction)
{
  city *tarn = own_city(101, 5, "Tarn");
  city *vel = own_city(102, 10, "Vel");
  for (int id : {301, 302}) {
    unit *punit = world_add_unit(0, id, 5, 5, 0, tarn->id);
    punit->upkeep = 1;
    punit->upkeep_food = 1;
  }
  // Without a home city: active, but no upkeep.
  world_add_unit(0, 303, 5, 5, 0, 0)->upkeep = 1;
  // A type no ruleset gave counts nowhere.
  world_add_unit(0, 304, 5, 5, 0, 0)->type = 150;
  // With this flag the number in currently_building is a unit type, here 2 for Pikemen. They get a
  // row from production alone, with no active unit.
  vel->is_building_unit = 1;
  vel->currently_building = 2;
  activeunits_report_dialog_open(0);
  Widget list = widget("reportactiveunitspopup*reportactiveunitslist");
  EXPECT_EQ(list_rows(list), (std::vector<std::string>{
                                 "Warriors                   *        0        3        2        2",
                                 "Pikemen                    -        1        0        0        0",
                             }));
  EXPECT_EQ(label_of(widget("reportactiveunitspopup*reportactiveunitslabel2")),
            "Totals:                             1        3        2        2");
  Widget upgrade = widget("reportactiveunitspopup*reportactiveunitsupgradecommand");
  EXPECT_FALSE(XtIsSensitive(upgrade));
  // In production only: nothing to upgrade.
  list_row_choose(list, 1);
  EXPECT_FALSE(XtIsSensitive(upgrade));
  // The press on an insensitive button must have no effect, so no question may appear.
  simulate_button_click(upgrade);
  EXPECT_EQ(widget("upgradedialog"), nullptr);

  // Refresh shows a new unit.
  world_add_unit(0, 305, 10, 5, 1, vel->id);
  simulate_button_click(widget("reportactiveunitspopup*reportactiveunitsrefreshcommand"));
  EXPECT_EQ(list_rows(list).size(), 3u);
  // Rows follow the unit type's number, not the name: Trireme is type 1 and lands between
  // Warriors, 0, and Pikemen, 2.
  EXPECT_EQ(list_rows(list)[1].substr(0, 8), "Trireme ");
}

TEST_F(Reports, UpgradeAsksAtTheUpgradePriceAndSendsTheType)
{
  world_add_unit(0, 301, 5, 5, 0, 0);
  activeunits_report_dialog_open(0);
  Widget list = widget("reportactiveunitspopup*reportactiveunitslist");
  list_row_choose(list, 0);
  Widget upgrade = widget("reportactiveunitspopup*reportactiveunitsupgradecommand");
  ASSERT_TRUE(XtIsSensitive(upgrade));
  simulate_button_click(upgrade);
  Widget question = widget("upgradedialog");
  ASSERT_NE(question, nullptr);
  char text[200];
  // The price is computed by the game's own function for type 0 to type 2, so the text stays right
  // if the cost rule changes.
  safe_snprintf(text, sizeof(text),
                "Upgrade as many Warriors to Pikemen as possible for %d gold each?\n"
                "Treasury contains 100 gold.",
                unit_upgrade_gold(own(), 0, 2));
  EXPECT_EQ(label_of(XtNameToWidget(question, "*dlabel")), text);
  simulate_button_click(XtNameToWidget(question, "*button1"));
  expect_nothing_sent();
  // The refusal closed the first question, so it is asked anew, and the dialog is looked up again
  // instead of using the old pointer.
  simulate_button_click(upgrade);
  simulate_button_click(XtNameToWidget(widget("upgradedialog"), "*button0"));
  // The body is two bytes: unit type 0 for Warriors, then the packet's own number once more.
  expect_sent(wire_packet(PKT_UNIT_UPGRADE_ALL).u8(0).u8(PKT_UNIT_UPGRADE_ALL).bytes());
  x_events_run(50);
  EXPECT_EQ(widget("upgradedialog"), nullptr);
}

TEST_F(Reports, TheFunctionKeysOpenTheReportsAndTheCloseMessageRemovesEach)
{
  advances_set();
  own_city(101, 5, "Tarn");
  world_add_unit(0, 301, 5, 5, 0, 101);
  // A second connection plays the window manager's part: it finds the report's window by title and
  // sends it the close message as another client would.
  Display *watcher = XOpenDisplay(test_display().c_str());
  ASSERT_NE(watcher, nullptr);
  struct key_case {
    const char *key;
    const char *title;
    const char *shell;
  };
  // The lambdas below capture nothing, so the name they look up has to be static. It is set anew
  // for each key.
  static const char *shell;
  for (const key_case &c : {key_case{"F2", "Military Report", "reportactiveunitspopup"},
                            key_case{"F5", "Trade Report", "reporttradepopup"},
                            key_case{"F6", "Science Report", "sciencepopup"}}) {
    shell = c.shell;
    XSync(display, False);
    // Where the focus follows the pointer, the key goes to the window beneath it, so the pointer
    // is put on the map of the main window first.
    pointer_over(map_canvas);
    xdotool_run({"key", c.key});
    ASSERT_TRUE(x_events_run_until([] { return widget(shell) != nullptr; }, 3000)) << c.key;
    // The report is mapped and drawn while this process handles its events. The wait for the
    // window and the screenshot do not run that loop.
    x_events_run(200);
    Window window = titled_window_wait(watcher, c.title, 5);
    ASSERT_NE(window, 0u) << c.key;
    std::string picture = test_output_file(std::string("qelclient-") + c.shell + ".png");
    window_screenshot(test_display(), window, picture, 4);
    RecordProperty(c.shell, picture);
    client_window_close(watcher, window);
    // The message may still sit in the watcher's output buffer, and the loop below serves the
    // client's own connection, so it is pushed out here.
    XFlush(watcher);
    EXPECT_TRUE(x_events_run_until([] { return widget(shell) == nullptr; }, 3000)) << c.key;
  }
  XCloseDisplay(watcher);
}

}  // namespace
