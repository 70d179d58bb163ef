// Find City and Goto/Airlift: the cities each lists and how, what picking
// one does to the view, the requests Goto and Airlift send, and the main
// window waiting while either is up, keys and all.
#include "choice_dialog_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/CoreP.h>
#include <X11/Xaw/List.h>
#include <X11/keysym.h>

#include "city.h"
#include "finddlg.h"
#include "gotodlg.h"
#include "gui_iface.h"
#include "improvement.h"
#include "mapview.h"
#include "menu.h"
#include "packets_world.h"
#include "unit.h"

namespace {

// The text of one blank row as the Find list shows it when there is no city: 32 spaces, compared
// exactly.
const std::string BLANKS(32, ' ');

// Puts a map view of known size and centre behind the dialogs, so that a pick shows up as a change
// of the centre tile. The tests add their own cities and units, open a dialog by key or by a
// direct call, pick rows, and then compare view_centre() and the requests sent.
class CityPick : public ChoiceDialogTest {
protected:
  void SetUp() override
  {
    ChoiceDialogTest::SetUp();
    // A fatal failure in the base SetUp() returns from that function alone, so without this check
    // the lines below would go on to use widgets that may not have been made.
    if (HasFatalFailure()) {
      return;
    }
    // A Form parent refuses a child's wish for a new size unless the child is resizable, so this
    // has to come before the width and height are set.
    XtVaSetValues(map_canvas, XtNresizable, True, nullptr);
    XtVaSetValues(map_canvas, XtNwidth, 9 * normal_tile_width, XtNheight,
                  7 * normal_tile_height, nullptr);
    // The view takes up the new size of 9 by 7 tiles before it is centred. Both counts are odd,
    // which leaves one tile in the middle.
    map_canvas_resize();
    mapcanvas_center_on(20, 15);
    menus_refresh();
    x_events_run(30);
  }

  // Two cities for player 0 and two for player 1, with names of mixed case. Sorted by byte value
  // they would run Delta, Gamma, alpha, beta; without case they run alpha, beta, Delta, Gamma, so
  // a test can tell the two orders apart.
  static void cities_add()
  {
    world_add_city(0, 301, 14, 12, "beta");
    world_add_city(0, 302, 26, 18, "Delta");
    world_add_city(1, 303, 18, 10, "alpha");
    world_add_city(1, 304, 24, 16, "Gamma");
  }
  static std::pair<int, int> view_centre()
  {
    int x = 0;
    int y = 0;
    mapcanvas_center_tile(&x, &y);
    return {x, y};
  }
  // The top-level shell's popups of the name.
  static int popups_named(const char *name)
  {
    int count = 0;
    // shell_named() gives back a single widget and would hide a second shell of the same name, so
    // the popup list itself is counted.
    for (Cardinal i = 0; i < toplevel->core.num_popups; i++) {
      // Xt destroys in two phases, and a shell can stay in this list after the first one. Such a
      // shell is already on its way out and must not count.
      if (std::string(XtName(toplevel->core.popup_list[i])) == name
          && !toplevel->core.popup_list[i]->core.being_destroyed) {
        count++;
      }
    }
    return count;
  }
};

TEST_F(CityPick, FindListsEveryKnownCityWithoutCaseAndCentresOnThePick)
{
  cities_add();
  // Read before the dialog opens, because the picks move the view at once and Cancel is measured
  // against this tile.
  std::pair<int, int> before = view_centre();
  keys_over_map("ctrl+f");
  Widget shell = shell_named("finddialog");
  ASSERT_NE(shell, nullptr);
  EXPECT_FALSE(XtIsSensitive(main_form));
  EXPECT_EQ(label_of(child(shell, "*findlabel")), "Select a city:");
  Widget list = child(shell, "*findlist");
  EXPECT_EQ(list_rows(list), (std::vector<std::string>{"alpha", "beta", "Delta", "Gamma"}));
  // A second Ctrl+f or l while it is up does nothing.
  unit_focus_set(world_add_unit(0, 201, 20, 15));
  keys_over_map("ctrl+f");
  keys_over_map("l");
  EXPECT_EQ(popups_named("finddialog"), 1);
  EXPECT_EQ(shell_named("gotodialog"), nullptr);

  list_pick(list, 3);
  EXPECT_EQ(view_centre(), std::make_pair(24, 16));
  // Row 0 is alpha at (18, 10), although beta at (14, 12) was added first. A pick that went by the
  // order of adding would fail here.
  list_pick(list, 0);
  EXPECT_EQ(view_centre(), std::make_pair(18, 10));
  // Cancel puts the view back where it was.
  click(child(shell, "*findcancelcommand"));
  EXPECT_EQ(view_centre(), before);
  EXPECT_EQ(shell_named("finddialog"), nullptr);
  EXPECT_TRUE(XtIsSensitive(main_form));

  // Center keeps the pick.
  find_dialog_open();
  list_pick(child(shell_named("finddialog"), "*findlist"), 1);
  click(child(shell_named("finddialog"), "*findcentercommand"));
  EXPECT_EQ(view_centre(), std::make_pair(14, 12));
  EXPECT_TRUE(XtIsSensitive(main_form));
  expect_nothing_sent();
}

TEST_F(CityPick, FindWithoutCitiesShowsTheSizingRowsAndCenterOnlyCloses)
{
  find_dialog_open();
  Widget shell = shell_named("finddialog");
  ASSERT_NE(shell, nullptr);
  // The blank rows are in the list but stand for no city, so Center below has no pick to act on.
  EXPECT_EQ(list_rows(child(shell, "*findlist")), std::vector<std::string>(9, BLANKS));
  std::pair<int, int> before = view_centre();
  click(child(shell, "*findcentercommand"));
  EXPECT_EQ(view_centre(), before);
  EXPECT_EQ(shell_named("finddialog"), nullptr);
  EXPECT_TRUE(XtIsSensitive(main_form));
}

TEST_F(CityPick, GotoListsTheOwnCitiesOrAllWithAirportsMarked)
{
  cities_add();
  // The (A) in a row follows this improvement and not the city's airlift field: in the airlift
  // test, where just that field is set, the rows carry no mark.
  city_lookup_id(302)->improvements[B_AIRLIFT] = 1;
  city_lookup_id(304)->improvements[B_AIRLIFT] = 1;
  // Without a focus unit the key opens nothing.
  keys_over_map("l");
  EXPECT_EQ(shell_named("gotodialog"), nullptr);

  unit_focus_set(world_add_unit(0, 201, 20, 15));
  menus_refresh();
  keys_over_map("l");
  Widget shell = shell_named("gotodialog");
  ASSERT_NE(shell, nullptr);
  EXPECT_FALSE(XtIsSensitive(main_form));
  EXPECT_EQ(label_of(child(shell, "*gotolabel")), "Select destination:");
  Widget list = child(shell, "*gotolist");
  Widget all = child(shell, "*gotoalltoggle");
  EXPECT_EQ(list_rows(list), (std::vector<std::string>{"beta", "Delta(A)"}));
  EXPECT_TRUE(sensitive(all));
  // Starts as the opposite of the expected value, so a read that fails cannot pass for an unset
  // toggle.
  Boolean set = True;
  XtVaGetValues(all, XtNstate, &set, nullptr);
  EXPECT_FALSE(set);
  keys_over_map("ctrl+f");
  EXPECT_EQ(shell_named("finddialog"), nullptr);
  EXPECT_EQ(popups_named("gotodialog"), 1);

  // The marked row is its city.
  list_pick(list, 1);
  EXPECT_EQ(view_centre(), std::make_pair(26, 18));
  click(all);
  EXPECT_EQ(list_rows(list), (std::vector<std::string>{"alpha", "beta", "Delta(A)", "Gamma(A)"}));
  click(child(shell, "*gotocancelcommand"));
  // The pick had moved the view to Delta at (26, 18); Cancel returns it to the tile that SetUp()
  // centred on.
  EXPECT_EQ(view_centre(), std::make_pair(20, 15));
  EXPECT_TRUE(XtIsSensitive(main_form));
  expect_nothing_sent();
}

TEST_F(CityPick, GotoWithoutAnOwnCityListsAllWithTheToggleFixed)
{
  world_add_city(1, 303, 18, 10, "alpha");
  unit_focus_set(world_add_unit(0, 201, 20, 15));
  goto_dialog_open();
  Widget shell = shell_named("gotodialog");
  ASSERT_NE(shell, nullptr);
  Widget all = child(shell, "*gotoalltoggle");
  Boolean set = False;
  XtVaGetValues(all, XtNstate, &set, nullptr);
  EXPECT_TRUE(set);
  EXPECT_FALSE(sensitive(all));
  EXPECT_EQ(list_rows(child(shell, "*gotolist")), std::vector<std::string>{"alpha"});
  // Goto sends the unit there by the server's path finding.
  list_pick(child(shell, "*gotolist"), 0);
  click(child(shell, "*gotocentercommand"));
  // The row stands for a city, but the request carries its tile: unit 201 to alpha at (18, 10).
  expect_sent(unit_request_bytes(PKT_UNIT_GOTO_TILE, 201, 0, 18, 10));
  EXPECT_EQ(shell_named("gotodialog"), nullptr);
  EXPECT_TRUE(XtIsSensitive(main_form));
}

// Delta is the one city that meets the conditions. The unit already stands in beta, Epsilon has no
// airlift, and Gamma has one but belongs to player 1.
TEST_F(CityPick, AirliftIsOfferedOnlyForAPickedCityTheUnitMayReach)
{
  city *from = world_add_city(0, 301, 14, 12, "beta");
  city *airport = world_add_city(0, 302, 26, 18, "Delta");
  world_add_city(0, 305, 22, 22, "Epsilon");
  world_add_city(1, 304, 24, 16, "Gamma")->airlift = 1;
  from->airlift = 1;
  airport->airlift = 1;
  unit *plane = world_add_unit(0, 201, 14, 12);
  plane->moves_left = 3;
  unit_focus_set(plane);
  goto_dialog_open();
  Widget shell = shell_named("gotodialog");
  ASSERT_NE(shell, nullptr);
  Widget list = child(shell, "*gotolist");
  Widget airlift = child(shell, "*gotoairliftcommand");
  ASSERT_EQ(list_rows(list), (std::vector<std::string>{"beta", "Delta", "Epsilon"}));
  EXPECT_FALSE(sensitive(airlift));
  struct pick_case {
    int row;
    bool airlift;
  };
  // The city within reach comes first, so the two after it show the button going off again and not
  // merely staying off.
  for (const pick_case &p : {pick_case{1, true}, pick_case{0, false}, pick_case{2, false}}) {
    SCOPED_TRACE(p.row);
    list_pick(list, p.row);
    EXPECT_EQ(sensitive(airlift), p.airlift);
  }
  list_pick(list, 1);
  // A refill of the list takes the pick and the airlift away.
  click(child(shell, "*gotoalltoggle"));
  EXPECT_FALSE(sensitive(airlift));
  EXPECT_EQ(list_rows(list), (std::vector<std::string>{"beta", "Delta", "Epsilon", "Gamma"}));
  list_pick(list, 3);  // a foreign city
  EXPECT_FALSE(sensitive(airlift));
  list_pick(list, 1);
  ASSERT_TRUE(sensitive(airlift));
  click(airlift);
  std::vector<std::pair<int, void *>> packets = packets_sent();
  ASSERT_EQ(packets.size(), 1u);
  // The airlift request travels as a unit information packet that names the unit and the wanted
  // tile.
  EXPECT_EQ(packets[0].first, PKT_UNIT_INFO);
  auto *info = static_cast<unit_info_packet *>(packets[0].second);
  EXPECT_EQ(info->id, 201);
  EXPECT_EQ(std::make_pair(info->x, info->y), std::make_pair(26, 18));
  // The recorded packet belongs to the test, which frees it by its type once the fields are read.
  packet_record_free(packets[0].first, packets[0].second);
  // The client moves nothing itself.
  EXPECT_EQ(std::make_pair(plane->x, plane->y), std::make_pair(14, 12));
  EXPECT_EQ(shell_named("gotodialog"), nullptr);
}

}  // namespace
