/*
 * Wraps a C library stream or a zlib gzip stream behind one record, whose method field, set when
 * the file is opened, picks the matching call in each later operation. A method outside the two
 * known ones is logged and aborts the program. Errors belong to the open stream, so they have to
 * be asked for before the close, which frees both stream and record.
 */
#include "ioz.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "mem.h"
#include "support.h"

namespace {

constexpr int FZ_MODE_SIZE = 64;
constexpr int FZ_PRINTF_BUFFER_SIZE = 4096;

[[noreturn]] void fz_bad_method(const char *operation, int method)
{
  log_message(LOG_FATAL, "Internal error: Bad %s method: %d", operation, method);
  abort();
}

FILE *fz_plain(fz_file *fp)
{
  return static_cast<FILE *>(fp->fp);
}

gzFile fz_gz(fz_file *fp)
{
  return static_cast<gzFile>(fp->fp);
}

// Compressed output takes the whole text: one line of a saved game can be
// longer than any fixed buffer, and cutting it would corrupt the file.
int fz_gz_vprintf(fz_file *fp, const char *format, va_list args)
{
  // A text of up to 4095 bytes fits here with its NUL; from 4096 on it is formatted a second time
  // into a heap block of the exact size.
  char buffer[FZ_PRINTF_BUFFER_SIZE];
  va_list again;
  // The first vsnprintf uses up args, so the second pass needs its own copy.
  va_copy(again, args);
  int length = vsnprintf(buffer, sizeof(buffer), format, args);
  int written = 0;
  if (length < 0) {
    written = 0;
  } else if (length < FZ_PRINTF_BUFFER_SIZE) {
    written = length > 0 ? gzwrite(fz_gz(fp), buffer, length) : 0;
  } else {
    char *text = static_cast<char *>(QEL_MALLOC(length + 1));
    vsnprintf(text, length + 1, format, again);
    written = gzwrite(fz_gz(fp), text, length);
    free(text);
  }
  va_end(again);
  return written;
}

}  // namespace

fz_file *fz_fopen(const char *filename, const char *mode, int method, int level)
{
  char mode_text[FZ_MODE_SIZE];
  safe_strlcpy(mode_text, mode, sizeof(mode_text));

  // Only writing honours the caller's method, and level 0 overrides even that with a plain stream.
  // Other modes go through zlib, which also reads uncompressed files.
  if (mode_text[0] == 'w') {
    if (level == 0) {
      method = FZ_METHOD_PLAIN;
    }
  } else {
    method = FZ_METHOD_ZLIB;
  }

  fz_file *fp = static_cast<fz_file *>(QEL_MALLOC(sizeof(*fp)));
  fp->method = method;
  switch (method) {
  case FZ_METHOD_PLAIN:
    fp->fp = fopen(filename, mode_text);
    break;
  case FZ_METHOD_ZLIB:
    if (mode_text[0] == 'w') {
      // zlib takes the compression level from a digit in the mode: "w" at level 6 becomes "w6".
      append_snprintf(mode_text, sizeof(mode_text), "%d", level);
    }
    fp->fp = gzopen(filename, mode_text);
    break;
  default:
    free(fp);
    fz_bad_method("fz_fopen", method);
  }
  if (!fp->fp) {
    free(fp);
    return nullptr;
  }
  return fp;
}

int fz_fclose(fz_file *fp)
{
  int result = 0;
  switch (fp->method) {
  case FZ_METHOD_PLAIN:
    result = fclose(fz_plain(fp));
    break;
  case FZ_METHOD_ZLIB:
    result = gzclose(fz_gz(fp));
    break;
  default:
    fz_bad_method("fz_fclose", fp->method);
  }
  free(fp);
  return result;
}

char *fz_fgets(char *buffer, int size, fz_file *fp)
{
  switch (fp->method) {
  case FZ_METHOD_PLAIN:
    return fgets(buffer, size, fz_plain(fp));
  case FZ_METHOD_ZLIB:
    return gzgets(fz_gz(fp), buffer, size);
  default:
    fz_bad_method("fz_fgets", fp->method);
  }
}

int fz_fread(void *buffer, int size, fz_file *fp)
{
  switch (fp->method) {
  case FZ_METHOD_PLAIN:
    return static_cast<int>(fread(buffer, 1, size, fz_plain(fp)));
  case FZ_METHOD_ZLIB: {
    int got = gzread(fz_gz(fp), buffer, size);
    // gzread returns -1 on failure; callers get 0 instead, as inputfile.cpp casts the count to
    // size_t, where -1 would turn into a huge length.
    return got < 0 ? 0 : got;
  }
  default:
    fz_bad_method("fz_fread", fp->method);
  }
}

int fz_fprintf(fz_file *fp, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  int result = 0;
  switch (fp->method) {
  case FZ_METHOD_PLAIN:
    result = vfprintf(fz_plain(fp), format, args);
    break;
  case FZ_METHOD_ZLIB:
    result = fz_gz_vprintf(fp, format, args);
    break;
  default:
    va_end(args);
    fz_bad_method("fz_fprintf", fp->method);
  }
  va_end(args);
  return result;
}

int fz_ferror(fz_file *fp)
{
  switch (fp->method) {
  case FZ_METHOD_PLAIN:
    return ferror(fz_plain(fp));
  case FZ_METHOD_ZLIB: {
    int errnum = 0;
    gzerror(fz_gz(fp), &errnum);
    // zlib's error codes are negative; positive ones such as Z_STREAM_END are normal events and
    // count as no error.
    return errnum < 0 ? errnum : 0;
  }
  default:
    fz_bad_method("fz_ferror", fp->method);
  }
}

const char *fz_strerror(fz_file *fp)
{
  switch (fp->method) {
  case FZ_METHOD_PLAIN:
    return error_text(errno);
  case FZ_METHOD_ZLIB: {
    int errnum = 0;
    const char *text = gzerror(fz_gz(fp), &errnum);
    // Z_ERRNO means the failure came from the system, so the reason is in errno, which later calls
    // may overwrite.
    return errnum == Z_ERRNO ? error_text(errno) : text;
  }
  default:
    fz_bad_method("fz_strerror", fp->method);
  }
}
