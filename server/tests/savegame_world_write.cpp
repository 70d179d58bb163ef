// `savegame_world_write PATH [agents] [anarchy]`: the running game of the
// saved-game tests (savegame_world.h, with its defaults and seed) written
// as the save command writes it, for the tests of other programs that need
// the real server to load a game with cities and units; "agents" adds
// player 0's diplomat, spy and caravan, "anarchy" puts player 0 at the end
// of a revolution.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "capability.h"
#include "game.h"
#include "log.h"
#include "registry.h"
#include "ruleset.h"
#include "savegame.h"
#include "savegame_world.h"

int main(int argc, char **argv)
{
  savegame_world_options options;
  for (int i = 2; i < argc; i++) {
    if (strcmp(argv[i], "agents") == 0) {
      options.agents = true;
    } else if (strcmp(argv[i], "anarchy") == 0) {
      options.anarchy = true;
    } else {
      argc = 0;
    }
  }
  if (argc < 2) {
    fprintf(stderr, "usage: %s PATH [agents] [anarchy]\n", argv[0]);
    return 2;
  }
  setenv("MAROVAN_PATH", QEL_DATA_DIR, 1);
  capability_setup();
  game_set_defaults();
  log_setup(nullptr, LOG_FATAL, nullptr);
  rulesets_read_all();
  savegame_world_build(options);
  sectionfile file;
  sectionfile_make_empty(&file);
  savegame_write_game(&file);
  int written = sectionfile_write(&file, argv[1], 0);
  sectionfile_release(&file);
  savegame_world_clear();
  return written ? 0 : 1;
}
