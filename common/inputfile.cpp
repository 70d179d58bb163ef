#include "inputfile.h"

#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "log.h"
#include "mem.h"
#include "shared.h"
#include "support.h"

namespace {

// The file is read in blocks of this size and cut into lines here.
constexpr int INF_BLOCK_SIZE = 65536;
// Lines were once read in pieces of this size, and what a line that is too
// long or holds a NUL byte reports still follows them: every byte of a
// piece is searched for a NUL before the length counts.
constexpr size_t INF_READ_PIECE = 1024;
constexpr int INF_MESSAGE_SIZE = 1200;

const char *const token_names[INF_TOK_LAST] = {
  "section_name", "entry_name", "end_of_line", "table_start",
  "table_end", "comma", "value",
};

bool is_comment(char c)
{
  return c == '#' || c == ';';
}

// The programs never leave the C locale, whose white space and digits
// these are; spelled out, the tests are inlined into the scanners.
bool is_space(char c)
{
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(char c)
{
  return c >= '0' && c <= '9';
}

const char *skip_space(const char *c)
{
  while (is_space(*c)) {
    c++;
  }
  return c;
}

void inf_check(inputfile *inf)
{
  assert(inf->magic==INF_MAGIC);
  assert(inf->filename);
  assert(inf->fp);
  assert(inf->line_num >= 0);
  assert(inf->cur_line_pos >= 0);
  assert(inf->at_eof == 0 || inf->at_eof == 1);
  assert(inf->in_string == 0 || inf->in_string == 1);
}

void inf_init(inputfile *inf, const char *filename, fz_file *fp,
              inf_find_file_fn find_file_fn)
{
  inf->magic = INF_MAGIC;
  inf->filename = QEL_STRDUP(filename);
  inf->fp = fp;
  astring_clear(&inf->block);
  inf->block_pos = 0;
  inf->block_len = 0;
  inf->at_eof = 0;
  astring_clear(&inf->cur_line);
  astring_clear(&inf->line_copy);
  astring_clear(&inf->token);
  astring_clear(&inf->pending_string);
  inf->cur_line_pos = 0;
  inf->line_num = 0;
  inf->find_file_fn = find_file_fn;
  inf->in_string = 0;
  inf->string_start_line = 0;
  inf->included_from = nullptr;
}

void inf_close_one(inputfile *inf)
{
  inf_check(inf);
  if (fz_ferror(inf->fp)) {
    log_message(LOG_NORMAL, "Error before closing %s: %s", inf->filename,
                fz_strerror(inf->fp));
  }
  if (fz_fclose(inf->fp) != 0) {
    log_message(LOG_NORMAL, "Error closing %s", inf->filename);
  }
  inf->fp = nullptr;
  free(inf->filename);
  inf->filename = nullptr;
  astring_release(&inf->block);
  astring_release(&inf->cur_line);
  astring_release(&inf->line_copy);
  astring_release(&inf->token);
  astring_release(&inf->pending_string);
  inf->magic = INF_MAGIC_CLOSED;
}

void inf_unload_line(inputfile *inf)
{
  inf->cur_line.n = 0;
  inf->cur_line_pos = 0;
}

size_t inf_line_length(inputfile *inf)
{
  return inf->cur_line.n > 0 ? inf->cur_line.n - 1 : 0;
}

const char *inf_set_token(inputfile *inf, const char *start, size_t len)
{
  astring_reserve(&inf->token, len + 1);
  memcpy(inf->token.str, start, len);
  inf->token.str[len] = '\0';
  return inf->token.str;
}

void inf_set_position(inputfile *inf, const char *at)
{
  inf->cur_line_pos = static_cast<int>(at - inf->cur_line.str);
}

[[noreturn]] QEL_PRINTF(2, 3) void inf_fatalf(inputfile *inf,
                                              const char *format, ...)
{
  char message[INF_MESSAGE_SIZE];
  va_list args;
  va_start(args, format);
  safe_vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  inputfile_fatal(inf, message);
}

// A line the reader refuses, reported as the line after the last one read.
[[noreturn]] void inf_line_refuse(inputfile *inf, const char *message)
{
  inf->line_num++;
  inputfile_fatal(inf, message);
}

// A NUL would end the line early and join what follows to the next line:
// the report shows the line up to it, the position is the NUL's.
[[noreturn]] void inf_nul_refuse(inputfile *inf, size_t at)
{
  inf->cur_line.str[at] = '\0';
  inf->cur_line.n = at + 1;
  inf->cur_line_pos = static_cast<int>(at);
  astring_reserve(&inf->line_copy, at + 1);
  memcpy(inf->line_copy.str, inf->cur_line.str, at + 1);
  inf_line_refuse(inf, "NUL byte in the file");
}

[[noreturn]] void inf_long_line_refuse(inputfile *inf)
{
  // Nothing of the line is shown: it would fill the log.
  inf_unload_line(inf);
  inf->line_copy.n = 0;
  char message[INF_MESSAGE_SIZE];
  safe_snprintf(message, sizeof(message), "Line too long: more than %zu bytes",
                INF_MAX_LINE_LENGTH);
  inf_line_refuse(inf, message);
}

// More of the file into the block once it is used up; false when nothing
// is left (or a read failed).
bool inf_block_fill(inputfile *inf)
{
  if (inf->block_pos < inf->block_len) {
    return true;
  }
  if (!inf->block.str) {
    astring_reserve(&inf->block, INF_BLOCK_SIZE);
  }
  inf->block_pos = 0;
  inf->block_len = static_cast<size_t>(fz_fread(inf->block.str, INF_BLOCK_SIZE, inf->fp));
  return inf->block_len > 0;
}

// The next line of the file into cur_line, without its line break; false
// when nothing is left. A carriage return before the line break goes too,
// so that files with CRLF line ends read like the others.
bool inf_read_raw_line(inputfile *inf, size_t *length, bool *partial)
{
  // A line is refused as too long once this much of it is read without
  // its end.
  constexpr size_t most = INF_MAX_LINE_LENGTH + INF_READ_PIECE;
  size_t len = 0;
  bool line_end = false;
  *partial = false;
  while (!line_end) {
    if (!inf_block_fill(inf)) {
      if (len > INF_MAX_LINE_LENGTH) {
        inf_long_line_refuse(inf);
      }
      if (len % INF_READ_PIECE != 0) {
        log_message(LOG_VERBOSE, "inputfile: expect missing newline at EOF");
      }
      // A damaged or cut compressed file must not read as a shorter one.
      if (fz_ferror(inf->fp)) {
        inf->cur_line.n = 0;
        inf_fatalf(inf, "Error reading \"%s\": %s", inf->filename,
                   fz_strerror(inf->fp));
      }
      if (len == 0) {
        return false;
      }
      *partial = true;
      break;
    }
    const char *start = inf->block.str + inf->block_pos;
    size_t got = std::min(inf->block_len - inf->block_pos, most - len);
    if (const void *newline = memchr(start, '\n', got)) {
      got = static_cast<size_t>(static_cast<const char *>(newline) - start) + 1;
      line_end = true;
    }
    if (inf->cur_line.n_alloc < len + got + 1) {
      astring_reserve(&inf->cur_line, std::max(2 * len, len + got + 1));
    }
    memcpy(inf->cur_line.str + len, start, got);
    inf->block_pos += got;
    if (const void *nul = memchr(start, '\0', got)) {
      inf_nul_refuse(inf, len + static_cast<size_t>(static_cast<const char *>(nul) - start));
    }
    len += got;
    if (len - (line_end ? 1 : 0) > INF_MAX_LINE_LENGTH && (line_end || len == most)) {
      inf_long_line_refuse(inf);
    }
  }
  char *line = inf->cur_line.str;
  if (line_end) {
    len--;
    if (len > 0 && line[len - 1] == '\r') {
      len--;
    }
  }
  line[len] = '\0';
  inf->cur_line.n = len + 1;
  *length = len;
  return true;
}

bool inf_is_include_line(inputfile *inf)
{
  return !inf->in_string && inf->cur_line_pos == 0
         && strncmp(inf->cur_line.str, "*include", 8) == 0;
}

int inf_include_depth(inputfile *inf)
{
  int depth = 0;
  for (inputfile *p = inf->included_from; p; p = p->included_from) {
    depth++;
  }
  return depth;
}

// The name between the double quotes of an '*include' line, in the token
// buffer.
const char *inf_include_name(inputfile *inf)
{
  const char *c = skip_space(inf->cur_line.str + 8);
  if (*c != '"') {
    inputfile_fatal(inf, "Did not find opening doublequote for '*include' line");
  }
  c++;
  const char *end = strchr(c, '"');
  if (!end) {
    inputfile_fatal(inf, "Did not find closing doublequote for '*include' line");
  }
  const char *rest = skip_space(end + 1);
  if (*rest != '\0' && !is_comment(*rest)) {
    inputfile_fatal(inf, "Junk after filename for '*include' line");
  }
  return inf_set_token(inf, c, end - c);
}

// The included file takes over the record, so that callers keep one handle;
// the includer's state waits in a copy behind it. Every check comes before
// the move, so a fatal end leaves a consistent chain to release.
void inf_start_include(inputfile *inf)
{
  const char *name = inf_include_name(inf);
  if (!data_file_name_allowed(name)) {
    inf_fatalf(inf,
                     "Refusing to include \"%s\": only relative names without "
                     "\"..\" are searched in the data path", name);
  }
  if (inf_include_depth(inf) >= INF_MAX_INCLUDE_DEPTH) {
    inf_fatalf(inf, "Too many nested '*include' levels (more than %d) for \"%s\"",
               INF_MAX_INCLUDE_DEPTH, name);
  }
  const char *found = inf->find_file_fn(name);
  if (!found) {
    inf_fatalf(inf, "Could not find included file \"%s\"", name);
  }
  for (inputfile *p = inf; p; p = p->included_from) {
    if (strcmp(found, p->filename) == 0) {
      inf_fatalf(inf, "Recursion trap on '*include' for \"%s\"", found);
    }
  }
  fz_file *fp = fz_fopen(found, "r", FZ_METHOD_ZLIB, 0);
  if (!fp) {
    inf_fatalf(inf, "Could not open included file \"%s\"", found);
  }
  inputfile *saved = static_cast<inputfile *>(QEL_MALLOC(sizeof(*saved)));
  *saved = *inf;
  inf_init(inf, found, fp, saved->find_file_fn);
  inf->included_from = saved;
}

void inf_end_include(inputfile *inf)
{
  inputfile *saved = inf->included_from;
  inf_close_one(inf);
  *inf = *saved;
  free(saved);
}

// Loads the next line, going into included files and back out of them;
// false at the end of the input.
bool read_a_line(inputfile *inf)
{
  for (;;) {
    if (inf->at_eof) {
      return false;
    }
    bool partial = false;
    size_t len = 0;
    if (!inf_read_raw_line(inf, &len, &partial)) {
      inf->at_eof = 1;
      inf_unload_line(inf);
      if (inf->in_string) {
        inputfile_fatal(inf, "Multi-line string went to end-of-file");
      }
      if (!inf->included_from) {
        return false;
      }
      inf_end_include(inf);
      continue;
    }
    inf->line_num++;
    inf->cur_line_pos = 0;
    astring_reserve(&inf->line_copy, len + 1);
    memcpy(inf->line_copy.str, inf->cur_line.str, len + 1);
    if (partial) {
      // The line is kept: dropping it would lose the last entry of a file.
      inputfile_warning(inf, "missing newline at EOF, or failed read");
    }
    if (inf_is_include_line(inf)) {
      inf_start_include(inf);
      continue;
    }
    return true;
  }
}

const char *get_token_section_name(inputfile *inf)
{
  const char *c = inf->cur_line.str + inf->cur_line_pos;
  if (*c != '[') {
    return nullptr;
  }
  const char *end = strchr(c + 1, ']');
  if (!end) {
    return nullptr;
  }
  inf_set_position(inf, end + 1);
  return inf_set_token(inf, c + 1, end - c - 1);
}

const char *get_token_entry_name(inputfile *inf)
{
  const char *start = skip_space(inf->cur_line.str + inf->cur_line_pos);
  const char *c = start;
  while (*c != '\0' && !is_space(*c) && *c != '=') {
    if (is_comment(*c)) {
      return nullptr;
    }
    c++;
  }
  const char *end = c;
  while (*c != '=') {
    if (*c == '\0' || is_comment(*c)) {
      return nullptr;
    }
    c++;
  }
  inf_set_position(inf, c + 1);
  return inf_set_token(inf, start, end - start);
}

const char *get_token_end_of_line(inputfile *inf)
{
  const char *c = skip_space(inf->cur_line.str + inf->cur_line_pos);
  if (*c != '\0' && !is_comment(*c)) {
    return nullptr;
  }
  inf_unload_line(inf);
  return inf_set_token(inf, " ", 1);
}

const char *get_token_char(inputfile *inf, char wanted)
{
  const char *c = skip_space(inf->cur_line.str + inf->cur_line_pos);
  if (*c != wanted) {
    return nullptr;
  }
  inf_set_position(inf, c + 1);
  return inf_set_token(inf, c, 1);
}

const char *get_token_table_start(inputfile *inf)
{
  return get_token_char(inf, '{');
}

const char *get_token_table_end(inputfile *inf)
{
  return get_token_char(inf, '}');
}

const char *get_token_comma(inputfile *inf)
{
  return get_token_char(inf, ',');
}

void inf_pending_append(inputfile *inf, size_t *pending_len, const char *text,
                        size_t len)
{
  astring_reserve(&inf->pending_string, *pending_len + len + 2);
  char *out = inf->pending_string.str + *pending_len;
  memcpy(out, text, len);
  out[len] = '\n';
  *pending_len += len + 1;
}

// A quoted string from the quote at quote_pos, over as many lines as it
// takes. The token keeps the opening quote and the escapes; the reader
// resolves them.
const char *inf_read_string(inputfile *inf, size_t quote_pos, bool marked)
{
  size_t pending_len = 0;
  size_t start = quote_pos;
  size_t scan = quote_pos + 1;
  for (;;) {
    const char *line = inf->cur_line.str;
    const char *c = line + scan;
    for (;;) {
      c += strcspn(c, "\"\\");
      if (*c != '\\') {
        break;
      }
      c += c[1] != '\0' ? 2 : 1;
    }
    if (*c == '"') {
      size_t seg = c - (line + start);
      astring_reserve(&inf->token, pending_len + seg + 1);
      if (pending_len > 0) {
        memcpy(inf->token.str, inf->pending_string.str, pending_len);
      }
      memcpy(inf->token.str + pending_len, line + start, seg);
      inf->token.str[pending_len + seg] = '\0';
      inf->in_string = 0;
      inf_set_position(inf, c + 1);
      break;
    }
    inf_pending_append(inf, &pending_len, line + start, c - (line + start));
    if (!inf->in_string) {
      inf->in_string = 1;
      inf->string_start_line = inf->line_num;
    }
    if (!read_a_line(inf)) {
      inputfile_fatal(inf, "Bad return for multi-line string from read_a_line");
    }
    start = 0;
    scan = 0;
  }
  if (marked) {
    if (inf->cur_line.str[inf->cur_line_pos] == ')') {
      inf->cur_line_pos++;
    } else {
      inputfile_warning(inf, "Missing end of i18n string marking");
    }
  }
  return inf->token.str;
}

const char *get_token_value(inputfile *inf)
{
  const char *line = inf->cur_line.str;
  const char *c = skip_space(line + inf->cur_line_pos);
  if (*c == '-' || is_digit(*c)) {
    const char *start = c++;
    while (is_digit(*c)) {
      c++;
    }
    if (*c != '\0' && *c != ',' && !is_space(*c) && !is_comment(*c)) {
      return nullptr;
    }
    inf_set_position(inf, c);
    return inf_set_token(inf, start, c - start);
  }
  bool marked = c[0] == '_' && c[1] == '(';
  if (marked) {
    c = skip_space(c + 2);
  }
  if (*c != '"') {
    return nullptr;
  }
  return inf_read_string(inf, static_cast<size_t>(c - line), marked);
}

using token_reader_fn = const char *(*)(inputfile *inf);

const token_reader_fn token_readers[INF_TOK_LAST] = {
  get_token_section_name, get_token_entry_name, get_token_end_of_line,
  get_token_table_start, get_token_table_end, get_token_comma,
  get_token_value,
};

}  // namespace

inputfile *inputfile_open(const char *filename, inf_find_file_fn find_file_fn)
{
  assert(filename);
  assert(strlen(filename)>0);
  fz_file *fp = fz_fopen(filename, "r", FZ_METHOD_ZLIB, 0);
  if (!fp) {
    return nullptr;
  }
  inputfile *inf = static_cast<inputfile *>(QEL_MALLOC(sizeof(*inf)));
  inf_init(inf, filename, fp, find_file_fn);
  return inf;
}

void inputfile_close_all(inputfile *inf)
{
  while (inf) {
    inputfile *includer = inf->included_from;
    inf_close_one(inf);
    free(inf);
    inf = includer;
  }
}

const char *inputfile_try_token(inputfile *inf, inf_token_type type)
{
  inf_check(inf);
  assert(type >= INF_TOK_FIRST && type < INF_TOK_LAST);
  if (inf->cur_line.n == 0 && !read_a_line(inf)) {
    return nullptr;
  }
  return token_readers[type](inf);
}

const char *inputfile_require_token(inputfile *inf, inf_token_type type)
{
  const char *token = inputfile_try_token(inf, type);
  if (!token) {
    inf_fatalf(inf, "Did not find required token: %s", token_names[type]);
  }
  return token;
}

int inputfile_skip_tokens(inputfile *inf, inf_token_type type)
{
  int count = 0;
  while (inputfile_try_token(inf, type)) {
    count++;
  }
  return count;
}

int have_line(inputfile *inf)
{
  inf_check(inf);
  return inf->cur_line.n > 0;
}

int inputfile_at_line_end(inputfile *inf)
{
  inf_check(inf);
  return static_cast<size_t>(inf->cur_line_pos) >= inf_line_length(inf);
}

int inputfile_at_file_end(inputfile *inf)
{
  inf_check(inf);
  return inf->at_eof;
}

void inputfile_report(inputfile *inf, int level, const char *message)
{
  if (level == LOG_DEBUG) {
    return;
  }
  if (message) {
    log_message(level, "%s", message);
  }
  log_message(level, "  file \"%s\", line %d, pos %d%s", inf->filename,
              inf->line_num, inf->cur_line_pos, inf->at_eof ? ", EOF" : "");
  if (inf->cur_line.n > 0) {
    log_message(level, "  looking at: '%s'",
                inf->cur_line.str + inf->cur_line_pos);
  }
  if (inf->line_copy.n > 1) {
    log_message(level, "  original line: '%s'", inf->line_copy.str);
  }
  if (inf->in_string) {
    log_message(level, "  processing string starting at line %d",
                inf->string_start_line);
  }
  for (inputfile *p = inf->included_from; p; p = p->included_from) {
    log_message(level, "  included from file \"%s\", line %d", p->filename,
                p->line_num);
  }
}

void inputfile_warning(inputfile *inf, const char *message)
{
  inputfile_report(inf, LOG_NORMAL, message);
}

void inputfile_fatal(inputfile *inf, const char *message)
{
  inputfile_report(inf, LOG_FATAL, message);
  fatal_exit();
}
