// The worklists dialog and the reports in a game of the real qelserver:
// each request comes back as the server's player or city information, and
// the server's saved game holds its effect.
#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>

#include <string>
#include <vector>

#include "city.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "improvement.h"
#include "inputdlg.h"
#include "player.h"
#include "real_game.h"
#include "registry.h"
#include "repodlgs.h"
#include "tech.h"
#include "wldlg.h"

namespace {

// The list hands out pointers to strings it may replace at its next refresh, so they are copied.
// The widget must exist: a null list is not caught here.
std::vector<std::string> rows_of(Widget list)
{
  String *rows = nullptr;
  int count = 0;
  XtVaGetValues(list, XtNlist, &rows, XtNnumberStrings, &count, nullptr);
  return std::vector<std::string>(rows, rows + count);
}

// Searches from toplevel, so a path starts with the popup's name. The result is null as long as
// that popup is not open.
Widget part(const char *path)
{
  return XtNameToWidget(toplevel, path);
}

// The first entry of the menu under the button: its name and the entry.
Widget first_menu_entry(Widget button)
{
  // The menu has to exist under the button. The array of children belongs to the menu widget and
  // must not be freed; an empty menu gives null.
  Widget menu = XtNameToWidget(button, "menu");
  WidgetList children = nullptr;
  Cardinal count = 0;
  XtVaGetValues(menu, XtNchildren, &children, XtNnumChildren, &count, nullptr);
  return count > 0 ? children[0] : nullptr;
}

// The server is a child process and its answers arrive through the X event loop. After a request
// the tests therefore run events until the client's model or a dialog shows the effect.
class ReportsGame : public RealGameTest {
protected:
  void TearDown() override
  {
    for (const char *name : {"worklistreportdialog", "Sell-Off:"}) {
      if (Widget shell = part(name)) {
        XtDestroyWidget(shell);
      }
    }
    science_dialog_destroy(nullptr);
    trade_report_dialog_destroy(nullptr);
    RealGameTest::TearDown();
  }

  static std::vector<std::string> worklist_rows()
  {
    return rows_of(part("worklistreportdialog*dlist"));
  }
  // The events of this process handled until the worklists dialog shows
  // the rows.
  static bool worklist_rows_become(std::vector<std::string> rows)
  {
    // The lambda captures nothing, so the expected rows are kept in a static that each call
    // overwrites. If they do not appear within 10000 ms the result is false.
    static std::vector<std::string> wanted;
    wanted = std::move(rows);
    return x_events_run_until([] { return worklist_rows() == wanted; }, 10000);
  }

  // The server's saved game of this moment, read back.
  void saved_game_read(sectionfile *sf)
  {
    std::string file = temp_dir_make() + "/after";
    process_send(server.child, "set compress 0\nsave " + file + "\n");
    // Waiting for the server's own message keeps the read below from meeting a file that is not
    // there yet or half written.
    ASSERT_TRUE(process_wait_output(server.child, "Game saved as " + file, 20.0))
        << server.child.out;
    // An ASSERT leaves this helper but not the test that called it, so the caller has to check
    // HasFatalFailure before using sf. After success the caller also releases it.
    ASSERT_EQ(sectionfile_read_lenient(sf, file.c_str()), 1) << file;
  }
};

TEST_F(ReportsGame, WorklistsResearchAndSalesReachTheServersSavedGame)
{
  player *own = game.own_player;
  int n = own->player_no;
  worklists_dialog_open(own);
  ASSERT_EQ(worklist_rows(), std::vector<std::string>{"Plan of 0"});

  // Insert, then Delete of the first row moves the new one down.
  simulate_button_click(part("worklistreportdialog*buttoninsertwl"));
  ASSERT_TRUE(worklist_rows_become({"Plan of 0", "empty worklist"})) << server.child.out;
  list_row_choose(part("worklistreportdialog*dlist"), 0);
  simulate_button_click(part("worklistreportdialog*buttondeletewl"));
  ASSERT_TRUE(worklist_rows_become({"empty worklist"}));
  // The row is chosen again after the deletion, as Rename works on the chosen row and the new
  // worklist now stands first.
  list_row_choose(part("worklistreportdialog*dlist"), 0);
  simulate_button_click(part("worklistreportdialog*buttonrename"));
  Widget field = part("worklistreportdialog*renameworklist*iinput");
  ASSERT_NE(field, nullptr);
  // Longer than a worklist's name can be: the 40 characters come back cut to 31, in the dialog
  // here and in the saved game at the end.
  std::string forty(40, 'w');
  XtVaSetValues(field, XtNstring, forty.c_str(), nullptr);
  simulate_button_click(part("worklistreportdialog*renameworklist*iokcommand"));
  ASSERT_TRUE(worklist_rows_become({std::string(31, 'w')}));

  // A new research and a new goal from the science report's menus.
  science_dialog_open(0);
  Widget research = first_menu_entry(part("sciencepopup*sciencechangemenubutton"));
  ASSERT_NE(research, nullptr);
  static int wanted_research;
  wanted_research = tech_by_name(XtName(research));
  // If the first entry were the current research, the wait below would succeed at once and prove
  // nothing.
  ASSERT_NE(wanted_research, own->research.researching);
  // Calls the entry's callbacks directly, without popping up the menu. The entry's name is the
  // advance's name, which gave the number to wait for.
  XtCallCallbacks(research, XtNcallback, nullptr);
  ASSERT_TRUE(x_events_run_until(
      [] { return game.own_player->research.researching == wanted_research; }, 10000));
  Widget goal = first_menu_entry(part("sciencepopup*sciencegoalmenubutton"));
  ASSERT_NE(goal, nullptr);
  static int wanted_goal;
  wanted_goal = tech_by_name(XtName(goal));
  XtCallCallbacks(goal, XtNcallback, nullptr);
  ASSERT_TRUE(
      x_events_run_until([] { return game.own_player->ai.tech_goal == wanted_goal; }, 10000));

  // Sell All of the granaries: the one city that has one and has not sold
  // this turn.
  static int granaries;
  granaries = 0;
  for (city *pcity : genlist_items<city>(&own->cities)) {
    granaries += city_has_impr(pcity, B_GRANARY) && !pcity->did_sell;
  }
  ASSERT_GT(granaries, 0);
  trade_report_dialog_open(0);
  Widget list = part("reporttradepopup*reporttradelist");
  std::vector<std::string> rows = rows_of(list);
  int granary_row = -1;
  for (size_t i = 0; i < rows.size(); i++) {
    // rfind from position 0 matches at the start of the row alone, so this asks whether the row
    // begins with the granary's name. Without a match the index stays -1 and the ASSERT below
    // stops the test.
    granary_row = rows[i].rfind(impr_name_of(B_GRANARY), 0) == 0 ? static_cast<int>(i) : granary_row;
  }
  ASSERT_GE(granary_row, 0) << testing::PrintToString(rows);
  list_row_choose(list, granary_row);
  simulate_button_click(part("reporttradepopup*reporttradesellallcommand"));
  ASSERT_NE(part("Sell-Off:"), nullptr);
  // Counts afresh on each pass. A city drops out once its granary is gone or it is marked as
  // having sold, and either comes with the server's answer.
  ASSERT_TRUE(x_events_run_until(
      [] {
        int left = 0;
        for (city *pcity : genlist_items<city>(&game.own_player->cities)) {
          left += city_has_impr(pcity, B_GRANARY) && !pcity->did_sell;
        }
        return left == 0;
      },
      10000));

  sectionfile sf;
  saved_game_read(&sf);
  // A failed save or read has left sf without content worth checking, so the test ends here.
  if (HasFatalFailure()) {
    return;
  }
  EXPECT_EQ(sectionfile_get_int(&sf, "player%d.worklist0.is_valid", n), 1);
  EXPECT_STREQ(sectionfile_get_str(&sf, "player%d.worklist0.name", n),
               std::string(31, 'w').c_str());
  // The deleted worklist left no gap: the renamed one moved to slot 0 and slot 1 is free.
  EXPECT_EQ(sectionfile_get_int(&sf, "player%d.worklist1.is_valid", n), 0);
  EXPECT_EQ(sectionfile_get_int(&sf, "player%d.researching", n), wanted_research);
  EXPECT_EQ(sectionfile_get_int(&sf, "player%d.ai.tech_goal", n), wanted_goal);
  int cities = sectionfile_get_int(&sf, "player%d.ncities", n);
  for (int c = 0; c < cities; c++) {
    // The string holds one character per improvement, indexed by its number, and '0' means the
    // city lacks it. With B_GRANARY as index this checks the sale in each saved city.
    const char *held = sectionfile_get_str(&sf, "player%d.c%d.improvements", n, c);
    EXPECT_EQ(held[B_GRANARY], '0') << sectionfile_get_str(&sf, "player%d.c%d.name", n, c);
  }
  sectionfile_release(&sf);
}

}  // namespace
