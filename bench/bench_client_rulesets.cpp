// The whole default ruleset arriving at the client: the packets the
// server's own loaders and senders make (recorded once, in a child process
// so that the server's tables stay out of this heap), handed to the client
// core as its socket reader would hand them, with the headless front end
// (no pictures). Reports the handling time of one whole set and the heap
// the client's tables hold afterwards.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "capability.h"
#include "client_feed.h"
#include "clinet.h"
#include "connection.h"
#include "game.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "player.h"
#include "ruleset.h"
#include "support.h"
#include "tech.h"
#include "unittype.h"

namespace {

using bytes = std::vector<unsigned char>;

void log_discard(int, const char *)
{
}

// In the child: load the default rulesets and send them to one player
// whose connection is the pipe's end.
[[noreturn]] void rules_record_into(int sock)
{
  setenv("MAROVAN_PATH", QEL_DATA_DIR, 1);
  game_set_defaults();
  rulesets_read_all();
  connection pc;
  connection_init(&pc, sock);
  pc.used = 1;
  safe_strcpy_array(pc.capability, own_capabilities);
  game.nplayers = 1;
  game.players[0].conn = &pc;
  rulesets_send_all(&game.players[0]);
  _exit(0);
}

const bytes &ruleset_stream()
{
  static const bytes stream = [] {
    log_setup(nullptr, LOG_NORMAL, log_discard);
    capability_setup();
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    pid_t child = fork();
    if (child == 0) {
      close(pair[0]);
      rules_record_into(pair[1]);
    }
    close(pair[1]);
    bytes recorded;
    unsigned char chunk[65536];
    ssize_t got;
    while ((got = read(pair[0], chunk, sizeof(chunk))) > 0) {
      recorded.insert(recorded.end(), chunk, chunk + got);
    }
    close(pair[0]);
    waitpid(child, nullptr, 0);
    return recorded;
  }();
  return stream;
}

void rules_receive(const bytes &stream)
{
  safe_strcpy_array(server_connection.capability, own_capabilities);
  client_receives_bytes(stream.data(), stream.size());
}

// The heap the client's tables take when the first set arrives, measured
// once: the benchmark runs its body several times.
size_t first_set_heap()
{
  static const size_t heap = [] {
    const bytes &stream = ruleset_stream();
    game_set_defaults();
    size_t before = mallinfo2().uordblks;
    rules_receive(stream);
    return mallinfo2().uordblks - before;
  }();
  return heap;
}

void BM_ClientReceivesTheDefaultRuleset(benchmark::State &state)
{
  const bytes &stream = ruleset_stream();
  size_t heap = first_set_heap();
  size_t before = mallinfo2().uordblks;
  for (auto _ : state) {
    rules_receive(stream);
  }
  // Each set replaces the tables of the one before: the heap stays.
  state.counters["heap_growth_over_runs"] =
      static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
  state.counters["stream_bytes"] = static_cast<double>(stream.size());
  state.counters["heap_bytes"] = static_cast<double>(heap);
  state.counters["fixed_table_bytes"] =
      static_cast<double>(sizeof(advances) + sizeof(unit_types) + sizeof(impr_types) +
                          sizeof(tile_types));
  state.counters["techs"] = game.num_tech_types;
  state.counters["units"] = game.num_unit_types;
  state.counters["nations"] = game.nations_loaded;
}
BENCHMARK(BM_ClientReceivesTheDefaultRuleset)->Unit(benchmark::kMicrosecond);

}  // namespace
