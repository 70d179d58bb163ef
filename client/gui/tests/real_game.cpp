/*
 * Plays a saved game between a real server process and the client running inside the test. SetUp
 * prepares the save, starts the client's windows, then the server, connects, and starts the game
 * once the server reports that the user has rejoined. TearDown stops the server and clears the
 * hooks and texts before the base fixture resets the world.
 */
#include "real_game.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "capability.h"
#include "city.h"
#include "clinet.h"
#include "control.h"
#include "game.h"
#include "map.h"
#include "gui_main.h"
#include "helpdata.h"
#include "helpdlg.h"
#include "options.h"
#include "player.h"
#include "qelclient.h"
#include "test_process.h"
#include "tilespec.h"
#include "unit.h"
#include "unittype.h"

void ruleset_texts_free()
{
  for (unit_type &type : unit_types) {
    free(type.helptext);
    // Nulled so that a later call does not free the same text again.
    type.helptext = nullptr;
  }
  for (tile_type &type : tile_types) {
    free(type.helptext);
    type.helptext = nullptr;
  }
  free(terrain_rules.river_help_text);
  terrain_rules.river_help_text = nullptr;
}

// One save per list of extras is written and reused; the order of the extras counts. References
// into the map stay valid as it grows.
const std::string &saved_game_path(const std::vector<std::string> &extras)
{
  static std::map<std::vector<std::string>, std::string> written;
  auto found = written.find(extras);
  if (found != written.end()) {
    return found->second;
  }
  std::string file = temp_dir_make() + "/world.sav";
  std::vector<std::string> argv = {SAVEGAME_WORLD_WRITE_PATH, file};
  argv.insert(argv.end(), extras.begin(), extras.end());
  process_result r = process_run(argv);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  return written[extras] = file;
}

void main_window_game_ready()
{
  ASSERT_TRUE(pre_game_reached());
  XtDestroyWidget(XtNameToWidget(toplevel, "connectdialog"));
  XtSetSensitive(toplevel, True);
  game_id_release_hook_set(control_unit_removed);
  capability_setup();
  message_where_init();
}

void RealGameTest::SetUp()
{
  // The shipped tile set and the grid, unless the fixture chose others.
  if (tileset_name == "qeltest") {
    // The base's default name counts as no choice, so a fixture cannot ask for "qeltest" here.
    tileset_name = "";
  }
  if (options_path.empty()) {
    options_path = temp_dir_make() + "/options";
    file_write_all(options_path, "[client]\ndraw_map_grid = 1\n");
  }
  const std::string &game_file = saved_game_path(world_extras);
  MainWindowTest::SetUp();
  main_window_game_ready();
  // An assertion in main_window_game_ready leaves only that function.
  if (HasFatalFailure()) {
    return;
  }
  // As the client's start-up does: the plain topics, and the rules' own
  // once the game runs.
  help_texts_booted = 0;
  boot_help_texts();
  server = server_start({"--file", game_file});
  // Set before the assertions below, so TearDown stops the server even when SetUp fails later.
  started = true;
  char reason[256];
  ASSERT_EQ(server_connect("user0", "127.0.0.1", server.port, reason, sizeof(reason)), 0)
      << reason;
  ASSERT_TRUE(process_wait_output(server.child, "has rejoined the game.", 20.0))
      << server.child.out;
  process_send(server.child, "start\n");
  ASSERT_TRUE(x_events_run_until(
      [] {
        return client_state_get() == CLIENT_GAME_RUNNING_STATE && game.own_player
               && city_list_count(&game.own_player->cities) > 0;
      },
      20000));
  // What arrives with the start, then a quiet moment.
  x_events_run(500);
}

bool RealGameTest::turn_passed()
{
  // Static because a lambda without captures can read it; assigned separately because an
  // initializer would run only on the first call.
  static int old_year;
  old_year = game.year;
  send_turn_done();
  return x_events_run_until([] { return game.year != old_year; }, 30000);
}

void RealGameTest::TearDown()
{
  if (started) {
    process_send(server.child, "quit\n");
    process_finish(server.child);
  }
  unit_focus_set_quiet(nullptr);
  game_id_release_hook_set(nullptr);
  help_dialog_close();
  help_texts_booted = 0;
  ruleset_texts_free();
  MainWindowTest::TearDown();
}
