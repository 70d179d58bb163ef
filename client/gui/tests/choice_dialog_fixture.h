// The choice dialogs over a world built in the client's model: the X
// start-up of this process with the shipped tile set, two living players
// at war (the own one is 0) on a known map, a running game and a scripted
// server that reads the client's requests byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/List.h>
#include <X11/Xaw/Toggle.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "client_feed.h"
#include "control.h"
#include "fake_server.h"
#include "game.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "gui_test_support.h"
#include "map.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_world.h"
#include "player.h"
#include "qelclient.h"
#include "real_game.h"
#include "test_world.h"
#include "tilespec.h"
#include "widget_probe.h"

class ChoiceDialogTest : public MainWindowTest {
protected:
  static constexpr int MAP_W = 40;
  static constexpr int MAP_H = 30;

  void SetUp() override
  {
    tileset_name = "";
    MainWindowTest::SetUp();
    main_window_game_ready();
    if (HasFatalFailure()) {
      return;
    }
    world_reset(MAP_W, MAP_H);
    world_players(2);
    for (int i = 0; i < 2; i++) {
      game.players[i].is_alive = 1;
      game.players[i].economic.gold = 100;
      game.players[i].diplstates[1 - i].type = DS_WAR;
    }
    game.own_player_index = 0;
    game.own_player = player_by_number(0);
    for (int i = 0; i < MAP_W * MAP_H; i++) {
      map.tiles[i].known = TILE_KNOWN_SEEN;
    }
    client_state_set(CLIENT_GAME_RUNNING_STATE);
    server = fake_server_start();
    fake_server_connect_client(server);
    int type = 0;
    packet_record_free(PKT_JOIN_REQUEST, fake_server_next_packet(server, &type));
  }
  void TearDown() override
  {
    fake_server_stop(server);
    unit_focus_set_quiet(nullptr);
    game_id_release_hook_set(nullptr);
    MainWindowTest::TearDown();
  }

  // The next bytes the client sent, as many as expected; then nothing.
  void expect_sent(const std::vector<unsigned char> &want)
  {
    EXPECT_EQ(fake_server_raw(server, want.size(), 1000), want);
  }
  void expect_nothing_sent() { EXPECT_TRUE(fake_server_raw(server, 1, 150).empty()); }

  // A packet as it goes over the wire: the length, the type, the body.
  static std::vector<unsigned char> packet_bytes(int type, std::vector<unsigned char> body)
  {
    size_t size = body.size() + 3;
    body.insert(body.begin(), {static_cast<unsigned char>(size >> 8),
                               static_cast<unsigned char>(size & 0xff),
                               static_cast<unsigned char>(type)});
    return body;
  }
  static void put16(std::vector<unsigned char> &body, int value)
  {
    body.push_back(static_cast<unsigned char>((value >> 8) & 0xff));
    body.push_back(static_cast<unsigned char>(value & 0xff));
  }
  // A unit request (types 35, 36, 37): unit, city, x, y, an empty name.
  static std::vector<unsigned char> unit_request_bytes(int type, int unit_id, int city_id,
                                                       int x = 0, int y = 0)
  {
    std::vector<unsigned char> body;
    put16(body, unit_id);
    put16(body, city_id);
    body.push_back(static_cast<unsigned char>(x));
    body.push_back(static_cast<unsigned char>(y));
    body.push_back(0);
    return packet_bytes(type, body);
  }
  // A player request (types 24 to 26): the three rates, the government,
  // then the zero fields of a request that names no advance or worklist.
  static std::vector<unsigned char> player_request_bytes(int type, int tax, int luxury,
                                                         int science, int government)
  {
    std::vector<unsigned char> body = {static_cast<unsigned char>(tax),
                                       static_cast<unsigned char>(luxury),
                                       static_cast<unsigned char>(science),
                                       static_cast<unsigned char>(government), 0};
    body.push_back(0);  // the worklist: not valid, no name
    body.push_back(0);
    for (int i = 0; i < 16; i++) {
      put16(body, 0);
    }
    body.push_back(0);  // the worklist slot
    return packet_bytes(type, body);
  }

  // The decoded packets the client sent next, with their types.
  std::vector<std::pair<int, void *>> packets_sent()
  {
    std::vector<std::pair<int, void *>> packets;
    int type = 0;
    while (void *packet = fake_server_next_packet(server, &type, 150)) {
      packets.emplace_back(type, packet);
    }
    return packets;
  }

  static Widget shell_named(const char *name) { return XtNameToWidget(toplevel, name); }
  static Widget child(Widget shell, const char *name)
  {
    return shell ? XtNameToWidget(shell, name) : nullptr;
  }
  static bool sensitive(Widget w) { return w && XtIsSensitive(w) == True; }
  // The labels of every child of the form named so, in widget order.
  static std::vector<std::string> labels_named(Widget form, const char *name)
  {
    std::vector<std::string> labels;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(form, XtNchildren, &children, XtNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; i++) {
      if (std::string(XtName(children[i])) == name) {
        labels.push_back(label_of(children[i]));
      }
    }
    return labels;
  }
  static void unit_type_set(int type, const char *name, unsigned flags)
  {
    unit_types[type] = unit_type{};
    safe_strcpy_array(unit_types[type].name, name);
    unit_types[type].move_type = LAND_MOVING;
    unit_types[type].flags = flags;
    unit_types[type].hitpoints = 10;
    unit_types[type].move_rate = 3;
  }

  // The rows a list shows, and a row picked as the list's own click does:
  // highlighted, then told.
  static std::vector<std::string> list_rows(Widget list)
  {
    const char **rows = nullptr;
    int count = 0;
    XtVaGetValues(list, XtNlist, &rows, XtNnumberStrings, &count, nullptr);
    return std::vector<std::string>(rows, rows + count);
  }
  static void list_pick(Widget list, int row)
  {
    XawListHighlight(list, row);
    std::string text = list_rows(list)[row];
    XawListReturnStruct picked = {const_cast<char *>(text.c_str()), row};
    XtCallCallbacks(list, XtNcallback, &picked);
  }

  // The real keyboard over the map's lower right corner, away from the
  // dialogs (which block it while they wait).
  static void keys_over_map(const std::string &keys)
  {
    Position x = 0;
    Position y = 0;
    XtTranslateCoords(map_canvas, static_cast<Position>(widget_width(map_canvas) - 5),
                      static_cast<Position>(widget_height(map_canvas) - 5), &x, &y);
    xdotool_run({"mousemove", std::to_string(x), std::to_string(y)});
    xdotool_run({"key", keys});
    x_events_run(100);
  }

  static void click(Widget w)
  {
    ASSERT_NE(w, nullptr);
    simulate_button_click(w);
    x_events_run(20);
  }

  fake_server server;
};
