// The handlers that carry the client into a game: the nation offers and
// their acceptance in each client state, and the game state with what
// entering the game asks of the windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client_fixture.h"
#include "control.h"
#include "nation.h"
#include "packets.h"
#include "packets_generic.h"
#include "packhand.h"

namespace {

using NationHandlers = ClientTest;

// Plays the server's nation packet. The first value stays 0 and the other two carry the taken
// nations as a bit mask in two words, except that 0xffff in the last one stands for the
// acceptance.
void send_offer(int taken_low, int taken_high)
{
  generic_values_packet offer = {0, taken_low, taken_high};
  client_receives(
      [&](connection *pc) { write_packet_generic_values(pc, PKT_SELECT_NATION, &offer); });
}

void send_game_state(int state)
{
  client_receives(
      [&](connection *pc) { write_packet_generic_integer(pc, PKT_GAME_STATE, &state); });
}

// The calls about the nation dialog, in order.
std::vector<std::string> races_calls()
{
  return gui_calls_starting("races_");
}

}  // namespace

TEST_F(NationHandlers, TheOfferOpensTheDialogAndLaterOnesGreyTakenNations)
{
  client_state_set(CLIENT_PRE_GAME_STATE);
  gui_calls_clear();
  // 0x5 sets bits 0 and 2 of the low word, and the recorded call prints both words in decimal,
  // hence "5 0". Coming from the pre-game state, the same packet has to open the dialog before its
  // toggles can be set.
  send_offer(0x5, 0);
  EXPECT_EQ(client_state_get(), CLIENT_SELECT_RACE_STATE);
  EXPECT_EQ(races_calls(), (std::vector<std::string>{"races_dialog_open",
                                                     "races_toggles_set_sensitive 5 0"}));

  gui_calls_clear();
  // The client is already choosing, so no second open is expected. 0x40000000 is bit 30, or
  // 1073741824 in decimal, which shows that the high word arrives whole.
  send_offer(0x7, 0x40000000);
  EXPECT_EQ(client_state_get(), CLIENT_SELECT_RACE_STATE);
  EXPECT_EQ(races_calls(),
            (std::vector<std::string>{"races_toggles_set_sensitive 7 1073741824"}));

  // 0xffff is the acceptance, whatever its bits could also say.
  gui_calls_clear();
  send_offer(0, 0xffff);
  EXPECT_EQ(client_state_get(), CLIENT_WAITING_STATE);
  EXPECT_EQ(races_calls(), (std::vector<std::string>{"races_dialog_close"}));
}

TEST_F(NationHandlers, AnOfferOutsidePreGameAndTheNationsOnlyLogs)
{
  log_set_threshold(LOG_VERBOSE);
  for (int state : {CLIENT_WAITING_STATE, CLIENT_GAME_RUNNING_STATE}) {
    world_reset();
    world_players(1);
    game.own_player = &game.players[0];
    client_state_set(state);
    gui_calls_clear();
    log_capture_restart();
    log_set_threshold(LOG_VERBOSE);
    // In the nation state this would be an acceptance. An acceptance also leads to the waiting
    // state, so for that case the unchanged state proves little; the empty call list and the log
    // line show that the packet was turned away.
    send_offer(1, 0xffff);
    EXPECT_EQ(client_state_get(), state);
    EXPECT_TRUE(races_calls().empty());
    EXPECT_EQ(captured,
              (std::vector<std::string>{"2: got a select nation packet in an incompatible state"}));
  }
}

TEST_F(NationHandlers, GameStatesOutsideTheClientsAreIgnored)
{
  client_state_set(CLIENT_PRE_GAME_STATE);
  for (int state : {0, 5, -1}) {
    log_capture_restart();
    send_game_state(state);
    EXPECT_EQ(client_state_get(), CLIENT_PRE_GAME_STATE);
    EXPECT_EQ(captured, (std::vector<std::string>{"1: Received bad game state " +
                                                  std::to_string(state) +
                                                  " in handle_game_state()"}));
  }
}

TEST_F(NationHandlers, TheGameStartsWithOrWithoutAChosenNation)
{
  // With NATION_NONE the player has not chosen yet, so entering the game must close the dialog.
  // With nation 4 already set, no dialog call is expected.
  struct {
    int nation;
    bool closes;
  } cases[] = {{NATION_NONE, true}, {4, false}};
  for (const auto &c : cases) {
    world_reset();
    world_players(1);
    game.own_player = &game.players[0];
    game.players[0].race = c.nation;
    unit *settler = world_add_unit(0, 301, 5, 3);
    settler->moves_left = 3;
    // The unit starts as done, so the FOCUS_AVAIL checked below must come from entering the game.
    settler->focus_state = FOCUS_DONE;
    client_state_set(CLIENT_SELECT_RACE_STATE);
    unit_focus_set_quiet(settler);
    gui_calls_clear();
    send_game_state(CLIENT_GAME_RUNNING_STATE);
    EXPECT_EQ(client_state_get(), CLIENT_GAME_RUNNING_STATE);
    EXPECT_EQ(races_calls().size(), c.closes ? 1u : 0u) << c.nation;
    EXPECT_EQ(settler->focus_state, FOCUS_AVAIL);
    // The windows' part of entering the game, in order.
    std::vector<std::string> window_calls;
    // Other recorded calls may come between these without failing the test; the order among the
    // listed ones is still checked.
    for (const std::string &call : gui_calls) {
      if (call.rfind("overview_", 0) == 0 || call == "new_turn_buttons_update"
          || call.rfind("mapcanvas_center_on", 0) == 0 || call == "intro_pictures_release"
          || call.rfind("unit_info_label_refresh", 0) == 0) {
        window_calls.push_back(call);
      }
    }
    EXPECT_EQ(window_calls, (std::vector<std::string>{
                                "overview_refresh", "overview_refresh_viewrect",
                                "new_turn_buttons_update", "unit_info_label_refresh 301",
                                "mapcanvas_center_on 5 3", "intro_pictures_release"}))
        << c.nation;
    // Lets go of this pass's unit before world_reset() rebuilds the world for the next case.
    unit_focus_set_quiet(nullptr);
  }
}
