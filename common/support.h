// Bounded text operations: every result is terminated, nothing is written
// past the buffer, truncation is silent and visible through the lengths.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "log.h"

int safe_vsnprintf(char *str, size_t n, const char *format, va_list args);
int safe_snprintf(char *str, size_t n, const char *format, ...) QEL_PRINTF(3, 4);
int append_snprintf(char *str, size_t n, const char *format, ...) QEL_PRINTF(3, 4);

size_t safe_strlcpy(char *dest, const char *src, size_t n);
size_t safe_strlcat(char *dest, const char *src, size_t n);

int str_casecmp(const char *a, const char *b);
int str_ncasecmp(const char *a, const char *b, size_t n);

const char *error_text(int errnum);

// Walks to the terminator of the text in `buffer` and takes its length off
// *nleft.
char *string_end_remaining(char *buffer, size_t *nleft);

// Copies a text into a fixed char array, cut to fit.
template <size_t N>
inline void safe_strcpy_array(char (&dest)[N], const char *src)
{
  safe_strlcpy(dest, src, N);
}
