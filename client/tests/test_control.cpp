// The unit focus against the recording front end: the nearest selectable
// unit, the round of waiting and done units, the automatic end of turn,
// what a click on a map tile does and sends, the caravans and diplomats
// that wait for their dialogs, the unit icons, moves between tiles, and
// units that leave the model while something still names them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client_fixture.h"
#include "control.h"
#include "orders.h"
#include "improvement.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_request.h"
#include "packets_world.h"
#include "player.h"
#include "spritestack.h"
#include "unittype.h"

namespace {

enum { CARAVAN_TYPE = 2, DIPLOMAT_TYPE = 3, NUKE_TYPE = 4 };
constexpr int WONDER = 30;

class ClientFocus : public ClientTest {
protected:
  void SetUp() override
  {
    ClientTest::SetUp();
    world_reset(16, 10);
    world_players(2);
    game.own_player_index = 0;
    game.own_player = player_by_number(0);
    game.num_unit_types = 5;
    unit_types[CARAVAN_TYPE] = unit_type{};
    unit_types[CARAVAN_TYPE].flags = 1u << F_CARAVAN;
    unit_types[DIPLOMAT_TYPE] = unit_type{};
    unit_types[DIPLOMAT_TYPE].flags = 1u << F_DIPLOMAT;
    unit_types[NUKE_TYPE] = unit_type{};
    unit_types[NUKE_TYPE].flags = 1u << F_NUCLEAR;
    impr_types[WONDER].is_wonder = 1;
    impr_types[WONDER].build_cost = 100;
    for (int i = 0; i < map.xsize * map.ysize; i++) {
      map.tiles[i].known = TILE_KNOWN_SEEN;
    }
    game_id_release_hook_set(control_unit_removed);
    unit_focus_set_quiet(nullptr);
    set_unit_icons_for_focus(nullptr);
    pending_order_clear();
    // Arrivals left from an earlier test are dropped here.
    caravan_arrivals_process(nullptr);
    diplomat_arrivals_process(nullptr, 0);
    gui_calls_clear();
  }
  void TearDown() override
  {
    if (server.listener >= 0) {
      fake_server_stop(server);
    }
    unit_focus_set_quiet(nullptr);
    impr_types[WONDER] = impr_type{};
    game_id_release_hook_set(nullptr);
    auto_turn_done = 0;
    ClientTest::TearDown();
  }

  unit *own(int id, int x, int y, int type = TEST_LAND_UNIT)
  {
    unit *punit = world_add_unit(0, id, x, y, type);
    punit->moves_left = 3;
    return punit;
  }

  // The client connected to a scripted server, the join request read.
  void connect()
  {
    server = fake_server_start();
    fake_server_connect_client(server);
    int type = 0;
    packet_record_free(PKT_JOIN_REQUEST, fake_server_next_packet(server, &type));
  }

  // What the client sent since, as "type unit x y" (unit requests) or
  // "type unit activity select" (unit information).
  std::vector<std::string> sent()
  {
    std::vector<std::string> lines;
    int type = 0;
    while (void *packet = fake_server_next_packet(server, &type, 100)) {
      std::string line = std::to_string(type);
      if (type == PKT_UNIT_INFO) {
        auto *info = static_cast<unit_info_packet *>(packet);
        line += " " + std::to_string(info->id) + " " + std::to_string(info->activity) + " "
                + std::to_string(info->select_it);
      } else if (type != PKT_TURN_DONE) {
        auto *request = static_cast<unit_request_packet *>(packet);
        line += " " + std::to_string(request->unit_id) + " " + std::to_string(request->x) + " "
                + std::to_string(request->y);
      }
      lines.push_back(line);
      packet_record_free(type, packet);
    }
    return lines;
  }

  int focus_id()
  {
    unit *focus = unit_focus_get();
    return focus ? focus->id : 0;
  }

  fake_server server;
};

TEST_F(ClientFocus, TheNearestSelectableUnitTheEarlierOneOnATie)
{
  gui_stand_in.centre_x = 5;
  gui_stand_in.centre_y = 5;
  own(201, 1, 1);
  own(202, 4, 5);
  own(203, 6, 5);
  // Nearer still, and none can be chosen.
  own(204, 5, 5)->activity = ACTIVITY_FORTIFIED;
  own(205, 5, 5)->moves_left = 0;
  own(206, 5, 5)->ai.control = 1;
  own(207, 5, 5)->focus_state = FOCUS_DONE;
  world_add_unit(1, 208, 5, 5)->moves_left = 3;

  // Without a focus the distance is measured from the view's centre.
  unit_focus_advance();
  EXPECT_EQ(focus_id(), 202);
  // From the focus unit, which is left out; the map wraps east-west.
  unit_focus_set(unit_lookup_id(201));
  EXPECT_EQ(unit_focus_candidate()->id, 202);
  own(209, 15, 1);
  EXPECT_EQ(unit_focus_candidate()->id, 209);
  unit_focus_set(unit_lookup_id(203));
  EXPECT_EQ(unit_focus_candidate()->id, 202);
}

TEST_F(ClientFocus, WaitingUnitsComeBackAfterTheOthersAndDoneUnitsStayOut)
{
  gui_stand_in.centre_x = 2;
  own(201, 0, 0);
  own(202, 1, 0);
  own(203, 2, 0);
  unit_focus_set(unit_lookup_id(201));
  std::vector<int> order;
  for (int status : {FOCUS_WAIT, FOCUS_DONE, FOCUS_WAIT, FOCUS_DONE, FOCUS_DONE}) {
    unit_focus_get()->focus_state = status;
    unit_focus_advance();
    order.push_back(focus_id());
  }
  EXPECT_EQ(order, (std::vector<int>{202, 203, 201, 203, 0}));
  EXPECT_EQ(unit_lookup_id(201)->focus_state, FOCUS_DONE);

  // A lone unit that waits keeps the focus.
  own(204, 9, 9);
  unit_focus_set(unit_lookup_id(204));
  unit_focus_get()->focus_state = FOCUS_WAIT;
  unit_focus_advance();
  EXPECT_EQ(focus_id(), 204);
  EXPECT_EQ(unit_lookup_id(204)->focus_state, FOCUS_AVAIL);
}

TEST_F(ClientFocus, TheTurnEndsByItselfWhenTheLastUnitIsDone)
{
  connect();
  auto_turn_done = 1;
  // No focus to begin with: the turn does not end.
  unit_focus_advance();
  EXPECT_EQ(gui_calls_starting("turn_done_button_enable"), std::vector<std::string>{});

  own(201, 3, 3);
  unit_focus_advance();
  ASSERT_EQ(focus_id(), 201);
  unit_focus_get()->focus_state = FOCUS_DONE;
  unit_focus_advance();
  EXPECT_EQ(focus_id(), 0);
  EXPECT_EQ(gui_calls_starting("turn_done_button_enable"),
            std::vector<std::string>{"turn_done_button_enable 0"});
  EXPECT_EQ(sent(), std::vector<std::string>{std::to_string(PKT_TURN_DONE)});

  // Once the server has marked the turn done, nothing more is sent.
  game.own_player->turn_done = 1;
  key_end_turn();
  EXPECT_EQ(sent(), std::vector<std::string>{});
}

TEST_F(ClientFocus, AClickOnATileWithoutAPendingOrder)
{
  connect();
  city *home = world_add_city(0, 101, 2, 2);
  world_add_city(1, 102, 6, 2);
  own(201, 4, 4);
  world_add_unit(1, 202, 5, 4);
  world_add_unit(1, 203, 6, 4);
  own(204, 6, 4);
  world_add_unit(1, 205, 7, 4);
  world_add_unit(1, 206, 7, 4);
  gui_calls_clear();

  map_tile_click(2, 2);   // the own city
  map_tile_click(6, 2);   // a foreign city
  map_tile_click(4, 4);   // a lone own unit
  map_tile_click(5, 4);   // a lone foreign unit
  map_tile_click(6, 4);   // a stack with an own unit
  map_tile_click(7, 4);   // a foreign stack
  map_tile_click(9, 9);   // nothing
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"city_dialog_open 101 0",
                                                 "unit_select_dialog_open 6 4"}));
  // The server answers the selection request with the unit marked.
  EXPECT_EQ(sent(), (std::vector<std::string>{"3 201 0 1"}));
  (void)home;
}

TEST_F(ClientFocus, AClickCompletesThePendingOrder)
{
  connect();
  unit *bomb = own(201, 4, 4, NUKE_TYPE);
  world_add_city(1, 101, 3, 4);
  struct click_case {
    const char *what;
    int *mode;
    int x;
    int y;
    std::vector<std::string> packets;
    std::vector<std::string> calls;
  };
  const std::vector<click_case> cases = {
      {"goto", nullptr, 9, 9, {"37 201 9 9"}, {}},
      {"paradrop", &pending_paradrop_mode, 3, 2, {"75 201 3 2"},
       {"unit_info_label_refresh 201"}},
      {"connect", &pending_connect_mode, 1, 1, {}, {"unit_connect_dialog_open 201 1 1"}},
      // Three thirds of a move a step: one step is within reach.
      {"nuke beside", &pending_nuke_mode, 5, 5, {"37 201 5 5", "66 201 0 0"}, {}},
      {"nuke on a city", &pending_nuke_mode, 3, 4, {"37 201 3 4"}, {}},
      {"nuke too far", &pending_nuke_mode, 6, 6, {},
       {"output_window_append Game: Too far for this unit.", "unit_info_label_refresh 201"}},
  };
  for (const click_case &c : cases) {
    SCOPED_TRACE(c.what);
    gui_calls_clear();
    pending_order_unit = bomb->id;
    if (c.mode) {
      *c.mode = 1;
    }
    map_tile_click(c.x, c.y);
    EXPECT_EQ(sent(), c.packets);
    EXPECT_EQ(gui_calls, c.calls);
    EXPECT_EQ(pending_order_unit, 0);
    EXPECT_EQ(pending_nuke_mode + pending_paradrop_mode + pending_connect_mode, 0);
  }

  // The overview sends a plain goto whatever the mode.
  pending_order_unit = bomb->id;
  pending_nuke_mode = 1;
  EXPECT_EQ(hover_goto_send(8, 1), 1);
  EXPECT_EQ(hover_goto_send(8, 1), 0);
  EXPECT_EQ(sent(), std::vector<std::string>{"37 201 8 1"});

  // A pending unit that has gone leaves nothing waiting.
  pending_order_unit = bomb->id;
  client_remove_unit(bomb->id);
  EXPECT_EQ(pending_order_unit, 0);
  pending_order_unit = 999;
  gui_calls_clear();
  map_tile_click(4, 4);
  EXPECT_EQ(pending_order_unit, 0);
  EXPECT_EQ(sent(), std::vector<std::string>{});
  EXPECT_EQ(gui_calls, std::vector<std::string>{});
}

TEST_F(ClientFocus, CaravansAreOfferedInArrivalOrder)
{
  city *wonder_city = world_add_city(0, 101, 3, 3);
  wonder_city->currently_building = WONDER;
  world_add_city(0, 102, 8, 8);
  unit *first = world_add_unit(0, 201, 3, 3, CARAVAN_TYPE, 102);
  unit *second = world_add_unit(0, 202, 3, 3, CARAVAN_TYPE, 102);
  unit *gone = world_add_unit(0, 203, 3, 3, CARAVAN_TYPE, 102);
  unit *moved = world_add_unit(0, 204, 3, 3, CARAVAN_TYPE, 102);

  gui_stand_in.caravan_dialog_up = 1;
  for (unit *caravan : {gone, first, moved, second}) {
    caravan_arrivals_process(caravan);
  }
  EXPECT_EQ(gui_calls, std::vector<std::string>{});
  client_remove_unit(203);
  unit_list_drop(&map_tile_at(3, 3)->units, moved);
  moved->x = 4;
  unit_list_put_back(&map_tile_at(4, 3)->units, moved);
  gui_calls_clear();

  gui_stand_in.caravan_dialog_up = 0;
  for (int answer = 0; answer < 3; answer++) {
    caravan_arrivals_process(nullptr);
  }
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"caravan_dialog_open 201 102 101",
                                                 "caravan_dialog_open 202 102 101"}));

  // With the player under computer control no dialog opens.
  game.own_player->ai.control = 1;
  gui_calls_clear();
  caravan_arrivals_process(first);
  EXPECT_EQ(gui_calls, std::vector<std::string>{});
  (void)second;
}

TEST_F(ClientFocus, DiplomatsAreOfferedInArrivalOrder)
{
  unit *first = world_add_unit(0, 201, 3, 3, DIPLOMAT_TYPE);
  unit *second = world_add_unit(0, 202, 3, 3, DIPLOMAT_TYPE);
  unit *plain = world_add_unit(0, 203, 3, 3);
  for (unit *punit : {first, second, plain}) {
    punit->moves_left = 3;
  }
  unit *target = world_add_unit(1, 301, 4, 3);
  world_add_city(1, 101, 2, 2);

  gui_stand_in.diplomat_dialog_up = 1;
  diplomat_arrivals_process(first, 301);
  diplomat_arrivals_process(plain, 301);
  diplomat_arrivals_process(second, 101);
  diplomat_arrivals_process(first, 0);
  gui_stand_in.diplomat_dialog_up = 0;
  diplomat_arrivals_process(nullptr, 0);
  diplomat_arrivals_process(nullptr, 0);
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"diplomat_dialog_open 201 4 3",
                                                 "diplomat_dialog_open 202 2 2"}));

  // The target unit has moved away since: the entry goes silently.
  gui_calls_clear();
  gui_stand_in.diplomat_dialog_up = 1;
  diplomat_arrivals_process(first, 301);
  unit_list_drop(&map_tile_at(4, 3)->units, target);
  target->x = 9;
  unit_list_put_back(&map_tile_at(9, 3)->units, target);
  gui_stand_in.diplomat_dialog_up = 0;
  diplomat_arrivals_process(nullptr, 0);
  EXPECT_EQ(gui_calls, std::vector<std::string>{});
}

TEST_F(ClientFocus, TheIconsShowTheFocusAndTheUnitsBelowIt)
{
  // The stand-in has two icons below the focus.
  unit *focus = own(201, 3, 3);
  set_unit_icons_for_focus(focus);
  own(202, 3, 3);
  set_unit_icons_for_focus(focus);
  own(203, 3, 3);
  own(204, 3, 3);
  set_unit_icons_for_focus(focus);
  set_unit_icons_for_focus(nullptr);
  EXPECT_EQ(gui_calls,
            (std::vector<std::string>{
                "unit_icon_set -1 201", "unit_icons_more_arrow 0", "unit_icon_set 0 0",
                "unit_icon_set 1 0",
                // The focus picture is drawn again only when it changes.
                "unit_icon_set 0 202", "unit_icons_more_arrow 0", "unit_icon_set 1 0",
                "unit_icon_set 0 202", "unit_icon_set 1 203", "unit_icons_more_arrow 1",
                "unit_icon_set -1 0", "unit_icon_set 0 0", "unit_icon_set 1 0",
                "unit_icons_more_arrow 0"}));
}

TEST_F(ClientFocus, AMoveToANeighbourSlidesAcrossTheSeam)
{
  ASSERT_TRUE(smooth_move_units && auto_center_on_unit);
  unit *punit = own(201, 0, 4);
  gui_stand_in.tiles_near_edge = {{15, 5}};
  unit_info_packet to = {};
  to.x = 15;
  to.y = 5;
  to.hp = 7;
  client_unit_moved(punit, &to);
  EXPECT_EQ(gui_calls,
            (std::vector<std::string>{"mapcanvas_refresh_tile 0 4 0", "mapcanvas_center_on 15 5",
                                      "unit_move_animation 201 0 4 -1 1",
                                      "mapcanvas_refresh_tile 0 4 1",
                                      "mapcanvas_refresh_tile 15 5 1"}));
  EXPECT_EQ(unit_ids(&map_tile_at(15, 5)->units), std::vector<int>{201});
  EXPECT_EQ(punit->hp, 7);

  // A jump further away is not animated, and carried units draw nothing.
  gui_calls_clear();
  to.x = 10;
  client_unit_moved(punit, &to);
  to.x = 11;
  to.carried = 1;
  client_unit_moved(punit, &to);
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"mapcanvas_refresh_tile 15 5 1",
                                                 "mapcanvas_refresh_tile 10 5 1"}));
}

TEST_F(ClientFocus, UnitsThatLeaveTheModelAreForgotten)
{
  unit *attacker = own(201, 3, 3);
  unit *defender = world_add_unit(1, 301, 4, 3);
  world_add_city(1, 101, 4, 3);
  unit_focus_set(attacker);
  combat_units_mark(attacker, defender);
  EXPECT_EQ(unit_to_draw_on_tile(map_tile_at(4, 3)), defender);

  game_drop_unit(301);
  game_drop_unit(201);
  EXPECT_EQ(unit_focus_get(), nullptr);
  world_add_unit(1, 302, 4, 3);
  // A city tile shows no unit once its combat is over.
  EXPECT_EQ(unit_to_draw_on_tile(map_tile_at(4, 3)), nullptr);
}

TEST_F(ClientFocus, TheFocusBlinksAndFollowsTheServer)
{
  unit *punit = own(201, 3, 3);
  own(202, 5, 5);
  unit_focus_set(punit);
  gui_calls_clear();
  focus_unit_blink();
  focus_unit_blink();
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"mapcanvas_refresh_tile 3 3 1",
                                                 "mapcanvas_refresh_tile 3 3 1"}));

  // The server moves the focus on only from the unit it names.
  generic_integer_packet other = {202};
  handle_focus_advance_request(&other);
  EXPECT_EQ(focus_id(), 201);
  generic_integer_packet mine = {201};
  handle_focus_advance_request(&mine);
  EXPECT_EQ(focus_id(), 202);

  // The view follows the focus on request, and by itself only when the
  // unit is near the view's edge.
  gui_calls_clear();
  focus_unit_center();
  center_on_focus_if_hidden();
  gui_stand_in.tiles_near_edge = {{5, 5}};
  center_on_focus_if_hidden();
  EXPECT_EQ(gui_calls_starting("mapcanvas_center_on"),
            (std::vector<std::string>{"mapcanvas_center_on 5 5", "mapcanvas_center_on 5 5"}));
}

TEST_F(ClientFocus, WakingATileWakesOnlyTheOwnSentries)
{
  connect();
  own(201, 3, 3)->activity = ACTIVITY_SENTRY;
  own(202, 3, 3);
  world_add_unit(1, 301, 3, 3)->activity = ACTIVITY_SENTRY;
  own(203, 4, 3)->activity = ACTIVITY_SENTRY;
  tile_sentried_units_wake(3, 3);
  EXPECT_EQ(sent(), std::vector<std::string>{"3 201 0 0"});
}

}  // namespace
