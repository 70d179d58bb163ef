// Files that are plain or gzip-compressed. Reading goes through zlib's gzip
// reader, which hands back the bytes of an uncompressed file unchanged, so
// section files read the same either way; writing is plain at level 0 and
// gzip at levels 1 to 9.
#pragma once

#include "log.h"

enum fz_method {
  FZ_METHOD_PLAIN = 0,  // a C library stream
  FZ_METHOD_ZLIB = 1,   // a zlib gzip stream
};

struct fz_file {
  int method;
  void *fp;  // FILE * or gzFile, by method
};

// Null when the underlying open fails; nothing is logged.
fz_file *fz_fopen(const char *filename, const char *mode, int method, int level);
// 0 on success, else the failure value of the underlying close; the record
// is released either way.
int fz_fclose(fz_file *fp);
// Like fgets: the buffer, or null at end of file or on error.
char *fz_fgets(char *buffer, int size, fz_file *fp);
// Like fread of bytes: how many were read, fewer than size only at the end
// of the file or on an error, which fz_ferror tells apart.
int fz_fread(void *buffer, int size, fz_file *fp);
int fz_fprintf(fz_file *fp, const char *format, ...) QEL_PRINTF(2, 3);
int fz_ferror(fz_file *fp);
const char *fz_strerror(fz_file *fp);
