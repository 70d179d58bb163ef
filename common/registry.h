// Section files: the one text format of rulesets, saved games, tile sets,
// help data and the client's options. A file is a list of named sections of
// named entries holding an integer or a string; vectors and tables in the
// text become ordinary entries with derived names, each reached by the path
// "section.entry".
#pragma once

#include "genlist.h"
#include "hash.h"
#include "log.h"
#include "sbuffer.h"

struct sectionfile_entry {
  char *name;    // the part of the path after the section
  char *svalue;  // null for an integer entry
  int ivalue;
  int used;      // how often a lookup has found it
};

struct sectionfile_section {
  char *name;
  genlist entries;  // of sectionfile_entry, in file order
};

struct sectionfile_index {
  hash_map *table;  // "section.entry" -> the genlist_node of its entry
  int num_entries;  // when built
  int allow_duplicates;
  int num_duplicates;
};

struct sectionfile {
  char *filename;  // null for a file built in memory
  int num_entries;
  genlist sections;  // of sectionfile_section, in file order
  sectionfile_index *hash;
  sbuffer *sb;       // every record, name and string of the file
  void *big_texts;   // texts too long for an sbuffer block, chained
  // The link of the entry found last: readers mostly look entries up in
  // the order of the file, and the next one is tried before the index.
  genlist_node *cursor;
  size_t cursor_prefix_len;  // of "section." in the cursor's entry key
};

void sectionfile_make_empty(sectionfile *sf);
// 1 on success, 0 after a message when the file cannot be opened. The
// lenient form keeps the later of two equal entries, the strict one stops.
int sectionfile_read_lenient(sectionfile *sf, const char *filename);
int sectionfile_read_strict(sectionfile *sf, const char *filename);
// Level 0 writes plain text, 1 to 9 gzip. 1 on success, 0 on failure.
int sectionfile_write(sectionfile *sf, const char *filename, int compression_level);
void sectionfile_release(sectionfile *sf);
void sectionfile_report_unused(sectionfile *sf, const char *filename);

// Lookups take a printf-style path; names from files go in as arguments.
// The required forms stop the program on a missing or mistyped entry.
const char *sectionfile_get_str(sectionfile *sf, const char *path, ...)
    QEL_PRINTF(2, 3);
int sectionfile_get_int(sectionfile *sf, const char *path, ...) QEL_PRINTF(2, 3);
const char *sectionfile_get_str_or_int(sectionfile *sf, int *ival,
                                       const char *path, ...) QEL_PRINTF(3, 4);
int sectionfile_get_int_or(sectionfile *sf, int def, const char *path, ...)
    QEL_PRINTF(3, 4);
const char *sectionfile_get_str_or(sectionfile *sf, const char *def,
                                   const char *path, ...) QEL_PRINTF(3, 4);
int sectionfile_has_entry(sectionfile *sf, const char *path, ...) QEL_PRINTF(2, 3);
int sectionfile_vector_length(sectionfile *sf, const char *path, ...)
    QEL_PRINTF(2, 3);
// New arrays for the caller to free; null for an empty vector. The strings
// stay owned by the file.
int *sectionfile_get_int_vector(sectionfile *sf, int *count, const char *path, ...)
    QEL_PRINTF(3, 4);
const char **sectionfile_get_str_vector(sectionfile *sf, int *count,
                                        const char *path, ...) QEL_PRINTF(3, 4);
const char **sectionfile_sections_with_prefix(sectionfile *sf, const char *prefix,
                                              int *count);
sectionfile_entry *sectionfile_entry_at(sectionfile *sf, const char *path);

// Adding never replaces an earlier entry of the same path.
void sectionfile_put_int(sectionfile *sf, int value, const char *path, ...)
    QEL_PRINTF(3, 4);
void sectionfile_put_str(sectionfile *sf, const char *text, const char *path, ...)
    QEL_PRINTF(3, 4);
sectionfile_entry *sectionfile_add_entry(sectionfile *sf, const char *fullpath);

void sectionfile_build_index(sectionfile *sf, int allow_duplicates);
int sectionfile_has_index(sectionfile *sf);
void sectionfile_drop_index(sectionfile *sf);

// Escaped text in a buffer that the next call reuses; null releases it.
const char *sectionfile_escape(const char *text);
// A string value (the token after its opening quote) with its escapes
// resolved, copied into the sbuffer.
char *sectionfile_unescape(sbuffer *sb, const char *text);
