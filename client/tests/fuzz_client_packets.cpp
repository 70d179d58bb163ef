// Arbitrary bytes from the server, through the client core: the decoders,
// the dispatcher and every handler, with the recording front end. Nothing
// may crash, read out of bounds or leak; a type without a handler is the
// one planned end, caught here.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "capability.h"
#include "climisc.h"
#include "clinet.h"
#include "client_feed.h"
#include "game.h"
#include "gui_recorder.h"
#include "log.h"
#include "options.h"
#include "packets.h"
#include "packhand.h"
#include "qelclient.h"
#include "support.h"
#include "tech.h"

namespace {

struct fuzz_stop {};

void log_discard(int, const char *)
{
}

[[noreturn]] void fatal_throw()
{
  throw fuzz_stop();
}

// The server's capability words, chosen by the input.
const char *const server_capabilities[4] = {
  "+1.11",
  "+1.11 " CAP_NUCLEAR_FALLOUT " " CAP_GAME_RULESET,
  "+1.11 " CAP_DIPLOMAT_INVESTIGATE_FIX " " CAP_PRODUCTION_CHANGE_FIX,
  "+1.11 " CAP_DIPLOMAT_INVESTIGATE_FIX " " CAP_PRODUCTION_CHANGE_FIX " "
  CAP_NUCLEAR_FALLOUT " " CAP_GAME_RULESET,
};

void fuzz_setup()
{
  log_setup(nullptr, LOG_VERBOSE, log_discard);
  fatal_hook_set(fatal_throw);
  capability_setup();
  game_set_defaults();
  message_where_init();
  // Rules as the ruleset packets would leave them.
  game.num_unit_types = 4;
  game.num_tech_types = 10;
  for (int t = 1; t < 10; t++) {
    advances[t].req1 = t - 1;
    advances[t].req2 = A_NONE;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool ready = (fuzz_setup(), true);
  (void)ready;
  if (size < 1) {
    return 0;
  }
  // Through state 1, as a lost connection goes: the model is dropped.
  client_state_set(CLIENT_BOOT_STATE);
  client_state_set(CLIENT_PRE_GAME_STATE);
  // The first byte: the client state to run in and the server's words.
  connection_init(&server_connection, -1);
  safe_strcpy_array(server_connection.capability, server_capabilities[(data[0] >> 3) & 3]);
  client_state_set((data[0] & 7) % 5);
  gui_calls_clear();
  try {
    client_receives_bytes(data + 1, size - 1);
  } catch (const fuzz_stop &) {
  }
  gui_calls_clear();
  return 0;
}
