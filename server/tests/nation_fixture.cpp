/*
 * Turns short lists of nation definitions into the global nation table and the matching counts in
 * game. The two list makers touch no global state; nations_fixture_set copies a list into the
 * table and nations_fixture_clear releases it. Setting clears first, so a test may set several
 * tables in turn.
 */
#include "nation_fixture.h"

#include "game.h"
#include "mem.h"
#include "nation.h"
#include "support.h"

std::vector<nation_def> nations_default()
{
  return {
    {"Aurian", "Aurians", {{"Ada", 0}, {"Abel", 1}}, 1},
    {"Borean", "Boreans", {{"Bo", 1}, {"Bea", 0}}, 0},
    {"Cyran", "Cyrans", {{"Cy", 1}}, 2},
    {"Dorian", "Dorians", {{"Dara", 0}, {"Dov", 1}}, 1},
  };
}

std::vector<nation_def> nations_numbered(int n)
{
  std::vector<nation_def> defs;
  for (int i = 0; i < n; i++) {
    std::string number = std::to_string(i);
    defs.push_back({"Nation" + number, "Nations" + number, {{"Leader" + number, 1}}, 0});
  }
  return defs;
}

void nations_fixture_set(const std::vector<nation_def> &playable)
{
  nations_fixture_clear();
  std::vector<nation_def> all = playable;
  // Last, so the playable nations keep their list indexes: four of them give 5 loaded and 4
  // playable.
  all.push_back({"Barbarian", "Barbarians", {{"Attila", 1}}, 0});
  int count = static_cast<int>(all.size());
  nations_allocate(count);
  for (int n = 0; n < count; n++) {
    nation &entry = nations[n];
    safe_strcpy_array(entry.name, all[n].name.c_str());
    safe_strcpy_array(entry.name_plural, all[n].plural.c_str());
    entry.leader_count = static_cast<int>(all[n].leaders.size());
    for (int k = 0; k < entry.leader_count; k++) {
      // The table needs its own copy, as the strings in all end with this function.
      entry.leader[k] = QEL_STRDUP(all[n].leaders[k].name.c_str());
      entry.leader_sex[k] = all[n].leaders[k].is_male;
    }
    entry.city_style = all[n].city_style;
  }
  game.nations_loaded = count;
  game.nations_playable = count - 1;
  game.city_style_count = 3;
}

void nations_fixture_clear()
{
  // Needs the old count, so it comes before the zeroing.
  nations_release(game.nations_loaded);
  game.nations_loaded = 0;
  game.nations_playable = 0;
  game.city_style_count = 0;
}
