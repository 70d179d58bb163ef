// The unit orders and key commands against a scripted server: the exact
// request each order sends for the focus unit, the orders that send
// nothing, the pending target modes, the pillage choice, unloading, the
// moves at the map's edges and the end of the turn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "control.h"
#include "orders.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "packets_world.h"
#include "player.h"
#include "tech.h"
#include "unittype.h"

namespace {

enum { SETTLER = 2, CARAVAN = 3, NUKE = 4, PARATROOPER = 5, SHIP = 6 };
constexpr int RAILROAD_TECH = 1;
constexpr int OWN_UNIT = 201;
constexpr int CITY_ID = 301;

// Each test gets a small world and a client connected to a scripted server. Commands act on the
// focus unit, and sent() turns what reached the server into text lines that the tests compare.
class UnitOrders : public ClientTest {
protected:
  void SetUp() override
  {
    ClientTest::SetUp();
    world_make();
    // Registers the control code as the hook for released ids, so that it hears of units that are
    // dropped while it may still refer to them.
    game_id_release_hook_set(control_unit_removed);
    unit_focus_set_quiet(nullptr);
    pending_order_clear();
    server = fake_server_start();
    fake_server_connect_client(server);
    int type = 0;
    // Connecting already sent a join request. It is taken off and freed here, or it would be the
    // first line of every sent() result.
    packet_record_free(PKT_JOIN_REQUEST, fake_server_next_packet(server, &type));
    gui_calls_clear();
  }
  void TearDown() override
  {
    fake_server_stop(server);
    unit_focus_set_quiet(nullptr);
    pending_order_clear();
    // world_make() filled this entry of a global table; it is emptied so that later tests do not
    // find a railroad advance.
    advances[RAILROAD_TECH] = advance{};
    game_id_release_hook_set(nullptr);
    ClientTest::TearDown();
  }

public:
  // The world of every case: a grass map with roads allowed, the unit
  // types by their flags and an advance that allows railroads.
  static void world_make()
  {
    // The columns run from 0 to 15 and the rows from 0 to 9; the cases at the map's edges depend
    // on these sizes.
    world_reset(16, 10);
    world_players(2);
    game.own_player_index = 0;
    game.own_player = player_by_number(0);
    // One more than SHIP, the highest type number used here.
    game.num_unit_types = 7;
    unit_type_set(SETTLER, (1u << F_SETTLERS) | (1u << F_CITIES));
    unit_type_set(CARAVAN, 1u << F_CARAVAN);
    unit_type_set(NUKE, 1u << F_NUCLEAR);
    unit_type_set(PARATROOPER, 1u << F_PARATROOPERS);
    unit_type_set(SHIP, 0);
    // Has to follow unit_type_set(), which clears the whole entry and makes the type a land unit.
    unit_types[SHIP].move_type = SEA_MOVING;
    unit_types[SHIP].transport_cap = 2;
    unit_types[TEST_LAND_UNIT].attack = 1;
    terrain_rules.may_road = 1;
    tile_types[T_GRASSLAND].road_time = 2;
    game.num_tech_types = 2;
    advances[RAILROAD_TECH] = advance{};
    advances[RAILROAD_TECH].flags = 1 << TF_RAILROAD;
    game.min_dist_bw_cities = 2;
    // Marks the whole map as known and seen, so that no order depends on unexplored tiles.
    for (int i = 0; i < map.xsize * map.ysize; i++) {
      map.tiles[i].known = TILE_KNOWN_SEEN;
    }
  }

  // Starts from an empty entry, so values left by an earlier case are gone. Anything beyond the
  // movement type and the flags has to be set after the call.
  static void unit_type_set(int type, unsigned flags)
  {
    unit_types[type] = unit_type{};
    unit_types[type].move_type = LAND_MOVING;
    unit_types[type].flags = flags;
  }

  // An own unit with moves, made the focus.
  unit *focus(int x, int y, int type = TEST_LAND_UNIT, int id = OWN_UNIT)
  {
    // The unit belongs to player 0, the client's own player, and has moves left; a case that needs
    // a unit without moves changes the returned one.
    unit *punit = world_add_unit(0, id, x, y, type);
    punit->moves_left = 3;
    punit->hp = 10;
    unit_focus_set_quiet(punit);
    return punit;
  }

protected:
  // What the client sent since, one line a packet: "type" and the fields
  // that the type carries.
  std::vector<std::string> sent()
  {
    std::vector<std::string> lines;
    int type = 0;
    // The null that ends the loop means that no further packet came within the wait. Packets are
    // used up by reading, so a second call returns only what was sent after the first.
    while (void *packet = fake_server_next_packet(server, &type, 50)) {
      lines.push_back(packet_line(type, packet));
      packet_record_free(type, packet);
    }
    return lines;
  }

  // The type number decides which record the pointer is read as. Types without a branch of their
  // own are taken for unit requests, so a test that meets a packet with another layout needs a new
  // branch before the last cast.
  static std::string packet_line(int type, const void *packet)
  {
    // Each value is preceded by a blank, so the result can be added straight to the type: a move
    // of unit 201 to 3, 2 gives "4 201 3 2".
    auto join = [](std::initializer_list<int> values) {
      std::string text;
      for (int value : values) {
        text += " " + std::to_string(value);
      }
      return text;
    };
    std::string line = std::to_string(type);
    if (type == PKT_UNIT_INFO) {
      auto *info = static_cast<const unit_info_packet *>(packet);
      return line + join({info->id, info->x, info->y, info->activity, info->activity_target});
    }
    if (type == PKT_MOVE_UNIT) {
      auto *move = static_cast<const move_unit_packet *>(packet);
      return line + join({move->unit_id, move->x, move->y});
    }
    if (type == PKT_CITY_NAME_SUGGEST_REQUEST) {
      return line + join({static_cast<const generic_integer_packet *>(packet)->value});
    }
    if (type == PKT_TURN_DONE) {
      return line;
    }
    // The name stands in quotes so that an empty one still shows: disbanding reads "30 201 0 0 0
    // ''".
    auto *request = static_cast<const unit_request_packet *>(packet);
    return line + join({request->unit_id, request->city_id, request->x, request->y}) + " '"
           + request->name + "'";
  }

  fake_server server;
};

struct order_case {
  const char *name;
  // It receives the fixture as UnitOrders, which is why focus() is public: C++ does not let a
  // derived test class reach a protected member through a reference to its base.
  std::function<void(UnitOrders &)> setup;  // makes the focus unit
  void (*order)();
  std::vector<std::string> expected;
};

TEST_F(UnitOrders, EachKeyCommandSendsItsRequestOrNothing)
{
  auto settler = [](UnitOrders &t) { t.focus(3, 3, SETTLER); };
  auto soldier = [](UnitOrders &t) { t.focus(3, 3); };
  // Returns a setup for the given unit type; the city comes first, and the unit is then placed on
  // the same tile.
  auto in_city = [](int type) {
    return [type](UnitOrders &t) {
      world_add_city(0, CITY_ID, 3, 3);
      t.focus(3, 3, type);
    };
  };
  // The road is already there, so only the railroad remains to be built: with the advance known
  // the order sends activity 8, without it nothing.
  auto on_road = [](bool railroad_known) {
    return [railroad_known](UnitOrders &t) {
      tile_add_specials(3, 3, S_ROAD);
      game.own_player->invs[RAILROAD_TECH] = railroad_known ? TECH_KNOWN : TECH_UNKNOWN;
      t.focus(3, 3, SETTLER);
    };
  };
  // Unit info lines read type, unit, x, y, activity and target, so "3 201 3 3 7 0" is a sentry
  // order at 3, 3. The map wraps from west to east only: a step west from x 0 gives 15 on a map 16
  // wide, while a step past the top or bottom row sends nothing.
  const std::vector<order_case> cases = {
      {"sentry", soldier, key_unit_sentry, {"3 201 3 3 7 0"}},
      {"fortify", soldier, key_unit_fortify, {"3 201 3 3 15 0"}},
      {"settlers do not fortify", settler, key_unit_fortify, {}},
      {"explore", soldier, key_unit_auto_explore, {"3 201 3 3 11 0"}},
      {"road", settler, key_unit_road, {"3 201 3 3 2 0"}},
      {"railroad on a road", on_road(true), key_unit_road, {"3 201 3 3 8 0"}},
      {"neither on a road", on_road(false), key_unit_road, {}},
      {"no water to irrigate", settler, key_unit_irrigate, {}},
      {"no fortress advance", settler, key_unit_fortress, {}},
      {"disband", soldier, key_unit_disband, {"30 201 0 0 0 ''"}},
      {"home city", in_city(TEST_LAND_UNIT), key_unit_homecity, {"33 201 301 0 0 ''"}},
      {"home city outside a city", soldier, key_unit_homecity, {}},
      {"found: ask for a name", settler, key_unit_build_city, {"72 201"}},
      {"join the city here", in_city(SETTLER), key_unit_build_city, {"29 201 0 0 0 ''"}},
      {"help the wonder", in_city(CARAVAN), key_unit_build_wonder, {"36 201 301 0 0 ''"}},
      {"trade route", in_city(CARAVAN), key_unit_traderoute, {"35 201 301 0 0 ''"}},
      {"only caravans trade", in_city(TEST_LAND_UNIT), key_unit_traderoute, {}},
      {"caravan outside a city", [](UnitOrders &t) { t.focus(3, 3, CARAVAN); },
       key_unit_build_wonder, {}},
      {"auto settler", settler, key_unit_auto_settle, {"49 201 0 0 0 ''"}},
      {"settlers do not auto attack", settler, key_unit_auto_attack, {}},
      {"auto attack from a city", in_city(TEST_LAND_UNIT), key_unit_auto_attack,
       {"49 201 0 0 0 ''"}},
      {"auto attack only from a city", soldier, key_unit_auto_attack, {}},
      {"north", soldier, key_move_north, {"4 201 3 2"}},
      {"south-east", soldier, key_move_south_east, {"4 201 4 4"}},
      {"north from the top row", [](UnitOrders &t) { t.focus(5, 0); }, key_move_north, {}},
      {"north-west from the top row", [](UnitOrders &t) { t.focus(5, 0); }, key_move_north_west,
       {}},
      {"south from the bottom row", [](UnitOrders &t) { t.focus(5, 9); }, key_move_south, {}},
      {"west from x 0 wraps", [](UnitOrders &t) { t.focus(0, 4); }, key_move_west,
       {"4 201 15 4"}},
      {"east from the last column wraps", [](UnitOrders &t) { t.focus(15, 4); }, key_move_east,
       {"4 201 0 4"}},
      {"nuke without moves: at once",
       [](UnitOrders &t) { t.focus(3, 3, NUKE)->moves_left = 0; }, key_unit_nuke,
       {"66 201 0 0 0 ''"}},
      {"nuke with moves: waits for a target", [](UnitOrders &t) { t.focus(3, 3, NUKE); },
       key_unit_nuke, {}},
  };
  for (const order_case &c : cases) {
    SCOPED_TRACE(c.name);
    c.setup(*this);
    c.order();
    EXPECT_EQ(sent(), c.expected);
    // A fresh world for the next case.
    unit_focus_set_quiet(nullptr);
    // Needed after the nuke case that waits for a target, or its mode would still be set when the
    // next case runs.
    pending_order_clear();
    world_make();
  }
}

TEST_F(UnitOrders, WithoutAFocusUnitNothingIsSent)
{
  // An own unit with moves is present but is not the focus, so the silence below comes from the
  // missing focus and not from an empty world.
  world_add_unit(0, OWN_UNIT, 3, 3, SETTLER)->moves_left = 3;
  for (void (*order)() : {key_unit_build_city, key_unit_road, key_unit_fortify, key_unit_fortress,
                          key_unit_pollution, key_unit_paradrop, key_unit_auto_settle,
                          key_unit_auto_attack, key_unit_sentry, key_unit_disband,
                          key_unit_nuke, key_unit_unload, key_unit_goto, key_unit_done,
                          key_move_north, key_unit_wakeup_others, key_unit_pillage}) {
    order();
  }
  EXPECT_EQ(sent(), std::vector<std::string>{});
  EXPECT_EQ(pending_order_unit, 0);
  EXPECT_TRUE(gui_output_lines().empty());
}

TEST_F(UnitOrders, OrdersForAnotherPlayersUnitAreNotSent)
{
  // The request functions are called directly here, since the key commands take the focus unit and
  // no unit argument.
  unit *foreign = world_add_unit(1, 202, 3, 3);
  request_unit_activity(foreign, ACTIVITY_SENTRY);
  request_unit_disband(foreign);
  request_unit_nuke(foreign);
  request_unit_paradrop_to(foreign, 4, 4);
  EXPECT_EQ(sent(), std::vector<std::string>{});
}

TEST_F(UnitOrders, TargetModesWaitForTheMapClickAndEscapeAbandonsThem)
{
  unit *settler = focus(3, 3, SETTLER);
  key_unit_connect();
  EXPECT_EQ(pending_order_unit, settler->id);
  EXPECT_EQ(pending_connect_mode, 1);
  key_cancel_action();
  EXPECT_EQ(pending_order_unit, 0);
  EXPECT_EQ(pending_connect_mode, 0);
  EXPECT_EQ(gui_calls_starting("unit_info_label_refresh").back(),
            "unit_info_label_refresh 201");

  // Goto waits with a pending unit but none of the three mode flags; that is how the map click
  // tells it from the others and sends a goto request.
  key_unit_goto();
  EXPECT_EQ(pending_order_unit, settler->id);
  EXPECT_EQ(pending_nuke_mode + pending_paradrop_mode + pending_connect_mode, 0);
  map_tile_click(5, 6);
  EXPECT_EQ(sent(), std::vector<std::string>{"37 201 0 5 6 ''"});

  // A paratrooper may jump only from a city or an airbase.
  unit_focus_set_quiet(nullptr);
  unit *para = world_add_unit(0, 202, 7, 7, PARATROOPER);
  para->moves_left = 3;
  unit_focus_set_quiet(para);
  key_unit_paradrop();
  // The order is refused before any mode is set. With the city added under the same unit, the same
  // key is then accepted.
  EXPECT_EQ(pending_order_unit, 0);
  world_add_city(0, CITY_ID, 7, 7);
  key_unit_paradrop();
  EXPECT_EQ(pending_paradrop_mode, 1);
  map_tile_click(9, 8);
  EXPECT_EQ(sent(), std::vector<std::string>{"75 202 0 9 8 ''"});

  // A unit without the flag gets the message and no mode.
  unit_focus_set_quiet(settler);
  key_unit_nuke();
  EXPECT_EQ(pending_order_unit, 0);
  // The recorded calls are not cleared in this test, so this is its only output line; the refused
  // paradrop above wrote none.
  EXPECT_EQ(gui_output_lines(),
            std::vector<std::string>{"Game: Only nuclear units can do this."});
}

TEST_F(UnitOrders, PillageTakesThePreferredTargetUnlessThereIsAChoice)
{
  struct pillage_case {
    const char *name;
    int select;
    int specials;
    // 0 means that there is no second unit on the tile.
    int other_pillaging;  // what another unit of the tile pillages
    std::string sent;     // "" when the dialog opens
    std::string dialog;
  };
  // A choice needs two targets that do not belong together. Road and mine do, and the dialog gets
  // both as one mask, 18 in decimal. A railroad on its road counts as one target, and a mine that
  // another unit already pillages drops out, leaving the road.
  const std::vector<pillage_case> cases = {
      {"choice off: the preferred one", 0, S_ROAD | S_MINE, 0,
       "3 201 3 3 9 " + std::to_string(S_MINE), ""},
      {"railroad and its road: no choice", 1, S_ROAD | S_RAILROAD, 0,
       "3 201 3 3 9 " + std::to_string(S_RAILROAD), ""},
      {"farmland and its irrigation: no choice", 1, S_IRRIGATION | S_FARMLAND, 0,
       "3 201 3 3 9 " + std::to_string(S_FARMLAND), ""},
      {"road and mine: the choice", 1, S_ROAD | S_MINE, 0, "", "pillage_dialog_open 201 18"},
      {"the mine is already pillaged", 1, S_ROAD | S_MINE, S_MINE,
       "3 201 3 3 9 " + std::to_string(S_ROAD), ""},
  };
  for (const pillage_case &c : cases) {
    SCOPED_TRACE(c.name);
    game.pillage_select = c.select;
    // Assigned rather than added, so the specials of the case before are gone.
    map_tile_at(3, 3)->special = c.specials;
    unit *other = nullptr;
    if (c.other_pillaging) {
      other = world_add_unit(0, 202, 3, 3);
      other->activity = ACTIVITY_PILLAGE;
      other->activity_target = c.other_pillaging;
    }
    focus(3, 3);
    gui_calls_clear();
    key_unit_pillage();
    std::vector<std::string> expected;
    if (!c.sent.empty()) {
      expected.push_back(c.sent);
    }
    EXPECT_EQ(sent(), expected);
    std::vector<std::string> dialogs = gui_calls_starting("pillage_dialog_open");
    EXPECT_EQ(dialogs, c.dialog.empty() ? std::vector<std::string>{}
                                        : std::vector<std::string>{c.dialog});
    // The focus is released before its unit is dropped, and both units go because the next case
    // uses the same ids again.
    unit_focus_set_quiet(nullptr);
    game_drop_unit(OWN_UNIT);
    if (other) {
      game_drop_unit(other->id);
    }
  }
}

TEST_F(UnitOrders, UnloadMovesTheFocusOnBeforeTheRequest)
{
  unit *soldier = focus(3, 3);
  key_unit_unload();
  EXPECT_EQ(gui_output_lines(),
            std::vector<std::string>{"Game: You can only unload transporter units."});
  EXPECT_EQ(sent(), std::vector<std::string>{});

  // The ship is a sea unit, so its tile is made ocean before it is placed there.
  map_tile_at(4, 4)->terrain = T_OCEAN;
  unit *ship = world_add_unit(0, 210, 4, 4, SHIP);
  ship->moves_left = 3;
  unit_focus_set_quiet(ship);
  key_unit_unload();
  // The ship is set to wait and the soldier, who still has moves, takes the focus. The request
  // must name the ship, 210, although the focus has already moved on.
  EXPECT_EQ(ship->focus_state, FOCUS_WAIT);
  EXPECT_EQ(unit_focus_get(), soldier);
  EXPECT_EQ(sent(), std::vector<std::string>{"53 210 0 0 0 ''"});
}

TEST_F(UnitOrders, WaitDoneAndWakingTheOthers)
{
  unit *first = focus(3, 3);
  unit *sleeper = world_add_unit(0, 202, 3, 3);
  sleeper->activity = ACTIVITY_SENTRY;
  // Sleeps on the same tile but belongs to the other player, so no request may be sent for it. The
  // one line expected wakes unit 202 with activity 0.
  world_add_unit(1, 203, 3, 3)->activity = ACTIVITY_SENTRY;
  key_unit_wakeup_others();
  EXPECT_EQ(sent(), std::vector<std::string>{"3 202 3 3 0 0"});

  unit *second = world_add_unit(0, 204, 6, 6);
  second->moves_left = 3;
  // Waiting passes the focus on without finishing the first unit, which can therefore be picked
  // again after the second one is done.
  key_unit_wait();
  EXPECT_EQ(first->focus_state, FOCUS_WAIT);
  EXPECT_EQ(unit_focus_get(), second);
  key_unit_done();
  EXPECT_EQ(second->focus_state, FOCUS_DONE);
  // The waiting unit comes back once the others are done.
  EXPECT_EQ(unit_focus_get(), first);
}

TEST_F(UnitOrders, EndTurnSendsUntilTheServerMarksTheTurnDone)
{
  // Pressing the key does not set turn_done in the client, so a second press sends again. The
  // packet has no fields, and each line is just its type, 5.
  key_end_turn();
  key_end_turn();
  EXPECT_EQ(sent(), (std::vector<std::string>{"5", "5"}));
  EXPECT_EQ(gui_calls_starting("turn_done_button_enable"),
            (std::vector<std::string>{"turn_done_button_enable 0",
                                      "turn_done_button_enable 0"}));
  // Stands in for the server's mark on the player; from here on the key sends nothing.
  game.own_player->turn_done = 1;
  key_end_turn();
  EXPECT_EQ(sent(), std::vector<std::string>{});
}

TEST_F(UnitOrders, ViewTogglesActOnlyInAGame)
{
  int grid = draw_map_grid;
  // No game is running after SetUp(), so the switch must keep its value.
  key_map_grid_toggle();
  EXPECT_EQ(draw_map_grid, grid);
  client_state_set(CLIENT_GAME_RUNNING_STATE);
  gui_calls_clear();
  key_map_grid_toggle();
  key_city_names_toggle();
  EXPECT_EQ(draw_map_grid, !grid);
  // One refresh for each of the two switches.
  EXPECT_EQ(gui_calls_starting("map_view_refresh").size(), 2u);
  // Both switches are global, so they are turned back for the tests that follow.
  key_map_grid_toggle();
  key_city_names_toggle();
}

}  // namespace
