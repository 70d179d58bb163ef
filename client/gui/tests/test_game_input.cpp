// The player's keys and menus in a real game against the real qelserver:
// what reaches the server and comes back.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "game.h"
#include "gui_main.h"
#include "gui_test_support.h"
#include "menu.h"
#include "player.h"
#include "real_game.h"
#include "unit.h"

namespace {

class GameInput : public RealGameTest {};

TEST_F(GameInput, ReturnOverTheMapEndsTheTurnOnTheServer)
{
  // The menus follow the game: a focus unit opens the Orders menu.
  ASSERT_NE(unit_focus_get(), nullptr);
  EXPECT_TRUE(XtIsSensitive(menus[MENU_ORDERS]->button));
  EXPECT_EQ(menu_entry_is_sensitive(MENU_ORDERS, MENU_ORDER_DONE), 1);

  static int year;
  year = game.year;
  key_press(map_canvas, XK_Return);
  EXPECT_FALSE(XtIsSensitive(turn_done_button));
  // The server marks the turn done, or has already begun the next one.
  EXPECT_TRUE(x_events_run_until(
      [] { return game.own_player->turn_done || game.year != year; }, 20000))
      << server.child.out;
}

TEST_F(GameInput, SOverTheMapSentriesTheFocusUnitOnTheServer)
{
  unit *focus = unit_focus_get();
  ASSERT_NE(focus, nullptr);
  static int id;
  id = focus->id;
  key_press(map_canvas, XK_s);
  // The server's unit information says so; the focus moves on.
  EXPECT_TRUE(x_events_run_until(
      [] {
        unit *punit = unit_lookup_id(id);
        return punit && punit->activity == ACTIVITY_SENTRY;
      },
      10000))
      << server.child.out;
  EXPECT_TRUE(x_events_run_until(
      [] { return unit_focus_get() == nullptr || unit_focus_get()->id != id; }, 5000));
}

}  // namespace
