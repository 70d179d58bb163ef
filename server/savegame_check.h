// What the three parts of a saved game share: the file's version and
// options words, the checks of the values read, and the map rows of text.
// A saved game comes from anywhere: every value that indexes a table or the
// map, sizes something or counts something is checked as it is read, and a
// bad one ends the load with a message naming the key and the value.
#pragma once

#include <cstdint>

#include "log.h"
#include "map.h"
#include "registry.h"

// The version stored in the file, 0 when absent.
int savegame_version(sectionfile *sf);
// The options words: required above version 10604, read when present at
// 10604, none (" ") below.
const char *savegame_options(sectionfile *sf);
bool savegame_has_option(sectionfile *sf, const char *word);

// The key of a player's field, or of a field of one of its units ('u'),
// cities ('c') or remembered cities ("dc"): "player3.c12.size". Built
// without formatting, since a big game has hundreds of thousands of them;
// the text is valid until the next call.
class savegame_key {
public:
  explicit savegame_key(int player_no);
  savegame_key(int player_no, const char *record, int index);
  const char *operator()(const char *field);
  // The field name followed by a number: "traderoute2".
  const char *operator()(const char *field, int number);
  // The record alone: "player3.c12".
  const char *record();

private:
  char text_[96];
  size_t prefix_;
};

// A value outside low..high ends the load.
void savegame_value_check(sectionfile *sf, const char *key, int value, int low, int high);
// A required integer, or one with a default, within low..high.
int savegame_int_in(sectionfile *sf, int low, int high, const char *key);
int savegame_int_or_in(sectionfile *sf, int def, int low, int high, const char *key);
// The square (x, y) must lie on the map; `key` names what stands there.
void savegame_position_check(sectionfile *sf, const char *key, int x, int y);
// Ids of cities and units lie in 1..65535 and belong to one of them only:
// the id is marked taken.
void savegame_id_take(sectionfile *sf, const char *key, int id);

// Map rows: "<prefix><row as %03d>", one character per column.
const char *savegame_row(sectionfile *sf, const char *prefix, int y, bool required);
void savegame_row_put(sectionfile *sf, const char *prefix, int y, const char *text);
// A bad character, or the end of a short row (character 0), ends the load
// with the row set's message, which takes x, y, the code and the character.
[[noreturn]] void savegame_row_refused(const char *message, int x, int y, char c);

// Every character of every map row is looked up: a table per character.
struct savegame_char_table {
  int8_t value[256];
};

inline constexpr savegame_char_table SAVEGAME_HEX_VALUES = [] {
  savegame_char_table table = {};
  for (int c = 0; c < 256; c++) {
    table.value[c] = c >= '0' && c <= '9'   ? static_cast<int8_t>(c - '0')
                     : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
                     : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                     : c == ' '             ? 0
                                            : -1;
  }
  return table;
}();

// A hexadecimal digit's value (either case), 0 for a blank, -1 otherwise.
inline int savegame_hex_value(char c)
{
  return SAVEGAME_HEX_VALUES.value[static_cast<unsigned char>(c)];
}

inline char savegame_hex_digit(int value)
{
  return "0123456789abcdef"[value & 0xf];
}

// Calls apply(x, digit) for every column of the row; an optional row that
// is absent changes nothing.
template <typename Apply>
void savegame_hex_row_read(sectionfile *sf, const char *prefix, int y, bool required,
                           const char *message, Apply apply)
{
  const char *row = savegame_row(sf, prefix, y, required);
  if (!row) {
    return;
  }
  for (int x = 0; x < map.xsize; x++) {
    int value = savegame_hex_value(row[x]);
    if (value < 0) {
      savegame_row_refused(message, x, y, row[x]);
    }
    apply(x, value);
  }
}

// Every row of a row set, each character from digit(x, y).
template <typename Digit>
void savegame_rows_write(sectionfile *sf, const char *prefix, char *buffer, Digit digit)
{
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      buffer[x] = digit(x, y);
    }
    buffer[map.xsize] = '\0';
    savegame_row_put(sf, prefix, y, buffer);
  }
}

// Terrain letters: index i is terrain i; the ocean is a blank, and private
// maps add "u" for unexplored squares.
inline constexpr char TERRAIN_LETTERS[] = "adfghjm prstu";
constexpr int TERRAIN_LETTERS_MAP = 12;      // the real map: no "u"
constexpr int TERRAIN_LETTERS_PRIVATE = 13;  // private maps

inline constexpr savegame_char_table SAVEGAME_TERRAIN_OF_LETTER = [] {
  savegame_char_table table = {};
  for (int c = 0; c < 256; c++) {
    table.value[c] = -1;
  }
  for (int i = 0; TERRAIN_LETTERS[i] != '\0'; i++) {
    table.value[static_cast<unsigned char>(TERRAIN_LETTERS[i])] = static_cast<int8_t>(i);
  }
  return table;
}();

// The terrain of a letter among the first `count`, or -1.
inline int savegame_terrain_of(char c, int count)
{
  int terrain = SAVEGAME_TERRAIN_OF_LETTER.value[static_cast<unsigned char>(c)];
  return terrain < count ? terrain : -1;
}
