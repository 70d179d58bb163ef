// Saving a running game and loading it again, in-process and through the
// real qelserver: the loaded model is the saved one, and a second save of
// it is the same file byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "capability.h"
#include "join_client.h"
#include "packets_request.h"
#include "srv_turn.h"
#include "test_socket.h"

#include "game.h"
#include "rand.h"
#include "registry.h"
#include "savegame.h"
#include "savegame_fixture.h"
#include "savegame_world.h"
#include "server_process.h"
#include "srv_main.h"
#include "test_log_capture.h"
#include "test_process.h"

namespace {

// The first line where two dumps differ, with its neighbours, so that a
// failure shows what changed rather than two huge texts.
std::string first_difference(const std::string &a, const std::string &b)
{
  size_t line_start = 0;
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) {
    if (a[i] == '\n') {
      line_start = i + 1;
    }
    i++;
  }
  if (i == a.size() && i == b.size()) {
    return "";
  }
  return "saved:  " + a.substr(line_start, 300) + "\nloaded: " + b.substr(line_start, 300);
}

std::vector<uint32_t> draws(int count)
{
  std::vector<uint32_t> numbers;
  for (int i = 0; i < count; i++) {
    numbers.push_back(rand_next(1000000));
  }
  return numbers;
}

// The world written as the save command writes it.
void world_save(const std::string &path, int level)
{
  sectionfile file;
  sectionfile_make_empty(&file);
  savegame_write_game(&file);
  ASSERT_TRUE(sectionfile_write(&file, path.c_str(), level));
  sectionfile_release(&file);
}

std::string gunzip(const std::string &path)
{
  process_result result = process_run({"/bin/sh", "-c", "gzip -dc '" + path + "'"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  return result.out;
}

// A wonder whose city is gone reloads as built once and standing nowhere.
void wonders_gone_marked()
{
  for (int &id : game.wonder_city_ids) {
    if (id != 0 && !city_lookup_id(id)) {
      id = -1;
    }
  }
}

class SavegameRoundTrip : public LogCaptureTest {
protected:
  void SetUp() override
  {
    LogCaptureTest::SetUp();
    dir = scratch.path;
  }
  void TearDown() override
  {
    savegame_world_clear();
    LogCaptureTest::TearDown();
  }

  // Saved, cleared and loaded in-process: the same model and the same
  // random sequence, nothing left unread, and the same file once more.
  void round_trip(const savegame_world_options &options, int level)
  {
    savegame_world_build(options);
    std::string first = dir + "/first.sav";
    world_save(first, level);
    wonders_gone_marked();
    std::string before = savegame_model_dump();
    rand_state_record rstate = rand_get_state();
    std::vector<uint32_t> expected = draws(20);
    rand_set_state(rstate);

    savegame_world_clear();
    captured.clear();
    ASSERT_TRUE(savegame_load(first.c_str()));
    EXPECT_EQ(captured, std::vector<std::string>{});
    std::string after = savegame_model_dump();
    EXPECT_EQ(first_difference(before, after), "");

    std::string second = dir + "/second.sav";
    world_save(second, 0);
    std::string first_text = level > 0 ? gunzip(first) : file_read_all(first);
    EXPECT_TRUE(first_text == file_read_all(second)) << "the second save differs";
    EXPECT_EQ(draws(20), expected);

    EXPECT_TRUE(server_resave(first) == first_text) << "the real server's save differs";
  }

  // The real server loads the file and saves it in its pregame.
  std::string server_resave(const std::string &file)
  {
    std::string again = dir + "/again";
    running_server s = server_start({"--file", file});
    process_send(s.child, "save " + again + "\n");
    EXPECT_TRUE(wait_line(s, "Game saved as " + again + ".gz"));
    process_send(s.child, "quit\n");
    process_result result = process_finish(s.child);
    EXPECT_EQ(result.exit_status, 0) << result.out;
    return gunzip(again + ".gz");
  }

  scratch_dir scratch;
  std::string dir;
};

TEST_F(SavegameRoundTrip, RunningGameWithFog)
{
  round_trip(savegame_world_options{}, 0);
}

TEST_F(SavegameRoundTrip, RunningGameWithoutFogFromGzip)
{
  savegame_world_options options;
  options.fog = false;
  round_trip(options, 6);
}

TEST_F(SavegameRoundTrip, MoreThanSixteenPlayers)
{
  savegame_world_options options;
  options.players = 20;
  options.xsize = 60;
  options.ysize = 40;
  options.cities_per_player = 2;
  options.units_per_player = 3;
  round_trip(options, 0);
}

// Loading cancels a computer player's pacts: the game goes on at war.
TEST_F(SavegameRoundTrip, LoadingEndsTheComputerPlayersPacts)
{
  savegame_world_options options;
  savegame_world_build(options);
  int computer = options.players - 2;
  game.players[0].diplstates[computer].type = DS_ALLIANCE;
  game.players[computer].diplstates[0].type = DS_ALLIANCE;
  std::string file = dir + "/pact.sav";
  world_save(file, 0);
  savegame_world_clear();
  ASSERT_TRUE(savegame_load(file.c_str()));
  EXPECT_EQ(game.players[0].diplstates[computer].type, DS_WAR);
  EXPECT_EQ(game.players[computer].diplstates[0].type, DS_WAR);
  EXPECT_EQ(game.players[0].diplstates[1].type, DS_ALLIANCE);
}

bool is_gzip(const std::string &path)
{
  std::string bytes = file_read_all(path);
  return bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

bool file_exists(const std::string &path)
{
  return access(path.c_str(), F_OK) == 0;
}

void quit(running_server &s)
{
  process_send(s.child, "quit\n");
  process_result result = process_finish(s.child);
  EXPECT_EQ(result.exit_status, 0) << result.out;
}

TEST(SavegameFrame, SaveCommandNamesCompressesAndLoadsAgain)
{
  scratch_dir scratch;
  const std::string &dir = scratch.path;
  running_server s = server_start_in(dir, "");
  process_send(s.child, "save first\n");
  ASSERT_TRUE(wait_line(s, "Game saved as first.gz"));
  process_send(s.child, "save second.gz\n");
  ASSERT_TRUE(wait_line(s, "Game saved as second.gz"));
  process_send(s.child, "save no-such-folder/third\n");
  EXPECT_TRUE(wait_line(s, "Failed saving game as no-such-folder/third.gz"));
  quit(s);

  EXPECT_TRUE(is_gzip(dir + "/first.gz"));
  EXPECT_TRUE(file_exists(dir + "/second.gz"));
  EXPECT_FALSE(file_exists(dir + "/second.gz.gz"));
  std::string text = gunzip(dir + "/first.gz");
  EXPECT_EQ(text.rfind("\n[game]\nversion=11104\n", 0), 0u);
  // A new game's pregame save holds its settings only.
  EXPECT_NE(text.find("options=\"1.7 startoptions spacerace2 rulesets diplchance_percent\"\n"),
            std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 12), "generator=1\n");

  running_server again = server_start({"-f", dir + "/first.gz"});
  quit(again);
}

class SavegameServerGame : public testing::Test {
protected:
  void SetUp() override { capability_setup(); }
};

TEST_F(SavegameServerGame, NationSelectionRefusesAndARunningGameSavesWhole)
{
  scratch_dir scratch;
  const std::string &dir = scratch.path;
  running_server s = server_start_in(dir, "");
  test_client ann = client_connect(s.port);
  client_join(ann, "Ann");
  ASSERT_EQ(client_join_reply(ann).accepted, 1);
  process_send(s.child, "start\n");
  ASSERT_TRUE(wait_line(s, "Starting game."));
  ASSERT_FALSE(client_packets_until(ann, "<type 8: 0 0 0>", 10000).empty());
  process_send(s.child, "save early\n");
  EXPECT_TRUE(wait_line(s, "The game cannot be saved before it is started."));

  alloc_nation_packet choice = {0, "Edrith Vael", 1, 0};
  write_packet_alloc_nation(ann.pc, &choice);
  ASSERT_FALSE(client_packets_until(ann, "<type 38: 4>", 10000).empty());
  process_send(s.child, "save running\n");
  ASSERT_TRUE(wait_line(s, "Game saved as running.gz"));
  quit(s);
  client_close(ann);
  EXPECT_FALSE(file_exists(dir + "/early.gz"));

  std::string text = gunzip(dir + "/running.gz");
  EXPECT_EQ(text.rfind("\n[game]\nversion=11104\nserver_state=2\n", 0), 0u);
  EXPECT_NE(text.find("\n[savefile]\noptions=\"1.7 startoptions unirandom spacerace2 rulesets "
                      "diplchance_percent\"\n"),
            std::string::npos);
  std::regex table_row("^table[0-7]=\"( {0,8}[0-9A-F]{1,8}){7}\"$");
  int rows = 0;
  std::regex wonders("^destroyed_wonders=\"[01]{68}\"$");
  int wonder_lines = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    rows += std::regex_match(line, table_row) && line.size() == 7 + 2 + 7 * 8 + 6;
    wonder_lines += std::regex_match(line, wonders);
  }
  EXPECT_EQ(rows, 8);
  EXPECT_EQ(wonder_lines, 1);
  EXPECT_NE(text.find("\n[player0]\nname=\"Edrith Vael\"\n"), std::string::npos);
}

// The loaded game goes on where it stopped; the turn's autosave carries the
// year in its name.
TEST(SavegameFrame, LoadedGameRunsAndSavesItself)
{
  scratch_dir scratch;
  const std::string &dir = scratch.path;
  savegame_world_build(savegame_world_options{});
  // Without the space race the calendar steps 50 years here.
  game.spacerace = 0;
  game.year = -3050;
  game.end_year = -3025;
  game.save_nturns = 1;
  world_save(dir + "/world.sav", 0);
  savegame_world_clear();

  running_server s = server_start_in(dir, "-f world.sav");
  process_send(s.child, "start\n");
  EXPECT_TRUE(wait_line(s, "Game saved as qelgame-3000.sav.gz"));
  quit(s);
  EXPECT_TRUE(is_gzip(dir + "/qelgame-3000.sav.gz"));
  EXPECT_NE(gunzip(dir + "/qelgame-3000.sav.gz").find("\nyear=-3000\n"), std::string::npos);
}

TEST(SavegameFrame, AutosaveNamesPlainAndCompressed)
{
  scratch_dir scratch;
  const std::string &dir = scratch.path;
  char here[4096];
  ASSERT_TRUE(getcwd(here, sizeof(here)));
  ASSERT_EQ(chdir(dir.c_str()), 0);
  savegame_world_build(savegame_world_options{});
  game.year = -3000;
  testing::internal::CaptureStdout();
  game.compress = 0;
  game_autosave();
  game.compress = 6;
  game_autosave();
  std::string shown = testing::internal::GetCapturedStdout();
  savegame_world_clear();
  ASSERT_EQ(chdir(here), 0);
  EXPECT_EQ(shown, "Game saved as qelgame-3000.sav\nGame saved as qelgame-3000.sav.gz\n");
  EXPECT_EQ(file_read_all(dir + "/qelgame-3000.sav").rfind("\n[game]\nversion=11104\n", 0), 0u);
  EXPECT_TRUE(is_gzip(dir + "/qelgame-3000.sav.gz"));
}

// The console's lines are too short for such a name; the name buffer of
// the save is the limit, and a name is never cut to fit it.
TEST(SavegameFrame, NameTooLongIsRefused)
{
  scratch_dir scratch;
  const std::string &dir = scratch.path;
  savegame_world_build(savegame_world_options{});
  std::string name = dir + "/" + std::string(600, 'n');
  testing::internal::CaptureStdout();
  game_save_to_file(name.c_str());
  std::string shown = testing::internal::GetCapturedStdout();
  savegame_world_clear();
  // The console's own line length shortens what it shows.
  EXPECT_EQ(shown.rfind("Failed saving game as " + dir + "/nnn", 0), 0u) << shown;
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// A save that dies while it writes (here: past the file size limit) leaves
// the older file of the name as it was.
TEST(SavegameFrame, SaveKilledWhileWritingKeepsTheOlderFile)
{
  scratch_dir scratch;
  const std::string &dir = scratch.path;
  savegame_world_build(savegame_world_options{});
  world_save(dir + "/world.sav", 0);
  savegame_world_clear();
  file_write_all(dir + "/kept.gz", "the older save");

  running_server s = server_start_in(dir, "-f world.sav", "ulimit -f 4; ");
  process_send(s.child, "save kept\n");
  process_result result = process_finish(s.child);
  EXPECT_EQ(result.signal, SIGXFSZ) << result.out;
  EXPECT_EQ(file_read_all(dir + "/kept.gz"), "the older save");
}

}  // namespace
