// The turn's messages routed to the open messages window of the real X
// front end, on a private Xvfb: 100 and 1,000 messages in one turn, each
// through the client core's routing of the text message as the server's
// packet arrives, the window refreshed and scrolled after each; the turn
// ends with the X server having drawn them all. The cost of one message
// must not grow with the messages before it: per message at 1,000 at most
// twice the figure at 100.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <string>

#include "events.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "log.h"
#include "messagewin.h"
#include "options.h"
#include "packets_generic.h"
#include "packhand.h"
#include "qelclient.h"
#include "support.h"
#include "test_world.h"
#include "bench_x.h"
#include "tilespec.h"

namespace {

void BM_MessagesRoutedInOneTurn(benchmark::State &state)
{
  bench_x_main_window_once("1280x1024x24");
  world_reset(40, 30);
  world_players(1);
  game.own_player_index = 0;
  game.own_player = player_by_number(0);
  client_state_set(CLIENT_GAME_RUNNING_STATE);
  // Routed to the messages window only, so that the figure is the
  // window's.
  message_where[E_UNIT_BUILD] = MW_MESSAGES;
  generic_message_packet message = {};
  message.event = E_UNIT_BUILD;
  message.x = 12;
  message.y = 7;
  int count = static_cast<int>(state.range(0));
  meswin_dialog_open();
  for (auto _ : state) {
    meswin_clear();
    for (int i = 0; i < count; i++) {
      safe_snprintf(message.message, sizeof(message.message),
                    "Game: Tarnholm is building Musketeers, turn %d message %d.", 1, i);
      packhand_chat_msg(&message);
    }
    XSync(display, False);
  }
  state.SetItemsProcessed(state.iterations() * count);
  // Seconds per message.
  state.counters["per_message"] =
      benchmark::Counter(static_cast<double>(state.iterations() * count),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  meswin_dialog_destroy(nullptr);
  meswin_clear();
}
BENCHMARK(BM_MessagesRoutedInOneTurn)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
