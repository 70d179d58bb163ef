/*
 * Builds and clears away the small game in which the dialog tests run, and gives them helpers for
 * the traffic between client and server. Set-up starts the main window, fills the global model,
 * and then connects the client to a scripted server. Tests push packets in through the server's
 * end of the connection and compare what the client sends with bytes built by the free functions.
 * The globals point into the fixture, so tear-down removes the windows first and then resets those
 * pointers.
 */
#include "dialog_world.h"

#include <gtest/gtest.h>

#include <X11/StringDefs.h>

#include <algorithm>
#include <cstdlib>

#include "capability.h"
#include "clinet.h"
#include "connection.h"
#include "game.h"
#include "gui_main.h"
#include "nation.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_request.h"
#include "player.h"
#include "qelclient.h"
#include "real_game.h"
#include "spaceshipdlg.h"
#include "support.h"
#include "tech.h"
#include "test_world.h"
#include "widget_probe.h"

namespace {

struct test_player {
  const char *name;
  const char *nation;
  const char *plural;
};

// Indexed by player number, and the nation at the same index is the one that player gets.
const test_player test_players[] = {
    {"Ada", "Valdor", "Valdorians"},
    {"Bram", "Kessan", "Kessans"},
    {"Vandal", "Rover", "Rovers"},
    {"Cyrus", "Talmor", "Talmori"},
};

}  // namespace

void DialogWorldTest::SetUp()
{
  tileset_name = "";
  MainWindowTest::SetUp();
  main_window_game_ready();
  // A fatal assertion in a called function returns from that function alone, so the failure has to
  // be checked here before the model is built.
  if (HasFatalFailure()) {
    return;
  }
  world_reset(20, 20);
  world_players(4);
  nations_allocate(4);
  game.nations_loaded = 4;
  game.nations_playable = 3;
  for (int i = 0; i < 4; i++) {
    safe_strcpy_array(nations[i].name, test_players[i].nation);
    safe_strcpy_array(nations[i].name_plural, test_players[i].plural);
  }
  const char *gov_names[2] = {"Despotism", "Tribe"};
  const int gov_limits[2] = {60, 30};
  for (int g = 0; g < 2; g++) {
    test_governments[g] = government{};
    test_governments[g].index = g;
    safe_strcpy_array(test_governments[g].name, gov_names[g]);
    test_governments[g].max_single_rate = gov_limits[g];
    // Adds titles that the government owns on the heap; TearDown frees them.
    government_add_ruler_title(&test_governments[g], RULER_TITLE_ALL_NATIONS, "Lord", "Lady");
  }
  governments = test_governments;
  game.government_count = 2;
  game.num_tech_types = 4;
  const char *techs[4] = {"None", "Alphabet", "Bronze", "Ceramics"};
  for (int t = 0; t < 4; t++) {
    safe_strcpy_array(advances[t].name, techs[t]);
  }
  for (int i = 0; i < 4; i++) {
    player *pplayer = player_by_number(i);
    safe_strcpy_array(pplayer->name, test_players[i].name);
    pplayer->race = i;
    pplayer->is_alive = 1;
    pplayer->is_male = 1;
    pplayer->is_connected = 1;
    pplayer->government = GOV_DESPOTISM;
    // The last three figures, 30, 40 and 30, add up to 100, and each is below the limit of 60 of
    // the players' government.
    pplayer->economic = {100, 30, 40, 30};
    // The loop covers the whole table up to A_LAST, not just the four named advances, so that no
    // state from an earlier test remains.
    for (int t = 0; t < A_LAST; t++) {
      tech_state_set(pplayer, t, t == A_NONE ? TECH_KNOWN : TECH_UNKNOWN);
    }
    for (int other = 0; other < 4; other++) {
      pplayer->diplstates[other].type = DS_NEUTRAL;
    }
  }
  player_by_number(BARBARIAN)->ai.is_barbarian = 1;
  game.own_player_index = OWN;
  game.own_player = player_by_number(OWN);
  client_state_set(CLIENT_GAME_RUNNING_STATE);
  server = fake_server_start();
  fake_server_connect_client(server);
  // Connecting makes the client send its join request. It is read off here so that the bytes a
  // test reads begin with the test's own requests.
  int type = 0;
  packet_record_free(PKT_JOIN_REQUEST, fake_server_next_packet(server, &type));
}

void DialogWorldTest::TearDown()
{
  fake_server_stop(server);
  // The session leaves its widgets alone: every window of these dialogs
  // goes first, with the records it holds.
  for (int i = 0; i < MAX_NUM_PLAYERS; i++) {
    if (Widget shell = spaceship_dialog_shell(player_by_number(i))) {
      XtDestroyWidget(shell);
    }
  }
  for (const char *name : {"dippopupshell", "playerspopup", "intelpopup", "ratespopup"}) {
    // Several shells may share a name, hence the loop. Outside event dispatch XtDestroyWidget
    // completes at once, so the next lookup finds another shell or none.
    while (Widget shell = XtNameToWidget(toplevel, name)) {
      XtDestroyWidget(shell);
    }
  }
  MainWindowTest::TearDown();
  for (government &gov : test_governments) {
    free(gov.ruler_titles);
    gov.ruler_titles = nullptr;
  }
  // The pointer led into this fixture object, which the test framework deletes after the test.
  governments = nullptr;
  game.government_count = 0;
  nations_release(4);
  nations = nullptr;
  game.nations_loaded = 0;
}

std::vector<unsigned char> DialogWorldTest::sent(size_t count, int millis)
{
  return fake_server_raw(server, count, millis);
}

// Waits up to 150 milliseconds for a single byte, so a request sent later than that goes
// unnoticed.
void DialogWorldTest::expect_nothing_sent()
{
  EXPECT_TRUE(fake_server_raw(server, 1, 150).empty());
}

void DialogWorldTest::server_sends_diplomacy(int type, int plrno0, int plrno1, int giver,
                                             int clause_type, int value)
{
  // The packet takes the real path: it is written at the server's end, read and handled by the
  // client, and then the X events it caused are run.
  diplomacy_info_packet packet = {plrno0, plrno1, giver, clause_type, value};
  write_packet_diplomacy_info(server.pc, type, &packet);
  client_pump(1000);
  x_events_run(20);
}

std::vector<unsigned char> packet_bytes(int type, const std::vector<unsigned char> &fields)
{
  // The length counts its own two bytes and the type as well: five 32-bit values make 20 bytes of
  // fields, and the packet starts with 0, 23.
  size_t size = fields.size() + 3;
  std::vector<unsigned char> bytes(size);
  bytes[0] = static_cast<unsigned char>(size >> 8);
  bytes[1] = static_cast<unsigned char>(size & 0xff);
  bytes[2] = static_cast<unsigned char>(type);
  std::copy(fields.begin(), fields.end(), bytes.begin() + 3);
  return bytes;
}

std::vector<unsigned char> uint32_fields(const std::vector<int> &values)
{
  std::vector<unsigned char> bytes;
  for (int v : values) {
    auto u = static_cast<unsigned>(v);
    // The most significant byte goes first, so 258 becomes 0, 0, 1, 2. The unsigned cast above
    // turns -1 into four bytes of 255.
    for (int shift = 24; shift >= 0; shift -= 8) {
      bytes.push_back(static_cast<unsigned char>((u >> shift) & 0xff));
    }
  }
  return bytes;
}

// An unrealized shell has no window and counts as not popped up. IsViewable also requires the
// window's ancestors to be mapped.
bool is_popped_up(Widget shell)
{
  XWindowAttributes attributes = {};
  return XtWindow(shell) && XGetWindowAttributes(display, XtWindow(shell), &attributes)
         && attributes.map_state == IsViewable;
}
