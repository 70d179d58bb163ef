// The start-up chain run in this process (the recording front end's main
// returns), the client states and what each change brings about, and the
// request senders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client_fixture.h"
#include "idex.h"
#include "shared.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_world.h"
#include "tech.h"

namespace {

using ClientStartUp = ClientTest;
using ClientStates = ClientTest;
using ClientSenders = ClientTest;

// Runs client_main as a program start would, with a name put before the given arguments, and
// returns its status. The strings are static, so pointers kept by the settings stay good after the
// return, but only until the next call fills the vector again.
int run_client_main(const std::vector<std::string> &given)
{
  // The settings may point into the arguments, as into a program's argv.
  static std::vector<std::string> args;
  args = given;
  args.insert(args.begin(), "qelclient");
  // The pointers are gathered only once args is complete, since a later insert could move the
  // strings. The null at the end closes the list as in a real argv and is not counted.
  std::vector<char *> argv;
  for (std::string &arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  int status = client_main(static_cast<int>(args.size()), argv.data());
  // The start-up set its own log; the fixture's capture takes over again.
  log_capture_restart();
  return status;
}

// Gives the state tests something of each kind to lose: city 101 of player 1, unit 102 of player 0
// and a connection on player 1.
void model_with_one_of_everything()
{
  world_reset();
  world_players(2);
  world_add_city(1, 101, 2, 2);
  world_add_unit(0, 102, 3, 3, TEST_LAND_UNIT, 101);
  game.players[1].conn = static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)));
}

}  // namespace

TEST_F(ClientStartUp, SettingsAndTheChainAreReadyWhenTheFrontEndRuns)
{
  const std::string long_name(600, 'n');
  // Wrong values are set beforehand, so the checks below pass only if the start-up really sets
  // these again.
  message_where[3] = 0;
  own_capabilities[0] = '\0';
  game.year = 1;
  EXPECT_EQ(run_client_main({"--name", long_name, "--server", "far.example",
                             "--port", "70000", "--tiles", "coastline"}),
            0);
  // The help is loaded before the front end runs; loading closes the help
  // browser.
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"help_dialog_close", "gui_main_run 9"}));
  // Of the 600 letters the setting keeps the first 511.
  EXPECT_EQ(std::string(user_name_setting), long_name.substr(0, 511));
  EXPECT_STREQ(connect_host, "far.example");
  EXPECT_EQ(connect_port, 70000);
  EXPECT_STREQ(tileset_setting, "coastline");
  EXPECT_STREQ(directory_url, DEFAULT_DIRECTORY_URL);
  EXPECT_EQ(message_where[3], 3);
  EXPECT_STRNE(own_capabilities, "");
  EXPECT_EQ(game.year, -4000);
  EXPECT_EQ(client_state_get(), CLIENT_BOOT_STATE);
}

TEST_F(ClientStartUp, DefaultsAndTheLoginName)
{
  // Text that is no number gives port 0, not the default port.
  EXPECT_EQ(run_client_main({"--port", "not a number"}), 0);
  EXPECT_EQ(connect_port, 0);
  EXPECT_STREQ(connect_host, "localhost");
  EXPECT_STREQ(user_name_setting, login_name());
  EXPECT_EQ(tileset_setting, nullptr);

  // A second run in the same process: the 0 of the first run must not last, and without the option
  // the port is 5555 again.
  EXPECT_EQ(run_client_main({}), 0);
  EXPECT_EQ(connect_port, 5555);
}

TEST_F(ClientStates, EnteringPreGameDropsTheModelAndOpensTheConnectDialog)
{
  model_with_one_of_everything();
  // Goes into the game first so that pre-game is a real change of state, then forgets the calls
  // this step made.
  client_state_set(CLIENT_GAME_RUNNING_STATE);
  gui_calls_clear();

  client_state_set(CLIENT_PRE_GAME_STATE);
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"city_dialogs_close_all", "meswin_clear",
                                                 "menus_refresh", "connect_dialog_open"}));
  EXPECT_EQ(client_state_get(), CLIENT_PRE_GAME_STATE);
  // The model must be gone from every side: the player count, the lookups by id, the tile's city
  // and unit list, and the player's connection.
  EXPECT_EQ(game.nplayers, 0);
  EXPECT_EQ(city_lookup_id(101), nullptr);
  EXPECT_EQ(unit_lookup_id(102), nullptr);
  EXPECT_EQ(map_tile_at(2, 2)->city, nullptr);
  EXPECT_EQ(genlist_count(&map_tile_at(3, 3)->units), 0);
  EXPECT_EQ(game.players[1].conn, nullptr);

  // Again in state 1: only the connect dialog.
  gui_calls_clear();
  client_state_set(CLIENT_PRE_GAME_STATE);
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"connect_dialog_open"}));
}

TEST_F(ClientStates, NationStatesOnlyRefreshTheMenus)
{
  for (int state : {CLIENT_SELECT_RACE_STATE, CLIENT_WAITING_STATE}) {
    gui_calls_clear();
    client_state_set(state);
    EXPECT_EQ(gui_calls, (std::vector<std::string>{"menus_refresh"}));
    gui_calls_clear();
    // Setting the same state again is no change and makes no call, unlike pre-game, which opens
    // its dialog each time.
    client_state_set(state);
    EXPECT_TRUE(gui_calls.empty());
  }
}

TEST_F(ClientStates, EnteringTheGameRecomputesResearchOnce)
{
  world_reset();
  // Two techs count, A_NONE and number 1. Number 1 needs only A_NONE, which is known, so working
  // the research out turns it from unknown to reachable.
  game.num_tech_types = 2;
  advances[1].req1 = A_NONE;
  advances[1].req2 = A_NONE;
  game.own_player->invs[A_NONE] = TECH_KNOWN;
  game.own_player->invs[1] = TECH_UNKNOWN;

  client_state_set(CLIENT_GAME_RUNNING_STATE);
  EXPECT_EQ(game.own_player->invs[1], TECH_REACHABLE);
  // The help is made again for the game's rules; the focus finds no unit.
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"help_dialog_close", "unit_info_label_refresh 0",
                                                 "menus_refresh", "menus_refresh"}));

  // Put back to unknown as a marker: had the research been worked out again, it would read
  // reachable.
  game.own_player->invs[1] = TECH_UNKNOWN;
  gui_calls_clear();
  client_state_set(CLIENT_GAME_RUNNING_STATE);
  EXPECT_EQ(game.own_player->invs[1], TECH_UNKNOWN);
  EXPECT_TRUE(gui_calls.empty());
}

TEST_F(ClientStates, LeavingPreGameForTheNationsOrTheGameKeepsTheRulesetNames)
{
  struct change {
    int from;
    int to;
    bool kept;
  };
  // Only a change that starts from pre-game touches the names: the raw text moves to name_orig and
  // name keeps what follows the "?tech:" mark. From waiting or boot both stay as they were.
  for (change c : {change{CLIENT_PRE_GAME_STATE, CLIENT_SELECT_RACE_STATE, true},
                   change{CLIENT_PRE_GAME_STATE, CLIENT_GAME_RUNNING_STATE, true},
                   change{CLIENT_WAITING_STATE, CLIENT_GAME_RUNNING_STATE, false},
                   change{CLIENT_BOOT_STATE, CLIENT_SELECT_RACE_STATE, false}}) {
    client_state_set(c.from);
    game.num_tech_types = 2;
    // Both fields are set anew for each case, so what an earlier case left behind cannot pass for
    // a result.
    safe_strcpy_array(advances[1].name, "?tech:Wheel");
    advances[1].name_orig[0] = '\0';
    client_state_set(c.to);
    EXPECT_STREQ(advances[1].name, c.kept ? "Wheel" : "?tech:Wheel") << c.from << c.to;
    EXPECT_STREQ(advances[1].name_orig, c.kept ? "?tech:Wheel" : "") << c.from << c.to;
  }
}

TEST_F(ClientSenders, RequestsGoOutAtOnceAndNotWithoutAConnection)
{
  // No connection exists yet. The server later reads a single turn-done and a report of 2, never
  // this 1, so requests made now are dropped and not kept for later.
  send_turn_done();
  send_report_request(1);

  fake_server server = fake_server_start();
  fake_server_connect_client(server);
  int type;
  // Connecting makes the client send a join request of its own, which has to be read off before
  // the packets under test.
  packet_record_free(PKT_JOIN_REQUEST, fake_server_next_packet(server, &type));
  ASSERT_EQ(type, PKT_JOIN_REQUEST);

  send_turn_done();
  auto *done = static_cast<generic_message_packet *>(fake_server_next_packet(server, &type));
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(type, PKT_TURN_DONE);
  EXPECT_STREQ(done->message, "");
  EXPECT_EQ(done->x, 0);
  EXPECT_EQ(done->y, 0);
  EXPECT_EQ(done->event, 0);
  packet_record_free(type, done);

  send_report_request(2);
  auto *report = static_cast<generic_integer_packet *>(fake_server_next_packet(server, &type));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(type, PKT_REPORT_REQUEST);
  EXPECT_EQ(report->value, 2);
  packet_record_free(type, report);

  // The numbers from the id to the moves left all differ, so two swapped fields would show.
  unit order = {};
  order.id = 301;
  order.owner = 2;
  order.x = 7;
  order.y = 9;
  order.veteran = 1;
  order.homecity = 120;
  order.type = 4;
  order.moves_left = 6;
  order.hp = 10;
  order.fuel = 2;
  order.activity = ACTIVITY_FORTIFYING;
  order.activity_target = S_ROAD;
  send_unit_info_to_server(&order);
  auto *info = static_cast<unit_info_packet *>(fake_server_next_packet(server, &type));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(type, PKT_UNIT_INFO);
  const int copied[] = {info->id, info->owner, info->x, info->y, info->veteran,
                        info->homecity, info->type, info->movesleft, info->activity,
                        info->activity_target};
  EXPECT_EQ(std::vector<int>(std::begin(copied), std::end(copied)),
            (std::vector<int>{301, 2, 7, 9, 1, 120, 4, 6, ACTIVITY_FORTIFYING, S_ROAD}));
  // These fields arrive as zero even where the unit has a value: hp was 10 and fuel 2.
  const int zero[] = {info->select_it, info->carried, info->packet_use, info->hp,
                      info->fuel, info->ai, info->info_city_id, info->serial_num};
  EXPECT_EQ(std::vector<int>(std::begin(zero), std::end(zero)), std::vector<int>(8, 0));
  packet_record_free(type, info);

  // The packet takes its x and y from the unit record that is passed in.
  send_move_unit(&order);
  auto *move = static_cast<move_unit_packet *>(fake_server_next_packet(server, &type));
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(type, PKT_MOVE_UNIT);
  EXPECT_EQ(move->unit_id, 301);
  EXPECT_EQ(move->x, 7);
  EXPECT_EQ(move->y, 9);
  packet_record_free(type, move);

  // Nothing more is waiting, so each call sent exactly one packet.
  EXPECT_EQ(fake_server_next_packet(server, &type, 200), nullptr);
  fake_server_stop(server);
}
