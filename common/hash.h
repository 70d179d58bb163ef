// Open-addressing hash table with linear probing from caller-owned keys to
// caller-owned data. The key type is set per table by a key-hash and a
// key-compare function; string keys and pointer-to-int keys are provided.
// Removed entries leave deleted marks, and the table rebuilds itself before
// an insertion once live plus deleted slots reach three quarters of it.
#pragma once

#include <cstdint>
#include <cstring>

// (key, num_buckets) -> home slot in 0 .. num_buckets - 1.
using hash_key_fn = unsigned (*)(const void *key, unsigned num_buckets);
// (stored key, key) -> 0 when equal.
using hash_compare_fn = int (*)(const void *stored_key, const void *key);

enum hash_slot_use {
  HASH_SLOT_FREE = 0,
  HASH_SLOT_USED = 1,
  HASH_SLOT_DELETED = 2,
};

struct hash_slot {
  const void *key;    // the caller's; valid and unchanged while stored
  void *data;         // the caller's
  unsigned hash_val;  // home slot of the key when it was stored
  int used;           // a hash_slot_use
};

// Which key functions a table was made with: the built-in pairs are
// inlined into the probe, any other pair is called through the pointers.
enum hash_key_kind {
  HASH_KEYS_CALLER = 0,
  HASH_KEYS_STRING = 1,
  HASH_KEYS_INT = 2,
};

struct hash_map {
  hash_slot *buckets;
  hash_key_fn key_hash;
  hash_compare_fn key_compare;
  unsigned num_buckets;  // a power of two, never below 32
  unsigned num_entries;
  unsigned num_deleted;
  int frozen;            // no rebuild is considered while set (during a rebuild)
  int key_kind;          // a hash_key_kind
};

// 32 free slots.
hash_map *hash_map_create(hash_key_fn key_hash, hash_compare_fn key_compare);
// max(32, 2^(bits(n) + 1)) slots, bits(n) being the bits needed to write n.
hash_map *hash_map_create_for(hash_key_fn key_hash, hash_compare_fn key_compare,
                              unsigned expected_entries);
// Releases the table; keys and data are untouched.
void hash_map_destroy(hash_map *h);

// Inserts, or replaces the entry with an equal key (its key pointer too);
// returns the replaced data or null.
void *hash_map_put(hash_map *h, const void *key, void *data);
// Inserts only when no equal key is present: 1 inserted, 0 present.
int hash_map_add_new(hash_map *h, const void *key, void *data);
// Removes the entry; its data, or null when absent.
void *hash_map_take(hash_map *h, const void *key);
// Stored data is non-null, so null means absent.
inline void *hash_map_get(const hash_map *h, const void *key);
inline int hash_map_has_key(const hash_map *h, const void *key);

unsigned hash_map_entry_count(const hash_map *h);
unsigned hash_map_slot_count(const hash_map *h);
unsigned hash_map_deleted_count(const hash_map *h);

// Texts hash their characters as signed bytes on every platform, so slot
// assignments never depend on the machine.
unsigned hash_string_key(const void *key, unsigned num_buckets);
int hash_string_compare(const void *first, const void *second);
unsigned hash_int_key(const void *key, unsigned num_buckets);
int hash_int_compare(const void *first, const void *second);

// ---------------------------------------------------------------------------
// The probe, shared by every operation. Lookups are the hot path of the id
// indexes and the section-file index, so it lives here to be inlined.

inline constexpr uint32_t hash_string_coefficients[24] = {
  113, 59, 23, 73, 31, 79, 97, 103, 67, 109, 71, 89,
  53, 37, 101, 41, 29, 43, 13, 61, 107, 47, 83, 17,
};

// Unrolled over the coefficients, each becomes an immediate operand: this
// runs for every text lookup, and a third of its instructions go.
inline uint32_t hash_string_value(const char *text)
{
  uint32_t h = 0;
  for (;; text += 24) {
#pragma GCC unroll 24
    for (int k = 0; k < 24; k++) {
      int32_t c = static_cast<signed char>(text[k]);
      if (c == 0) {
        return h;
      }
      h = 5 * h + static_cast<uint32_t>(c) * hash_string_coefficients[k];
    }
  }
}

inline uint32_t hash_int_value(const int *value)
{
  return 107u * static_cast<uint32_t>(*value);
}

// A table's own slot count is always a power of two, so its probes mask.
struct hash_string_keys {
  static unsigned home(const hash_map *h, const void *key)
  {
    return hash_string_value(static_cast<const char *>(key)) & (h->num_buckets - 1);
  }
  static bool equal(const hash_map *, const void *stored, const void *key)
  {
    return strcmp(static_cast<const char *>(stored), static_cast<const char *>(key)) == 0;
  }
};

struct hash_int_keys {
  static unsigned home(const hash_map *h, const void *key)
  {
    return hash_int_value(static_cast<const int *>(key)) & (h->num_buckets - 1);
  }
  static bool equal(const hash_map *, const void *stored, const void *key)
  {
    return *static_cast<const int *>(stored) == *static_cast<const int *>(key);
  }
};

struct hash_caller_keys {
  static unsigned home(const hash_map *h, const void *key)
  {
    return h->key_hash(key, h->num_buckets);
  }
  static bool equal(const hash_map *h, const void *stored, const void *key)
  {
    return h->key_compare(stored, key) == 0;
  }
};

struct hash_probe_result {
  hash_slot *slot;  // the key's slot when used, else where it would go
  unsigned home;
};

[[noreturn]] void hash_probe_bad_slot(int used);
[[noreturn]] void hash_probe_full();

// Walks from the home slot: a matching used slot ends the walk; a free slot
// ends it too, with the first deleted slot passed on the way preferred as
// the place for an insertion. Slots of another home are passed without
// comparing keys.
template <typename Keys>
inline hash_probe_result hash_probe(const hash_map *h, const void *key)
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
      hash_probe_bad_slot(slot->used);
    }
    i = i == last ? 0 : i + 1;
  } while (i != home);
  if (!deleted) {
    hash_probe_full();
  }
  return {deleted, home};
}

// Tables with caller key functions gain nothing from inlining.
const hash_slot *hash_caller_find(const hash_map *h, const void *key);

inline const hash_slot *hash_find(const hash_map *h, const void *key)
{
  switch (h->key_kind) {
  case HASH_KEYS_STRING:
    return hash_probe<hash_string_keys>(h, key).slot;
  case HASH_KEYS_INT:
    return hash_probe<hash_int_keys>(h, key).slot;
  default:
    return hash_caller_find(h, key);
  }
}

inline void *hash_map_get(const hash_map *h, const void *key)
{
  const hash_slot *slot = hash_find(h, key);
  return slot->used == HASH_SLOT_USED ? slot->data : nullptr;
}

inline int hash_map_has_key(const hash_map *h, const void *key)
{
  return hash_find(h, key)->used == HASH_SLOT_USED;
}
