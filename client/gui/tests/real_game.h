// The X start-up of this process joined to the real qelserver, which has
// loaded the saved-game tests' world (cities, units and unknown land of a
// fixed map seed) and started it: the client is in a running game with
// cities of its own. A fixture sets tileset_name and options_path before
// its SetUp, as for MainWindowTest.
#pragma once

#include "gui_test_support.h"

#include <string>
#include <vector>

#include "city.h"
#include "clinet.h"
#include "control.h"
#include "game.h"
#include "gui_main.h"
#include "map.h"
#include "player.h"
#include "qelclient.h"
#include "server_process.h"
#include "test_process.h"
#include "unittype.h"

// After MainWindowTest::SetUp: the connect dialog gone and the main window
// ready for a game, with the capabilities, the messages' routing and the
// unit release hook set as the program's start sets them;
// fails the test when the pre-game state is not reached.
void main_window_game_ready();

// The texts the ruleset handlers took over, in the tables that the
// fixtures' reset clears.
void ruleset_texts_free();

// The saved game, written once for the test program (for each list of
// savegame_world_write's extras: "agents", "anarchy") by the server's own
// saving code.
const std::string &saved_game_path(const std::vector<std::string> &extras = {});

class RealGameTest : public MainWindowTest {
protected:
  void SetUp() override;
  void TearDown() override;
  // Sends turn done and runs the events until the new year has come;
  // false when it does not in time. The saved game ends after its first
  // turn (a spaceship arrives).
  bool turn_passed();

  running_server server;
  bool started = false;
  std::vector<std::string> world_extras;  // set before SetUp
};
