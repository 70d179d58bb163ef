/*
 * Wraps the C library's formatting and copying so that results are cut to the buffer. Both
 * printf-style functions pass through safe_vsnprintf, which tests the library's vsnprintf on its
 * first call and remembers the verdict. If the test fails, text is formatted in a large shared
 * buffer and the part that fits is copied out. The copying and appending functions return the
 * length the full text would have had, so a result of n or more means it was cut.
 */
#include "support.h"

#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mem.h"

namespace {

constexpr int VSNPRINTF_FALLBACK_SIZE = 65536;

// -1 until the probe has run, then 1 or 0.
int vsnprintf_sound = -1;
char *vsnprintf_fallback = nullptr;

// Some C libraries write past the size or return -1 on truncation; find out
// once which kind this one is.
int vsnprintf_probe_format(char *str, size_t n, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  int count = vsnprintf(str, n, format, args);
  va_end(args);
  return count;
}

bool vsnprintf_probe_sound()
{
  // With size 5 a sound library writes "0123" and a zero at index 4, leaving the 'f' at index 5,
  // and returns the full length of 10.
  char scratch[20] = "abcdefghijkl";
  int count = vsnprintf_probe_format(scratch, 5, "%s", "0123456789");
  return scratch[5] == 'f' && count == 10;
}

int fold_case(char c)
{
  // Bytes from 0x80 up become negative, which keeps them away from isupper; they are left unfolded
  // and sort before ASCII.
  int value = static_cast<signed char>(c);
  if (value >= 0 && isupper(value)) {
    value += 32;
  }
  return value;
}

}  // namespace

int safe_vsnprintf(char *str, size_t n, const char *format, va_list args)
{
  assert(str);
  assert(n>0);
  assert(format);

  if (vsnprintf_sound < 0) {
    vsnprintf_sound = vsnprintf_probe_sound() ? 1 : 0;
  }

  if (vsnprintf_sound) {
    int count = vsnprintf(str, n, format, args);
    // The cast turns a negative error result into a huge value, so the buffer is terminated in
    // that case too.
    if (static_cast<size_t>(count) >= n) {
      str[n - 1] = '\0';
    }
    return count;
  }

  if (!vsnprintf_fallback) {
    vsnprintf_fallback = static_cast<char *>(QEL_MALLOC(VSNPRINTF_FALLBACK_SIZE));
  }
  vsnprintf(vsnprintf_fallback, VSNPRINTF_FALLBACK_SIZE, format, args);
  vsnprintf_fallback[VSNPRINTF_FALLBACK_SIZE - 1] = '\0';
  size_t len = strlen(vsnprintf_fallback);
  // A text that was cut has length 65535, and one that just fills the buffer looks the same, so
  // both count as overflow.
  if (len > VSNPRINTF_FALLBACK_SIZE - 2) {
    fprintf(stderr, "Overflow in vsnprintf replacement! (buffer size %d) aborting...\n",
            VSNPRINTF_FALLBACK_SIZE);
    abort();
  }
  if (len < n) {
    memcpy(str, vsnprintf_fallback, len + 1);
  } else {
    memcpy(str, vsnprintf_fallback, n - 1);
    str[n - 1] = '\0';
  }
  return static_cast<int>(len);
}

int safe_snprintf(char *str, size_t n, const char *format, ...)
{
  assert(format);
  va_list args;
  va_start(args, format);
  int count = safe_vsnprintf(str, n, format, args);
  va_end(args);
  return count;
}

// With "abc" in a buffer of 6, appending "defg" leaves "abcde" and returns 7.
int append_snprintf(char *str, size_t n, const char *format, ...)
{
  assert(format);
  assert(str);
  assert(n>0);
  size_t len = strlen(str);
  assert(len < n);
  va_list args;
  va_start(args, format);
  int count = safe_vsnprintf(str + len, n - len, format, args);
  va_end(args);
  return static_cast<int>(len) + count;
}

size_t safe_strlcpy(char *dest, const char *src, size_t n)
{
  assert(dest);
  assert(src);
  assert(n>0);
  size_t len = strlen(src);
  size_t copied = len < n - 1 ? len : n - 1;
  // memmove permits src to overlap dest.
  memmove(dest, src, copied);
  dest[copied] = '\0';
  return len;
}

size_t safe_strlcat(char *dest, const char *src, size_t n)
{
  assert(dest);
  assert(src);
  assert(n>0);
  size_t len_dest = strlen(dest);
  assert(len_dest<n);
  size_t len_src = strlen(src);
  // Cannot wrap below zero, because len_dest < n was asserted above.
  size_t room = n - len_dest - 1;
  size_t copied = len_src < room ? len_src : room;
  memmove(dest + len_dest, src, copied);
  dest[len_dest + copied] = '\0';
  return len_dest + len_src;
}

int str_casecmp(const char *a, const char *b)
{
  for (;; a++, b++) {
    int ca = fold_case(*a);
    int cb = fold_case(*b);
    if (ca != cb || ca == 0) {
      return ca - cb;
    }
  }
}

int str_ncasecmp(const char *a, const char *b, size_t n)
{
  for (size_t i = 0; i < n; i++) {
    int ca = fold_case(a[i]);
    int cb = fold_case(b[i]);
    if (ca != cb || ca == 0) {
      return ca - cb;
    }
  }
  return 0;
}

const char *error_text(int errnum)
{
  return strerror(errnum);
}

// The caller can go on writing at the returned position with *nleft as the size: "abc" in 10 bytes
// leaves 7, the terminator's byte included.
char *string_end_remaining(char *buffer, size_t *nleft)
{
  size_t len = strlen(buffer);
  *nleft -= len;
  assert((*nleft)>0);
  return buffer + len;
}
