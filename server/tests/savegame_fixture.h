// Small saved games written by hand, for the tests that change one key at
// a time: a pregame file with a scenario map, and a running game of one
// player with a city and a unit on a 40 x 25 map, fog on. Keys keep their
// order; a changed key stays where it was, a new one goes last.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct savegame_fixture {
  std::vector<std::pair<std::string, std::string>> entries;  // full key, value text

  // The value text as written: a number, or a string in double quotes.
  savegame_fixture &set(const std::string &key, const std::string &value);
  savegame_fixture &set(const std::string &key, int value);
  savegame_fixture &text(const std::string &key, const std::string &value);
  // Also when the key is there already.
  savegame_fixture &add(const std::string &key, const std::string &value);
  savegame_fixture &drop(const std::string &key);
  // One character of a row's text (column x), as in the file.
  savegame_fixture &row_char(const std::string &key, int x, char c);
  std::string value(const std::string &key) const;

  // Sections in the order of their first key.
  std::string file_text() const;
  // Written as "fixture.sav" in the folder; returns its path.
  std::string write(const std::string &dir) const;
};

// A new temporary folder, removed with everything in it at the end.
struct scratch_dir {
  std::string path;
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir &) = delete;
  scratch_dir &operator=(const scratch_dir &) = delete;
};

constexpr int FIXTURE_XSIZE = 40;
constexpr int FIXTURE_YSIZE = 25;

// A new game's pregame save with a map that came with it (generator 0):
// terrain, start positions, specials and known bits.
savegame_fixture pregame_fixture();
// One human player at (5,5) with the city "Home" (id 101) and a unit of
// type 0 (id 102) inside it.
savegame_fixture running_fixture();
