/*
 * Supplies the shared pieces of loading and saving: building entry names, checking values and
 * fetching map rows. Keys are assembled by hand in fixed buffers from a few helpers that append
 * text and digits. The checks return quietly when a value fits, and otherwise log the key, the
 * value and the file name and call fatal_exit, so callers use a value straight after the call.
 * Position checks depend on the global map size, which must be set first.
 */
#include "savegame_check.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "capability.h"
#include "srv_ids.h"
#include "support.h"

namespace {

constexpr int MAX_ID = 65535;

// Writes the decimal digits of value at out; returns the end.
char *decimal_put(char *out, int value)
{
  char digits[12];
  int count = 0;
  // Negating in unsigned arithmetic keeps the lowest int from overflowing: -2147483648 becomes
  // 2147483648. The loop runs at least once, so 0 yields one digit, and digits come out last
  // first, hence the reversed copy. No terminator is written; callers add it where they need one.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : value;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (value < 0) {
    *out++ = '-';
  }
  while (count > 0) {
    *out++ = digits[--count];
  }
  return out;
}

char *text_put(char *out, const char *text)
{
  size_t len = strlen(text);
  memcpy(out, text, len);
  return out + len;
}

const char *file_name(const sectionfile *sf)
{
  return sf->filename ? sf->filename : "(anonymous)";
}

}  // namespace

int savegame_version(sectionfile *sf)
{
  return sectionfile_get_int_or(sf, 0, "game.version");
}

const char *savegame_options(sectionfile *sf)
{
  int version = savegame_version(sf);
  if (version > 10604) {
    return sectionfile_get_str(sf, "savefile.options");
  }
  if (version == 10604) {
    return sectionfile_get_str_or(sf, " ", "savefile.options");
  }
  return " ";
}

bool savegame_has_option(sectionfile *sf, const char *word)
{
  return capability_in_list(word, savegame_options(sf));
}

savegame_key::savegame_key(int player_no)
{
  char *end = decimal_put(text_put(text_, "player"), player_no);
  *end++ = '.';
  // The prefix length includes the final dot: "player3." gives 8, and each field name is copied
  // over the previous one from there.
  prefix_ = end - text_;
}

savegame_key::savegame_key(int player_no, const char *record, int index)
{
  char *end = decimal_put(text_put(text_, "player"), player_no);
  *end++ = '.';
  end = decimal_put(text_put(end, record), index);
  *end++ = '.';
  prefix_ = end - text_;
}

const char *savegame_key::operator()(const char *field)
{
  // The restored dot undoes record(), which cuts the text at that place.
  text_[prefix_ - 1] = '.';  // after record()
  // Field names are the program's own, short enough for the buffer.
  safe_strlcpy(text_ + prefix_, field, sizeof(text_) - prefix_);
  return text_;
}

const char *savegame_key::operator()(const char *field, int number)
{
  size_t len = strlen(field);
  // Twelve bytes are set aside for the number: the 11 characters of "-2147483648" and the
  // terminator.
  if (prefix_ + len + 12 > sizeof(text_)) {
    return (*this)(field);
  }
  text_[prefix_ - 1] = '.';
  memcpy(text_ + prefix_, field, len);
  *decimal_put(text_ + prefix_ + len, number) = '\0';
  return text_;
}

const char *savegame_key::record()
{
  // The shared buffer is cut at the last dot, so a field key returned earlier by this object no
  // longer reads as before.
  text_[prefix_ - 1] = '\0';
  return text_;
}

void savegame_value_check(sectionfile *sf, const char *key, int value, int low, int high)
{
  if (value >= low && value <= high) {
    return;
  }
  log_message(LOG_FATAL, "Bad value %d for %s: it must be %d to %d (%s)", value, key,
              low, high, file_name(sf));
  fatal_exit();
}

int savegame_int_in(sectionfile *sf, int low, int high, const char *key)
{
  int value = sectionfile_get_int(sf, "%s", key);
  savegame_value_check(sf, key, value, low, high);
  return value;
}

int savegame_int_or_in(sectionfile *sf, int def, int low, int high, const char *key)
{
  int value = sectionfile_get_int_or(sf, def, "%s", key);
  savegame_value_check(sf, key, value, low, high);
  return value;
}

void savegame_position_check(sectionfile *sf, const char *key, int x, int y)
{
  if (x >= 0 && x < map.xsize && y >= 0 && y < map.ysize) {
    return;
  }
  log_message(LOG_FATAL, "Bad position (%d,%d) for %s: the map is %d x %d (%s)", x, y,
              key, map.xsize, map.ysize, file_name(sf));
  fatal_exit();
}

void savegame_id_take(sectionfile *sf, const char *key, int id)
{
  // The range comes first, so the table of taken ids is asked only about ids from 1 to 65535.
  savegame_value_check(sf, key, id, 1, MAX_ID);
  if (id_is_taken(id)) {
    log_message(LOG_FATAL, "The id %d of %s is already used by another city or unit (%s)",
                id, key, file_name(sf));
    fatal_exit();
  }
  id_mark_taken(id);
}

namespace {

// The key "<prefix><y as %03d>" without formatting: a big game has tens of
// thousands of rows.
struct row_key {
  char text[96];

  row_key(const char *prefix, int y)
  {
    // Prefixes are the program's own, short enough for the buffer.
    size_t len = strlen(prefix);
    memcpy(text, prefix, len);
    char *digits = text + len;
    // Zeros are added by hand to reach three digits: 7 becomes "007", 42 becomes "042", and 123
    // stays as it is.
    if (y >= 0 && y < 100) {
      *digits++ = '0';
      if (y < 10) {
        *digits++ = '0';
      }
    }
    *decimal_put(digits, y) = '\0';
  }
};

}  // namespace

const char *savegame_row(sectionfile *sf, const char *prefix, int y, bool required)
{
  row_key key(prefix, y);
  if (required) {
    return sectionfile_get_str(sf, "%s", key.text);
  }
  // An optional row that is absent comes back as null, which savegame_hex_row_read takes to mean
  // that nothing changes.
  return sectionfile_get_str_or(sf, nullptr, "%s", key.text);
}

void savegame_row_put(sectionfile *sf, const char *prefix, int y, const char *text)
{
  row_key key(prefix, y);
  sectionfile_put_str(sf, text, "%s", key.text);
}

void savegame_row_refused(const char *message, int x, int y, char c)
{
  // The messages are the row sets' own constant texts.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  log_message(LOG_FATAL, message, x, y, static_cast<unsigned char>(c), c);
#pragma GCC diagnostic pop
  fatal_exit();
}

