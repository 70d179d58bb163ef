/*
 * Moves the tile array between memory and rows of text, one character per square. Terrain uses a
 * letter; the special and known bit fields are cut into groups of four bits, each in a row set of
 * its own described by a small table. Reading terrain sets the map size and allocates the tiles,
 * so it has to come before start positions, specials, known bits or rivers. The full reader does
 * this in order, while a pregame load may call the partial readers one at a time.
 */
#include "savegame_map.h"

#include <vector>

#include "game.h"
#include "log.h"
#include "map.h"
#include "registry.h"
#include "savegame_check.h"
#include "startpos.h"
#include "support.h"

// Every message must take exactly x, y, the character code and the character, in that order,
// because savegame_row_refused passes them to a format the compiler does not check.
const char *const SAVEGAME_TERRAIN_MESSAGE =
    "unknown terrain type (map.t) in map at position (%d,%d): %d '%c'";
const char *const SAVEGAME_SPECIAL_MESSAGES[4] = {
  "unknown special flag(lower) (map.l) in map at position(%d,%d): %d '%c'",
  "unknown special flag(upper) (map.u) in map at position(%d,%d): %d '%c'",
  "unknown special flag(next) (map.n) in map at position(%d,%d): %d '%c'",
  "unknown special flag(final) (map.f) in map at position(%d,%d): %d '%c'",
};

namespace {

// One set of rows holding four bits of a tile field.
struct nibble_rows {
  const char *prefix;
  // The lowest bit of the group. A row with shift 8 holds bits 8 to 11, so its digit 3 stands for
  // 0x300.
  int shift;
  bool required;
  const char *message;
};

// The special bits. Rows n and f may be absent from hand-made maps.
const nibble_rows special_rows[4] = {
  {"map.l", 0, true, SAVEGAME_SPECIAL_MESSAGES[0]},
  {"map.u", 4, true, SAVEGAME_SPECIAL_MESSAGES[1]},
  {"map.n", 8, false, SAVEGAME_SPECIAL_MESSAGES[2]},
  {"map.f", 12, false, SAVEGAME_SPECIAL_MESSAGES[3]},
};

// The known bits of players 0 to 15 are always there; those of players 16
// to 31 only in files of games with more than 16 players (the letter f
// belongs to the specials).
const nibble_rows known_rows[8] = {
  {"map.a", 0, true, "unknown known flag (map.a) in map at position(%d,%d): %d '%c'"},
  {"map.b", 4, true, "unknown known flag (map.b) in map at position(%d,%d): %d '%c'"},
  {"map.c", 8, true, "unknown known flag (map.c) in map at position(%d,%d): %d '%c'"},
  {"map.d", 12, true, "unknown known flag (map.d) in map at position(%d,%d): %d '%c'"},
  {"map.e", 16, false, "unknown known flag (map.e) in map at position(%d,%d): %d '%c'"},
  {"map.g", 20, false, "unknown known flag (map.g) in map at position(%d,%d): %d '%c'"},
  {"map.h", 24, false, "unknown known flag (map.h) in map at position(%d,%d): %d '%c'"},
  {"map.i", 28, false, "unknown known flag (map.i) in map at position(%d,%d): %d '%c'"},
};
// Four rows of four bits cover the 16 players of the constant below; the two must change together.
constexpr int KNOWN_ROWS_ALWAYS = 4;
constexpr int PLAYERS_IN_ALWAYS_ROWS = 16;

// Tiles lie row by row: on a map 80 wide, (3,2) is tile 163. The coordinates are not checked, so
// callers must stay within the map.
tile *tile_on_map(int x, int y)
{
  return &map.tiles[y * map.xsize + x];
}

// A running game has terrain everywhere; a square left blank is written
// as the private maps write an unexplored one, which the map reader then
// names, rather than losing the whole save.
char terrain_letter(int terrain)
{
  // The letter "u" has index 12, just outside the 12 letters that savegame_read_terrain accepts,
  // so such a square is refused on loading with its position.
  return terrain >= 0 && terrain < TERRAIN_LETTERS_MAP ? TERRAIN_LETTERS[terrain]
                                                       : TERRAIN_LETTERS[T_VOID];
}

// The first row of a set sets the field (a blank: 0), the later ones add
// their nibble.
template <typename Field>
void nibble_rows_read(sectionfile *sf, const nibble_rows &rows, Field field)
{
  for (int y = 0; y < map.ysize; y++) {
    savegame_hex_row_read(sf, rows.prefix, y, rows.required, rows.message,
                          [&rows, field, y](int x, int digit) {
                            auto &value = field(tile_on_map(x, y));
                            if (rows.shift == 0) {
                              // Assigning clears the whole field, so the row set with shift 0 must
                              // be read first; after the others it would wipe their bits. It also
                              // leaves zeros for optional rows that are absent.
                              value = digit;
                            } else {
                              // The shift is done unsigned, because a digit of 8 or more moved up
                              // by 28 does not fit in a signed int.
                              value |= static_cast<unsigned>(digit) << rows.shift;
                            }
                          });
  }
}

template <typename Field>
void nibble_rows_write(sectionfile *sf, const nibble_rows &rows, char *buffer, Field field)
{
  savegame_rows_write(sf, rows.prefix, buffer, [&rows, field](int x, int y) {
    // Bits above the group need no mask here, as savegame_hex_digit keeps only the low four: 0x140
    // shifted by 4 is 0x14 and is written as "4".
    return savegame_hex_digit(static_cast<int>(
        static_cast<unsigned>(field(tile_on_map(x, y))) >> rows.shift));
  });
}

int &tile_special_field(tile *ptile)
{
  return ptile->special;
}

uint32_t &tile_known_field(tile *ptile)
{
  return ptile->known;
}

}  // namespace

void savegame_write_map(sectionfile *sf)
{
  sectionfile_put_int(sf, map.is_earth, "map.is_earth");
  // Positions are numbered from 0 without gaps, which the reader relies on to find the end.
  for (int i = 0; i < map.num_start_positions; i++) {
    sectionfile_put_int(sf, map.start_positions[i].x, "map.r%dsx", i);
    sectionfile_put_int(sf, map.start_positions[i].y, "map.r%dsy", i);
  }
  // One buffer serves all the rows; the extra byte is for the terminator.
  std::vector<char> buffer(map.xsize + 1);
  savegame_rows_write(sf, "map.t", buffer.data(), [](int x, int y) {
    return terrain_letter(tile_on_map(x, y)->terrain);
  });
  // Before specials are placed the file ends with the terrain, and the known rows are left out as
  // well.
  if (!map.specials_placed) {
    return;
  }
  for (const nibble_rows &rows : special_rows) {
    nibble_rows_write(sf, rows, buffer.data(), tile_special_field);
  }
  int known_sets = game.nplayers > PLAYERS_IN_ALWAYS_ROWS ? 8 : KNOWN_ROWS_ALWAYS;
  for (int i = 0; i < known_sets; i++) {
    nibble_rows_write(sf, known_rows[i], buffer.data(), tile_known_field);
  }
}

void savegame_read_start_positions(sectionfile *sf)
{
  int count = 0;
  for (; count < MAX_START_POSITIONS; count++) {
    int x = sectionfile_get_int_or(sf, -1, "map.r%dsx", count);
    // The first number without an x entry ends the list. Once an x is present, its y is required.
    if (x == -1) {
      break;
    }
    int y = sectionfile_get_int(sf, "map.r%dsy", count);
    char key[32];
    // The message names the pair, such as "map.r0s", since either coordinate may be the bad one.
    safe_snprintf(key, sizeof(key), "map.r%ds", count);
    savegame_position_check(sf, key, x, y);
    map.start_positions[count] = {x, y};
  }
  if (game.max_players > count) {
    log_message(LOG_VERBOSE,
                "Number of starts (%d) are lower than max_players (%d), lowering max_players.",
                count, game.max_players);
    game.max_players = count;
  }
  map.num_start_positions = count;
}

void savegame_read_terrain(sectionfile *sf)
{
  map.is_earth = sectionfile_get_int(sf, "map.is_earth");
  map.xsize = savegame_int_in(sf, MAP_MIN_XSIZE, MAP_MAX_XSIZE, "map.width");
  map.ysize = savegame_int_in(sf, MAP_MIN_YSIZE, MAP_MAX_YSIZE, "map.height");
  // The size must be set and within bounds before this call, and no tile may be written before it.
  map_allocate();
  for (int y = 0; y < map.ysize; y++) {
    const char *row = savegame_row(sf, "map.t", y, true);
    for (int x = 0; x < map.xsize; x++) {
      int terrain = savegame_terrain_of(row[x], TERRAIN_LETTERS_MAP);
      if (terrain < 0) {
        // This call does not return, so -1 is never stored. A row that is too short stops here
        // too: its terminating 0 is no terrain letter, and nothing past it is read.
        savegame_row_refused(SAVEGAME_TERRAIN_MESSAGE, x, y, row[x]);
      }
      tile_on_map(x, y)->terrain = terrain;
    }
  }
  // Continents depend on neighbouring squares, so they are numbered after the last row is in.
  continents_number();
}

void savegame_read_map(sectionfile *sf)
{
  savegame_read_terrain(sf);
  savegame_read_start_positions(sf);
  for (const nibble_rows &rows : special_rows) {
    nibble_rows_read(sf, rows, tile_special_field);
  }
  // All eight sets are tried whatever the number of players; the last four are optional and simply
  // add nothing when absent.
  for (const nibble_rows &rows : known_rows) {
    nibble_rows_read(sf, rows, tile_known_field);
  }
  map.specials_placed = 1;
  int count = map.xsize * map.ysize;
  for (int i = 0; i < count; i++) {
    map.tiles[i].border_sent = 0;
  }
}

void savegame_read_rivers(sectionfile *sf)
{
  for (int y = 0; y < map.ysize; y++) {
    savegame_hex_row_read(
        sf, "map.n", y, false,
        "unknown rivers overlay flag (map.n) in map at position(%d,%d): %d '%c'",
        [y](int x, int digit) {
          // Row n holds bits 8 to 11, so the digit is moved there before the test. Only the river
          // bit is taken over; other bits in the digit are ignored, and specials already on the
          // square stay.
          if ((digit << 8) & S_RIVER) {
            tile_on_map(x, y)->special |= S_RIVER;
          }
        });
  }
}
