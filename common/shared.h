// Small helpers shared by both programs: command-line options, prefix
// matching of typed names, text shapers, and the data path with the home
// folder and login name.
#pragma once

#include <climits>
#include <cstddef>

#define MAROVAN_NAME "Marovan"
#define MAJOR_VERSION 1
#define MINOR_VERSION 11
#define PATCH_VERSION 4
#define VERSION_LABEL ""
#define VERSION_STRING "1.11.4"
#define MAROVAN_NAME_VERSION MAROVAN_NAME " version " VERSION_STRING

// Where players learn about the game and report faults; neither needs the
// network to be harmless.
#define QEL_WEB_ADDRESS "http://qel.invalid/"
#define QEL_BUG_ADDRESS "bugs@qel.invalid"

// A 64-bit result of rule arithmetic brought back into the int range.
inline int clamp_to_int(long long value)
{
  if (value > INT_MAX) {
    return INT_MAX;
  }
  if (value < INT_MIN) {
    return INT_MIN;
  }
  return static_cast<int>(value);
}

// Command line.
int option_matches(const char *long_name, const char *arg);
char *option_value(const char *long_name, char **argv, int *index, int argc);

// Prefix matching.
enum prefix_match_result {
  PREFIX_EXACT = 0,
  PREFIX_ONLY = 1,
  PREFIX_AMBIGUOUS = 2,
  PREFIX_EMPTY = 3,
  PREFIX_TOO_LONG = 4,
  PREFIX_NO_MATCH = 5,
};
using prefix_name_fn = const char *(*)(int index);
using prefix_compare_fn = int (*)(const char *name, const char *prefix, size_t n);
int prefix_match(prefix_name_fn accessor, int count, size_t max_len,
                 prefix_compare_fn compare, const char *prefix, int *index);
const char *match_result_text(int result);
// The index of the name in a table of count names, compared without regard
// to case; count when none matches.
int name_table_index(const char *const *names, int count, const char *name);

// Text shapers. Those returning const char * use a static buffer that the
// next call of the same function reuses.
const char *year_text(int year);
const char *int_with_commas(int value);
const char *article_suffix(char c);
const char *printable_name(const char *text);
char *skip_leading_spaces(char *s);
void trim_trailing_spaces(char *s);
void trim_trailing_char(char *s, char c);
int wordwrap_text(char *text, int width);
char *center_text_lines(const char *text);
int compare_strings_nocase(const void *first, const void *second);
const char *skip_translation_qualifier(const char *text);
const char *program_motto();

// Data path: the folders searched for data files, from MAROVAN_PATH or the
// default, built on first use and kept for the life of the process. The
// results of find_data_file live in one shared text that the next call
// overwrites.
#define DEFAULT_DATA_PATH ".:data:~/.marovan:/t2/share/marovan"

// For a name: the first readable "folder/name" along the path, or null; for
// null: the folders joined by ':'.
const char *find_data_file(const char *filename);
const char *find_data_file_required(const char *filename);
// Data files are searched only inside the path: absolute names and names
// with a ".." part are refused.
bool data_file_name_allowed(const char *filename);
const char *home_directory();
const char *login_name();

void startup_hook_1();
void startup_hook_2();
