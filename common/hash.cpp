#include "hash.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "log.h"
#include "mem.h"

namespace {

constexpr unsigned HASH_MIN_BUCKETS = 32;

enum hash_key_kind {
  HASH_KEYS_OTHER = 0,
  HASH_KEYS_STRING = 1,
  HASH_KEYS_INT = 2,
};

const uint32_t string_coefficients[24] = {
  113, 59, 23, 73, 31, 79, 97, 103, 67, 109, 71, 89,
  53, 37, 101, 41, 29, 43, 13, 61, 107, 47, 83, 17,
};

// Slot counts are powers of two, which turns the remainder into a mask;
// other counts (a caller hashing for its own purposes) divide.
inline unsigned hash_reduce(uint32_t h, unsigned num_buckets)
{
  if ((num_buckets & (num_buckets - 1)) == 0) {
    return h & (num_buckets - 1);
  }
  return h % num_buckets;
}

inline uint32_t hash_string_value(const char *text)
{
  uint32_t h = 0;
  for (;;) {
    for (const uint32_t coefficient : string_coefficients) {
      if (*text == '\0') {
        return h;
      }
      int32_t c = static_cast<signed char>(*text++);
      h = 5 * h + static_cast<uint32_t>(c) * coefficient;
    }
  }
}

inline uint32_t hash_int_value(const int *value)
{
  return 107u * static_cast<uint32_t>(*value);
}

// The probe is the hot path of every operation. For the built-in key
// functions it is instantiated with them inlined; any other pair is called
// through the table's pointers.
struct string_keys {
  static unsigned home(const hash_map *h, const void *key)
  {
    return hash_reduce(hash_string_value(static_cast<const char *>(key)), h->num_buckets);
  }
  static bool equal(const hash_map *, const void *stored, const void *key)
  {
    return strcmp(static_cast<const char *>(stored), static_cast<const char *>(key)) == 0;
  }
};

struct int_keys {
  static unsigned home(const hash_map *h, const void *key)
  {
    return hash_reduce(hash_int_value(static_cast<const int *>(key)), h->num_buckets);
  }
  static bool equal(const hash_map *, const void *stored, const void *key)
  {
    return *static_cast<const int *>(stored) == *static_cast<const int *>(key);
  }
};

struct caller_keys {
  static unsigned home(const hash_map *h, const void *key)
  {
    return h->key_hash(key, h->num_buckets);
  }
  static bool equal(const hash_map *h, const void *stored, const void *key)
  {
    return h->key_compare(stored, key) == 0;
  }
};

template <typename F>
inline auto hash_with_keys(const hash_map *h, F &&body)
{
  switch (h->key_kind) {
  case HASH_KEYS_STRING:
    return body(string_keys{});
  case HASH_KEYS_INT:
    return body(int_keys{});
  default:
    return body(caller_keys{});
  }
}

int hash_key_kind_of(hash_key_fn key_hash, hash_compare_fn key_compare)
{
  if (key_hash == hash_string_key && key_compare == hash_string_compare) {
    return HASH_KEYS_STRING;
  }
  if (key_hash == hash_int_key && key_compare == hash_int_compare) {
    return HASH_KEYS_INT;
  }
  return HASH_KEYS_OTHER;
}

struct hash_probe_result {
  hash_slot *slot;  // the key's slot when used, else where it would go
  unsigned home;
};

// Walks from the home slot: a matching used slot ends the walk; a free slot
// ends it too, with the first deleted slot passed on the way preferred as
// the place for an insertion.
template <typename Keys>
hash_probe_result hash_probe(const hash_map *h, const void *key, Keys)
{
  const unsigned home = Keys::home(h, key);
  const unsigned last = h->num_buckets - 1;
  hash_slot *deleted = nullptr;
  unsigned i = home;
  do {
    hash_slot *slot = &h->buckets[i];
    switch (slot->used) {
    case HASH_SLOT_FREE:
      return {deleted ? deleted : slot, home};
    case HASH_SLOT_USED:
      if (slot->hash_val == home && Keys::equal(h, slot->key, key)) {
        return {slot, home};
      }
      break;
    case HASH_SLOT_DELETED:
      if (!deleted) {
        deleted = slot;
      }
      break;
    default:
      log_message(LOG_FATAL, "Bad value %d in switch(bucket->used)", slot->used);
      fatal_exit();
    }
    i = i == last ? 0 : i + 1;
  } while (i != home);
  if (!deleted) {
    log_message(LOG_FATAL, "Full hash table -- and somehow did not resize!!");
    fatal_exit();
  }
  return {deleted, home};
}

hash_probe_result hash_probe_any(const hash_map *h, const void *key)
{
  return hash_with_keys(h, [h, key](auto keys) { return hash_probe(h, key, keys); });
}

// max(32, 2^(bits(n) + 1)), in a width that cannot wrap.
unsigned hash_slots_for(uint64_t n)
{
  unsigned shift = static_cast<unsigned>(std::bit_width(n)) + 1;
  if (shift >= 32) {
    mem_exhausted("malloc", static_cast<unsigned long>(-1), __LINE__, __FILE__);
  }
  unsigned slots = 1u << shift;
  return slots < HASH_MIN_BUCKETS ? HASH_MIN_BUCKETS : slots;
}

void hash_map_init(hash_map *h, hash_key_fn key_hash, hash_compare_fn key_compare,
                   unsigned num_buckets)
{
  h->buckets = static_cast<hash_slot *>(QEL_CALLOC(num_buckets, sizeof(hash_slot)));
  h->key_hash = key_hash;
  h->key_compare = key_compare;
  h->num_buckets = num_buckets;
  h->num_entries = 0;
  h->num_deleted = 0;
  h->frozen = 0;
  h->key_kind = hash_key_kind_of(key_hash, key_compare);
}

void hash_map_rebuild(hash_map *h, unsigned new_nbuckets)
{
  assert(new_nbuckets >= h->num_entries);
  hash_map rebuilt;
  hash_map_init(&rebuilt, h->key_hash, h->key_compare, new_nbuckets);
  rebuilt.frozen = 1;
  for (unsigned i = 0; i < h->num_buckets; i++) {
    const hash_slot *slot = &h->buckets[i];
    if (slot->used == HASH_SLOT_USED) {
      int ret = hash_map_add_new(&rebuilt, slot->key, slot->data);
      assert(ret);
      (void)ret;
    }
  }
  rebuilt.frozen = 0;
  free(h->buckets);
  *h = rebuilt;
}

void hash_map_maybe_grow(hash_map *h)
{
  if (h->frozen) {
    return;
  }
  unsigned limit = static_cast<unsigned>(0.75 * h->num_buckets);
  if (h->num_entries + h->num_deleted >= limit) {
    hash_map_rebuild(h, hash_slots_for(2 * static_cast<uint64_t>(h->num_entries)));
  }
}

// Makes a free or deleted slot hold the entry.
void hash_slot_fill(hash_map *h, hash_probe_result found, const void *key, void *data)
{
  hash_slot *slot = found.slot;
  if (slot->used == HASH_SLOT_DELETED) {
    assert(h->num_deleted>0);
    h->num_deleted--;
  }
  slot->used = HASH_SLOT_USED;
  slot->key = key;
  slot->data = data;
  slot->hash_val = found.home;
  h->num_entries++;
}

}  // namespace

hash_map *hash_map_create(hash_key_fn key_hash, hash_compare_fn key_compare)
{
  return hash_map_create_for(key_hash, key_compare, 0);
}

hash_map *hash_map_create_for(hash_key_fn key_hash, hash_compare_fn key_compare,
                              unsigned expected_entries)
{
  auto *h = static_cast<hash_map *>(QEL_MALLOC(sizeof(hash_map)));
  hash_map_init(h, key_hash, key_compare, hash_slots_for(expected_entries));
  return h;
}

void hash_map_destroy(hash_map *h)
{
  free(h->buckets);
  free(h);
}

void *hash_map_put(hash_map *h, const void *key, void *data)
{
  hash_map_maybe_grow(h);
  hash_probe_result found = hash_probe_any(h, key);
  if (found.slot->used == HASH_SLOT_USED) {
    void *old = found.slot->data;
    found.slot->key = key;
    found.slot->data = data;
    found.slot->hash_val = found.home;
    return old;
  }
  hash_slot_fill(h, found, key, data);
  return nullptr;
}

int hash_map_add_new(hash_map *h, const void *key, void *data)
{
  hash_map_maybe_grow(h);
  hash_probe_result found = hash_probe_any(h, key);
  if (found.slot->used == HASH_SLOT_USED) {
    return 0;
  }
  hash_slot_fill(h, found, key, data);
  return 1;
}

void *hash_map_take(hash_map *h, const void *key)
{
  hash_slot *slot = hash_probe_any(h, key).slot;
  if (slot->used != HASH_SLOT_USED) {
    return nullptr;
  }
  void *data = slot->data;
  slot->key = nullptr;
  slot->data = nullptr;
  slot->hash_val = 0;
  slot->used = HASH_SLOT_DELETED;
  h->num_deleted++;
  assert(h->num_entries>0);
  h->num_entries--;
  return data;
}

void *hash_map_get(const hash_map *h, const void *key)
{
  const hash_slot *slot = hash_probe_any(h, key).slot;
  return slot->used == HASH_SLOT_USED ? slot->data : nullptr;
}

int hash_map_has_key(const hash_map *h, const void *key)
{
  return hash_probe_any(h, key).slot->used == HASH_SLOT_USED;
}

unsigned hash_map_entry_count(const hash_map *h)
{
  return h->num_entries;
}

unsigned hash_map_slot_count(const hash_map *h)
{
  return h->num_buckets;
}

unsigned hash_map_deleted_count(const hash_map *h)
{
  return h->num_deleted;
}

unsigned hash_string_key(const void *key, unsigned num_buckets)
{
  return hash_reduce(hash_string_value(static_cast<const char *>(key)), num_buckets);
}

int hash_string_compare(const void *first, const void *second)
{
  return strcmp(static_cast<const char *>(first), static_cast<const char *>(second));
}

unsigned hash_int_key(const void *key, unsigned num_buckets)
{
  return hash_reduce(hash_int_value(static_cast<const int *>(key)), num_buckets);
}

int hash_int_compare(const void *first, const void *second)
{
  int a = *static_cast<const int *>(first);
  int b = *static_cast<const int *>(second);
  return a < b ? -1 : (a > b ? 1 : 0);
}
