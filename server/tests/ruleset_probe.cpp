// Loads the rulesets as the server does, for the tests to run as a child
// and check the real exit status and log lines:
//   ruleset_probe [LEVEL] [KIND=SET ...]
// LEVEL is the log level (default 1); each KIND=SET replaces the set name
// of one kind, all=SET those of all eight. Log lines go to standard error; "loaded" to standard output
// when every loader has run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game.h"
#include "log.h"
#include "ruleset.h"
#include "support.h"

namespace {

bool set_name_assign(const std::string &arg)
{
  size_t eq = arg.find('=');
  if (eq == std::string::npos) {
    return false;
  }
  std::string kind = arg.substr(0, eq);
  const char *value = arg.c_str() + eq + 1;
  bool found = false;
  struct {
    const char *kind;
    char *field;
  } const kinds[] = {
    {"techs", game.ruleset.techs},     {"units", game.ruleset.units},
    {"buildings", game.ruleset.buildings}, {"terrain", game.ruleset.terrain},
    {"governments", game.ruleset.governments}, {"nations", game.ruleset.nations},
    {"cities", game.ruleset.cities},   {"game", game.ruleset.game},
  };
  for (const auto &k : kinds) {
    if (kind == k.kind || kind == "all") {
      safe_strlcpy(k.field, value, 32);
      found = true;
    }
  }
  return found;
}

}  // namespace

int main(int argc, char **argv)
{
  int level = LOG_NORMAL;
  int first = 1;
  if (argc > 1 && argv[1][0] >= '0' && argv[1][0] <= '9') {
    level = atoi(argv[1]);
    first = 2;
  }
  log_setup(nullptr, level, nullptr);
  game_set_defaults();
  for (int i = first; i < argc; i++) {
    if (!set_name_assign(argv[i])) {
      fprintf(stderr, "bad argument %s\n", argv[i]);
      return 2;
    }
  }
  rulesets_read_all();
  puts("loaded");
  return 0;
}
