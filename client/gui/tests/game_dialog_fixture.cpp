/*
 * Provides the game in which the dialog tests run, the expected bytes of client requests, and ways
 * to read and operate lists and menus. The packet builder appends fields to a body in wire order,
 * and its calls can be chained; bytes() then puts the length in front. Set-up fills the global
 * model with rules, two players and a known map before it connects the client to a scripted
 * server. Tests then act on the widgets and compare what reaches the server. Tear-down resets the
 * globals that would otherwise lead into a finished test.
 */
#include "game_dialog_fixture.h"

#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>
#include <X11/Composite.h>

#include <cstdlib>

#include "city_world.h"
#include "client_feed.h"
#include "clinet.h"
#include "control.h"
#include "game.h"
#include "gui_iface.h"
#include "improvement.h"
#include "map.h"
#include "menu.h"
#include "packets.h"
#include "packets_world.h"
#include "gui_main.h"
#include "packets_catalogue.h"
#include "player.h"
#include "qelclient.h"
#include "real_game.h"
#include "test_world.h"
#include "worklist.h"
#include "widget_probe.h"

wire_packet &wire_packet::u8(int value)
{
  body.push_back(static_cast<unsigned char>(value));
  return *this;
}

// High byte first: 300 goes out as 1, 44. The narrowing in u8 keeps the low eight bits, so -1
// gives 255, 255.
wire_packet &wire_packet::u16(int value)
{
  u8(value >> 8);
  return u8(value & 0xff);
}

// The text carries no length, just a closing zero byte; an empty text is that one byte.
wire_packet &wire_packet::text(const std::string &value)
{
  body.insert(body.end(), value.begin(), value.end());
  return u8(0);
}

// All id slots are written, used or not, so the size of a worklist varies only with its name.
wire_packet &wire_packet::worklist_fields(const worklist &pwl)
{
  u8(pwl.is_valid).text(pwl.name);
  for (int id : pwl.ids) {
    u16(id);
  }
  return *this;
}

std::vector<unsigned char> wire_packet::bytes() const
{
  // The two bytes added are the length field itself, so a body of 5 bytes starts with 0, 7. The
  // body is copied, and the builder can still be extended afterwards.
  size_t size = body.size() + 2;
  std::vector<unsigned char> all = body;
  all.insert(all.begin(), {static_cast<unsigned char>(size >> 8),
                           static_cast<unsigned char>(size & 0xff)});
  return all;
}

std::vector<unsigned char> player_request_bytes(int type, int tech, const worklist &pwl, int slot)
{
  worklist carried = pwl;
  // The name is expected on the wire only in a worklist request; for other types the ids and the
  // valid flag still go out as given.
  if (type != PKT_PLAYER_WORKLIST) {
    carried.name[0] = '\0';
  }
  // The four zeros stand where the three rates and the government go, which these requests leave
  // unset.
  return wire_packet(type).u8(0).u8(0).u8(0).u8(0).u8(tech).worklist_fields(carried).u8(slot)
      .bytes();
}

std::vector<unsigned char> city_sell_bytes(int city_id, int improvement)
{
  // A sale carries no worklist, but its fields are still on the wire: a zero flag, an empty name
  // and zero ids.
  worklist none = {};
  wire_packet packet(PKT_CITY_SELL);
  packet.u16(city_id).u8(improvement);
  for (int i = 0; i < 5; i++) {
    packet.u8(0);
  }
  return packet.worklist_fields(none).text("").bytes();
}

namespace {

// The plain improvements of the city world, some named; Warriors give way
// to Pikemen; a Trireme sails.
void dialog_rules_set()
{
  city_world_improvements_reset();
  safe_strcpy_array(impr_types[B_TEMPLE].name, "Temple");
  safe_strcpy_array(impr_types[B_GRANARY].name, "Granary");
  safe_strcpy_array(impr_types[B_HARBOUR].name, "Harbour");
  safe_strcpy_array(impr_types[B_COINAGE].name, "Coinage");
  game.spacerace = 0;
  const char *names[] = {"Warriors", "Trireme", "Pikemen"};
  const int costs[] = {10, 40, 20};
  game.num_unit_types = 3;
  for (int t = 0; t < 3; t++) {
    unit_type &type = unit_types[t];
    // Nothing of an earlier test's rules (its pictures least of all).
    type = unit_type{};
    type.move_type = t == TEST_SEA_UNIT ? SEA_MOVING : LAND_MOVING;
    safe_strcpy_array(type.name, names[t]);
    type.build_cost = costs[t];
    type.attack = t + 1;
    type.defense = 1;
    type.move_rate = 3;
    type.hitpoints = 10;
    type.firepower = 1;
    type.tech_req = A_NONE;
    // Minus one means that nothing replaces the type; a zero would name the first unit type.
    type.obsolete_by = -1;
  }
  // Set after the loop, which gives every type -1.
  unit_types[0].obsolete_by = 2;
}

}  // namespace

void GameDialogTest::SetUp()
{
  MainWindowTest::SetUp();
  main_window_game_ready();
  if (HasFatalFailure()) {
    return;
  }
  world_reset(20, 20);
  city_world_governments_nations(governments_table);
  // The players must exist before the loop below marks them alive and names them.
  city_world_players_reset(2, player_economic{100, 40, 60, 0});
  city_game_rules_set();
  dialog_rules_set();
  for (int i = 0; i < 2; i++) {
    game.players[i].is_alive = 1;
    safe_snprintf(game.players[i].name, sizeof(game.players[i].name), "Player%d", i);
  }
  game.own_player_index = 0;
  game.own_player = player_by_number(0);
  game.year = -3000;
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      map_tile_at(x, y)->known = TILE_KNOWN_SEEN;
    }
  }
  client_state_set(CLIENT_GAME_RUNNING_STATE);
  // Comes after the change of client state, so that the menus are brought up to date for a running
  // game.
  menus_refresh();
  server = fake_server_start();
  fake_server_connect_client(server);
  // The join request is taken off the stream here, or the first expect_sent of a test would read
  // it instead of the request under test.
  int type = 0;
  packet_record_free(PKT_JOIN_REQUEST, fake_server_next_packet(server, &type));
}

void GameDialogTest::TearDown()
{
  fake_server_stop(server);
  // The focus may still point to a unit of this test's world, which the next set-up replaces.
  unit_focus_set_quiet(nullptr);
  game_id_release_hook_set(nullptr);
  // The release needs the count, so the count is cleared only afterwards.
  nations_release(game.nations_loaded);
  nations = nullptr;
  game.nations_loaded = 0;
  for (government &gov : governments_table) {
    free(gov.ruler_titles);
  }
  governments = nullptr;
  game.government_count = 0;
  MainWindowTest::TearDown();
}

// Reads just as many bytes as expected. Surplus bytes stay in the stream, so expect_nothing_sent
// must follow where a test wants to rule them out.
void GameDialogTest::expect_sent(const std::vector<unsigned char> &want)
{
  EXPECT_EQ(fake_server_raw(server, want.size(), 1000), want);
}

void GameDialogTest::expect_nothing_sent()
{
  EXPECT_TRUE(fake_server_raw(server, 1, 150).empty());
}

std::vector<std::string> GameDialogTest::list_rows(Widget list)
{
  String *rows = nullptr;
  int count = 0;
  XtVaGetValues(list, XtNlist, &rows, XtNnumberStrings, &count, nullptr);
  std::vector<std::string> texts;
  // The rows belong to the list's client, so they are copied into strings that stay valid when the
  // list changes. A list without rows gives an empty result.
  for (int i = 0; i < count && rows; i++) {
    texts.emplace_back(rows[i]);
  }
  return texts;
}

namespace {

std::vector<Widget> menu_children(Widget button)
{
  Widget menu = XtNameToWidget(button, "menu");
  WidgetList children = nullptr;
  Cardinal count = 0;
  if (menu) {
    XtVaGetValues(menu, XtNchildren, &children, XtNnumChildren, &count, nullptr);
  }
  // Copies the widget's own child array, which may change once callbacks run. Without a menu both
  // pointers are null and the result is empty.
  return std::vector<Widget>(children, children + count);
}

}  // namespace

// Gives the widget names of the entries, which may differ from the labels shown; menu_choose
// matches on the same names.
std::vector<std::string> GameDialogTest::menu_entries(Widget button)
{
  std::vector<std::string> names;
  for (Widget entry : menu_children(button)) {
    names.emplace_back(XtName(entry));
  }
  return names;
}

void GameDialogTest::menu_choose(Widget button, const std::string &entry)
{
  for (Widget child : menu_children(button)) {
    if (entry == XtName(child)) {
      // Calls the entry's callbacks directly, without popping up the menu, and returns at once, so
      // that a child the callback destroyed is not touched again.
      XtCallCallbacks(child, XtNcallback, nullptr);
      return;
    }
  }
  // Marks the test as failed but lets it run on.
  ADD_FAILURE() << "no menu entry " << entry;
}
