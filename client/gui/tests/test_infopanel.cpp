// The information panel in the X start-up of this process, over pictures
// of one colour each: the info label and the ten tax icons from the
// rates, the indicator icons kept within their eight levels, the timeout
// label, the turn-done button's blinking, the focus unit's label with the
// pointer over the map by pending order, and a screenshot of the panel.
#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/extensions/Xfixes.h>

#include <string>
#include <vector>

#include "climisc.h"
#include "colors.h"
#include "control.h"
#include "game.h"
#include "government.h"
#include "graphics.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "gui_test_support.h"
#include "infopanel.h"
#include "map.h"
#include "mem.h"
#include "options.h"
#include "packhand.h"
#include "player.h"
#include "qelclient.h"
#include "shared.h"
#include "test_world.h"
#include "tilespec.h"
#include "widget_probe.h"

namespace {

// The tests tell pictures apart by their pixmap handles, so one size for all of them is enough.
// Only the screenshot test shows the colours themselves.
constexpr int ICON_W = 15;
constexpr int ICON_H = 20;

// The fixture swaps the global sprite table for pictures made here and puts the old table back
// afterwards. Tests change global game data freely, and what outlives a test has to be undone in
// TearDown.
class InfoPanel : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    // A failed ASSERT leaves SetUp at once, and gtest then skips the test body.
    ASSERT_TRUE(connect_dialog_skipped());
    game_id_release_hook_set(control_unit_removed);
    world_reset(20, 12);
    world_players(2);
    // The index and the pointer name the same player and have to be set together.
    game.own_player_index = 0;
    game.own_player = player_by_number(0);
    safe_strcpy_array(unit_types[TEST_LAND_UNIT].name, "Warrior");
    // This is a copy of the whole record, pointers included, and must be taken before the loops
    // below overwrite the entries.
    saved_table = sprite_table;
    // Every picture of the panel in its own colour: 7 to 20 are the
    // player colours.
    int colour = 7;
    // Colours repeat after three levels: bulbs use 7 to 9, warming 10 to 12, cooling 13 to 15.
    // Level 3 of the bulb has the colour of level 0 again but a pixmap of its own, so comparing
    // handles still tells the levels apart.
    for (int i = 0; i < NUM_TILES_PROGRESS; i++) {
      sprite_table.bulb[i] = picture(colour + i % 3);
      sprite_table.warming[i] = picture(colour + 3 + i % 3);
      sprite_table.cooling[i] = picture(colour + 6 + i % 3);
    }
    // Four neighbouring colours starting at red. The tax icons use pictures 0, 1 and 2, which
    // therefore look different in the screenshot too.
    for (int i = 0; i < NUM_TILES_CITIZEN; i++) {
      sprite_table.citizen[i] = picture(COLOR_STD_RED + i % 4);
    }
    // The state changes only after the world and the pictures are in place, so that whatever it
    // redraws finds them.
    client_state_set(CLIENT_GAME_RUNNING_STATE);
    x_events_run(50);
  }
  void TearDown() override
  {
    // The focus and the pending order refer to units of this test's world, so they are dropped
    // before anything else is taken down.
    unit_focus_set_quiet(nullptr);
    pending_order_clear();
    ai_manual_turn_done = saved_manual;
    // The old table goes back before the pictures are freed, so the global table does not point at
    // freed sprites.
    sprite_table = saved_table;
    for (sprite *made : pictures) {
      graphics_free_sprite(made);
    }
    // Only the indicator test allocates this array, and for the others free() gets a null pointer,
    // which does nothing. The government's picture came from picture() and was already freed in
    // the loop above.
    free(governments);
    governments = nullptr;
    game.government_count = 0;
    game_id_release_hook_set(nullptr);
    MainWindowTest::TearDown();
  }

  // Makes a pixmap filled with one standard colour and wraps it in a sprite. The fixture owns the
  // sprite through the list, so callers must not free it. The pointer stays good until TearDown,
  // because the vector holds pointers and may grow without moving the sprites.
  sprite *picture(int colour)
  {
    Pixmap pixmap = pixmap_create(root_window, ICON_W, ICON_H);
    XSetForeground(display, fill_bg_gc, standard_pixels[colour]);
    XFillRectangle(display, pixmap, fill_bg_gc, 0, 0, ICON_W, ICON_H);
    pictures.push_back(graphics_new_sprite(pixmap, 0, ICON_W, ICON_H));
    return pictures.back();
  }

  sprite_table_record saved_table{};
  std::vector<sprite *> pictures;
  // The initializer runs when the fixture object is built, before SetUp, so it catches the value
  // from before the test changes it.
  int saved_manual = ai_manual_turn_done;
};

// The handle starts at 0, which is also the answer for a widget that has no bitmap resource.
Pixmap bitmap_of(Widget w)
{
  Pixmap pixmap = 0;
  XtVaGetValues(w, XtNbitmap, &pixmap, nullptr);
  return pixmap;
}

// The citizen picture that each tax icon shows, by index.
std::vector<int> econ_pictures()
{
  // Yields one entry for each icon, with -1 for a bitmap that is no citizen picture. Each citizen
  // picture has its own pixmap in this fixture, so at most one index can match.
  std::vector<int> shown;
  for (Widget icon : econ_labels) {
    int found = -1;
    for (int i = 0; i < NUM_TILES_CITIZEN; i++) {
      if (bitmap_of(icon) == sprite_table.citizen[i]->pixmap) {
        found = i;
      }
    }
    shown.push_back(found);
  }
  return shown;
}

// Foreground comes first and background second, so a blink shows as the same pair in reverse.
std::pair<Pixel, Pixel> turn_done_colours()
{
  Pixel foreground = 0;
  Pixel background = 0;
  XtVaGetValues(turn_done_button, XtNforeground, &foreground, XtNbackground, &background,
                nullptr);
  return {foreground, background};
}

// The hot spot of the pointer's picture over the middle of the map.
std::pair<int, int> map_pointer_hot_spot()
{
  // Moves the real pointer to the point (40, 40) of the canvas and asks the server which cursor it
  // shows there. The hot spot serves as the cursor's mark, since it can be compared without
  // looking at the image.
  Position x = 0;
  Position y = 0;
  XtTranslateCoords(map_canvas, 40, 40, &x, &y);
  xdotool_run({"mousemove", std::to_string(x), std::to_string(y)});
  // The round trip makes the server handle cursor changes still waiting in the output buffer
  // before the image is fetched.
  XSync(display, False);
  XFixesCursorImage *image = XFixesGetCursorImage(display);
  // The values are copied out before the image is freed.
  std::pair<int, int> hot = {image->xhot, image->yhot};
  XFree(image);
  return hot;
}

}  // namespace

TEST_F(InfoPanel, TheInfoLabelAndTheTaxIconsFollowTheOwnPlayer)
{
  player *own = game.own_player;
  // The city gives the player a population for the first line of the label.
  world_add_city(0, 101, 3, 3, "Ona")->size = 9;
  // The order is gold, tax, science, luxury, as the expected label shows: the 40 is science and
  // the last 30 is luxury.
  own->economic = {1234, 30, 40, 30};
  game.year = -3000;
  game.timeout = 0;
  info_label_refresh();
  EXPECT_EQ(label_of(info_command), std::string(int_with_commas(player_population_sum(own)))
                                        + " People\nYear: 3000 BC\nGold: 1234\nTax:30 Lux:30 Sci:40");
  // One icon stands for ten percent, in the order luxury, science, tax. Luxury 30 gives three of
  // picture 0, science 40 four of picture 1 and tax 30 three of picture 2.
  EXPECT_EQ(econ_pictures(), (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2}));
  // Without a timeout the label says so, and the timer leaves it.
  EXPECT_EQ(label_of(timeout_label), "off");
  for (int tick = 0; tick < 4; tick++) {
    main_timer_callback(nullptr, nullptr);
  }
  EXPECT_EQ(label_of(timeout_label), "off");

  struct rates_case {
    int tax, luxury, science;
    std::vector<int> pictures;
  };
  // The round brackets matter: std::vector<int>(10, 1) is ten ones, while braces would make the
  // two elements 10 and 1. In the last row luxury 50 gives five icons, science 10 one and tax 40
  // four.
  for (const rates_case &c : {rates_case{0, 0, 100, std::vector<int>(10, 1)},
                              rates_case{100, 0, 0, std::vector<int>(10, 2)},
                              rates_case{0, 100, 0, std::vector<int>(10, 0)},
                              rates_case{40, 50, 10, {0, 0, 0, 0, 0, 1, 2, 2, 2, 2}}}) {
    own->economic.tax = c.tax;
    own->economic.luxury = c.luxury;
    own->economic.science = c.science;
    info_label_refresh();
    EXPECT_EQ(econ_pictures(), c.pictures) << c.tax << " " << c.luxury << " " << c.science;
  }

  // The label has to show the 75 seconds that are left, not the 90 of the timeout setting.
  game.timeout = 90;
  seconds_to_turndone = 75;
  info_label_refresh();
  char duration[64];
  // The expected text comes from the client's own formatter, so this test does not fix the format
  // of a duration.
  format_duration(duration, sizeof(duration), 75);
  EXPECT_EQ(label_of(timeout_label), duration);
  // With the phase set to 1, a single tick is expected to take one second off, from 75 to 74.
  blink_phase = 1;
  main_timer_callback(nullptr, nullptr);
  EXPECT_EQ(seconds_to_turndone, 74);
}

// Levels run from 0 to 7 and others are pulled to the nearer end: 8 becomes 7 and -4 becomes 0.
// The fourth argument is the index of the government.
TEST_F(InfoPanel, IndicatorLevelsStayWithinTheEightPictures)
{
  indicator_icons_set(3, 8, -4, 0);
  EXPECT_EQ(bitmap_of(bulb_label), sprite_table.bulb[3]->pixmap);
  EXPECT_EQ(bitmap_of(sun_label), sprite_table.warming[7]->pixmap);
  EXPECT_EQ(bitmap_of(flake_label), sprite_table.cooling[0]->pixmap);
  // No governments known yet: the unhappy citizen stands in.
  EXPECT_EQ(bitmap_of(government_label), sprite_table.citizen[CITIZEN_UNHAPPY_0]->pixmap);

  // The array comes from the C allocator because TearDown releases it with free(). Entry 0 keeps a
  // null picture, so only government 1 may be shown here.
  governments = static_cast<government *>(QEL_CALLOC(2, sizeof(government)));
  game.government_count = 2;
  governments[1].sprite_ref = picture(COLOR_STD_GREEN);
  indicator_icons_set(0, 0, 9, 1);
  EXPECT_EQ(bitmap_of(government_label), governments[1].sprite_ref->pixmap);
  EXPECT_EQ(bitmap_of(flake_label), sprite_table.cooling[7]->pixmap);
}

// An argument of 0 swaps the two colours on each call, while 1 brings the normal ones back
// whatever the state was.
TEST_F(InfoPanel, TheTurnDoneButtonBlinksUnlessTheComputerEndsTheTurns)
{
  const auto normal = turn_done_colours();
  const std::pair<Pixel, Pixel> swapped = {normal.second, normal.first};
  turn_done_button_blink(1);
  EXPECT_EQ(turn_done_colours(), normal);
  turn_done_button_blink(0);
  EXPECT_EQ(turn_done_colours(), swapped);
  turn_done_button_blink(0);
  EXPECT_EQ(turn_done_colours(), normal);
  // One swap followed by a restore must also leave the flag at 0, or the next blink would start
  // from the wrong side.
  turn_done_button_blink(0);
  turn_done_button_blink(1);
  EXPECT_EQ(turn_done_colours(), normal);
  EXPECT_EQ(turn_done_blink_swapped, 0);

  // With the computer playing and manual turn-done off, a blink changes nothing. With the option
  // on, the button blinks as it does for a human player.
  game.own_player->ai.control = 1;
  ai_manual_turn_done = 0;
  turn_done_button_blink(0);
  EXPECT_EQ(turn_done_colours(), normal);
  ai_manual_turn_done = 1;
  turn_done_button_blink(0);
  EXPECT_EQ(turn_done_colours(), swapped);
  turn_done_button_blink(1);
  EXPECT_EQ(turn_done_colours(), normal);
}

TEST_F(InfoPanel, TheFocusUnitsLabelAndThePointerOverTheMap)
{
  // The cities give the units their homes: 101 is an own city, 102 belongs to the other player.
  world_add_city(0, 101, 3, 3, "Ona");
  world_add_city(1, 102, 9, 9, "Bel");
  unit *veteran = world_add_unit(0, 201, 4, 4, TEST_LAND_UNIT, 101);
  veteran->veteran = 1;
  // The home of this unit is not an own city, so the last line of its label stays empty.
  unit *foreign_home = world_add_unit(0, 202, 5, 4, TEST_LAND_UNIT, 102);
  safe_strcpy_array(tile_types[T_GRASSLAND].terrain_name, "Grassland");
  // Only (4, 4) gets the river and the pollution. The second unit stands on (5, 4), whose line is
  // plain "Grassland".
  map_tile_at(4, 4)->special |= S_RIVER | S_POLLUTION;
  const std::string tile = tile_info_text(4, 4);
  EXPECT_EQ(tile, "Grassland/River [Pollution]");
  const std::string activity = unit_activity_text(veteran);

  unit_info_label_refresh(veteran);
  EXPECT_EQ(label_of(unit_info_label), "Warrior (veteran)\n" + activity + "\n" + tile + "\nOna");
  unit_info_label_refresh(foreign_home);
  EXPECT_EQ(label_of(unit_info_label),
            "Warrior \n" + activity + "\nGrassland\n");
  // Taken while no order is pending, to check at the end that the normal pointer comes back.
  const std::pair<int, int> plain = map_pointer_hot_spot();

  struct mode_case {
    int paradrop;
    int nuke;
    int connect;
    std::pair<int, int> hot_spot;  // of the pictures that graphics.cpp draws
  };
  // With all three modes at 0 the pending order is a plain goto. Connect has the same hot spot as
  // goto, so these two cases are not told apart by the pointer.
  for (const mode_case &c : {mode_case{0, 0, 0, {25, 1}}, mode_case{1, 0, 0, {13, 25}},
                             mode_case{0, 1, 0, {13, 13}}, mode_case{0, 0, 1, {25, 1}}}) {
    // The label goes by the id of the pending unit: when it is the unit shown, "Select
    // destination" takes the place of the activity line.
    pending_order_unit = veteran->id;
    pending_paradrop_mode = c.paradrop;
    pending_nuke_mode = c.nuke;
    pending_connect_mode = c.connect;
    unit_info_label_refresh(veteran);
    EXPECT_EQ(label_of(unit_info_label), "Warrior (veteran)\nSelect destination\n" + tile + "\nOna");
    EXPECT_EQ(map_pointer_hot_spot(), c.hot_spot) << c.paradrop << c.nuke << c.connect;
  }
  pending_order_clear();
  unit_info_label_refresh(veteran);
  EXPECT_EQ(map_pointer_hot_spot(), plain);

  // Without a unit the label is emptied, so no text of the last unit stays behind.
  unit_info_label_refresh(nullptr);
  EXPECT_EQ(label_of(unit_info_label), "");
}

// Puts all parts of the panel on show at once. The path of the picture is added to the failure
// message, so that it can be looked at.
TEST_F(InfoPanel, AScreenshotOfThePanel)
{
  player *own = game.own_player;
  own->economic = {250, 30, 40, 30};
  game.year = 1500;
  game.timeout = 0;
  unit *settler = world_add_unit(0, 201, 4, 4);
  info_label_refresh();
  indicator_icons_set(2, 8, 0, 0);
  unit_info_label_refresh(settler);
  // The label and icon changes reach the window through events, so these are run before the
  // picture is taken.
  x_events_run(100);
  std::string shot = test_output_file("info-panel.png");
  EXPECT_GE(window_screenshot(test_display(), XtWindow(left_column_form), shot, 6), 6) << shot;
}
