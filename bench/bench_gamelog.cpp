// The game log during the turns of a large running game: a 200 x 100
// generated map, 30 computer players with 50 cities and 200 units each, fog
// of war on, the shipped rulesets. The turns run with the game log off and
// at threshold 40 on games made alike; each reports its time per turn and
// the events written, and a last benchmark times one event written alone,
// as events outside the turn's end are.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gamelog.h"
#include "large_game.h"
#include "sernet.h"
#include "srv_turn.h"
#include "test_process.h"
#include "test_socket.h"

namespace {

using namespace large_game;

constexpr int TURNS = 10;

// Whole turns of the game with the log at the threshold (0: no file).
void BM_TurnWithGameLog(benchmark::State &state)
{
  int threshold = static_cast<int>(state.range(0));
  std::string file = temp_dir_make() + "/game.log";
  // The input phase still looks at the console and the listening socket.
  connection_slots_reset();
  server_port = loopback_free_port();
  listen_socket_open();
  bench_game_make();
  gamelog_setup(threshold > 0 ? file.c_str() : nullptr);
  gamelog_set_threshold(threshold);
  for (auto _ : state) {
    turn_play();
  }
  connection_slots_close_all();
  size_t events = 0;
  for (char c : file_read_all(file)) {
    events += c == '\n';
  }
  gamelog_setup(nullptr);
  unlink(file.c_str());
  state.counters["cities"] = static_cast<double>(PLAYERS * CITIES_PER_PLAYER);
  state.counters["events_per_turn"] = static_cast<double>(events) / state.iterations();
  state.counters["events_per_second"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TurnWithGameLog)
    ->ArgName("threshold")
    ->Arg(0)
    ->Arg(40)
    ->Iterations(TURNS)
    ->Unit(benchmark::kMillisecond);

void event_write(int n)
{
  gamelog_write(21, "%s build %s in %s (%i,%i)", "Arvessians", "Axe Warriors", "Edrith Vael 12",
                n % 200, n % 100);
}

// One event written alone, as those outside the turn's end are: the file
// is opened, appended to and closed.
void BM_GameLogEvent(benchmark::State &state)
{
  std::string file = temp_dir_make() + "/game.log";
  gamelog_setup(file.c_str());
  gamelog_set_threshold(40);
  int n = 0;
  for (auto _ : state) {
    event_write(n++);
  }
  gamelog_setup(nullptr);
  unlink(file.c_str());
  state.counters["events_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameLogEvent)->Unit(benchmark::kMicrosecond);

// A turn's end of events, held and written at once as the turn writes them.
void BM_GameLogHeldEvents(benchmark::State &state)
{
  int count = static_cast<int>(state.range(0));
  std::string file = temp_dir_make() + "/game.log";
  gamelog_setup(file.c_str());
  gamelog_set_threshold(40);
  for (auto _ : state) {
    gamelog_hold();
    for (int n = 0; n < count; n++) {
      event_write(n);
    }
    gamelog_release();
  }
  gamelog_setup(nullptr);
  unlink(file.c_str());
  state.counters["events_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameLogHeldEvents)->ArgName("events")->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
