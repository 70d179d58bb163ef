// Allocation wrappers: every allocation names its operation and the place
// that asked, so that an out-of-memory report points at the caller.
#pragma once

#include <cstddef>

void *mem_malloc(size_t size, const char *called_as, int line, const char *file);
void *mem_realloc(void *block, size_t size, const char *called_as, int line,
                  const char *file);
void *mem_calloc(size_t count, size_t elsize, const char *called_as, int line,
                 const char *file);
char *mem_strdup(const char *text, const char *called_as, int line,
                 const char *file);

// Ends the program with the out-of-memory report. Also the end of a size
// computation that would wrap: such a request could never be met.
[[noreturn]] void mem_exhausted(const char *called_as, unsigned long size,
                                int line, const char *file);

#define QEL_MALLOC(size) mem_malloc((size), "malloc", __LINE__, __FILE__)
#define QEL_REALLOC(block, size) \
  mem_realloc((block), (size), "realloc", __LINE__, __FILE__)
#define QEL_CALLOC(count, size) \
  mem_calloc((count), (size), "calloc", __LINE__, __FILE__)
#define QEL_STRDUP(text) mem_strdup((text), "strdup", __LINE__, __FILE__)
