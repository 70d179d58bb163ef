// A running game built in the client's own model for the tests of the
// reports and the worklist windows: player 0 of two is the own player,
// under a monarchy, of the Ardani, with the map known; a scripted server
// holds the client's connection and reads what it sends. Requests are
// compared with bytes written here by hand, beside the encoders.
#pragma once

#include "gui_test_support.h"

#include <string>
#include <vector>

#include "fake_server.h"
#include "game.h"
#include "government.h"
#include "gui_main.h"
#include "player.h"
#include "widget_probe.h"

struct worklist;

// A packet as it goes over the wire: the length, the type, the fields.
class wire_packet {
public:
  explicit wire_packet(int type) : body{static_cast<unsigned char>(type)} {}
  wire_packet &u8(int value);
  wire_packet &u16(int value);
  wire_packet &text(const std::string &value);
  wire_packet &worklist_fields(const worklist &pwl);
  std::vector<unsigned char> bytes() const;

private:
  std::vector<unsigned char> body;
};

// A player request with the advance and the worklist slot (type 28 also
// carries the worklist's name).
std::vector<unsigned char> player_request_bytes(int type, int tech, const worklist &pwl,
                                                int slot);
std::vector<unsigned char> city_sell_bytes(int city_id, int improvement);

class GameDialogTest : public MainWindowTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // What the client sent next, compared byte for byte; a short wait only
  // when nothing is expected.
  void expect_sent(const std::vector<unsigned char> &want);
  void expect_nothing_sent();
  static player *own() { return game.own_player; }
  static Widget widget(const char *path) { return XtNameToWidget(toplevel, path); }
  // The rows a list shows.
  static std::vector<std::string> list_rows(Widget list);
  // The entries of the menu under a menu button, and one chosen by name.
  static std::vector<std::string> menu_entries(Widget button);
  static void menu_choose(Widget button, const std::string &entry);

  fake_server server;
  government governments_table[2] = {};
};
