/*
 * Builds savegame text for tests from an ordered list of "section.key" entries, and owns the
 * scratch folders it is written to. A test starts from pregame_fixture() or running_fixture(),
 * alters single entries through the chainable setters, and turns the result into a file with
 * write(). Values are kept exactly as they will stand in the file, strings with their quotes, and
 * are grouped into sections only when the text is made. Counts and ids that refer to other entries
 * are plain values, so a test that adds a unit or city must keep them in step itself.
 */
#include "savegame_fixture.h"

#include <filesystem>
#include <stdexcept>

#include "test_process.h"

namespace {

// Nothing is escaped, so the text must not contain a quote itself.
std::string quoted(const std::string &text)
{
  return "\"" + text + "\"";
}

std::string rows_of(char c, int length)
{
  return std::string(length, c);
}

// Grassland with an ocean column at the east edge and hills on row 3.
std::string terrain_row(int y)
{
  std::string row = rows_of(y == 3 ? 'h' : 'g', FIXTURE_XSIZE);
  row[FIXTURE_XSIZE - 1] = ' ';
  return row;
}

// One entry per map row, with the row number in three digits: prefix "map.l" and row 3 give the
// key "map.l003".
void rows_add(savegame_fixture &f, const std::string &prefix, char c)
{
  for (int y = 0; y < FIXTURE_YSIZE; y++) {
    char number[8];
    snprintf(number, sizeof(number), "%03d", y);
    f.text(prefix + number, rows_of(c, FIXTURE_XSIZE));
  }
}

// The entries go through set(), so a caller that sets one of these keys afterwards replaces the
// value instead of adding a second line.
void settings_add(savegame_fixture &f, int server_state, const std::string &options)
{
  f.set("game.version", 11104)
      .set("game.server_state", server_state)
      .text("game.metastring", "(default)")
      .text("game.metaserver", "localhost")
      .text("savefile.options", options);
  const std::pair<const char *, int> numbers[] = {
    {"game.gold", 50},        {"game.tech", 3},          {"game.skill_level", 3},
    {"game.timeout", 0},      {"game.end_year", 2000},   {"game.year", -3000},
    {"game.techlevel", 10},   {"game.min_players", 1},   {"game.max_players", 1},
    {"game.nplayers", 1},     {"game.globalwarming", 0}, {"game.warminglevel", 8},
    {"game.unhappysize", 4},  {"game.cityfactor", 14},   {"game.diplcost", 0},
    {"game.fogofwar", 1},     {"game.freecost", 0},      {"game.conquercost", 0},
    {"game.foodbox", 10},     {"game.techpenalty", 100}, {"game.razechance", 20},
    {"game.save_nturns", 10}, {"game.diplchance", 80},
  };
  for (const auto &[key, value] : numbers) {
    f.set(key, value);
  }
  f.set("map.width", FIXTURE_XSIZE).set("map.height", FIXTURE_YSIZE);
  const std::pair<const char *, int> start[] = {
    {"game.settlers", 2},   {"game.explorer", 1},   {"map.seed", 1},
    {"map.landpercent", 30}, {"map.riches", 250},   {"map.swampsize", 5},
    {"map.deserts", 5},      {"map.riverlength", 50}, {"map.mountains", 30},
    {"map.forestsize", 20},  {"map.huts", 50},      {"map.generator", 1},
  };
  for (const auto &[key, value] : start) {
    f.set(key, value);
  }
}

void map_add(savegame_fixture &f)
{
  // The start position (5,5) is also the square where running_fixture() puts Ann's city and unit;
  // terrain_row() makes it grassland.
  f.set("map.is_earth", 0).set("map.r0sx", 5).set("map.r0sy", 5);
  for (int y = 0; y < FIXTURE_YSIZE; y++) {
    char number[8];
    snprintf(number, sizeof(number), "%03d", y);
    f.text(std::string("map.t") + number, terrain_row(y));
  }
  for (const char *rows : {"map.l", "map.u", "map.n", "map.f"}) {
    rows_add(f, rows, '0');
  }
  rows_add(f, "map.a", '1');
  for (const char *rows : {"map.b", "map.c", "map.d"}) {
    rows_add(f, rows, '0');
  }
}

}  // namespace

// An existing entry keeps its place in the file and only its value changes; a new key goes to the
// end. The value is stored raw, so use text() for strings.
savegame_fixture &savegame_fixture::set(const std::string &key, const std::string &value)
{
  for (auto &entry : entries) {
    if (entry.first == key) {
      entry.second = value;
      return *this;
    }
  }
  return add(key, value);
}

savegame_fixture &savegame_fixture::set(const std::string &key, int value)
{
  return set(key, std::to_string(value));
}

savegame_fixture &savegame_fixture::text(const std::string &key, const std::string &value)
{
  return set(key, quoted(value));
}

// Does not look for the key, so it can make a duplicate line on purpose; set(), value() and drop()
// then act on the first one only.
savegame_fixture &savegame_fixture::add(const std::string &key, const std::string &value)
{
  entries.emplace_back(key, value);
  return *this;
}

savegame_fixture &savegame_fixture::drop(const std::string &key)
{
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->first == key) {
      entries.erase(it);
      return *this;
    }
  }
  // A key that is not there is an error, so a misspelt key cannot leave the fixture silently
  // unchanged.
  throw std::runtime_error("no key " + key);
}

// Changes one square of a row stored by text(). x counts from 0, so x = 5 is the character at
// index 6 of the stored value. It must be below the row's length, as the closing quote comes right
// after the last square.
savegame_fixture &savegame_fixture::row_char(const std::string &key, int x, char c)
{
  std::string row = value(key);
  row.at(1 + x) = c;  // after the opening quote
  return set(key, row);
}

std::string savegame_fixture::value(const std::string &key) const
{
  for (const auto &entry : entries) {
    if (entry.first == key) {
      return entry.second;
    }
  }
  throw std::runtime_error("no key " + key);
}

// Sections appear in the order of their first entry, and keys keep their order within each.
// Entries of one section need not be added together: game.randseed comes after the map settings in
// running_fixture() but is still written under [game]. The split is at the first dot, so
// "player0.u0.x" becomes "u0.x" under [player0].
std::string savegame_fixture::file_text() const
{
  std::vector<std::string> sections;
  for (const auto &entry : entries) {
    std::string section = entry.first.substr(0, entry.first.find('.'));
    bool known = false;
    for (const std::string &s : sections) {
      known = known || s == section;
    }
    if (!known) {
      sections.push_back(section);
    }
  }
  std::string text;
  for (const std::string &section : sections) {
    text += "\n[" + section + "]\n";
    for (const auto &entry : entries) {
      size_t dot = entry.first.find('.');
      // For a key without a dot, find() gives npos and the size test fails, so such an entry is
      // left out of the text.
      if (entry.first.compare(0, dot, section) == 0 && dot == section.size()) {
        text += entry.first.substr(dot + 1) + "=" + entry.second + "\n";
      }
    }
  }
  return text;
}

// The file name is fixed, so two fixtures that must exist at once need separate folders.
std::string savegame_fixture::write(const std::string &dir) const
{
  std::string path = dir + "/fixture.sav";
  file_write_all(path, file_text());
  return path;
}

scratch_dir::scratch_dir() : path(temp_dir_make())
{
}

scratch_dir::~scratch_dir()
{
  std::filesystem::remove_all(path);
}

savegame_fixture pregame_fixture()
{
  savegame_fixture f;
  settings_add(f, 0, "1.7 startoptions spacerace2 rulesets diplchance_percent startpos specials");
  // Must follow settings_add(), which sets the generator to 1.
  f.set("map.generator", 0);
  map_add(f);
  return f;
}

savegame_fixture running_fixture()
{
  savegame_fixture f;
  settings_add(f, 2, "1.7 startoptions unirandom spacerace2 rulesets diplchance_percent");
  f.set("game.randseed", 5)
      .set("random.index_J", 0)
      .set("random.index_K", 31)
      .set("random.index_X", 55);
  // Eight rows of seven words make 56 entries, numbered 0 to 55, and the three indices above stay
  // within them. The row number ends the last word, so no two rows are alike.
  for (int row = 0; row < 8; row++) {
    f.text("random.table" + std::to_string(row),
           "       1        2        3        4        5        6 ABCDEF" + std::to_string(row));
  }
  f.text("game.destroyed_wonders", rows_of('0', 68));
  map_add(f);
  // The three rates add up to 100 (30 + 60 + 10). nunits and ncities have to match the u0 and c0
  // groups below.
  const std::pair<const char *, int> player[] = {
    {"race", 0},       {"government", 1}, {"embassy", 0},   {"is_alive", 1},
    {"ai.control", 0}, {"ai.tech_goal", 0}, {"gold", 50},   {"tax", 30},
    {"science", 60},   {"luxury", 10},    {"futuretech", 0}, {"researched", 0},
    {"researchpoints", 1}, {"researching", 0}, {"capital", 0}, {"spaceship.state", 0},
    {"nunits", 1},     {"ncities", 1},
  };
  f.text("player0.name", "Ann");
  for (const auto &[key, value] : player) {
    f.set(std::string("player0.") + key, value);
  }
  f.text("player0.invs", "1");
  // The home city 101 is the id of the city below, and the unit stands on its square.
  const std::pair<const char *, int> unit[] = {
    {"id", 102}, {"x", 5}, {"y", 5}, {"veteran", 0}, {"hp", 10}, {"homecity", 101},
    {"type", 0}, {"activity", 0}, {"activity_count", 0}, {"moves", 3}, {"fuel", 0},
    {"goto_x", 0}, {"goto_y", 0}, {"ai", 0},
  };
  for (const auto &[key, value] : unit) {
    f.set(std::string("player0.u0.") + key, value);
  }
  const std::pair<const char *, int> city[] = {
    {"id", 101}, {"x", 5}, {"y", 5}, {"size", 1}, {"steal", 0}, {"nelvis", 0},
    {"nscientist", 0}, {"ntaxman", 0}, {"traderoute0", 0}, {"traderoute1", 0},
    {"traderoute2", 0}, {"traderoute3", 0}, {"food_stock", 0}, {"shield_stock", 0},
    {"anarchy", 0}, {"was_happy", 0}, {"did_buy", 0}, {"airlift", 0},
    {"is_building_unit", 0}, {"currently_building", 37},
  };
  for (const auto &[key, value] : city) {
    f.set(std::string("player0.c0.") + key, value);
  }
  // The workers string is five rows of five: 20002, 00000, 00110, 00000, 20002. The two 1s are the
  // city's own square in the middle and the one after it, which is what a city of size 1 works.
  f.text("player0.c0.name", "Home")
      .text("player0.c0.workers", "2000200000001100000020002")
      .text("player0.c0.improvements", rows_of('0', 68));
  // These rows are g throughout, unlike map.t, which has hills on row 3 and ocean at the east
  // edge.
  rows_add(f, "player0.map_t", 'g');
  for (const char *rows : {"map_l", "map_u", "map_n", "map_ua", "map_uc"}) {
    rows_add(f, std::string("player0.") + rows, '0');
  }
  rows_add(f, "player0.map_ub", '6');
  rows_add(f, "player0.map_ud", 'f');
  f.set("player0.total_ncities", 0);
  return f;
}
