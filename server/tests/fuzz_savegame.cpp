// Fuzz driver of the saved-game loader: any bytes, plain or gzip, are
// loaded as a saved game on the shipped rulesets, which the process loads
// once. Fatal ends are expected outcomes: the hook throws, and the model is
// released after every input, which LeakSanitizer checks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "game.h"
#include "log.h"
#include "ruleset.h"
#include "savegame.h"
#include "savegame_world.h"

namespace {

struct fuzz_fatal {};

const char *const work_dir = "fuzz_savegame-work";
const std::string input_path = std::string(work_dir) + "/input.sav";

[[noreturn]] void fuzz_fatal_hook()
{
  throw fuzz_fatal();
}

void fuzz_discard_log(int, const char *)
{
}

void rulesets_kept()
{
}

void write_file(const std::string &path, const void *data, size_t size)
{
  FILE *fp = fopen(path.c_str(), "wb");
  if (!fp || (size > 0 && fwrite(data, 1, size, fp) != size)) {
    abort();
  }
  fclose(fp);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  mkdir(work_dir, 0700);
  setenv("MAROVAN_PATH", QEL_DATA_DIR, 1);
  log_setup(nullptr, LOG_VERBOSE, fuzz_discard_log);
  fatal_hook_set(fuzz_fatal_hook);
  game_set_defaults();
  rulesets_read_all();
  savegame_rulesets_load = rulesets_kept;
  savegame_world_clear();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  write_file(input_path, data, size);
  try {
    if (!savegame_load(input_path.c_str())) {
      abort();  // the file is there
    }
  } catch (const fuzz_fatal &) {
  }
  savegame_world_clear();
  return 0;
}
