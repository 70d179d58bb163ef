#include "registry.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "astring.h"
#include "hash.h"
#include "inputfile.h"
#include "ioz.h"
#include "mem.h"
#include "shared.h"
#include "support.h"

namespace {

// Texts longer than this get a block of their own: an sbuffer block could
// not hold them, and a few huge ones would waste most of a block each.
constexpr size_t SF_BIG_TEXT_SIZE = 16384;
constexpr size_t SF_PATH_SIZE = 1024;
constexpr size_t SF_LOOKUP_COPY_SIZE = 2048;

const char *sf_name(const sectionfile *sf)
{
  return sf->filename ? sf->filename : "(anonymous)";
}

// ---- Storage -------------------------------------------------------------

char *sf_store_big(sectionfile *sf, size_t size)
{
  char *block = static_cast<char *>(QEL_MALLOC(sizeof(void *) + size));
  memcpy(block, &sf->big_texts, sizeof(void *));
  sf->big_texts = block;
  return block + sizeof(void *);
}

void sf_release_big(sectionfile *sf)
{
  char *block = static_cast<char *>(sf->big_texts);
  while (block) {
    char *older;
    memcpy(&older, block, sizeof(char *));
    free(block);
    block = older;
  }
  sf->big_texts = nullptr;
}

// A copy of the first len characters of text.
char *sf_store(sectionfile *sf, const char *text, size_t len)
{
  char *copy = len + 1 <= SF_BIG_TEXT_SIZE ? sbuffer_take_text(sf->sb, len + 1)
                                           : sf_store_big(sf, len + 1);
  memcpy(copy, text, len);
  copy[len] = '\0';
  return copy;
}

// Resolves the escapes of a string value into out, which has room for the
// text; returns the length written.
size_t text_unescape(char *out, const char *text)
{
  char *o = out;
  for (const char *c = text; *c; c++) {
    if (*c != '\\') {
      // Most strings hold no escape at all: copy up to the next one whole.
      size_t plain = strcspn(c, "\\");
      memcpy(o, c, plain);
      o += plain;
      c += plain;
      if (*c == '\0') {
        break;
      }
    }
    c++;
    if (*c == '\0') {
      break;
    } else if (*c == 'n') {
      *o++ = '\n';
    } else if (*c != '\n') {
      *o++ = *c;
    }
  }
  *o = '\0';
  return o - out;
}

char *sf_store_unescaped(sectionfile *sf, const char *text)
{
  size_t len = strlen(text);
  char *out = len + 1 <= SF_BIG_TEXT_SIZE ? sbuffer_take_text(sf->sb, len + 1)
                                          : sf_store_big(sf, len + 1);
  text_unescape(out, text);
  return out;
}

// Integers saturate at the ends of the int range; every valid number reads
// as atoi would read it.
int int_from_text(const char *text)
{
  const char *c = text;
  bool negative = *c == '-';
  c += negative;
  long long value = 0;
  const long long limit = static_cast<long long>(INT_MAX) + 1;
  for (; isdigit(static_cast<unsigned char>(*c)); c++) {
    value = value * 10 + (*c - '0');
    if (value > limit) {
      value = limit;
    }
  }
  if (negative) {
    value = -value;
  }
  if (value > INT_MAX) {
    value = INT_MAX;
  }
  return static_cast<int>(value);
}

sectionfile_section *sf_new_section(sectionfile *sf, const char *name, size_t len)
{
  void *place = sbuffer_take(sf->sb, sizeof(sectionfile_section));
  sectionfile_section *section = new (place) sectionfile_section;
  section->name = sf_store(sf, name, len);
  section->first_run = -1;
  section->last_run = -1;
  genlist_put_at(&sf->sections, section, -1);
  return section;
}

// Makes room for entry number n.
void sf_entry_blocks_reserve(sectionfile *sf, unsigned n)
{
  int block = static_cast<int>(n >> SF_ENTRY_BLOCK_BITS);
  if (block < sf->num_entry_blocks) {
    return;
  }
  int grown = sf->num_entry_blocks == 0 ? 8 : 2 * sf->num_entry_blocks;
  sf->entry_blocks = static_cast<sectionfile_entry **>(
      QEL_REALLOC(sf->entry_blocks, grown * sizeof(sectionfile_entry *)));
  for (int i = sf->num_entry_blocks; i < grown; i++) {
    sf->entry_blocks[i] = nullptr;
  }
  sf->num_entry_blocks = grown;
}

// The entry numbered n (the next one) joins the section: it lengthens the
// section's last run when that run ends just before it.
void sf_section_append(sectionfile *sf, sectionfile_section *section, unsigned n)
{
  if (section->last_run >= 0) {
    sectionfile_run *last = &sf->runs[section->last_run];
    if (last->first + last->count == n) {
      last->count++;
      return;
    }
  }
  if (sf->num_runs == sf->num_runs_alloc) {
    sf->num_runs_alloc = sf->num_runs_alloc == 0 ? 16 : 2 * sf->num_runs_alloc;
    sf->runs = static_cast<sectionfile_run *>(
        QEL_REALLOC(sf->runs, sf->num_runs_alloc * sizeof(sectionfile_run)));
  }
  int run = sf->num_runs++;
  sf->runs[run] = {n, 1, -1, section};
  if (section->last_run >= 0) {
    sf->runs[section->last_run].next = run;
  } else {
    section->first_run = run;
  }
  section->last_run = run;
}

// The name is stored already (entries may share it).
sectionfile_entry *sf_new_entry(sectionfile *sf, sectionfile_section *section, char *name)
{
  unsigned n = static_cast<unsigned>(sf->num_entries);
  sf_entry_blocks_reserve(sf, n);
  sectionfile_entry *&block = sf->entry_blocks[n >> SF_ENTRY_BLOCK_BITS];
  if (!block) {
    block = static_cast<sectionfile_entry *>(
        QEL_MALLOC(SF_ENTRY_BLOCK_SIZE * sizeof(sectionfile_entry)));
  }
  sectionfile_entry *entry = sectionfile_entry_number(sf, n);
  entry->name = name;
  entry->svalue = nullptr;
  entry->ivalue = 0;
  entry->used = 0;
  sf_section_append(sf, section, n);
  sf->num_entries++;
  return entry;
}

// The run that holds entry n: runs are in entry order.
int sf_run_of(const sectionfile *sf, unsigned n)
{
  int low = 0;
  int high = sf->num_runs - 1;
  while (low < high) {
    int mid = (low + high + 1) / 2;
    if (sf->runs[mid].first <= n) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

void sf_free_index(sectionfile *sf)
{
  sf->cursor_entry = -1;
  if (sf->hash) {
    free(sf->hash->slots);
    free(sf->hash);
    sf->hash = nullptr;
  }
}

void sf_free_entries(sectionfile *sf)
{
  for (int i = 0; i < sf->num_entry_blocks; i++) {
    free(sf->entry_blocks[i]);
  }
  free(sf->entry_blocks);
  sf->entry_blocks = nullptr;
  sf->num_entry_blocks = 0;
  free(sf->runs);
  sf->runs = nullptr;
  sf->num_runs = 0;
  sf->num_runs_alloc = 0;
  sf->num_entries = 0;
}

// ---- Index ---------------------------------------------------------------

// Texts are hashed eight bytes at a time: the index hashes every key of a
// file, and hundreds of thousands of them add up. The last one to seven
// bytes are read as whole words, which may take in bytes hashed before:
// a loop of single bytes would cost more than all the rest.
uint64_t text_tail_word(const char *text, size_t len)
{
  uint64_t word;
  if (len >= 8) {
    memcpy(&word, text + len - 8, 8);
    return word;
  }
  if (len >= 4) {
    uint32_t low, high;
    memcpy(&low, text, 4);
    memcpy(&high, text + len - 4, 4);
    return low | static_cast<uint64_t>(high) << 32;
  }
  return static_cast<unsigned char>(text[0])
         | static_cast<uint64_t>(static_cast<unsigned char>(text[len / 2])) << 8
         | static_cast<uint64_t>(static_cast<unsigned char>(text[len - 1])) << 16;
}

uint64_t text_hash(const char *text, size_t len)
{
  constexpr uint64_t mix = 0xbf58476d1ce4e5b9u;
  uint64_t h = len * 0x9e3779b97f4a7c15u;
  for (size_t at = 0; at + 8 <= len; at += 8) {
    uint64_t word;
    memcpy(&word, text + at, 8);
    h = (h ^ word) * mix;
    h ^= h >> 31;
  }
  if (len % 8 != 0) {
    h = (h ^ text_tail_word(text, len)) * mix;
    h ^= h >> 31;
  }
  return h;
}

uint32_t hash_finish(uint64_t h)
{
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  h ^= h >> 33;
  return static_cast<uint32_t>(h);
}

// The hash of the key "a.b", a being the key up to its first dot: the key
// of an entry need not be stored whole, and the section's part is hashed
// once for all its entries.
uint32_t key_hash_of_parts(uint64_t first_hash, const char *rest, size_t rest_len)
{
  return hash_finish(first_hash * 0x94d049bb133111ebu ^ text_hash(rest, rest_len));
}

uint32_t key_hash(const char *path)
{
  const char *dot = strchr(path, '.');
  if (!dot) {
    return 0;  // no key is without a dot: any hash will do
  }
  return key_hash_of_parts(text_hash(path, dot - path), dot + 1, strlen(dot + 1));
}

// The hash of the key of an entry of a section whose name holds a dot: the
// key is split inside the section's name.
uint32_t dotted_entry_key_hash(const sectionfile_section *section, const char *name)
{
  astring key = {};
  size_t section_len = strlen(section->name);
  size_t name_len = strlen(name);
  astring_reserve(&key, section_len + name_len + 2);
  memcpy(key.str, section->name, section_len);
  key.str[section_len] = '.';
  memcpy(key.str + section_len + 1, name, name_len + 1);
  uint32_t hash = key_hash(key.str);
  astring_release(&key);
  return hash;
}

// Whether path is "<section>.<name>".
bool sf_key_is(const char *path, const sectionfile_section *section, const char *name)
{
  const char *s = section->name;
  while (*s && *s == *path) {
    s++;
    path++;
  }
  return *s == '\0' && *path == '.' && strcmp(path + 1, name) == 0;
}

// Whether two entries have the same key; sections whose names hold a dot
// may make equal keys of different names.
bool sf_keys_equal(const sectionfile *sf, unsigned first, unsigned second)
{
  const sectionfile_section *first_section = sf->runs[sf_run_of(sf, first)].section;
  const sectionfile_section *second_section = sf->runs[sf_run_of(sf, second)].section;
  const char *first_name = sectionfile_entry_number(sf, first)->name;
  const char *second_name = sectionfile_entry_number(sf, second)->name;
  if (first_section == second_section) {
    return strcmp(first_name, second_name) == 0;
  }
  astring key = {};
  size_t section_len = strlen(first_section->name);
  size_t name_len = strlen(first_name);
  astring_reserve(&key, section_len + name_len + 2);
  memcpy(key.str, first_section->name, section_len);
  key.str[section_len] = '.';
  memcpy(key.str + section_len + 1, first_name, name_len + 1);
  bool equal = sf_key_is(key.str, second_section, second_name);
  astring_release(&key);
  return equal;
}

// An entry on its way into the index: its key's hash and its number.
struct index_item {
  uint32_t hash;
  unsigned entry;
};

uint32_t index_entry_mask(const sectionfile_index *index)
{
  return (1u << index->entry_bits) - 1;
}

unsigned index_slot_entry(const sectionfile_index *index, uint32_t slot)
{
  return (slot & index_entry_mask(index)) - 1;
}

// The slot of the entry with this key, or the free slot where it would go;
// same_key tells whether the entry numbered n has the key.
template <typename SameKey>
uint32_t *sf_index_probe(const sectionfile_index *index, uint32_t hash, SameKey same_key)
{
  const uint32_t high = ~index_entry_mask(index);
  for (unsigned i = hash & index->mask;; i = (i + 1) & index->mask) {
    uint32_t *slot = &index->slots[i];
    if (*slot == 0
        || ((*slot & high) == (hash & high) && same_key(index_slot_entry(index, *slot)))) {
      return slot;
    }
  }
}

// Room for n entries with a quarter of the slots free at least.
unsigned sf_index_slot_count(unsigned n)
{
  unsigned slots = 16;
  while (slots - slots / 4 <= n) {
    if (slots >= 1u << 31) {
      mem_exhausted("calloc", static_cast<unsigned long>(-1), __LINE__, __FILE__);
    }
    slots *= 2;
  }
  return slots;
}

// Calls visit(item) for every entry, in the order of the file's sections.
template <typename Visit>
void sf_index_items_visit(sectionfile *sf, Visit visit)
{
  for (sectionfile_section *section :
       genlist_items<sectionfile_section>(&sf->sections)) {
    uint64_t section_hash = text_hash(section->name, strlen(section->name));
    bool dotted = strchr(section->name, '.') != nullptr;
    for (sectionfile_entry_walk walk = sectionfile_entries(sf, section).begin();
         walk != std::default_sentinel; ++walk) {
      const char *name = (*walk)->name;
      uint32_t hash = dotted ? dotted_entry_key_hash(section, name)
                             : key_hash_of_parts(section_hash, name, strlen(name));
      visit(index_item{hash, walk.at});
    }
  }
}

// Puts the entry of the item into the index. Of two entries with one key
// the later one stays and the earlier counts as used, when the index
// allows duplicates; else false comes back for the later one.
bool sf_index_insert(sectionfile *sf, index_item item)
{
  sectionfile_index *index = sf->hash;
  uint32_t *slot = sf_index_probe(index, item.hash, [&](unsigned other) {
    return sf_keys_equal(sf, other, item.entry);
  });
  if (*slot != 0) {
    if (!index->allow_duplicates) {
      return false;
    }
    sectionfile_entry_number(sf, index_slot_entry(index, *slot))->used++;
    index->num_duplicates++;
  }
  *slot = (item.hash & ~index_entry_mask(index)) | (item.entry + 1);
  return true;
}

[[noreturn]] void sf_index_repeated(sectionfile *sf, unsigned n)
{
  log_message(LOG_FATAL, "Tried to insert same value twice: %s.%s (sectionfile %s)",
              sf->runs[sf_run_of(sf, n)].section->name, sectionfile_entry_number(sf, n)->name,
              sf_name(sf));
  fatal_exit();
}

// Fills the index in the order of the file; a repeated key that the index
// does not allow ends the program, naming the first one. The home slots of
// the next few entries are asked for ahead of their turn: in a big index
// nearly every entry would otherwise wait for a cache miss of its own.
void sf_index_fill(sectionfile *sf)
{
  constexpr unsigned AHEAD = 16;
  index_item pending[AHEAD];
  unsigned count = 0;
  const sectionfile_index *index = sf->hash;
  sf_index_items_visit(sf, [&](index_item item) {
    __builtin_prefetch(&index->slots[item.hash & index->mask], 1);
    index_item &turn = pending[count++ % AHEAD];
    if (count > AHEAD && !sf_index_insert(sf, turn)) {
      sf_index_repeated(sf, turn.entry);
    }
    turn = item;
  });
  for (unsigned i = count > AHEAD ? count - AHEAD : 0; i < count; i++) {
    if (!sf_index_insert(sf, pending[i % AHEAD])) {
      sf_index_repeated(sf, pending[i % AHEAD].entry);
    }
  }
}

// ---- Keys ----------------------------------------------------------------

// An entry name ("u12.hp", "v,2") built piece by piece without formatting.
struct sf_key {
  astring text;
  size_t len;
};

void key_cut(sf_key *key, size_t len)
{
  key->len = len;
  key->text.str[len] = '\0';
}

void key_add(sf_key *key, const char *text, size_t len)
{
  astring_reserve(&key->text, key->len + len + 1);
  memcpy(key->text.str + key->len, text, len);
  key->len += len;
  key->text.str[key->len] = '\0';
}

void key_add_char(sf_key *key, char c)
{
  key_add(key, &c, 1);
}

void key_add_int(sf_key *key, int value)
{
  char digits[16];
  int len = safe_snprintf(digits, sizeof(digits), "%d", value);
  key_add(key, digits, len);
}

// ---- Names ---------------------------------------------------------------

// Names repeat from section to section (every player has a "u12.hp"), so
// a read stores each one once and its entries share it. Past a limit new
// names are stored plainly: a file of distinct names gains nothing.
constexpr unsigned NAME_SET_MOST = 1u << 16;

struct name_set {
  struct slot {
    uint32_t hash;
    uint32_t len;
    char *name;  // null in a free slot
  };
  slot *slots;
  unsigned mask;
  unsigned count;
};

name_set::slot *name_set_probe(const name_set *set, uint32_t hash, const char *name,
                               size_t len)
{
  for (unsigned i = hash & set->mask;; i = (i + 1) & set->mask) {
    name_set::slot *slot = &set->slots[i];
    if (!slot->name || (slot->hash == hash && slot->len == len
                        && memcmp(slot->name, name, len) == 0)) {
      return slot;
    }
  }
}

void name_set_grow(name_set *set)
{
  unsigned old_size = set->slots ? set->mask + 1 : 0;
  name_set::slot *old = set->slots;
  unsigned size = old_size == 0 ? 1024 : 2 * old_size;
  set->slots = static_cast<name_set::slot *>(QEL_CALLOC(size, sizeof(name_set::slot)));
  set->mask = size - 1;
  for (unsigned i = 0; i < old_size; i++) {
    if (old[i].name) {
      *name_set_probe(set, old[i].hash, old[i].name, old[i].len) = old[i];
    }
  }
  free(old);
}

// The stored copy of the first len characters of name.
char *name_set_store(name_set *set, sectionfile *sf, const char *name, size_t len)
{
  if (len >= SF_BIG_TEXT_SIZE) {
    return sf_store(sf, name, len);
  }
  if (!set->slots) {
    name_set_grow(set);
  }
  uint32_t hash = hash_finish(text_hash(name, len));
  name_set::slot *slot = name_set_probe(set, hash, name, len);
  if (slot->name) {
    return slot->name;
  }
  char *stored = sf_store(sf, name, len);
  if (set->count >= NAME_SET_MOST) {
    return stored;
  }
  *slot = {hash, static_cast<uint32_t>(len), stored};
  if (++set->count > set->mask - set->mask / 4) {
    name_set_grow(set);
  }
  return stored;
}

// ---- Table cell names ----------------------------------------------------

// Tables of one name and one list of columns (every player's "u" and "c")
// name their cells alike: cell c of row r is "<name><r>.<column c>" in each
// of them. A read names such a cell once, for all the tables that share it.
struct table_names {
  char *signature;  // the table's name, then each column, each ended by a NUL
  size_t signature_len;
  int num_columns;
  dyn_array names;  // of char *, num_columns a row, null until named
  size_t cells;     // read so far in the tables of this signature
};

unsigned table_names_hash(const void *key, unsigned num_buckets)
{
  const auto *table = static_cast<const table_names *>(key);
  return hash_finish(text_hash(table->signature, table->signature_len)) & (num_buckets - 1);
}

int table_names_compare(const void *stored, const void *key)
{
  const auto *first = static_cast<const table_names *>(stored);
  const auto *second = static_cast<const table_names *>(key);
  return first->signature_len != second->signature_len
         || memcmp(first->signature, second->signature, first->signature_len) != 0;
}

// The shared names of the table of this signature, made on first use.
table_names *table_names_find(hash_map *tables, const char *signature, size_t len,
                              int num_columns)
{
  table_names wanted = {const_cast<char *>(signature), len, num_columns, {}, 0};
  auto *table = static_cast<table_names *>(hash_map_get(tables, &wanted));
  if (table) {
    return table;
  }
  table = static_cast<table_names *>(QEL_MALLOC(sizeof(table_names)));
  table->signature = static_cast<char *>(QEL_MALLOC(len));
  memcpy(table->signature, signature, len);
  table->signature_len = len;
  table->num_columns = num_columns;
  table->names = {};
  dyn_array_init(&table->names, sizeof(char *));
  table->cells = 0;
  hash_map_put(tables, table, table);
  return table;
}

// The place of a cell's name (holding null until it is named), or null
// when the cell is not to be shared: rows far shorter than their columns
// would make the places outnumber the cells many times over.
char **table_names_slot(table_names *table, int row, int column)
{
  table->cells++;
  size_t slot = static_cast<size_t>(row) * table->num_columns + column;
  size_t named = table->names.n;
  if (slot >= named) {
    size_t wanted = (static_cast<size_t>(row) + 1) * table->num_columns;
    if (wanted > 2 * (table->cells + table->num_columns)) {
      return nullptr;
    }
    dyn_array_reserve(&table->names, wanted);
    memset(static_cast<char **>(table->names.ptr) + named, 0, (wanted - named) * sizeof(char *));
  }
  return static_cast<char **>(table->names.ptr) + slot;
}

void table_names_release(hash_map *tables)
{
  // The map holds each table once, as key and as data.
  for (unsigned i = 0; i < tables->num_buckets; i++) {
    if (tables->buckets[i].used == HASH_SLOT_USED) {
      auto *table = static_cast<table_names *>(tables->buckets[i].data);
      free(table->signature);
      dyn_array_free(&table->names);
      free(table);
    }
  }
  hash_map_destroy(tables);
}

// ---- Reading -------------------------------------------------------------

// Everything a read holds while it runs. A fatal end may unwind through the
// reader (tests and fuzz drivers set a hook that throws): then the
// destructor releases the half-built file as well, so nothing leaks.
struct sf_reader {
  sectionfile *sf = nullptr;
  inputfile *inf = nullptr;
  hash_map *sections_by_name = nullptr;
  sectionfile_section *section = nullptr;
  sf_key key = {};  // the name of the entry being read
  name_set names = {};
  hash_map *tables = nullptr;  // of table_names by signature
  table_names *table = nullptr;  // the table being read
  astring signature = {};
  bool in_table = false;
  int row = 0;
  size_t base_len = 0;   // of the table's name in the key while in a table
  dyn_array columns = {};  // of const char *, raw column names
  int num_columns = 0;
  bool finished = false;

  ~sf_reader();
};

sf_reader::~sf_reader()
{
  if (inf) {
    inputfile_close_all(inf);
  }
  if (sections_by_name) {
    hash_map_destroy(sections_by_name);
  }
  astring_release(&key.text);
  free(names.slots);
  if (tables) {
    table_names_release(tables);
  }
  astring_release(&signature);
  dyn_array_free(&columns);
  if (!finished) {
    sectionfile_release(sf);
  }
}

void reader_open_section(sf_reader *rd, const char *name)
{
  sectionfile *sf = rd->sf;
  auto *section = static_cast<sectionfile_section *>(
      hash_map_get(rd->sections_by_name, name));
  if (!section) {
    section = sf_new_section(sf, name, strlen(name));
    hash_map_put(rd->sections_by_name, section->name, section);
  }
  rd->section = section;
}

// The stored copy of the name in the key.
char *reader_key_name(sf_reader *rd)
{
  return name_set_store(&rd->names, rd->sf, rd->key.text.str, rd->key.len);
}

void reader_add_value(sf_reader *rd, char *name, const char *value)
{
  sectionfile_entry *entry = sf_new_entry(rd->sf, rd->section, name);
  if (value[0] == '"') {
    entry->svalue = sf_store_unescaped(rd->sf, value + 1);
  } else {
    entry->ivalue = int_from_text(value);
  }
}

// name = value, value, ...: the k-th further value is the entry "name,k".
void reader_value_list(sf_reader *rd, size_t name_end)
{
  inputfile *inf = rd->inf;
  for (int k = 0;; k++) {
    const char *value = inputfile_require_token(inf, INF_TOK_VALUE);
    key_cut(&rd->key, name_end);
    if (k > 0) {
      key_add_char(&rd->key, ',');
      key_add_int(&rd->key, k);
    }
    reader_add_value(rd, reader_key_name(rd), value);
    if (!inputfile_try_token(inf, INF_TOK_COMMA)) {
      break;
    }
    inputfile_skip_tokens(inf, INF_TOK_EOL);
  }
  inputfile_require_token(inf, INF_TOK_EOL);
}

void reader_table_header(sf_reader *rd, size_t name_end)
{
  inputfile *inf = rd->inf;
  rd->num_columns = 0;
  for (;;) {
    inputfile_skip_tokens(inf, INF_TOK_EOL);
    const char *column = inputfile_require_token(inf, INF_TOK_VALUE);
    if (column[0] != '"') {
      inputfile_fatal(inf, "table column header non-string");
    }
    dyn_array_reserve(&rd->columns, rd->num_columns + 1);
    static_cast<const char **>(rd->columns.ptr)[rd->num_columns++] =
        sf_store(rd->sf, column + 1, strlen(column + 1));
    if (!inputfile_try_token(inf, INF_TOK_COMMA)) {
      break;
    }
  }
  inputfile_require_token(inf, INF_TOK_EOL);
  rd->base_len = name_end;
  rd->row = 0;
  rd->in_table = true;

  astring *sig = &rd->signature;
  size_t len = name_end + 1;
  astring_reserve(sig, len);
  memcpy(sig->str, rd->key.text.str, name_end);
  sig->str[name_end] = '\0';
  const char **columns = static_cast<const char **>(rd->columns.ptr);
  for (int c = 0; c < rd->num_columns; c++) {
    size_t column_len = strlen(columns[c]) + 1;
    astring_reserve(sig, len + column_len);
    memcpy(sig->str + len, columns[c], column_len);
    len += column_len;
  }
  if (!rd->tables) {
    rd->tables = hash_map_create(table_names_hash, table_names_compare);
  }
  rd->table = table_names_find(rd->tables, sig->str, len, rd->num_columns);
}

// One row: cell c of row r is "base<r>.<column c>"; cells past the last
// column are "base<r>.<last column>,<k>".
void reader_table_row(sf_reader *rd)
{
  inputfile *inf = rd->inf;
  const char **columns = static_cast<const char **>(rd->columns.ptr);
  key_cut(&rd->key, rd->base_len);
  key_add_int(&rd->key, rd->row);
  key_add_char(&rd->key, '.');
  size_t row_prefix = rd->key.len;
  for (int c = 0;; c++) {
    inputfile_skip_tokens(inf, INF_TOK_EOL);
    const char *value = inputfile_require_token(inf, INF_TOK_VALUE);
    char **shared = c < rd->num_columns ? table_names_slot(rd->table, rd->row, c) : nullptr;
    if (!shared || !*shared) {
      key_cut(&rd->key, row_prefix);
      const char *column = columns[c < rd->num_columns ? c : rd->num_columns - 1];
      key_add(&rd->key, column, strlen(column));
      if (c >= rd->num_columns) {
        key_add_char(&rd->key, ',');
        key_add_int(&rd->key, c - rd->num_columns + 1);
      }
    }
    char *name;
    if (!shared) {
      name = reader_key_name(rd);
    } else {
      if (!*shared) {
        *shared = sf_store(rd->sf, rd->key.text.str, rd->key.len);
      }
      name = *shared;
    }
    reader_add_value(rd, name, value);
    if (!inputfile_try_token(inf, INF_TOK_COMMA)) {
      break;
    }
  }
  inputfile_require_token(inf, INF_TOK_EOL);
  rd->row++;
}

void reader_entry(sf_reader *rd)
{
  inputfile *inf = rd->inf;
  const char *name = inputfile_require_token(inf, INF_TOK_ENTRY_NAME);
  key_cut(&rd->key, 0);
  key_add(&rd->key, name, strlen(name));
  size_t name_end = rd->key.len;
  inputfile_skip_tokens(inf, INF_TOK_EOL);
  if (inputfile_try_token(inf, INF_TOK_TABLE_START)) {
    reader_table_header(rd, name_end);
  } else {
    reader_value_list(rd, name_end);
  }
}

void reader_run(sf_reader *rd)
{
  inputfile *inf = rd->inf;
  for (;;) {
    inputfile_skip_tokens(inf, INF_TOK_EOL);
    if (inputfile_at_file_end(inf)) {
      break;
    }
    if (const char *name = inputfile_try_token(inf, INF_TOK_SECTION_NAME)) {
      if (rd->in_table) {
        inputfile_fatal(inf, "new section during table");
      }
      reader_open_section(rd, name);
      inputfile_require_token(inf, INF_TOK_EOL);
    } else if (!rd->section) {
      inputfile_fatal(inf, "data before first section");
    } else if (inputfile_try_token(inf, INF_TOK_TABLE_END)) {
      if (!rd->in_table) {
        inputfile_fatal(inf, "misplaced \"}\"");
      }
      inputfile_require_token(inf, INF_TOK_EOL);
      rd->in_table = false;
    } else if (rd->in_table) {
      reader_table_row(rd);
    } else {
      reader_entry(rd);
    }
  }
  if (rd->in_table) {
    log_message(LOG_FATAL, "finished file %s before end of table\n",
                rd->sf->filename);
    fatal_exit();
  }
}

int sectionfile_read(sectionfile *sf, const char *filename, int allow_duplicates)
{
  inputfile *inf = inputfile_open(filename, find_data_file);
  if (!inf) {
    log_message(LOG_NORMAL, "Could not open file \"%s\"", filename);
    return 0;
  }
  sectionfile_make_empty(sf);
  sf->filename = QEL_STRDUP(filename);
  sf_reader rd;
  rd.sf = sf;
  rd.inf = inf;
  rd.sections_by_name = hash_map_create(hash_string_key, hash_string_compare);
  dyn_array_init(&rd.columns, sizeof(const char *));
  key_add(&rd.key, "", 0);
  log_message(LOG_VERBOSE, "Reading file \"%s\"", filename);

  reader_run(&rd);
  inputfile_close_all(inf);
  rd.inf = nullptr;
  sectionfile_build_index(sf, allow_duplicates);
  rd.finished = true;
  return 1;
}

// ---- Lookups -------------------------------------------------------------

// A formatted path: in the fixed buffer when it fits, else on the heap, so
// that no path is ever cut.
struct sf_path {
  char buffer[SF_PATH_SIZE];
  const char *text = buffer;
  char *owned = nullptr;

  sf_path() = default;
  sf_path(const sf_path &) = delete;
  sf_path &operator=(const sf_path &) = delete;
  ~sf_path() { free(owned); }
};

// A path handed over whole ("%s" and the path) is taken as it is: readers
// of big files build their keys themselves.
void path_format(sf_path *path, const char *format, va_list args)
{
  if (format[0] == '%' && format[1] == 's' && format[2] == '\0') {
    va_list copy;
    va_copy(copy, args);
    path->text = va_arg(copy, const char *);
    va_end(copy);
    return;
  }
  va_list again;
  va_copy(again, args);
  int len = vsnprintf(path->buffer, sizeof(path->buffer), format, args);
  if (len >= static_cast<int>(sizeof(path->buffer))) {
    path->owned = static_cast<char *>(QEL_MALLOC(len + 1));
    vsnprintf(path->owned, len + 1, format, again);
    path->text = path->owned;
  }
  va_end(again);
}

QEL_PRINTF(2, 3) void path_printf(sf_path *path, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  path_format(path, format, args);
  va_end(args);
}

#define SF_FORMAT_PATH(path, format)   \
  sf_path path;                        \
  do {                                 \
    va_list args;                      \
    va_start(args, format);            \
    path_format(&path, format, args);  \
    va_end(args);                      \
  } while (0)

bool names_equal(const char *name, const char *text, size_t len)
{
  return strncmp(name, text, len) == 0 && name[len] == '\0';
}

// A file without an index (built in memory) is searched section by section.
sectionfile_entry *sf_search(sectionfile *sf, const char *path)
{
  const char *dot = strchr(path, '.');
  if (!dot) {
    return nullptr;
  }
  size_t section_len = dot - path;
  for (sectionfile_section *section :
       genlist_items<sectionfile_section>(&sf->sections)) {
    if (!names_equal(section->name, path, section_len)) {
      continue;
    }
    for (sectionfile_entry *entry : sectionfile_entries(sf, section)) {
      if (strcmp(entry->name, dot + 1) == 0) {
        return entry;
      }
    }
  }
  return nullptr;
}

// The entry after the one found last, when it is the one asked for; its
// run goes into *run.
int sf_cursor_next(const sectionfile *sf, const char *path, int *run)
{
  // Of two equal keys the later one counts: then only the index knows.
  if (sf->cursor_entry < 0 || sf->hash->num_duplicates > 0) {
    return -1;
  }
  unsigned next = static_cast<unsigned>(sf->cursor_entry) + 1;
  *run = sf->cursor_run;
  const sectionfile_run *r = &sf->runs[*run];
  if (next == r->first + r->count) {
    *run = r->next;
    if (*run < 0) {
      return -1;
    }
    r = &sf->runs[*run];
    next = r->first;
  }
  if (!sf_key_is(path, r->section, sectionfile_entry_number(sf, next)->name)) {
    return -1;
  }
  return static_cast<int>(next);
}

// The entry of the key through the index, or -1; its run goes into *run.
int sf_index_find(const sectionfile *sf, const char *path, int *run)
{
  const sectionfile_index *index = sf->hash;
  const uint32_t *slot =
      sf_index_probe(index, key_hash(path),
                     [&](unsigned n) {
                       *run = sf_run_of(sf, n);
                       return sf_key_is(path, sf->runs[*run].section,
                                        sectionfile_entry_number(sf, n)->name);
                     });
  return *slot == 0 ? -1 : static_cast<int>(index_slot_entry(index, *slot));
}

sectionfile_entry *sf_find(sectionfile *sf, const char *path)
{
  sectionfile_entry *entry;
  if (sectionfile_has_index(sf)) {
    int run = -1;
    int n = sf_cursor_next(sf, path, &run);
    if (n < 0) {
      n = sf_index_find(sf, path, &run);
    }
    if (n >= 0) {
      sf->cursor_entry = n;
      sf->cursor_run = run;
    }
    entry = n >= 0 ? sectionfile_entry_number(sf, n) : nullptr;
  } else {
    entry = sf_search(sf, path);
  }
  if (entry) {
    entry->used++;
  }
  return entry;
}

// Element 0 of a vector is the entry of the vector's own name, so a
// trailing ",0" is dropped.
sectionfile_entry *sf_lookup(sectionfile *sf, const char *path)
{
  size_t len = strlen(path);
  if (len <= 2 || path[len - 2] != ',' || path[len - 1] != '0') {
    return sf_find(sf, path);
  }
  char local[SF_LOOKUP_COPY_SIZE];
  char *copy = len < sizeof(local) ? local : static_cast<char *>(QEL_MALLOC(len + 1));
  memcpy(copy, path, len - 2);
  copy[len - 2] = '\0';
  sectionfile_entry *entry = sf_find(sf, copy);
  if (copy != local) {
    free(copy);
  }
  return entry;
}

[[noreturn]] void sf_missing(sectionfile *sf, const char *path)
{
  log_message(LOG_FATAL, "sectionfile %s doesn't contain a '%s' entry",
              sf_name(sf), path);
  fatal_exit();
}

[[noreturn]] void sf_wrong_type(sectionfile *sf, const char *path,
                                bool want_string)
{
  log_message(LOG_FATAL,
              want_string ? "sectionfile %s entry '%s' doesn't contain a string"
                          : "sectionfile %s entry '%s' doesn't contain an integer",
              sf_name(sf), path);
  fatal_exit();
}

sectionfile_entry *sf_require(sectionfile *sf, const char *path, bool want_string)
{
  sectionfile_entry *entry = sf_lookup(sf, path);
  if (!entry) {
    sf_missing(sf, path);
  }
  if ((entry->svalue != nullptr) != want_string) {
    sf_wrong_type(sf, path, want_string);
  }
  return entry;
}

int sf_vector_length(sectionfile *sf, const char *path)
{
  if (!sf_lookup(sf, path)) {
    return 0;
  }
  int n = 1;
  for (;; n++) {
    sf_path element;
    path_printf(&element, "%s,%d", path, n);
    if (!sf_lookup(sf, element.text)) {
      return n;
    }
  }
}

// The entries of a vector, each of the wanted type; null for none. The
// array is the caller's.
sectionfile_entry **sf_vector(sectionfile *sf, int *count, const char *path,
                              bool want_string)
{
  *count = sf_vector_length(sf, path);
  if (*count == 0) {
    return nullptr;
  }
  auto **entries = static_cast<sectionfile_entry **>(
      QEL_MALLOC(*count * sizeof(sectionfile_entry *)));
  for (int i = 0; i < *count; i++) {
    sf_path element;
    path_printf(&element, i == 0 ? "%s" : "%s,%d", path, i);
    sectionfile_entry *entry = sf_lookup(sf, element.text);
    if (!entry || (entry->svalue != nullptr) != want_string) {
      free(entries);
      sf_require(sf, element.text, want_string);
    }
    entries[i] = entry;
  }
  return entries;
}

// ---- Writing -------------------------------------------------------------

char *escape_buffer = nullptr;
size_t escape_size = 0;

bool is_ascii_letter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_ascii_alnum(char c)
{
  return is_ascii_letter(c) || (c >= '0' && c <= '9');
}

// The length of the letters of "letters0.column" when the entry can start
// a table, else 0.
size_t table_base_length(const char *name)
{
  size_t len = 0;
  while (is_ascii_letter(name[len])) {
    len++;
  }
  if (len == 0 || name[len] != '0' || name[len + 1] != '.'
      || !is_ascii_alnum(name[len + 2])) {
    return 0;
  }
  return len;
}

// A column name goes between double quotes unescaped, so a quote or a
// backslash in it would not read back: such entries are written one by one.
bool column_writable(const char *column)
{
  return strpbrk(column, "\"\\") == nullptr;
}

void write_value(fz_file *fp, const char *separator, const sectionfile_entry *entry)
{
  if (entry->svalue) {
    fz_fprintf(fp, "%s\"%s\"", separator, sectionfile_escape(entry->svalue));
  } else {
    fz_fprintf(fp, "%s%d", separator, entry->ivalue);
  }
}

void write_plain_entry(fz_file *fp, const sectionfile_entry *entry)
{
  // A name read from an indented line may look like a header or an include
  // at the start of a line; one space keeps it an entry.
  const char *indent = entry->name[0] == '[' || strncmp(entry->name, "*include", 8) == 0
                       ? " " : "";
  if (entry->svalue) {
    fz_fprintf(fp, "%s%s=\"%s\"\n", indent, entry->name,
               sectionfile_escape(entry->svalue));
  } else {
    fz_fprintf(fp, "%s%s=%d\n", indent, entry->name, entry->ivalue);
  }
}

// Whether name is "<base><row>.<column>".
bool is_table_cell(const char *name, const char *base, size_t base_len,
                   const char *row_text, size_t row_len, const char *column)
{
  return strncmp(name, base, base_len) == 0
         && strncmp(name + base_len, row_text, row_len) == 0
         && name[base_len + row_len] == '.'
         && strcmp(name + base_len + row_len + 1, column) == 0;
}

// Writes the entries from walk on as a table; returns the walk at the
// first entry after it.
sectionfile_entry_walk write_table(sectionfile *sf, fz_file *fp, sectionfile_section *section,
                                   sectionfile_entry_walk walk, size_t base_len)
{
  const char *base = (*walk)->name;
  size_t prefix_len = base_len + 2;
  int num_columns = 0;
  dyn_array columns;
  dyn_array_init(&columns, sizeof(const char *));
  for (sectionfile_entry_walk w = walk; w != std::default_sentinel; ++w) {
    const char *name = (*w)->name;
    if (strncmp(name, base, prefix_len) != 0 || !column_writable(name + prefix_len)) {
      break;
    }
    dyn_array_reserve(&columns, num_columns + 1);
    static_cast<const char **>(columns.ptr)[num_columns++] = name + prefix_len;
  }
  const char **column = static_cast<const char **>(columns.ptr);

  fz_fprintf(fp, "%.*s={", static_cast<int>(base_len), base);
  for (int c = 0; c < num_columns; c++) {
    fz_fprintf(fp, "%s\"%s\"", c == 0 ? " " : ",", column[c]);
  }
  fz_fprintf(fp, "\n");

  for (int row = 0;; row++) {
    char row_text[16];
    size_t row_len = safe_snprintf(row_text, sizeof(row_text), "%d", row);
    for (int c = 0; c < num_columns; c++) {
      sectionfile_entry *entry = walk == std::default_sentinel ? nullptr : *walk;
      if (!entry || !is_table_cell(entry->name, base, base_len, row_text, row_len,
                                   column[c])) {
        if (c > 0) {
          if (entry) {
            log_message(LOG_NORMAL, "unexpected exit from tabular at %s (%s)",
                        entry->name, sf_name(sf));
          } else {
            log_message(LOG_NORMAL,
                        "unexpected exit from tabular at end of section %s (%s)",
                        section->name, sf_name(sf));
          }
          fz_fprintf(fp, "\n");
        }
        fz_fprintf(fp, "}\n");
        dyn_array_free(&columns);
        return walk;
      }
      write_value(fp, c == 0 ? "" : ",", entry);
      ++walk;
    }
    fz_fprintf(fp, "\n");
  }
}

void write_section(sectionfile *sf, fz_file *fp, sectionfile_section *section)
{
  fz_fprintf(fp, "\n[%s]\n", section->name);
  sectionfile_entry_walk walk = sectionfile_entries(sf, section).begin();
  while (walk != std::default_sentinel) {
    sectionfile_entry *entry = *walk;
    size_t base_len = table_base_length(entry->name);
    if (base_len > 0 && column_writable(entry->name + base_len + 2)) {
      walk = write_table(sf, fp, section, walk, base_len);
    } else {
      write_plain_entry(fp, entry);
      ++walk;
    }
  }
}

}  // namespace

void sectionfile_make_empty(sectionfile *sf)
{
  sf->filename = nullptr;
  sf->num_entries = 0;
  genlist_make_empty(&sf->sections);
  sf->entry_blocks = nullptr;
  sf->num_entry_blocks = 0;
  sf->runs = nullptr;
  sf->num_runs = 0;
  sf->num_runs_alloc = 0;
  sf->hash = nullptr;
  sf->sb = sbuffer_create();
  sf->big_texts = nullptr;
  sf->cursor_entry = -1;
  sf->cursor_run = -1;
}

int sectionfile_read_lenient(sectionfile *sf, const char *filename)
{
  return sectionfile_read(sf, filename, 1);
}

int sectionfile_read_strict(sectionfile *sf, const char *filename)
{
  return sectionfile_read(sf, filename, 0);
}

void sectionfile_release(sectionfile *sf)
{
  genlist_clear(&sf->sections);
  // Unlike sectionfile_drop_index, releasing never fails: entries added
  // after the index was built are released with the rest.
  sf_free_index(sf);
  if (sf->sb) {
    sbuffer_release(sf->sb);
    sf->sb = nullptr;
  }
  sf_release_big(sf);
  sf_free_entries(sf);
  free(sf->filename);
  sf->filename = nullptr;
}

void sectionfile_report_unused(sectionfile *sf, const char *filename)
{
  bool header_done = false;
  for (sectionfile_section *section :
       genlist_items<sectionfile_section>(&sf->sections)) {
    for (sectionfile_entry *entry : sectionfile_entries(sf, section)) {
      if (entry->used != 0) {
        continue;
      }
      if (!header_done && filename) {
        log_message(LOG_NORMAL, "Unused entries in file %s:", filename);
      }
      header_done = true;
      log_message(LOG_NORMAL, "  unused entry: %s.%s", section->name, entry->name);
    }
  }
}

const char *sectionfile_get_str(sectionfile *sf, const char *path, ...)
{
  SF_FORMAT_PATH(full, path);
  return sf_require(sf, full.text, true)->svalue;
}

int sectionfile_get_int(sectionfile *sf, const char *path, ...)
{
  SF_FORMAT_PATH(full, path);
  return sf_require(sf, full.text, false)->ivalue;
}

const char *sectionfile_get_str_or_int(sectionfile *sf, int *ival,
                                       const char *path, ...)
{
  assert(ival);
  SF_FORMAT_PATH(full, path);
  sectionfile_entry *entry = sf_lookup(sf, full.text);
  if (!entry) {
    sf_missing(sf, full.text);
  }
  if (entry->svalue) {
    return entry->svalue;
  }
  *ival = entry->ivalue;
  return nullptr;
}

int sectionfile_get_int_or(sectionfile *sf, int def, const char *path, ...)
{
  SF_FORMAT_PATH(full, path);
  sectionfile_entry *entry = sf_lookup(sf, full.text);
  if (!entry) {
    return def;
  }
  if (entry->svalue) {
    log_message(LOG_FATAL, "sectionfile %s contains a '%s', but string not integer",
                sf_name(sf), full.text);
    fatal_exit();
  }
  return entry->ivalue;
}

const char *sectionfile_get_str_or(sectionfile *sf, const char *def,
                                   const char *path, ...)
{
  SF_FORMAT_PATH(full, path);
  sectionfile_entry *entry = sf_lookup(sf, full.text);
  if (!entry) {
    return def;
  }
  if (!entry->svalue) {
    log_message(LOG_FATAL, "sectionfile %s contains a '%s', but integer not string",
                sf_name(sf), full.text);
    fatal_exit();
  }
  return entry->svalue;
}

int sectionfile_has_entry(sectionfile *sf, const char *path, ...)
{
  SF_FORMAT_PATH(full, path);
  return sf_lookup(sf, full.text) != nullptr;
}

int sectionfile_vector_length(sectionfile *sf, const char *path, ...)
{
  SF_FORMAT_PATH(full, path);
  return sf_vector_length(sf, full.text);
}

int *sectionfile_get_int_vector(sectionfile *sf, int *count, const char *path, ...)
{
  SF_FORMAT_PATH(full, path);
  sectionfile_entry **entries = sf_vector(sf, count, full.text, false);
  if (!entries) {
    return nullptr;
  }
  int *values = static_cast<int *>(QEL_MALLOC(*count * sizeof(int)));
  for (int i = 0; i < *count; i++) {
    values[i] = entries[i]->ivalue;
  }
  free(entries);
  return values;
}

const char **sectionfile_get_str_vector(sectionfile *sf, int *count,
                                        const char *path, ...)
{
  SF_FORMAT_PATH(full, path);
  sectionfile_entry **entries = sf_vector(sf, count, full.text, true);
  if (!entries) {
    return nullptr;
  }
  auto **values = static_cast<const char **>(QEL_MALLOC(*count * sizeof(char *)));
  for (int i = 0; i < *count; i++) {
    values[i] = entries[i]->svalue;
  }
  free(entries);
  return values;
}

const char **sectionfile_sections_with_prefix(sectionfile *sf, const char *prefix,
                                              int *count)
{
  size_t len = strlen(prefix);
  *count = 0;
  for (sectionfile_section *section :
       genlist_items<sectionfile_section>(&sf->sections)) {
    *count += strncmp(section->name, prefix, len) == 0;
  }
  if (*count == 0) {
    return nullptr;
  }
  auto **names = static_cast<const char **>(QEL_MALLOC(*count * sizeof(char *)));
  int i = 0;
  for (sectionfile_section *section :
       genlist_items<sectionfile_section>(&sf->sections)) {
    if (strncmp(section->name, prefix, len) == 0) {
      names[i++] = section->name;
    }
  }
  return names;
}

sectionfile_entry *sectionfile_entry_at(sectionfile *sf, const char *path)
{
  return sf_lookup(sf, path);
}

void sectionfile_put_int(sectionfile *sf, int value, const char *path, ...)
{
  SF_FORMAT_PATH(full, path);
  sectionfile_add_entry(sf, full.text)->ivalue = value;
}

void sectionfile_put_str(sectionfile *sf, const char *text, const char *path, ...)
{
  SF_FORMAT_PATH(full, path);
  sectionfile_entry *entry = sectionfile_add_entry(sf, full.text);
  entry->svalue = sf_store(sf, text, strlen(text));
}

sectionfile_entry *sectionfile_add_entry(sectionfile *sf, const char *fullpath)
{
  const char *dot = strchr(fullpath, '.');
  if (!dot) {
    log_message(LOG_FATAL, "Insertion fullpath \"%s\" missing '.' for sectionfile %s",
                fullpath, sf_name(sf));
    fatal_exit();
  }
  if (dot == fullpath || dot[1] == '\0') {
    log_message(LOG_FATAL, "Insertion fullpath \"%s\" missing %s for sectionfile %s",
                fullpath, dot == fullpath ? "section" : "entry", sf_name(sf));
    fatal_exit();
  }
  size_t section_len = dot - fullpath;
  // Writers add to the newest section almost always: search from the back.
  sectionfile_section *section = nullptr;
  for (genlist_node *node = sf->sections.tail; node->data; node = node->prev) {
    auto *candidate = static_cast<sectionfile_section *>(node->data);
    if (names_equal(candidate->name, fullpath, section_len)) {
      section = candidate;
      break;
    }
  }
  if (!section) {
    section = sf_new_section(sf, fullpath, section_len);
  }
  return sf_new_entry(sf, section, sf_store(sf, dot + 1, strlen(dot + 1)));
}

void sectionfile_build_index(sectionfile *sf, int allow_duplicates)
{
  sf_free_index(sf);
  sf->hash = static_cast<sectionfile_index *>(QEL_MALLOC(sizeof(sectionfile_index)));
  sectionfile_index *index = sf->hash;
  unsigned num_slots = sf_index_slot_count(static_cast<unsigned>(sf->num_entries));
  index->slots = static_cast<uint32_t *>(QEL_CALLOC(num_slots, sizeof(uint32_t)));
  index->mask = num_slots - 1;
  // At least one bit is left for the hash: entry counts stay below 2^31.
  index->entry_bits = static_cast<unsigned>(
      std::max(1, static_cast<int>(std::bit_width(static_cast<unsigned>(sf->num_entries)))));
  index->num_entries = sf->num_entries;
  index->allow_duplicates = allow_duplicates;
  index->num_duplicates = 0;

  sf_index_fill(sf);
}

int sectionfile_has_index(sectionfile *sf)
{
  return sf->hash != nullptr;
}

void sectionfile_drop_index(sectionfile *sf)
{
  if (!sf->hash) {
    log_message(LOG_FATAL, "sectionfile %s hash operation before setup", sf_name(sf));
    fatal_exit();
  }
  if (sf->num_entries != sf->hash->num_entries) {
    log_message(LOG_FATAL, "sectionfile %s has more entries than when hash built",
                sf_name(sf));
    fatal_exit();
  }
  sf_free_index(sf);
}

char *sectionfile_unescape(sbuffer *sb, const char *text)
{
  char *out = sbuffer_take_text(sb, strlen(text) + 1);
  text_unescape(out, text);
  return out;
}

int sectionfile_write(sectionfile *sf, const char *filename, int compression_level)
{
  fz_file *fp = fz_fopen(filename, "w", FZ_METHOD_ZLIB, compression_level);
  if (!fp) {
    return 0;
  }
  for (sectionfile_section *section :
       genlist_items<sectionfile_section>(&sf->sections)) {
    write_section(sf, fp, section);
  }
  sectionfile_escape(nullptr);
  if (fz_ferror(fp)) {
    log_message(LOG_NORMAL, "Error before closing %s: %s", filename, fz_strerror(fp));
    fz_fclose(fp);
    return 0;
  }
  if (fz_fclose(fp) != 0) {
    log_message(LOG_NORMAL, "Error closing %s", filename);
    return 0;
  }
  return 1;
}

const char *sectionfile_escape(const char *text)
{
  if (!text) {
    free(escape_buffer);
    escape_buffer = nullptr;
    escape_size = 0;
    return nullptr;
  }
  size_t needed = 2 * strlen(text) + 1;
  if (escape_size < needed) {
    escape_size = 2 * needed + 1;
    escape_buffer = static_cast<char *>(QEL_REALLOC(escape_buffer, escape_size));
  }
  char *out = escape_buffer;
  for (const char *c = text; *c; c++) {
    if (*c == '\n') {
      *out++ = '\\';
      *out++ = 'n';
    } else {
      if (*c == '\\' || *c == '"') {
        *out++ = '\\';
      }
      *out++ = *c;
    }
  }
  *out = '\0';
  return escape_buffer;
}
