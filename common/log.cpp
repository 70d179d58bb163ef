/*
 * Filters messages by level, writes them to a log file or standard error and to an optional
 * callback, and folds runs of identical messages into summaries. A message that passes the
 * threshold goes from log_message through log_message_va, which picks the stream, formats into one
 * of two buffers, compares it with the other and hands the text to log_emit. Threshold, sinks,
 * repeat counters and the list of debug source files are process-wide state, used without locking.
 * log_level_from_text fills that list but only returns the level, so the caller still has to pass
 * it to log_setup or log_set_threshold.
 */
#include "log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mem.h"
#include "support.h"

namespace {

constexpr int LOG_BUFFER_SIZE = 512;

// One source file named in a "3:" level argument. `name` is a heap copy owned by the list and
// freed by log_debug_files_clear.
struct log_debug_file {
  char *name;
  int min_line;
  int max_line;
};

struct log_repeat_state {
  char buffers[2][LOG_BUFFER_SIZE];
  int next;        // buffer that receives the next message
  int repeats;     // identical messages since the last distinct one
  int threshold;   // repeat count at which the next summary is written
  int reported;    // repeats already covered by summaries
  int prev_level;  // level of the last distinct message
};

int log_level = 0;
const char *log_file_name = nullptr;
log_callback_fn log_callback = nullptr;
// prev_level starts at -1, which no log_level_value equals; with 0, an empty first message at
// LOG_FATAL would match the zeroed buffer and count as a repeat.
log_repeat_state repeat_state = {{{0}}, 0, 0, 2, 0, -1};

int log_debug_file_count = 0;
log_debug_file *log_debug_files = nullptr;

fatal_hook_fn fatal_hook = nullptr;

void log_emit(FILE *stream, int level, const char *text)
{
  if (log_callback) {
    // The text lies in a reused buffer or on the stack of log_emit_summary, so a callback that
    // keeps it must copy it.
    log_callback(level, text);
  }
  // With a callback and no file the stream stays silent; with both, the message goes to both.
  if (log_file_name || !log_callback) {
    fprintf(stream, "%d: %s\n", level, text);
  }
}

void log_emit_summary(FILE *stream, int level, int count, int total)
{
  char summary[LOG_BUFFER_SIZE];
  if (count == 1) {
    safe_strlcpy(summary, "last message repeated once", sizeof(summary));
  } else {
    safe_snprintf(summary, sizeof(summary), "last message repeated %d times",
                  count);
  }
  if (total > 2) {
    append_snprintf(summary, sizeof(summary), " (total %d repeats)", total);
  }
  log_emit(stream, level, summary);
}

// A distinct message arrived: write what the pending repeats have not yet
// covered.
void log_flush_repeats(FILE *stream, const char *previous)
{
  log_repeat_state &rs = repeat_state;
  if (rs.repeats == 0 || rs.repeats == rs.reported) {
    return;
  }
  // A single repeat is written out again in full instead of as a summary. Nothing is reported yet
  // at that point, since the first summary comes at two repeats.
  if (rs.repeats == 1) {
    log_emit(stream, rs.prev_level, previous);
  } else {
    log_emit_summary(stream, rs.prev_level, rs.repeats - rs.reported,
                     rs.repeats);
  }
}

void log_debug_files_clear()
{
  for (int i = 0; i < log_debug_file_count; i++) {
    free(log_debug_files[i].name);
  }
  free(log_debug_files);
  log_debug_files = nullptr;
  log_debug_file_count = 0;
}

}  // namespace

void log_setup(const char *filename, int level, log_callback_fn callback)
{
  log_level = level;
  log_file_name = filename;
  log_callback = callback;
  // Written only if the new level is at least LOG_VERBOSE. In that case a log file that cannot be
  // opened ends the program here rather than at a later message.
  log_message(LOG_VERBOSE, "log started");
}

void log_set_threshold(int level)
{
  log_level = level;
}

int log_threshold_get()
{
  return log_level;
}

void log_message(int level, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  log_message_va(level, format, args);
  va_end(args);
}

void log_message_va(int level, const char *format, va_list args)
{
  if (level > log_level) {
    return;
  }

  FILE *stream = stderr;
  if (log_file_name) {
    // Opened for appending and closed again for each message, before any repeat state changes.
    stream = fopen(log_file_name, "a");
    if (!stream) {
      fprintf(stderr, "Couldn't open logfile: %s for appending.\n",
              log_file_name);
      fatal_exit();
    }
  }

  log_repeat_state &rs = repeat_state;
  char *current = rs.buffers[rs.next];
  const char *previous = rs.buffers[1 - rs.next];
  safe_vsnprintf(current, LOG_BUFFER_SIZE, format, args);

  if (level == rs.prev_level
      && strncmp(current, previous, LOG_BUFFER_SIZE - 1) == 0) {
    rs.repeats++;
    // Summaries come at 2, 4, 8 and so on repeats, so a long run costs few lines. At 8 repeats, 4
    // are already reported: the line says 4 times, total 8.
    if (rs.repeats == rs.threshold) {
      log_emit_summary(stream, rs.prev_level, rs.repeats - rs.reported,
                       rs.repeats);
      rs.reported = rs.repeats;
      rs.threshold *= 2;
    }
  } else {
    log_flush_repeats(stream, previous);
    rs.prev_level = level;
    rs.repeats = 0;
    rs.threshold = 2;
    rs.reported = 0;
    log_emit(stream, level, current);
  }

  // The buffers swap after a repeat too, so the other buffer holds the last message whichever
  // branch ran.
  rs.next = 1 - rs.next;
  fflush(stream);
  if (stream != stderr) {
    fclose(stream);
  }
}

int log_level_from_text(const char *text)
{
  log_debug_files_clear();

  int separators = 0;
  for (const char *c = text; *c; c++) {
    if (*c == ':') {
      separators++;
    }
  }

  if (separators == 0) {
    int level = atoi(text);
    if (level >= LOG_FATAL && level <= LOG_VERBOSE) {
      return level;
    }
    fprintf(stderr, "Bad log level %d in \"%s\".\n", level, text);
    if (level == LOG_DEBUG) {
      fprintf(stderr,
              "Marovan must be compiled with the DEBUG flag to use debug level %d.\n",
              LOG_DEBUG);
    }
    return -1;
  }

  if (strncmp(text, "3:", 2) != 0) {
    fprintf(stderr, "Badly formed log level argument \"%s\".\n", text);
    return -1;
  }

  log_debug_files = static_cast<log_debug_file *>(
      QEL_CALLOC(separators, sizeof(*log_debug_files)));
  char *rest = QEL_STRDUP(text + 2);
  int pieces = 0;
  bool empty_name = false;
  char *saveptr = nullptr;
  for (char *piece = strtok_r(rest, ":", &saveptr); piece;
       piece = strtok_r(nullptr, ":", &saveptr)) {
    // The text after "3:" has one colon fewer than were counted, so it yields at most `separators`
    // names, which is the size of the array.
    if (pieces == separators) {
      break;
    }
    log_debug_file &entry = log_debug_files[pieces];
    entry.min_line = 0;
    entry.max_line = 0;
    char *comma = strchr(piece, ',');
    if (comma) {
      *comma = '\0';
      char *second = strchr(comma + 1, ',');
      // The range counts only when both numbers are present: "a.cpp,10,20" gives 10 and 20, while
      // "a.cpp,10" keeps 0 and 0. The name is cut at the first comma either way.
      if (second && second > comma + 1 && second[1] != '\0') {
        *second = '\0';
        entry.min_line = atoi(comma + 1);
        entry.max_line = atoi(second + 1);
      }
    }
    if (piece[0] == '\0') {
      empty_name = true;
      break;
    }
    entry.name = QEL_STRDUP(piece);
    pieces++;
    log_debug_file_count = pieces;
  }
  free(rest);

  if (empty_name) {
    fprintf(stderr, "Empty filename in log level argument \"%s\".\n", text);
    return -1;
  }
  // strtok_r skips empty pieces, so "3:a::b" has three separators but two names and is refused
  // here.
  if (pieces == 0 || pieces != separators) {
    fprintf(stderr, "Badly formed log level argument \"%s\".\n", text);
    return -1;
  }
  return LOG_DEBUG;
}

log_debug_range log_file_debug_range(const char *source_file)
{
  // Without a list, each source file is wanted.
  if (log_debug_file_count == 0) {
    return {1, 0, 0};
  }
  for (int i = 0; i < log_debug_file_count; i++) {
    // A substring match, and the first entry that fits wins: "map" also selects "common/map.cpp".
    if (strstr(source_file, log_debug_files[i].name)) {
      return {1, log_debug_files[i].min_line, log_debug_files[i].max_line};
    }
  }
  return {0, 0, 0};
}

void log_reset()
{
  log_level = 0;
  log_file_name = nullptr;
  log_callback = nullptr;
  repeat_state = {{{0}}, 0, 0, 2, 0, -1};
  // The fatal hook is not part of this reset and stays set.
  log_debug_files_clear();
}

void fatal_exit()
{
  // Flushed before the hook, which may throw or jump away and never come back. A hook that returns
  // still ends in exit.
  fflush(stdout);
  if (fatal_hook) {
    fatal_hook();
  }
  exit(EXIT_FAILURE);
}

void fatal_hook_set(fatal_hook_fn hook)
{
  fatal_hook = hook;
}
