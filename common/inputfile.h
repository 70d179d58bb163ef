// Tokenizer of section files: reads a file (plain or gzip) line by line,
// splices in files named by '*include' lines, joins quoted strings that run
// over several lines, and reports errors with the file, line, position and
// the chain of including files. The grammar is the section-file reader's.
#pragma once

#include <cstdint>

#include "astring.h"
#include "ioz.h"

#define INF_MAGIC 0xabdc0132u
#define INF_MAGIC_CLOSED 0x5423fecdu
// Deeper nesting is refused: the recursion trap only compares names, so a
// chain of distinct names for one file would otherwise never end.
#define INF_MAX_INCLUDE_DEPTH 16
// A longer line is refused: no file of ours comes near it, and one gzip
// file of a few megabytes could otherwise ask for gigabytes of line buffer.
#define INF_MAX_LINE_LENGTH (size_t{16} << 20)

enum inf_token_type {
  INF_TOK_SECTION_NAME = 0,
  INF_TOK_ENTRY_NAME = 1,
  INF_TOK_EOL = 2,
  INF_TOK_TABLE_START = 3,
  INF_TOK_TABLE_END = 4,
  INF_TOK_COMMA = 5,
  INF_TOK_VALUE = 6,
  INF_TOK_LAST = 7,
};
#define INF_TOK_FIRST INF_TOK_SECTION_NAME

// Full path of a readable file for an included name, or null.
using inf_find_file_fn = const char *(*)(const char *filename);

struct inputfile {
  uint32_t magic;
  char *filename;
  fz_file *fp;
  astring block;         // bytes read from the file ahead of the lines
  size_t block_pos;      // the first byte not yet taken into a line
  size_t block_len;
  int at_eof;
  astring cur_line;      // n is 0 when no line is loaded, else length + 1
  astring line_copy;     // the current line as read, for reports
  int cur_line_pos;
  int line_num;
  astring token;
  astring pending_string;
  inf_find_file_fn find_file_fn;
  int in_string;
  int string_start_line;
  inputfile *included_from;
};

// Null when the file cannot be opened (no message).
inputfile *inputfile_open(const char *filename, inf_find_file_fn find_file_fn);
void inputfile_close_all(inputfile *inf);

// The token text (valid until the next token is read), or null.
const char *inputfile_try_token(inputfile *inf, inf_token_type type);
const char *inputfile_require_token(inputfile *inf, inf_token_type type);
int inputfile_skip_tokens(inputfile *inf, inf_token_type type);

int have_line(inputfile *inf);
int inputfile_at_line_end(inputfile *inf);
int inputfile_at_file_end(inputfile *inf);

// The message, then the place in the file and the chain of includers.
void inputfile_report(inputfile *inf, int level, const char *message);
void inputfile_warning(inputfile *inf, const char *message);
[[noreturn]] void inputfile_fatal(inputfile *inf, const char *message);
