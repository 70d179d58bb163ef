// The player's keys and menus in a real game against the real qelserver:
// what reaches the server and comes back.
#include <gtest/gtest.h>

#include <X11/Shell.h>
#include <X11/keysym.h>

#include <string>

#include "capability.h"
#include "city.h"
#include "game.h"
#include "gui_main.h"
#include "gui_test_support.h"
#include "menu.h"
#include "player.h"
#include "packets_request.h"
#include "qelclient.h"
#include "rand.h"
#include "real_game.h"
#include "server_process.h"
#include "test_process.h"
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

// A new game of the real server with the default rules: the player has
// its start units and no city yet.
class NewGameInput : public MainWindowTest {
protected:
  void SetUp() override
  {
    tileset_name = "";
    MainWindowTest::SetUp();
    main_window_game_ready();
    if (HasFatalFailure()) {
      return;
    }
    // The nation dialog draws a nation at random.
    rand_seed(40);
    server = server_start({});
    started = true;
    char reason[256];
    ASSERT_EQ(server_connect("mara", "127.0.0.1", server.port, reason, sizeof(reason)), 0)
        << reason;
    ASSERT_TRUE(wait_line(server, "1: <mara@127.0.0.1> has joined the game."))
        << server.child.out;
    process_send(server.child, "start\n");
    ASSERT_TRUE(x_events_run_until(
        [] { return client_state_get() == CLIENT_SELECT_RACE_STATE; }, 20000));
    alloc_nation_packet choice = {0, "Mara", 1, 0};
    write_packet_alloc_nation(&server_connection, &choice);
    ASSERT_TRUE(x_events_run_until(
        [] {
          return client_state_get() == CLIENT_GAME_RUNNING_STATE && game.own_player
                 && unit_list_count(&game.own_player->units) > 0;
        },
        20000));
    x_events_run(300);
  }
  void TearDown() override
  {
    if (started) {
      server_disconnect();
      process_send(server.child, "quit\n");
      process_finish(server.child);
    }
    unit_focus_set_quiet(nullptr);
    game_id_release_hook_set(nullptr);
    ruleset_texts_free();
    MainWindowTest::TearDown();
  }

  static Widget newcity_popup() { return XtNameToWidget(toplevel, "shellnewcityname"); }

  running_server server;
  bool started = false;
};

TEST_F(NewGameInput, BOnASettlerFoundsTheCityUnderTheTypedName)
{
  unit *settler = nullptr;
  for (unit *punit : genlist_items<unit>(&game.own_player->units)) {
    if (!settler && unit_may_found_city(punit)) {
      settler = punit;
    }
  }
  ASSERT_NE(settler, nullptr);
  unit_focus_set(settler);
  x_events_run(100);

  // 'b' asks the server for a name; its suggestion opens the question.
  key_press(map_canvas, XK_b);
  ASSERT_TRUE(x_events_run_until([] { return newcity_popup() && XtIsRealized(newcity_popup()); },
                                 10000))
      << server.child.out;
  Widget popup = newcity_popup();
  const char *title = nullptr;
  XtVaGetValues(popup, XtNtitle, &title, nullptr);
  EXPECT_STREQ(title, "Build New City");
  Widget field = XtNameToWidget(popup, "iform.iinput");
  ASSERT_NE(field, nullptr);
  EXPECT_FALSE(text_of(field).empty());

  // The player's own name, typed, and Return.
  XSync(display, False);
  x_events_run(100);
  Position x = 0;
  Position y = 0;
  XtTranslateCoords(field, 10, static_cast<Position>(widget_height(field) / 2), &x, &y);
  xdotool_run({"mousemove", std::to_string(x), std::to_string(y)});
  x_events_run(50);
  xdotool_field_retype("Oak Harbour");
  x_events_run(50);
  xdotool_run({"key", "Return"});
  ASSERT_TRUE(x_events_run_until(
      [] { return city_list_by_name(&game.own_player->cities, "Oak Harbour") != nullptr; },
      10000))
      << server.child.out;
  EXPECT_EQ(newcity_popup(), nullptr);

  // The server's saved game holds the city.
  std::string dir = temp_dir_make();
  process_send(server.child, "set compress 0\nsave " + dir + "/founded.sav\n");
  ASSERT_TRUE(wait_line(server, "Game saved as " + dir + "/founded.sav")) << server.child.out;
  std::string saved = file_read_all(dir + "/founded.sav");
  EXPECT_NE(saved.find("\"Oak Harbour\""), std::string::npos);
}

}  // namespace
