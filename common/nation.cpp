/*
 * Holds the global nation table and answers lookups by nation number. Every lookup first passes
 * nation_check, which compares the number with game.nations_loaded, so the table must be allocated
 * and that count set beforehand. The log level and what follows a refusal differ: some accessors
 * return a fallback, the others go through nation_check_or_die. Leader queries share one search by
 * exact name.
 */
#include "nation.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "game.h"
#include "log.h"
#include "mem.h"
#include "player.h"

nation *nations;

namespace {

// Whether n names a loaded nation; otherwise logs why not at the level.
bool nation_check(int n, int level, const char *operation)
{
  if (game.nations_loaded == 0) {
    log_message(level, "%s before nations setup", operation);
    return false;
  }
  // Valid numbers run from 0 to the count less one: with 3 nations loaded, 2 passes and 3 is
  // refused.
  if (n < 0 || n >= game.nations_loaded) {
    log_message(level, "Bad nation id %d (count %d) in %s", n, game.nations_loaded, operation);
    return false;
  }
  return true;
}

void nation_check_or_die(int n, const char *operation)
{
  if (!nation_check(n, LOG_FATAL, operation)) {
    fatal_exit();
  }
}

// The index of the leader with the name, or -1.
int nation_leader_index(const nation &entry, const char *name)
{
  // The second bound keeps the scan inside the array even if leader_count is larger; among equal
  // names the first wins.
  for (int i = 0; i < entry.leader_count && i < MAX_NUM_LEADERS; i++) {
    if (strcmp(entry.leader[i], name) == 0) {
      return i;
    }
  }
  return -1;
}

}  // namespace

void nations_allocate(int n)
{
  // Zeroed records have leader_count 0, so releasing a partly filled table frees no stray leader
  // pointers.
  nations = static_cast<nation *>(QEL_CALLOC(n, sizeof(nation)));
}

void nations_release(int n)
{
  if (!nations) {
    return;
  }
  for (int i = 0; i < n; i++) {
    for (int k = 0; k < nations[i].leader_count && k < MAX_NUM_LEADERS; k++) {
      free(nations[i].leader[k]);
    }
  }
  free(nations);
  // Makes a second release return at the null test instead of freeing again.
  nations = nullptr;
}

const char *get_nation_name(int n)
{
  return nation_check(n, LOG_NORMAL, "get_nation_name") ? nations[n].name : "";
}

const char *get_nation_name_plural(int n)
{
  return nation_check(n, LOG_NORMAL, "get_nation_name_plural") ? nations[n].name_plural : "";
}

int get_nation_leader_sex(int n, const char *name)
{
  if (!nation_check(n, LOG_NORMAL, "get_nation_leader_sex")) {
    return 0;
  }
  int leader = nation_leader_index(nations[n], name);
  // A name not in the list counts as 1, whereas a bad nation number gave 0 above.
  return leader < 0 ? 1 : nations[n].leader_sex[leader];
}

int check_nation_leader_name(int n, const char *name)
{
  if (!nation_check(n, LOG_NORMAL, "check_nation_leader_name")) {
    return 1;
  }
  return nation_leader_index(nations[n], name) >= 0 ? 1 : 0;
}

char **get_nation_leader_names(int n, int *count)
{
  nation_check_or_die(n, "get_nation_leader_names");
  *count = nations[n].leader_count;
  // This is the table's own array, not a copy: it must not be freed or used after nations_release.
  return nations[n].leader;
}

nation *get_nation_by_idx(int n)
{
  nation_check_or_die(n, "get_nation_by_idx");
  return &nations[n];
}

nation *get_nation_by_plr(const player *plr)
{
  assert(plr);
  nation_check_or_die(plr->race, "get_nation_by_plr");
  return &nations[plr->race];
}

int get_nation_city_style(int n)
{
  nation_check_or_die(n, "get_nation_city_style");
  return nations[n].city_style;
}
