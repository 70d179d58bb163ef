// The saved-game tests build their games on the shipped rulesets, loaded
// once for the process from the real data path; a running game's load
// then keeps those tables instead of reading them again.
#include <gtest/gtest.h>

#include <cstdlib>

#include "capability.h"
#include "game.h"
#include "log.h"
#include "ruleset.h"
#include "savegame.h"

namespace {

void rulesets_kept()
{
}

}  // namespace

int main(int argc, char **argv)
{
  setenv("MAROVAN_PATH", QEL_DATA_DIR, 1);
  testing::InitGoogleTest(&argc, argv);
  capability_setup();
  game_set_defaults();
  log_setup(nullptr, LOG_FATAL, nullptr);
  rulesets_read_all();
  log_reset();
  savegame_rulesets_load = rulesets_kept;
  return RUN_ALL_TESTS();
}
