// The client core against the real qelserver over loopback: joining,
// refusals with their capability lines, and the end of the connection when
// the server quits; and the qelclient program itself against the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "city.h"
#include "client_fixture.h"
#include "government.h"
#include "map.h"
#include "nation.h"
#include "packets_request.h"
#include "tech.h"
#include "tilespec.h"
#include "unittype.h"
#include "server_process.h"
#include "test_process.h"
#include "test_socket.h"

namespace {

// Runs the client core inside the test process against a qelserver started as a child for each
// test. The client takes in what the server sent when client_pump is called, which the pump
// helpers do in bounded loops that also stop once the socket is closed.
class ClientWithServer : public ClientTest {
protected:
  running_server server;

  void SetUp() override
  {
    ClientTest::SetUp();
    // Verbose, because the tests look for lines of level 2. The state is set before the recorded
    // calls are cleared, so calls made by that change are not counted in a test.
    log_set_threshold(LOG_VERBOSE);
    client_state_set(CLIENT_PRE_GAME_STATE);
    gui_calls_clear();
    server = server_start({});
  }
  void TearDown() override
  {
    // The server is told to quit and waited for before the base class takes the client down.
    process_send(server.child, "quit\n");
    process_finish(server.child);
    ClientTest::TearDown();
  }

  void join_as(const char *name)
  {
    char reason[256];
    // This checks just that the connection was made; a refusal by the server comes later as a
    // packet. On failure the ASSERT leaves the helper, not the test.
    ASSERT_EQ(server_connect(name, "127.0.0.1", server.port, reason, sizeof(reason)), 0)
        << reason;
  }

  bool logged(const std::string &line)
  {
    // Matches whole lines with their level prefix, so the text alone would not be found.
    return std::find(captured.begin(), captured.end(), line) != captured.end();
  }

  // Reads until the line has been logged or the server closes.
  void pump_until_logged(const std::string &line)
  {
    // Giving up after 100 rounds is not reported, so a test must check afterwards that the line is
    // there.
    for (int round = 0; round < 100 && !logged(line) && server_connection.sock >= 0; round++) {
      client_pump(200);
    }
  }

  template <typename Done>
  void pump_until(Done done)
  {
    // The condition is asked again before each round, so nothing is pumped when it already holds.
    for (int round = 0; round < 150 && !done() && server_connection.sock >= 0; round++) {
      client_pump(200);
    }
  }

  void pump_until_closed()
  {
    for (int round = 0; round < 100 && server_connection.sock >= 0; round++) {
      client_pump(200);
    }
  }
};

}  // namespace

TEST_F(ClientWithServer, JoinsAndReturnsToPreGameWhenTheServerQuits)
{
  join_as("alice");
  pump_until_logged("2: join game accept:Welcome alice.");
  EXPECT_TRUE(logged("2: join game accept:Welcome alice."));
  EXPECT_STREQ(server_connection.capability, own_capabilities);
  // Joining alone does not start the game; the state moves on after the server's start command, as
  // a later test shows.
  EXPECT_EQ(client_state_get(), CLIENT_PRE_GAME_STATE);

  gui_calls_clear();
  process_send(server.child, "quit\n");
  pump_until_closed();
  EXPECT_TRUE(logged("2: server shutdown"));
  // The server's notice and the lost connection are two events with a log line each, but the
  // player sees one message and one connect dialog.
  EXPECT_TRUE(logged("1: lost connection to server"));
  EXPECT_EQ(gui_output_lines(), (std::vector<std::string>{"Lost connection to server!"}));
  EXPECT_EQ(gui_calls_starting("connect_dialog_open").size(), 1u);
  EXPECT_EQ(server_connection.sock, -1);
}

TEST_F(ClientWithServer, AServerThatLacksOurCapabilitiesShowsBothLists)
{
  // Taken before the change below: the running server keeps the common string, while the client
  // now offers one that the server refuses.
  std::string server_caps = own_capabilities;
  safe_strcpy_array(own_capabilities, "+qel_test_only");
  join_as("dora");
  pump_until_closed();
  // The rejection is one output entry with a newline inside it, followed by the two lists. The
  // server then closes, which adds the last line.
  EXPECT_EQ(gui_output_lines(),
            (std::vector<std::string>{
                "You were rejected from the game: The client is missing a capability that "
                "this server needs.\nServer version: 1.11.4 Client version: 1.11.4.  "
                "Upgrading may help!",
                "Client capability string: +qel_test_only",
                "Server capability string: " + server_caps,
                "Lost connection to server!"}));
  EXPECT_EQ(client_state_get(), CLIENT_PRE_GAME_STATE);
}

TEST_F(ClientWithServer, ATakenNameIsRefusedWithoutCapabilityLines)
{
  // The client core works with the one server_connection, so the first bob joins over a separate
  // socket with a request written by hand.
  int first = loopback_connect(server.port);
  ASSERT_GE(first, 0);
  connection holder;
  connection_init(&holder, first);
  join_request_packet req = {};
  safe_strcpy_array(req.short_name, "bob");
  safe_strcpy_array(req.name, "bob");
  safe_strcpy_array(req.capability, own_capabilities);
  req.major_version = 1;
  req.minor_version = 11;
  req.patch_version = 4;
  write_packet_join_request(&holder, &req);
  // Without this wait the two requests could race, and the second bob might get the name first.
  ASSERT_TRUE(wait_line(server, "1: <bob@127.0.0.1> has joined the game."));

  join_as("bob");
  pump_until_closed();
  // Unlike the capability refusal, this one is followed directly by the loss of the connection.
  EXPECT_EQ(gui_output_lines(),
            (std::vector<std::string>{
                "You were rejected from the game: Sorry, someone else already has that name.",
                "Lost connection to server!"}));
  // Kept open until here so that the first bob is still joined while the second one asks.
  close(first);
}

namespace {

// Every table the rulesets fill has its entries, and each item found its
// pictures in the tile set.
void ruleset_tables_check()
{
  // The counts are asserted before the loops because a count of zero would let a loop pass without
  // checking a thing.
  ASSERT_GT(game.num_tech_types, 1);
  for (int i = 0; i < game.num_tech_types; i++) {
    EXPECT_STRNE(advances[i].name, "") << i;
  }
  ASSERT_GT(game.num_unit_types, 0);
  for (int i = 0; i < game.num_unit_types; i++) {
    EXPECT_NE(unit_types[i].sprite_ref, nullptr) << unit_types[i].name;
  }
  ASSERT_GT(game.government_count, 0);
  for (int i = 0; i < game.government_count; i++) {
    EXPECT_NE(governments[i].sprite_ref, nullptr) << governments[i].name;
    EXPECT_GT(governments[i].num_ruler_titles, 0) << governments[i].name;
  }
  ASSERT_GT(game.nations_playable, 0);
  // Runs to nations_loaded, not nations_playable, so nations outside the playable count need a
  // flag and leaders too.
  for (int i = 0; i < game.nations_loaded; i++) {
    EXPECT_NE(nations[i].flag_sprite, nullptr) << nations[i].name;
    EXPECT_GT(nations[i].leader_count, 0) << nations[i].name;
  }
  // The loop covers the fixed range up to T_LAST; an entry with an empty name is unused and needs
  // no picture.
  for (int t = 0; t < T_LAST; t++) {
    if (tile_types[t].terrain_name[0] != '\0') {
      EXPECT_NE(tile_types[t].sprites[0], nullptr) << tile_types[t].terrain_name;
    }
  }
  ASSERT_GT(game.city_style_count, 0);
  for (int i = 0; i < game.city_style_count; i++) {
    EXPECT_GT(sprite_table.city_style_tiles[i].num_steps, 0) << city_styles[i].name;
  }
  EXPECT_STRNE(impr_types[0].name, "");
}

}  // namespace

TEST_F(ClientWithServer, TheDefaultRulesetsFillTheTablesAgainAfterAReconnect)
{
  // The tile set comes before the join because the ruleset handlers look up pictures as the items
  // arrive.
  tileset_read_main_file("vizodur");
  tileset_load_all();
  join_as("alice");
  pump_until_logged("2: join game accept:Welcome alice.");
  process_send(server.child, "start\n");
  pump_until([] { return client_state_get() == CLIENT_SELECT_RACE_STATE; });
  ASSERT_EQ(client_state_get(), CLIENT_SELECT_RACE_STATE);
  EXPECT_EQ(gui_calls_starting("races_dialog_open").size(), 1u);
  ruleset_tables_check();

  // Nation 0 with the ruler name Zorro; the server's log line below has to show both.
  alloc_nation_packet choice = {0, "Zorro", 1, 0};
  write_packet_alloc_nation(&server_connection, &choice);
  pump_until([] { return client_state_get() == CLIENT_GAME_RUNNING_STATE; });
  ASSERT_EQ(client_state_get(), CLIENT_GAME_RUNNING_STATE);
  EXPECT_TRUE(wait_line(server, "1: alice is the " + std::string(nations[0].name) +
                                    " ruler Zorro."));

  // Back in the running game, the rulesets come again and replace the
  // tables.
  server_disconnect();
  // The player now goes by the ruler name, so the client joins as Zorro and not as alice to get
  // back into its place.
  join_as("Zorro");
  pump_until([] { return client_state_get() == CLIENT_GAME_RUNNING_STATE; });
  ASSERT_EQ(client_state_get(), CLIENT_GAME_RUNNING_STATE);
  ruleset_tables_check();
  // The capture spans both joins, so a complaint from the first load counts as well.
  for (const std::string &line : captured) {
    EXPECT_EQ(line.find("Don't have graphics tags"), std::string::npos) << line;
    EXPECT_EQ(line.find("Received bad"), std::string::npos) << line;
  }
  // Disconnecting first means that no further packet is handled once the pictures are gone.
  server_disconnect();
  tileset_free_all();
}

TEST(ClientProgramWithServer, JoinsAndEndsWhenTheServerQuits)
{
  running_server server = server_start({});
  std::string options = temp_dir_make() + "/options";
  file_write_all(options, "");
  process_handle client =
      process_start({QELCLIENT_PATH, "--port", std::to_string(server.port), "-n", "carol"},
                    {"MAROVAN_OPT=" + options});
  // Quitting before the join is complete would test a different ending, so the server's own log is
  // awaited first.
  ASSERT_TRUE(wait_line(server, "1: <carol@127.0.0.1> has joined the game."));
  process_send(server.child, "quit\n");
  process_result r = process_finish(client, 30.0);
  EXPECT_EQ(r.exit_status, 0);
  // The server's greeting is chat: it reaches the output window.
  EXPECT_EQ(r.out.rfind("Welcome to the Marovan version 1.11.4 Server running at ", 0), 0u)
      << r.out;
  // The text between the greeting and the player list is left open, but the loss message must
  // follow carol's line directly.
  EXPECT_NE(r.out.find("\n  <carol@127.0.0.1>\nLost connection to server!\n"), std::string::npos)
      << r.out;
  // The level 2 shutdown notice is absent here, as the program was not started with verbose
  // logging.
  EXPECT_EQ(r.err, "1: lost connection to server\n");
  process_finish(server.child);
}
