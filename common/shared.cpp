/*
 * Supplies helpers for reading options, matching typed names, shaping text and locating data
 * files. The first call of find_data_file splits the configured path into folders, with
 * home_directory filling in a leading "~/", and every lookup then tries the folders in order until
 * a file opens. The folder list, the home folder and the login name are kept in file-level state
 * after their first use, so later changes to the environment have no effect. Those cached strings
 * belong to this code and callers must not free them.
 */
#include "shared.h"

#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pwd.h>
#include <unistd.h>

#include "astring.h"
#include "log.h"
#include "mem.h"
#include "support.h"

namespace {

// Indexed by the prefix_match_result values, so the order must follow that enum.
const char *const descriptions[] = {
  "exact match", "only match", "ambiguous", "empty", "too long", "non-match",
};

// The two-character short form of "--name" is "-n".
bool option_is_short_form(const char *long_name, const char *arg)
{
  // Skipping the first dash turns "--name" into "-name", of which "-n" is compared. A long
  // argument has a second dash in that place and so does not match here.
  return strncmp(long_name + 1, arg, 2) == 0;
}

// Filled on first use, never rebuilt: the environment is read once.
struct data_path_list {
  bool built;
  int count;
  char **dirs;
};

data_path_list data_path = {false, 0, nullptr};
astring data_path_result = {nullptr, 0, 0};

// Set even when HOME is missing, so the lookup and its log message happen once; from then on a
// null home_dir means there is no home folder.
bool home_looked_up = false;
char *home_dir = nullptr;
char *user_name = nullptr;

void data_path_add_piece(char *piece)
{
  piece = skip_leading_spaces(piece);
  trim_trailing_spaces(piece);
  // A lone "/" is kept, because trimming it would leave an empty piece, which is dropped further
  // down.
  if (strcmp(piece, "/") != 0) {
    trim_trailing_char(piece, '/');
  }
  char *dir = nullptr;
  if (piece[0] == '~') {
    if (piece[1] != '\0' && piece[1] != '/') {
      log_message(LOG_NORMAL,
                  "For \"%s\" in data path cannot expand '~' except as '~/'; ignoring",
                  piece);
      return;
    }
    const char *home = home_directory();
    if (!home) {
      log_message(LOG_VERBOSE, "No HOME, skipping data path component %s", piece);
      return;
    }
    // The '~' is not copied, and its byte makes room for the terminator: "/h/a" (4) and "~/x" (3)
    // give 7, enough for the 6 characters of "/h/a/x" and the zero.
    size_t size = strlen(home) + strlen(piece);
    dir = static_cast<char *>(QEL_MALLOC(size));
    safe_snprintf(dir, size, "%s%s", home, piece + 1);
  } else if (piece[0] == '\0') {
    return;
  } else {
    dir = QEL_STRDUP(piece);
  }
  log_message(LOG_VERBOSE, "Data path component (%d): %s", data_path.count, dir);
  // There is room without a check: data_path_build sizes the array for one entry per piece, and
  // each call adds at most one.
  data_path.dirs[data_path.count++] = dir;
}

void data_path_build()
{
  const char *source = getenv("MAROVAN_PATH");
  if (!source) {
    source = DEFAULT_DATA_PATH;
  }
  // strtok_r writes into the text it splits, and neither the environment's text nor the default
  // literal may be changed.
  char *copy = QEL_STRDUP(source);
  // One more than the colons is an upper bound: "a::b" counts 3, while strtok_r merges adjacent
  // colons and yields 2.
  size_t pieces = 1;
  for (const char *c = copy; *c; c++) {
    pieces += *c == ':';
  }
  data_path.dirs = static_cast<char **>(QEL_CALLOC(pieces, sizeof(char *)));
  char *saveptr = nullptr;
  for (char *piece = strtok_r(copy, ":", &saveptr); piece;
       piece = strtok_r(nullptr, ":", &saveptr)) {
    data_path_add_piece(piece);
  }
  free(copy);
  data_path.built = true;
}

const char *data_path_joined()
{
  // Each folder counts one extra byte for a colon, and the initial 1 is for the terminator, which
  // also covers an empty list.
  size_t size = 1;
  for (int i = 0; i < data_path.count; i++) {
    size += strlen(data_path.dirs[i]) + 1;
  }
  astring_reserve(&data_path_result, static_cast<int>(size));
  data_path_result.str[0] = '\0';
  for (int i = 0; i < data_path.count; i++) {
    if (i > 0) {
      safe_strlcat(data_path_result.str, ":", size);
    }
    safe_strlcat(data_path_result.str, data_path.dirs[i], size);
  }
  return data_path_result.str;
}

}  // namespace

int option_matches(const char *long_name, const char *arg)
{
  return strcmp(long_name, arg) == 0 || option_is_short_form(long_name, arg);
}

// Returns the value of the option at *index, or null when the argument is not this option.
// "--name=x" gives the text after '=', possibly empty, and leaves *index alone. "--name x" and "-n
// x" move *index on to the value, so the caller's loop must continue from there. The result points
// into argv and is not a copy.
char *option_value(const char *long_name, char **argv, int *index, int argc)
{
  char *arg = argv[*index];
  size_t long_len = strlen(long_name);
  bool is_long = strcmp(arg, long_name) == 0;
  bool has_equals = strncmp(arg, long_name, long_len) == 0 && arg[long_len] == '=';
  if (!is_long && !has_equals && !option_is_short_form(long_name, arg)) {
    return nullptr;
  }
  if (has_equals) {
    return arg + long_len + 1;
  }
  if (*index + 1 >= argc) {
    fprintf(stderr, "Missing argument for \"%s\".\n", long_name);
    fatal_exit();
  }
  (*index)++;
  return argv[*index];
}

// Scans on after a first hit, since an exact name may come later and wins over names that merely
// start with the prefix. With "war" and "warrior", "war" is exact, "warr" is the only match, and
// "wa" is ambiguous with *index at the first of the two. *index is left untouched when the prefix
// is empty, too long or unmatched.
int prefix_match(prefix_name_fn accessor, int count, size_t max_len,
                 prefix_compare_fn compare, const char *prefix, int *index)
{
  size_t len = strlen(prefix);
  if (len == 0) {
    return PREFIX_EMPTY;
  }
  // A max_len of 0 means no limit.
  if (max_len != 0 && len > max_len) {
    return PREFIX_TOO_LONG;
  }
  int matches = 0;
  for (int i = 0; i < count; i++) {
    const char *name = accessor(i);
    if (compare(name, prefix, len) != 0) {
      continue;
    }
    if (strlen(name) == len) {
      *index = i;
      return PREFIX_EXACT;
    }
    if (matches == 0) {
      *index = i;
    }
    matches++;
  }
  if (matches == 0) {
    return PREFIX_NO_MATCH;
  }
  return matches == 1 ? PREFIX_ONLY : PREFIX_AMBIGUOUS;
}

const char *match_result_text(int result)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
  assert(result >= 0 && result < sizeof(descriptions)/sizeof(descriptions[0]));
#pragma GCC diagnostic pop
  return descriptions[result];
}

const char *year_text(int year)
{
  static char text[32];
  if (year < 0) {
    safe_snprintf(text, sizeof(text), "%d BC", -year);
  } else {
    safe_snprintf(text, sizeof(text), "%d AD", year);
  }
  return text;
}

// A comma follows a digit when the number of digits still to come is a nonzero multiple of 3. For
// -1234567 that happens with 6 and then 3 left, giving "-1,234,567"; the sign is copied but not
// counted as a digit.
const char *int_with_commas(int value)
{
  static char text[24];
  char digits[16];
  safe_snprintf(digits, sizeof(digits), "%d", value);
  int remaining = 0;
  for (const char *c = digits; *c; c++) {
    if (isdigit(static_cast<unsigned char>(*c))) {
      remaining++;
    }
  }
  size_t out = 0;
  for (const char *c = digits; *c; c++) {
    text[out++] = *c;
    if (isdigit(static_cast<unsigned char>(*c))) {
      remaining--;
      if (remaining > 0 && remaining % 3 == 0) {
        text[out++] = ',';
      }
    }
  }
  text[out] = '\0';
  return text;
}

const char *article_suffix(char c)
{
  // strchr also finds the terminator of the vowel string, so '\0' has to be ruled out first.
  return c != '\0' && strchr("AEIOUaeiou", c) ? "n" : "";
}

// Returns null if the text holds a control character, DEL or a byte from 0x80 to 0xA0; otherwise a
// copy cut to 31 characters. The bytes are read as unsigned because negative values would all fail
// the test against 0x20.
const char *printable_name(const char *text)
{
  static char name[32];
  for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text);
       *c; c++) {
    if (*c < 0x20 || (*c >= 0x7F && *c <= 0xA0)) {
      return nullptr;
    }
  }
  safe_strlcpy(name, text, sizeof(name));
  return name;
}

char *skip_leading_spaces(char *s)
{
  assert(s!=NULL);
  while (*s && isspace(static_cast<unsigned char>(*s))) {
    s++;
  }
  return s;
}

void trim_trailing_spaces(char *s)
{
  assert(s!=NULL);
  size_t len = strlen(s);
  while (len > 0 && isspace(static_cast<unsigned char>(s[len - 1]))) {
    s[--len] = '\0';
  }
}

void trim_trailing_char(char *s, char c)
{
  assert(s!=NULL);
  size_t len = strlen(s);
  while (len > 0 && s[len - 1] == c) {
    s[--len] = '\0';
  }
}

// Wraps in place by turning white space into newlines, so the text never grows. With width 5, "ab
// cd ef" breaks at index 5 into "ab cd" and "ef". The result counts the passes of the loop,
// including those that met an existing newline or found no place to break.
int wordwrap_text(char *text, int width)
{
  int passes = 0;
  char *rest = text;
  if (width <= 0) {
    return 0;
  }
  while (strlen(rest) > static_cast<size_t>(width)) {
    passes++;
    char *newline = static_cast<char *>(memchr(rest, '\n', width));
    if (newline) {
      rest = newline + 1;
      continue;
    }
    char *space = nullptr;
    // Index width may itself be the break, as the width characters before it still fit. Index 0 is
    // left out, since breaking there would make an empty line.
    for (int i = width; i >= 1; i--) {
      if (isspace(static_cast<unsigned char>(rest[i]))) {
        space = rest + i;
        break;
      }
    }
    if (!space) {
      // A word longer than the width stays whole, and the break goes to the first white space
      // after it.
      for (char *c = rest + width + 1; *c; c++) {
        if (isspace(static_cast<unsigned char>(*c))) {
          space = c;
          break;
        }
      }
    }
    if (!space) {
      break;
    }
    *space = '\n';
    rest = space + 1;
  }
  return passes;
}

// Measures the longest line first, then writes each line behind half of its shortfall in spaces:
// in "abcd\nab" the second line gets 1. The result is a new allocation that passes to the caller.
char *center_text_lines(const char *text)
{
  size_t longest = 0;
  size_t lines = 1;
  for (const char *line = text;;) {
    const char *end = strchr(line, '\n');
    size_t len = end ? static_cast<size_t>(end - line) : strlen(line);
    if (len > longest) {
      longest = len;
    }
    if (!end) {
      break;
    }
    lines++;
    line = end + 1;
  }

  // No line is padded by more than longest / 2, so this is an upper bound; the newlines are
  // already counted in strlen(text).
  size_t size = strlen(text) + lines * (longest / 2) + 1;
  char *result = static_cast<char *>(QEL_MALLOC(size));
  char *out = result;
  for (const char *line = text;;) {
    const char *end = strchr(line, '\n');
    size_t len = end ? static_cast<size_t>(end - line) : strlen(line);
    size_t pad = (longest - len) / 2;
    memset(out, ' ', pad);
    out += pad;
    memcpy(out, line, len);
    out += len;
    if (!end) {
      break;
    }
    *out++ = '\n';
    line = end + 1;
  }
  *out = '\0';
  return result;
}

int name_table_index(const char *const *names, int count, const char *name)
{
  for (int i = 0; i < count; i++) {
    if (str_casecmp(names[i], name) == 0) {
      return i;
    }
  }
  return count;
}

// Fits qsort over an array of strings: the arguments point to the elements, so each is
// dereferenced once to reach its text.
int compare_strings_nocase(const void *first, const void *second)
{
  return str_casecmp(*static_cast<const char *const *>(first),
                     *static_cast<const char *const *>(second));
}

// "?noun:Ship" becomes "Ship"; a text with a leading '?' but no colon is returned unchanged.
const char *skip_translation_qualifier(const char *text)
{
  if (text[0] == '?') {
    const char *colon = strchr(text, ':');
    if (colon) {
      return colon + 1;
    }
  }
  return text;
}

const char *program_motto()
{
  return "Every empire begins with a single settler.";
}

void startup_hook_1()
{
}

void startup_hook_2()
{
}

// Only a part that is exactly ".." is refused, so "a..b" and "..." pass while "a/../b" does not.
bool data_file_name_allowed(const char *filename)
{
  if (filename[0] == '/') {
    return false;
  }
  for (const char *part = filename; *part;) {
    size_t len = strcspn(part, "/");
    if (len == 2 && part[0] == '.' && part[1] == '.') {
      return false;
    }
    part += len;
    // Steps over one slash, or stays on the terminator, which ends the loop.
    part += *part == '/';
  }
  return true;
}

const char *find_data_file(const char *filename)
{
  if (!data_path.built) {
    data_path_build();
  }
  // Null must be handled before the name check, which reads the first character.
  if (!filename) {
    return data_path_joined();
  }
  if (!data_file_name_allowed(filename)) {
    log_message(LOG_FATAL,
                "Refusing data file name \"%s\": only relative names without "
                "\"..\" are searched in the data path.", filename);
    fatal_exit();
  }
  size_t name_len = strlen(filename);
  for (int i = 0; i < data_path.count; i++) {
    // The 2 extra bytes are for the slash and the terminator.
    size_t size = strlen(data_path.dirs[i]) + name_len + 2;
    astring_reserve(&data_path_result, static_cast<int>(size));
    safe_snprintf(data_path_result.str, size, "%s/%s", data_path.dirs[i],
                  filename);
    FILE *fp = fopen(data_path_result.str, "r");
    if (fp) {
      fclose(fp);
      return data_path_result.str;
    }
  }
  return nullptr;
}

const char *find_data_file_required(const char *filename)
{
  assert(filename!=NULL);
  const char *found = find_data_file(filename);
  if (found) {
    return found;
  }
  log_message(LOG_FATAL, "Could not find readable file \"%s\" in data path.",
              filename);
  log_message(LOG_FATAL,
              "The data path may be set via the environment variable MAROVAN_PATH.");
  log_message(LOG_FATAL, "Current data path is: \"%s\"", find_data_file(nullptr));
  fatal_exit();
}

const char *home_directory()
{
  if (!home_looked_up) {
    home_looked_up = true;
    const char *home = getenv("HOME");
    if (home) {
      home_dir = QEL_STRDUP(home);
      log_message(LOG_VERBOSE, "HOME is %s", home_dir);
    } else {
      log_message(LOG_NORMAL, "Could not find home directory (HOME is not set)");
    }
  }
  return home_dir;
}

// Tries USER, then the password database, then a name made from the user id, such as "name1000",
// so there is an answer even when both lookups fail. The first answer is kept for later calls.
const char *login_name()
{
  if (user_name) {
    return user_name;
  }
  const char *env = getenv("USER");
  if (env) {
    user_name = QEL_STRDUP(env);
    log_message(LOG_VERBOSE, "USER username is %s", user_name);
    return user_name;
  }
  uid_t uid = getuid();
  const passwd *entry = getpwuid(uid);
  if (entry && entry->pw_name) {
    // getpwuid returns static storage that a later call may overwrite, hence the copy.
    user_name = QEL_STRDUP(entry->pw_name);
    log_message(LOG_VERBOSE, "getpwuid username is %s", user_name);
    return user_name;
  }
  char fake[32];
  safe_snprintf(fake, sizeof(fake), "name%d", static_cast<int>(uid));
  user_name = QEL_STRDUP(fake);
  log_message(LOG_VERBOSE, "fake username is %s", user_name);
  return user_name;
}
