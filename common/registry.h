// Section files: the one text format of rulesets, saved games, tile sets,
// help data and the client's options. A file is a list of named sections of
// named entries holding an integer or a string; vectors and tables in the
// text become ordinary entries with derived names, each reached by the path
// "section.entry".
#pragma once

#include <cstdint>
#include <iterator>

#include "genlist.h"
#include "log.h"
#include "sbuffer.h"

struct sectionfile_entry {
  const char *name;  // the part of the path after the section; entries may share it
  char *svalue;      // null for an integer entry
  int ivalue;
  int used;          // how often a lookup has found it
};

struct sectionfile_section;

// Entries are numbered in the order they were added and kept in blocks of a
// fixed size, so they never move. A section's entries are runs of
// consecutive numbers: one run, unless the file opened the section again
// after another one.
constexpr unsigned SF_ENTRY_BLOCK_BITS = 12;
constexpr unsigned SF_ENTRY_BLOCK_SIZE = 1u << SF_ENTRY_BLOCK_BITS;

struct sectionfile_run {
  unsigned first;  // number of the run's first entry
  unsigned count;
  int next;        // the section's next run, or -1
  sectionfile_section *section;
};

struct sectionfile_section {
  char *name;
  int first_run;  // -1 while the section is empty
  int last_run;
};

// The index from "section.entry" to entry numbers: open addressing over
// 32-bit slots, each holding an entry's number plus one in its low
// entry_bits and the high bits of its key's hash above them, so that a
// probe reads no entry but the ones whose bits agree.
struct sectionfile_index {
  uint32_t *slots;  // 0 in a free slot
  unsigned mask;    // slot count less one; the count is a power of two
  unsigned entry_bits;
  int num_entries;  // when built
  int allow_duplicates;
  int num_duplicates;
};

struct sectionfile {
  char *filename;  // null for a file built in memory
  int num_entries;
  genlist sections;  // of sectionfile_section, in file order
  sectionfile_entry **entry_blocks;
  int num_entry_blocks;  // allocated pointers in entry_blocks
  sectionfile_run *runs;  // in entry order
  int num_runs;
  int num_runs_alloc;
  sectionfile_index *hash;
  sbuffer *sb;       // every section record, name and string of the file
  void *big_texts;   // texts too long for an sbuffer block, chained
  // The entry found last and its run: readers mostly look entries up in the
  // order of the file, and the next one is tried before the index.
  int cursor_entry;  // -1 for none
  int cursor_run;
};

inline sectionfile_entry *sectionfile_entry_number(const sectionfile *sf, unsigned number)
{
  return &sf->entry_blocks[number >> SF_ENTRY_BLOCK_BITS][number & (SF_ENTRY_BLOCK_SIZE - 1)];
}

// A section's entries in order, for range-for:
//   for (sectionfile_entry *entry : sectionfile_entries(sf, section)) ...
struct sectionfile_entry_walk {
  const sectionfile *sf;
  int run;      // -1 at the end
  unsigned at;  // the entry under the walk
  unsigned end;  // past the run's last entry

  sectionfile_entry *operator*() const { return sectionfile_entry_number(sf, at); }
  sectionfile_entry_walk &operator++()
  {
    if (++at == end) {
      run_enter(sf->runs[run].next);
    }
    return *this;
  }
  bool operator==(std::default_sentinel_t) const { return run < 0; }
  void run_enter(int next_run)
  {
    run = next_run;
    if (run >= 0) {
      at = sf->runs[run].first;
      end = at + sf->runs[run].count;
    }
  }
};

struct sectionfile_entry_range {
  const sectionfile *sf;
  const sectionfile_section *section;

  sectionfile_entry_walk begin() const
  {
    sectionfile_entry_walk walk = {sf, -1, 0, 0};
    walk.run_enter(section->first_run);
    return walk;
  }
  std::default_sentinel_t end() const { return {}; }
};

inline sectionfile_entry_range sectionfile_entries(const sectionfile *sf,
                                                   const sectionfile_section *section)
{
  return {sf, section};
}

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
