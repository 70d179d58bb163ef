// The whole default ruleset arriving at the client: the packets the
// server's own loaders and senders make (ruleset_stream.h), handed to the
// client core as its socket reader would hand them, with the headless
// front end (no pictures). Reports the handling time of one whole set and the heap
// the client's tables hold afterwards.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>
#include <vector>

#include "capability.h"
#include "client_feed.h"
#include "clinet.h"
#include "connection.h"
#include "game.h"
#include "improvement.h"
#include "map.h"
#include "player.h"
#include "ruleset_stream.h"
#include "support.h"
#include "tech.h"
#include "unittype.h"

namespace {

using bytes = std::vector<unsigned char>;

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
