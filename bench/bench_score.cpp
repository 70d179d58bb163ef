// The scores of every player at a turn's end in the large game (200 x 100,
// 30 players with 50 cities and 200 units each, fog of war): the score
// records with the claim map, alone and with the score log written.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>

#include "large_game.h"
#include "score.h"
#include "scorelog.h"
#include "test_process.h"

namespace {

using namespace large_game;

// Every player in slot order, as the turn's end scores them.
void BM_PlayerScoreFill(benchmark::State &state)
{
  bench_game_make();
  for (auto _ : state) {
    players_score_fill_all();
  }
  state.counters["players"] = game.nplayers;
}
BENCHMARK(BM_PlayerScoreFill)->Unit(benchmark::kMillisecond);

// The turn end's whole scores step with the log on: one year of lines
// appended each time.
void BM_ScoreLogTurn(benchmark::State &state)
{
  bench_game_make();
  std::string dir = temp_dir_make();
  char cwd[4096];
  if (!getcwd(cwd, sizeof(cwd)) || chdir(dir.c_str()) != 0) {
    state.SkipWithError("no folder for the score log");
    return;
  }
  scorelog_state_reset();
  game.scorelog = 1;
  for (auto _ : state) {
    scorelog_turn_write();
    game.year++;
  }
  scorelog_state_reset();
  unlink(scorelog_file_name);
  if (chdir(cwd) != 0) {
    state.SkipWithError("cannot go back");
  }
}
BENCHMARK(BM_ScoreLogTurn)->Unit(benchmark::kMillisecond);

}  // namespace
