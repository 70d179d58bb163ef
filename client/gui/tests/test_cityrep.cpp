// The city report in the X start-up of this process, over own and foreign
// cities of the client's model and a scripted server: the header and the
// rows of the shown columns, the row refresh and its fallbacks, the
// buttons by the selected row, buying, the change menu, the change of
// production everywhere and the column configuration. Then against the
// real qelserver: F1, a change of production and a purchase come back as
// the server's city information in the rows.
#include <gtest/gtest.h>

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>
#include <X11/Xaw/Toggle.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "city.h"
#include "city_dialog_rules.h"
#include "city_world.h"
#include "cityrep.h"
#include "cityrepdata.h"
#include "clinet.h"
#include "fake_server.h"
#include "game.h"
#include "government.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "map.h"
#include "options.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "real_game.h"
#include "support.h"
#include "tech.h"
#include "test_world.h"
#include "widget_probe.h"

namespace {

// Both title lines are compared to the character, blanks included, because the rows line up under
// them by position alone.
constexpr char HEADER[] =
    "                          Workers    Surplus    Economy    Food Currently Building\n"
    "Name            State       H/C/U      F/P/T      G/L/S   Stock (Stock,Target,Turns,Buy)";
// The figures that own_city() sets, as the row shows them: one citizen of each mood, surplus
// 2/3/4, tax 5 and food 7 of 40. The temple has 0 of 60 shields, and at 3 a turn that takes 60 / 3
// = 20 turns; buying it from nothing costs 240.
constexpr char ALPHA_ROW[] =
    "Alpha           Peace       1/1/1      2/3/4     +5/0/0    7/40 Temple (0/60/20/240)";

// Kept at file scope because the rules are given its address in SetUp(), and it has to outlive
// that call. TearDown() clears the governments pointer and the count again.
government test_government;

// Finds the report shell by its own name, or a widget at whatever depth below it through the loose
// "*" binding. The lookup is made afresh on each call and gives null when the report is closed, so
// tests also use it to see that a dialog has gone.
Widget report_part(const char *name)
{
  Widget shell = XtNameToWidget(toplevel, "reportcitypopup");
  if (!shell || std::string(name) == "reportcitypopup") {
    return shell;
  }
  return XtNameToWidget(shell, (std::string("*") + name).c_str());
}

// The report must be open, since the result of the lookup goes straight to Xt. XtIsSensitive()
// also says no when an ancestor is insensitive.
bool sensitive(const char *name)
{
  return XtIsSensitive(report_part(name)) == True;
}

// The entries of a simple menu, by their names (their texts).
std::vector<Widget> menu_entries(Widget menu)
{
  WidgetList children = nullptr;
  Cardinal count = 0;
  XtVaGetValues(menu, XtNchildren, &children, XtNnumChildren, &count, nullptr);
  // The array belongs to the parent widget, so the children are copied out and the caller's vector
  // does not depend on it.
  return std::vector<Widget>(children, children + count);
}

std::vector<std::string> names_of(const std::vector<Widget> &widgets)
{
  std::vector<std::string> names;
  for (Widget w : widgets) {
    names.emplace_back(XtName(w));
  }
  return names;
}

// Adds a city of player 0 on map row 5 with the figures that ALPHA_ROW spells out. The caller
// chooses id, column and name, so cities can be added out of name order, and may pick another
// target than the temple.
city *own_city(int id, int x, const char *name, int target = B_TEMPLE)
{
  city *pcity = world_add_city(0, id, x, 5, name);
  // Size 3 agrees with the one happy, one content and one unhappy citizen set below.
  pcity->size = 3;
  pcity->citizens_happy[CITY_MOOD_FINAL] = 1;
  pcity->citizens_content[CITY_MOOD_FINAL] = 1;
  pcity->citizens_unhappy[CITY_MOOD_FINAL] = 1;
  pcity->food_net = 2;
  pcity->shield_net = 3;
  pcity->trade_output = 4;
  pcity->tax_sum = 5;
  pcity->food_stock = 7;
  pcity->currently_building = target;
  pcity->turn_last_built = -4000;
  pcity->turn_changed_target = -4000;
  return pcity;
}

// Runs the report in the main window over a small made-up world with two living players, and
// connects the client to a scripted server so that tests can read back what a button sent. The
// column table, the governments and the connection are shared by the whole process, so TearDown()
// has to undo what SetUp() and the tests change.
class CityReport : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    main_window_game_ready();
    world_reset(40, 30);
    world_players(2);
    city_dialog_rules_set(&test_government);
    for (int i = 0; i < 2; i++) {
      game.players[i].is_alive = 1;
      game.players[i].government = 0;
      game.players[i].economic.gold = 100;
      tech_state_set(&game.players[i], A_NONE, TECH_KNOWN);
    }
    // Index and pointer name the same player and are set as a pair, after world_players() has set
    // the players up.
    game.own_player_index = 0;
    game.own_player = player_by_number(0);
    client_state_set(CLIENT_GAME_RUNNING_STATE);
    // Taken before a test can hide or show a column, as the table is global and later tests expect
    // it unchanged.
    saved_columns = column_shows();
    server = fake_server_start();
    fake_server_connect_client(server);
    int type = 0;
    // Connecting makes the client send its join request. Taking that off the stream here means the
    // first packet a test reads is one the test itself caused.
    packet_record_free(PKT_JOIN_REQUEST, fake_server_next_packet(server, &type));
  }
  void TearDown() override
  {
    // The report goes first, while the columns, the server connection and the governments behind
    // it are still in place.
    city_report_dialog_destroy(nullptr);
    // The column dialog is a popup of the top-level shell and not of the report, so closing the
    // report leaves it up when a test stopped halfway.
    if (Widget config = XtNameToWidget(toplevel, "cityconfig")) {
      XtDestroyWidget(config);
    }
    for (int i = 0; i < NUM_CREPORT_COLS; i++) {
      city_report_columns[i].show = saved_columns[static_cast<size_t>(i)];
    }
    fake_server_stop(server);
    governments = nullptr;
    game.government_count = 0;
    MainWindowTest::TearDown();
  }

  static std::vector<int> column_shows()
  {
    std::vector<int> shows;
    for (const city_report_column &column : city_report_columns) {
      shows.push_back(column.show);
    }
    return shows;
  }

  static std::vector<std::string> rows()
  {
    String *items = nullptr;
    int count = 0;
    XtVaGetValues(report_part("reportcitylist"), XtNlist, &items, XtNnumberStrings, &count,
                  nullptr);
    // Copies the strings, since a later refresh may put another array behind the list widget.
    return std::vector<std::string>(items, items + count);
  }

  void select_row(int row)
  {
    list_row_click(report_part("reportcitylist"), row);
  }

  // The next request the client sent, decoded; type 0 when none came.
  city_request_packet next_request(int *type)
  {
    // Stays zeroed when no packet comes in time. The caller has to look at the type first, because
    // a build_id of 0 is also a real answer.
    city_request_packet copy = {};
    *type = 0;
    if (auto *request =
            static_cast<city_request_packet *>(fake_server_next_packet(server, type, 1000))) {
      copy = *request;
      packet_record_free(*type, request);
    }
    return copy;
  }
  void expect_nothing_sent()
  {
    // Asks for a single byte, so even the beginning of a packet would fail the check. The wait is
    // kept short because the good case uses it up in full.
    EXPECT_TRUE(fake_server_raw(server, 1, 150).empty());
  }

  fake_server server;
  std::vector<int> saved_columns;
};

TEST_F(CityReport, F1OpensOneReportOfTheShownColumnsSortedByNameWithoutCase)
{
  own_city(101, 2, "charlie");
  own_city(102, 6, "Alpha");
  own_city(103, 10, "bravo");
  // This foreign city would sort to the top if cities of other players were listed.
  world_add_city(1, 201, 20, 5, "Aardvark");
  key_press(map_canvas, XK_F1);
  Widget shell = report_part("reportcitypopup");
  ASSERT_NE(shell, nullptr);
  key_press(map_canvas, XK_F1);
  // The same pointer as before shows that the second F1 kept the open report and did not build a
  // new one.
  EXPECT_EQ(report_part("reportcitypopup"), shell);
  const char *title = nullptr;
  XtVaGetValues(shell, XtNtitle, &title, nullptr);
  EXPECT_STREQ(title, "City Report");

  EXPECT_EQ(label_of(report_part("reportcitylistlabel")), HEADER);
  std::vector<std::string> shown = rows();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], ALPHA_ROW);
  // The blank after the name is part of the comparison, so a longer name with the same beginning
  // would not pass.
  EXPECT_EQ(shown[1].substr(0, 6), "bravo ");
  EXPECT_EQ(shown[2].substr(0, 8), "charlie ");
  EXPECT_NE(label_of(report_part("reportcitylabel")).find("City Advisor"), std::string::npos);
  // These four buttons act on one city and have to stay off until a row is selected.
  for (const char *name : {"reportcitycentercommand", "reportcitypopupcommand",
                           "reportcitybuycommand", "reportcitychangemenubutton"}) {
    EXPECT_FALSE(sensitive(name)) << name;
  }
  x_events_run(100);
  window_screenshot(test_display(), XtWindow(shell), test_output_file("city-report.png"), 3);
}

TEST_F(CityReport, ARowRefreshFindsItsRowByTheNamesFirst14Characters)
{
  city *alpha = own_city(102, 6, "Alpha");
  // Sixteen letters are more than the name column holds. The row shows the first 14, up to n, and
  // a dot in place of the rest, so the refresh cannot search for the full name.
  city *longer = own_city(103, 10, "Abcdefghijklmnop");
  city_report_dialog_open(0);
  // The counters are shared, so they are cleared after the opening, whose own filling of the list
  // must not count.
  city_report_changes = {};

  alpha->food_stock = 9;
  city_report_dialog_refresh_city(alpha);
  longer->food_stock = 8;
  city_report_dialog_refresh_city(longer);
  // The same city with the same figures again: the new text equals the row's text, so the row is
  // left alone and counted as unchanged.
  city_report_dialog_refresh_city(longer);
  EXPECT_EQ(city_report_changes.full_refreshes, 0);
  EXPECT_EQ(city_report_changes.rows_replaced, 2);
  EXPECT_EQ(city_report_changes.rows_unchanged, 1);
  EXPECT_EQ(rows()[0].substr(0, 16), "Abcdefghijklmn. ");
  // Alpha is in row 1, since "Abc" sorts before "Alp". Its food stock went from 7 to 9.
  EXPECT_NE(rows()[1].find("    9/40 "), std::string::npos) << rows()[1];

  // A new name is a new row: the full refresh sorts it in.
  safe_strcpy_array(alpha->name, "Zulu");
  city_report_dialog_refresh_city(alpha);
  // No row begins with Zulu, so the search fails and the whole list is built again. The refreshes
  // before this one added nothing to this counter.
  EXPECT_EQ(city_report_changes.full_refreshes, 1);
  EXPECT_EQ(rows()[1].substr(0, 5), "Zulu ");

  // Without the name column no row is known by its text.
  city_report_columns[0].show = 0;
  // Brings the hidden column into the rows before the counters are cleared, so that this full
  // refresh is not among the two expected below.
  city_report_dialog_refresh();
  city_report_changes = {};
  longer->food_stock = 3;
  city_report_dialog_refresh_city(longer);
  city_report_dialog_refresh_city(alpha);
  // Both calls fall back to the full refresh, even the one for a city whose name did not change.
  EXPECT_EQ(city_report_changes.full_refreshes, 2);
  EXPECT_EQ(city_report_changes.rows_replaced, 0);
}

TEST_F(CityReport, WithoutCitiesOneBlankRowLeavesTheRowButtonsOffAndRefreshSendsNothing)
{
  city_report_dialog_open(0);
  EXPECT_EQ(rows(), std::vector<std::string>{std::string(61, ' ')});
  // The blank row can be clicked like another, but there is no city behind it, so the buttons for
  // one city must stay off.
  select_row(0);
  for (const char *name : {"reportcitycentercommand", "reportcitypopupcommand",
                           "reportcitybuycommand", "reportcitychangemenubutton"}) {
    EXPECT_FALSE(sensitive(name)) << name;
  }
  // With cities and no selected row this button asks for id 0. Here there is nothing to ask about,
  // so not even that may go out.
  simulate_button_click(report_part("reportcityrefreshcommand"));
  expect_nothing_sent();

  // Change All lists nothing built.
  simulate_button_click(report_part("reportcitychgallcommand"));
  Widget from = report_part("chgallfrlist");
  ASSERT_NE(from, nullptr);
  // Starts at -1, so that a failed read cannot look like the expected count of 0.
  int count = -1;
  XtVaGetValues(from, XtNnumberStrings, &count, nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(CityReport, RefreshAsksForTheSelectedCityOrForAll)
{
  own_city(102, 6, "Alpha");
  city_report_dialog_open(0);
  // No row selected: id 0, every city of the player.
  simulate_button_click(report_part("reportcityrefreshcommand"));
  // The seven bytes are a two-byte length that counts itself, the packet type, and the city id in
  // four bytes with the high byte first.
  EXPECT_EQ(fake_server_raw(server, 7),
            (std::vector<unsigned char>{0, 7, PKT_CITY_REFRESH, 0, 0, 0, 0}));
  select_row(0);
  simulate_button_click(report_part("reportcityrefreshcommand"));
  EXPECT_EQ(fake_server_raw(server, 7),
            (std::vector<unsigned char>{0, 7, PKT_CITY_REFRESH, 0, 0, 0, 102}));
}

TEST_F(CityReport, BuyNeedsTheGoldAndIsOffAfterAPurchaseAndForCoinage)
{
  own_city(102, 6, "Alpha");
  city *bought = own_city(103, 10, "Bravo");
  bought->did_buy = 1;
  own_city(104, 14, "Charlie", B_COINAGE);
  city_report_dialog_open(0);
  struct selection_case {
    int row;
    bool buy;
  };
  // Row 0 builds a temple, row 1 has already bought this turn and row 2 builds coinage. Buy is on
  // in row 0 although the player's 100 gold are too few: the gold is checked when the button is
  // pressed, not when the row is selected.
  for (const selection_case &c : {selection_case{0, true}, {1, false}, {2, false}}) {
    select_row(c.row);
    EXPECT_TRUE(sensitive("reportcitycentercommand")) << c.row;
    EXPECT_TRUE(sensitive("reportcitypopupcommand")) << c.row;
    EXPECT_TRUE(sensitive("reportcitychangemenubutton")) << c.row;
    EXPECT_EQ(sensitive("reportcitybuycommand"), c.buy) << c.row;
  }

  // A temple from nothing costs 240: with 100 gold a line and no request.
  select_row(0);
  simulate_button_click(report_part("reportcitybuycommand"));
  EXPECT_EQ(last_line_of(output_window_text),
            "Game: Temple costs 240 gold and you only have 100 gold.");
  expect_nothing_sent();
  // Exactly the price, which shows that 240 gold is enough and that nothing needs to be left over.
  game.own_player->economic.gold = 240;
  simulate_button_click(report_part("reportcitybuycommand"));
  int type = 0;
  city_request_packet request = next_request(&type);
  EXPECT_EQ(type, PKT_CITY_BUY);
  EXPECT_EQ(request.city_id, 102);
  // The request names the city alone; the server knows what is being built there, and the field
  // stays 0.
  EXPECT_EQ(request.build_id, 0);
}

TEST_F(CityReport, TheChangeMenuListsWhatTheCityBuildsAndSendsTheChange)
{
  own_city(102, 6, "Alpha");
  city_report_dialog_open(0);
  select_row(0);
  // The menu is a child of the menu button and is looked up after the selection, since its entries
  // depend on the selected city.
  Widget menu = XtNameToWidget(report_part("reportcitychangemenubutton"), "menu");
  ASSERT_NE(menu, nullptr);
  std::vector<Widget> entries = menu_entries(menu);
  std::vector<std::string> names = names_of(entries);
  // Guards the index names.size() - 2 below as well as the content.
  ASSERT_GE(names.size(), 3u);
  // Nothing is in stock yet, so 60 shields at 3 a turn give the 20 turns.
  EXPECT_EQ(names[0], "Building 0 (60) 20 turns");
  // The galley needs a coast.
  EXPECT_EQ(names[names.size() - 2], "Coinage (XX)");
  EXPECT_EQ(names.back().substr(0, 7), "Warrior");

  // The last entry, the first unit type: type 0 with the unit flag.
  XtCallCallbacks(entries.back(), XtNcallback, nullptr);
  int type = 0;
  city_request_packet request = next_request(&type);
  EXPECT_EQ(type, PKT_CITY_CHANGE);
  EXPECT_EQ(request.city_id, 102);
  EXPECT_EQ(request.build_id, 0);
  EXPECT_EQ(request.is_build_id_unit_id, 1);
  // The first improvement and the first unit type both have number 0. The two requests differ in
  // the unit flag alone, which is why both are sent and compared.
  XtCallCallbacks(entries[0], XtNcallback, nullptr);
  request = next_request(&type);
  EXPECT_EQ(type, PKT_CITY_CHANGE);
  EXPECT_EQ(request.build_id, 0);
  EXPECT_EQ(request.is_build_id_unit_id, 0);
}

TEST_F(CityReport, ChangeAllTurnsEveryCityBuildingOneThingIntoAnother)
{
  own_city(102, 6, "Alpha");
  own_city(103, 10, "Bravo", B_COINAGE);
  own_city(104, 14, "Charlie");
  city_report_dialog_open(0);
  simulate_button_click(report_part("reportcitychgallcommand"));
  Widget from = report_part("chgallfrlist");
  Widget to = report_part("chgalltolist");
  ASSERT_NE(from, nullptr);
  String *from_rows = nullptr;
  int from_count = 0;
  XtVaGetValues(from, XtNlist, &from_rows, XtNnumberStrings, &from_count, nullptr);
  // Two cities build a temple, yet it appears once: the list holds the things being built, not the
  // cities.
  EXPECT_EQ(std::vector<std::string>(from_rows, from_rows + from_count),
            (std::vector<std::string>{"Temple", "Coinage"}));
  Widget change = report_part("chgallchangecommand");
  // Both lists need a pick before the change can be made.
  EXPECT_FALSE(XtIsSensitive(change));

  // Temple into temple: nothing to change.
  String *to_rows = nullptr;
  int to_count = 0;
  XtVaGetValues(to, XtNlist, &to_rows, XtNnumberStrings, &to_count, nullptr);
  std::vector<std::string> targets(to_rows, to_rows + to_count);
  auto temple = std::find(targets.begin(), targets.end(), "Temple");
  ASSERT_NE(temple, targets.end());
  // The target list also holds the galley, which the change menu of such a city leaves out for
  // want of a coast. With Galley in the last row, the row before it, to_count - 2, is Warrior.
  ASSERT_EQ(targets.back(), "Galley");
  list_row_choose(from, 0);
  list_row_choose(to, static_cast<int>(temple - targets.begin()));
  EXPECT_FALSE(XtIsSensitive(change));
  // Temple into the first unit type, by Return in the dialog.
  list_row_choose(to, to_count - 2);
  EXPECT_TRUE(XtIsSensitive(change));
  // The real keyboard over the dialog's label: the key reaches the form.
  pointer_click(report_part("chgallfrlabel"));
  xdotool_run({"key", "Return"});
  // Return makes the change and closes the dialog, so the dialog's name stops being found. The
  // wait is needed because the key arrives through the X server.
  EXPECT_TRUE(x_events_run_until([] { return report_part("chgalldialog") == nullptr; }, 3000));
  EXPECT_EQ(last_line_of(output_window_text),
            "Game: Changing production of every Temple into Warrior.");
  std::vector<int> changed;
  int type = 0;
  // Reads until a wait passes without a packet, which gives type 0. A request for Bravo, city 103,
  // which builds coinage, would therefore turn up here too.
  for (city_request_packet request = next_request(&type); type != 0;
       request = next_request(&type)) {
    EXPECT_EQ(type, PKT_CITY_CHANGE);
    EXPECT_EQ(request.build_id, 0);
    EXPECT_EQ(request.is_build_id_unit_id, 1);
    changed.push_back(request.city_id);
  }
  // The order in which the cities are asked to change is no part of the check, so the ids are
  // sorted first.
  std::sort(changed.begin(), changed.end());
  EXPECT_EQ(changed, (std::vector<int>{102, 104}));
}

TEST_F(CityReport, ConfigureShowsTwelveTogglesWhoseStatesBecomeTheColumns)
{
  own_city(102, 6, "Alpha");
  city_report_dialog_open(0);
  simulate_button_click(report_part("reportcityconfigcommand"));
  Widget config = XtNameToWidget(toplevel, "cityconfig");
  ASSERT_NE(config, nullptr);
  std::vector<Widget> toggles;
  std::vector<std::string> labels;
  // menu_entries() reads the children of a composite widget, so it serves for this form as well.
  for (Widget w : menu_entries(XtNameToWidget(config, "cityconfigform"))) {
    if (std::string(XtName(w)) == "cityconfigtoggle") {
      toggles.push_back(w);
    } else if (std::string(XtName(w)) == "cityconfiglabel") {
      labels.push_back(label_of(w));
    }
  }
  // The name column has no toggle, so toggle 0 stands for column 1, toggle 1 for column 2 and so
  // on. The labels are one more than the toggles because of the heading.
  ASSERT_EQ(toggles.size(), 12u);
  ASSERT_EQ(labels.size(), 13u);
  EXPECT_EQ(labels[0], "Set columns shown");
  EXPECT_EQ(labels[1], "Size                            ");
  EXPECT_EQ(label_of(toggles[0]), "No");
  EXPECT_EQ(label_of(toggles[1]), "Yes");

  // Size on, the verbose state off, through the real pointer.
  pointer_click(toggles[0]);
  pointer_click(toggles[1]);
  x_events_run(50);
  EXPECT_EQ(label_of(toggles[0]), "Yes");
  EXPECT_EQ(label_of(toggles[1]), "No");
  // OK copies the toggle states into the column table, closes the dialog and fills the open report
  // again, so the rows can be read right after the click.
  simulate_button_click(XtNameToWidget(config, "cityconfigform.cityconfigokcommand"));
  EXPECT_EQ(XtNameToWidget(toplevel, "cityconfig"), nullptr);
  EXPECT_EQ(city_report_columns[1].show, 1);
  EXPECT_EQ(city_report_columns[2].show, 0);
  // The name column takes 16 characters, the size two more, here " 3", and a blank follows. The
  // state that used to come after the name is gone.
  EXPECT_EQ(rows()[0].substr(0, 19), "Alpha            3 ");
}

// The real server's cities: F1 through the real keyboard, and the change
// and the purchase come back in the rows as the server's answers.
class CityReportGame : public RealGameTest {
protected:
  void TearDown() override
  {
    // The report is closed before the base class takes down the game whose cities its rows show.
    city_report_dialog_destroy(nullptr);
    RealGameTest::TearDown();
  }
};

TEST_F(CityReportGame, TheRowsFollowTheServersAnswers)
{
  // The click puts the real pointer over the map, so the F1 that follows goes to the client's
  // window.
  pointer_click(map_canvas, 5, 5);
  xdotool_run({"key", "F1"});
  ASSERT_TRUE(x_events_run_until([] { return report_part("reportcitypopup") != nullptr; }, 3000));
  x_events_run(200);
  // A connection of its own looks for the window as another X client would see it, independent of
  // the toolkit's widget tree.
  Display *other = XOpenDisplay(test_display().c_str());
  ASSERT_NE(other, nullptr);
  Window shown = titled_window_wait(other, "City Report", 5);
  ASSERT_NE(shown, 0u);
  window_screenshot(test_display(), shown, test_output_file("city-report-game.png"), 3);
  XCloseDisplay(other);

  String *items = nullptr;
  int count = 0;
  Widget list = report_part("reportcitylist");
  XtVaGetValues(list, XtNlist, &items, XtNnumberStrings, &count, nullptr);
  ASSERT_EQ(count, city_list_count(&game.own_player->cities));
  static std::string first_name;
  // The row starts with the name, cut to 14 characters or padded to them. The loop below cuts the
  // names the same way and takes the city whose name begins this text; rfind() with position 0
  // tests for just that.
  first_name = std::string(items[0]).substr(0, 14);
  // Static, because the lambdas below have no captures and can still reach it. The value is
  // assigned in a statement of its own, as an initialiser would run just once in the process.
  static int city_id;
  city_id = 0;
  for (city *pcity : genlist_items<city>(&game.own_player->cities)) {
    if (first_name.rfind(std::string(pcity->name).substr(0, 14), 0) == 0) {
      city_id = pcity->id;
    }
  }
  ASSERT_NE(city_id, 0);

  // The first entry of its change menu, then the purchase of that.
  list_row_click(list, 0);
  Widget menu = XtNameToWidget(report_part("reportcitychangemenubutton"), "menu");
  ASSERT_NE(menu, nullptr);
  Widget first = menu_entries(menu)[0];
  static std::string wanted;
  // Ten characters are enough to know the item again. The entry goes on with cost and turns, which
  // the row writes in another form.
  wanted = std::string(XtName(first)).substr(0, 10);
  XtCallCallbacks(first, XtNcallback, nullptr);
  // The row is read anew on each try, since the server's answer may replace the list's strings.
  // The long limit leaves room for a real server to reply.
  ASSERT_TRUE(x_events_run_until(
      [] {
        String *now = nullptr;
        XtVaGetValues(report_part("reportcitylist"), XtNlist, &now, nullptr);
        city *pcity = city_lookup_id(city_id);
        return pcity && std::string(now[0]).find(wanted) != std::string::npos;
      },
      10000))
      << wanted << " | " << items[0] << " | " << server.child.out;

  // The purchase with the server's gold: a line when it is short, else
  // the server's answer marks the city as bought this turn.
  list_row_click(list, 0);
  ASSERT_TRUE(XtIsSensitive(report_part("reportcitybuycommand")));
  city *pcity = city_lookup_id(city_id);
  // Price and gold are read before the click, because a purchase changes both.
  int price = city_completion_price(pcity);
  int gold = game.own_player->economic.gold;
  simulate_button_click(report_part("reportcitybuycommand"));
  if (price > gold) {
    char line[256];
    safe_snprintf(line, sizeof(line), "Game: %s costs %d gold and you only have %d gold.",
                  pcity->is_building_unit ? unit_types[pcity->currently_building].name
                                          : impr_name_marked(pcity, pcity->currently_building),
                  price, gold);
    EXPECT_EQ(last_line_of(output_window_text), line);
    // Gives an answer time to arrive, so that the check below would notice a purchase that went
    // through in spite of the message.
    x_events_run(500);
    EXPECT_FALSE(city_lookup_id(city_id)->did_buy);
    return;
  }
  ASSERT_TRUE(x_events_run_until(
      [] { return city_lookup_id(city_id) && city_lookup_id(city_id)->did_buy; }, 10000));
  x_events_run(200);
  // Selecting the row again makes the report work out the buttons from the city as it now stands,
  // with did_buy set.
  list_row_click(list, 0);
  EXPECT_FALSE(XtIsSensitive(report_part("reportcitybuycommand")));
}

}  // namespace
