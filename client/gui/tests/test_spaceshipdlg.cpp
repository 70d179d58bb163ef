// The spaceship windows over a game in the client's model, with the
// shipped tile set: the figures, the parts drawn into their slots, when
// Launch is offered and what it sends, and one window per player.
#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <string>

#include "colors.h"
#include "dialog_world.h"
#include "game.h"
#include "graphics.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "player.h"
#include "spaceship.h"
#include "spaceshipdlg.h"
#include "tilespec.h"

namespace {

// The tests write a player's spaceship straight into the client's model and have the dialog show
// it, so no ship has to be built part by part.
class SpaceshipDialog : public DialogWorldTest {
protected:
  void SetUp() override
  {
    DialogWorldTest::SetUp();
    // Launch is refused without a space race, so it is on from the start; the last of the launch
    // cases switches it off.
    game.spacerace = 1;
    game.year = 1900;
  }
  // Each player's window has widgets of the same names, so the search starts at that player's
  // shell. The window must be open, since the shell is null otherwise.
  static Widget child(const player *pplayer, const char *name)
  {
    std::string path = std::string("*") + name;
    return XtNameToWidget(spaceship_dialog_shell(pplayer), path.c_str());
  }
};

struct figures_case {
  const char *what;
  spaceship ship;
  const char *text;
};

// The ship is cleared first so that the part counts and other fields not set here are defined. The
// rates are written directly and need not agree with any parts.
spaceship ship_of(int state, int population, double support, double energy, int mass,
                  double travel, double success, int launch_year)
{
  spaceship ship;
  spaceship_clear(&ship);
  ship.state = state;
  ship.population = population;
  ship.support_rate = support;
  ship.energy_rate = energy;
  ship.mass = mass;
  ship.travel_time = travel;
  ship.success_rate = success;
  ship.launch_year = launch_year;
  return ship;
}

// Figures are cut, not rounded: 0.755 gives 75 %, 12.96 gives 12.9 years and 0.999 gives 99 %. The
// arrival is launch year plus travel time, 1900 + 15.8, cut to 1915, and is shown in the launched
// state alone. The table is built before any fixture runs.
const figures_case figures_cases[] = {
    {"building: fractions cut off, no arrival yet",
     ship_of(SSHIP_STARTED, 10000, 0.755, 1.0, 1600, 12.96, 0.999, 9999),
     "Population:      10000\nSupport:            75 %\nEnergy:            100 %\n"
     "Mass:             1600 tons\nTravel time:      12.9 years\nSuccess prob.:      99 %\n"
     "Year of arrival:     -   "},
    {"launched: the arrival year",
     ship_of(SSHIP_LAUNCHED, 20000, 1.0, 1.0, 2400, 15.8, 0.8, 1900),
     "Population:      20000\nSupport:           100 %\nEnergy:            100 %\n"
     "Mass:             2400 tons\nTravel time:      15.8 years\nSuccess prob.:      80 %\n"
     "Year of arrival:  1915 AD"},
    {"arrived: no arrival year shown", ship_of(SSHIP_ARRIVED, 0, 0, 0, 0, 0, 0, 1850),
     "Population:          0\nSupport:             0 %\nEnergy:              0 %\n"
     "Mass:                0 tons\nTravel time:       0.0 years\nSuccess prob.:       0 %\n"
     "Year of arrival:     -   "},
};

TEST_F(SpaceshipDialog, ShowsTheFiguresAsTheyArrive)
{
  player *own = game.own_player;
  spaceship_dialog_open(own);
  for (const figures_case &c : figures_cases) {
    SCOPED_TRACE(c.what);
    // The whole ship is replaced while the window stays open, so a figure left over from the case
    // before would show up in the comparison.
    own->spaceship = c.ship;
    spaceship_dialog_refresh(own);
    EXPECT_EQ(label_of(child(own, "spaceshipinfolabel")), c.text);
  }
}

struct launch_case {
  const char *what;
  int player_no;
  int state;
  double success;
  int spacerace;
  bool sensitive;
};

// The first case meets all conditions for Launch. Each of the others changes one of them, so a
// failure points to the condition that is not respected.
const launch_case launch_cases[] = {
    {"the own ship being built", OWN, SSHIP_STARTED, 0.5, 1, true},
    {"a foreign ship", BRAM, SSHIP_STARTED, 0.5, 1, false},
    {"launched", OWN, SSHIP_LAUNCHED, 0.5, 1, false},
    {"before the first part", OWN, SSHIP_NONE, 0.5, 1, false},
    {"no chance of success", OWN, SSHIP_STARTED, 0.0, 1, false},
    {"no space race", OWN, SSHIP_STARTED, 0.5, 0, false},
};

TEST_F(SpaceshipDialog, LaunchIsOfferedForTheOwnBuildingShipAndSendsTheLaunch)
{
  for (const launch_case &c : launch_cases) {
    SCOPED_TRACE(c.what);
    player *pplayer = player_by_number(c.player_no);
    // The state is set before the window opens, because the button's sensitivity is read right
    // after opening, with no refresh in between.
    pplayer->spaceship.state = c.state;
    pplayer->spaceship.success_rate = c.success;
    game.spacerace = c.spacerace;
    spaceship_dialog_open(pplayer);
    EXPECT_EQ(is_sensitive(child(pplayer, "spaceshiplaunchcommand")), c.sensitive);
    // A second open would bring back the existing window, so it is destroyed after each case. The
    // dialog must also forget a shell destroyed this way and report null.
    XtDestroyWidget(spaceship_dialog_shell(pplayer));
    EXPECT_EQ(spaceship_dialog_shell(pplayer), nullptr);
  }

  player *own = game.own_player;
  // The loop ended with the space race off, so the conditions for a launch are set up again.
  own->spaceship.state = SSHIP_STARTED;
  own->spaceship.success_rate = 0.5;
  game.spacerace = 1;
  spaceship_dialog_open(own);
  // The click below is a real pointer event, so the window has to be mapped and in place first.
  // The events run after it let the button act.
  x_events_run(200);
  pointer_click(child(own, "spaceshiplaunchcommand"));
  x_events_run(100);
  EXPECT_EQ(sent(5), (std::vector<unsigned char>{0, 5, 65, 0, 0}));
  // The window waits for the server's word.
  EXPECT_NE(spaceship_dialog_shell(own), nullptr);
}

// Whether any pixel of the middle half of the rectangle differs from black.
bool drawn_in(XImage *image, int x, int y, int w, int h, unsigned long black)
{
  // The edges are left out: for w = 40 the columns run from x + 10 to x + 29.
  for (int py = y + h / 4; py < y + 3 * h / 4; py++) {
    for (int px = x + w / 4; px < x + 3 * w / 4; px++) {
      // Half a picture is subtracted to get a slot's corner, so a rectangle may reach beyond the
      // image, where XGetPixel must not be called.
      if (px >= 0 && py >= 0 && px < image->width && py < image->height
          && XGetPixel(image, px, py) != black) {
        return true;
      }
    }
  }
  return false;
}

TEST_F(SpaceshipDialog, ModulesFillTheirSlotsInOrder)
{
  player *own = game.own_player;
  own->spaceship.state = SSHIP_STARTED;
  // Three habitation modules and one life support module: with the kinds taking turns over the
  // slots, they belong in slots 0, 3, 6 and 1.
  own->spaceship.habitation = 3;
  own->spaceship.life_support = 1;
  // Counts beyond the slots only compare: no walk leaves the tables.
  own->spaceship.fuel = 1000;
  own->spaceship.propulsion = -5;
  spaceship_dialog_open(own);
  x_events_run(300);
  Widget canvas = child(own, "spaceshipimagecanvas");
  const sprite *habitation = sprite_table.spaceship.habitation;
  ASSERT_NE(habitation, nullptr);
  EXPECT_EQ(widget_width(canvas), 7 * habitation->width);
  EXPECT_EQ(widget_height(canvas), 7 * habitation->height);
  window_screenshot(test_display(), XtWindow(spaceship_dialog_shell(own)),
                    test_output_file("qelclient-spaceship.png"), 3);

  // The components drawn over the modules would hide them: none now.
  own->spaceship.fuel = 0;
  own->spaceship.propulsion = 0;
  spaceship_dialog_refresh(own);
  XSync(display, False);
  // No events are run between the refresh and this read, so the refresh itself must have drawn the
  // modules.
  XImage *image = XGetImage(display, XtWindow(canvas), 0, 0, widget_width(canvas),
                            widget_height(canvas), AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  const sprite *module_sprites[3] = {habitation, sprite_table.spaceship.life_support,
                                     sprite_table.spaceship.solar_panels};
  for (int k = 0; k < NUM_SS_MODULES; k++) {
    // The slots go round the three kinds: k % 3 picks the kind and k / 3 counts within it. Slot 6
    // is thus the third habitation module.
    const sprite *picture = module_sprites[k % 3];
    const spaceship_slot &slot = spaceship_module_slots[k];
    // Slot positions are centres in quarters of a picture. For a width of 80 and slot.x = 8 the
    // centre is 8 * 80 / 4 = 160 and the left edge 160 - 40 = 120.
    int x = slot.x * picture->width / 4 - picture->width / 2;
    int y = slot.y * picture->height / 4 - picture->height / 2;
    bool want = k == 0 || k == 3 || k == 6 || k == 1;
    EXPECT_EQ(drawn_in(image, x, y, picture->width, picture->height,
                       standard_pixels[COLOR_STD_BLACK]),
              want)
        << "slot " << k;
  }
  // The image was allocated for the caller by XGetImage and is freed here.
  XDestroyImage(image);
}

TEST_F(SpaceshipDialog, OneWindowPerPlayerBroughtBackByASecondOpenAndClosedByReturn)
{
  player *own = game.own_player;
  spaceship_dialog_open(own);
  spaceship_dialog_open(player_by_number(CYRUS));
  Widget shell = spaceship_dialog_shell(own);
  ASSERT_NE(shell, nullptr);
  EXPECT_NE(spaceship_dialog_shell(player_by_number(CYRUS)), shell);
  EXPECT_EQ(label_of(child(own, "spaceshipplayerlabel")), "Ada");
  x_events_run(200);

  Position home_x = 0;
  Position home_y = 0;
  // The place where the window first opened is noted, then the window is moved away, so that the
  // second open has something to undo.
  XtVaGetValues(shell, XtNx, &home_x, XtNy, &home_y, nullptr);
  XtVaSetValues(shell, XtNx, home_x + 300, XtNy, home_y + 200, nullptr);
  spaceship_dialog_open(own);
  EXPECT_EQ(spaceship_dialog_shell(own), shell);
  Position x = 0;
  Position y = 0;
  XtVaGetValues(shell, XtNx, &x, XtNy, &y, nullptr);
  EXPECT_EQ(x, home_x);
  EXPECT_EQ(y, home_y);

  key_press(child(own, "spaceshipclosecommand"), XK_Return);
  // The lambda captures nothing and cannot see own, so it asks for the player through game.
  EXPECT_TRUE(x_events_run_until([] { return !spaceship_dialog_shell(game.own_player); }, 2000));
  EXPECT_NE(spaceship_dialog_shell(player_by_number(CYRUS)), nullptr);
  // A close message for a shell that is none of these windows does nothing.
  spaceship_dialog_destroy_by_shell(toplevel);
  EXPECT_NE(spaceship_dialog_shell(player_by_number(CYRUS)), nullptr);
}

}  // namespace
