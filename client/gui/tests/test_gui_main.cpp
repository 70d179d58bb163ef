// The X start-up in this process with the test tile set: the main window's
// widgets by name, class and order, the idle procedure and the timer, the
// unit icons and the info popup; and the rules of the start-up that need
// no display.
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "control.h"
#include "game.h"
#include "graphics.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "gui_test_support.h"
#include "packhand.h"
#include "qelclient.h"
#include "shared.h"
#include "tech.h"
#include "test_world.h"
#include "tilespec.h"
#include "widget_probe.h"

namespace {

using MainWindow = MainWindowTest;

using named_class = std::pair<std::string, std::string>;

// Compared as a whole vector, the result checks names, classes and order at once, and a missing or
// extra child fails the comparison. The order is that of the parent's own child list.
std::vector<named_class> children_of(Widget parent)
{
  WidgetList children = nullptr;
  Cardinal count = 0;
  // XtNchildren hands out the parent's own array and not a copy, so the list is not freed here.
  // The names go into strings, which stay valid if the widgets change later.
  XtVaGetValues(parent, XtNchildren, &children, XtNnumChildren, &count, nullptr);
  std::vector<named_class> found;
  for (Cardinal i = 0; i < count; i++) {
    if (!XtIsWidget(children[i])) {
      continue;  // the shell's extension object
    }
    // The class name sits in the private class record, which is why IntrinsicP.h is included.
    found.emplace_back(XtName(children[i]), XtClass(children[i])->core_class.class_name);
  }
  return found;
}

// Sets up the players from 0 to players - 1 as alive and connected and makes player 0 the own one.
// It writes no turn_done, so a test that depends on it has to set it after this call.
void own_player_in_game(int players)
{
  world_players(players);
  for (int i = 0; i < players; i++) {
    game.players[i].is_alive = 1;
    game.players[i].is_connected = 1;
  }
  game.own_player = &game.players[0];
}

}  // namespace

TEST_F(MainWindow, EveryWidgetByNameClassAndOrder)
{
  // The left column is built up in steps because two of its runs have a variable length: the econ
  // labels and the canvases for the units below the focus. The entries must be added in the order
  // of the widget's children.
  std::vector<named_class> left = {{"overviewcanvas", "Canvas"}, {"infocommand", "Command"}};
  // These buttons all have the same name, so a lookup by name could not tell them apart. Further
  // down they are reached through the econ_labels array instead.
  for (int i = 0; i < NUM_ECON_LABELS; i++) {
    left.emplace_back("econlabels", "Command");
  }
  for (const char *name : {"bulblabel", "sunlabel", "flakelabel", "governmentlabel",
                           "timeoutlabel"}) {
    left.emplace_back(name, "Label");
  }
  left.insert(left.end(), {{"turndonebutton", "Command"},
                           {"unitinfolabel", "Label"},
                           {"unitpixcanvas", "Pixcomm"}});
  // Tiles 30 pixels wide leave room for four units below the focus.
  ASSERT_EQ(num_units_below, 4);
  // The names carry the index: unitbelowcanvas0 to unitbelowcanvas3 with the four canvases
  // asserted above.
  for (int i = 0; i < num_units_below; i++) {
    left.emplace_back("unitbelowcanvas" + std::to_string(i), "Pixcomm");
  }
  left.emplace_back("morearrowlabel", "Label");

  EXPECT_EQ(children_of(toplevel), (std::vector<named_class>{{"mainform", "Form"}}));
  struct {
    const char *path;
    std::vector<named_class> children;
  } forms[] = {
      {"mainform", {{"menuform", "Form"}, {"belowmenuform", "Form"}, {"bottomform", "Form"}}},
      {"mainform.belowmenuform", {{"leftcolumnform", "Form"}, {"mapform", "Form"}}},
      {"mainform.belowmenuform.leftcolumnform", left},
      {"mainform.belowmenuform.mapform",
       {{"mapvertiscrbar", "Scrollbar"}, {"mapcanvas", "Canvas"}, {"maphorizscrbar", "Scrollbar"}}},
      {"mainform.bottomform", {{"outputwindowtext", "Text"}, {"inputlinetext", "Text"}}},
  };
  for (const auto &form : forms) {
    // The dotted path is followed down from toplevel, so a form under the wrong parent is not
    // found even if its name is right.
    Widget w = XtNameToWidget(toplevel, form.path);
    // This has to stop the test, since children_of would read resources from a null widget.
    ASSERT_NE(w, nullptr) << form.path;
    EXPECT_EQ(children_of(w), form.children) << form.path;
  }

  EXPECT_TRUE(XtIsRealized(toplevel));
  EXPECT_FALSE(XtIsSensitive(toplevel));
  EXPECT_EQ(label_of(turn_done_button), "Turn Done");
  // The expected width is 160 pixels: ten times 16, where 16 is one more than the 15 pixels
  // expected of econ_labels[9] below.
  EXPECT_EQ(widget_width(turn_done_button), (15 + 1) * 10);
  EXPECT_EQ(widget_width(econ_labels[9]), 15);
  EXPECT_EQ(widget_height(econ_labels[9]), 20);
  EXPECT_EQ(widget_width(unit_below_canvas[3]), 30);
  EXPECT_EQ(widget_height(unit_pix_canvas), 30);
  const char *licence = nullptr;
  XtVaGetValues(output_window_text, XtNstring, &licence, nullptr);
  // The compared start is exactly 20 characters long, so the rest of the licence text may change
  // without breaking the test, but a new version number may not.
  EXPECT_EQ(std::string(licence).substr(0, 20), "Marovan 1.11.4 comes");
  EXPECT_NE(goto_cursor, 0u);
  EXPECT_NE(nuke_cursor, 0u);
  EXPECT_NE(intro_sprite, nullptr);
  EXPECT_NE(single_tile_pixmap, 0u);
  EXPECT_EQ(app_resources.got_app_def_file, False);
  // This must be the first message captured, so a start-up that reports something earlier fails
  // here.
  EXPECT_EQ(captured.front(), "1: Using fallback resources - which is OK");
}

TEST_F(MainWindow, TheIdleProcedureEntersPreGameAndTheTimerCountsDownTheTurn)
{
  // The state is still the boot state because no events have been run yet; the idle procedure gets
  // its turn in the event loop below.
  EXPECT_EQ(client_state_get(), CLIENT_BOOT_STATE);
  ASSERT_TRUE(
      x_events_run_until([] { return client_state_get() == CLIENT_PRE_GAME_STATE; }, 10000));

  own_player_in_game(1);
  client_state_set(CLIENT_GAME_RUNNING_STATE);
  // The phase matters for the count. From 0, the first tick leaves the seconds alone and the
  // second takes one off.
  blink_phase = 0;
  seconds_to_turndone = 3;
  // The timer re-arms itself: its second tick counts one second.
  ASSERT_TRUE(x_events_run_until([] { return seconds_to_turndone < 3; }, 10000));
  // The wait ends at the first value below 3, so finding exactly 2 shows that one tick took off
  // one second and no more.
  EXPECT_EQ(seconds_to_turndone, 2);

  // Starting with the phase at 1, the first tick already counts, from 1 to 0. The three ticks
  // after it must leave 0 and not go below it.
  seconds_to_turndone = 1;
  blink_phase = 1;
  std::vector<int> left;
  for (int tick = 0; tick < 4; tick++) {
    // The callback is called directly here, so the four ticks follow each other without waiting
    // for the real timer.
    main_timer_callback(nullptr, nullptr);
    left.push_back(seconds_to_turndone);
  }
  EXPECT_EQ(left, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(blink_phase, 1);

  // Outside a game the timer only re-arms.
  client_state_set(CLIENT_PRE_GAME_STATE);
  // Two ticks are made because in a running game one of two would count, whatever the phase. A
  // value still at 5 therefore shows that the state decides.
  seconds_to_turndone = 5;
  main_timer_callback(nullptr, nullptr);
  main_timer_callback(nullptr, nullptr);
  EXPECT_EQ(seconds_to_turndone, 5);
  EXPECT_EQ(blink_phase, 1);
}

TEST_F(MainWindow, UnitIconsTheMoreArrowAndTheUnitsBelow)
{
  // The test tile set has the arrow.
  ASSERT_NE(sprite_table.right_arrow, nullptr);
  Pixmap arrow_picture = sprite_table.right_arrow->pixmap;
  // Reads the bitmap back from the widget itself, so the steps check what the label holds and not
  // just the flag more_arrow_shown.
  auto arrow_shown = [] {
    Pixmap shown = 0;
    XtVaGetValues(more_arrow_label, XtNbitmap, &shown, nullptr);
    return shown;
  };
  // The steps cover switching on, repeating on, switching off, repeating off and switching on
  // again. The value 2 shows that a number other than 1 counts as on too.
  struct {
    int on;
    Pixmap shown;
  } arrow_steps[] = {{1, arrow_picture}, {1, arrow_picture}, {2, arrow_picture},
                     {0, None},          {0, None},          {1, arrow_picture}};
  for (const auto &step : arrow_steps) {
    unit_icons_more_arrow(step.on);
    EXPECT_EQ(arrow_shown(), step.shown) << step.on;
    EXPECT_EQ(more_arrow_shown, step.shown ? 1 : 0);
  }

  own_player_in_game(1);
  unit *here = world_add_unit(0, 301, 2, 2);
  // The start-up leaves toplevel insensitive, and Xt passes no pointer events to widgets below an
  // insensitive ancestor.
  XtSetSensitive(toplevel, True);
  unit_icon_set(0, here);
  unit_icon_set(1, here);
  // Slot -1 is no index into unit_below_ids. The check after it shows that entry 0 still holds
  // 301.
  unit_icon_set(-1, here);
  EXPECT_EQ(unit_below_ids[0], 301);
  // A null unit clears the slot, which is recorded as id 0.
  unit_icon_set(1, nullptr);
  EXPECT_EQ(unit_below_ids[1], 0);

  // A unit gone since its icon was set takes no click.
  unit_below_ids[1] = 999;
  // This click comes first, while no unit has the focus, so a null focus afterwards means that it
  // was ignored. The click on slot 0 then shows that a valid id does set the focus.
  simulate_button_click(unit_below_canvas[1]);
  EXPECT_EQ(unit_focus_get(), nullptr);
  simulate_button_click(unit_below_canvas[0]);
  EXPECT_EQ(unit_focus_get(), here);
  // The focus outlives this test's local variables, so it is cleared before the test ends.
  unit_focus_set(nullptr);
}

TEST_F(MainWindow, TheInfoPopupShowsTheOwnPlayerWhileButtonOneIsDown)
{
  own_player_in_game(1);
  game.year = -3950;
  game.own_player->economic.gold = 1234;
  game.own_player->economic.tax = 30;
  game.own_player->economic.luxury = 10;
  game.own_player->economic.science = 60;
  net_income = -7;
  XEvent press = {};
  press.xbutton.type = ButtonPress;
  press.xbutton.button = Button2;
  press.xbutton.x = 20;
  press.xbutton.y = 10;

  // The same event is sent with button 2 first: it must not create the popup. Changing the button
  // alone then makes the difference.
  full_info_popup(info_command, &press);
  EXPECT_EQ(XtNameToWidget(info_command, "popupinfo"), nullptr);

  press.xbutton.button = Button1;
  full_info_popup(info_command, &press);
  // XtNameToWidget searches popup children as well as normal ones, so the shell can be found below
  // the button that owns it.
  Widget shell = XtNameToWidget(info_command, "popupinfo");
  ASSERT_NE(shell, nullptr);
  Widget text = XtNameToWidget(shell, "fullinfopopuplabel");
  ASSERT_NE(text, nullptr);
  // The figures are those set above; population and research progress were not set and show as 0.
  // The year, the advance and the points needed come from the game's own functions and tables, so
  // the test does not repeat their values.
  EXPECT_EQ(label_of(text), std::string("0 People\nYear: ") + year_text(-3950) +
                                "\nGold: 1234\nNet Income: -7\nTax:30 Lux:10 Sci:60\n"
                                "Researching " + advances[game.own_player->research.researching].name +
                                ": 0/" + std::to_string(research_points_needed(game.own_player)));
  // Centred on the pointer.
  Position x = 0;
  Position y = 0;
  // Turns the pointer position inside the button into root coordinates, the same system in which a
  // shell keeps its own position.
  XtTranslateCoords(info_command, 20, 10, &x, &y);
  EXPECT_EQ(shell->core.x + shell->core.width / 2, x);
  EXPECT_EQ(shell->core.y + shell->core.height / 2, y);

  XtPopdown(shell);
  // Popping a shell down by itself just unmaps it. The name can be gone only if the popup is
  // destroyed as well.
  EXPECT_EQ(XtNameToWidget(info_command, "popupinfo"), nullptr);
}

TEST(StartUpRules, TheResourceVersionMustBeginTheGameVersion)
{
  struct {
    const char *version;
    bool matches;
  } cases[] = {{"1.11.4", true}, {"1.11", true},     {"1.1", true},      {"", true},
               {"1.11.5", false}, {"1.11.40", false}, {"1.11.4.1", false}, {"2", false}};
  for (const auto &c : cases) {
    EXPECT_EQ(resource_version_matches(c.version), c.matches) << c.version;
  }
}

TEST(StartUpRules, UnitsBelowTheFocusFitTheTileWidth)
{
  // The cases agree with 135 divided by the tile width, rounded down and held between 1 and 4.
  // Width 45 gives 3, but so does 34, since four would need 136; 67 gives 2 and 68 gives 1. Width
  // 200 is raised to 1 and width 1 is cut to 4.
  std::vector<std::pair<int, int>> cases = {{30, 4}, {34, 3}, {45, 3}, {68, 1},
                                            {200, 1}, {1, 4},  {67, 2}};
  for (auto [width, count] : cases) {
    EXPECT_EQ(units_below_count(width), count) << width;
  }
}

TEST(StartUpRules, TheTurnDoneButtonBlinksForTheLastPlayerNotDone)
{
  // The button blinks when the own player is not done and the connected others all are. In the
  // fifth case the second player is not done but disconnected, so he is not waited for; in the
  // last one the first player is still connected and not done.
  struct {
    int own_done;
    int first_done;
    int second_done;
    int second_connected;
    bool blinks;
  } cases[] = {
      {0, 1, 1, 1, true},  {0, 1, 0, 1, false}, {0, 0, 0, 1, false},
      {1, 1, 1, 1, false}, {0, 1, 0, 0, true},  {0, 0, 0, 0, false},
  };
  world_reset();
  for (const auto &c : cases) {
    // Set up anew for each case, because this marks all three players connected again after a case
    // that disconnected one.
    own_player_in_game(3);
    game.players[0].turn_done = c.own_done;
    game.players[1].turn_done = c.first_done;
    game.players[2].turn_done = c.second_done;
    game.players[2].is_connected = c.second_connected;
    EXPECT_EQ(turn_done_blink_wanted(), c.blinks)
        << c.own_done << c.first_done << c.second_done << c.second_connected;
  }
  // Without an own player the answer must be false, and the null pointer must not be followed.
  game.own_player = nullptr;
  EXPECT_FALSE(turn_done_blink_wanted());
  world_reset();
}
