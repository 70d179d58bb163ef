// Open-addressing hash table with linear probing from caller-owned keys to
// caller-owned data. The key type is set per table by a key-hash and a
// key-compare function; string keys and pointer-to-int keys are provided.
// Removed entries leave deleted marks, and the table rebuilds itself before
// an insertion once live plus deleted slots reach three quarters of it.
#pragma once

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

struct hash_map {
  hash_slot *buckets;
  hash_key_fn key_hash;
  hash_compare_fn key_compare;
  unsigned num_buckets;  // a power of two, never below 32
  unsigned num_entries;
  unsigned num_deleted;
  int frozen;            // no rebuild is considered while set (during a rebuild)
  int key_kind;          // which built-in key functions, if any: lets the probe inline them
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
void *hash_map_get(const hash_map *h, const void *key);
int hash_map_has_key(const hash_map *h, const void *key);

unsigned hash_map_entry_count(const hash_map *h);
unsigned hash_map_slot_count(const hash_map *h);
unsigned hash_map_deleted_count(const hash_map *h);

// Texts hash their characters as signed bytes on every platform, so slot
// assignments never depend on the machine.
unsigned hash_string_key(const void *key, unsigned num_buckets);
int hash_string_compare(const void *first, const void *second);
unsigned hash_int_key(const void *key, unsigned num_buckets);
int hash_int_compare(const void *first, const void *second);
