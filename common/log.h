// The one process-wide log of both programs: numeric levels, a threshold,
// a message callback or a log file or standard error, and folding of
// repeated messages into "last message repeated" summaries.
#pragma once

#include <cstdarg>

#define QEL_PRINTF(fmt_index, first_arg) \
  __attribute__((format(printf, fmt_index, first_arg)))

enum log_level_value {
  LOG_FATAL = 0,
  LOG_NORMAL = 1,
  LOG_VERBOSE = 2,
  LOG_DEBUG = 3,
};

using log_callback_fn = void (*)(int level, const char *text);

// The caller keeps `filename` alive: it is stored, not copied.
void log_setup(const char *filename, int level, log_callback_fn callback);
void log_set_threshold(int level);
int log_threshold_get();

void log_message(int level, const char *format, ...) QEL_PRINTF(2, 3);
void log_message_va(int level, const char *format, va_list args);

// Parses a command-line level ("0".."2", or "3:file[,min,max]:..."); returns
// the level or -1 after a message on standard error.
int log_level_from_text(const char *text);

struct log_debug_range {
  int wanted;
  int min_line;
  int max_line;
};
log_debug_range log_file_debug_range(const char *source_file);

// Back to the state of a fresh process (threshold 0, no file, no callback,
// no pending repeats). For tests and fuzz drivers.
void log_reset();

// Every fatal end of the program goes through here: exit status 1, unless a
// hook is set (tests and fuzz targets set one that throws or jumps away).
using fatal_hook_fn = void (*)();
[[noreturn]] void fatal_exit();
void fatal_hook_set(fatal_hook_fn hook);
