// Saving a running game and loading it again, in-process and through the
// real qelserver: the loaded model is the saved one, and a second save of
// it is the same file byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game.h"
#include "rand.h"
#include "registry.h"
#include "savegame.h"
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
    dir = temp_dir_make();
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
    if (getenv("SAVEGAME_KEEP")) {
      first = getenv("SAVEGAME_KEEP");
    }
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

}  // namespace
